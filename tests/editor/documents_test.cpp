// Documents: creating, selecting and closing them with their `previous` bookkeeping, titles,
// relayouts that wait until a Document becomes current, resetting, and failures on the way.
#include "editor/documents.h"
#include "platform/faults.h"
#include "support/editor_fixture.h"
#include "text/text_model.h"

#include <string>

namespace wf::test {
namespace {

class DocumentsTest : public EditorTest {
protected:
    int Count() { return static_cast<int>(Send(EDM_GET_DOCUMENT_COUNT)); }
    int Current() { return static_cast<int>(Send(EDM_GET_CURRENT_DOCUMENT)); }
    LRESULT New(const char16_t* title) {
        return Send(EDM_NEW_DOCUMENT, reinterpret_cast<WPARAM>(title));
    }
    std::u16string Title(int index) {
        WCHAR* t = nullptr;
        EXPECT_EQ(Send(EDM_GET_TITLE, reinterpret_cast<WPARAM>(&t), index), 0);
        return t ? std::u16string(t) : u"(none)";
    }
    std::u16string CurrentTitle() { return Title(Current()); }
    Document* At(int index) const { return editorState.documents.slots[index]; }
};

TEST_F(DocumentsTest, TenDocumentsAtMost) {
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(New(u"d"), 0);
    EXPECT_EQ(Count(), 10);
    EXPECT_EQ(Current(), 9);
    EXPECT_EQ(New(u"eleventh"), ErrTooManyDocuments);
    EXPECT_EQ(Count(), 10);
    EXPECT_EQ(Current(), 9);
}

TEST_F(DocumentsTest, ClosingMakesTheDocumentCurrentThatWasCurrentBefore) {
    Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"A"), 0);
    New(u"B");
    New(u"C");
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(At(2)->previous, 1);
    Send(EDM_CLOSE_DOCUMENT);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(CurrentTitle(), u"B");
    // Selecting A and closing it brings back B, which has moved down to index 0.
    Send(EDM_SELECT_DOCUMENT, 0);
    Send(EDM_CLOSE_DOCUMENT);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(CurrentTitle(), u"B");
    EXPECT_EQ(Check(), "");

    // A previous Document after the closed one is found one slot lower.
    New(u"C");
    New(u"D");
    Send(EDM_SELECT_DOCUMENT, 1); // C, previous D (2)
    Send(EDM_SELECT_DOCUMENT, 0); // B, previous C (1)
    Send(EDM_SELECT_DOCUMENT, 2); // D, previous B (0)
    Send(EDM_SELECT_DOCUMENT, 1); // C, previous D (2)
    Send(EDM_CLOSE_DOCUMENT);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(CurrentTitle(), u"D");
    EXPECT_EQ(Check(), "");
}

TEST_F(DocumentsTest, ClosingTheOnlyDocumentEmptiesItAndKeepsItsSettings) {
    SetWordWrap(true);
    Send(EDM_SET_SMART_INPUT, 1);
    Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"notes"), 0);
    SetText(u"some text\r\nmore");
    Doc()->modified = 1;
    Send(EDM_CLOSE_DOCUMENT);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Text(), u"");
    EXPECT_EQ(Title(0), u"(none)");
    EXPECT_EQ(Send(EDM_GET_MODIFIED, 0), 0);
    EXPECT_EQ(Send(EDM_CAN_UNDO, 0), 0);
    EXPECT_EQ(Doc()->wordWrap, 1);
    EXPECT_EQ(Doc()->smartInput & 1, 1);
    EXPECT_EQ(Check(), "");
    // New Documents take the current one's word wrap and smart input over.
    New(u"next");
    EXPECT_EQ(Doc()->wordWrap, 1);
    EXPECT_EQ(Doc()->smartInput, 1);
}

TEST_F(DocumentsTest, ResettingWithoutMemoryForANewLineEmptiesTheOldOne) {
    SetText(u"first\r\nsecond\r\nthird");
    faults::FailFrom(faults::Point::Alloc, 1);
    Send(EDM_CLOSE_DOCUMENT);
    faults::Reset();
    EXPECT_EQ(Text(), u"");
    EXPECT_EQ(Doc()->displayLineCount, 1u);
    EXPECT_EQ(Check(), "");
}

TEST_F(DocumentsTest, ACreationThatFailsLeavesTheTableAsItWas) {
    // Every allocation of the creation fails in turn, until one creation succeeds.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        faults::FailNth(faults::Point::Alloc, n);
        LRESULT r = New(u"x");
        faults::Reset();
        if (r == 0) break;
        EXPECT_TRUE(r == ErrNoMemory || r == ErrInit) << r;
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(Current(), 0);
        ASSERT_LT(n, 50);
    }
    EXPECT_EQ(Count(), 2);
    Key(VK_END); // a caret that could not be measured is measured with the next move
    EXPECT_EQ(Check(), "");
}

