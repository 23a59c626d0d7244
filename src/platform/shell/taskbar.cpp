// The taskbar across the top of the screen: the start icon, the active window's title, the
// clock and the "ok" button; full-screen mode (SHFullScreen) and SHDoneButton.
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell/shell_internal.h"

#include <cstdio>

namespace ce {
namespace detail::shell {
namespace {

// Draws the bar from a snapshot, g_view, and keeps that snapshot in step with the program.
// SyncTaskbar creates, shows or hides the window, builds a fresh View from the active window, the
// clock and the shell state, and asks for a repaint only if something visible changed. Paint takes
// its content from g_view alone. A press on "ok" remembers the active window, and a release over
// the button sends that window an IDOK command. SHFullScreen and SHDoneButton change the state the
// snapshot is built from and then call Sync.
constexpr COLORREF kBack = RGB(0x12, 0x3C, 0x8A);
constexpr COLORREF kText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kPressed = RGB(0x5A, 0x86, 0xD0);

// What the taskbar shows; compared with the program's state before every frame.
struct View {
    std::u16string title;
    bool ok = false;
    bool startIcon = true;
    // -1 equals no real time, so the first sync after a reset always finds a difference and
    // repaints.
    int minute = -1; // hours * 60 + minutes of the clock shown
    HWND okTarget = nullptr;
    bool pressed = false; // the "ok" button is held
    bool pressedInside = false;

