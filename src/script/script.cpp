// Scripted headless runs: reading the script and keeping its driver for the run.
#include "script/script.h"

#include "script/driver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace wf::script {
namespace {

// Reads a whole script into memory, parses it and gives the commands to one driver that is kept
// from Start to Finish. The driver is made after a successful parse, so Finish with no driver in
// place answers StatusMisuse. When WF_SCRIPT_TIMES is set and not empty, the driver gets g_times
// to fill, and Finish writes it to the path in that variable.
std::unique_ptr<Driver> g_driver;
std::string g_times;

} // namespace

bool Start(const std::string& path, std::function<void()> closeRequested) {
    std::string source;
    if (path == "-") {
        source.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "wrenfold: cannot read the script %s\n", path.c_str());
            return false;
        }
        source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Script script;
    std::string error;
    if (!Parse(source, path == "-" ? "stdin" : path, &script, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    g_driver = std::make_unique<Driver>(std::move(script));
    g_driver->OnClose(std::move(closeRequested));
    g_times.clear();
    if (const char* times = std::getenv("WF_SCRIPT_TIMES"); times && *times)
        g_driver->TimeInto(&g_times);
    g_driver->Install();
    return true;
}

int Finish(int programExitCode) {
    if (!g_driver) return StatusMisuse;
    const int status = g_driver->Finish(programExitCode);
    // The times are still there after the driver is gone, because g_times is a separate static; it
    // has to outlive the pointer given to TimeInto.
    g_driver.reset();
    if (const char* times = std::getenv("WF_SCRIPT_TIMES"); times && *times) {
        std::ofstream out(times, std::ios::binary);
        out << g_times;
        if (!out) std::fprintf(stderr, "wrenfold: cannot write the times to %s\n", times);
    }
    return status;
}

} // namespace wf::script
