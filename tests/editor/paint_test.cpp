// Painting the editor window: text, tabs, hidden blanks, selection and caret-line colours, the
// background around the text, horizontal scrolling, and painting failures. The synthetic font
// draws each character as a box inside its 8 x 16 cell: the cell's top rows always show its
// background, the box's left edge (x + 1, y + 8) the text colour for letters.
#include "platform/faults.h"
#include "platform/testfaces.h"
#include "support/editor_fixture.h"
#include "text/layout.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace wf::test {
namespace {

constexpr COLORREF kText = RGB(200, 0, 0);
constexpr COLORREF kCaretLine = RGB(0, 150, 0);
constexpr COLORREF kBackground = RGB(255, 255, 200);
constexpr COLORREF kSelection = RGB(0, 0, 160);
constexpr COLORREF kSelectedText = RGB(255, 255, 0);

// The screen's 0x00RRGGBB for a COLORREF 0x00BBGGRR.
constexpr std::uint32_t Screen(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class PaintTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ViewSettings s{};
        s.textColor = kText;
        s.caretLineTextColor = kText;
        s.backgroundColor = kBackground;
        s.selectionColor = kSelection;
        s.selectedTextColor = kSelectedText;
        s.tabSize = 4;
        SetView(s, ViewTextColor | ViewCaretLineTextColor | ViewBackgroundColor |
                       ViewSelectionColor | ViewSelectedTextColor | ViewTabSize);
    }
    int CellX(std::uint32_t column) const {
        return editorState.leftIndent + static_cast<int>(column) * 8 - 4 * Doc()->hScrollPos;
    }
    // The background and the text colour shown in the cell of `column` on visible row `row`.
    std::uint32_t CellBack(std::uint32_t column, int row) {
        return Pixel(CellX(column) + 3, row * 16 + 1);
    }
    std::uint32_t CellInk(std::uint32_t column, int row) {
        return Pixel(CellX(column) + 1, row * 16 + 8);
    }
    void Select(int real, int from, int to) {
        DocumentPosition p{};
        p.realLine = real;
        p.realOffset = from;
        Send(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByRealLine);
        device::KeyDown(VK_SHIFT);
        p.realOffset = to;
        Pump();
        Send(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByRealLine);
        device::KeyUp(VK_SHIFT);
        Pump();
    }
};

TEST_F(PaintTest, TextTabsAndTheBackgroundAroundThem) {
    SetText(u"ab\tcd\r\nxy");
    EXPECT_EQ(CellInk(0, 0), Screen(kText));
    EXPECT_EQ(CellInk(1, 0), Screen(kText));
    // The tab is tabSize spaces: four empty cells of background.
    for (std::uint32_t col = 2; col < 6; ++col) {
        EXPECT_EQ(CellBack(col, 0), Screen(kBackground)) << col;
        EXPECT_EQ(CellInk(col, 0), Screen(kBackground)) << col;
    }
    EXPECT_EQ(CellInk(6, 0), Screen(kText));
    EXPECT_EQ(CellInk(7, 0), Screen(kText));
    // Right of the text and below the last row.
    EXPECT_EQ(Pixel(CellX(8) + 1, 8), Screen(kBackground));
    EXPECT_EQ(Pixel(150, 8), Screen(kBackground));
    EXPECT_EQ(Pixel(10, 2 * 16 + 8), Screen(kBackground));
    EXPECT_EQ(Pixel(Doc()->clientWidth - 1, Doc()->clientHeight - 1), Screen(kBackground));
}

TEST_F(PaintTest, TheSelectionColoursCoverExactlyTheSelectedCells) {
    SetText(u"abcdef\r\nghij");
    Select(0, 2, 4);
    ASSERT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    for (std::uint32_t col = 0; col < 6; ++col) {
        const bool selected = col == 2 || col == 3;
        EXPECT_EQ(CellBack(col, 0), Screen(selected ? kSelection : kBackground)) << col;
        EXPECT_EQ(CellInk(col, 0), Screen(selected ? kSelectedText : kText)) << col;
    }
    // Across a line break: the rest of the first line and the start of the second, but never
    // the empty space after a row's end.
    Select(0, 4, 6);
    device::KeyDown(VK_SHIFT);
    Key(VK_DOWN);
    device::KeyUp(VK_SHIFT);
    Pump();
    ASSERT_EQ(Caret().at.lineIndex, 1u);
    ASSERT_EQ(Caret().offset, 4u);
    EXPECT_EQ(CellBack(3, 0), Screen(kBackground));
    EXPECT_EQ(CellBack(4, 0), Screen(kSelection));
    EXPECT_EQ(CellBack(5, 0), Screen(kSelection));
    EXPECT_EQ(CellBack(6, 0), Screen(kBackground));
    for (std::uint32_t col = 0; col < 4; ++col)
        EXPECT_EQ(CellBack(col, 1), Screen(kSelection)) << col;
    EXPECT_EQ(CellBack(4, 1), Screen(kBackground));
}

