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
