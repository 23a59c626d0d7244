// Undo and redo through Ctrl+Z, Ctrl+Y and the editor's messages.
#include "edit_test.h"

#include "text/selection_span.h"
#include "text/undo.h"

namespace wf::test {
namespace {

// Drives an edit window through typed keys and undo and redo calls, then compares text, caret and
// selection with the state each step should restore. Undo and Redo return 1 when a step was
// replayed and 0 when it was not, and CanUndo and CanRedo show on which side of the current place
// steps remain. The replace-all tests write their record by hand: begin, add the places in text
// order, commit. Check returns an empty string when it finds nothing wrong.
class UndoRedoTest : public EditTest {};

TEST_F(UndoRedoTest, ATypedCharacterIsUndoneAndRedoneWhereItWasTyped) {
    SetText(u"abc\r\ndef");
    CaretTo(0, 1);
    Type(u"x");
    CaretTo(1, 3); // elsewhere
    KeyWith(VK_CONTROL, 'Z');
    EXPECT_EQ(Text(), u"abc\r\ndef");
    EXPECT_EQ(Caret().at.realLineIndex, 0u);
    EXPECT_EQ(Caret().offset, 1u);
    EXPECT_EQ(CanRedo(), 1);
    EXPECT_EQ(CanUndo(), 0); // replaying recorded nothing
    KeyWith(VK_CONTROL, 'Y');
    EXPECT_EQ(Text(), u"axbc\r\ndef");
    EXPECT_EQ(Caret().offset, 2u);
    EXPECT_EQ(CanRedo(), 0);
    EXPECT_EQ(CanUndo(), 1);
    EXPECT_EQ(Check(), "");
}

TEST_F(UndoRedoTest, LineBreaksComeBackWhereTheyWere) {
    SetText(u"abcd\r\nef");
    CaretTo(0, 2);
    Key(VK_RETURN);
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"abcd\r\nef");
    EXPECT_EQ(Redo(), 1);
    EXPECT_EQ(Text(), u"ab\r\ncd\r\nef");
    EXPECT_EQ(Check(), "");

    CaretTo(2, 0);
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"ab\r\ncdef");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"ab\r\ncd\r\nef");
    EXPECT_EQ(Caret().at.realLineIndex, 2u); // where it was before the Backspace
    EXPECT_EQ(Caret().offset, 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(UndoRedoTest, UndoingAPasteRemovesItAndRedoSelectsItAgain) {
    SetText(u"abcd");
    CaretTo(0, 2);
    SetClipboardText(u"12\r\n34");
    KeyWith(VK_CONTROL, 'V');
    ASSERT_EQ(Text(), u"ab12\r\n34cd");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"abcd");
    // Undo leaves no selection behind, so the one seen after the redo must come from the redo
    // itself.
    EXPECT_FALSE(Sel().active);
    EXPECT_EQ(Redo(), 1);
    EXPECT_EQ(Text(), u"ab12\r\n34cd");
    ASSERT_TRUE(Sel().active);
    WCHAR* selected = nullptr;
    Send(EDM_GET_SELECTED_TEXT, reinterpret_cast<ce::WPARAM>(&selected));
    EXPECT_EQ(std::u16string(selected), u"12\r\n34");
    std::free(selected);
    EXPECT_EQ(Check(), "");
}

TEST_F(UndoRedoTest, ASelectionOverThreeLinesComesBackSelected) {
    for (bool wrap : {false, true}) {
        UseColumns(10);
        SetWordWrap(wrap);
        SetText(u"first line\r\nsecond one here\r\nthird line");
        // From offset 6 of "first line" to offset 5 of "third line": what remains is "first " and
        // " line", hence the two spaces in the result.
        SelectRange(0, 6, 2, 5);
        Key(VK_DELETE);
        ASSERT_EQ(Text(), u"first  line");
        EXPECT_EQ(Undo(), 1);
        EXPECT_EQ(Text(), u"first line\r\nsecond one here\r\nthird line");
        ASSERT_TRUE(Sel().active);
        LinePosition first, last;
        std::uint32_t fo, lo;
        // The ends are put in text order first, so the checks hold whichever end the caret is at.
        OrderSelection(&Sel(), &first, &last, &fo, &lo);
        EXPECT_EQ(first.realLineIndex, 0u);
        EXPECT_EQ(fo, 6u);
        EXPECT_EQ(last.realLineIndex, 2u);
        EXPECT_EQ(lo, 5u);
        EXPECT_EQ(Check(), "") << wrap;
        EXPECT_EQ(Redo(), 1);
        EXPECT_EQ(Text(), u"first  line");
        EXPECT_FALSE(Sel().active);
        EXPECT_EQ(Check(), "") << wrap;
        EXPECT_EQ(Undo(), 1); // the record keeps turning over
        EXPECT_EQ(Text(), u"first line\r\nsecond one here\r\nthird line");
        EXPECT_EQ(Check(), "") << wrap;
    }
}

