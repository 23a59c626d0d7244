// GDI objects and DC state: stock objects, selection, deletion, fault injection, saved states.
#include "gdi_canvas.h"

#include <memory>

using namespace ce;
using gditest::Canvas;

namespace {

class GdiObjects : public gditest::GdiTest {};

TEST_F(GdiObjects, StockObjectsSurviveDeleteObject) {
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT,
                      DEFAULT_GUI_FONT}) {
        HGDIOBJ obj = GetStockObject(index);
        ASSERT_NE(obj, nullptr) << index;
        EXPECT_EQ(GetStockObject(index), obj) << index;
        DeleteObject(obj);
        // With no buffer GetObjectW returns the size the object's description needs, and 0 for a
        // dead handle, so it serves as a liveness check throughout these tests.
        EXPECT_GT(GetObjectW(obj, 0, nullptr), 0) << "stock object " << index << " was freed";
    }
    // System colour brushes are shared like stock objects, so deleting one must leave it usable
    // with its colour intact.
    HBRUSH sys = GetSysColorBrush(COLOR_HIGHLIGHT);
    DeleteObject(sys);
    COLORREF c = 0;
    ASSERT_TRUE(detail::BrushColor(sys, &c));
    EXPECT_EQ(c, GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(GdiObjects, NewDCStartsWithDefaultsAndSelectReturnsPrevious) {
    Canvas c(10, 10);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    EXPECT_EQ(SelectObject(c.dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(c.dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(WHITE_BRUSH)), red);
    EXPECT_EQ(SelectObject(c.dc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, red), nullptr);
    // The red brush was swapped out above, and the pen has to leave the DC as well: deleting an
    // object that is still selected only defers its release, and the stale handle checks below
    // need it gone.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(red)) << "a freed handle is no longer an object";
    EXPECT_EQ(SelectObject(c.dc, red), nullptr);
}

TEST_F(GdiObjects, DeletingASelectedObjectKeepsItUsableUntilDeselected) {
    Canvas c(10, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, red);
    EXPECT_TRUE(DeleteObject(red));
    // Still the DC's brush: drawing with it works and does not touch freed memory.
    ASSERT_TRUE(PatBlt(c.dc, 0, 0, 2, 2, PATCOPY));
    EXPECT_EQ(c.At(1, 1), gditest::kRed);
    // Once deselected it is gone.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    // DeleteObject has already returned true, yet the handle only dies here, when the last DC
    // using it lets go.
    EXPECT_EQ(GetObjectW(red, 0, nullptr), 0);

    // The same for a font kept by a saved state, freed when the DC goes.
    auto canvas = std::make_unique<Canvas>(10, 10);
    const LOGFONTW lf = Font(u"WF Test Mono", 0);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(canvas->dc, font);
    // The first save returns level 1. From here both the current state and the saved one hold the
    // font, so selecting another font releases only one of the two.
    ASSERT_EQ(SaveDC(canvas->dc), 1);
    SelectObject(canvas->dc, GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_GT(GetObjectW(font, 0, nullptr), 0);
    // Destroying the canvas destroys its DC together with the saved state, which was the last
    // holder of the font. The unique_ptr is there so that this can happen in the middle of the
    // test.
    canvas.reset();
    EXPECT_EQ(GetObjectW(font, 0, nullptr), 0);
}

TEST_F(GdiObjects, FaultInjectionMakesCreationFail) {
    // Creations are counted from the reset in SetUp: the pen is call 1 and succeeds, the first
    // brush is call 2 and fails, the second brush is call 3 and succeeds.
    faults::FailNth(faults::Point::GdiObject, 2);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_NE(pen, nullptr);
    EXPECT_EQ(CreateSolidBrush(0), nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_NE(brush, nullptr);

    faults::FailFrom(faults::Point::GdiObject, 1);
    const LOGFONTW lf = Font(u"WF Test Mono", 0);
    EXPECT_EQ(CreatePen(PS_SOLID, 1, 0), nullptr);
    EXPECT_EQ(CreateSolidBrush(0), nullptr);
    EXPECT_EQ(CreateFontIndirectW(&lf), nullptr);
    // Three calls before FailFrom and three after it make 6: failed creations count, and arming
    // another fault does not restart the count. Another creation added above would change this
    // number.
    EXPECT_EQ(faults::Calls(faults::Point::GdiObject), 6);
    // FailFrom stays in force until it is reset, so the font below could not be created without
    // this.
    faults::Reset();
    HFONT font = CreateFontIndirectW(&lf);
    EXPECT_NE(font, nullptr);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

TEST_F(GdiObjects, GetObjectDescribesPensBrushesAndFonts) {
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    // The return value is the number of bytes written, so it must equal the whole structure.
    ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    // LOGPEN keeps its width in a POINT, of which only x is used.
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(GetStockObject(NULL_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_NULL);

    LOGFONTW in = Font(u"WF Test Sans", -13, FW_BOLD);
    in.lfItalic = 1;
    HFONT font = CreateFontIndirectW(&in);
    LOGFONTW out{};
    ASSERT_EQ(GetObjectW(font, sizeof out, &out), static_cast<int>(sizeof out));
    // The height comes back negative as it was given, not converted to the size of the face that
    // was matched.
    EXPECT_EQ(out.lfHeight, -13);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    EXPECT_EQ(out.lfItalic, 1);
    EXPECT_EQ(std::u16string(out.lfFaceName), u"WF Test Sans");
    DeleteObject(pen);
    DeleteObject(font);
}

TEST_F(GdiObjects, SaveAndRestoreDC) {
    Canvas c(10, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(c.dc, RGB(1, 1, 1));
    // Trace of the text colour: level 1 saves 1, level 2 saves 2, then the current colour becomes
    // 3. Restoring -1 pops the newest state and gives 2; restoring level 1 by its number gives 1
    // and leaves no saved state.
    const int level = SaveDC(c.dc);
    SelectObject(c.dc, red);
    SetTextColor(c.dc, RGB(2, 2, 2));
    SetBkMode(c.dc, TRANSPARENT);
    SaveDC(c.dc);
    SetTextColor(c.dc, RGB(3, 3, 3));
    ASSERT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(2, 2, 2));
    ASSERT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(RestoreDC(c.dc, 1)) << "that level was consumed";
    // The restored state has the white brush selected, so nothing holds the red one any more and
    // it can be freed at once.
    DeleteObject(red);
}

TEST_F(GdiObjects, MeasuringDCDrawsNothingAndDeletes) {
    // This DC has no surface behind it. Fills and text still report success and text can be
    // measured, but there is no pixel to read back.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_TRUE(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, u"abc", 3, nullptr));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"abc", 3, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"abc", 3, &size)) << "stale DC handle";
}

TEST_F(GdiObjects, SystemColoursAndDeviceCaps) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    // The extra high bit on the index must not change which colour is looked up.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT | 0x40000000), GetSysColor(COLOR_HIGHLIGHT));
    COLORREF c = 0;
    // A window class may give (HBRUSH)(COLOR_BTNFACE + 1) as its background.
    ASSERT_TRUE(detail::BrushColor(reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &c));
    EXPECT_EQ(c, GetSysColor(COLOR_BTNFACE));
    // A null brush paints nothing, so there is no colour to report and the call fails.
    EXPECT_FALSE(detail::BrushColor(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), &c));

    // The profile is shared by the whole process; GdiTest's TearDown puts the default back, so
    // these values do not reach the next test.
    detail::Dev().profile.dpi = 192;
    detail::Dev().profile.screenWidth = 320;
    detail::Dev().profile.screenHeight = 240;
    Canvas canvas(1, 1);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 192);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, HORZRES), 320);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, VERTRES), 240);
}

TEST(GdiMulDiv, RoundsToNearestAndFailsOnZero) {
    struct Case {
        int a, b, c, want;
    };
    // Halves round away from zero: 7*1/2 is 3.5 and gives 4, -3.5 gives -4, while 10*96/72 is
    // 13.33 and gives 13. The product needs 64 bits: 0x40000000*4 overflows an int, but divided by
    // 8 it fits again. A zero divisor or a result too large for an int gives -1, which is also a
    // possible ordinary result, so callers cannot tell the two apart by value.
    for (const Case& k :
         {Case{10, 96, 72, 13}, Case{-10, 96, 72, -13}, Case{7, 1, 2, 4}, Case{-7, 1, 2, -4},
          Case{7, 1, -2, -4}, Case{5, 5, 0, -1}, Case{0x40000000, 4, 1, -1},
          Case{0x40000000, 4, 8, 0x20000000}, Case{13, 72, 96, 10}}) {
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
    }
}

} // namespace
