// The desktop display: shows the device's screen in an SDL2 window and turns desktop input
// into device input. Used by the entry point only.
#pragma once

#include <string>

namespace ce::sdl {

struct Options {
    int scale = 1; // integer zoom of the device screen
    std::string title = "Wrenfold";
};

// Opens the desktop window for the running device and installs the device's idle hook (the
// message loop waits for desktop events there). The window's close button and the signals
// SIGTERM, SIGINT and SIGHUP become device::RequestClose(). Returns false, after one clear line on
// stderr, when no display can be opened; it never falls back to an invisible window.
bool Open(const Options& options);
void Close();
// Changes the desktop window's title (UTF-8).
void SetTitle(const std::string& title);

} // namespace ce::sdl
