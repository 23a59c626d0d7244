// GDI drawing: fills, rectangles, lines, clipping by a region, text cells, icons.
#include "gdi_canvas.h"

#include "platform/internal/gdi_objects.h"
#include "platform/internal/icon.h"

using namespace ce;
using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;

namespace {

class GdiDraw : public gditest::GdiTest {
protected:
    HBRUSH red_ = nullptr;
    void SetUp() override {
        GdiTest::SetUp();
        red_ = CreateSolidBrush(RGB(255, 0, 0));
    }
    void TearDown() override {
        DeleteObject(red_);
        GdiTest::TearDown();
    }
};

TEST_F(GdiDraw, FillRectHonoursAMultiRectClipAndTheOrigin) {
    // Two clip rectangles with a gap between them, in surface coordinates; logical (0, 0)
    // is surface (2, 1).
    Canvas c(40, 12, {{0, 0, 10, 10}, {20, 0, 30, 10}}, POINT{2, 1});
    RECT r{-2, -1, 38, 11};
    ASSERT_TRUE(FillRect(c.dc, &r, red_));
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(9, 9), kRed);
    EXPECT_EQ(c.At(10, 5), kWhite);
    EXPECT_EQ(c.At(19, 5), kWhite);
    EXPECT_EQ(c.At(20, 5), kRed);
    EXPECT_EQ(c.At(29, 9), kRed);
    EXPECT_EQ(c.At(30, 5), kWhite);
    EXPECT_EQ(c.At(5, 10), kWhite);
    EXPECT_EQ(c.Ink(), 200);

    // The origin moves what is drawn.
    RECT one{0, 0, 1, 1};
    FillRect(c.dc, &one, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.At(2, 1), kBlack);
}

TEST_F(GdiDraw, RectangleExcludesRightAndBottomEdges) {
    Canvas c(12, 12);
    SelectObject(c.dc, red_);
    ASSERT_TRUE(Rectangle(c.dc, 2, 2, 7, 6));
    EXPECT_EQ(c.At(2, 2), kBlack); // outline corners
    EXPECT_EQ(c.At(6, 5), kBlack);
    EXPECT_EQ(c.At(4, 2), kBlack);
    EXPECT_EQ(c.At(3, 3), kRed); // inside
    EXPECT_EQ(c.At(5, 4), kRed);
    EXPECT_EQ(c.At(7, 5), kWhite); // right edge excluded
    EXPECT_EQ(c.At(6, 6), kWhite); // bottom edge excluded
    EXPECT_EQ(c.Ink(), 5 * 4);

    // Without a pen the device fills one pixel less to the right and bottom.
    Canvas d(12, 12);
    SelectObject(d.dc, red_);
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    Rectangle(d.dc, 2, 2, 7, 6);
    EXPECT_EQ(d.At(2, 2), kRed);
    EXPECT_EQ(d.At(5, 4), kRed);
    EXPECT_EQ(d.At(6, 4), kWhite);
    EXPECT_EQ(d.Ink(), 4 * 3);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
}

