// The device itself: its profile, the framebuffer, the clock and the input it receives.
// This is the platform's outside: the entry point, the SDL backend and the tests drive the
// device through it. The program proper never includes it.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ce::device {

struct Profile {
    int screenWidth = 480;
    int screenHeight = 640;
    int dpi = 96;             // LOGPIXELSY (and X)
    UINT ansiCodePage = 1251; // CP_ACP
    std::string programDir;   // where the executable "lives": module path, registry file;
                              // empty = the directory of the running executable
    std::string exeName = "wrenfold.exe";
    std::vector<std::u16string> args;      // GetCommandLineW joins these
    bool virtualClock = true;              // headless tests: time moves only when told to
    std::uint64_t startTimeMs = 1'000'000; // virtual clock's first reading (GetTickCount)
    // Local time at virtual clock startTimeMs (so GetLocalTime is deterministic in tests).
    SYSTEMTIME localTimeAtStart{2026, 12, 3, 16, 10, 0, 0, 0};
    std::string interfaceFace = "Tahoma"; // asked of fontconfig for the system font
    bool useSyntheticSystemFont = false;  // tests: the system font is the synthetic mono face
    // A file where fontconfig's matches are remembered across starts, with what they depended
    // on, so that an unchanged system starts without loading fontconfig (empty = none).
    std::string fontMatchMemo;
    // The shell's taskbar across the top of the screen (shown while a program window is).
    bool taskbar = true;
    // Where the processes of this user find each other's windows (FindWindowW across
    // processes): empty = $XDG_RUNTIME_DIR/wrenfold or /tmp/wrenfold-<uid>; "-" = nowhere.
    // The directory must be the user's own and private (mode 0700); it is made if missing.
    std::string instanceDir;
    // Processes with different groups never find each other: their sockets live in a folder of
    // this name inside the instance directory (letters, digits, '-' and '_' only; empty = none).
    std::string instanceGroup;
};

// Starts the device with the profile: a blank screen, empty queues, the given clock.
// Stop() destroys every window and releases everything; the device can be started again.
void Start(const Profile& profile);
void Stop();
bool Running();
const Profile& CurrentProfile();

// Changes the screen size; top-level windows are told as after a display change.
void ResizeScreen(int width, int height);

// ---- clock ----
std::uint64_t Now();                 // milliseconds, as GetTickCount reports them
void AdvanceClock(std::uint64_t ms); // virtual clock only: moves time and runs due timers
// Real clock only: how long the message loop may sleep before the next timer is due
// (ms; -1 = no timer pending).
int MsUntilNextTimer();

// ---- input, as the hardware delivers it (queued; delivered by the message loop) ----
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void Key(UINT vk);                     // down and up
void Text(const std::u16string& text); // characters typed (each becomes WM_CHAR via
                                       // TranslateMessage of a synthetic key message)
void StylusDown(int x, int y);         // screen coordinates
void StylusMove(int x, int y);
void StylusUp(int x, int y);
void RightClick(int x, int y);       // desktop: a completed tap-and-hold
void Wheel(int x, int y, int delta); // +120 = away from the user (scroll up)

// ---- running ----
// Dispatches queued input and messages, then paints, until nothing is left to do.
// Returns false if WM_QUIT was seen (its code in *exitCode when given).
bool PumpUntilIdle(int* exitCode = nullptr);
// Registers a hook that runs when the message loop would block (the SDL backend polls its
// events here). Return false to stop waiting (e.g. the desktop window was closed).
void SetIdleHook(std::function<bool(int timeoutMs)> hook);

// ---- watching messages (tests) ----
// A message as it reaches a window procedure: sent by SendMessageW (a window's messages to
// itself, and those the window manager sends, included) or dispatched by DispatchMessageW
// (posted messages, input, WM_PAINT, WM_TIMER without a procedure of its own).
struct SpiedMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool dispatched; // false: sent
};
// Calls spy with every message before its window procedure runs, until another spy or none
// is set. Off by default and after Start; off costs one test per message.
void SetMessageSpy(std::function<void(const SpiedMessage&)> spy);

// ---- ending ----
// A request from outside the program to end it (the desktop window's close button, a signal, a
// script): runs the handler the entry point set, else posts WM_CLOSE to the active window.
// False when there is nobody to ask. Stop() forgets the handler.
void SetCloseHandler(std::function<void()> handler);
bool RequestClose();

// ---- the screen ----
// Composites every visible top-level window (and the caret overlay) into the framebuffer.
void Present();
const std::uint32_t* Framebuffer(); // 0x00RRGGBB
int ScreenWidth();
int ScreenHeight();
std::uint32_t PixelAt(int x, int y);
bool SaveScreenshot(const std::string& pngPath);
// Reads an 8-bit RGB or RGBA PNG (alpha ignored) into 0x00RRGGBB pixels; false on any error.
bool LoadPng(const std::string& path, int* width, int* height, std::vector<std::uint32_t>* pixels);
// A counter that increases whenever the framebuffer changes (the SDL backend uploads then).
std::uint64_t FrameSerial();

} // namespace ce::device
