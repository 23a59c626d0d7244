// The icon record: a small ARGB image. Resources create icons with CreateIconImage; GDI draws
// them with DrawIconEx. Internal to the platform.
#pragma once

#include "platform/internal/handle_table.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

namespace ce::detail {

// An icon's record, reached from its HICON through IconOf.
struct Icon {
    HICON self = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, row-major, width * height
};

inline HandleTable<Icon, HandleKind::Icon>& g_icons = *new HandleTable<Icon, HandleKind::Icon>;

// The icon of a handle, or null when the handle is no icon or one that has been destroyed.
inline Icon* IconOf(HICON icon) {
    return g_icons.Get(icon);
}
inline bool IsLiveIcon(HICON icon) {
    return IconOf(icon) != nullptr;
}

// Copies a width x height ARGB image into a new icon; null for a non-positive size.
HICON CreateIconImage(int width, int height, const std::uint32_t* argb);

} // namespace ce::detail
