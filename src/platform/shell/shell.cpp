// The device shell as a whole: its state and geometry, starting and stopping it with the
// device, keeping its windows in line with the program's, and screen size changes.
#include "platform/gdi.h"
#include "platform/internal/device_state.h"
#include "platform/kernel.h"
#include "platform/shell/shell_internal.h"

#include <algorithm>

namespace ce::detail {

// Holds the shell's state, works out its screen geometry and ties it to the device through hooks.
// StartShell resets the state and registers the window classes before it installs the hooks. After
// that, Sync runs before each present, `destroyed` drops handles of windows that are gone, and
// `screenResized` lays everything out again. Rectangles are computed on demand from the screen
// metrics, each resting on the one below: the input panel stands on the menu bar.
void StartShell() {
    using namespace shell;
    S() = State{};
    shell::RegisterTaskbarClass();
    shell::RegisterMenuBarClass();
    shell::RegisterSipClass();
    ShellHooks& hooks = Shell();
    hooks.overlay = DrawGestureRing;
    hooks.beforePresent = Sync;
    hooks.destroyed = [](HWND h) {
        State& s = S();
        if (s.taskbar == h) s.taskbar = nullptr;
        // Cleared together, or ScreenDialogRect would go on leaving room for a panel that is gone.
        if (s.sip == h) s.sip = nullptr, s.sipOn = false;
        bool areaChanged = false;
        for (HWND* by : {&s.taskbarHiddenBy, &s.startIconHiddenBy, &s.sipButtonHiddenBy}) {
            if (*by != h) continue;
            *by = nullptr;
            areaChanged = true;
        }
        auto& d = s.screenDialogs;
        d.erase(std::remove_if(d.begin(), d.end(), [h](const auto& e) { return e.first == h; }),
                d.end());
        if (areaChanged) UpdateWorkArea();
    };
    hooks.screenResized = [] {
        // Comes first because FitScreenDialogs reads the work area; programs are told last, when
        // everything is in place.
        UpdateWorkArea();
        LayoutTaskbar();
        LayoutMenuBars();
        LayoutSip();
        FitScreenDialogs();
        TellInputPanelChanged();
    };
    UpdateWorkArea();
    StartInstances();
    OnDeviceStop([] {
        StopInstances();
        ResetGesture();
        S() = State{};
    });
}

} // namespace ce::detail

namespace ce::detail::shell {

State& S() {
    static State state;
    return state;
}

int Scaled(int px96) {
    // MulDiv rounds to the nearest pixel: 2 at 120 dpi is 2.5 and becomes 3.
    return MulDiv(px96, Dev().profile.dpi, 96);
}
int TaskbarHeight() {
    return Scaled(26);
}
int MenuBarHeight() {
    return GetSystemMetrics(SM_CYMENU);
}
int SipHeight() {
    return 5 * Scaled(30) + 2 * Scaled(2);
}

bool TaskbarShown() {
    return Dev().profile.taskbar && !S().taskbarHiddenBy;
}

RECT TaskbarRect() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), TaskbarHeight()};
}

RECT MenuBarRect() {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    return {0, h - MenuBarHeight(), w, h};
}

RECT SipRect() {
    const RECT bar = MenuBarRect();
    return {0, bar.top - SipHeight(), bar.right, bar.top};
}

RECT ScreenDialogRect(DWORD flags) {
    RECT r = WorkArea();
    if (!(flags & SHIDIF_FULLSCREENNOMENUBAR)) r.bottom = std::max(r.top, MenuBarRect().top);
    // Only a plain SHIDIF_SIZEDLG gives way to the panel. At 96 dpi, on a screen 320 high with a
    // 26-pixel menu bar, the bottom is 294 with the panel off and 294 - 154 = 140 with it on.
    if ((flags & SHIDIF_SIZEDLG) &&
        !(flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) && S().sipOn)
        r.bottom = std::max(r.top, SipRect().top);
    return r;
}

bool IsClass(HWND h, const WCHAR* name) {
    return IsWindow(h) && Wnd(h)->cls->name == name;
}

bool IsShellWindow(HWND h) {
    return IsClass(h, kTaskbarClass) || IsClass(h, kMenuBarClass) || IsClass(h, kSipClass);
}

bool AnyProgramWindowShown() {
    for (HWND w : WM().topLevels)
        if ((Wnd(w)->style & WS_VISIBLE) && !IsShellWindow(w)) return true;
    return false;
}

void UpdateWorkArea() {
    RECT& wa = WorkArea();
    // Starts from the full screen each time, so a hidden taskbar gives its space back. The menu
    // bar is not taken off here.
    wa = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (TaskbarShown()) wa.top = std::min<LONG>(wa.bottom, TaskbarHeight());
}

void Sync() {
    State& s = S();
    // Work done below may lead back to Sync; the flag makes such a nested call return at once.
    if (s.syncing || !Dev().running) return;
    s.syncing = true;
    UpdateWorkArea();
    SyncTaskbar();
    SyncMenuBars();
    // What the shell changed is painted now: the screen is about to be composed.
    for (HWND w : std::vector(WM().topLevels))
        if (IsShellWindow(w) && (Wnd(w)->style & WS_VISIBLE)) UpdateWindow(w);
    s.syncing = false;
}

void TellInputPanelChanged() {
    // Handles are collected first because a handler may create or destroy windows, hence also the
    // IsWindow check before each send.
    std::vector<HWND> tops;
    for (HWND w : WM().topLevels)
        if (!IsShellWindow(w)) tops.push_back(w);
    for (HWND w : tops)
        if (IsWindow(w)) SendMessageW(w, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
}

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &r, br);
    DeleteObject(br);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF c) {
    FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, c);
    // Right and bottom lie outside the rectangle, so the last row and column are at minus 1.
    FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, c);
    FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, c);
}

void DrawLabel(HDC dc, const std::u16string& text, RECT r, COLORREF color, UINT format) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The font is put back, but the text colour and background mode stay changed in the DC.
    SelectObject(dc, old);
}

} // namespace ce::detail::shell
