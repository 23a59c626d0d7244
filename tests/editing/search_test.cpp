// Find and replace: the KMP automaton against a plain search in both directions, overlapping
// matches, whole words, case, the search state, replace all with its one undo step, and what
// happens when memory runs short.
#include "edit_test.h"
#include "editing/search.h"
#include "text/undo.h"

#include <random>

namespace wf::test {
namespace {

// A match as (RealLine, first offset, last offset), the Selection's order-free view of it.
struct Match {
    std::uint32_t line, from, to;
    bool operator==(const Match&) const = default;
};
void PrintTo(const Match& m, std::ostream* os) {
    *os << m.line << ":" << m.from << "-" << m.to;
}

class SearchTest : public EditTest {
protected:
    // Sends a find request as the shell's dialogs do (the texts stay alive for the request).
    int Request(const std::u16string& text, const std::u16string& with, std::uint32_t flags,
                std::int32_t* count = nullptr) {
        findText = text;
        replaceText = with;
        FindRequest q{28, nullptr, findText.data(), 256, replaceText.data(), 256, flags};
        return static_cast<int>(
            Send(EDM_FIND_REPLACE, reinterpret_cast<WPARAM>(&q), reinterpret_cast<LPARAM>(count)));
    }
    int Find(const std::u16string& text, std::uint32_t flags) {
        return Request(text, u"", flags | FIND_NEXT);
    }
    int Replace(const std::u16string& text, const std::u16string& with, std::uint32_t flags) {
        return Request(text, with, flags | FIND_REPLACE);
    }
    std::uint32_t ReplaceAll(const std::u16string& text, const std::u16string& with,
                             std::uint32_t flags = 0) {
        std::int32_t count = -1;
        EXPECT_EQ(Request(text, with, flags | FIND_REPLACE_ALL, &count), 0);
        return static_cast<std::uint32_t>(count);
    }
    Match Selected() {
        EXPECT_TRUE(Sel().active);
        EXPECT_EQ(Sel().anchor.realLineIndex, Sel().extent.realLineIndex);
        return {Sel().anchor.realLineIndex, std::min(Sel().anchorOffset, Sel().extentOffset),
                std::max(Sel().anchorOffset, Sel().extentOffset)};
    }
    // Every match a series of finds selects until it reports not found.
    std::vector<Match> FindAll(const std::u16string& text, std::uint32_t flags) {
        std::vector<Match> out;
        while (Find(text, flags) == 0) {
            out.push_back(Selected());
            EXPECT_EQ(Caret().offset, out.back().to);
            EXPECT_EQ(Check(), "");
            if (out.size() > 100) break;
        }
        return out;
    }