    // Leaves out the press fields and okTarget: they belong to the mouse handling, which asks for
    // its own repaints.
    bool SameAs(const View& o) const {
        return title == o.title && ok == o.ok && startIcon == o.startIcon && minute == o.minute;
    }
};
View g_view;

// Hours are not padded and minutes are: 545 gives "9:05".
std::u16string ClockText(int minute) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", minute / 60, minute % 60);
    // Widening char by char is enough, as the formatted text is plain ASCII.
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// Shared by painting, hit testing and TaskbarOk, so all three agree on the button. At a scale of
// 1, a 240 by 26 bar gives 201..237 across and 3..23 down.
RECT OkRect(const RECT& c) {
    const int pad = Scaled(3);
    return {c.right - Scaled(36) - pad, c.top + pad, c.right - pad, c.bottom - pad};
}

int CurrentMinute() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return t.wHour * 60 + t.wMinute;
}

// Works inwards from both ends: the icon moves left, the button and the clock move right, and the
// title gets what remains.
void Paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    FillSolid(dc, c, kBack);
    int left = Scaled(6);
    if (g_view.startIcon) {
        // Four small tiles: the start menu's place (it has no menu on this device).
        const int tile = Scaled(6), gap = Scaled(2);
        // Centres the two rows of tiles vertically and uses the same margin on the left. With a
        // height of 26, tiles of 6 and a gap of 2 it is (26 - 14) / 2 = 6.
        const int x0 = (c.bottom - 2 * tile - gap) / 2, y0 = x0;
        for (int i = 0; i < 4; ++i) {
            // i % 2 is the column and i / 2 the row.
            const int x = x0 + (i % 2) * (tile + gap), y = y0 + (i / 2) * (tile + gap);
            FillSolid(dc, {x, y, x + tile, y + tile}, kText);
        }
        left = c.bottom + Scaled(2);
    }
    int right = c.right - Scaled(6);
    if (g_view.ok) {
        const RECT ok = OkRect(c);
        if (g_view.pressed && g_view.pressedInside) FillSolid(dc, ok, kPressed);
        FrameSolid(dc, ok, kText);
        DrawLabel(dc, u"ok", ok, kText, DT_CENTER);
        right = ok.left - Scaled(6);
    }
    const std::u16string clock = ClockText(g_view.minute);
    // The text has to be measured first, because the title's right edge depends on the width of
    // the clock.
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE sz{};
    GetTextExtentPoint32W(dc, clock.c_str(), static_cast<int>(clock.size()), &sz);
    SelectObject(dc, old);
    DrawLabel(dc, clock, {right - sz.cx, c.top, right, c.bottom}, kText, DT_RIGHT);
    right -= sz.cx + Scaled(8);
    // On a narrow bar nothing may be left, and the title is then skipped instead of drawn into an
    // inverted rectangle.
    if (right > left)
        DrawLabel(dc, g_view.title, {left, c.top, right, c.bottom}, kText,
                  DT_LEFT | DT_END_ELLIPSIS);
    EndPaint(h, &ps);
}

void SetPressedInside(HWND h, bool inside) {
    // Moves that do not cross the button's edge cause no repaint.
    if (g_view.pressedInside == inside) return;
    g_view.pressedInside = inside;
    InvalidateRect(h, nullptr, FALSE);
}

LRESULT TaskbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_PAINT:
        Paint(h);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        RECT c;
        GetClientRect(h, &c);
        const RECT ok = OkRect(c);
        if (!g_view.ok || !PtInRect(&ok, pt)) return 0;
        g_view.pressed = true;
        // Reset first so that SetPressedInside below sees a change and repaints the button as
        // held.
        g_view.pressedInside = false;
        // Fixed at the press, so the command goes to this window even if another one is active at
        // the release.
        g_view.okTarget = GetActiveWindow();
        SetCapture(h);
        SetPressedInside(h, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (g_view.pressed) {
            RECT c;
            GetClientRect(h, &c);
            const RECT ok = OkRect(c);
            SetPressedInside(h, PtInRect(&ok, pt) != 0);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!g_view.pressed) return 0;
        // Copied before ReleaseCapture, because WM_CAPTURECHANGED clears the press.
        const bool fire = g_view.pressedInside;
        const HWND target = g_view.okTarget;
        ReleaseCapture();
        // The target may have been destroyed while the button was held. The message goes out last,
        // so its handler runs with the mouse already released.
        if (fire && IsWindow(target)) SendMessageW(target, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return 0;
    }
    // Ends the press after a release as well as when the capture is lost; in the second case no
    // command is sent.
    case WM_CAPTURECHANGED:
        g_view.pressed = false;
        SetPressedInside(h, false);
        return 0;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

void RegisterTaskbarClass() {
    g_view = View{};
    WNDCLASSW wc{};
    wc.lpfnWndProc = TaskbarProc;
    wc.lpszClassName = kTaskbarClass;
    RegisterClassW(&wc);
}

void LayoutTaskbar() {
    const RECT r = TaskbarRect();
    if (IsWindow(S().taskbar))
        MoveWindow(S().taskbar, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void SyncTaskbar() {
    State& s = S();
    const bool want = TaskbarShown() && AnyProgramWindowShown();
    if (want && !IsWindow(s.taskbar)) {
        const RECT r = TaskbarRect();
        // A new window must not inherit an old press or old contents.
        g_view = View{};
        s.taskbar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTaskbarClass, u"", WS_POPUP,
                                    r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                    nullptr, nullptr, nullptr);
    }
    // Covers both a bar that was never needed and one that could not be created.
    if (!IsWindow(s.taskbar)) return;
    // Compares with the window's real style bit, so ShowWindow is called only on a change.
    if (want != ((Wnd(s.taskbar)->style & WS_VISIBLE) != 0))
        ShowWindow(s.taskbar, want ? SW_SHOWNA : SW_HIDE);
    // Starts from the current view so that a press in progress survives the sync.
    View v = g_view;
    HWND active = GetActiveWindow();
    // When one of the shell's own windows is active, the bar shows neither a title nor "ok".
    if (IsShellWindow(active)) active = nullptr;
    v.title = active ? Wnd(active)->text : std::u16string();
    v.ok = active && (Wnd(active)->exStyle & WS_EX_CAPTIONOKBTN);
    v.startIcon = !s.startIconHiddenBy;
    v.minute = CurrentMinute();
    // This only marks the window for painting; g_view is replaced on the next line, before
    // WM_PAINT reads it.
    if (!v.SameAs(g_view)) InvalidateRect(s.taskbar, nullptr, TRUE);
    g_view = v;
}

} // namespace detail::shell

using namespace detail::shell;
using detail::Wnd;

BOOL SHFullScreen(HWND hwnd, DWORD state) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    HWND top = detail::TopLevelOf(hwnd);
    State& s = S();
    // Updates one "hidden by" handle from a pair of flags. Show wins if both are set, and with
    // neither the handle stays as it was: SHFS_HIDETASKBAR | SHFS_SHOWSIPBUTTON records top as
    // hiding the taskbar, clears the handle for the button and leaves the start icon alone.
    auto apply = [&](HWND& by, DWORD hide, DWORD show) {
        if (state & show) {
            by = nullptr;
        } else if (state & hide) {
            by = top;
        }
    };
    apply(s.taskbarHiddenBy, SHFS_HIDETASKBAR, SHFS_SHOWTASKBAR);
    apply(s.startIconHiddenBy, SHFS_HIDESTARTICON, SHFS_SHOWSTARTICON);
    const HWND sipButtonWas = s.sipButtonHiddenBy;
    apply(s.sipButtonHiddenBy, SHFS_HIDESIPBUTTON, SHFS_SHOWSIPBUTTON);
    // Only a switch between hidden and shown matters here; a change from one hiding window to
    // another needs no repaint.
    if ((sipButtonWas != nullptr) != (s.sipButtonHiddenBy != nullptr)) RepaintMenuBars();
    UpdateWorkArea();
    FitScreenDialogs();
    Sync();
    return TRUE;
}

BOOL SHDoneButton(HWND hwnd, DWORD state) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    HWND top = detail::TopLevelOf(hwnd);
    // The state is compared as a whole value, not as bits. The style bit set here is what
    // SyncTaskbar reads for "ok".
    if (state == SHDB_SHOW) {
        Wnd(top)->exStyle |= WS_EX_CAPTIONOKBTN;
    } else if (state == SHDB_HIDE) {
        Wnd(top)->exStyle &= ~WS_EX_CAPTIONOKBTN;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Wnd(top)->ncDirty = true;
    detail::ScreenChanged();
    Sync();
    return TRUE;
}

// Reports the button in screen coordinates as of the last sync. When there is no button to press
// it returns false and leaves *rect untouched.
bool automation::TaskbarOk(RECT* rect) {
    HWND bar = S().taskbar;
    if (!IsWindow(bar) || !IsWindowVisible(bar) || !g_view.ok) return false;
    RECT c;
    GetClientRect(bar, &c);
    *rect = OkRect(c);
    POINT origin{0, 0};
    ClientToScreen(bar, &origin);
    OffsetRect(rect, origin.x, origin.y);
    return true;
}

} // namespace ce
