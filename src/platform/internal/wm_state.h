// The window manager's global state (one device, one thread).
#pragma once

#include "platform/device.h"
#include "platform/internal/wm.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace ce::detail {

// Input as the hardware delivered it; turned into messages when the queue is read, so that
// focus and capture are those of that moment.
struct InputEvent {
    enum Kind { KeyDown, KeyUp, StylusDown, StylusMove, StylusUp, Wheel } kind;
    UINT vk = 0;
    WCHAR ch = 0; // VK_PACKET
    int x = 0, y = 0;
    int delta = 0;
    bool hold = false; // a completed tap-and-hold (desktop right click)
};

struct CaretState {
    HWND owner = nullptr;
    int width = 0, height = 0;
    int x = 0, y = 0;
    int hideCount = 1;
    bool blinkOn = true;
    std::uint64_t nextBlink = 0;
};

// A press on a scroll bar being tracked.
struct ScrollTrack {
    HWND hwnd = nullptr;
    int bar = 0;
    int part = 0; // 1 = line up, 2 = page up, 3 = thumb, 4 = page down, 5 = line down
    int grabOffset = 0;
    std::uint64_t nextRepeat = 0;
};

struct WMState {
    std::vector<std::unique_ptr<ClassRec>> classes;
    std::vector<HWND> topLevels; // z-order, front is the top
    std::vector<HWND> graveyard; // destroyed windows, freed when no call is on the stack
    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    std::array<bool, 256> keys{};
    CaretState caret;
    ScrollTrack track;
    // double-tap synthesis
    HWND lastDownWnd = nullptr;
    std::uint64_t lastDownTime = 0;
    POINT lastDownPt{0, 0};
    bool lastWasDouble = false;
    bool lastDownHold = false;
    POINT stylusPos{0, 0};
    bool stylusDown = false;
    MSG current{};
    int callDepth = 0;
    bool screenDirty = true;
    std::uint64_t frameSerial = 0;
    RECT workArea{0, 0, 0, 0};
    ShellHooks shell;
    std::function<bool(int)> idleHook;
    std::function<void(const device::SpiedMessage&)> spy;
    Surface framebuffer;
};

WMState& WM();
void ResetWM();

// Drops every reference the window manager holds to a window being destroyed.
void ForgetWindow(HWND h);
// Activates the next window after the active one went away (its owner when given).
void ActivateNext(HWND preferred);
// Moves the focus without activation logic (used when the focus window disappears).
void SetFocusRaw(HWND h);
// Frees the destroyed windows once no call is on the stack (every message loop does this).
void FreeGraveyard();
// Windows of other processes (single-instance hand-off; the device shell implements these).
// A remote window's handle is not a live window here: IsWindow says no, and SendMessageW
// and SetForegroundWindow pass it on to these functions.
HWND FindLocalWindow(LPCWSTR className, LPCWSTR windowName);
HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName);
// False when h is no remote window; otherwise *result is what its owner answered.
bool SendToRemoteWindow(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
bool ForegroundRemoteWindow(HWND h);
// Paints what needs painting (non-client parts and WM_PAINT messages); called by the loop.
bool NextPaintMessage(MSG* msg, HWND filter);
void PaintNonClient(HWND h);
// Non-client hit testing for the stylus: true when the window manager handled it.
bool NonClientStylusDown(HWND h, POINT screen);
void NonClientStylusMove(POINT screen);
void NonClientStylusUp(POINT screen);
// Scroll-bar auto-repeat while a press is held.
void ScrollTrackTick();
// Caret overlay on the framebuffer.
void DrawCaretOverlay(Surface& fb);
void CaretTick();

} // namespace ce::detail
