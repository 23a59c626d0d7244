// The handheld shell's API: the soft-key menu bar, full-screen mode, the input panel, shell
// dialogs, the title-bar "ok" button and the tap-and-hold gesture.
#pragma once

#include "platform/types.h"
#include "platform/winuser.h"

namespace ce {

// ---- menu bar ----
// Records keep their device layout on a 32-bit device (36 bytes); cbSize may give either that
// size or this build's sizeof.
struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId; // the menu-bar template (its buttons and their drop-down menu)
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;    // out: the menu bar
    COLORREF clrBk; // with SHCMBF_COLORBK
};
using PSHMENUBARINFO = SHMENUBARINFO*;
inline constexpr DWORD SHMENUBARINFO_DEVICE_SIZE = 36;

inline constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;      // no buttons (nToolBarId is ignored)
inline constexpr DWORD SHCMBF_HIDDEN = 0x0002;        // created hidden
inline constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x0004; // no input-panel button
inline constexpr DWORD SHCMBF_COLORBK = 0x0008;       // clrBk is the background

// Messages to the menu bar.
inline constexpr UINT SHCMBM_GETSUBMENU = WM_USER + 401; // lParam = button command -> HMENU
inline constexpr UINT SHCMBM_GETMENU = WM_USER + 402;    // -> the bar's menu (all drop-downs)

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
HWND SHFindMenuBar(HWND hwnd);

// ---- full screen ----
inline constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
inline constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
inline constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
inline constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
inline constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
inline constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

BOOL SHFullScreen(HWND hwnd, DWORD state);

// ---- input panel ----
// 48 bytes on the device; cbSize may give either that size or this build's sizeof.
struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop; // the screen between the taskbar and the panel (or the menu bar)
    RECT rcSipRect;        // where the panel is (also while it is hidden)
    DWORD dwImDataSize;
    void* pvImData;
};
inline constexpr DWORD SIPINFO_DEVICE_SIZE = 48;

inline constexpr DWORD SIPF_OFF = 0x0000;
inline constexpr DWORD SIPF_ON = 0x0001;
inline constexpr DWORD SIPF_DOCKED = 0x0002;
inline constexpr DWORD SIPF_LOCKED = 0x0004;

// SPI_GETSIPINFO fills a SIPINFO; SPI_SETSIPINFO shows or hides the panel by its SIPF_ON flag.
BOOL SHSipInfo(UINT action, UINT param, void* info, UINT winIni);
BOOL SipShowIM(DWORD flags); // SIPF_ON / SIPF_OFF

// ---- shell dialogs ----
struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

inline constexpr DWORD SHIDIM_FLAGS = 0x0001;

inline constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;          // "ok" in the taskbar
inline constexpr DWORD SHIDIF_SIZEDLG = 0x0002;             // fit above the input panel
inline constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;   // fill the work area above the bar
inline constexpr DWORD SHIDIF_SIPDOWN = 0x0008;             // hide the input panel
inline constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010; // fill the work area, no bar room
inline constexpr DWORD SHIDIF_EMPTYMENU = 0x0020;           // give the dialog an empty menu bar

BOOL SHInitDialog(PSHINITDLGINFO info);

inline constexpr DWORD SHDB_SHOW = 0x0001;
inline constexpr DWORD SHDB_HIDE = 0x0002;

// Shows or hides the "ok" button that the taskbar offers for the window (WM_COMMAND IDOK).
BOOL SHDoneButton(HWND hwnd, DWORD state);

// ---- tap and hold ----
// 20 bytes on the device; cbSize may give either that size or this build's sizeof.
struct SHRGINFO {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown; // client coordinates of hwndClient
    DWORD dwFlags;
};
using PSHRGINFO = SHRGINFO*;
inline constexpr DWORD SHRGINFO_DEVICE_SIZE = 20;

inline constexpr DWORD SHRG_RETURNCMD = 0x0001;
inline constexpr DWORD SHRG_LONGDELAY = 0x0008;   // a longer hold
inline constexpr DWORD SHRG_NOANIMATION = 0x0010; // no ring of dots

inline constexpr DWORD GN_CONTEXTMENU = 1000;

// Called on a stylus-down: watches the stylus and returns GN_CONTEXTMENU when it stayed down
// and still for the hold time, 0 when it was lifted or moved (those events stay queued).
DWORD SHRecognizeGesture(SHRGINFO* info);

} // namespace ce
