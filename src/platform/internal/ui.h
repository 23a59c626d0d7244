// What the platform's controls, menus and dialogs share: per-window state, drawing helpers,
// notifications, the dialog manager's internals and the class registrations.
#pragma once

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/internal/system.h"
#include "platform/winuser.h"

#include <string>

namespace ce::detail {

// ---- sizes at the device's dpi ----
int Scaled(int px96);
// The height of a line of text in the font (tmHeight).
int FontHeight(HFONT font);
// The font a control draws with: the one given by WM_SETFONT, else the system font.
HFONT ControlFont(HFONT font);

// ---- per-window state kept behind the first window word ----
template <class T> T* StateOf(HWND h) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(h, 0));
}
template <class T> T* AttachState(HWND h) {
    T* s = new T();
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(s));
    return s;
}
template <class T> void DetachState(HWND h) {
    delete StateOf<T>(h);
    SetWindowLongPtrW(h, 0, 0);
}

// ---- drawing ----
void FillSolid(HDC dc, const RECT& r, COLORREF color);
void FrameSolid(HDC dc, const RECT& r, COLORREF color, int width = 1);
// A check mark drawn with lines inside box.
void DrawCheckMark(HDC dc, const RECT& box, COLORREF color);
// A filled triangle pointing right (dir 0), down (1), left (2) or up (3), centred in box.
void DrawTriangle(HDC dc, const RECT& box, int dir, COLORREF color);
void DrawDisc(HDC dc, const RECT& box, COLORREF color);
// A dotted focus rectangle (the standard one).
void DrawFocus(HDC dc, const RECT& r);
// Asks the parent for the colours of a control (WM_CTLCOLOR*), sets them on dc and returns the
// background brush.
HBRUSH ParentColors(HWND h, HDC dc, UINT ctlColorMsg);

// ---- notifications ----
// WM_COMMAND(MAKEWPARAM(id, code), h) to the control's parent.
void NotifyParent(HWND h, WORD code);

// ---- text helpers ----
std::u16string WindowText(HWND h);
// Removes '&' prefixes ("&&" stays a single '&').
std::u16string StripMnemonic(const std::u16string& s);
// The mnemonic character ('&' followed by it), lower-cased; 0 when none.
WCHAR MnemonicOf(const std::u16string& s);
bool StartsWithNoCase(const std::u16string& s, const std::u16string& prefix);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);

// ---- dialogs ----
// Creates a dialog from a template (the work behind CreateDialogIndirectParamW); modal dialogs
// are always shown, modeless ones only with WS_VISIBLE.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DLGTEMPLATE* tmpl, HWND owner, DLGPROC proc,
                              LPARAM param, bool modal);
// Runs the modal loop of a dialog created for it: disables the owner, shows the dialog, and
// returns the value given to EndDialog (IDCANCEL when the loop met WM_QUIT). filter, when
// given, sees each message first and returns true for the ones it handled.
INT_PTR RunModalDialog(HWND dialog, HWND owner, bool (*filter)(HWND dialog, MSG& msg) = nullptr);
// A dialog without controls, for the platform's own dialogs that lay themselves out in pixels
// in WM_INITDIALOG (its lParam is param).
HWND CreatePlainDialog(HWND owner, DWORD style, DWORD exStyle, LPCWSTR caption, DLGPROC proc,
                       LPARAM param);
// A control of the dialog, given the dialog's font.
HWND CreateChild(HWND parent, LPCWSTR cls, LPCWSTR text, DWORD style, const RECT& r, int id,
                 DWORD exStyle = 0);
// The dialog's font (the system font for windows that are not dialogs).
HFONT DialogFont(HWND dialog);
// True when the window is a push button (default or not).
bool IsPushButton(HWND h);
// The id of the dialog's default push button (DM_GETDEFID, else IDOK).
int DefaultId(HWND dialog);

// ---- class registration (called from RegisterSystemClasses) ----
// Registers one of the platform's own global classes: no icon, cursor or background, and
// `extraBytes` window bytes (the controls keep a pointer to their state there).
void RegisterControlClass(const WCHAR* name, WNDPROC proc, UINT style,
                          int extraBytes = sizeof(void*));
void RegisterDialogClass();
void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterProgressClass();
void RegisterMenuClass();

} // namespace ce::detail
