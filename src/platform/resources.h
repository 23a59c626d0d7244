// Resources: the program's dialog templates, menus, menu-bar templates, accelerator tables,
// strings and icons, kept as C++ data in one table that the program hands to the platform.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <span>

namespace ce {

// ---- resource types (FindResourceW) ----
inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(3);
inline LPCWSTR const RT_MENU = MAKEINTRESOURCEW(4);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(5);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);
inline LPCWSTR const RT_ACCELERATOR = MAKEINTRESOURCEW(9);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(10);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(14);
// Menu-bar templates are RCDATA resources on the device, as here.
inline LPCWSTR const RT_SHMENUBAR = RT_RCDATA;

// ---- dialog templates ----
// The binary template keeps caption, font and items in variable-length arrays after the
// header; here they are fields. Sizes and positions are in dialog units. cx and cy give the
// size of the client area; the caption and frame are added around it.
struct DLGITEMTEMPLATE {
    DWORD style; // WS_CHILD and WS_VISIBLE are implied, as the resource compiler adds them
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    int id;              // -1 (IDC_STATIC) for controls that are never addressed
    LPCWSTR windowClass; // "BUTTON", "STATIC", ... or an atom (0x0080 button ... 0x0085)
    LPCWSTR title;       // text; for SS_ICON the icon's resource name
};

struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit; // number of items
    short x;
    short y;
    short cx;
    short cy;
    LPCWSTR caption;  // may be null
    WORD pointSize;   // with DS_SETFONT: the dialog's font; otherwise the system font
    LPCWSTR typeface; // with DS_SETFONT
    const DLGITEMTEMPLATE* items;
};
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
inline constexpr int IDC_STATIC = -1;

// ---- menus ----
// One entry of a menu template. Entries form a flat list: an entry with MF_POPUP is followed by
// the entries of its pop-up, the last of which carries MF_END; the last entry of the template's
// top level carries MF_END too. Flags are MF_* (platform/controls.h): MF_POPUP, MF_SEPARATOR,
// MF_GRAYED, MF_CHECKED, MF_END.
struct MenuTemplateItem {
    UINT flags;
    UINT id; // command; ignored for pop-ups and separators
    LPCWSTR text;
};

// ---- menu-bar templates (read by the device shell's SHCreateMenuBar) ----
inline constexpr int I_IMAGENONE = -2;
inline constexpr BYTE TBSTATE_CHECKED = 0x01;
inline constexpr BYTE TBSTATE_PRESSED = 0x02;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTATE_HIDDEN = 0x08;
inline constexpr BYTE TBSTYLE_BUTTON = 0x00;
inline constexpr BYTE TBSTYLE_SEP = 0x01;
inline constexpr BYTE TBSTYLE_CHECK = 0x02;
inline constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
inline constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
inline constexpr WORD NOMENU = 0xFFFF;

struct MenuBarButton {
    int iImage;     // I_IMAGENONE for a text button
    WORD idCommand; // sent as WM_COMMAND, or the button's identity for SHCMBM_GETSUBMENU
    BYTE fsState;   // TBSTATE_*
    BYTE fsStyle;   // TBSTYLE_*
    WORD idString;  // caption: a string resource
    WORD submenu;   // index of the drop-down in the bar's menu, or NOMENU
};

// ---- accelerators ----
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

// ---- the program's resource table ----
// Each resource has a name (matched without regard to case) or, when name is null, a number.
struct DialogResource {
    LPCWSTR name;
    WORD id;
    const DLGTEMPLATE* dialog;
};
struct MenuResource {
    LPCWSTR name;
    WORD id;
    std::span<const MenuTemplateItem> items;
};
struct MenuBarResource {
    WORD id;
    WORD menuId; // the menu whose pop-ups the buttons drop down
    std::span<const MenuBarButton> buttons;
};
struct AcceleratorResource {
    LPCWSTR name;
    WORD id;
    std::span<const ACCEL> entries;
};
struct StringResource {
    UINT id;
    LPCWSTR text;
};
struct IconResource {
    LPCWSTR name;
    WORD id;
    int width;
    int height;
    const std::uint32_t* argb; // width * height pixels, 0xAARRGGBB, row-major
};

struct ResourceTable {
    std::span<const DialogResource> dialogs;
    std::span<const MenuResource> menus;
    std::span<const MenuBarResource> menuBars;
    std::span<const AcceleratorResource> accelerators;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
};

// Installs the program's resources (one table per process; the table must outlive its use).
// Every module handle, null included, finds them. A null table removes them.
void SetResourceTable(const ResourceTable* table);

// ---- finding resources ----
// type RT_DIALOG: LockResource gives a const DLGTEMPLATE*; RT_MENU: const MenuResource*;
// RT_RCDATA: const MenuBarResource*; RT_ACCELERATOR: const AcceleratorResource*;
// RT_GROUP_ICON / RT_ICON: const IconResource*. Null with ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);

// ---- strings ----
// Copies string `id` into buffer (at most size - 1 units and a terminator) and returns its
// length; 0 when there is no such string. With size 0, *(LPCWSTR*)buffer receives a pointer
// to the read-only string (not terminated by contract) and its length is returned.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// ---- icons ----
// A program icon by name or number, or (instance null) a system icon IDI_*. The icon is
// shared: every call returns the same handle, which lives until the device stops.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline LPCWSTR const IDI_HAND = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDI_ASTERISK = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDI_WARNING = IDI_EXCLAMATION;
inline LPCWSTR const IDI_ERROR = IDI_HAND;
inline LPCWSTR const IDI_INFORMATION = IDI_ASTERISK;

// ---- menus from resources ----
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);

// ---- accelerators ----
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
int CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key-down that matches an entry (virtual key with exactly the entry's Ctrl/Shift/Alt state;
// or, without FVIRTKEY, a WM_CHAR of that character) sends WM_COMMAND(MAKEWPARAM(cmd, 1), 0)
// to hwnd and returns TRUE: the message is then not translated or dispatched.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);

} // namespace ce
