// Starting the headless device outside the test framework (benchmarks, fuzzers) and for the
// test fixture: the profile they share and a plain window with the synthetic monospaced face.
#pragma once

#include "platform/device.h"
#include "platform/types.h"

#include <string>

namespace wf::support {

// The profile headless runs start from: the synthetic system font (no dependence on the fonts
// installed), `folder` as the program folder (made when missing) and a folder inside it for
// finding other instances, so that parallel runs never meet. The rest is the device default
// (480x640, 96 dpi, code page 1251, virtual clock).
ce::device::Profile HeadlessProfile(const std::string& folder);

// Starts the device with the profile the first time it is called in a process; later calls do
// nothing. The device is never stopped: at exit the platform's statics may already be gone.
void StartDeviceOnce(const ce::device::Profile& profile);

// A visible top-level window of its own class (DefWindowProcW) at the screen's corner, made
// the editor state's window, with the synthetic monospaced face (8 x 16 pixels) as its font:
// what the text layer's benchmarks lay out and measure with.
void PlainWindowWithMonoFont(const char16_t* className, int width, int height);

} // namespace wf::support