TEST_F(PaintTest, ASelectedTabIsDrawnSelectedAndOneAtTheSelectionsEndIsNot) {
    SetText(u"a\tb");
    Select(0, 1, 3);
    for (std::uint32_t col = 1; col < 5; ++col)
        EXPECT_EQ(CellBack(col, 0), Screen(kSelection)) << col;
    EXPECT_EQ(CellBack(0, 0), Screen(kBackground));
    EXPECT_EQ(CellInk(5, 0), Screen(kSelectedText));
    Key(VK_HOME);
    Select(0, 0, 1);
    EXPECT_EQ(CellBack(0, 0), Screen(kSelection));
    for (std::uint32_t col = 1; col < 5; ++col)
        EXPECT_EQ(CellBack(col, 0), Screen(kBackground)) << col;
}

TEST_F(PaintTest, EveryRowOfTheCaretsRealLineHasTheCaretLineColour) {
    ViewSettings s{};
    s.caretLineTextColor = kCaretLine;
    SetView(s, ViewCaretLineTextColor);
    SetWordWrap(true);
    SetText(u"abcdefghi abcdefghi abcdefghij klm\r\nnext");
    ASSERT_EQ(Layout(), "abcdefghi abcdefghi abcdefghij|~klm/next");
    EXPECT_EQ(CellInk(0, 0), Screen(kCaretLine));
    // The continuation row is drawn from its second character (the hidden blank draws nothing)
    // at the row's left edge.
    EXPECT_EQ(CellInk(0, 1), Screen(kCaretLine));
    EXPECT_EQ(CellInk(2, 1), Screen(kCaretLine));
    EXPECT_EQ(CellInk(3, 1), Screen(kBackground));
    EXPECT_EQ(CellInk(0, 2), Screen(kText));
    // Moving to the other RealLine repaints both.
    Key(VK_DOWN);
    Key(VK_DOWN);
    ASSERT_EQ(Caret().at.realLineIndex, 1u);
    EXPECT_EQ(CellInk(0, 0), Screen(kText));
    EXPECT_EQ(CellInk(0, 1), Screen(kText));
    EXPECT_EQ(CellInk(0, 2), Screen(kCaretLine));
}

TEST_F(PaintTest, ScrolledSidewaysTheFirstCharacterIsCutAtItsTrueX) {
    SetText(u"H" + std::u16string(60, u'x'));
    ASSERT_GT(Doc()->hScrollMax, 1);
    Send(WM_HSCROLL, SB_LINERIGHT);
    ASSERT_EQ(Doc()->hScrollPos, 1);
    // "H" starts 4 pixels left of the window: only the right edge of its box (x + 6) shows.
    EXPECT_EQ(Pixel(2, 8), Screen(kText));
    EXPECT_EQ(Pixel(1, 8), Screen(kBackground));
    EXPECT_EQ(Pixel(0, 8), Screen(kBackground));
    EXPECT_EQ(CellInk(1, 0), Screen(kText));
    EXPECT_EQ(Pixel(CellX(1) - 1, 8), Screen(kBackground));
    // The same picture as painting from scratch.
    std::vector<std::uint32_t> scrolled;
    for (int x = 0; x < Doc()->clientWidth; ++x)
        scrolled.push_back(Pixel(x, 8));
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    for (int x = 0; x < Doc()->clientWidth; ++x)
        EXPECT_EQ(Pixel(x, 8), scrolled[static_cast<std::size_t>(x)]) << x;
}

TEST_F(PaintTest, ALeftIndentIsBackgroundAndScrollsAway) {
    ViewSettings s{};
    s.leftIndent = 12;
    SetView(s, ViewLeftIndent);
    SetText(u"H" + std::u16string(60, u'x'));
    EXPECT_EQ(Pixel(5, 8), Screen(kBackground));
    EXPECT_EQ(Pixel(12 + 1, 8), Screen(kText));
    Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4));
    ASSERT_EQ(Doc()->hScrollPos, 4);
    EXPECT_EQ(Pixel(12 + 1 - 16 + 8, 8), Screen(kText)); // the second character
}

