// The soft-key menu bar along the bottom of the screen (SHCreateMenuBar, SHFindMenuBar):
// its buttons open their drop-down menus upwards or send their command, and the input-panel
// button in the middle shows and hides the on-screen keyboard. Also SHInitDialog.
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/internal/ui.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/shell/menubar_template.h"
#include "platform/shell/shell_internal.h"

#include <algorithm>
#include <memory>

namespace ce {
namespace detail::shell {
namespace {

// Creates, draws and operates menu bars, each a pop-up window with a heap-allocated Bar behind its
// userData: SHCreateMenuBar fills it, WM_NCCREATE stores it and WM_NCDESTROY frees it with its
// menu. Painting, hit testing and the automation list take button positions from ButtonRect, so
// what is seen is what is tapped. A tap sets the pressed button on WM_LBUTTONDOWN, follows the
// pointer on WM_MOUSEMOVE and reaches Activate on WM_LBUTTONUP. Several bars can exist at once,
// and SyncMenuBars picks the one that shows. RegisterMenuBarClass has to run before the first bar
// is made.
constexpr COLORREF kBack = RGB(0x26, 0x33, 0x48);
constexpr COLORREF kText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kGrayText = RGB(0x8C, 0x96, 0xA8);
constexpr COLORREF kPressed = RGB(0x4A, 0x78, 0xC4);
constexpr COLORREF kSeparator = RGB(0x4C, 0x5A, 0x72);
// Differs from -1, which means no button. It is negative too, so it must be compared before a
// general `< 0` test.
constexpr int kSipButton = -2;
constexpr BYTE kEnabled = TBSTATE_ENABLED;

struct Bar {
    HWND parent = nullptr;
    MenuBarContent content;
    bool sipButton = true;
    COLORREF back = kBack;
    int pressed = -1; // a button's index, or kSipButton
    // False while the pointer has slid off the pressed button: the highlight goes, but sliding
    // back restores it.
    bool pressedInside = false;
    // Whether the buttons were last drawn for an enabled window: the window is disabled and
    // enabled again around every modal dialog, and the buttons must follow it.
    bool paintedEnabled = true;
};

// Null for a dead handle, another class, and a bar before WM_NCCREATE or after WM_NCDESTROY.
Bar* BarOf(HWND h) {
    return IsClass(h, kMenuBarClass) ? reinterpret_cast<Bar*>(Wnd(h)->userData) : nullptr;
}

bool SipButtonShown(const Bar& bar) {
    return bar.sipButton && !S().sipButtonHiddenBy;
}

// When hidden, this is an empty rectangle in the middle, so ButtonRect can still split the bar
// there. With a width of 240 at 96 dpi the button spans 100 to 140, and hidden it is 120 to 120.
RECT SipButtonRect(const Bar& bar, const RECT& c) {
    if (!SipButtonShown(bar)) return {c.right / 2, c.top, c.right / 2, c.bottom};
    const int w = Scaled(40);
    return {(c.right - w) / 2, c.top, (c.right - w) / 2 + w, c.bottom};
}

// The first half of the buttons sits left of the input-panel button, the rest right of it.
RECT ButtonRect(const Bar& bar, const RECT& c, int index) {
    const int n = static_cast<int>(bar.content.buttons.size());
    // An odd button goes left. Three buttons on a 240-pixel bar with the middle button at 100 to
    // 140 get 0 to 50, 50 to 100 and 140 to 240. A valid index keeps `count` above zero.
    const int leftCount = (n + 1) / 2;
    const RECT sip = SipButtonRect(bar, c);
    const bool left = index < leftCount;
    const int count = left ? leftCount : n - leftCount;
    const int from = left ? c.left : sip.right, to = left ? sip.left : c.right;
    const int i = left ? index : index - leftCount;
    // Multiplying before dividing gives neighbours the same edge, so rounding leaves no gap or
    // overlap between them.
    return {from + (to - from) * i / count, c.top, from + (to - from) * (i + 1) / count, c.bottom};
}

// Takes client coordinates and ignores the enabled state: a disabled button is still returned, and
// the caller decides what that means.
int HitTest(const Bar& bar, HWND h, POINT pt) {
    RECT c;
    GetClientRect(h, &c);
    const RECT sip = SipButtonRect(bar, c);
    if (SipButtonShown(bar) && PtInRect(&sip, pt)) return kSipButton;
    for (int i = 0; i < static_cast<int>(bar.content.buttons.size()); ++i) {
        const RECT r = ButtonRect(bar, c, i);
        if (PtInRect(&r, pt)) return i;
    }
    return -1;
}

void DrawKeyboardIcon(HDC dc, const RECT& r, COLORREF ink) {
    const int w = Scaled(22), h = Scaled(13);
    const int x = (r.left + r.right - w) / 2, y = (r.top + r.bottom - h) / 2;
    FrameSolid(dc, {x, y, x + w, y + h}, ink);
    // At 96 dpi the gap is (22 - 2) / 5 = 4, so keys 2 pixels wide start at x + 4, 8, 12 and 16.
    // The lower limit of 1 keeps them visible at small scales.
    const int k = std::max(1, Scaled(2)), gap = (w - 2) / 5;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i) {
            const int kx = x + 2 + gap / 2 + i * gap, ky = y + Scaled(3) + row * Scaled(4);
            FillSolid(dc, {kx, ky, kx + k, ky + k}, ink);
        }
    FillSolid(dc, {x + Scaled(6), y + h - Scaled(3), x + w - Scaled(6), y + h - Scaled(3) + k},
              ink);
}

void Paint(HWND h, Bar& bar) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    FillSolid(dc, c, bar.back);
    FillSolid(dc, {c.left, c.top, c.right, c.top + 1}, kSeparator);
    // Remembers the state being drawn, so that SyncMenuBars can tell when the parent has changed
    // since.
    bar.paintedEnabled = IsWindowEnabled(bar.parent) != FALSE;
    for (int i = 0; i < static_cast<int>(bar.content.buttons.size()); ++i) {
        const BarButton& b = bar.content.buttons[i];
        const RECT r = ButtonRect(bar, c, i);
        if (bar.pressed == i && bar.pressedInside) FillSolid(dc, r, kPressed);
        const bool enabled = (b.state & kEnabled) && IsWindowEnabled(bar.parent);
        DrawLabel(dc, b.text, r, enabled ? kText : kGrayText, DT_CENTER | DT_END_ELLIPSIS);
    }
    if (SipButtonShown(bar)) {
        const RECT r = SipButtonRect(bar, c);
        if (S().sipOn || (bar.pressed == kSipButton && bar.pressedInside))
            FillSolid(dc, r, kPressed);
        FillSolid(dc, {r.left, r.top + Scaled(4), r.left + 1, r.bottom - Scaled(4)}, kSeparator);
        FillSolid(dc, {r.right - 1, r.top + Scaled(4), r.right, r.bottom - Scaled(4)}, kSeparator);
        DrawKeyboardIcon(dc, r, kText);
    }
    EndPaint(h, &ps);
}

void Press(HWND h, Bar& bar, int which, bool inside) {
    // Mouse moves that change nothing stop here and cause no repaint.
    if (bar.pressed == which && bar.pressedInside == inside) return;
    bar.pressed = which;
    bar.pressedInside = inside;
    InvalidateRect(h, nullptr, FALSE);
}

// A button that was tapped: its drop-down menu opens upwards, or its command goes to the
// window the bar belongs to.
void Activate(HWND h, Bar& bar, int index) {
    const BarButton b = bar.content.buttons[index];
    HWND parent = bar.parent;
    if (b.menu) {
        RECT c, screen;
        GetClientRect(h, &c);
        GetWindowRect(h, &screen);
        const RECT r = ButtonRect(bar, c, index);
        // Must split as ButtonRect does. A left button lines the menu up with its left edge and a
        // right one with its right edge, so both open towards the middle; the menu's bottom is the
        // bar's top.
        const bool left = index < (static_cast<int>(bar.content.buttons.size()) + 1) / 2;
        // Releasing the capture has already cleared the press, so it is set again for as long as
        // the menu is open, and painted before tracking starts.
        Press(h, bar, index, true);
        UpdateWindow(h);
        OpenDropDown(b.menu, parent, left ? screen.left + r.left : screen.left + r.right,
                     screen.top, left);
        // Program code can run while the menu is tracked and may destroy the bar, so `bar` is not
        // used again; the state is looked up afresh.
        if (Bar* still = BarOf(h)) Press(h, *still, -1, false);
        return;
    }
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.id), 0),
                 reinterpret_cast<LPARAM>(h));
}

