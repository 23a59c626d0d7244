// The input dispatcher: keys and characters with the Ctrl shortcuts, the stylus, and the
// tap-and-hold context menu with its enabled items.
#include "platform/device.h"
#include "platform/faults.h"
#include "support/editor_fixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace wf::test {
namespace {

// Feeds simulated keys, characters and stylus strokes to the editor window, then compares the
// text, caret, selection, clipboard, menu state and message boxes with what the input should have
// produced. The clipboard outlives a single action, so it is emptied before each test; paste and
// the greyed Paste item depend on it. Raw device input is followed by a pump before anything is
// checked, because the window handles it only while messages run.
class InputTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        SetClipboard(nullptr);
    }
    void ShiftKey(UINT key) {
        device::KeyDown(VK_SHIFT);
        device::Key(key);
        device::KeyUp(VK_SHIFT);
        Pump();
    }
    // Puts text on the clipboard, or empties it.
    void SetClipboard(const char16_t* text) {
        // A failed assertion returns from this helper only; the calling test carries on with the
        // clipboard as it was.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        if (text) {
            // The size includes the terminator, since readers of CF_UNICODETEXT find the end by
            // it: "XY" takes (2 + 1) * 2 = 6 bytes.
            std::size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
            void* block = LocalAlloc(LMEM_MOVEABLE, bytes);
            std::memcpy(block, text, bytes);
            // Once this succeeds the clipboard owns the block, so it is not freed here.
            SetClipboardData(CF_UNICODETEXT, block);
        }
        CloseClipboard();
    }
    std::u16string Clipboard() {
        if (!OpenClipboard(nullptr)) return u"<busy>";
        auto* p = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT));
        // The text is copied before the clipboard is closed, because the pointer is not ours to
        // use afterwards.
        std::u16string s = p ? p : u"<none>";
        CloseClipboard();
        return s;
    }
    HMENU Popup() const { return GetSubMenu(editorState.contextMenu, 0); }
    // GetMenuState gives all bits set for an id it cannot find, so a missing item also counts as
    // greyed.
    bool Grayed(UINT id) const {
        return (GetMenuState(Popup(), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
    // A point 2 pixels into an 8-pixel column and halfway down a 16-pixel row: Cell(0, 4) is (34,
    // 8). It takes no account of an indent or scrolling.
    POINT Cell(std::uint32_t row, std::uint32_t column) const {
        return POINT{static_cast<LONG>(column) * 8 + 2, static_cast<LONG>(row) * 16 + 8};
    }
};

TEST_F(InputTest, TheCtrlShortcutsRunTheEditorsCommands) {
    SetText(u"hello world");
    KeyWith(VK_CONTROL, 'A');
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    KeyWith(VK_CONTROL, 'C');
    EXPECT_EQ(Clipboard(), u"hello world");
    // Drops the selection left by Ctrl+A, so that the paste appends instead of replacing the text.
    Key(VK_END);
    KeyWith(VK_CONTROL, 'V');
    EXPECT_EQ(Text(), u"hello worldhello world");
    KeyWith(VK_CONTROL, 'Z');
    EXPECT_EQ(Text(), u"hello world");
    KeyWith(VK_CONTROL, 'Y');
    EXPECT_EQ(Text(), u"hello worldhello world");
    // Ctrl with a letter that has no command must not type that letter.
    KeyWith(VK_CONTROL, 'B');
    EXPECT_EQ(Text(), u"hello worldhello world");
    KeyWith(VK_CONTROL, 'A');
    KeyWith(VK_CONTROL, 'X');
    EXPECT_EQ(Text(), u"");
    EXPECT_EQ(Clipboard(), u"hello worldhello world");
    EXPECT_EQ(messageBoxes.size(), 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(InputTest, AFailedCopyByShortcutShowsTheEditorsMessageAndKeepsTheText) {
    SetText(u"keep me");
    KeyWith(VK_CONTROL, 'A');
    // Cutting has to copy first; with every allocation failing the copy cannot be made, so nothing
    // may be deleted.
    faults::FailFrom(faults::Point::Alloc, 1);
    KeyWith(VK_CONTROL, 'X');
    faults::Reset();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0], u"Copy error!");
    EXPECT_EQ(Text(), u"keep me");
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    EXPECT_EQ(Check(), "");
}

// A key or an editing command whose edit runs short of memory keeps the text and says so with
// the editor's own message, as a failed copy does; the same key goes through once memory is back.
TEST_F(InputTest, AnEditShortOfMemoryKeepsTheTextAndShowsTheEditorsMessage) {
    const std::u16string text = u"first line\r\nsecond line is longer";
    struct Case {
        const char* name;
        int line, offset;
        bool selectDown; // with the text to the same place of the next line selected
        std::function<void()> input;
        std::u16string after; // once memory is back
    };
    const Case cases[] = {
        {"a character", 0, 5, false, [] { device::Text(u"X"); },
         u"firstX line\r\nsecond line is longer"},
        {"Enter", 0, 5, false, [] { device::Key(VK_RETURN); },
         u"first\r\n line\r\nsecond line is longer"},
        {"Backspace joining lines", 1, 0, false, [] { device::Key(VK_BACK); },
         u"first linesecond line is longer"},
        {"Delete joining lines", 0, 10, false, [] { device::Key(VK_DELETE); },
         u"first linesecond line is longer"},
        {"a character over a selection", 0, 5, true, [] { device::Text(u"X"); },
         u"firstXd line is longer"},
        {"Ctrl+V", 0, 5, false,
         [] {
             device::KeyDown(VK_CONTROL);
             device::Key('V');
             device::KeyUp(VK_CONTROL);
         },
         u"first pasted\r\nlines line\r\nsecond line is longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both passes rebuild the clipboard, text and caret, so the second does not depend on what
        // the first left behind.
        for (const bool memoryShort : {true, false}) {
            SetClipboard(u" pasted\r\nlines");
            SetText(text);
            PutCaret(c.line, c.offset);
            // From offset 5 of the first line this selects " line", the break and "secon"; typing
            // X then leaves "firstXd line is longer".
            if (c.selectDown) ShiftKey(VK_DOWN);
            messageBoxes.clear();
            // Armed only after the setup, which allocates too, and reset only after the pump,
            // during which the input is handled.
            if (memoryShort) faults::FailFrom(faults::Point::Alloc, 1);
            c.input();
            Pump();
            faults::Reset();
            if (memoryShort) {
                EXPECT_EQ(Text(), text);
                ASSERT_EQ(messageBoxes.size(), 1u);
                EXPECT_EQ(messageBoxes[0], u"Memory allocation error!");
            } else {
                EXPECT_EQ(Text(), c.after);
                EXPECT_EQ(messageBoxes.size(), 0u);
            }
            EXPECT_EQ(Check(), "");
        }
    }
}

TEST_F(InputTest, CharactersReplaceTheSelectionAndControlsInsertNothing) {
    SetText(u"one two");
    PutCaret(0, 4);
    ShiftKey(VK_END);
    Type(u"2");
    EXPECT_EQ(Text(), u"one 2");
    Key(VK_ESCAPE);
    Type(u"\t");
    EXPECT_EQ(Text(), u"one 2\t");
    Key(VK_HOME);
    // Selects the "o", so Enter replaces it with the line break and the caret lands at the start
    // of the second line.
    ShiftKey(VK_RIGHT);
    Key(VK_RETURN);
    EXPECT_EQ(Text(), u"\r\nne 2\t");
    EXPECT_EQ(Caret().at.realLineIndex, 1u);
    EXPECT_EQ(Caret().offset, 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(InputTest, DeleteRemovesForwardsAndJoinsLines) {
    SetText(u"ab\r\ncd");
    PutCaret(1, 2);
    Key(VK_DELETE); // the very end: nothing
    EXPECT_EQ(Text(), u"ab\r\ncd");
    PutCaret(0, 2);
    // At the end of "ab" one Delete takes the whole \r\n pair, and the caret stays at offset 2.
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"abcd");
    EXPECT_EQ(Caret().offset, 2u);
    // Selects "c"; Delete then removes just the selection and not the "d" after it as well.
    ShiftKey(VK_RIGHT);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"abd");
    EXPECT_EQ(Check(), "");
}

TEST_F(InputTest, TypingIsIgnoredWhileTheStylusIsDown) {
    SetText(u"abc");
    StylusDown(Cell(0, 1));
    StylusMove(Cell(0, 2));
    // Both keys are dropped, not held back: after the stylus lifts, only the later "x" appears.
    Type(u"x");
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"abc");
    StylusUp(Cell(0, 2));
    Type(u"x"); // replaces the "b" the stylus selected
    EXPECT_EQ(Text(), u"axc");
    EXPECT_EQ(Check(), "");
}

TEST_F(InputTest, ShiftHeldWhileTypingStartsTheSelectionAfterTheTypedText) {
    SetText(u"abc");
    device::KeyDown(VK_SHIFT);
    Pump();
    Type(u"X");
    // The anchor must have followed the typed X to offset 1, giving a selection of 1 to 2; left at
    // 0, it would include the X.
    Key(VK_RIGHT);
    device::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Text(), u"Xabc");
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    EXPECT_EQ(Sel().anchorOffset, 1u);
    EXPECT_EQ(Sel().extentOffset, 2u);
    EXPECT_EQ(Check(), "");
}

TEST_F(InputTest, TapAndHoldShowsTheMenuWithTheItemsThatCanBeUsed) {
    SetText(u"abcdef");
    PutCaret(0, 1);
    // Escape closes the menu without a command; the items keep their state, so they can be read
    // afterwards.
    TapAndHold(Cell(0, 4), {VK_ESCAPE});
    EXPECT_TRUE(Grayed(IDM_EDITOR_CUT));
    EXPECT_TRUE(Grayed(IDM_EDITOR_COPY));
    EXPECT_TRUE(Grayed(IDM_EDITOR_PASTE));
    EXPECT_FALSE(Grayed(IDM_EDITOR_DELETE));
    EXPECT_FALSE(Grayed(IDM_EDITOR_SELECT_ALL));
    // The hold moved neither the caret nor anything else.
    EXPECT_EQ(Caret().offset, 1u);

    // Selects "b", which the hold at column 4 lies outside of; the selection must survive it all
    // the same.
    ShiftKey(VK_RIGHT);
    SetClipboard(u"pasted");
    TapAndHold(Cell(0, 4), {VK_ESCAPE});
    EXPECT_FALSE(Grayed(IDM_EDITOR_CUT));
    EXPECT_FALSE(Grayed(IDM_EDITOR_COPY));
    EXPECT_FALSE(Grayed(IDM_EDITOR_PASTE));
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    EXPECT_EQ(Text(), u"abcdef");
}

TEST_F(InputTest, ACommandChosenFromTheMenuIsCarriedOut) {
    SetText(u"abcdef");
    SetClipboard(u"XY");
    // Up from nothing chooses the last item, "Выделить всё"; the same again after selecting
    // reaches "Вставить" by going up over the separator and "Удалить".
    TapAndHold(Cell(0, 2), {VK_UP, VK_RETURN});
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    TapAndHold(Cell(0, 2), {VK_UP, VK_UP, VK_UP, VK_RETURN});
    EXPECT_EQ(Text(), u"XY");
    EXPECT_EQ(Check(), "");
}

TEST_F(InputTest, NoMenuForAHoldOutsideTheDocumentsArea) {
    SetText(u"abcdef");
    ShiftKey(VK_RIGHT);
    SetClipboard(u"text");
    // With a selection and clipboard text, opening the menu would enable these items, so greying
    // them beforehand makes a still grey Copy show that no menu was prepared.
    for (UINT id : {IDM_EDITOR_CUT, IDM_EDITOR_COPY, IDM_EDITOR_PASTE})
        EnableMenuItem(Popup(), id, MF_BYCOMMAND | MF_GRAYED);
    // While the window is being resized its Document can still have the old, smaller size.
    Doc()->clientWidth = 40;
    // Column 10 gives x = 82, beyond the width of 40 set above.
    TapAndHold(Cell(0, 10), {VK_ESCAPE});
    EXPECT_TRUE(Grayed(IDM_EDITOR_COPY));
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
}

} // namespace
} // namespace wf::test