// A long row that is not the caret's is measured only as far as it shows when it starts in
// the window; it must look as it does drawn from the caret's edges of the whole row.
TEST_F(PaintTest, ALongRowLooksTheSameMeasuredAsFarAsItShows) {
    std::mt19937 rng(29);
    const std::u16string pieces[] = {u"word", u"mmm",          u"il",        u" ",
                                     u"\t",   u"\u0416\u044F", u"\U0001F600"};
    LOGFONTW lf{};
    std::copy_n(ce::testfaces::kSansFace,
                std::char_traits<char16_t>::length(ce::testfaces::kSansFace), lf.lfFaceName);
    const HFONT sans = CreateFontIndirectW(&lf);
    Send(WM_KILLFOCUS); // no caret in the pictures
    auto rowPixels = [&](int row) {
        InvalidateRect(editor, nullptr, FALSE);
        Pump();
        std::vector<std::uint32_t> out;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 0; x < Doc()->clientWidth; ++x)
                out.push_back(Pixel(x, y));
        return out;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        if (round % 2) {
            ViewSettings v{};
            v.font = sans;
            SetView(v, ViewFont);
        } else {
            SetFont({});
        }
        ViewSettings v{};
        v.leftIndent = round % 3 == 0 ? 5 : 0;
        SetView(v, ViewLeftIndent);
        std::u16string text;
        for (int line = 0; line < 3; ++line) {
            std::u16string l;
            while (l.size() < 1000 + rng() % 3000)
                l += pieces[rng() % std::size(pieces)];
            text += l + (line < 2 ? u"\r\n" : u"");
        }
        SetText(text);
        PutCaret(2, 0);
        const std::vector<std::uint32_t> rows[] = {rowPixels(0), rowPixels(1)};
        for (int row = 0; row < 2; ++row) {
            PutCaret(row, 0); // now drawn from the caret's edges
            EXPECT_TRUE(rowPixels(row) == rows[row]) << "row " << row;
        }
    }
    SetFont({});
    DeleteObject(sans);
}

TEST_F(PaintTest, ARowThatCannotBePaintedLeavesTheTextAndShowsOneMessage) {
    SetText(u"first\r\nsecond\r\nthird");
    Doc()->modified = 1;
    // The rows other than the caret's need the shared measuring buffer; it cannot be had.
    LocalFree(editorState.positionBuffer);
    editorState.positionBuffer = nullptr;
    editorState.positionBufferCapacity = 0;
    faults::FailFrom(faults::Point::Alloc, 1);
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0], u"Memory allocation error!");
    EXPECT_EQ(CellInk(0, 0), Screen(kText));
    EXPECT_EQ(CellInk(0, 1), Screen(kBackground));
    EXPECT_EQ(CellInk(0, 2), Screen(kBackground));
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(editor, &pending, FALSE));
    // Nothing of the Document is lost.
    EXPECT_EQ(Text(), u"first\r\nsecond\r\nthird");
    EXPECT_EQ(Doc()->modified, 1);
    EXPECT_EQ(Check(), "");
    // While it lasts, further passes do not show the box again.
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    EXPECT_EQ(messageBoxes.size(), 1u);
    // Once memory is back, everything is painted; a new failure is reported again.
    faults::Reset();
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    EXPECT_EQ(CellInk(0, 2), Screen(kText));
    LocalFree(editorState.positionBuffer);
    editorState.positionBuffer = nullptr;
    editorState.positionBufferCapacity = 0;
    faults::FailFrom(faults::Point::Alloc, 1);
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    EXPECT_EQ(messageBoxes.size(), 2u);
}

TEST_F(PaintTest, PenOrBrushFailuresAreShownOnceAndDoNotRepeatThePaint) {
    SetText(u"text");
    faults::FailFrom(faults::Point::GdiObject, 1);
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0], u"Cannot create pen!");
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(editor, &pending, FALSE));

    faults::Reset();
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    faults::FailNth(faults::Point::GdiObject, 2); // the pen is made, the brush is not
    InvalidateRect(editor, nullptr, FALSE);
    Pump();
    ASSERT_EQ(messageBoxes.size(), 2u);
    EXPECT_EQ(messageBoxes[1], u"Cannot create brush!");
    EXPECT_FALSE(GetUpdateRect(editor, &pending, FALSE));
}

} // namespace
} // namespace wf::test