// Replace all records one step with the places of its replacements; undoing it puts the found
// text back from the last place to the first.
TEST_F(UndoRedoTest, AReplaceAllIsReplayedBothWays) {
    for (bool wrap : {false, true}) {
        UseColumns(10);
        SetWordWrap(wrap);
        // What replacing a by "bcd" three times in the first line and once in the second left.
        SetText(u"bcdbcdbcd bcd\r\nxbcd");
        // Offset 13 is the end of the first line (9 + 1 + 3), beyond the 5 characters that the
        // undo leaves there.
        CaretTo(0, 13);
        ASSERT_TRUE(UndoBeginReplaceAll(u"a", u"bcd"));
        for (auto [line, offset] : {std::pair{0u, 0u}, {0u, 3u}, {0u, 6u}, {0u, 10u}, {1u, 1u}})
            UndoAddReplacePosition(line, offset);
        UndoCommit();

        EXPECT_EQ(Undo(), 1);
        EXPECT_EQ(Text(), u"aaa a\r\nxa");
        EXPECT_EQ(Caret().at.realLineIndex, 0u);
        EXPECT_EQ(Caret().offset, 5u); // its offset no longer fits: the end of its row
        EXPECT_EQ(Check(), "") << wrap;
        EXPECT_EQ(Redo(), 1);
        EXPECT_EQ(Text(), u"bcdbcdbcd bcd\r\nxbcd");
        EXPECT_EQ(Check(), "") << wrap;
        EXPECT_EQ(Undo(), 1);
        EXPECT_EQ(Text(), u"aaa a\r\nxa");
        EXPECT_EQ(Send(EDM_GET_MODIFIED, CurrentIndex()), 1);
    }
}

TEST_F(UndoRedoTest, AReplaceAllThatNoLongerFitsTheTextIsNotReplayed) {
    SetText(u"bcd");
    UndoBeginReplaceAll(u"a", u"bcd");
    UndoAddReplacePosition(0, 1); // "cd" is not "bcd"
    UndoCommit();
    // A refused step is not dropped: the text stays and the step can still be undone.
    EXPECT_EQ(Undo(), 0);
    EXPECT_EQ(Text(), u"bcd");
    EXPECT_EQ(CanUndo(), 1);

    UndoBeginReplaceAll(u"a", u"b"); // a replace all that replaced nothing
    UndoCommit();
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"bcd");
}

TEST_F(UndoRedoTest, AReplaceAllThatCannotGrowItsLineChangesNothing) {
    SetText(std::u16string(300, u'a'));
    UndoBeginReplaceAll(u"a", u"bcd"); // as if every a had been replaced, then undone
    // The places count in the replaced text, where each earlier "bcd" takes three characters: the
    // second is at 3, the last at 897.
    for (std::uint32_t k = 0; k < 300; ++k)
        UndoAddReplacePosition(0, 3 * k);
    UndoCommit();
    Doc()->undo.current = 0; // the step is now a redo step
    ce::faults::FailFrom(ce::faults::Point::Alloc, 1);
    // The line must grow from 300 to 900 characters. Without memory the redo returns 0 and stays
    // available, so the same call succeeds after the reset.
    EXPECT_EQ(Redo(), 0);
    ce::faults::Reset();
    EXPECT_EQ(Text(), std::u16string(300, u'a'));
    EXPECT_EQ(CanRedo(), 1);
    EXPECT_EQ(Redo(), 1);
    std::u16string replaced;
    for (int k = 0; k < 300; ++k)
        replaced += u"bcd";
    EXPECT_EQ(Text(), replaced);
    EXPECT_EQ(Check(), "");
}

TEST_F(UndoRedoTest, TwentyStepsAtMost) {
    SetText(u"");
    // These are 25 characters, each a step of its own. With 20 steps kept, the first five letters
    // can no longer be undone.
    Type(u"abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(UndoSteps(), 20);
    EXPECT_EQ(Text(), u"abcde");
    EXPECT_EQ(CanUndo(), 0);
    // Two redos bring back f and g, so Z lands after "abcdefg" while later steps still wait to be
    // redone.
    Redo();
    Redo();
    Type(u"Z"); // typing cuts the redo branch
    EXPECT_EQ(CanRedo(), 0);
    EXPECT_EQ(Text(), u"abcdefgZ");
}

TEST_F(UndoRedoTest, AStepThatCannotBeReplayedForLackOfMemoryStays) {
    const std::u16string a(300, u'a');
    SetText(a + u"\r\n" + a);
    // This removes 290 characters, the line break and 10 more, which leaves 10 + 290 = 300 in one
    // line. Undoing it has to build the second line again, which needs memory.
    SelectRange(0, 10, 1, 10);
    Key(VK_DELETE);
    ASSERT_EQ(Text(), std::u16string(300, u'a'));
    ce::faults::FailFrom(ce::faults::Point::Alloc, 1);
    EXPECT_EQ(Undo(), 0);
    ce::faults::Reset();
    EXPECT_EQ(Text(), std::u16string(300, u'a'));
    EXPECT_EQ(CanUndo(), 1);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), a + u"\r\n" + a);
    EXPECT_EQ(Check(), "");
}

} // namespace
} // namespace wf::test
