// Tap and hold: SHRecognizeGesture watches the stylus after a stylus-down and shows the ring
// of dots while the hold lasts. On the desktop a right click is a completed hold.
#include "platform/internal/device_state.h"
#include "platform/kernel.h"
#include "platform/shell/shell_internal.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace ce {
namespace detail::shell {
namespace {

// Decides whether a stylus press becomes a hold. SHRecognizeGesture() loops until the hold time is
// over or Scan() finds a lift or a large move among the waiting events, letting time pass through
// Wait() between looks. Its progress lives in g_ring, which DrawGestureRing() paints onto the
// framebuffer. Events are only looked at, so the program still receives them, except for the small
// moves that a completed hold drops.
constexpr int kDots = 8;
constexpr std::uint64_t kHoldMs = 500;
constexpr std::uint64_t kLongHoldMs = 1000;
constexpr std::uint64_t kRingDelayMs = 100; // a quick tap shows no dots
constexpr std::uint64_t kStepMs = 50;
constexpr std::uint32_t kDotColor = 0xD02020;

struct Ring {
    bool shown = false;
    POINT center{0, 0};
    int dots = 0;
};
Ring g_ring;

enum class Verdict { Waiting, Lifted, Moved };

// Measured per axis, so the tolerance is a square: with a slop of 5, a point 5 away is still near
// and 6 is far.
bool Far(POINT a, POINT b, int slop) {
    return std::abs(a.x - b.x) > slop || std::abs(a.y - b.y) > slop;
}

// Looks at the stylus events that are still waiting, without taking any of them.
Verdict Scan(POINT down, int slop) {
    WMState& s = WM();
    for (const MSG& m : s.posted) {
        if (m.message == WM_LBUTTONUP) return Verdict::Lifted;
        if (m.message == WM_MOUSEMOVE && Far(m.pt, down, slop)) return Verdict::Moved;
    }
    for (const InputEvent& e : s.input) {
        // A new press also means that the watched one has ended.
        if (e.kind == InputEvent::StylusUp || e.kind == InputEvent::StylusDown)
            return Verdict::Lifted;
        if (e.kind == InputEvent::StylusMove && Far({e.x, e.y}, down, slop)) return Verdict::Moved;
    }
    return Verdict::Waiting;
}

// The small moves of a completed hold belong to it.
void DropHoldMoves() {
    auto& q = WM().input;
    // Stops at the first event of another kind, so moves behind it stay queued.
    while (!q.empty() && q.front().kind == InputEvent::StylusMove)
        q.pop_front();
}

// Lets time pass; false when the desktop window was closed meanwhile.
bool Wait(std::uint64_t ms) {
    DeviceState& d = Dev();
    // Nothing sleeps on a virtual clock: the hold completes purely by advancing it.
    if (d.profile.virtualClock) {
        d.virtualNow += ms;
        return true;
    }
    if (WM().idleHook) return WM().idleHook(static_cast<int>(ms));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
}

void SetDots(int n) {
    // Ask for a redraw only when the count changes, not on each step.
    if (g_ring.dots == n) return;
    g_ring.dots = n;
    ScreenChanged();
}

} // namespace

void DrawGestureRing(Surface& fb) {
    if (!g_ring.shown || g_ring.dots == 0) return;
    const double radius = Scaled(16);
    const int dot = std::max(2, Scaled(3));
    for (int i = 0; i < g_ring.dots; ++i) {
        // Starts at the top and runs clockwise, since y grows downwards: dot 0 is at the top, dot
        // 2 at the right.
        const double a = -M_PI / 2 + i * 2 * M_PI / kDots;
        const int cx = g_ring.center.x + static_cast<int>(std::lround(radius * std::cos(a)));
        const int cy = g_ring.center.y + static_cast<int>(std::lround(radius * std::sin(a)));
        for (int y = cy - dot; y <= cy + dot; ++y)
            for (int x = cx - dot; x <= cx + dot; ++x)
                if (x >= 0 && y >= 0 && x < fb.width && y < fb.height &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= dot * dot)
                    fb.Row(y)[x] = kDotColor;
    }
}

void ResetGesture() {
    g_ring = Ring{};
}

} // namespace detail::shell

using namespace detail::shell;

DWORD SHRecognizeGesture(SHRGINFO* info) {
    if (!info || (info->cbSize != SHRGINFO_DEVICE_SIZE && info->cbSize != sizeof(SHRGINFO)) ||
        !IsWindow(info->hwndClient)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Must come before the stylusDown test: such a hold is already complete and needs no waiting.
    if (detail::LastDownWasHold()) return GN_CONTEXTMENU;
    if (!detail::WM().stylusDown) return 0;
    POINT down = info->ptDown;
    // Scan() compares screen positions.
    ClientToScreen(info->hwndClient, &down);
    const int slop = Scaled(5);
    const std::uint64_t hold = (info->dwFlags & SHRG_LONGDELAY) ? kLongHoldMs : kHoldMs;
    const std::uint64_t start = device::Now();
    g_ring = Ring{!(info->dwFlags & SHRG_NOANIMATION), down, 0};
    DWORD result = 0;
    for (;;) {
        // Checked before the time, so a lift already waiting beats a hold that has just run out.
        if (Scan(down, slop) != Verdict::Waiting) break;
        const std::uint64_t elapsed = device::Now() - start;
        if (elapsed >= hold) {
            DropHoldMoves();
            result = GN_CONTEXTMENU;
            break;
        }
        // With a hold of 500, the ring has 1 dot at 100 ms, 5 at 300 and all 8 from 450.
        if (elapsed >= kRingDelayMs)
            SetDots(std::min<int>(
                kDots,
                static_cast<int>((elapsed - kRingDelayMs) * kDots / (hold - kRingDelayMs)) + 1));
        device::Present();
        if (!Wait(std::min(kStepMs, hold - elapsed))) {
            // The window is gone: the program's message loop must end too, and no gesture is
            // reported.
            PostQuitMessage(0);
            break;
        }
    }
    // Clear the ring before the redraw, so that its dots vanish.
    g_ring = Ring{};
    detail::ScreenChanged();
    return result;
}

} // namespace ce
