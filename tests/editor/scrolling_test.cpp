// The scroll-bar messages of the editor window: each request moves the first visible row or the
// horizontal position within the text, keeps the scroll bar in step and moves the contents; the
// caret brought back into view, and size changes with the scroll bars they show or hide.
#include "platform/device.h"
#include "support/editor_fixture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace wf::test {
namespace {

class ScrollingTest : public EditorTest {
protected:
    static std::u16string Lines(int n) {
        std::u16string s;
        for (int i = 0; i < n; ++i)
            s += u"row " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
        return s + u"end";
    }
    std::vector<std::uint32_t> Screen() { return ClientPixels(); }
    // The moved contents must look exactly as a complete repaint.
    void ExpectSameAsRepainted() {
        std::vector<std::uint32_t> scrolled = Screen();
        InvalidateRect(editor, nullptr, FALSE);
        Pump();
        EXPECT_TRUE(scrolled == Screen());
    }
};

TEST_F(ScrollingTest, VerticalRequestsMoveTheTopRowWithinTheText) {
    SetText(Lines(60)); // 61 rows, 20 visible: the top row goes from 0 to 41
    ASSERT_EQ(Doc()->visibleLineCount, 20u);
    struct Case {
        const char* name;
        WPARAM request;
        std::uint32_t top;
    } cases[] = {
        {"line down", SB_LINEDOWN, 1},
        {"line up", SB_LINEUP, 0},
        {"line up at the top", SB_LINEUP, 0},
        {"page down", SB_PAGEDOWN, 20},
        {"page down", SB_PAGEDOWN, 40},
        {"page down to the end", SB_PAGEDOWN, 41},
        {"line down at the end", SB_LINEDOWN, 41},
        {"page up", SB_PAGEUP, 21},
        {"thumb", MAKEWPARAM(SB_THUMBTRACK, 30), 30},
        {"thumb at a negative position", MAKEWPARAM(SB_THUMBTRACK, 0xFFFE), 0},
        {"thumb past the end", MAKEWPARAM(SB_THUMBPOSITION, 1000), 41},
        {"top", SB_TOP, 0},
        {"bottom", SB_BOTTOM, 41},
        {"end of scrolling", SB_ENDSCROLL, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(WM_VSCROLL, c.request);
        EXPECT_EQ(Top().lineIndex, c.top);
        EXPECT_EQ(Doc()->vScrollPos, c.top);
        EXPECT_EQ(GetScrollPos(editor, SB_VERT), static_cast<int>(c.top));
        // The caret stays on row 0 and is shown only while that row is.
        EXPECT_EQ(Send(EDM_IS_CARET_SHOWN), c.top == 0 ? 1 : 0);
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(ScrollingTest, ScrolledContentsMatchARepaint) {
    SetText(Lines(60));
    Send(WM_VSCROLL, SB_LINEDOWN);
    ExpectSameAsRepainted();
    Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7));
    ExpectSameAsRepainted();
    Send(WM_VSCROLL, SB_LINEUP);
    ExpectSameAsRepainted();
}

// A keystroke while the caret is out of view first brings it back; by less than a page the
// window contents move and only the uncovered rows are painted. The picture must be that of a
// complete repaint, with the caret's RealLine in its own colour, for every kind of key.
TEST_F(ScrollingTest, BringingTheCaretBackLooksAsARepaint) {
    std::mt19937 rng(19);
    ViewSettings colours{};
    colours.caretLineTextColor = RGB(200, 0, 0);
    SetView(colours, ViewCaretLineTextColor);
    const std::u16string words[] = {u"a", u"wrap", u"longerword", u" ", u"  ", u"\t", u"\r\n"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        SetWordWrap(round % 3 != 0);
        std::u16string text;
        for (int k = 0; k < 400; ++k)
            text += words[rng() % std::size(words)];
        SetText(text);
        std::uint32_t lines = 1;
        for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos;
             at = text.find(u"\r\n", at + 2))
            ++lines;
        PutCaret(static_cast<int>(rng() % lines), static_cast<int>(rng() % 30));
        for (int step = 0; step < 6; ++step) {
            const std::int64_t visible = Doc()->visibleLineCount;
            const std::int64_t row = Caret().at.lineIndex;
            const std::int64_t top = std::max<std::int64_t>(
                row + static_cast<std::int64_t>(rng() % (2 * visible + 5)) - visible - 2, 0);
            Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(top)));
            Pump();
            switch (rng() % 5) {
            case 0:
                Send(WM_CHAR, u'x', 1);
                break;
            case 1:
                Send(WM_CHAR, 0x08, 1);
                break;
            case 2:
                Send(WM_CHAR, 0x0D, 1);
                break;
            case 3:
                Key(VK_DOWN);
                break;
            default:
                Key(VK_RIGHT);
                break;
            }
            ASSERT_EQ(Check(), "");
            ASSERT_TRUE(Caret().flags & CaretInView);
            ExpectSameAsRepainted();
            if (HasFailure()) return;
        }
    }
}

