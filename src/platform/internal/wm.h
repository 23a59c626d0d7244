// The window manager's records, shared by the platform's parts (controls, shell, backends).
#pragma once

#include "platform/internal/handle_table.h"
#include "platform/internal/surface.h"
#include "platform/winuser.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ce::detail {

struct ClassRec {
    WNDCLASSW wc{};
    std::u16string name;
};

struct ScrollBarState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false;
};

} // namespace ce::detail

namespace ce::detail {

// A window's record. Programs hold its HWND, an index into the window table (see
// handle_table.h); the record is reached through Wnd(hwnd).
struct Window {
    HWND self = nullptr;
    ClassRec* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;      // child windows only
    HWND owner = nullptr;       // top-level windows only
    std::vector<HWND> children; // z-order: front is the top
    RECT rect{};                // in the parent's client coordinates; screen for top-level
    std::u16string text;
    UINT_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::vector<unsigned char> extra; // cbWndExtra bytes
    LONG_PTR userData = 0;
    Region update; // client coordinates
    bool erase = false;
    bool ncDirty = true;
    bool dead = false; // destroyed: IsWindow is false; the record is freed with the graveyard
    int sizeDepth = 0;
    ScrollBarState bars[2];           // SB_HORZ, SB_VERT
    std::unique_ptr<Surface> surface; // top-level windows only
    HWND lastFocus = nullptr;         // top-level: the focus to give back on activation
};

// Every window record, destroyed ones included until the graveyard is freed.
inline HandleTable<Window, HandleKind::Window>& g_windows =
    *new HandleTable<Window, HandleKind::Window>;

// The record of a window handle, or null when the handle is no window (or one already freed).
// Destroyed windows still resolve until they are freed, so that code that is handling their
// last messages can finish; IsWindow is false for them.
inline Window* Wnd(HWND h) {
    return g_windows.Get(h);
}

// True for a window that exists and is not being destroyed.
inline bool IsLive(HWND h) {
    const Window* w = Wnd(h);
    return w && !w->dead;
}

} // namespace ce::detail

namespace ce::detail {

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    std::uint64_t due;
    TIMERPROC proc;
};

// Window manager queries the other platform parts use.
HWND TopLevelOf(HWND hwnd);
// The window's rectangle and its client rectangle in its top-level surface's coordinates.
RECT WindowRectInSurface(HWND hwnd);
RECT ClientRectInSurface(HWND hwnd);
// Client rectangle in the window's own window coordinates (origin = window's top-left).
RECT ClientRectInWindow(HWND hwnd);
// What of the client area can be drawn: visible, inside every ancestor, children cut out.
Region VisibleClientRegion(HWND hwnd);
// Screen origin of the window's top-left corner.
POINT WindowScreenOrigin(HWND hwnd);
// Visible top-level windows, bottom of the z-order first.
std::vector<HWND> TopLevelsBottomUp();
// Marks a part of the screen as changed (the framebuffer is recomposed on the next Present).
void ScreenChanged();

// Non-client parts the window manager draws and hit-tests itself.
int ScrollBarSize();
int CaptionHeight();

// Hooks through which the device shell joins in (the taskbar, the menu bar, the input panel,
// gestures). Each is optional.
struct ShellHooks {
    // Draws over the composed framebuffer (taskbar, menu bar, input panel are ordinary windows,
    // but the gesture ring is an overlay).
    std::function<void(Surface& screen)> overlay;
    // A stylus-down on the screen that the shell wants for itself; true = consumed.
    std::function<bool(int x, int y)> stylusDown;
    // The screen size changed.
    std::function<void()> screenResized;
    // Brings the shell's own windows up to date just before the screen is composed (which
    // of them show, the taskbar's title, clock and "ok" button).
    std::function<void()> beforePresent;
    // A window is being destroyed (the shell drops what it keeps about it).
    std::function<void(HWND)> destroyed;
    // Requests from other processes (single-instance hand-off). `poll` serves what has
    // arrived without blocking; it runs whenever the queue is read. `wait` blocks until a
    // request arrives or timeoutMs passes (-1 = no limit) and returns false when nothing is
    // listening, so the caller must find another way to wait.
    std::function<void()> poll;
    std::function<bool(int timeoutMs)> wait;
    // Another process brought one of our windows to the front: the desktop window follows.
    std::function<void()> raised;
};
ShellHooks& Shell();

// The work area: the screen minus the taskbar (the device shell keeps it up to date).
RECT& WorkArea();

// Input state the gesture recogniser needs: whether the last stylus-down was a completed
// hold (a right click on the desktop).
bool LastDownWasHold();

// Dispatch helpers for modal loops that live in other platform parts (menus, dialogs).
// Runs one message through the queue; false when the loop must stop (WM_QUIT re-posted).
bool PumpOne(bool wait);
// Nesting depth of synchronous sends and dispatches (0 at the top of the loop).
int& CallDepth();

} // namespace ce::detail