TEST_F(GdiDraw, RectangleWithTheBackgroundPenAndBrushClearsItsArea) {
    // What the editor does below its last row: pen and brush in the background colour.
    Canvas c(10, 10);
    PatBlt(c.dc, 0, 0, 10, 10, BLACKNESS);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(c.dc, pen);
    SelectObject(c.dc, brush);
    Rectangle(c.dc, 0, 5, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(c.At(x, y), y < 5 ? kBlack : kBlue) << x << "," << y;
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiDraw, LinesLeaveOutTheirEndPoint) {
    Canvas c(10, 10);
    POINT old{};
    MoveToEx(c.dc, 1, 1, &old);
    LineTo(c.dc, 5, 1);
    EXPECT_EQ(c.At(1, 1), kBlack);
    EXPECT_EQ(c.At(4, 1), kBlack);
    EXPECT_EQ(c.At(5, 1), kWhite);
    EXPECT_EQ(c.Ink(), 4);
    POINT pts[] = {{1, 3}, {1, 6}, {4, 6}};
    Polyline(c.dc, pts, 3);
    EXPECT_EQ(c.At(1, 3), kBlack);
    EXPECT_EQ(c.At(1, 6), kBlack);
    EXPECT_EQ(c.At(3, 6), kBlack);
    EXPECT_EQ(c.At(4, 6), kWhite);
    EXPECT_EQ(c.Ink(), 4 + 6);
}

TEST_F(GdiDraw, PatBltPixelsAndFocusRect) {
    Canvas c(8, 8, {{0, 0, 4, 8}});
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 8, 8, BLACKNESS));
    EXPECT_EQ(c.At(3, 3), kBlack);
    EXPECT_EQ(c.At(4, 3), kWhite) << "outside the clip";
    PatBlt(c.dc, 0, 0, 2, 2, DSTINVERT);
    EXPECT_EQ(c.At(1, 1), kWhite);
    EXPECT_EQ(SetPixel(c.dc, 2, 2, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(c.dc, 5, 5, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, 5, 5), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, 100, 0), CLR_INVALID);

    Canvas f(10, 10);
    const auto before = f.surface.px;
    RECT r{1, 1, 9, 7};
    DrawFocusRect(f.dc, &r);
    EXPECT_EQ(f.At(1, 1), kBlack);
    EXPECT_EQ(f.At(2, 1), kWhite) << "dotted";
    EXPECT_EQ(f.At(4, 4), kWhite) << "inside untouched";
    DrawFocusRect(f.dc, &r);
    EXPECT_EQ(f.surface.px, before) << "a second call removes it";
}

TEST_F(GdiDraw, OpaqueAndTransparentTextCells) {
    // Default synthetic mono face: 8 wide, 16 high, ascent 13; "A" is a tall box in columns
    // 1..6 and rows 3..12 of its cell.
    const LOGFONTW lf = Font(u"WF Test Mono", 0);
    HFONT font = CreateFontIndirectW(&lf);

    Canvas c(20, 20);
    SelectObject(c.dc, font);
    SetBkColor(c.dc, RGB(255, 0, 0));
    ASSERT_TRUE(ExtTextOutW(c.dc, 1, 2, 0, nullptr, u"A ", 2, nullptr));
    EXPECT_EQ(c.At(1, 2), kRed);    // cell corner
    EXPECT_EQ(c.At(16, 17), kRed);  // the space's cell is filled too
    EXPECT_EQ(c.At(17, 2), kWhite); // right of the cells
    EXPECT_EQ(c.At(1, 18), kWhite); // below the cells
    EXPECT_EQ(c.At(2, 5), kBlack);  // the box's top left
    EXPECT_EQ(c.At(7, 14), kBlack); // its bottom right
    EXPECT_EQ(c.At(4, 8), kRed);    // its inside
    EXPECT_EQ(c.Ink(), 16 * 16);

    Canvas t(20, 20);
    SelectObject(t.dc, font);
    SetBkMode(t.dc, TRANSPARENT);
    SetTextColor(t.dc, RGB(0, 0, 255));
    ExtTextOutW(t.dc, 1, 2, 0, nullptr, u"A ", 2, nullptr);
    EXPECT_EQ(t.At(1, 2), kWhite);
    EXPECT_EQ(t.At(4, 8), kWhite);
    EXPECT_EQ(t.At(2, 5), kBlue);
    EXPECT_EQ(t.Ink(), 2 * 6 + 2 * 8);

    // ETO_OPAQUE fills the whole rectangle, ETO_CLIPPED keeps the text inside it.
    Canvas e(20, 20);
    SelectObject(e.dc, font);
    SetBkMode(e.dc, TRANSPARENT);
    SetBkColor(e.dc, RGB(255, 0, 0));
    RECT r{0, 0, 5, 20};
    ExtTextOutW(e.dc, 1, 2, ETO_OPAQUE | ETO_CLIPPED, &r, u"AA", 2, nullptr);
    EXPECT_EQ(e.At(0, 19), kRed);
    EXPECT_EQ(e.At(2, 5), kBlack);
    EXPECT_EQ(e.At(10, 5), kWhite) << "the second box lies outside the clip rectangle";
    EXPECT_EQ(e.At(5, 5), kWhite);

    for (Canvas* k : {&c, &t, &e})
        SelectObject(k->dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiDraw, TextIsClippedByTheRegionAndHiddenBlanksDrawNothing) {
    const LOGFONTW lf = Font(u"WF Test Mono", 0);
    HFONT font = CreateFontIndirectW(&lf);
    Canvas c(40, 16, {{0, 0, 8, 16}, {16, 0, 24, 16}});
    SelectObject(c.dc, font);
    SetBkColor(c.dc, RGB(255, 0, 0));
    ExtTextOutW(c.dc, 0, 0, 0, nullptr, u"AAAA", 4, nullptr);
    EXPECT_EQ(c.At(1, 5), kBlack); // left edges of the four boxes
    EXPECT_EQ(c.At(9, 5), kWhite);
    EXPECT_EQ(c.At(17, 5), kBlack);
    EXPECT_EQ(c.At(25, 5), kWhite);
    EXPECT_EQ(c.At(12, 8), kWhite) << "no background outside the clip either";
    EXPECT_EQ(c.At(4, 8), kRed);

    Canvas h(40, 16);
    SelectObject(h.dc, font);
    SetBkMode(h.dc, TRANSPARENT);
    const WCHAR hidden[] = {0xFFFF, 0xFFFE, u'\t', 0};
    ExtTextOutW(h.dc, 0, 0, 0, nullptr, hidden, 3, nullptr);
    EXPECT_EQ(h.Ink(), 0);

    // A spacing array places each character exactly.
    const int dx[] = {20, 8};
    ExtTextOutW(h.dc, 0, 0, 0, nullptr, u"AA", 2, dx);
    EXPECT_EQ(h.At(1, 3), kBlack);
    EXPECT_EQ(h.At(9, 3), kWhite);
    EXPECT_EQ(h.At(21, 3), kBlack);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(h.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiDraw, IconsBlendTheirAlpha) {
    const std::uint32_t px[] = {0xFFFF0000, 0x00000000, 0x800000FF, 0xFF00FF00};
    HICON icon = detail::CreateIconImage(2, 2, px);
    Canvas c(8, 8);
    ASSERT_TRUE(DrawIcon(c.dc, 1, 1, icon));
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(2, 1), kWhite);
    EXPECT_EQ(c.At(1, 2), 0x7F7FFFu);
    EXPECT_EQ(c.At(2, 2), 0x00FF00u);
    ASSERT_TRUE(DrawIconEx(c.dc, 4, 4, icon, 4, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.At(5, 5), kRed);
    EXPECT_EQ(c.At(7, 7), 0x00FF00u);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(c.dc, 1, 1, icon));
}

} // namespace

