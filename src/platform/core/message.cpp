// Messages: sending, posting, the queue, input translation, timers, focus and activation,
// and the default window procedure.
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ce {
namespace detail {

// One state for the whole platform, built on first use. ResetWM rebuilds it in place, so the
// reference lasts but pointers to its contents do not.
WMState& WM() {
    static WMState state;
    return state;
}

int& CallDepth() {
    return WM().callDepth;
}

// Clears each place here that may still name the window; a handle left behind would draw focus,
// input or timers to a dead window. The shell hook goes first, while the state still shows the
// window's role. Each handle in topLevels must be valid, as its record is used unchecked.
void ForgetWindow(HWND h) {
    WMState& s = WM();
    if (s.shell.destroyed) s.shell.destroyed(h);
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
    if (s.capture == h) s.capture = nullptr;
    if (s.caret.owner == h) s.caret.owner = nullptr;
    if (s.track.hwnd == h) s.track.hwnd = nullptr;
    if (s.lastDownWnd == h) s.lastDownWnd = nullptr;
    for (HWND w : s.topLevels)
        if (Wnd(w)->lastFocus == h) Wnd(w)->lastFocus = nullptr;
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [h](const Timer& t) { return t.hwnd == h; }),
                   s.timers.end());
    s.posted.erase(
        std::remove_if(s.posted.begin(), s.posted.end(), [h](const MSG& m) { return m.hwnd == h; }),
        s.posted.end());
}

// Sends no WM_KILLFOCUS or WM_SETFOCUS and leaves the active window alone, unlike SetFocus.
void SetFocusRaw(HWND h) {
    WM().focus = h;
}

// The preferred window wins if it is visible and enabled. Otherwise the first such window in
// topLevels that is not topmost is taken, and if there is none, no window is active.
void ActivateNext(HWND preferred) {
    if (IsWindow(preferred) && IsWindowVisible(preferred) && IsWindowEnabled(preferred)) {
        SetActiveWindow(preferred);
        return;
    }
    for (HWND w : WM().topLevels)
        if ((Wnd(w)->style & WS_VISIBLE) && !(Wnd(w)->style & WS_DISABLED) &&
            !(Wnd(w)->exStyle & WS_EX_TOPMOST)) {
            SetActiveWindow(w);
            return;
        }
    WM().active = nullptr;
}

// A window procedure further up the stack may still be using its Window record, so records are
// deleted only when Deliver has no call running. In a nested message loop the depth is above 0,
// and the records wait for the outer loop.
void FreeGraveyard() {
    if (WM().callDepth != 0) return;
    for (HWND h : WM().graveyard)
        delete g_windows.Remove(h);
    WM().graveyard.clear();
}

