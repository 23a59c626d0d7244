// The device's global state as the platform's parts share it.
#pragma once

#include "platform/device.h"

#include <cstdint>

namespace ce::detail {

struct DeviceState {
    device::Profile profile;
    bool running = false;
    std::uint64_t virtualNow = 0;
    std::uint64_t realClockBase = 0;
};

DeviceState& Dev();
std::uint64_t ClockNow();

} // namespace ce::detail

namespace ce::detail {
// Other platform parts that keep state of their own register here to be reset when the
// device stops (registration is idempotent: the same function is kept once).
void OnDeviceStop(void (*fn)());
// Registers the platform's own window classes (controls, dialogs, shell windows) at start.
void RegisterSystemClasses();
// Installs the device shell: its window classes, its hooks into the window manager and the
// single-instance listener. Part of RegisterSystemClasses.
void StartShell();
} // namespace ce::detail
