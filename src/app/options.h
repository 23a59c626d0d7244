// Command-line options of the desktop program: the device profile and the display.
#pragma once

#include "platform/device.h"
#include "platform/sdl_backend.h"

#include <string>

namespace wf::app {

struct Options {
    ce::device::Profile profile;
    ce::sdl::Options display;
    bool help = false;
    std::string error; // non-empty: the options could not be read
};

// Reads argv (UTF-8). Options come first; everything after them (or after "--") is handed to
// the program as its command line. Environment variables WF_SCALE, WF_SIZE, WF_DPI and
// WF_CODEPAGE give defaults that options override.
Options ParseOptions(int argc, char** argv);
extern const char* const kUsage;

} // namespace wf::app
