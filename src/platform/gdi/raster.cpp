// Pixel drawing: clipping, fills, lines, rectangles, ellipses, pattern blits, pixels, focus
// rectangles and icons.
#include "platform/internal/gdi_objects.h"
#include "platform/internal/icon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unordered_set>

namespace ce::detail {
namespace {

// Turns drawing calls on a device context into writes of 32-bit pixels on its surface. The public
// calls look up the live DC, move logical coordinates by the DC's origin and hand the result, with
// the rectangles from ClipFor, to helpers such as FillPixels and DrawLine. Those helpers index
// surface rows without a bounds check of their own, so the clip list is what keeps writes on the
// surface. A DC without a surface still succeeds in the shape calls, while SetPixel and GetPixel
// answer CLR_INVALID. MoveToEx and LineTo share the DC's pen position. Icons stay registered in
// g_icons until DestroyIcon frees them.
bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // A result without area counts as no overlap, so rectangles that merely touch, or one with
    // reversed edges, give false and leave out unchanged. The result is built in r first because
    // ClipFor passes the same rectangle as input and as output.
    if (r.right <= r.left || r.bottom <= r.top) return false;
    *out = r;
    return true;
}

// Accepts corners in either order. Equal edges still give an empty rectangle, so callers must cope
// with that.
RECT Normalized(int left, int top, int right, int bottom) {
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
}

} // namespace