LRESULT MenuBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    detail::Window* const win = Wnd(h);
    if (msg == WM_NCCREATE) {
        // The Bar arrives as the last argument of CreateWindowExW. Until it is stored here, BarOf
        // gives null and messages take the default path.
        win->userData =
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        return TRUE;
    }
    Bar* bar = BarOf(h);
    if (!bar) return DefWindowProcW(h, msg, wParam, lParam);
    // Meaningful for the mouse messages only; for others lParam holds something else.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_NCDESTROY:
        // Cleared first, so that BarOf no longer hands out the Bar while it is being taken apart.
        win->userData = 0;
        DestroyMenuBarContent(bar->content);
        delete bar;
        return 0;
    case WM_PAINT:
        Paint(h, *bar);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint fills the whole client area itself.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int which = HitTest(*bar, h, pt);
        if (which == kSipButton) {
            // The panel toggles as soon as the button goes down, without a capture or a pressed
            // state.
            ShowInputPanel(!S().sipOn);
            return 0;
        }
        if (which < 0) return 0;
        // The parent counts as well as the button: under a modal dialog the whole bar only beeps.
        if (!(bar->content.buttons[which].state & kEnabled) || !IsWindowEnabled(bar->parent)) {
            MessageBeep(0);
            return 0;
        }
        SetCapture(h);
        Press(h, *bar, which, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (bar->pressed >= 0) Press(h, *bar, bar->pressed, HitTest(*bar, h, pt) == bar->pressed);
        return 0;
    case WM_LBUTTONUP: {
        if (bar->pressed < 0) return 0;
        // Both values are worked out before ReleaseCapture, because the WM_CAPTURECHANGED it
        // causes sets `pressed` back to -1.
        const int which = bar->pressed;
        const bool fire = HitTest(*bar, h, pt) == which;
        ReleaseCapture();
        // The parent may have been disabled since the press, so it is checked again. Activate can
        // end with the bar destroyed, so nothing may use `bar` after it.
        if (fire && IsWindowEnabled(bar->parent)) Activate(h, *bar, which);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Also covers a capture taken by another window: the press is dropped without firing.
        if (bar->pressed >= 0) Press(h, *bar, -1, false);
        return 0;
    case SHCMBM_GETSUBMENU:
        // lParam is a command id. The first button with that id and a drop-down wins; a button
        // without a menu counts as not found.
        for (const BarButton& b : bar->content.buttons)
            if (b.id == static_cast<UINT>(lParam) && b.menu)
                return reinterpret_cast<LRESULT>(b.menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    case SHCMBM_GETMENU:
        // Null for an empty bar or one without drop-downs. The bar still owns the menu.
        return reinterpret_cast<LRESULT>(bar->content.menu);
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

// Returns a snapshot, so callers can show, move or destroy windows without disturbing the list
// they walk.
std::vector<HWND> MenuBars() {
    std::vector<HWND> out;
    for (HWND w : WM().topLevels)
        if (BarOf(w)) out.push_back(w);
    return out;
}

} // namespace

void RegisterMenuBarClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = MenuBarProc;
    wc.lpszClassName = kMenuBarClass;
    RegisterClassW(&wc);
}

// The bar of the active window shows, or else the one of the nearest window that owns it.
void SyncMenuBars() {
    const std::vector<HWND> bars = MenuBars();
    if (bars.empty()) return;
    HWND chosen = nullptr;
    // The inner loop does not stop at a match, so when several bars belong to children of one
    // top-level window, the last in the list wins.
    for (HWND w = GetActiveWindow(); IsWindow(w) && !chosen; w = GetWindow(w, GW_OWNER))
        for (HWND b : bars)
            if (TopLevelOf(BarOf(b)->parent) == w) chosen = b;
    // A hidden window does not leave its bar on the screen.
    if (chosen && !IsWindowVisible(TopLevelOf(BarOf(chosen)->parent))) chosen = nullptr;
    for (HWND b : bars) {
        if (!IsWindow(b)) continue;
        const bool want = b == chosen;
        // Acts only on a difference, as this runs before every present. SW_SHOWNA leaves the
        // program's window active.
        if (want != ((Wnd(b)->style & WS_VISIBLE) != 0)) ShowWindow(b, want ? SW_SHOWNA : SW_HIDE);
        Bar* bar = BarOf(b);
        if (want && bar->paintedEnabled != (IsWindowEnabled(bar->parent) != FALSE))
            InvalidateRect(b, nullptr, FALSE);
    }
}

// Hidden bars move too, so they are in place when their turn comes to show.
void LayoutMenuBars() {
    const RECT r = MenuBarRect();
    for (HWND b : MenuBars())
        MoveWindow(b, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Bars read the input panel's state from S() while painting, so a change there appears only after
// a repaint.
void RepaintMenuBars() {
    for (HWND b : MenuBars())
        InvalidateRect(b, nullptr, FALSE);
}

void FitScreenDialogs() {
    // Walks a copy: moving a dialog sends it messages, and its handlers may destroy dialogs or
    // call SHInitDialog, which changes the list.
    for (const auto& [dlg, flags] : std::vector(S().screenDialogs)) {
        if (!IsWindow(dlg)) continue;
        const RECT r = ScreenDialogRect(flags);
        MoveWindow(dlg, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

} // namespace detail::shell

using namespace detail::shell;
using detail::Wnd;

// The old bar is destroyed only after the new content has loaded, so a bad template leaves it in
// place. `hwndMB` is written only on success.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info ||
        (info->cbSize != SHMENUBARINFO_DEVICE_SIZE && info->cbSize != sizeof(SHMENUBARINFO)) ||
        !IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto bar = std::make_unique<Bar>();
    bar->parent = info->hwndParent;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR) &&
        !LoadMenuBarContent(info->hInstRes, info->nToolBarId, &bar->content))
        return FALSE; // the loader said why
    bar->sipButton = !(info->dwFlags & SHCMBF_HIDESIPBUTTON);
    if (info->dwFlags & SHCMBF_COLORBK) bar->back = info->clrBk;
    // A window has one menu bar: a new one replaces the old.
    if (HWND old = SHFindMenuBar(info->hwndParent)) DestroyWindow(old);
    const RECT r = MenuBarRect();
    Bar* raw = bar.release();
    // Created hidden and owned by the parent; Sync then shows it if its window is the one in
    // front. WS_EX_NOACTIVATE keeps a tap from taking activation away from the program.
    HWND h = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuBarClass, u"", WS_POPUP, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, info->hwndParent, nullptr,
                             info->hInstRes, raw);
    if (!h) {
        DestroyMenuBarContent(raw->content);
        delete raw;
        return FALSE;
    }
    info->hwndMB = h;
    Sync();
    return TRUE;
}

HWND SHFindMenuBar(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    // Matches the exact window given to SHCreateMenuBar, not its children or its top-level window.
    for (HWND b : MenuBars())
        if (BarOf(b)->parent == hwnd) return b;
    return nullptr;
}

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !IsWindow(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without this mask bit dwFlags is not read, and the call succeeds without doing anything.
    if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
    HWND dlg = info->hDlg;
    const DWORD flags = info->dwFlags;
    if (flags & SHIDIF_DONEBUTTON) SHDoneButton(dlg, SHDB_SHOW);
    // Comes before the sizing below, because ScreenDialogRect leaves room for a panel that is on.
    if (flags & SHIDIF_SIPDOWN) ShowInputPanel(false);
    if (flags & SHIDIF_EMPTYMENU) {
        SHMENUBARINFO mb{};
        mb.cbSize = sizeof mb;
        mb.hwndParent = dlg;
        mb.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&mb);
    }
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        // A dialog sized by the shell is a page of the screen: the taskbar carries its title
        // and its "ok" button, so it loses its own caption and frame.
        Wnd(dlg)->style &= ~(WS_CAPTION | WS_THICKFRAME);
        // One entry per dialog: a repeated call replaces the flags. The shell's `destroyed` hook
        // removes the entry.
        auto& list = S().screenDialogs;
        auto it =
            std::find_if(list.begin(), list.end(), [dlg](const auto& e) { return e.first == dlg; });
        if (it == list.end()) {
            list.emplace_back(dlg, flags);
        } else {
            it->second = flags;
        }
        const RECT r = ScreenDialogRect(flags);
        // The style bits were changed directly, so SWP_FRAMECHANGED is needed to have the frame
        // worked out again.
        SetWindowPos(dlg, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    Sync();
    return TRUE;
}

std::vector<automation::ScreenItem> automation::MenuBarButtons() {
    std::vector<ScreenItem> out;
    for (HWND h : MenuBars()) {
        if (!IsWindowVisible(h)) continue;
        const Bar& bar = *BarOf(h);
        RECT c;
        GetClientRect(h, &c);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        for (int i = 0; i < static_cast<int>(bar.content.buttons.size()); ++i) {
            const BarButton& b = bar.content.buttons[static_cast<std::size_t>(i)];
            ScreenItem si;
            si.text = detail::StripMnemonic(b.text);
            si.rect = ButtonRect(bar, c, i);
            // ButtonRect gives client coordinates, while the list is in screen coordinates.
            OffsetRect(&si.rect, origin.x, origin.y);
            si.enabled = (b.state & kEnabled) && IsWindowEnabled(bar.parent);
            si.checked = (b.state & TBSTATE_CHECKED) != 0;
            si.submenu = b.menu != nullptr;
            out.push_back(std::move(si));
        }
        // SyncMenuBars shows one bar at most, so the first visible one is enough.
        break;
    }
    return out;
}

} // namespace ce
