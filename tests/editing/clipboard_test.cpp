// Paste, cut, copy, delete of the Selection and inserted text, through the shortcuts and the
// editor's messages.
#include "edit_test.h"

namespace wf::test {
namespace {

class ClipboardTest : public EditTest {
protected:
    void Paste(const std::u16string& text) {
        SetClipboardText(text);
        KeyWith(VK_CONTROL, 'V');
    }
    std::u16string Selected() {
        WCHAR* text = nullptr;
        EXPECT_EQ(Send(EDM_GET_SELECTED_TEXT, reinterpret_cast<ce::WPARAM>(&text)), 0);
        std::u16string s = text ? std::u16string(text) : u"<none>";
        std::free(text); // as the caller of the message does
        return s;
    }
};

TEST_F(ClipboardTest, PastingTextWithoutLineBreaksIsOneUndoBlock) {
    SetText(u"abcd");
    CaretTo(0, 2);
    Paste(u"xyz");
    EXPECT_EQ(Text(), u"abxyzcd");
    EXPECT_EQ(Caret().offset, 5u);
    EXPECT_EQ(Newest().kind, UndoInsertBlock);
    EXPECT_EQ(Newest().realLineIndex, 0u);
    EXPECT_EQ(Newest().offset, 2u);
    EXPECT_EQ(Newest().data.value, 0u);
    EXPECT_EQ(Newest().data2, 5u);
    EXPECT_EQ(Check(), "");
}

TEST_F(ClipboardTest, PastedLinesEndWhereTheirBreaksSay) {
    struct Case {
        std::u16string pasted;
        std::u16string text;
        std::uint32_t caretLine, caretOffset;
    } cases[] = {
        {u"xy\r\n", u"abxy\r\ncd", 1, 0},         // ends with a break: the tail starts a line
        {u"a\r\rb", u"aba\r\n\r\nbcd", 2, 1},     // CR CR is two breaks
        {u"p\n\rq\r\n", u"abp\r\nq\r\ncd", 2, 0}, // LF CR is one break
        {u"", u"abcd", 0, 2},                     // nothing at all
    };
    for (const Case& k : cases) {
        SetText(u"abcd");
        CaretTo(0, 2);
        Paste(k.pasted);
        EXPECT_EQ(Text(), k.text);
        EXPECT_EQ(Caret().at.realLineIndex, k.caretLine);
        EXPECT_EQ(Caret().offset, k.caretOffset);
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(ClipboardTest, PastingIntoAWrappedLineWrapsEveryPastedLine) {
    Wrapped(10, u"0123456789abc\r\nend");
    CaretTo(0, 3);
    Paste(u"xx\r\nyyyyyyyyyyyy\r\nzz");
    EXPECT_EQ(Layout(), "012xx/yyyyyyyyyy|yy/zz3456789a|bc/end");
    EXPECT_EQ(Caret().at.realLineIndex, 2u);
    EXPECT_EQ(Caret().at.lineIndex, 3u);
    EXPECT_EQ(Caret().offset, 2u);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"0123456789abc\r\nend");
    EXPECT_EQ(Check(), "");
}

TEST_F(ClipboardTest, HiddenBlankCodesFromOutsideAreNotTakenForWrappedBlanks) {
    Wrapped(10, u"");
    Paste(u"a\xFFFF"
          u"b\xFFFE");
    EXPECT_EQ(Text(), u"a\xFFFD"
                      u"b\xFFFD");
    EXPECT_EQ(Check(), "");
}

TEST_F(ClipboardTest, CopyGivesLineBreaksAndPlainBlanks) {
    Wrapped(10, u"abcdefghij klm\r\nxyz");
    ASSERT_EQ(Layout(), "abcdefghij|~klm/xyz");
    SelectRange(0, 5, 1, 2);
    KeyWith(VK_CONTROL, 'C');
    EXPECT_EQ(ClipboardText(), u"fghij klm\r\nxy");
    EXPECT_EQ(Selected(), u"fghij klm\r\nxy");
    EXPECT_TRUE(Sel().active);
    EXPECT_EQ(Text(), u"abcdefghij klm\r\nxyz");
}

TEST_F(ClipboardTest, CutMovesTheSelectionToTheClipboard) {
    SetText(u"one\r\ntwo\r\nthree");
    SelectRange(0, 1, 2, 2);
    KeyWith(VK_CONTROL, 'X');
    EXPECT_EQ(ClipboardText(), u"ne\r\ntwo\r\nth");
    EXPECT_EQ(Text(), u"oree");
    EXPECT_FALSE(Sel().active);
    EXPECT_EQ(Caret().offset, 1u);
    EXPECT_EQ(Check(), "");
}

TEST_F(ClipboardTest, CopyAndCutFailWithoutTheClipboardAndKeepEverything) {
    SetText(u"abcdef");
    SetClipboardText(u"old");
    SelectRange(0, 1, 0, 3);
    ASSERT_TRUE(ce::OpenClipboard(nullptr)); // someone else holds it
    EXPECT_EQ(Send(EDM_CUT), ErrCopy);
    EXPECT_EQ(Send(EDM_COPY), ErrCopy);
    KeyWith(VK_CONTROL, 'X');
    ce::CloseClipboard();
    EXPECT_EQ(Text(), u"abcdef");
    EXPECT_TRUE(Sel().active);
    EXPECT_EQ(ClipboardText(), u"old");
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_EQ(messageBoxes.back(), u"Copy error!");

    ce::faults::FailFrom(ce::faults::Point::Alloc, 1);
    EXPECT_EQ(Send(EDM_COPY), ErrCopy);
    EXPECT_EQ(Selected(), u"<none>");
    ce::faults::Reset();
    EXPECT_EQ(ClipboardText(), u"old");
}

TEST_F(ClipboardTest, DeletingTheSelectionIgnoresWhichEndIsTheAnchor) {
    for (bool backwards : {false, true}) {
        SetText(u"abcdef\r\nghi");
        if (backwards)
            SelectRange(1, 1, 0, 2);
        else
            SelectRange(0, 2, 1, 1);
        Key(VK_DELETE);
        EXPECT_EQ(Text(), u"abhi");
        EXPECT_EQ(Caret().offset, 2u);
        EXPECT_FALSE(Sel().active);
        EXPECT_EQ(Newest().kind, UndoDeleteBlock);
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(ClipboardTest, DeletingAcrossWrappedLinesRewrapsTheJoinedLine) {
    Wrapped(10, u"aaaa bbbb cccc dddd\r\nxx\r\neeeeeeeeeeeeeeeeeeee ff");
    CaretTo(0, 7);
    SelectRange(0, 7, 2, 3);
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"aaaa bbeeeeeeeeeeeeeeeee ff");
    EXPECT_EQ(Layout(), "aaaa |bbeeeeeeee|eeeeeeeee |ff");
    EXPECT_EQ(Check(), "");
}

TEST_F(ClipboardTest, EditorDeleteIsBackspaceWithoutASelection) {
    SetText(u"abc");
    CaretTo(0, 2);
    Send(EDM_DELETE);
    EXPECT_EQ(Text(), u"ac");
    SelectRange(0, 0, 0, 1);
    Send(EDM_DELETE);
    EXPECT_EQ(Text(), u"c");
    EXPECT_EQ(Check(), "");
}

TEST_F(ClipboardTest, InsertTextDeletesOrDropsTheSelection) {
    SetText(u"abcdef");
    SelectRange(0, 1, 0, 3);
    EXPECT_EQ(Send(EDM_INSERT_TEXT, reinterpret_cast<ce::WPARAM>(u"XY"), 0), 0);
    EXPECT_EQ(Text(), u"abcXYdef"); // dropped: inserted at the caret, the text stays
    EXPECT_FALSE(Sel().active);

    SelectRange(0, 0, 0, 2);
    EXPECT_EQ(Send(EDM_INSERT_TEXT, reinterpret_cast<ce::WPARAM>(u""), 1), 0);
    EXPECT_EQ(Text(), u"cXYdef"); // deleted, and nothing inserted
    EXPECT_EQ(Send(EDM_INSERT_TEXT, 0, 0), ErrNoArgument);
    EXPECT_EQ(Send(EDM_GET_SELECTED_TEXT), ErrNoArgument);
    EXPECT_EQ(Check(), "");
}

// Inserted text leaves the spare room that typing it would: the buffers grow in whole steps of
// 24 characters, only when short, so that the next keystroke does not reallocate.
TEST_F(ClipboardTest, InsertedTextLeavesTheSpareRoomOfTheGrowthSteps) {
    UseColumns(20);
    struct Case {
        std::u16string text;
        std::uint32_t offset;
        std::u16string inserted;
        bool paste;
        std::vector<std::uint32_t> free; // of each RealLine afterwards
    } cases[] = {
        {u"abcd", 2, u"xyz", false, {21}},
        {u"ab", 2, std::u16string(30, u'q'), true, {18}}, // two steps
        {u"abcd", 2, u"12\r\n34", false, {0, 22}},        // the head fits where the tail was
        {u"ab", 1, u"xyz\r\n", true, {22, 23}},           // the tail "b" moves to a new line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.inserted));
        SetText(c.text);
        CaretTo(0, c.offset);
        if (c.paste)
            Paste(c.inserted);
        else
            Send(EDM_INSERT_TEXT, reinterpret_cast<ce::WPARAM>(c.inserted.c_str()));
        std::vector<std::uint32_t> free;
        for (const RealLine* r = Doc()->realHead->next; r; r = r->next)
            free.push_back(r->free);
        EXPECT_EQ(free, c.free);
        EXPECT_EQ(Check(), "");
    }
}

// The shell inserts snippets and deletes without showing the caret first; the view may lie
// below it, and its first row must follow the rows that come and go above.
TEST_F(ClipboardTest, EditsAboveTheViewKeepItsFirstRow) {
    for (bool wrap : {false, true}) {
        UseColumns(10);
        SetWordWrap(wrap);
        std::u16string text = u"top";
        for (int i = 1; i < 40; ++i)
            text += u"\r\nline " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
        SetText(text);
        CaretTo(0, 1);
        DocumentPosition p{};
        p.topLine = 20;
        Send(EDM_SET_POSITION, reinterpret_cast<ce::WPARAM>(&p), PositionSetView);
        ASSERT_EQ(Top().lineIndex, 20u);
        EXPECT_EQ(Send(EDM_INSERT_TEXT, reinterpret_cast<ce::WPARAM>(u"1\r\n2\r\n3"), 0), 0);
        EXPECT_EQ(Check(), "") << wrap;
        EXPECT_EQ(Text().substr(0, 10), u"t1\r\n2\r\n3op");
        CaretTo(1, 0);
        Send(EDM_SET_POSITION, reinterpret_cast<ce::WPARAM>(&p), PositionSetView);
        Send(EDM_DELETE); // joins two lines above the view
        EXPECT_EQ(Check(), "") << wrap;
        EXPECT_EQ(Text().substr(0, 7), u"t12\r\n3o");
        EXPECT_EQ(Undo(), 1);
        EXPECT_EQ(Undo(), 1);
        EXPECT_EQ(Check(), "") << wrap;
        EXPECT_EQ(Text(), text);
    }
}

TEST_F(ClipboardTest, WithoutMemoryTheTextAndTheSelectionStay) {
    const std::u16string a(300, u'a'), b(300, u'b');
    SetText(a + u"\r\n" + b);
    SetClipboardText(u"x\r\n" + b);
    CaretTo(0, 100);
    ce::faults::FailFrom(ce::faults::Point::Alloc, 1);
    KeyWith(VK_CONTROL, 'V');
    ce::faults::Reset();
    EXPECT_EQ(Text(), a + u"\r\n" + b);

    SelectRange(0, 290, 1, 10); // the joined line needs a larger buffer
    ce::faults::FailFrom(ce::faults::Point::Alloc, 1);
    Key(VK_DELETE);
    ce::faults::Reset();
    EXPECT_EQ(Text(), a + u"\r\n" + b);
    EXPECT_TRUE(Sel().active);
    EXPECT_EQ(Check(), "");
    Key(VK_DELETE);
    EXPECT_EQ(Text(), std::u16string(290, u'a') + std::u16string(290, u'b'));
    EXPECT_EQ(Check(), "");
}

TEST_F(ClipboardTest, TypingOverASelectionThatCannotBeDeletedTypesNothing) {
    const std::u16string a(300, u'a'), b(300, u'b');
    SetText(a + u"\r\n" + b);
    CaretTo(0, 0);
    Type(u"x"); // the first line now has room to spare for one more character
    Key(VK_BACK);
    SelectRange(0, 290, 1, 10); // joining needs far more
    ce::faults::FailFrom(ce::faults::Point::Alloc, 1);
    Type(u"y");
    ce::faults::Reset();
    EXPECT_EQ(Text(), a + u"\r\n" + b);
    EXPECT_TRUE(Sel().active);
    EXPECT_EQ(Check(), "");
}

} // namespace
} // namespace wf::test