// Moves each colour channel of dst towards src by a/255, rounded to nearest. Integer division
// truncates towards zero, so the bias of 127 takes the sign of the difference. From 0 to 255 with
// a = 128 this is (32640 + 127) / 255 = 128; from 255 to 0 it is 255 - 128 = 127. The top byte of
// the result is zero.
std::uint32_t Mix(std::uint32_t dst, std::uint32_t src, unsigned a) {
    auto ch = [&](int shift) {
        const int d = static_cast<int>((dst >> shift) & 0xFF);
        const int s = static_cast<int>((src >> shift) & 0xFF);
        return static_cast<std::uint32_t>(
                   d + ((s - d) * static_cast<int>(a) + (s >= d ? 127 : -127)) / 255)
               << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

namespace {

// Dash patterns along a line, in pixels: on, off.
bool PenDrawsAt(int style, int step) {
    switch (style) {
    case PS_DASH:
        // Steps 0 to 5 are painted and 6 and 7 are left out, then the pattern repeats.
        return step % 8 < 6;
    case PS_DOT:
        return step % 4 < 2;
    default:
        return true;
    }
}

// A pen's dot at (x, y), logical coordinates.
void PenDot(DC* dc, const ClipRects& clip, const PenObj& pen, int x, int y) {
    const std::uint32_t px = ToPixel(pen.color);
    if (pen.width <= 1) {
        PutPixel(*dc->surface, clip, x + dc->origin.x, y + dc->origin.y, px);
        return;
    }
    // A wide pen stamps a square around the point. Width 3 at x = 10 covers columns 9 to 11; an
    // even width has its extra column on the left, so width 2 covers 9 and 10.
    const int l = x - pen.width / 2, t = y - pen.width / 2;
    FillPixels(*dc->surface, clip, ToSurface(dc, RECT{l, t, l + pen.width, t + pen.width}), px);
}

// Bresenham from (x0, y0) to (x1, y1), the end point excluded, as LineTo draws.
void DrawLine(DC* dc, const ClipRects& clip, const PenObj& pen, int x0, int y0, int x1, int y1) {
    if (pen.style == PS_NULL || clip.Empty()) return;
    // dy is kept negative so that err = dx + dy tracks both axes in one number. From (0, 0) to (3,
    // 1) err starts at 2 and the loop paints (0, 0), (1, 0) and (2, 1), then stops at the end
    // point unpainted.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, step = 0;
    while (x0 != x1 || y0 != y1) {
        // step advances for gaps as well as for painted pixels, otherwise the dash pattern would
        // never leave a gap.
        if (PenDrawsAt(pen.style, step++)) PenDot(dc, clip, pen, x0, y0);
        // Both tests below must see the error as it was before this step, hence the copy; a
        // diagonal step passes both.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

PenObj* PenOf(DC* dc) {
    static PenObj fallback; // a DC always holds a pen; this only guards a stale handle
    PenObj* p = AsPen(dc->pen);
    return p ? p : &fallback;
}

} // namespace

// Logical to surface coordinates. The origin must be added once only, so a rectangle that went
// through here must not go to a helper that adds it again, such as PenDot.
RECT ToSurface(const DC* dc, RECT r) {
    r.left += dc->origin.x;
    r.right += dc->origin.x;
    r.top += dc->origin.y;
    r.bottom += dc->origin.y;
    return r;
}

// Builds the list of paintable rectangles in surface coordinates: the DC's clip cut to the surface
// and, when given, to extra, which must already be in surface coordinates. No surface or no
// overlap gives an empty list, with which the helpers paint nothing.
ClipRects ClipFor(const DC* dc, const RECT* extra) {
    ClipRects out;
    if (!dc || !dc->surface) return out;
    RECT bounds{0, 0, dc->surface->width, dc->surface->height};
    if (extra && !Intersect(bounds, *extra, &bounds)) return out;
    for (const RECT& r : dc->clip.rects) {
        RECT i;
        if (Intersect(r, bounds, &i)) out.rects.push_back(i);
    }
    return out;
}

// Fills the part of r inside each clip rectangle. An empty or reversed r paints nothing, because
// Intersect rejects it.
void FillPixels(Surface& s, const ClipRects& clip, const RECT& r, std::uint32_t px) {
    for (const RECT& c : clip.rects) {
        RECT i;
        if (!Intersect(c, r, &i)) continue;
        for (int y = i.top; y < i.bottom; ++y)
            std::fill(s.Row(y) + i.left, s.Row(y) + i.right, px);
    }
}

// Flips the colour bits and clears the top byte, so a second call brings the colour back. The clip
// rectangles must not overlap: a pixel found in two of them would be inverted twice and look
// unchanged.
void InvertPixels(Surface& s, const ClipRects& clip, const RECT& r) {
    for (const RECT& c : clip.rects) {
        RECT i;
        if (!Intersect(c, r, &i)) continue;
        for (int y = i.top; y < i.bottom; ++y)
            for (std::uint32_t* p = s.Row(y) + i.left; p != s.Row(y) + i.right; ++p)
                *p = ~*p & 0xFFFFFF;
    }
}

// Writes at most once, in the first clip rectangle that holds the point, and ignores points
// outside.
void PutPixel(Surface& s, const ClipRects& clip, int x, int y, std::uint32_t px) {
    for (const RECT& c : clip.rects) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
            s.Row(y)[x] = px;
            return;
        }
    }
}

// Blends one colour over n pixels at p, with a coverage byte for each. There is no clipping here,
// so p and cov must both have n valid entries.
void BlendCoverage(std::uint32_t* p, const std::uint8_t* cov, int n, std::uint32_t color) {
    int k = 0;
#if defined(__SSE2__)
    // Four pixels at a time, exactly as Mix: each channel d becomes d +- (|s - d| * a + 127) / 255
    // towards s, the quotient taken as (y + 1 + (y >> 8)) >> 8, exact for y below 65,280.
    const __m128i zero = _mm_setzero_si128();
    const __m128i src = _mm_set1_epi32(static_cast<int>(color));
    const __m128i srcWide = _mm_unpacklo_epi8(src, zero);
    // The largest sum is 255 * 255 + 127 = 65,152, which fits an unsigned 16-bit lane and stays
    // below the 65,280 limit of the division. Adding 1 and y >> 8 then reaches at most 65,407, so
    // that does not wrap either.
    const __m128i round = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; k + 4 <= n; k += 4) {
        std::uint32_t c4;
        // Reads four coverage bytes at once, so that fully empty and fully covered groups skip the
        // arithmetic. memcpy is used because cov + k need not be aligned.
        std::memcpy(&c4, cov + k, 4);
        if (c4 == 0) continue;
        if (c4 == 0xFFFFFFFFu) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), src);
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        // Each pixel's coverage in its four byte lanes, then in 16-bit lanes.
        __m128i a = _mm_cvtsi32_si128(static_cast<int>(c4));
        // Doubling the bytes and then the 16-bit pairs turns coverage c0 c1 c2 c3 into four copies
        // of c0, four of c1 and so on, one copy for each byte of a pixel.
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);
        auto half = [&](__m128i d, __m128i alpha) {
            // The lanes are unsigned, so the difference is taken as larger minus smaller and the
            // direction is put back through the up mask.
            const __m128i hi = _mm_max_epi16(d, srcWide), lo = _mm_min_epi16(d, srcWide);
            __m128i y = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(hi, lo), alpha), round);
            // Division by 255 without a divide: y = 254 gives 255 >> 8 = 0 and y = 255 gives 256
            // >> 8 = 1.
            const __m128i q =
                _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(y, one), _mm_srli_epi16(y, 8)), 8);
            const __m128i up = _mm_cmpeq_epi16(hi, srcWide); // s >= d: towards s is up
            return _mm_or_si128(_mm_and_si128(up, _mm_add_epi16(d, q)),
                                _mm_andnot_si128(up, _mm_sub_epi16(d, q)));
        };
        const __m128i mixed =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(a, zero)),
                             half(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(a, zero)));
        // As the pixels one at a time: uncovered ones stay, fully covered ones take the colour
        // (its top byte included), mixed ones have no byte above the colour.
        const __m128i untouched = _mm_cmpeq_epi32(a, zero);
        const __m128i full = _mm_cmpeq_epi32(a, _mm_set1_epi32(-1));
        __m128i out = _mm_and_si128(mixed, rgb);
        out = _mm_or_si128(_mm_and_si128(full, src), _mm_andnot_si128(full, out));
        out = _mm_or_si128(_mm_and_si128(untouched, dst), _mm_andnot_si128(untouched, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), out);
    }
