// The view: scroll-bar arithmetic, scrolling the caret into view, caret placement, the
// size handler and switching word wrap, checked on a headless window.
#include "text_device_test.h"

#include <utility>
#include <vector>

namespace wf::test {
namespace {

// Lays documents out with Show on a headless window and compares scroll positions, caret pixels
// and bar values with exact figures. MoveCaret sets only the caret's place and its x; a test then
// calls PlaceCaret or EnsureCaretVisible to make the view act on it.
class ViewTest : public TextDeviceTest {
protected:
    // Puts the caret on row `row` at offset, as a caret move would.
    void MoveCaret(TestDoc& doc, std::uint32_t row, std::uint32_t offset) {
        DisplayLine* dl = doc.Row(row);
        std::uint32_t real = 0;
        // A RealLine ends where the next row belongs to another one, so counting those changes on
        // the way to dl gives its RealLine index.
        for (DisplayLine* d = doc.Row(0); d != dl; d = d->next)
            if (d->next->line != d->line) ++real;
        doc.d.caret.at = LinePosition{dl, row, real};
        doc.d.caret.offset = offset;
        UpdateCaretX(&doc.d, &doc.d.caret);
    }
    POINT CaretPos() {
        POINT p{};
        GetCaretPos(&p);
        return p;
    }
    // Here n - 1 breaks make n empty rows, so n must be at least 1.
    static std::string Lines(int n) { return std::string(static_cast<std::size_t>(n) - 1, '\n'); }
};

// The scale equals 1 + rows / 10000, so exactly 10000 rows already get 2. Positions count in
// scaled rows: 25000 rows with 10 visible give (25000 - 10) / 3 = 8330 as the last top position,
// and a page of 10 / 3 rounds up to 4.
TEST_F(ViewTest, VerticalScrollBarScalesAboveTenThousandRows) {
    struct Case {
        int rows;
        std::uint16_t scale;
        std::uint32_t max;
        int rangeMax;
        unsigned page;
    } cases[] = {
        {25, 1, 15, 24, 10},       {25000, 3, 8330, 8334, 4}, {9999, 1, 9989, 9998, 10},
        {10000, 2, 4995, 4999, 5}, {5, 1, 0, 4, 5}, // the page never exceeds the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        TestDoc doc(Lines(c.rows));
        Show(doc, 240, 160); // 10 rows of 16 pixels
        EXPECT_EQ(doc.d.visibleLineCount, 10u);
        EXPECT_EQ(doc.d.vScrollScale, c.scale);
        EXPECT_EQ(doc.d.vScrollMax, c.max);
        SCROLLINFO si = Bar(SB_VERT);
        EXPECT_EQ(si.nMin, 0);
        EXPECT_EQ(si.nMax, c.rangeMax);
        EXPECT_EQ(si.nPage, c.page);
        EXPECT_EQ(Check(doc), "");
    }
}

// The bar counts steps of 4 pixels, so 240 pixels make a page of 60. Text and indent overhang the
// window by (1000 + 8 - 240) / 4 = 192 steps, and the maximum is one more. A bar stops at nMax -
// nPage + 1, hence nMax = 193 + 60 - 1 = 252.
TEST_F(ViewTest, HorizontalScrollRangeFollowsTheWidestLine) {
    UseMono({.charWidth = 10});
    editorState.leftIndent = 8;
    TestDoc doc(std::string(100, 'x') + "\nshort"); // 1000 pixels wide
    Show(doc, 240, 160);
    EXPECT_EQ(doc.d.widestWidth, 1000u);
    EXPECT_EQ(doc.d.hScrollMax, 193);
    SCROLLINFO si = Bar(SB_HORZ);
    EXPECT_EQ(si.nMax, 252);
    EXPECT_EQ(si.nPage, 60u);
    EXPECT_EQ(Check(doc), "");

    ScrollHorizontally(&doc.d, &doc.d.caret, &doc.d.top, 500);
    EXPECT_EQ(doc.d.hScrollPos, 193) << "scrolling is clamped to the range";
    EXPECT_EQ(Bar(SB_HORZ).nPos, 193);
    // The last argument is a position and not a distance: moving by -3 from 193 would end at 190.
    ScrollHorizontally(&doc.d, &doc.d.caret, &doc.d.top, -3);
    EXPECT_EQ(doc.d.hScrollPos, 0);

    WordWrapOn(&doc.d, nullptr);
    EXPECT_EQ(doc.d.hScrollMax, 0);
    EXPECT_EQ(doc.d.hScrollPos, 0);
    si = Bar(SB_HORZ);
    EXPECT_EQ(si.nMax, 0);
    EXPECT_EQ(si.nPos, 0);
    EXPECT_EQ(Check(doc), "");
}

TEST_F(ViewTest, MovingBelowTheLastRowScrollsOneRow) {
    TestDoc doc(Lines(25));
    Show(doc, 240, 160);
    HandleSetFocus(&doc.d);
    MoveCaret(doc, 10, 0);
    PlaceCaret(&doc.d, &doc.d.caret, &doc.d.top);
    EXPECT_FALSE(doc.d.caret.flags & CaretInView);
    EnsureCaretVisible(&doc.d, &doc.d.caret, &doc.d.top);
    EXPECT_EQ(doc.d.top.lineIndex, 1u);
    EXPECT_EQ(doc.d.top.line, doc.Row(1));
    EXPECT_EQ(doc.d.vScrollPos, 1u);
    EXPECT_TRUE(doc.d.caret.flags & CaretInView);
    EXPECT_EQ(CaretPos().y, 9 * 16);
    EXPECT_EQ(Check(doc), "");

    MoveCaret(doc, 0, 0);
    EnsureCaretVisible(&doc.d, &doc.d.caret, &doc.d.top);
    EXPECT_EQ(doc.d.top.lineIndex, 0u);
    // Row 40 is cut to the last row, 24, although vScrollMax for 25 rows is only 15.
    EXPECT_EQ(ScrollToLine(&doc.d, &doc.d.caret, &doc.d.top, 40), 24);
    EXPECT_EQ(doc.d.top.lineIndex, 24u);
    EXPECT_EQ(doc.d.top.realLineIndex, 24u);
    EXPECT_EQ(Check(doc), "");
}

TEST_F(ViewTest, ACaretScrolledOutIsParkedUntilShownAgain) {
    UseMono({.charWidth = 10});
    editorState.leftIndent = 8;
    TestDoc doc(std::string(100, 'x'));
    Show(doc, 240, 160);
    HandleSetFocus(&doc.d);
    MoveCaret(doc, 0, 50);
    PlaceCaret(&doc.d, &doc.d.caret, &doc.d.top);
    EXPECT_FALSE(doc.d.caret.flags & CaretInView);
    EXPECT_EQ(CaretPos().x, -10);
    EXPECT_EQ(CaretPos().y, 0);

    // The caret lies at 500 + 8 = 508. After 67 steps of 4 pixels it would stand at 240, just
    // outside the window; 68 bring it to 236.
    EnsureCaretVisible(&doc.d, &doc.d.caret, &doc.d.top);
    EXPECT_EQ(doc.d.hScrollPos, 68); // the caret ends just inside the right edge
    EXPECT_TRUE(doc.d.caret.flags & CaretInView);
    EXPECT_EQ(CaretPos().x, 500 + 8 - 4 * 68);

    MoveCaret(doc, 0, 2);
    EnsureCaretVisible(&doc.d, &doc.d.caret, &doc.d.top);
    EXPECT_EQ(doc.d.hScrollPos, 7); // at the left edge, the indent scrolled out with it
    EXPECT_EQ(CaretPos().x, 20 + 8 - 28);
    EXPECT_EQ(Check(doc), "");

    HandleKillFocus(&doc.d);
    EXPECT_EQ(doc.d.caret.flags & (CaretExists | CaretInView), 0);
}

TEST_F(ViewTest, TextShorterThanTheViewScrollsBackUp) {
    {
        TestDoc doc(Lines(25));
        Show(doc, 240, 160);
        ScrollToLine(&doc.d, &doc.d.caret, &doc.d.top, 15);
        std::uint32_t freed = 0;
        ASSERT_EQ(DeleteRange(doc.Row(16), 0, doc.Row(24), 0, &freed), ErrNone);
        doc.d.displayLineCount -= freed;
        // The row count must be corrected before this call. The result is the distance top moved,
        // from 15 to 8.
        EXPECT_EQ(UpdateScrollBars(&doc.d, &doc.d.caret, &doc.d.top), -7);
        EXPECT_EQ(doc.d.top.lineIndex, 8u);
        EXPECT_EQ(Check(doc), "");
    }
    TestDoc doc(Lines(25));
    Show(doc, 240, 160);
    ScrollToLine(&doc.d, &doc.d.caret, &doc.d.top, 3);
    std::uint32_t freed = 0;
    ASSERT_EQ(DeleteRange(doc.Row(5), 0, doc.Row(24), 0, &freed), ErrNone);
    doc.d.displayLineCount -= freed;
    // Only 6 rows are left for a view of 10, so top returns from row 3 to the first.
    EXPECT_EQ(UpdateScrollBars(&doc.d, &doc.d.caret, &doc.d.top), -3);
    EXPECT_EQ(doc.d.top.lineIndex, 0u);
    EXPECT_EQ(doc.d.vScrollMax, 0u);
    EXPECT_EQ(Check(doc), "");
}

// When armed, HandleSize takes the old 200 by 300 area out of the update region, leaving a strip
// 40 wide at the right and one 20 high at the bottom. Once both are validated nothing may remain;
// when off, the rest still waits for painting.
TEST_F(ViewTest, PartialRepaintLeavesOnlyTheUncoveredStrips) {
    for (PartialRepaint mode : {PartialRepaintArmed, PartialRepaintOff}) {
        SCOPED_TRACE(mode);
        TestDoc doc("text");
        Show(doc, 200, 300);
        editorState.partialRepaint = mode;
        InvalidateRect(window, nullptr, FALSE);
        HandleSize(&doc.d, 240, 320, nullptr);
        EXPECT_EQ(editorState.partialRepaint,
                  mode == PartialRepaintArmed ? PartialRepaintUsed : PartialRepaintOff);
        RECT right{200, 0, 240, 320}, bottom{0, 300, 240, 320};
        ValidateRect(window, &right);
        ValidateRect(window, &bottom);
        RECT rest{};
        EXPECT_EQ(GetUpdateRect(window, &rest, FALSE) != 0, mode == PartialRepaintOff);
        ValidateRect(window, nullptr);
    }
}

TEST_F(ViewTest, CaretLineRowsAreRepaintedWhenTheyHaveTheirOwnColour) {
    std::vector<RECT> painted;
    editorState.window = CreateProbe(WS_VISIBLE, {0, 0, 240, 320}, nullptr,
                                     [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                         if (msg != WM_PAINT) return DefWindowProcW(h, msg, w, l);
                                         PAINTSTRUCT ps;
                                         BeginPaint(h, &ps);
                                         painted.push_back(ps.rcPaint);
                                         EndPaint(h, &ps);
                                         return 0;
                                     });
    TestDoc doc("ab\nabcdefgh\nxy", true);
    Show(doc, 24, 160);
    ASSERT_EQ(doc.Layout(), "ab/abc|def|gh/xy");
    Pump();
    painted.clear();
    LinePosition p{doc.Row(2), 2, 1};
    InvalidateRealLine(&doc.d, &doc.d.top, &p);
    EXPECT_TRUE(painted.empty()) << "same colours: nothing to repaint";

    editorState.caretLineTextColor = RGB(200, 0, 0);
    InvalidateRealLine(&doc.d, &doc.d.top, &p);
    // The RealLine covers rows 1 to 3, so pixels 16 to 64 are repainted although p names only the
    // middle row. No Pump is needed, as the painting happens within the call.
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].top, 16);
    EXPECT_EQ(painted[0].bottom, 64);
    EXPECT_EQ(painted[0].right, 24);

