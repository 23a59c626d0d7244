// Scripted headless runs as the entry point starts them: `wrenfold --headless --script FILE`.
#pragma once

#include <string>

namespace wf::script {

// Reads the script (a path, or "-" for standard input) and installs its driver on the device,
// which must be running. False when the script cannot be read or misuses the language; what
// is wrong, with its line, is on standard error.
bool Start(const std::string& path);
// After the program's message loop has ended: the run's status (see driver.h).
int Finish(int programExitCode);

} // namespace wf::script