namespace {

bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    // A window filter also lets through messages for the window's descendants.
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

WPARAM MouseKeys() {
    WMState& s = WM();
    WPARAM k = 0;
    if (s.stylusDown) k |= MK_LBUTTON;
    if (s.keys[VK_SHIFT]) k |= MK_SHIFT;
    if (s.keys[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

// A child is enabled only if its ancestors are too. The walk ends at the first window without
// WS_CHILD, so the parent of a popup has no say.
bool Enabled(HWND h) {
    for (HWND w = h; w; w = (Wnd(w)->style & WS_CHILD) ? Wnd(w)->parent : nullptr)
        if (Wnd(w)->style & WS_DISABLED) return false;
    return true;
}

// The generic code is down while either side is down. With both shift keys held, releasing
// VK_LSHIFT leaves VK_SHIFT down because VK_RSHIFT still is.
void SetKey(UINT vk, bool down) {
    WMState& s = WM();
    s.keys[vk & 0xFF] = down;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT || vk == VK_SHIFT)
        s.keys[VK_SHIFT] = s.keys[VK_LSHIFT] || s.keys[VK_RSHIFT] || (vk == VK_SHIFT && down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_CONTROL)
        s.keys[VK_CONTROL] =
            s.keys[VK_LCONTROL] || s.keys[VK_RCONTROL] || (vk == VK_CONTROL && down);
}

// Stamps the message with the time and stylus position of this moment, which GetMessageTime and
// GetMessagePos report once it has been taken.
MSG MakeMsg(HWND h, UINT m, WPARAM w, LPARAM l) {
    MSG msg{h, m, w, l, static_cast<DWORD>(GetTickCount()), WM().stylusPos};
    return msg;
}

// Turns one hardware event into a message; false when it produced nothing.
bool TranslateInput(const InputEvent& e, MSG* out) {
    WMState& s = WM();
    switch (e.kind) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: {
        const bool down = e.kind == InputEvent::KeyDown;
        // The key state is updated even when no window can take the key, so a modifier is not left
        // stuck. VK_PACKET carries text and is no real key, so it leaves the state alone.
        if (e.vk != VK_PACKET) SetKey(e.vk, down);
        HWND target = s.focus ? s.focus : s.active;
        if (!target) return false;
        // The low word is the repeat count and, for VK_PACKET, the high word is the character: 'A'
        // gives 0x00410001. TranslateMessage reads it back from there. A release sets the top two
        // bits.
        LPARAM lp = 1;
        if (e.vk == VK_PACKET) lp |= static_cast<LPARAM>(e.ch) << 16;
        if (!down) lp |= static_cast<LPARAM>(0xC0000000u);
        // Key messages name a modifier by its generic code, as on the device; which of the two
        // keys it was shows only in the key state.
        UINT vk = e.vk;
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
        *out = MakeMsg(target, down ? WM_KEYDOWN : WM_KEYUP, vk, lp);
        return true;
    }
    case InputEvent::Wheel: {
        s.stylusPos = {e.x, e.y};
        HWND w = WindowFromPoint({e.x, e.y});
        // Climbs from the window under the point to the nearest one that shows a vertical scroll
        // bar, without leaving its top-level window.
        while (w && !((Wnd(w)->style & WS_VSCROLL) && Wnd(w)->bars[SB_VERT].shown))
            w = (Wnd(w)->style & WS_CHILD) ? Wnd(w)->parent : nullptr;
        if (!w || !Enabled(w)) return false;
        // One notch of 120 scrolls 3 lines. A delta of 20 would come to 0 by integer division, so
        // at least one line is scrolled.
        const int lines = std::max(1, std::abs(e.delta) * 3 / WHEEL_DELTA);
        for (int i = 0; i < lines; ++i)
            s.posted.push_back(MakeMsg(w, WM_VSCROLL, e.delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0));
        s.posted.push_back(MakeMsg(w, WM_VSCROLL, SB_ENDSCROLL, 0));
        // The messages are already in the posted queue, so there is none to hand back; ReadQueue
        // looks there again after a false result.
        return false;
    }
    case InputEvent::StylusDown:
    case InputEvent::StylusMove:
    case InputEvent::StylusUp:
        break;
    }

    const POINT pt{e.x, e.y};
    s.stylusPos = pt;
    if (e.kind == InputEvent::StylusDown) {
        // Position and button state are recorded before the shell hook is asked, so they are right
        // even when the hook keeps the press for itself.
        s.stylusDown = true;
        s.keys[VK_LBUTTON] = true;
        s.lastDownHold = e.hold;
        if (s.shell.stylusDown && s.shell.stylusDown(e.x, e.y)) return false;
    } else if (e.kind == InputEvent::StylusUp) {
        s.stylusDown = false;
        s.keys[VK_LBUTTON] = false;
    }
    // While a scroll bar is being tracked the stylus belongs to it, and no window gets a client
    // message, even if it has the capture.
    if (s.track.hwnd) {
        if (e.kind == InputEvent::StylusMove) NonClientStylusMove(pt);
        if (e.kind == InputEvent::StylusUp) NonClientStylusUp(pt);
        return false;
    }
    // With capture set, the hit test, the enabled check, activation and the non-client test are
    // all skipped.
    HWND target = s.capture;
    if (!target) {
        target = WindowFromPoint(pt);
        if (!target) return false;
        if (e.kind == InputEvent::StylusDown) {
            HWND top = TopLevelOf(target);
            if (!Enabled(target)) {
                MessageBeep(0);
                return false;
            }
            // Activation sends messages, and their handlers may destroy the target, so it is
            // checked again before use.
            if (s.active != top && !(Wnd(top)->exStyle & WS_EX_NOACTIVATE)) SetActiveWindow(top);
            if (!IsWindow(target)) return false;
            if (NonClientStylusDown(target, pt)) return false;
        } else if (!Enabled(target)) {
            return false;
        }
    }
    // With capture the point may lie outside the target. The coordinates are packed as signed
    // 16-bit values, so an x of -5 travels as 0xFFFB and can be read back as -5.
    POINT local = pt;
    ScreenToClient(target, &local);
    UINT msg = e.kind == InputEvent::StylusDown   ? WM_LBUTTONDOWN
               : e.kind == InputEvent::StylusMove ? WM_MOUSEMOVE
                                                  : WM_LBUTTONUP;
    if (msg == WM_LBUTTONDOWN) {
        const std::uint64_t now = GetTickCount();
        const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2,
                  dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // A second press counts as double when it hits the same window in time and close enough.
        // lastWasDouble keeps a third quick press from pairing with the second: presses at 0, 200,
        // 400 and 600 ms give down, double, down, double.
        if ((Wnd(target)->cls->wc.style & CS_DBLCLKS) && !s.lastWasDouble &&
            s.lastDownWnd == target && now - s.lastDownTime <= GetDoubleClickTime() &&
            std::abs(pt.x - s.lastDownPt.x) <= dx && std::abs(pt.y - s.lastDownPt.y) <= dy) {
            msg = WM_LBUTTONDBLCLK;
            s.lastWasDouble = true;
        } else {
            s.lastWasDouble = false;
        }
        s.lastDownWnd = target;
        s.lastDownTime = now;
        s.lastDownPt = pt;
    }
    *out = MakeMsg(target, msg, MouseKeys(),
                   MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(local.x)),
                              static_cast<WORD>(static_cast<SHORT>(local.y))));
    return true;
}