    std::u16string findText, replaceText;
};

TEST_F(SearchTest, OverlappingMatchesDownAndUp) {
    UseColumns(30);
    SetText(u"aaaa");
    EXPECT_EQ(FindAll(u"aa", FIND_DOWN), (std::vector<Match>{{0, 0, 2}, {0, 1, 3}, {0, 2, 4}}));
    EXPECT_EQ(Find(u"aa", FIND_DOWN), ErrNotFound);
    EXPECT_EQ(Selected(), (Match{0, 2, 4})); // a failed find changes nothing

    SetText(u"abcabc\r\nx\r\nabc");
    CaretTo(1, 1);
    EXPECT_EQ(FindAll(u"abc", 0), (std::vector<Match>{{0, 3, 6}, {0, 0, 3}}));
    CaretTo(2, 3);
    EXPECT_EQ(FindAll(u"abc", 0), (std::vector<Match>{{2, 0, 3}, {0, 3, 6}, {0, 0, 3}}));
    CaretTo(0, 0);
    EXPECT_EQ(Find(u"a", 0), ErrNotFound); // up from the very start
    EXPECT_EQ(FindAll(u"abc", FIND_DOWN), (std::vector<Match>{{0, 0, 3}, {0, 3, 6}, {2, 0, 3}}));

    SetText(u"ab\r\ncd");
    EXPECT_EQ(Find(u"bc", FIND_DOWN), ErrNotFound); // never across a line break
}

TEST_F(SearchTest, AMovedCaretIsWhereTheNextFindStarts) {
    UseColumns(30);
    SetText(u"xx xx xx");
    ASSERT_EQ(Find(u"xx", FIND_DOWN), 0);
    EXPECT_EQ(Selected(), (Match{0, 0, 2}));
    Key(VK_END); // moves the caret: the next find starts there
    EXPECT_EQ(Find(u"xx", 0), 0);
    EXPECT_EQ(Selected(), (Match{0, 6, 8}));
    EXPECT_EQ(Find(u"xx", 0), 0); // up continues before the last match
    EXPECT_EQ(Selected(), (Match{0, 3, 5}));
    // Down continues at the last match's start: turning round finds the same match again.
    EXPECT_EQ(Find(u"xx", FIND_DOWN), 0);
    EXPECT_EQ(Selected(), (Match{0, 3, 5}));
    EXPECT_EQ(Find(u"xx", FIND_DOWN), 0); // then one character after its start
    EXPECT_EQ(Selected(), (Match{0, 6, 8}));
}

TEST_F(SearchTest, WholeWordsEndAtDelimitersAndLineEnds) {
    UseColumns(40);
    SetBreakSymbols(u" ,");
    SetText(u"concat cats a cat, cat\r\ncat");
    EXPECT_EQ(FindAll(u"cat", FIND_DOWN | FIND_WHOLE_WORD),
              (std::vector<Match>{{0, 14, 17}, {0, 19, 22}, {1, 0, 3}}));
    EXPECT_EQ(FindAll(u"cat", FIND_WHOLE_WORD), (std::vector<Match>{{0, 19, 22}, {0, 14, 17}}));
}

TEST_F(SearchTest, CaseIsIgnoredUnlessAskedAndReplaceTakesTheMatchFindSelected) {
    UseColumns(40);
    SetText(u"ABC abc Жив ЖИВ");
    EXPECT_EQ(FindAll(u"abc", FIND_DOWN), (std::vector<Match>{{0, 0, 3}, {0, 4, 7}}));
    CaretTo(0, 0);
    EXPECT_EQ(FindAll(u"abc", FIND_DOWN | FIND_MATCH_CASE), (std::vector<Match>{{0, 4, 7}}));
    CaretTo(0, 0);
    EXPECT_EQ(FindAll(u"жИв", FIND_DOWN), (std::vector<Match>{{0, 8, 11}, {0, 12, 15}}));

    // The selected ABC differs in case from the find text: without match case it is the match the
    // user was shown, and it is replaced; with match case it is not a match, and replace only moves
    // on to the next one.
    CaretTo(0, 0);
    ASSERT_EQ(Find(u"abc", FIND_DOWN), 0);
    EXPECT_EQ(Selected(), (Match{0, 0, 3}));
    EXPECT_EQ(Replace(u"abc", u"X", FIND_DOWN), 0);
    EXPECT_EQ(Text(), u"X abc Жив ЖИВ");
    EXPECT_EQ(Selected(), (Match{0, 2, 5}));
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(UndoSteps(), 2); // the deletion and the insertion
    EXPECT_EQ(Text(), u"ABC abc Жив ЖИВ");
    CaretTo(0, 8);
    ASSERT_EQ(Find(u"жив", FIND_DOWN), 0);
    EXPECT_EQ(Replace(u"жив", u"мёртв", FIND_DOWN | FIND_MATCH_CASE), ErrNotFound);
    EXPECT_EQ(Text(), u"ABC abc Жив ЖИВ");
    EXPECT_EQ(Selected(), (Match{0, 8, 11}));
    // Equal in case: replaced, then the next match is looked for (there is none).
    CaretTo(0, 0);
    ASSERT_EQ(Find(u"abc", FIND_DOWN | FIND_MATCH_CASE), 0);
    EXPECT_EQ(Replace(u"abc", u"Y", FIND_DOWN | FIND_MATCH_CASE), ErrNotFound);
    EXPECT_EQ(Text(), u"ABC Y Жив ЖИВ");
    EXPECT_EQ(UndoSteps(), 2);

    // An empty replacement records the deletion alone.
    CaretTo(0, 0);
    ASSERT_EQ(Find(u"abc", FIND_DOWN | FIND_MATCH_CASE), 0);
    EXPECT_EQ(Replace(u"abc", u"", FIND_DOWN), ErrNotFound);
    EXPECT_EQ(Text(), u"ABC  Жив ЖИВ");
    EXPECT_EQ(UndoSteps(), 1);
}

// A blank hidden at a wrap point is still the blank: matches do not depend on the window width.
TEST_F(SearchTest, HiddenBlanksMatchTheBlanksTheyStandFor) {
    Wrapped(7, u"goodbye world again");
    ASSERT_EQ(Layout(), "goodbye|~world |again");
    EXPECT_EQ(FindAll(u"e w", FIND_DOWN), (std::vector<Match>{{0, 6, 9}}));
    CaretTo(0, 0);
    ASSERT_EQ(Find(u"E W", FIND_DOWN), 0);
    EXPECT_EQ(Replace(u"e w", u"e_w", FIND_DOWN), ErrNotFound);
    EXPECT_EQ(Text(), u"goodbye_world again");
    EXPECT_EQ(Check(), "");
    Wrapped(7, u"goodbye world again");
    EXPECT_EQ(ReplaceAll(u"e w", u"E W"), 1u);
    EXPECT_EQ(Text(), u"goodbyE World again");
    EXPECT_EQ(Check(), "");
}

TEST_F(SearchTest, ReplaceAllDoesNotSearchItsOwnReplacementsAndUndoesInOneStep) {
    UseColumns(30);
    SetText(u"aaa\r\nbab\r\n");
    CaretTo(1, 3);
    Doc()->modified = 0;
    EXPECT_EQ(ReplaceAll(u"a", u"aa"), 4u);
    EXPECT_EQ(Text(), u"aaaaaa\r\nbaab\r\n");
    EXPECT_EQ(Caret().at.realLineIndex, 1u); // the caret keeps its RealLine and offset
    EXPECT_EQ(Caret().offset, 3u);
    EXPECT_EQ(Doc()->modified, 1);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"aaa\r\nbab\r\n");
    EXPECT_EQ(Redo(), 1);
    EXPECT_EQ(Text(), u"aaaaaa\r\nbaab\r\n");