#endif
    // Handles the last n % 4 pixels, or all of them without SSE2. The results must match the
    // vector loop, or a glyph would change with the place where it is clipped.
    for (; k < n; ++k) {
        if (cov[k] == 255)
            p[k] = color;
        else if (cov[k])
            p[k] = Mix(p[k], color, cov[k]);
    }
}

void GlyphSink::Blend(const GlyphImage& g, int x, int y) const {
    // x and y are the top left of the glyph image in surface coordinates, not the baseline.
    const RECT box{x, y, x + g.width, y + g.height};
    for (const RECT& c : clip->rects) {
        RECT i;
        if (!Intersect(c, box, &i)) continue;
        for (int row = i.top; row < i.bottom; ++row) {
            // Skips the rows and columns cut off by the clip. A glyph at x = 10 clipped at 12
            // starts with coverage column 2, so the visible part keeps its place.
            const std::uint8_t* cov =
                g.coverage.data() + static_cast<std::size_t>(row - y) * g.width + (i.left - x);
            BlendCoverage(surface->Row(row) + i.left, cov, i.right - i.left, color);
        }
    }
}

void GlyphSink::Fill(const RECT& r) const {
    FillPixels(*surface, *clip, r, color);
}

HICON CreateIconImage(int width, int height, const std::uint32_t* argb) {
    // The limit of 4096 a side keeps an icon within 16,777,216 pixels.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    auto* icon = new Icon;
    icon->width = width;
    icon->height = height;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    // Pixels start fully transparent, which is the result when argb is null. Otherwise argb must
    // hold width * height values, row by row.
    icon->argb.assign(n, 0);
    if (argb) std::copy_n(argb, n, icon->argb.begin());
    // The table entry is the only record of the new icon, which is released through DestroyIcon.
    icon->self = g_icons.Add<HICON>(icon);
    return icon->self;
}

} // namespace ce::detail

