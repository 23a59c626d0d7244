// Typing, Enter, Backspace and Delete driven by keys and characters on the editor window.
#include "edit_test.h"
#include "platform/testfaces.h"
#include "text/text_model.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace wf::test {
namespace {

class TypingTest : public EditTest {};

TEST_F(TypingTest, TypedCharactersGoBeforeTheCaretOneUndoStepEach) {
    SetText(u"ad");
    CaretTo(0, 1);
    Type(u"bc");
    EXPECT_EQ(Text(), u"abcd");
    EXPECT_EQ(Caret().offset, 3u);
    EXPECT_EQ(Newest().kind, UndoInsertChar);
    EXPECT_EQ(Newest().data.value, u'c');
    EXPECT_EQ(Newest().offset, 2u);
    EXPECT_EQ(Send(EDM_GET_MODIFIED, CurrentIndex()), 1);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(Text(), u"ad");
}

TEST_F(TypingTest, BackspaceAtTheStartAndDeleteAtTheEndChangeNothing) {
    SetText(u"ab\r\ncd");
    Key(VK_BACK);
    CaretTo(1, 2);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"ab\r\ncd");
    EXPECT_EQ(CanUndo(), 0);
    EXPECT_EQ(Send(EDM_GET_MODIFIED, CurrentIndex()), 0);
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, DeleteAtTheEndOfARealLineJoinsTheNextOne) {
    SetText(u"ab\r\ncd\r\nef");
    CaretTo(0, 2);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"abcd\r\nef");
    EXPECT_EQ(Caret().at.lineIndex, 0u);
    EXPECT_EQ(Caret().offset, 2u);
    EXPECT_EQ(Newest().kind, UndoDeleteBreak);
    EXPECT_EQ(Newest().offset, 2u);
    EXPECT_EQ(Check(), "");
    Key(VK_DELETE); // now an ordinary character
    EXPECT_EQ(Text(), u"abd\r\nef");
    EXPECT_EQ(Newest().kind, UndoDeleteChar);
    EXPECT_EQ(Newest().data.value, u'c');
}

TEST_F(TypingTest, BackspaceAtTheStartOfALineJoinsItToThePreviousOne) {
    SetText(u"ab\r\ncd");
    CaretTo(1, 0);
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"abcd");
    EXPECT_EQ(Caret().offset, 2u);
    EXPECT_EQ(Doc()->displayLineCount, 1u);
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, EnterSplitsTheRealLineAndPutsTheCaretOnTheNewOne) {
    struct Case {
        std::uint32_t at;
        std::u16string text;
    } cases[] = {{3, u"abc\r\n"}, {0, u"\r\nabc"}, {1, u"a\r\nbc"}};
    for (const Case& k : cases) {
        SetText(u"abc");
        CaretTo(0, k.at);
        Key(VK_RETURN);
        EXPECT_EQ(Text(), k.text) << k.at;
        EXPECT_EQ(Caret().at.realLineIndex, 1u) << k.at;
        EXPECT_EQ(Caret().offset, 0u) << k.at;
        EXPECT_EQ(Newest().kind, UndoInsertBreak);
        EXPECT_EQ(Check(), "") << k.at;
    }
}

