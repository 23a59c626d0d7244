// The program's icon "icon0": a sheet of paper with a folded corner and lines of text, drawn
// into a 32 x 32 ARGB image when the table is first built.
#include "resources/ids.h"
#include "resources/resources.h"

#include <array>
#include <cstdint>

namespace wf::res {
namespace {

constexpr int kSize = 32;

std::array<std::uint32_t, kSize * kSize> DrawIcon() {
    std::array<std::uint32_t, kSize * kSize> px{};
    constexpr std::uint32_t border = 0xFF4A5866, paper = 0xFFFDFDF8, fold = 0xFFD8DEE4,
                            ink = 0xFF2F6DB5, wren = 0xFF9A5B2E;
    constexpr int left = 5, right = 26, top = 2, bottom = 29, corner = 7;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int cut = x - (right - corner); // the folded corner's diagonal
            if (cut > 0 && y - top < cut) continue;
            const bool edge =
                x == left || x == right || y == top || y == bottom || (cut > 0 && y - top == cut);
            std::uint32_t c = edge ? border : paper;
            if (!edge && cut > 0 && y - top <= corner && x <= right) c = paper;
            px[y * kSize + x] = c;
        }
    }
    for (int i = 0; i < corner; ++i) // the fold itself
        for (int x = right - corner; x <= right - corner + i; ++x)
            px[(top + i) * kSize + x] = x == right - corner + i ? border : fold;
    for (int line = 0; line < 5; ++line) {
        const int y = 12 + line * 3, end = line == 4 ? 16 : 22;
        for (int x = 9; x <= end; ++x)
            px[y * kSize + x] = ink;
    }
    for (int y = 24; y <= 26; ++y) // a small wren at the foot of the page
        for (int x = 19; x <= 23; ++x)
            if (!(y == 24 && x == 23) && !(y == 26 && x == 19)) px[y * kSize + x] = wren;
    px[23 * kSize + 22] = wren;
    return px;
}

const std::array<std::uint32_t, kSize* kSize> kPixels = DrawIcon();
const ce::IconResource kIcons[] = {{IconMain, 0, kSize, kSize, kPixels.data()}};

} // namespace

std::span<const ce::IconResource> CoreIcons() {
    return kIcons;
}

} // namespace wf::res
