// A surface with a DC drawing into it, for GDI tests that need no windows.
#pragma once

#include "platform/device.h"
#include "platform/faults.h"
#include "platform/gdi.h"
#include "platform/internal/device_state.h"
#include "platform/internal/surface.h"
#include "platform/testfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gditest {

inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kRed = 0xFF0000; // as a pixel (0x00RRGGBB)
inline constexpr std::uint32_t kBlue = 0x0000FF;

// A white surface and a DC on it; the clip is the whole surface unless rectangles are given.
struct Canvas {
    ce::detail::Surface surface;
    ce::HDC dc = nullptr;

    Canvas(int w, int h, std::vector<ce::RECT> clip = {}, ce::POINT origin = {0, 0}) {
        surface.Resize(w, h, kWhite);
        ce::detail::Region region;
        if (clip.empty()) clip.push_back({0, 0, w, h});
        for (const ce::RECT& r : clip)
            region.Add(r);
        dc = ce::detail::CreateSurfaceDC(&surface, origin, region, nullptr);
    }
    ~Canvas() { ce::detail::DestroySurfaceDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    std::uint32_t At(int x, int y) const { return surface.Row(y)[x]; }
    // Pixels that are not white, as a count.
    int Ink() const {
        int n = 0;
        for (std::uint32_t p : surface.px)
            n += p != kWhite;
        return n;
    }
};

// Starts every test from the default profile, the default synthetic faces and no faults.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ce::detail::Dev().profile = ce::device::Profile{};
        ce::testfaces::ResetFaces();
        ce::faults::Reset();
    }
    void TearDown() override {
        ce::faults::Reset();
        ce::testfaces::ResetFaces();
        ce::detail::Dev().profile = ce::device::Profile{};
    }

    static ce::LOGFONTW Font(const std::u16string& face, int height, int weight = ce::FW_NORMAL) {
        ce::LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        face.copy(lf.lfFaceName, ce::LF_FACESIZE - 1);
        return lf;
    }
};

} // namespace gditest
