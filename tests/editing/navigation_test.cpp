// Caret moves by keys, counts, stylus points and line numbers, driven through the editor window.
#include "editing/navigation.h"
#include "support/editor_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace wf::test {
namespace {

class NavigationTest : public EditorTest {
protected:
    std::uint32_t Row() const { return Caret().at.lineIndex; }
    // The pixels of the text part of visible row `row`.
    std::vector<std::uint32_t> Pixels(int row) {
        std::vector<std::uint32_t> out;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 0; x < 64; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }
    std::uint32_t Offset() const { return Caret().offset; }
    static std::u16string Lines(int n) {
        std::u16string s;
        for (int i = 0; i < n; ++i)
            s += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
        s.resize(s.size() - 2);
        return s;
    }
    // 30 characters fill a row of the default window exactly; the blank after them starts the
    // second row hidden.
    static constexpr char16_t kWrapped[] = u"abcdefghi abcdefghi abcdefghij klm";
};

TEST_F(NavigationTest, KeysAtTheEdgesOfTheTextChangeNothing) {
    struct Case {
        int real, offset;
        UINT key;
    } cases[] = {
        {0, 0, VK_LEFT}, {0, 0, VK_UP}, {1, 2, VK_RIGHT}, {1, 2, VK_DOWN}, {1, 1, VK_DOWN}};
    SetText(u"ab\r\ncd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PutCaret(c.real, c.offset);
        const TextPosition before = Caret();
        Key(c.key);
        EXPECT_EQ(Caret().at.line, before.at.line);
        EXPECT_EQ(Offset(), before.offset);
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(NavigationTest, LeftAndRightCrossRealLinesAndWrapBoundaries) {
    SetText(u"ab\r\ncd");
    PutCaret(0, 2);
    Key(VK_RIGHT);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 0u);
    EXPECT_EQ(Caret().at.realLineIndex, 1u);
    Key(VK_LEFT);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Offset(), 2u);
    EXPECT_EQ(Check(), "");

    SetWordWrap(true);
    SetText(kWrapped);
    ASSERT_EQ(Layout(), "abcdefghi abcdefghi abcdefghij|~klm");
    Key(VK_END);
    EXPECT_EQ(Offset(), 30u);
    // The hidden blank that starts the next row is passed with the row boundary.
    Key(VK_RIGHT);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 31u);
    EXPECT_EQ(Caret().x, 0);
    EXPECT_EQ(Check(), "");
    // Back onto the hidden blank is not a place to rest: the caret goes on to the row above.
    Key(VK_LEFT);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Offset(), 30u);
    EXPECT_EQ(Caret().at.realLineIndex, 0u);
    EXPECT_EQ(Check(), "");
}

