// The Selection made by Shift with the keys, by taps, drags and double taps, select all, and the
// rectangle repainted when it changes.
#include "editing/selection.h"
#include "support/editor_fixture.h"

#include <string>

namespace wf::test {
namespace {

// Drives the editor with simulated keys and stylus events, then compares the Selection, the caret
// and the scroll position with expected values; the repaint test calls SelectionChangeRect
// directly instead. Each test loads its text, acts on it and reads the state back through
// Selected, which prints the range in text order whichever end the caret is on. Expected offsets
// and rectangles rely on a grid of 8 by 16 pixel cells, which Cell uses to aim the stylus. Where
// Check is called, it must return an empty string.
class SelectionTest : public EditorTest {
protected:
    // The selected range in text order as (row, offset) pairs, or "none".
    std::string Selected() const {
        // Only the active flag decides this, so an active Selection that holds no characters still
        // prints as a range.
        if (!Sel().active) return "none";
        LinePosition a, b;
        std::uint32_t ao, bo;
        OrderSelection(&Sel(), &a, &b, &ao, &bo);
        // Offsets count from the start of the real line, not of the display row, so the two sides
        // of a wrap point print the same offset on different rows.
        return std::to_string(a.lineIndex) + ":" + std::to_string(ao) + "-" +
               std::to_string(b.lineIndex) + ":" + std::to_string(bo);
    }
    // Shift goes down once around all the keys and is up again on return, so a second call presses
    // it anew over whatever Selection the first one left.
    void ShiftKeys(std::initializer_list<UINT> keys) {
        device::KeyDown(VK_SHIFT);
        for (UINT k : keys)
            device::Key(k);
        device::KeyUp(VK_SHIFT);
        Pump();
    }
    POINT Cell(std::uint32_t row, std::uint32_t column) const {
        // The point lies 2 pixels into the 8-pixel column, nearer its left edge, so a tap lands
        // before that character: Cell(0, 1) is x 10, y 8 and gives offset 1. Rows count from the
        // top of the view, so they match line indexes only while it is not scrolled.
        return POINT{static_cast<LONG>(column) * 8 + 2, static_cast<LONG>(row) * 16 + 8};
    }
};

TEST_F(SelectionTest, ShiftWithArrowsSelectsAndAPlainArrowDrops) {
    SetText(u"abcdef\r\nghij");
    ShiftKeys({VK_RIGHT, VK_RIGHT, VK_RIGHT});
    EXPECT_EQ(Selected(), "0:0-0:3");
    EXPECT_EQ(Check(), "");
    // Shift again while a Selection exists keeps its anchor.
    ShiftKeys({VK_RIGHT, VK_DOWN});
    EXPECT_EQ(Selected(), "0:0-1:4");
    // Up returns to 0:4, four Lefts reach the anchor at 0:0, and the fifth finds no more text. A
    // caret back on its anchor leaves no Selection.
    ShiftKeys({VK_UP, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT});
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(Caret().offset, 0u);
    ShiftKeys({VK_END});
    EXPECT_EQ(Selected(), "0:0-0:6");
    // The caret is at 0:6, the end of the row, so a plain Right both drops the Selection and
    // crosses the line break to 1:0.
    Key(VK_RIGHT);
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(Caret().at.lineIndex, 1u);
    EXPECT_EQ(Caret().offset, 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(SelectionTest, ASelectionOverAWrapBoundaryIsActiveWithoutCharacters) {
    SetWordWrap(true);
    SetText(u"one two three four five six seven eight");
    ASSERT_EQ(Layout(), "one two three four five six |seven eight");
    Key(VK_END);
    // The first row holds 28 characters, so End leaves the caret at 0:28 and Right takes it to
    // 1:28, the same place in the text shown on the next row.
    ShiftKeys({VK_RIGHT});
    EXPECT_EQ(Selected(), "0:28-1:28");
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    EXPECT_EQ(Check(), "");
    // It holds no character: Delete drops it and removes the character after the caret.
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"one two three four five six even eight");
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 0);
    EXPECT_EQ(Check(), "");
}

TEST_F(SelectionTest, SelectAllSelectsEverythingAndNothingInAnEmptyDocument) {
    KeyWith(VK_CONTROL, 'A');
    EXPECT_EQ(Selected(), "none");
    SetText(u"ab\r\ncde\r\n");
    KeyWith(VK_CONTROL, 'A');
    // The text ends with a line break, so the range runs to offset 0 of an empty third row.
    EXPECT_EQ(Selected(), "0:0-2:0");
    EXPECT_EQ(Caret().offset, 0u);
    SetText(u"ab\r\ncde");
    Send(EDM_SELECT_ALL);
    EXPECT_EQ(Selected(), "0:0-1:3");
    EXPECT_EQ(Check(), "");
}

TEST_F(SelectionTest, TapsPlaceTheCaretAndWithShiftExtendTheSelection) {
    SetText(u"abcdef\r\nghij");
    Tap(Cell(0, 1).x, Cell(0, 1).y);
    EXPECT_EQ(Caret().offset, 1u);
    device::KeyDown(VK_SHIFT);
    Pump();
    Tap(Cell(1, 2).x, Cell(1, 2).y);
    device::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Selected(), "0:1-1:2");
    Tap(Cell(0, 4).x, Cell(0, 4).y);
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(Caret().offset, 4u);
    EXPECT_EQ(Check(), "");
}

TEST_F(SelectionTest, ADragSelectsByCharacters) {
    SetText(u"abcdef\r\nghij");
    Drag(Cell(0, 1), Cell(1, 3));
    EXPECT_EQ(Selected(), "0:1-1:3");
    // This drag runs backwards and starts inside the old Selection: it must set a new anchor at
    // 1:2 rather than extend the old range.
    Drag(Cell(1, 2), Cell(0, 0));
    EXPECT_EQ(Selected(), "0:0-1:2");
    EXPECT_EQ(Check(), "");
}

// Characters between break symbols form a word, and a break symbol is selected alone: column 5
// lies in "two", offsets 4 to 7, while column 3 is the space from 3 to 4. Right of the text the
// last character decides, giving "three" in one case and just the comma in another. The caret ends
// up behind the selected part.
TEST_F(SelectionTest, ADoubleTapSelectsAWordOrOneDelimiter) {
    SetBreakSymbols(u" ,");
    struct Case {
        const char16_t* text;
        std::uint32_t column; // tapped; beyond the text means right of it
        const char* selected;
        std::uint32_t caret;
    } cases[] = {
        {u"one two, three", 5, "0:4-0:7", 7},
        {u"one two, three", 3, "0:3-0:4", 4},
        {u"one two, three", 20, "0:9-0:14", 14},
        {u"abc,", 20, "0:3-0:4", 4},
        {u"", 0, "none", 0},
        {u"abc def", 0, "0:0-0:3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        SetText(c.text);
        // Lets enough time pass that the first tap here does not pair with the taps of the
        // previous case.
        Advance(1000);
        DoubleTap(Cell(0, c.column).x, Cell(0, c.column).y);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Caret().offset, c.caret);
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(SelectionTest, WithoutBreakSymbolsADoubleTapSelectsTheWholeLine) {
    SetText(u"one two, three\r\nnext");
    DoubleTap(Cell(0, 5).x, Cell(0, 5).y);
    EXPECT_EQ(Selected(), "0:0-0:14");
}

TEST_F(SelectionTest, ADragAfterADoubleTapExtendsByWholeWords) {
    SetBreakSymbols(u" ");
    SetText(u"one two three four");
    Tap(Cell(0, 5).x, Cell(0, 5).y);
    Advance(100);
    // The stylus goes down again on "two" (a double tap) and moves into "three" and back.
    StylusDown(Cell(0, 5));
    StylusMove(Cell(0, 5));
    EXPECT_EQ(Selected(), "0:4-0:7");
    StylusMove(Cell(0, 10));
    EXPECT_EQ(Selected(), "0:4-0:13");
    // Left of the starting word the anchor stays at 4, the start of "two", so the range becomes
    // "one" with its space and "two" itself drops out.
    StylusMove(Cell(0, 1));
    EXPECT_EQ(Selected(), "0:0-0:4");
    StylusUp(Cell(0, 1));
    EXPECT_EQ(editorState.stylusMode, 0);
    EXPECT_EQ(Check(), "");
}

TEST_F(SelectionTest, KeysAreIgnoredWhileTheStylusIsDown) {
    SetText(u"abcdef");
    StylusDown(Cell(0, 2));
    StylusMove(Cell(0, 3));
    Key(VK_RIGHT);
    Key(VK_END);
    EXPECT_EQ(Caret().offset, 3u);
    StylusUp(Cell(0, 3));
    Key(VK_RIGHT);
    EXPECT_EQ(Caret().offset, 4u);
}

// Each move below or above the window scrolls by two rows, even when the point repeats: the top
// goes 0, 2, 4, then 2, 0, and stays at 0. The x of 10 keeps the caret at offset 1, so the final
// range runs from 0:1 to the anchor at 2:1.
TEST_F(SelectionTest, DraggingOutOfTheWindowScrollsTheView) {
    std::u16string text;
    for (int i = 0; i < 60; ++i)
        text += u"row\r\n";
    SetText(text);
    StylusDown(Cell(2, 1));
    StylusMove(POINT{10, Doc()->clientHeight + 30});
    EXPECT_EQ(Top().lineIndex, 2u);
    StylusMove(POINT{10, Doc()->clientHeight + 30});
    EXPECT_EQ(Top().lineIndex, 4u);
    EXPECT_EQ(Caret().at.lineIndex, Top().lineIndex + Doc()->visibleLineCount);
    StylusMove(POINT{10, -5});
    EXPECT_EQ(Top().lineIndex, 2u);
    EXPECT_EQ(Caret().at.lineIndex, 2u);
    StylusMove(POINT{10, -5});
    StylusMove(POINT{10, -5});
    EXPECT_EQ(Top().lineIndex, 0u);
    StylusUp(POINT{10, -5});
    EXPECT_EQ(Selected(), "0:1-2:1");
    EXPECT_EQ(Check(), "");
}

TEST_F(SelectionTest, ShiftKeepsWorkingWhenTheTextChangedUnderAnUnusedAnchor) {
    SetText(u"a\r\nb\r\nc\r\nd\r\ne\r\nf");
    PutCaret(5, 1);
    device::KeyDown(VK_SHIFT);
    Pump();
    // The anchor was set on row 5; the text is replaced while Shift stays down.
    SetText(u"xyz");
    // Row 5 no longer exists, so the Selection must start from the caret's place in the new text,
    // 0:0, and not from the anchor set when Shift went down.
    Key(VK_RIGHT);
    device::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Selected(), "0:0-0:1");
    EXPECT_EQ(Check(), "");
}

// The rectangle repainted for a change of the Selection, on "abcdefgh" / "ijklmnop" with the
// 8-pixel font: x of offset k is 8k.
TEST_F(SelectionTest, OnlyTheChangedPartIsRepainted) {
    SetText(u"abcdefgh\r\nijklmnop\r\nqrst");
    const LinePosition row0 = Top();
    LinePosition row1{row0.line->next, 1, 1};
    const int width = Doc()->clientWidth;
    auto sel = [&](bool active, const LinePosition& a, std::uint32_t ao, const LinePosition& e,
                   std::uint32_t eo) {
        // The first pair is the anchor and the second the moving end; they need not be in text
        // order, as the case that crosses the anchor shows.
        return Selection{a, e, ao, eo, static_cast<std::uint8_t>(active)};
    };
    struct Case {
        const char* name;
        Selection before, after;
        int result;
        RECT rect;
    } cases[] = {
        {"unchanged", sel(true, row0, 2, row0, 4), sel(true, row0, 2, row0, 4), 0, {}},
        {"extended on a row",
         sel(true, row0, 2, row0, 4),
         sel(true, row0, 2, row0, 5),
         1,
         {24, 0, 56, 16}},
        {"extended to the end of the row",
         sel(true, row0, 2, row0, 4),
         sel(true, row0, 2, row0, 8),
         1,
         {24, 0, 64, 16}},
        {"to the next row",
         sel(true, row0, 2, row0, 4),
         sel(true, row0, 2, row1, 3),
         1,
         {0, 0, width, 32}},
        {"over the anchor",
         sel(true, row0, 4, row0, 6),
         sel(true, row0, 4, row0, 2),
         1,
         {8, 0, 64, 16}},
        {"appeared", sel(false, row0, 2, row0, 2), sel(true, row0, 2, row0, 4), 1, {15, 0, 33, 16}},
        {"disappeared over rows",
         sel(true, row0, 2, row1, 4),
         sel(false, row0, 2, row1, 4),
         1,
         {0, 0, width, 32}},
        {"both ends moved",
         sel(true, row0, 1, row0, 2),
         sel(true, row0, 3, row0, 5),
         1,
         {0, 0, width, Doc()->clientHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messageBoxes.clear();
        SaveSelection(&c.before);
        RECT r{};
        // Compares the new Selection with the one just saved. When one end moves within a row, the
        // rectangle spans the old and new offsets with 8 pixels added on the left and 16 on the
        // right: 4 to 5 gives 32 - 8 = 24 and 40 + 16 = 56. At the row's end, offset 8, the right
        // edge stays at 64. A change over several rows takes their full width.
        EXPECT_EQ(SelectionChangeRect(&c.after, Doc(), &Top(), &r, nullptr), c.result);
        if (c.result) {
            EXPECT_EQ(r.left, c.rect.left);
            EXPECT_EQ(r.top, c.rect.top);
            EXPECT_EQ(r.right, c.rect.right);
            EXPECT_EQ(r.bottom, c.rect.bottom);
        }
        // A change that moves both ends raises one message box and repaints the whole client area;
        // the list is cleared for each case so that the count is its own.
        EXPECT_EQ(messageBoxes.size(), std::string(c.name) == "both ends moved" ? 1u : 0u);
    }
}

} // namespace
} // namespace wf::test