    // Shrinking clamps the caret to its line's new end; nothing found still makes a step.
    CaretTo(0, 6);
    EXPECT_EQ(ReplaceAll(u"AA", u""), 4u);
    EXPECT_EQ(Text(), u"\r\nbb\r\n");
    EXPECT_EQ(Caret().offset, 0u);
    EXPECT_EQ(ReplaceAll(u"zzz", u"y"), 0u);
    EXPECT_EQ(CanUndo(), 1);
    EXPECT_EQ(ReplaceAll(u"b", u"x\r\ny"), 0u); // a line break cannot go into a line
    EXPECT_EQ(Text(), u"\r\nbb\r\n");
    EXPECT_EQ(Check(), "");
}

// Ignoring case, undo puts each match back as it was written, not as the find text reads; a
// replace all whose matches all equal the find text keeps no copies of them.
TEST_F(SearchTest, UndoingAReplaceAllThatIgnoredCaseRestoresTheMatchesAsWritten) {
    // More matches than the first position array holds, the first equal to the find text.
    std::u16string many, manyReplaced;
    for (int i = 0; i < 24; ++i) {
        many += i % 3 ? u"tHE " : u"the ";
        manyReplaced += u"THE ";
    }
    struct Case {
        std::u16string find, replace, text, replaced;
        std::uint32_t flags;
        bool keepsMatches;
    };
    const Case cases[] = {
        {u"the", u"THE", u"the The tHe\r\nno match\r\nend THE\r\n" + many,
         u"THE THE THE\r\nno match\r\nend THE\r\n" + manyReplaced, 0, true},
        {u"ёж", u"длинный", u"Ёж ёЖ\r\nЁЖ-ёж ёжик", u"длинный длинный\r\nдлинный-длинный длинныйик",
         0, true},
        {u"ab", u"", u"xAbyaBz\r\nab", u"xyz\r\n", 0, true},
        {u"the", u"a", u"the other\r\nthe", u"a oar\r\na", 0, false},
        {u"the", u"THE", u"the The tHe", u"THE The tHe", FIND_MATCH_CASE, false},
    };
    for (const Case& c : cases) {
        for (bool wrap : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << &c - cases << (wrap ? ", wrapped" : ""));
            UseColumns(9);
            SetWordWrap(wrap);
            SetText(c.text);
            ReplaceAll(c.find, c.replace, c.flags);
            EXPECT_EQ(Text(), c.replaced);
            EXPECT_EQ(Newest().data.replaceAll->originals != nullptr, c.keepsMatches);
            EXPECT_EQ(Undo(), 1);
            EXPECT_EQ(Text(), c.text);
            EXPECT_EQ(Check(), "");
            EXPECT_EQ(Redo(), 1);
            EXPECT_EQ(Text(), c.replaced);
            EXPECT_EQ(Check(), "");
            EXPECT_EQ(Undo(), 1);
            EXPECT_EQ(Text(), c.text);
            EXPECT_EQ(Check(), "");
        }
    }
}