// A size change, the scroll bar it shows or hides and the size change that brings measure the
// caret's row once while it stays the same row: whatever the relayouts did, the caret's edges,
// width and x must be those a fresh measure gives, and the screen that of a complete repaint.
TEST_F(ScrollingTest, SizeChangesLeaveTheCaretMeasuredAsAfresh) {
    std::mt19937 rng(17);
    const std::u16string words[] = {u"a",  u"wrap", u"longerwordhere", u" ",         u"  ",
                                    u"\t", u"\r\n", u"\u0416\u044F",   u"\U0001F600"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ResizeEditor(DefaultWidth, DefaultHeight);
        SetWordWrap(round % 3 != 0);
        std::u16string text;
        const int count = static_cast<int>(rng() % 300) + 1;
        for (int k = 0; k < count; ++k)
            text += words[rng() % std::size(words)];
        SetText(text);
        PutCaret(static_cast<int>(rng() % 8), static_cast<int>(rng() % 40));
        for (int step = 0; step < 8; ++step) {
            ResizeEditor(static_cast<int>(rng() % 300) + 20, static_cast<int>(rng() % 300) + 20);
            ASSERT_EQ(Check(), ""); // the edges against a fresh measure
            const TextPosition& c = Caret();
            const DisplayLine* row = c.at.line;
            ASSERT_EQ(c.lineWidth, c.positions[row->end - row->start]);
            ASSERT_EQ(c.x, c.positions[std::clamp(c.offset, row->start, row->end) - row->start]);
            // What was painted in between, from the edges as they were then.
            ExpectSameAsRepainted();
            if (HasFailure()) return;
        }
    }
}

TEST_F(ScrollingTest, HorizontalRequestsMoveWithinTheWidestLine) {
    SetText(std::u16string(100, u'x') + u"\r\nshort");
    // 800 pixels of text in 240: 141 steps of 4 pixels.
    ASSERT_EQ(Doc()->hScrollMax, 141);
    struct Case {
        const char* name;
        WPARAM request;
        std::int32_t pos;
    } cases[] = {
        {"line right", SB_LINERIGHT, 1},
        {"page right", SB_PAGERIGHT, 1 + Doc()->clientWidth / 4},
        {"line left", SB_LINELEFT, Doc()->clientWidth / 4},
        {"thumb past the end", MAKEWPARAM(SB_THUMBTRACK, 200), 141},
        {"thumb at a negative position", MAKEWPARAM(SB_THUMBTRACK, 0xFFFF), 0},
        {"right", SB_RIGHT, 141},
        {"left", SB_LEFT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(WM_HSCROLL, c.request);
        EXPECT_EQ(Doc()->hScrollPos, c.pos);
        EXPECT_EQ(GetScrollPos(editor, SB_HORZ), c.pos);
        EXPECT_EQ(Check(), "");
    }
    Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 37));
    ExpectSameAsRepainted();
}

TEST_F(ScrollingTest, TheWheelScrollsThreeRowsANotch) {
    SetText(Lines(60));
    ce::device::Wheel(50, 50, -120);
    Pump();
    EXPECT_EQ(Top().lineIndex, 3u);
    ce::device::Wheel(50, 50, 120);
    Pump();
    EXPECT_EQ(Top().lineIndex, 0u);
}

} // namespace
} // namespace wf::test