TEST_F(DocumentsTest, TitlesReuseTheirBufferWhenItIsLongEnough) {
    Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"five5"), 0);
    const WCHAR* first = Doc()->title;
    Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"thr"), 0);
    EXPECT_EQ(Doc()->title, first);
    EXPECT_EQ(Title(0), u"thr");
    Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"eight888"), 0);
    EXPECT_EQ(Title(0), u"eight888");
    EXPECT_GE(LocalSize(Doc()->title), 9 * sizeof(WCHAR));
    EXPECT_EQ(Send(EDM_SET_TITLE, 0, 0), 0);
    EXPECT_EQ(Doc()->title, nullptr);
    EXPECT_EQ(Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"x"), 1), ErrBadIndex);
    EXPECT_EQ(Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"x"), -1), ErrBadIndex);
}

TEST_F(DocumentsTest, AFontChangeReachesOtherDocumentsWhenTheyBecomeCurrent) {
    // Document 0 wraps; document 1 does not and has a line of spaces; document 2 is current.
    SetWordWrap(true);
    SetText(u"aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    const std::string wrappedAt8 = Layout();
    New(u"plain");
    SetWordWrap(false);
    SetText(u"aaaa\r\nb       ");
    New(u"third");
    SetText(u"x");
    ce::testfaces::MonoMetrics wide;
    wide.charWidth = 12;
    wide.spaceWidth = 16;
    SetFont(wide);
    EXPECT_EQ(Doc()->relayout, 0);
    EXPECT_EQ(At(0)->relayout, RelayoutMetrics);
    EXPECT_EQ(At(1)->relayout, RelayoutMetrics);
    EXPECT_EQ(At(0)->displayLineCount, 2u); // not yet rewrapped

    Send(EDM_SELECT_DOCUMENT, 0);
    EXPECT_EQ(Doc()->relayout, 0);
    const std::string rewrapped = Layout();
    EXPECT_NE(rewrapped, wrappedAt8);
    EXPECT_EQ(Check(), "");
    SetText(u"aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    EXPECT_EQ(Layout(), rewrapped);

    // The line of spaces is now the widest one.
    Send(EDM_SELECT_DOCUMENT, 1);
    EXPECT_EQ(Doc()->widestIndex, 1);
    EXPECT_EQ(Doc()->widestWidth, 12u + 7 * 16);
    EXPECT_EQ(Check(), "");
}

TEST_F(DocumentsTest, AWrapTypeChangeReachesOnlyWrappedDocuments) {
    SetWordWrap(true);
    SetText(u"aaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    ASSERT_EQ(Layout(), "aaaa |bbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    New(u"plain");
    SetWordWrap(false);
    New(u"wrapped");
    SetText(u"x");
    Send(EDM_SET_WRAP_OPTIONS, WrapByCharacters, 1);
    EXPECT_EQ(At(0)->relayout, RelayoutWrapType);
    EXPECT_EQ(At(1)->relayout, 0);
    // Closing the current Document makes document 1 current; selecting 0 rewraps it by
    // characters.
    Send(EDM_SELECT_DOCUMENT, 1);
    Send(EDM_SELECT_DOCUMENT, 0);
    EXPECT_EQ(Layout(), "aaaa bbbbbbbbbbbbbbbbbbbbbbbbb|bbb");
    EXPECT_EQ(Check(), "");
}

TEST_F(DocumentsTest, TheCaretBelongsToTheWindowNotToADocument) {
    ASSERT_EQ(GetFocus(), editor);
    New(u"second");
    EXPECT_TRUE(Caret().flags & CaretExists);
    EXPECT_EQ(Send(EDM_IS_CARET_SHOWN), 1);
    SetFocus(parent);
    Pump();
    Send(EDM_SELECT_DOCUMENT, 0);
    EXPECT_FALSE(Caret().flags & CaretExists);
    // A tap gives the editor the focus again, and with it the caret.
    Tap(5, 5);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_TRUE(Caret().flags & CaretExists);
}

TEST_F(DocumentsTest, EachDocumentKeepsItsOwnView) {
    std::u16string lines;
    for (int i = 0; i < 80; ++i)
        lines += u"line\r\n";
    SetText(lines);
    Send(EDM_MOVE_CARET, 5 * 60, 0);
    const std::uint32_t top = Top().lineIndex, row = Caret().at.lineIndex;
    ASSERT_GT(top, 0u);
    New(u"other");
    EXPECT_EQ(Top().lineIndex, 0u);
    Send(EDM_SELECT_DOCUMENT, 0);
    EXPECT_EQ(Top().lineIndex, top);
    EXPECT_EQ(Caret().at.lineIndex, row);
    EXPECT_EQ(Check(), "");
}

} // namespace
} // namespace wf::test
