// The device profile and its lifetime.
#include "platform/internal/device_state.h"

namespace ce::detail {
DeviceState& Dev() {
    static DeviceState state;
    return state;
}
} // namespace ce::detail

namespace ce::device {
const Profile& CurrentProfile() {
    return detail::Dev().profile;
}
bool Running() {
    return detail::Dev().running;
}
std::uint64_t Now() {
    return detail::ClockNow();
}
} // namespace ce::device