    ScrollToLine(&doc.d, &doc.d.caret, &doc.d.top, 4); // the RealLine is above the view now
    painted.clear();
    InvalidateRealLine(&doc.d, &doc.d.top, &p);
    EXPECT_TRUE(painted.empty());
}

TEST_F(ViewTest, WrapOffAndOnAgainKeepsRowsAndCaret) {
    TestDoc doc("first line here\nthe quick brown fox jumps\nlast", true);
    Show(doc, 64, 160);
    std::string wrapped = doc.Layout();
    ASSERT_EQ(wrapped, "first |line |here/the |quick |brown |fox |jumps/last");
    MoveCaret(doc, 5, 12); // "brown" on the second RealLine
    doc.d.selection = Selection{LinePosition{doc.Row(3), 3, 1}, doc.d.caret.at, 2, 12, 1};
    ASSERT_EQ(Check(doc), "");

    // Unwrapping removes the rows that caret and selection point at, so both must move to a row
    // that remains, here from 5 to 1 for the caret. Offsets count from the start of the RealLine
    // and stay the same in both directions.
    WordWrapOff(&doc.d);
    EXPECT_EQ(doc.Layout(), "first line here/the quick brown fox jumps/last");
    EXPECT_EQ(doc.d.caret.offset, 12u);
    EXPECT_EQ(doc.d.caret.at.realLineIndex, 1u);
    EXPECT_EQ(doc.d.caret.at.lineIndex, 1u);
    EXPECT_EQ(doc.d.selection.anchor.lineIndex, 1u);
    EXPECT_EQ(Check(doc), "");

    WordWrapOn(&doc.d, nullptr);
    EXPECT_EQ(doc.Layout(), wrapped);
    EXPECT_EQ(doc.d.caret.offset, 12u);
    EXPECT_EQ(doc.d.caret.at.lineIndex, 5u);
    EXPECT_EQ(doc.d.caret.at.line, doc.Row(5));
    EXPECT_EQ(doc.d.selection.anchor.line, doc.Row(3));
    EXPECT_EQ(Check(doc), "");
}