TEST_F(SearchTest, ReplaceAllRewrapsEveryChangedLineOnce) {
    Wrapped(10, u"one two three four five\r\nsix two");
    EXPECT_EQ(ReplaceAll(u"two", u"2"), 2u);
    EXPECT_EQ(Text(), u"one 2 three four five\r\nsix 2");
    EXPECT_EQ(Layout(), "one 2 |three four|~five/six 2");
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(ReplaceAll(u" ", u"____"), 5u);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"one 2 three four five\r\nsix 2");
    EXPECT_EQ(Check(), "");
}

// Replacements that bring the vertical scroll bar narrow every row: the caret keeps its offset
// in its RealLine, also where a blank it stands before now starts a row (and is hidden).
TEST_F(SearchTest, ReplaceAllKeepsTheCaretsOffsetWhenTheScrollBarComes) {
    const std::u16string caretLine = u"aaaa bbbb  cccc dddd  eeee ffff  gg";
    for (std::uint32_t offset = 0; offset <= caretLine.size(); ++offset) {
        SCOPED_TRACE(offset);
        Wrapped(12, caretLine + u"\nx\nx");
        CaretTo(0, offset);
        const std::uint32_t before = Caret().offset;
        const std::int32_t width = Doc()->clientWidth;
        EXPECT_EQ(ReplaceAll(u"x", u"a b c d e f g h i j k l m n o p"), 2u);
        ASSERT_LT(Doc()->clientWidth, width) << "the scroll bar came";
        EXPECT_EQ(Caret().offset, before);
        EXPECT_EQ(Caret().at.realLineIndex, 0u);
        EXPECT_EQ(Check(), "");
    }
}

// Short of memory, replace all stops between two replacements: the text holds the first n of
// them, the layout is whole, and undo takes exactly those back.
TEST_F(SearchTest, ReplaceAllShortOfMemoryStopsBetweenReplacements) {
    const std::u16string text = u"ab ab ab\r\n" + std::u16string(300, u'a') + u"b ab";
    bool sawPartial = false;
    for (long nth = 1; nth < 40; ++nth) {
        Wrapped(12, text);
        ce::faults::FailNth(ce::faults::Point::Alloc, nth);
        const std::uint32_t n = ReplaceAll(u"ab", u"xyz");
        ce::faults::Reset();
        SCOPED_TRACE(nth);
        std::u16string expected = text;
        std::size_t at = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            at = expected.find(u"ab", at);
            expected.replace(at, 2, u"xyz");
            at += 3;
        }
        EXPECT_EQ(Text(), expected);
        EXPECT_EQ(Check(), "");
        if (CanUndo()) {
            Undo();
            EXPECT_EQ(Text(), text);
        }
        sawPartial |= n > 0 && n < 5;
    }
    EXPECT_TRUE(sawPartial);
    Wrapped(12, u"abc");
    ce::faults::FailNth(ce::faults::Point::Alloc, 1);
    EXPECT_EQ(Find(u"b", FIND_DOWN), ErrSearch);
    EXPECT_FALSE(Sel().active);
    EXPECT_EQ(Caret().offset, 0u);
}