// Takes the first due timer in list order and arms it again, so a call uses up the tick.
bool NextTimer(MSG* out, HWND filter) {
    WMState& s = WM();
    const std::uint64_t now = GetTickCount();
    for (Timer& t : s.timers) {
        if (t.due > now) continue;
        if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
        // Counted from now and not from the old due time, so missed ticks merge. With an interval
        // of 100, a timer due at 1000 but read at 1350 gives one WM_TIMER and is next due at 1450.
        // The minimum of 1 keeps a zero interval from staying due forever.
        t.due = now + std::max(1u, t.interval);
        *out = MakeMsg(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
        return true;
    }
    return false;
}

// The one place where the queue is read. remove=false peeks without taking.
bool ReadQueue(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    WMState& s = WM();
    CaretTick();
    ScrollTrackTick();
    if (s.shell.poll) s.shell.poll();
    // The order of the sources sets their priority: posted messages, quit, input, painting, then
    // timers. A later source is reached only when the earlier ones have nothing that fits the
    // filter.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!Matches(*it, filter, lo, hi)) continue;
        *out = *it;
        if (remove) s.posted.erase(it);
        return true;
    }
    // Quit waits until no posted message matches. It ignores the message range, but a read limited
    // to one window does not see it.
    if (s.quitPosted && !filter) {
        *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove) s.quitPosted = false;
        return true;
    }
    // Input is touched only if the wanted range overlaps the key and mouse messages; otherwise
    // events stay untranslated.
    const bool wantInput = (lo == 0 && hi == 0) || (lo <= WM_MOUSELAST && hi >= WM_KEYFIRST);
    while (wantInput && !s.input.empty()) {
        InputEvent e = s.input.front();
        // The event is taken even for a peek, because translating it changes key state, focus and
        // activation and must happen only once.
        s.input.pop_front();
        MSG m;
        if (!TranslateInput(e, &m)) {
            // The event gave no message of its own but may have posted some, as the wheel does, so
            // the queue is read again from the top.
            if (!s.posted.empty()) return ReadQueue(out, filter, lo, hi, remove);
            continue;
        }
        // A message that is only peeked at or does not fit the filter is parked in front of the
        // posted queue, where a later read finds it.
        if (!remove || !Matches(m, filter, lo, hi)) {
            s.posted.push_front(m);
            return ReadQueue(out, filter, lo, hi, remove);
        }
        *out = m;
        return true;
    }
    if ((lo == 0 && hi == 0) || (lo <= WM_PAINT && hi >= WM_PAINT)) {
        if (NextPaintMessage(out, filter)) return true;
    }
    if ((lo == 0 && hi == 0) || (lo <= WM_TIMER && hi >= WM_TIMER)) {
        // NextTimer arms the timer again, so a mere peek must not call it or the tick would be
        // lost. Peeking therefore does not report timers.
        if (remove && NextTimer(out, filter)) return true;
    }
    return false;
}

} // namespace