namespace ce {
using namespace detail;

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DC* dc = LiveDC(hdc);
    COLORREF color;
    // Returns 0 for a dead DC, a missing rectangle or a brush that yields no colour. The rectangle
    // is not normalized, so reversed edges paint nothing but still return 1.
    if (!dc || !rect || !BrushColor(brush, &color)) return 0;
    if (!dc->surface) return 1;
    FillPixels(*dc->surface, ClipFor(dc), ToSurface(dc, *rect), ToPixel(color));
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LiveDC(hdc);
    if (!dc) return FALSE;
    if (!dc->surface) return TRUE;
    const ClipRects clip = ClipFor(dc);
    RECT r = Normalized(left, top, right, bottom);
    const PenObj& pen = *PenOf(dc);
    COLORREF fill;
    const bool hasFill = BrushColor(dc->brush, &fill);
    if (pen.style == PS_NULL) {
        // Without a pen the device leaves out the right and bottom edge.
        if (hasFill)
            FillPixels(*dc->surface, clip,
                       ToSurface(dc, {r.left, r.top, r.right - 1, r.bottom - 1}), ToPixel(fill));
        return TRUE;
    }
    // Keeps the border inside the box: half the shorter side plus one is enough for opposite bands
    // to meet. A box 4 high with a pen of 8 gets w = 3, and the interior below comes out empty.
    const int w = std::min<int>(pen.width, std::min(r.right - r.left, r.bottom - r.top) / 2 + 1);
    if (hasFill)
        FillPixels(*dc->surface, clip,
                   ToSurface(dc, {r.left + w, r.top + w, r.right - w, r.bottom - w}),
                   ToPixel(fill));
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return TRUE;
    if (pen.style == PS_SOLID) {
        const std::uint32_t px = ToPixel(pen.color);
        // The four bands overlap at the corners, which does no harm because they write the same
        // colour.
        FillPixels(*dc->surface, clip, ToSurface(dc, {r.left, r.top, r.right, r.top + w}), px);
        FillPixels(*dc->surface, clip, ToSurface(dc, {r.left, r.bottom - w, r.right, r.bottom}),
                   px);
        FillPixels(*dc->surface, clip, ToSurface(dc, {r.left, r.top, r.left + w, r.bottom}), px);
        FillPixels(*dc->surface, clip, ToSurface(dc, {r.right - w, r.top, r.right, r.bottom}), px);
        return TRUE;
    }
    // Other pen styles are drawn as one-pixel lines, running on the last row and column inside the
    // box.
    PenObj thin = pen;
    thin.width = 1;
    const int x1 = r.right - 1, y1 = r.bottom - 1;
    // The edges go round in one direction. Since DrawLine leaves out its end point, each corner is
    // painted as the start of the next edge, and the dash pattern begins afresh there.
    DrawLine(dc, clip, thin, r.left, r.top, x1, r.top);
    DrawLine(dc, clip, thin, x1, r.top, x1, y1);
    DrawLine(dc, clip, thin, x1, y1, r.left, y1);
    DrawLine(dc, clip, thin, r.left, y1, r.left, r.top);
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = LiveDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->penPos;
    dc->penPos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC* dc = LiveDC(hdc);
    if (!dc) return FALSE;
    if (dc->surface) DrawLine(dc, ClipFor(dc), *PenOf(dc), dc->penPos.x, dc->penPos.y, x, y);
    // The position moves even when there is no surface to draw on, so later LineTo calls start
    // from the right place.
    dc->penPos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DC* dc = LiveDC(hdc);
    if (!dc || !points || count < 2) return FALSE;
    if (!dc->surface) return TRUE;
    const ClipRects clip = ClipFor(dc);
    const PenObj& pen = *PenOf(dc);
    // Segments join without painting a shared point twice, as each leaves out its end. The last
    // point stays unpainted, and the DC's pen position is neither read nor moved.
    for (int i = 1; i < count; ++i)
        DrawLine(dc, clip, pen, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LiveDC(hdc);
    if (!dc) return FALSE;
    const RECT r = Normalized(left, top, right, bottom);
    if (!dc->surface || r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    const ClipRects clip = ClipFor(dc);
    const int h = r.bottom - r.top;
    // The span of each row inside the ellipse that fits the box.
    std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(h));
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double a = (r.right - r.left) / 2.0, b = h / 2.0;
    for (int y = 0; y < h; ++y) {
        // Measures at the middle of the row. In a 4 by 4 box, row 0 has dy = -0.75 and half =
        // 1.32, giving columns 1 and 2; row 1 has half = 1.94, giving columns 0 to 3.
        const double dy = (r.top + y + 0.5 - cy) / b;
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        spans[y] = {static_cast<int>(std::lround(cx - half)),
                    static_cast<int>(std::lround(cx + half))};
    }
    // x is a logical column, while y counts rows from the top of the box, as spans does.
    auto inside = [&](int x, int y) {
        if (y < 0 || y >= h) return false;
        return x >= spans[y].first && x < spans[y].second;
    };
    COLORREF fill;
    const bool hasFill = BrushColor(dc->brush, &fill);
    const PenObj& pen = *PenOf(dc);
    const bool outline = pen.style != PS_NULL;
    for (int y = 0; y < h; ++y) {
        for (int x = spans[y].first; x < spans[y].second; ++x) {
            // A pixel with a neighbour outside the shape on any of its four sides belongs to the
            // outline.
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge && outline)
                PutPixel(*dc->surface, clip, x + dc->origin.x, r.top + y + dc->origin.y,
                         ToPixel(pen.color));
            else if (hasFill)
                PutPixel(*dc->surface, clip, x + dc->origin.x, r.top + y + dc->origin.y,
                         ToPixel(fill));
        }
    }
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DC* dc = LiveDC(hdc);
    if (!dc) return FALSE;
    // Unsupported operations are refused before the surface is looked at, so they fail on a DC
    // without one too.
    if (rop != PATCOPY && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS) return FALSE;
    if (!dc->surface) return TRUE;
    // A negative width or height extends the other way: x = 10 with w = -4 covers 6 to 9.
    const RECT r = ToSurface(dc, Normalized(x, y, x + w, y + h));
    const ClipRects clip = ClipFor(dc);
    COLORREF color;
    switch (rop) {
    case PATCOPY:
        if (BrushColor(dc->brush, &color)) FillPixels(*dc->surface, clip, r, ToPixel(color));
        break;
    case DSTINVERT:
        InvertPixels(*dc->surface, clip, r);
        break;
    case BLACKNESS:
        FillPixels(*dc->surface, clip, r, 0x000000);
        break;
    case WHITENESS:
        FillPixels(*dc->surface, clip, r, 0xFFFFFF);
        break;
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC* dc = LiveDC(hdc);
    if (!dc || !dc->surface) return CLR_INVALID;
    const ClipRects clip = ClipFor(dc);
    const int sx = x + dc->origin.x, sy = y + dc->origin.y;
    // Tests the clip here rather than through PutPixel, because the caller must learn whether the
    // pixel was written.
    for (const RECT& c : clip.rects) {
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom) {
            dc->surface->Row(sy)[sx] = ToPixel(color);
            return color & 0xFFFFFF;
        }
    }
    return CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = LiveDC(hdc);
    if (!dc || !dc->surface) return CLR_INVALID;
    // Reading respects the clip as well: a pixel on the surface but outside the clip gives
    // CLR_INVALID.
    const ClipRects clip = ClipFor(dc);
    const int sx = x + dc->origin.x, sy = y + dc->origin.y;
    for (const RECT& c : clip.rects)
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom)
            return ToColorRef(dc->surface->Row(sy)[sx]);
    return CLR_INVALID;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DC* dc = LiveDC(hdc);
    if (!dc || !rect) return FALSE;
    if (!dc->surface) return TRUE;
    const RECT r = Normalized(rect->left, rect->top, rect->right, rect->bottom);
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    const ClipRects clip = ClipFor(dc);
    // A dotted outline drawn by inversion, so a second call takes it away again.
    auto dot = [&](int x, int y) {
        // The dots follow the parity of the logical coordinates, not the distance from the corner,
        // so the same rectangle hits the same pixels on the next call.
        if (((x + y) & 1) != 0) return;
        const RECT p = ToSurface(dc, RECT{x, y, x + 1, y + 1});
        InvertPixels(*dc->surface, clip, p);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both edges are the same row; inverting it twice would
        // erase it.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The corners were done by the horizontal edges, so the sides start one row in and end one row
    // early.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hicon, int w, int h, UINT, HBRUSH flicker,
                UINT flags) {
    DC* dc = LiveDC(hdc);
    const Icon* icon = IconOf(hicon);
    if (!dc || !icon) return FALSE;
    // A size of zero or less means the icon's own size.
    if (w <= 0) w = icon->width;
    if (h <= 0) h = icon->height;
    if (!dc->surface) return TRUE;
    const ClipRects clip = ClipFor(dc);
    COLORREF bk;
    // The background goes down first, so partly transparent pixels blend with the brush colour and
    // not with what was there.
    if (flicker && BrushColor(flicker, &bk))
        FillPixels(*dc->surface, clip, ToSurface(dc, RECT{x, y, x + w, y + h}), ToPixel(bk));
    if (flags != 0 && (flags & DI_IMAGE) == 0) {
        // The mask alone: black where the icon is opaque.
        flags = DI_MASK;
    }
    for (int row = 0; row < h; ++row) {
        // Picks the nearest source row by integer scaling: with a 32-row icon drawn 16 high, row 5
        // reads source row 10. Columns work the same way.
        const int sy = row * icon->height / h;
        for (int col = 0; col < w; ++col) {
            const std::uint32_t src =
                icon->argb[static_cast<std::size_t>(sy) * icon->width + col * icon->width / w];
            const unsigned alpha = src >> 24;
            if (!alpha) continue;
            const int px = x + col + dc->origin.x, py = y + row + dc->origin.y;
            if (flags == DI_MASK) {
                PutPixel(*dc->surface, clip, px, py, 0);
                continue;
            }
            for (const RECT& c : clip.rects) {
                if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) {
                    std::uint32_t& d = dc->surface->Row(py)[px];
                    // The colour is not premultiplied, so Mix applies alpha here. The break after
                    // it keeps a pixel from being blended twice.
                    d = alpha == 255 ? (src & 0xFFFFFF) : Mix(d, src & 0xFFFFFF, alpha);
                    break;
                }
            }
        }
    }
    return TRUE;
}

BOOL DestroyIcon(HICON icon) {
    // The handle leaves the table before the memory is freed. When Remove yields null, the delete
    // does nothing and the result is FALSE.
    Icon* rec = g_icons.Remove(icon);
    delete rec;
    return rec ? TRUE : FALSE;
}

} // namespace ce
