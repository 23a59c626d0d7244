// The window classes the platform itself provides, registered when the device starts.
#include "platform/internal/device_state.h"

namespace ce::detail {
void RegisterSystemClasses() { StartShell(); }
} // namespace ce::detail
