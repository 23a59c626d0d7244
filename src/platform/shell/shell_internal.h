// What the device shell's parts share: its state, its geometry and its own windows.
#pragma once

#include "platform/aygshell.h"
#include "platform/internal/wm_state.h"

#include <string>
#include <vector>

namespace ce::detail::shell {

// Class names of the shell's own windows (top-most, never activated by a tap).
inline constexpr const WCHAR* kTaskbarClass = u"HHTaskBar";
inline constexpr const WCHAR* kMenuBarClass = u"menu_worker";
inline constexpr const WCHAR* kSipClass = u"SipWndClass";

struct State {
    HWND taskbar = nullptr;
    HWND sip = nullptr;
    bool sipOn = false;
    // SHFullScreen's hidden parts, each with the window that hid it: they come back when
    // that window goes, whatever it did.
    HWND taskbarHiddenBy = nullptr;
    HWND startIconHiddenBy = nullptr;
    HWND sipButtonHiddenBy = nullptr;
    // Dialogs that SHInitDialog sized to the screen, with their flags: they follow its size.
    std::vector<std::pair<HWND, DWORD>> screenDialogs;
    bool syncing = false;
};
State& S();

int Scaled(int px96);
int TaskbarHeight();
int MenuBarHeight();
int SipHeight();
bool TaskbarShown(); // enabled and not hidden by full-screen mode
RECT TaskbarRect();
RECT MenuBarRect();
RECT SipRect(); // where the input panel is, above the menu bar, shown or not
// Where a dialog sized by SHInitDialog goes.
RECT ScreenDialogRect(DWORD flags);

bool IsShellWindow(HWND h);
bool IsClass(HWND h, const WCHAR* name);
// Visible top-level windows of the program (not the shell's own).
bool AnyProgramWindowShown();

void UpdateWorkArea();
// Brings the shell's windows in line with the program's: which show, and what they show.
void Sync();
// WM_SETTINGCHANGE(SPI_SETSIPINFO) to every top-level window of the program.
void TellInputPanelChanged();
void ShowInputPanel(bool on);

// ---- the parts ----
void RegisterTaskbarClass();
void SyncTaskbar();
void LayoutTaskbar();

void RegisterMenuBarClass();
void SyncMenuBars();
void LayoutMenuBars();
void RepaintMenuBars();
// Dialogs sized by SHInitDialog follow the screen, the taskbar and the input panel.
void FitScreenDialogs();

void RegisterSipClass();
void LayoutSip();

void DrawGestureRing(Surface& screen);
void ResetGesture();

// Single instance: listening from device start to stop.
void StartInstances();
void StopInstances();

// Paint helpers shared by the shell's windows.
void FillSolid(HDC dc, const RECT& r, COLORREF c);
void FrameSolid(HDC dc, const RECT& r, COLORREF c);
void DrawLabel(HDC dc, const std::u16string& text, RECT r, COLORREF color, UINT format);

} // namespace ce::detail::shell