namespace {

// Glyph coverage blended four pixels at a time gives exactly what blending each pixel alone
// gives: every channel value under every colour value at every coverage, in every lane, with
// whatever lies in the byte above the colour.
TEST(GdiBlend, CoverageBlendsAsEachPixelAlone) {
    std::vector<std::uint32_t> row(256 + 3), expected(row.size());
    std::vector<std::uint8_t> cov(row.size());
    std::uint32_t seed = 9;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (std::uint32_t s = 0; s < 256; ++s) {
        for (std::uint32_t a = 0; a < 256; ++a) {
            // Every channel value d, in a lane that moves with s and a; the other channels and
            // the top byte random.
            const std::uint32_t shift = 8 * (s % 3);
            const std::uint32_t color =
                (random() & 0xFF000000u) | (s << shift) | (random() & ~(0xFFu << shift) & 0xFFFFFF);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const auto d = static_cast<std::uint32_t>((i + s + a) & 0xFF);
                row[i] = (random() & ~(0xFFu << shift)) | (d << shift);
                // Mostly the coverage under test, sometimes none or full beside it.
                const std::uint32_t r = random() % 8;
                cov[i] = static_cast<std::uint8_t>(r == 0 ? 0 : r == 1 ? 255 : a);
                expected[i] = cov[i] == 255 ? color
                              : cov[i]      ? detail::Mix(row[i], color, cov[i])
                                            : row[i];
            }
            detail::BlendCoverage(row.data(), cov.data(), static_cast<int>(row.size()), color);
            ASSERT_EQ(row, expected) << "colour channel " << s << " coverage " << a;
        }
    }
}

} // namespace