// Replace all against replacing match by match as the text changes (each search starting after
// the replacement just made, whole words judged by the text as it then reads), and its undo.
TEST_F(SearchTest, ReplaceAllAgreesWithReplacingOneMatchAtATime) {
    SetBreakSymbols(u" ,");
    std::mt19937 rng(5);
    const std::u16string alphabet = u"aAb ,";
    auto pick = [&](std::size_t most, std::size_t least) {
        std::u16string s;
        for (std::size_t n = least + rng() % (most - least + 1); n > 0; --n)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::u16string> lines;
        for (std::size_t n = 1 + rng() % 3; n > 0; --n)
            lines.push_back(pick(24, 0));
        const std::u16string find = pick(3, 1), with = pick(4, 0);
        const std::uint32_t flags =
            (rng() % 2 ? FIND_MATCH_CASE : 0) | (rng() % 2 ? FIND_WHOLE_WORD : 0);
        SearchPattern p;
        ASSERT_TRUE(PreparePattern(find.data(), static_cast<std::uint32_t>(find.size()),
                                   MatchModeOf(flags), false, &p));
        std::u16string text, expected;
        std::uint32_t replaced = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::u16string line = lines[i];
            text += (i ? u"\r\n" : u"") + line;
            for (std::uint32_t from = 0;;) {
                const auto end = static_cast<std::uint32_t>(line.size());
                const std::uint32_t k = FindInLineForward(line.data(), from, end, p);
                if (k == end) break;
                line.replace(k, find.size(), with);
                from = k + static_cast<std::uint32_t>(with.size());
                ++replaced;
            }
            expected += (i ? u"\r\n" : u"") + line;
        }
        FreePattern(&p);
        if (round % 2) {
            Wrapped(7, text);
        } else {
            SetText(text);
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(ReplaceAll(find, with, flags), replaced);
        EXPECT_EQ(Text(), expected);
        EXPECT_EQ(Check(), "");
        // Undo puts the find text back: the text before only when case had to match.
        if (!(flags & FIND_MATCH_CASE)) continue;
        EXPECT_EQ(Undo(), 1);
        EXPECT_EQ(Text(), text);
        EXPECT_EQ(Redo(), 1);
        EXPECT_EQ(Text(), expected);
        EXPECT_EQ(Check(), "");
    }
}

// The automaton against a plain search, both ways, with and without case and whole words.
TEST(SearchLineTest, KmpAgreesWithAPlainSearch) {
    std::mt19937 rng(11);
    const std::u16string alphabet = u"abAB Жж,";
    editorState.wordDelimiterCount = 2;
    editorState.wordDelimiters[0] = u' ';
    editorState.wordDelimiters[1] = u',';
    auto same = [](char16_t a, char16_t b, bool matchCase) {
        return matchCase ? a == b : ce::towupper(a) == ce::towupper(b);
    };
    auto delimiter = [](char16_t c) { return c == u' ' || c == u','; };
    for (int round = 0; round < 3000; ++round) {
        std::u16string t, p;
        for (std::size_t n = rng() % 40; n > 0; --n)
            t += alphabet[rng() % (round % 2 ? 3 : alphabet.size())];
        for (std::size_t n = 1 + rng() % 4; n > 0; --n)
            p += alphabet[rng() % (round % 2 ? 3 : alphabet.size())];
        const MatchMode mode = rng() % 4;
        const bool matchCase = mode & MatchCase;
        auto matchesAt = [&](std::size_t i) {
            if (i + p.size() > t.size()) return false;
            for (std::size_t k = 0; k < p.size(); ++k)
                if (!same(t[i + k], p[k], matchCase)) return false;
            if (!(mode & MatchWholeWord)) return true;
            const std::size_t e = i + p.size();
            return (i == 0 || delimiter(t[i - 1])) && (e == t.size() || delimiter(t[e]));
        };
        SearchPattern forward, backward;
        ASSERT_TRUE(
            PreparePattern(p.data(), static_cast<std::uint32_t>(p.size()), mode, false, &forward));
        ASSERT_TRUE(
            PreparePattern(p.data(), static_cast<std::uint32_t>(p.size()), mode, true, &backward));
        const auto n = static_cast<std::uint32_t>(t.size());
        for (std::uint32_t from = 0; from <= n; ++from) {
            std::uint32_t expected = n;
            for (std::uint32_t i = from; i < n; ++i)
                if (matchesAt(i)) {
                    expected = i;
                    break;
                }
            ASSERT_EQ(FindInLineForward(t.data(), from, n, forward), expected) << round;
            expected = from;
            for (std::uint32_t i = from; i-- > 0;)
                if (i + p.size() <= from && matchesAt(i)) {
                    expected = i;
                    break;
                }
            ASSERT_EQ(FindInLineBackward(t.data(), n, from, backward), expected) << round;
        }
        FreePattern(&forward);
        FreePattern(&backward);
    }
    editorState.wordDelimiterCount = 0;
}

} // namespace
} // namespace wf::test