TEST_F(TypingTest, EnterInAWrappedRealLineRewrapsTheTailAsANewRealLine) {
    Wrapped(10, u"aaaa bbbb cccc dddd eeee\r\nzz");
    EXPECT_EQ(Layout(), "aaaa bbbb |cccc dddd |eeee/zz");
    CaretTo(0, 12);
    Key(VK_RETURN);
    EXPECT_EQ(Layout(), "aaaa bbbb |cc/cc dddd |eeee/zz");
    EXPECT_EQ(Caret().at.lineIndex, 2u);
    EXPECT_EQ(Caret().at.realLineIndex, 1u);
    EXPECT_EQ(Caret().offset, 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, EnterAtTheStartOfAContinuationRow) {
    Wrapped(10, u"aaaaaaaaaabbbb");
    CaretTo(0, 10); // the start of the second row
    EXPECT_EQ(Caret().at.lineIndex, 1u);
    Key(VK_RETURN);
    EXPECT_EQ(Layout(), "aaaaaaaaaa/bbbb");
    EXPECT_EQ(Caret().at.lineIndex, 1u);
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, BackspaceAtTheStartOfAContinuationRowRemovesTheLastCharacterAbove) {
    Wrapped(10, u"abcdefghijklmno");
    CaretTo(0, 10);
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"abcdefghiklmno");
    EXPECT_EQ(Layout(), "abcdefghik|lmno");
    EXPECT_EQ(Caret().offset, 9u);
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, BackspaceOverAHiddenSpaceRecordsASpace) {
    Wrapped(10, u"abcdefghij klm");
    EXPECT_EQ(Layout(), "abcdefghij|~klm");
    CaretTo(0, 11);
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"abcdefghijklm");
    EXPECT_EQ(Newest().kind, UndoDeleteChar);
    EXPECT_EQ(Newest().data.value, u' ');
    EXPECT_EQ(Check(), "");
    Undo();
    EXPECT_EQ(Text(), u"abcdefghij klm");
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, ASpaceTypedIntoAWordLetsItsStartMoveUpARow) {
    Wrapped(10, u"aaaa bbbbbbb");
    EXPECT_EQ(Layout(), "aaaa |bbbbbbb");
    CaretTo(0, 7);
    Type(u" ");
    EXPECT_EQ(Layout(), "aaaa bb |bbbbb");
    EXPECT_EQ(Caret().offset, 8u);
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, TypingOnAContinuationRowAtTheTopOfTheViewShowsTheRowAbove) {
    std::u16string text = u"aaaaaaaaaabbbbbbbbbb";
    for (int i = 0; i < 30; ++i)
        text += u"\r\nline";
    Wrapped(10, text);
    DocumentPosition p{};
    p.topLine = 1;
    p.realOffset = 15;
    Send(EDM_SET_POSITION, reinterpret_cast<ce::WPARAM>(&p), PositionSetView | PositionByRealLine);
    ASSERT_EQ(Top().lineIndex, 1u);
    ASSERT_EQ(Caret().at.lineIndex, 1u);
    Type(u"x");
    EXPECT_EQ(Top().lineIndex, 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, ATabIsOneCharacter) {
    SetText(u"ab");
    CaretTo(0, 1);
    Type(u"\t");
    EXPECT_EQ(Text(), u"a\tb");
    EXPECT_EQ(Caret().offset, 2u);
    EXPECT_EQ(Check(), "");
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, WithoutWrapTheWidestLineGrowsButDoesNotShrink) {
    SetText(u"abc\r\nabcdef");
    EXPECT_EQ(Doc()->widestWidth, 6u * CharWidth);
    CaretTo(0, 3);
    Type(u"xxxxx");
    EXPECT_EQ(Doc()->widestWidth, 8u * CharWidth);
    EXPECT_EQ(Doc()->widestIndex, 0);
    for (int i = 0; i < 5; ++i)
        Key(VK_BACK);
    EXPECT_EQ(Text(), u"abc\r\nabcdef");
    EXPECT_EQ(Doc()->widestWidth, 8u * CharWidth);
    EXPECT_EQ(Check(), "");

    // The line split off the widest one is as wide as the part it takes.
    SetText(u"abc\r\nabcdefghij");
    for (std::uint32_t at : {0u, 4u}) {
        CaretTo(1, at);
        Key(VK_RETURN);
        EXPECT_EQ(Doc()->widestWidth, 10u * CharWidth);
        EXPECT_EQ(Caret().lineWidth, static_cast<std::int32_t>(10 - at) * CharWidth);
        EXPECT_EQ(Check(), "");
        Key(VK_BACK);
    }
}

// Shift is down while capitals are typed; the caret moves that Enter and Backspace make must
// not extend a Selection over what was typed (the next character would delete it).
TEST_F(TypingTest, HoldingShiftWhileTypingSelectsNothing) {
    Wrapped(10, u"abcdefghijklmno");
    CaretTo(0, 15);
    ce::device::KeyDown(VK_SHIFT);
    Pump();
    Type(u"AB");
    Key(VK_RETURN);
    Type(u"C");
    ce::device::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_FALSE(Sel().active);
    EXPECT_EQ(Text(), u"abcdefghijklmnoAB\r\nC");

    CaretTo(0, 10); // the start of the second row
    ce::device::KeyDown(VK_SHIFT);
    Pump();
    Key(VK_BACK);
    Type(u"D");
    ce::device::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_FALSE(Sel().active);
    EXPECT_EQ(Text(), u"abcdefghiDklmnoAB\r\nC");
    EXPECT_EQ(Check(), "");
}

TEST_F(TypingTest, WhenALineCannotGrowTheTextStaysAsItWas) {
    const std::u16string a(300, u'a'), b(300, u'b');
    SetText(a + u"\r\n" + b);
    const std::u16string before = Text();

    CaretTo(0, 10);
    ce::faults::FailFrom(ce::faults::Point::Alloc, 1);
    Type(u"x");     // the buffer must grow
    Key(VK_RETURN); // the tail needs a new buffer
    CaretTo(1, 0);
    Key(VK_BACK); // the joined line needs a larger buffer
    ce::faults::Reset();
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(CanUndo(), 0);
    EXPECT_EQ(Check(), "");

    Type(u"y"); // and editing goes on once memory is back
    EXPECT_EQ(Text(), a + u"\r\ny" + b);
    EXPECT_EQ(Check(), "");
}

// A buffer keeps its room while its text shrinks a little (typing and deleting back and forth
// does not reallocate), but a line left with a fraction of a long buffer gives the room back:
// Enter at the start of a long tail would otherwise leave a whole copy of it behind each time.
TEST_F(TypingTest, ALineLeftWithAFractionOfItsBufferGivesTheRoomBack) {
    constexpr std::uint32_t N = 100000;
    const std::u16string longLine(N, u'a');
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::u16string text; // of RealLine 0 afterwards
        bool shrunk;
    } cases[] = {
        {"Enter near the start",
         [&] {
             CaretTo(0, 10);
             Key(VK_RETURN);
         },
         longLine.substr(0, 10), true},
        {"Enter before the middle",
         [&] {
             CaretTo(0, 40000);
             Key(VK_RETURN);
         },
         longLine.substr(0, 40000), true},
        {"Enter after the middle",
         [&] {
             CaretTo(0, 60000);
             Key(VK_RETURN);
         },
         longLine.substr(0, 60000), false},
        {"a selection in the line",
         [&] {
             SelectRange(0, 5, 0, N - 5);
             Key(VK_BACK);
         },
         u"aaaaaaaaaa", true},
        {"a selection to the next line",
         [&] {
             SelectRange(0, 5, 1, 0);
             Key(VK_BACK);
         },
         u"aaaaaz", true},
        {"a little less than half",
         [&] {
             SelectRange(0, N / 2 + 10, 0, N);
             Key(VK_BACK);
         },
         longLine.substr(0, N / 2 + 10), false},
        {"then Backspace past half",
         [&] {
             SelectRange(0, N / 2 + 10, 0, N);
             for (int i = 0; i < 1 + 11; ++i)
                 Key(VK_BACK);
         },
         longLine.substr(0, N / 2 - 1), true},
        {"lines inserted in the middle",
         [&] {
             CaretTo(0, 20);
             Send(EDM_INSERT_TEXT, reinterpret_cast<ce::WPARAM>(u"x\r\ny"));
         },
         longLine.substr(0, 20) + u"x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(longLine + u"\r\nz");
        const RealLine* r = Doc()->realHead->next;
        const WCHAR* buffer = r->text;
        const std::uint32_t capacity = r->capacity;
        c.edit();
        EXPECT_EQ(std::u16string(r->text), c.text);
        const std::uint32_t length = static_cast<std::uint32_t>(c.text.size());
        if (c.shrunk) {
            // No more than a growth step spare, and the small blocks' rounding.
            EXPECT_LE(r->capacity, length + 1 + LineGrowthStep + 4);
            EXPECT_GE(r->capacity, length + 1 + r->free);
        } else {
            EXPECT_EQ(r->text, buffer);
            EXPECT_EQ(r->capacity, capacity);
        }
        EXPECT_EQ(Check(), "");
        // The line grows again as ever.
        CaretTo(0, length);
        Type(u"bcd");
        EXPECT_EQ(std::u16string(r->text), c.text + u"bcd");
        EXPECT_EQ(Check(), "");
    }
}

// Without wrap a typed or removed character moves the caret row's edges after it instead of
// measuring the row again, and Enter gives the new RealLine the edges after the caret. Whatever the
// text (tabs, proportional widths, Cyrillic, surrogate pairs made and broken, lone halves), the
// edges, width and x must be those of a fresh measure, and the screen that of a complete repaint.
TEST_F(TypingTest, EdgesMovedByAKeystrokeAreThoseOfAFreshMeasure) {
    std::mt19937 rng(23);
    const std::u16string pieces[] = {u"a",   u"word",         u"mmmm",       u" ",   u"\t",
                                     u"il.", u"\u0416\u044F", u"\U0001F600", u"\r\n"};
    const char16_t typed[] = {u'a', u'm', u'i', u' ', u'\t', u'\u0436', 0xD83D, 0xDE00, u'W'};
    LOGFONTW lf{};
    std::copy_n(ce::testfaces::kSansFace,
                std::char_traits<char16_t>::length(ce::testfaces::kSansFace), lf.lfFaceName);
    const HFONT sans = CreateFontIndirectW(&lf);
    UseColumns(20, 6); // rows longer than the window: scrolled sideways too
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 0) {
            ViewSettings v{};
            v.font = sans;
            SetView(v, ViewFont);
        } else {
            SetFont({});
        }
        std::u16string text;
        const int count = static_cast<int>(rng() % 200) + 1;
        for (int k = 0; k < count; ++k)
            text += pieces[rng() % std::size(pieces)];
        SetText(text);
        CaretTo(rng() % 4, rng() % 120);
        for (int step = 0; step < 40; ++step) {
            const unsigned what = rng() % 12;
            const std::uint32_t widest = Doc()->widestWidth;
            if (what == 11) {
                // The new RealLine's edges and width come from the line it was split off (all
                // of it, from its start).
                if (rng() % 2) Key(VK_HOME);
                Key(VK_RETURN);
                ASSERT_EQ(Check(), "");
                ASSERT_EQ(
                    Doc()->widestWidth,
                    std::max<std::uint32_t>(widest, static_cast<std::uint32_t>(Caret().lineWidth)));
            } else if (what < 5) {
                Send(WM_CHAR, typed[rng() % std::size(typed)], 1);
            } else if (what < 7) {
                Key(VK_BACK);
            } else if (what == 7) {
                Key(VK_DELETE);
            } else if (what == 8) {
                Key(rng() % 2 ? VK_LEFT : VK_RIGHT);
            } else if (what == 9) {
                // A pair made around the caret, which the next keystroke may part again.
                Send(WM_CHAR, 0xDE00, 1);
                Key(VK_LEFT);
                Send(WM_CHAR, 0xD83D, 1);
            } else {
                Send(WM_CHAR, 0xD83D, 1);
                Send(WM_CHAR, 0xDE00, 1);
            }
            ASSERT_EQ(Check(), ""); // the edges against a fresh measure
            const TextPosition& c = Caret();
            const DisplayLine* row = c.at.line;
            ASSERT_EQ(c.lineWidth, c.positions[row->end - row->start]);
            ASSERT_EQ(c.x, c.positions[std::clamp(c.offset, row->start, row->end) - row->start]);
            const std::vector<std::uint32_t> shown = ClientPixels();
            InvalidateRect(editor, nullptr, FALSE);
            Pump();
            ASSERT_TRUE(shown == ClientPixels()) << "step " << step;
        }
    }
    SetFont({});
    DeleteObject(sans);
}

} // namespace
} // namespace wf::test
