// The icon record: a small ARGB image. Resources create icons with CreateIconImage; GDI draws
// them with DrawIconEx. Internal to the platform.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <vector>

struct ce::HICON__ {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, row-major, width * height
};

namespace ce::detail {

// Copies a width x height ARGB image into a new icon; null for a non-positive size.
HICON CreateIconImage(int width, int height, const std::uint32_t* argb);
// True for an icon that exists (not destroyed).
bool IsLiveIcon(HICON icon);

} // namespace ce::detail