// Every completed move tells the shell where the caret rests: in its row's terms, or with the
// RealLine flag in its RealLine's. A move that ends on a hidden blank goes on the way it went
// and reports only where it ends; one that went neither way leaves the caret there, unreported.
TEST_F(NavigationTest, CaretMovesAreReportedInRowOrRealLineTerms) {
    static std::vector<std::pair<int, int>> reported;
    const ce::WPARAM report = reinterpret_cast<ce::WPARAM>(
        +[](std::int32_t column, std::int32_t line) { reported.emplace_back(column, line); });
    SetWordWrap(true);
    SetText(std::u16string(u"xy\r\n") + kWrapped);
    ASSERT_EQ(Layout(), "xy/abcdefghi abcdefghi abcdefghij|~klm");
    PutCaret(1, 33);
    Send(EDM_SET_CARET_CALLBACK, report, 0);
    reported.clear();
    Key(VK_LEFT);
    Send(EDM_SET_CARET_CALLBACK, report, 1);
    Key(VK_RIGHT);
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{2, 2}, {33, 1}}));

    // Left from a row start runs the keys Up and End, each a move of its own: the last report
    // is where the caret ends.
    struct Case {
        CaretMoveDirection direction;
        std::uint32_t row, offset;
        std::vector<std::pair<int, int>> last;
    } cases[] = {
        {MovedNeither, 2, 30, {}}, {MovedRight, 2, 31, {{31, 1}}}, {MovedLeft, 1, 30, {{30, 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        PutCaret(1, 33);
        Document* d = Doc();
        d->caret.offset = 30; // on the hidden blank that starts the last row
        reported.clear();
        CaretMoved(d, &d->caret, &d->top, c.direction);
        EXPECT_EQ(Row(), c.row);
        EXPECT_EQ(Offset(), c.offset);
        if (!reported.empty()) reported.erase(reported.begin(), reported.end() - 1);
        EXPECT_EQ(reported, c.last);
        EXPECT_TRUE(Caret().flags & CaretWasMoved);
    }
    Send(EDM_SET_CARET_CALLBACK, 0, 0);
}

TEST_F(NavigationTest, UpAndDownAimAtThePreferredColumn) {
    SetText(u"abcdef\r\nab\r\nabcdef");
    PutCaret(0, 5);
    Key(VK_DOWN);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 2u);
    Key(VK_DOWN);
    EXPECT_EQ(Offset(), 5u);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Offset(), 5u);
    EXPECT_EQ(Check(), "");
    // A horizontal move in between sets a new column.
    Key(VK_DOWN);
    Key(VK_LEFT);
    Key(VK_DOWN);
    EXPECT_EQ(Row(), 2u);
    EXPECT_EQ(Offset(), 1u);
    EXPECT_EQ(Check(), "");
}

TEST_F(NavigationTest, HomeAndEndWorkOnTheRowOfAWrappedLine) {
    SetWordWrap(true);
    SetText(kWrapped);
    PutCaret(0, 33);
    ASSERT_EQ(Row(), 1u);
    Key(VK_HOME);
    // After the hidden blank, at the row's left edge.
    EXPECT_EQ(Offset(), 31u);
    EXPECT_EQ(Caret().x, 0);
    EXPECT_EQ(Check(), "");
    Key(VK_END);
    EXPECT_EQ(Offset(), 34u);
    Key(VK_UP);
    Key(VK_END);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Offset(), 30u);
    Key(VK_HOME);
    EXPECT_EQ(Offset(), 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(NavigationTest, PagesMoveByTheVisibleRowsAndStopAtTheEnds) {
    SetText(Lines(50));
    const std::uint32_t visible = Doc()->visibleLineCount;
    ASSERT_EQ(visible, 20u);
    Key(VK_NEXT);
    EXPECT_EQ(Row(), 20u);
    // The view follows only as far as needed: the caret on the last full row.
    EXPECT_EQ(Top().lineIndex, 1u);
    EXPECT_EQ(Check(), "");
    Key(VK_NEXT);
    Key(VK_NEXT);
    EXPECT_EQ(Row(), 49u);
    Key(VK_PRIOR);
    EXPECT_EQ(Row(), 29u);
    PutCaret(3, 0);
    Key(VK_PRIOR);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Top().lineIndex, 0u);
    EXPECT_EQ(Check(), "");

    SetText(Lines(5));
    Key(VK_NEXT);
    EXPECT_EQ(Row(), 4u);
    EXPECT_EQ(Check(), "");
}

TEST_F(NavigationTest, DownBelowTheLastVisibleRowScrollsOneRow) {
    SetText(Lines(50));
    for (int i = 0; i < 19; ++i)
        Key(VK_DOWN);
    ASSERT_EQ(Row(), 19u);
    ASSERT_EQ(Top().lineIndex, 0u);
    const std::vector<std::uint32_t> firstRow = Pixels(0), secondRow = Pixels(1);
    ASSERT_NE(firstRow, secondRow);
    Key(VK_DOWN);
    EXPECT_EQ(Row(), 20u);
    EXPECT_EQ(Top().lineIndex, 1u);
    EXPECT_EQ(Doc()->vScrollPos, 1u);
    EXPECT_EQ(Send(EDM_IS_CARET_SHOWN), 1);
    // The old second row is now the first.
    EXPECT_EQ(Pixels(0), secondRow);
    Key(VK_UP);
    EXPECT_EQ(Top().lineIndex, 1u);
    for (int i = 0; i < 19; ++i)
        Key(VK_UP);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Top().lineIndex, 0u);
    EXPECT_EQ(Check(), "");
}

