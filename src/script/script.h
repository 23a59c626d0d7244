// Scripted headless runs as the entry point starts them: `wrenfold --headless --script FILE`.
#pragma once

#include <functional>
#include <string>

namespace wf::script {

// Reads the script (a path, or "-" for standard input) and installs its driver on the device,
// which must be running. False when the script cannot be read or misuses the language; what
// is wrong, with its line, is on standard error. `closeRequested` is what the desktop window's
// close button does (the script's `close`).
bool Start(const std::string& path, std::function<void()> closeRequested);
// After the program's message loop has ended: the run's status (see driver.h).
int Finish(int programExitCode);

} // namespace wf::script
