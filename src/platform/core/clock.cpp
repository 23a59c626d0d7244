// The device clock: virtual (moved by the tests) or the host's monotonic clock.
#include "platform/internal/device_state.h"

#include <chrono>

namespace ce::detail {

std::uint64_t ClockNow() {
    DeviceState& d = Dev();
    if (d.profile.virtualClock) return d.virtualNow;
    using namespace std::chrono;
    const auto t = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return d.realClockBase + static_cast<std::uint64_t>(t);
}

} // namespace ce::detail
