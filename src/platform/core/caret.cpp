// The system caret: one per device, owned by a window, drawn by the platform as a blinking
// overlay on the composed screen so that it never leaves pixels in a window's surface.
#include "platform/internal/wm_state.h"

#include <algorithm>

namespace ce {
namespace detail {

void CaretTick() {
    CaretState& c = WM().caret;
    if (!c.owner) return;
    const std::uint64_t now = GetTickCount();
    if (now < c.nextBlink) return;
    const std::uint64_t period = GetCaretBlinkTime();
    const std::uint64_t flips = (now - c.nextBlink) / period + 1;
    if (flips % 2) c.blinkOn = !c.blinkOn;
    c.nextBlink += flips * period;
    ScreenChanged();
}

void DrawCaretOverlay(Surface& fb) {
    CaretState& c = WM().caret;
    if (!IsWindow(c.owner) || c.hideCount > 0 || !c.blinkOn || !IsWindowVisible(c.owner)) return;
    HWND top = TopLevelOf(c.owner);
    RECT cs = ClientRectInSurface(c.owner);
    Region vis = VisibleClientRegion(c.owner);
    RECT caret{cs.left + c.x, cs.top + c.y, cs.left + c.x + c.width, cs.top + c.y + c.height};
    vis.Intersect(caret);
    // Windows above the caret's own (a menu, a dialog) hide it.
    for (HWND w : WM().topLevels) {
        if (w == top) break;
        if (!(Wnd(w)->style & WS_VISIBLE)) continue;
        RECT r = Wnd(w)->rect;
        OffsetRect(&r, -Wnd(top)->rect.left, -Wnd(top)->rect.top);
        vis.Subtract(r);
    }
    for (const RECT& r : vis.rects) {
        for (int y = r.top; y < r.bottom; ++y) {
            const int sy = y + Wnd(top)->rect.top;
            if (sy < 0 || sy >= fb.height) continue;
            std::uint32_t* row = fb.Row(sy);
            for (int x = r.left; x < r.right; ++x) {
                const int sx = x + Wnd(top)->rect.left;
                if (sx >= 0 && sx < fb.width) row[sx] ^= 0xFFFFFF;
            }
        }
    }
}

} // namespace detail

using detail::WM;
using detail::Wnd;

namespace {
void RestartBlink() {
    detail::CaretState& c = WM().caret;
    c.blinkOn = true;
    c.nextBlink = GetTickCount() + GetCaretBlinkTime();
    detail::ScreenChanged();
}
} // namespace

BOOL CreateCaret(HWND h, HBITMAP, int width, int height) {
    if (!IsWindow(h)) return FALSE;
    detail::CaretState& c = WM().caret;
    c = detail::CaretState{};
    c.owner = h;
    // Sizes come from settings: beyond any screen they are cut, so that the caret's rectangle
    // never overflows.
    constexpr int MaxCaretSize = 0x7FFF;
    c.width = std::clamp(width, 1, MaxCaretSize);
    c.height = std::clamp(height, 1, MaxCaretSize);
    c.hideCount = 1;
    RestartBlink();
    return TRUE;
}

BOOL DestroyCaret() {
    if (!WM().caret.owner) return FALSE;
    WM().caret = detail::CaretState{};
    detail::ScreenChanged();
    return TRUE;
}

BOOL ShowCaret(HWND h) {
    detail::CaretState& c = WM().caret;
    if (!c.owner || (h && h != c.owner) || c.hideCount == 0) return FALSE;
    if (--c.hideCount == 0) RestartBlink();
    return TRUE;
}

BOOL HideCaret(HWND h) {
    detail::CaretState& c = WM().caret;
    if (!c.owner || (h && h != c.owner)) return FALSE;
    ++c.hideCount;
    detail::ScreenChanged();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    detail::CaretState& c = WM().caret;
    if (!c.owner) return FALSE;
    c.x = x;
    c.y = y;
    RestartBlink();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
    if (!pt) return FALSE;
    const detail::CaretState& c = WM().caret;
    if (!c.owner) {
        *pt = {0, 0};
        return FALSE;
    }
    *pt = {c.x, c.y};
    return TRUE;
}

UINT GetCaretBlinkTime() {
    return 530;
}

} // namespace ce