TEST_F(NavigationTest, MoveCaretCountsLineBreaksButNotWrapBoundaries) {
    SetText(u"ab\r\ncde");
    PutCaret(0, 2);
    Send(EDM_MOVE_CARET, 3, 0);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 2u);
    Send(EDM_MOVE_CARET, 3, 1);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Offset(), 2u);
    Send(EDM_MOVE_CARET, 100, 1);
    EXPECT_EQ(Offset(), 0u);
    Send(EDM_MOVE_CARET, 100, 0);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 3u);
    EXPECT_EQ(Check(), "");

    SetWordWrap(true);
    SetText(kWrapped);
    PutCaret(0, 29);
    ASSERT_EQ(Row(), 0u);
    Send(EDM_MOVE_CARET, 2, 0);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 31u);
    EXPECT_EQ(Check(), "");
    Send(EDM_MOVE_CARET, 2, 1);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Offset(), 29u);
    EXPECT_EQ(Check(), "");
}

TEST_F(NavigationTest, SetPositionClampsToTheText) {
    SetText(u"first\r\nsecond\r\nthird");
    PutCaret(10, 2);
    EXPECT_EQ(Caret().at.realLineIndex, 2u);
    EXPECT_EQ(Offset(), 2u);
    PutCaret(1, 100);
    EXPECT_EQ(Caret().at.realLineIndex, 1u);
    EXPECT_EQ(Offset(), 6u);
    PutCaret(-3, -1);
    EXPECT_EQ(Row(), 0u);
    EXPECT_EQ(Offset(), 0u);
    EXPECT_EQ(Check(), "");

    DocumentPosition p{};
    p.displayLine = 2;
    p.displayOffset = 99;
    Send(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByDisplayLine);
    EXPECT_EQ(Row(), 2u);
    EXPECT_EQ(Offset(), 5u);
    DocumentPosition back{};
    ASSERT_EQ(Send(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&back), 0), 0);
    EXPECT_EQ(back.realLine, 2);
    EXPECT_EQ(back.realOffset, 5);
    EXPECT_EQ(Check(), "");
}

TEST_F(NavigationTest, SetPositionWithTheViewRestoresARememberedDocument) {
    SetText(Lines(60));
    DocumentPosition p{};
    p.topLine = 30;
    p.realLine = 35;
    p.realOffset = 4;
    Send(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionSetView | PositionByRealLine);
    EXPECT_EQ(Top().lineIndex, 30u);
    EXPECT_EQ(Row(), 35u);
    EXPECT_EQ(Offset(), 4u);
    EXPECT_EQ(Send(EDM_IS_CARET_SHOWN), 1);
    EXPECT_EQ(Check(), "");
    // Without the view bit the view stays where it is, even with the caret out of sight.
    PutCaret(2, 0);
    EXPECT_EQ(Top().lineIndex, 30u);
    EXPECT_EQ(Send(EDM_IS_CARET_SHOWN), 0);
    Send(EDM_SHOW_CARET);
    EXPECT_EQ(Top().lineIndex, 2u);
    EXPECT_EQ(Send(EDM_IS_CARET_SHOWN), 1);
    EXPECT_EQ(Check(), "");
}

TEST_F(NavigationTest, ATapPlacesTheCaretAndBelowTheTextOnTheLastRow) {
    SetText(u"hello\r\nworld");
    Tap(3 * 8 + 2, 16 + 5);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 3u);
    Tap(200, 200);
    EXPECT_EQ(Row(), 1u);
    EXPECT_EQ(Offset(), 5u);
    EXPECT_EQ(Check(), "");
}

} // namespace
} // namespace wf::test