// One step of a nested loop. Quit is posted again before returning false, so that the outer loop
// sees it too. An empty queue returns true: there is nothing to do, but the loop may go on.
bool PumpOne(bool wait) {
    MSG m;
    BOOL got = wait ? GetMessageW(&m, nullptr, 0, 0) : PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    if (wait && !got) {
        PostQuitMessage(static_cast<int>(m.wParam));
        return false;
    }
    if (!got) return true;
    if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        return false;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
    return true;
}

} // namespace detail

using detail::WM;
using detail::Wnd;

namespace {

// The common path of sent and dispatched messages. A handle unknown here is offered to
// SendToRemoteWindow before the call fails with an error.
LRESULT Deliver(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, bool dispatched) {
    if (!IsWindow(h)) {
        LRESULT remote = 0;
        if (detail::SendToRemoteWindow(h, msg, wParam, lParam, &remote)) return remote;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WNDPROC proc = Wnd(h)->proc;
    if (WM().spy) WM().spy(device::SpiedMessage{h, msg, wParam, lParam, dispatched});
    // While the count is above 0, FreeGraveyard deletes nothing, so the window's record outlives
    // the call even if the procedure destroys the window.
    ++WM().callDepth;
    LRESULT r = proc(h, msg, wParam, lParam);
    --WM().callDepth;
    return r;
}

} // namespace

LRESULT SendMessageW(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Deliver(h, msg, wParam, lParam, false);
}

// Calls the procedure directly, so a message forwarded to a former procedure is not shown to the
// spy a second time.
LRESULT CallWindowProcW(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
    return proc ? proc(h, msg, w, l) : 0;
}

// A null window is accepted. Such a message is for the loop that reads it, as DispatchMessageW
// drops it.
BOOL PostMessageW(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (h && !IsWindow(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WM().posted.push_back(detail::MakeMsg(h, msg, w, l));
    return TRUE;
}

// Only sets a flag, so messages already posted are read first. A second call before the quit is
// read replaces the code.
void PostQuitMessage(int code) {
    WM().quitPosted = true;
    WM().quitCode = code;
}

BOOL PeekMessageW(LPMSG msg, HWND h, UINT lo, UINT hi, UINT remove) {
    MSG m;
    if (!detail::ReadQueue(&m, h, lo, hi, (remove & PM_REMOVE) != 0)) return FALSE;
    if (msg) *msg = m;
    // Only a message really taken becomes current; a peek leaves GetMessagePos and GetMessageTime
    // as they were.
    if (remove & PM_REMOVE) WM().current = m;
    return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND h, UINT lo, UINT hi) {
    for (;;) {
        detail::FreeGraveyard();
        MSG m;
        if (detail::ReadQueue(&m, h, lo, hi, true)) {
            WM().current = m;
            if (msg) *msg = m;
            return m.message == WM_QUIT ? FALSE : TRUE;
        }
        // The queue is dry, so the finished state is shown before waiting.
        device::Present();
        // Nothing to do: let the backend wait for input, or move the virtual clock.
        int wait = device::MsUntilNextTimer();
        detail::ShellHooks& shell = WM().shell;
        if (WM().idleHook) {
            // The backend cannot wait for other processes' requests: wake up now and then.
            if (shell.wait) wait = wait < 0 ? 50 : std::min(wait, 50);
            // A false result from the hook ends the program's loop: the next turn reads the
            // WM_QUIT posted here.
            if (!WM().idleHook(wait)) {
                PostQuitMessage(0);
            }
            continue;
        }
        if (device::CurrentProfile().virtualClock) {
            if (wait >= 0) {
                // AdvanceClock pumps the queue itself, so the timers now due are dispatched inside
                // it. The loop then looks for anything left to return.
                device::AdvanceClock(static_cast<std::uint64_t>(wait));
                continue;
            }
        } else {
            // A true result means that the wait was done and the queue is worth reading again;
            // otherwise the thread sleeps until the next due time.
            if (shell.wait && shell.wait(wait)) continue;
            if (wait >= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                continue;
            }
        }
        std::fprintf(stderr, "device: the message loop is waiting for input but none can come "
                             "(headless device without an idle hook)\n");
        std::abort();
    }
}

// Only key presses can yield a character, so a VK_PACKET press and release give one WM_CHAR.
BOOL TranslateMessage(const MSG* m) {
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
    const UINT vk = static_cast<UINT>(m->wParam);
    WCHAR ch = 0;
    const bool ctrl = WM().keys[VK_CONTROL], alt = WM().keys[VK_MENU];
    if (vk == VK_PACKET) {
        ch = static_cast<WCHAR>(HIWORD(m->lParam));
    } else if (alt) {
        return FALSE;
    } else if (vk == VK_BACK) {
        ch = ctrl ? 0x7F : 0x08;
    } else if (vk == VK_TAB) {
        if (ctrl) return FALSE;
        ch = 0x09;
    } else if (vk == VK_RETURN) {
        ch = ctrl ? 0x0A : 0x0D;
    } else if (vk == VK_ESCAPE) {
        ch = 0x1B;
    } else if (ctrl && vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives its control code: Ctrl+C is 0x43 - 0x41 + 1 = 3.
        ch = static_cast<WCHAR>(vk - 'A' + 1);
    } else {
        // Printable characters arrive as text (VK_PACKET), whatever the keyboard layout.
        return FALSE;
    }
    // Put in front, so the character comes before anything already posted, such as the messages of
    // later keys. Only the repeat count of lParam is kept.
    WM().posted.push_front(detail::MakeMsg(m->hwnd, WM_CHAR, ch, m->lParam & 0xFFFF));
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* m) {
    if (!m) return 0;
    // A timer with its own procedure bypasses the window procedure, and so the spy as well.
    if (m->message == WM_TIMER && m->lParam) {
        reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, m->wParam, GetTickCount());
        return 0;
    }
    if (!m->hwnd) return 0;
    HWND h = m->hwnd;
    LRESULT r = Deliver(h, m->message, m->wParam, m->lParam, true);
    if (m->message == WM_PAINT && IsWindow(h) && !Wnd(h)->update.Empty()) {
        // A window procedure that did not paint must not be asked again forever.
        ValidateRect(h, nullptr);
    }
    return r;
}

BOOL InSendMessage() {
    return FALSE;
}
DWORD GetMessagePos() {
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(WM().current.pt.x), static_cast<WORD>(WM().current.pt.y)));
}
LONG GetMessageTime() {
    return static_cast<LONG>(WM().current.time);
}

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (h && !IsWindow(h)) return 0;
    auto& timers = WM().timers;
    const std::uint64_t due = GetTickCount() + std::max(1u, elapse);
    // Setting a window's timer again under the same id changes it in place, so there is one entry
    // for each window and id and its wait starts afresh.
    for (detail::Timer& t : timers)
        if (t.hwnd == h && t.id == id && h) {
            t.interval = elapse;
            t.due = due;
            t.proc = proc;
            return id;
        }
    // Without a window the id passed in is ignored and a new one is made, starting at 0x7001. The
    // caller needs the returned id for KillTimer.
    if (!h) {
        static UINT_PTR next = 0x7000;
        id = ++next;
    }
    timers.push_back({h, id, elapse, due, proc});
    return h ? (id ? id : 1) : id;
}

