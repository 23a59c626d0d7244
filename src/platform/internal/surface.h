// Pixel surfaces and device contexts as the window manager and GDI share them.
// Internal to the platform: the program never sees these records.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ce::detail {

// Pixels are 0x00RRGGBB, row-major, no padding. A window's backing store is a Surface.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> px;

    void Resize(int w, int h, std::uint32_t fill = 0xFFFFFF) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        px.assign(static_cast<std::size_t>(width) * height, fill);
    }
    // A new size that keeps the pixels both sizes share (from the top left), as the screen
    // keeps a window's bits when it moves or resizes without repainting; the rest is fill.
    void ResizeKeeping(int w, int h, std::uint32_t fill = 0xFFFFFF) {
        Surface next;
        next.Resize(w, h, fill);
        const int cw = width < next.width ? width : next.width;
        const int ch = height < next.height ? height : next.height;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                next.Row(y)[x] = Row(y)[x];
        *this = std::move(next);
    }
    std::uint32_t* Row(int y) { return px.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const {
        return px.data() + static_cast<std::size_t>(y) * width;
    }
};

constexpr std::uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ToColorRef(std::uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// A clip region: disjoint rectangles in surface coordinates.
struct Region {
    std::vector<RECT> rects;

    bool Empty() const { return rects.empty(); }
    void Clear() { rects.clear(); }
    RECT Bounds() const;
    void Add(const RECT& r);       // union
    void Subtract(const RECT& r);  // difference
    void Intersect(const RECT& r); // keep only what lies inside r
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
};

// The device context record, reached from its HDC through LiveDC. GDI draws through it into
// `surface`; coordinates given to GDI are logical (client) coordinates, turned into surface
// coordinates by adding `origin`, and every pixel written lies inside `clip`.
struct DC {
    HDC self = nullptr;
    Surface* surface = nullptr; // null for a memory DC without a bitmap
    POINT origin{0, 0};
    Region clip;
    HWND hwnd = nullptr;
    HFONT font = nullptr;   // never null once created: starts as the stock SYSTEM_FONT
    HPEN pen = nullptr;     // starts as BLACK_PEN
    HBRUSH brush = nullptr; // starts as WHITE_BRUSH
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2; // OPAQUE
    POINT penPos{0, 0};
    bool owned = false; // created by GetDC/BeginPaint (released by the window manager)
};

// Creates a DC with default attributes drawing into `surface`. Used by BeginPaint and GetDC,
// which make it `owned` (DeleteDC refuses it: it goes back through ReleaseDC or EndPaint).
HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& clip, HWND hwnd,
                    bool owned = false);
// False when hdc is no live DC.
bool DestroySurfaceDC(HDC hdc);

// The colour a brush paints with; false for the null brush or an invalid handle.
bool BrushColor(HBRUSH brush, COLORREF* color);

} // namespace ce::detail