TEST_F(ViewTest, ResizingRelaysOutAndKeepsEveryPlace) {
    TestDoc doc("first line here\nthe quick brown fox jumps\nlast", true);
    Show(doc, 64, 48); // 3 visible rows
    // Offset 20 is the end of row 6 and also the start of jumps, so the caret begins on a wrap
    // boundary. The widths then go up and down, the last one narrower than a word.
    MoveCaret(doc, 6, 20);
    ScrollToLine(&doc.d, &doc.d.caret, &doc.d.top, 4);
    ASSERT_EQ(Check(doc), "");
    for (int width : {160, 40, 300, 64, 8}) {
        SCOPED_TRACE(width);
        HandleSize(&doc.d, width, 48, nullptr);
        EXPECT_EQ(doc.d.caret.offset, 20u);
        EXPECT_EQ(doc.d.caret.at.realLineIndex, 1u);
        EXPECT_EQ(Check(doc), "");
    }
}

TEST_F(ViewTest, MetricsChangeRewrapsEverything) {
    TestDoc doc("the quick brown fox", true);
    Show(doc, 64, 160);
    EXPECT_EQ(doc.Layout(), "the |quick |brown |fox");
    UseMono({.charWidth = 4});
    // UseMono changes only the font and the metrics, so the rows keep their old cuts until this
    // call.
    RelayoutForMetrics(&doc.d, nullptr);
    EXPECT_EQ(doc.Layout(), "the quick |brown fox");
    EXPECT_EQ(Check(doc), "");

    TestDoc flat("ab\nabcd");
    Show(flat, 64, 160);
    UseMono({.charWidth = 20});
    RelayoutForMetrics(&flat.d, nullptr);
    // The widest line is abcd, 4 characters of 20 pixels; it measured 16 when Show ran.
    EXPECT_EQ(flat.d.widestWidth, 80u);
    EXPECT_EQ(flat.d.widestIndex, 1);
    EXPECT_EQ(Check(flat), "");
}

} // namespace
} // namespace wf::test