// WM_TIMER is made only at the moment it is taken, so a killed timer leaves no tick behind in the
// queue.
BOOL KillTimer(HWND h, UINT_PTR id) {
    auto& timers = WM().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const detail::Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(device::Now());
}
UINT GetDoubleClickTime() {
    return 500;
}

// A held key sets the top bit, which makes the result negative; the toggle bit is not reported.
// The state follows the input translated so far, not events still queued.
SHORT GetKeyState(int vk) {
    return WM().keys[static_cast<unsigned>(vk) & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}
SHORT GetAsyncKeyState(int vk) {
    return GetKeyState(vk);
}

HWND SetFocus(HWND h) {
    detail::WMState& s = WM();
    if (h && !IsWindow(h)) return nullptr;
    HWND old = s.focus;
    if (h == old) return old;
    if (h) {
        HWND top = detail::TopLevelOf(h);
        if (top != s.active) {
            // Activation may already set the focus, as DefWindowProcW does on WM_ACTIVATE. If it
            // landed on h, the messages have been sent and must not be repeated.
            SetActiveWindow(top);
            if (s.focus == h) return old;
        }
    }
    // Set before the messages go out, so handlers that call GetFocus see the new window.
    s.focus = h;
    if (IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    // The WM_KILLFOCUS handler may have moved the focus or destroyed h, in which case WM_SETFOCUS
    // would be wrong. lastFocus lets the top-level window restore this focus when it is next
    // activated.
    if (s.focus == h && IsWindow(h)) {
        Wnd(detail::TopLevelOf(h))->lastFocus = h;
        SendMessageW(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return IsWindow(old) ? old : nullptr;
}

HWND GetFocus() {
    return WM().focus;
}

// A child stands for its top-level window. The new value is stored before any message is sent, and
// it is checked again afterwards because a handler may activate or destroy something else.
HWND SetActiveWindow(HWND h) {
    detail::WMState& s = WM();
    h = detail::TopLevelOf(h);
    HWND old = s.active;
    if (h == old) return old;
    if (h && !IsWindow(h)) return nullptr;
    s.active = h;
    if (IsWindow(old)) {
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
        Wnd(old)->ncDirty = true;
    }
    if (IsWindow(h) && s.active == h) {
        HWND f = s.focus;
        // The focus must not stay in another top-level window. It is cleared first, so that the
        // WM_ACTIVATE handler below can place it anew.
        if (f && detail::TopLevelOf(f) != h) {
            s.focus = nullptr;
            if (IsWindow(f)) SendMessageW(f, WM_KILLFOCUS, 0, 0);
        }
        Wnd(h)->ncDirty = true;
        if (SendMessageW(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old)) == 0 &&
            IsWindow(h) && s.active == h) {
            (void)0;
        }
    }
    detail::ScreenChanged();
    return old;
}

HWND GetActiveWindow() {
    return WM().active;
}

BOOL SetForegroundWindow(HWND h) {
    if (!IsWindow(h)) return detail::ForegroundRemoteWindow(h) ? TRUE : FALSE;
    BringWindowToTop(detail::TopLevelOf(h));
    SetActiveWindow(h);
    return TRUE;
}

HWND GetForegroundWindow() {
    return WM().active;
}

// A null or invalid handle simply ends the capture. The old holder is told unless it is the same
// window.
HWND SetCapture(HWND h) {
    HWND old = WM().capture;
    WM().capture = IsWindow(h) ? h : nullptr;
    if (old && old != h && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    return old;
}

BOOL ReleaseCapture() {
    HWND old = WM().capture;
    // Cleared before the message is sent, so a handler that calls ReleaseCapture again finds no
    // holder and does not recurse.
    WM().capture = nullptr;
    if (IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return WM().capture;
}

BOOL MessageBeep(UINT) {
    return TRUE;
}

LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are not part of its code, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETTEXT:
        win->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        win->ncDirty = true;
        detail::ScreenChanged();
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        // wParam is the buffer size with the terminator included: a size of 5 and a text of 9
        // characters copy 4 and return 4.
        const std::size_t n = std::min<std::size_t>(wParam - 1, win->text.size());
        std::copy_n(win->text.data(), n, buf);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(win->text.size());
    case WM_ERASEBKGND: {
        HBRUSH br = win->cls->wc.hbrBackground;
        if (!br) return 0;
        const auto v = reinterpret_cast<std::uintptr_t>(br);
        // A class may give a system colour plus one in place of a brush: COLOR_WINDOW is 5, so the
        // value 6 stands for it. Values up to 32 are read this way.
        if (v > 0 && v <= 32) br = GetSysColorBrush(static_cast<int>(v - 1));
        RECT r;
        GetClientRect(h, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, br);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair validates the update region, so the window is not asked to paint again
        // for the same area.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            // Focus returns to the child that had it last; if that is gone or no longer inside
            // this window, the window itself takes it.
            HWND f = win->lastFocus;
            SetFocus(IsWindow(f) && IsChild(h, f) ? f : h);
        }
        return 0;
    // An unhandled wheel message climbs from child to parent until some procedure handles it or a
    // window without WS_CHILD is reached.
    case WM_MOUSEWHEEL:
        if ((win->style & WS_CHILD) && win->parent)
            return SendMessageW(win->parent, msg, wParam, lParam);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORMSGBOX:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
        return 0;
    }
}

} // namespace ce
