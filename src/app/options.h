// Command-line options of the desktop program: the device profile and the display.
#pragma once

#include "platform/device.h"
#include "platform/sdl_backend.h"

#include <string>
#include <vector>

namespace wf::app {

struct Options {
    ce::device::Profile profile;
    ce::sdl::Options display;
    std::string home; // --home: the program folder ("" = the default one)
    bool help = false;
    bool headless = false; // --headless: no desktop window; a script drives the program
    std::string script;    // --script FILE ("-" = standard input), with --headless only
    std::string error;     // non-empty: the options could not be read
};

// Reads argv (UTF-8). Options come first; everything after them (or after "--") is handed to
// the program as its command line (profile.args, as given). Environment variables WF_SCALE,
// WF_SIZE, WF_DPI and WF_CODEPAGE give defaults that options override.
Options ParseOptions(int argc, char** argv);
extern const char* const kUsage;

// The arguments as the program receives them: each file made absolute against the working
// folder, and, when there are several, each in double quotes (the device quotes those with a
// blank itself), so that the device's splitting of the command line gives them back unchanged.
// False with an error for a name the command line cannot carry (one holding a double quote).
bool ProgramArguments(const std::vector<std::u16string>& given, std::vector<std::u16string>* out,
                      std::string* error);

// A name for the program folder's group of instances: programs with different folders never
// find each other.
std::string InstanceGroupOf(const std::string& folder);

} // namespace wf::app
