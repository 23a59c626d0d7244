// Measuring rules, row breaks and wrapping, on the synthetic monospaced face (8 pixels a
// character unless a test says otherwise).
#include "text/line_alloc.h"
#include "text/wrap_plan.h"
#include "text_device_test.h"

#include <vector>

namespace wf::test {
namespace {

using ce::faults::Point;

// The text as copying it out gives it: "\r\n" between RealLines.
std::u16string CrLf(const std::string& text) {
    std::u16string out;
    for (char c : text) {
        if (c == '\n')
            out += u"\r\n";
        else
            out += static_cast<char16_t>(c);
    }
    return out;
}

class LayoutTest : public TextDeviceTest {
protected:
    // Wraps every row of doc at maxWidth as a narrowing of the window does.
    std::uint32_t Wrap(TestDoc& doc, std::int32_t maxWidth) {
        doc.d.displayLineCount = RewrapAll(doc.d.displayHead, WidthChange::Narrower, maxWidth);
        return doc.d.displayLineCount;
    }
    std::u16string Text(const TestDoc& doc) {
        DisplayLine* last = doc.Row(doc.d.displayLineCount - 1);
        std::u16string out(RangeLength(doc.Row(0), 0, last, last->end) + 1, u'?');
        CopyRange(doc.Row(0), 0, last, last->end, out.data());
        out.pop_back();
        return out;
    }
};

TEST_F(LayoutTest, TabsAreOneTabWideAndHiddenBlanksZero) {
    UseMono({.charWidth = 8, .spaceWidth = 3, .tabWidth = 5}, 4); // a tab is 4 x 3 = 12
    struct Case {
        std::u16string text;
        std::vector<std::int32_t> edges;
    } cases[] = {
        {u"\tab", {0, 12, 20, 28}},
        {u"a\tb", {0, 8, 20, 28}},
        {u"ab\t", {0, 8, 16, 28}},
        {u" a", {0, 3, 11}},
        {std::u16string{HiddenSpace} + u"ab", {0, 0, 8, 16}},
        {std::u16string{HiddenTab, HiddenTab} + u"\t", {0, 0, 0, 12}},
        {u"", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.text.data(), c.text.size()));
        auto n = static_cast<std::uint32_t>(c.text.size());
        std::vector<std::int32_t> p(n + 1, -1);
        EXPECT_EQ(MeasurePositions(nullptr, c.text.data(), n, p.data()), c.edges.back());
        EXPECT_EQ(p, c.edges);
        EXPECT_EQ(TextWidth(nullptr, c.text.data(), 0, n, nullptr), c.edges.back());
        if (n >= 2) {
            EXPECT_EQ(TextWidth(nullptr, c.text.data(), 1, n, nullptr), c.edges[n] - c.edges[1]);
            EXPECT_EQ(TextWidth(nullptr, c.text.data(), 1, n, p.data() + 1),
                      c.edges[n] - c.edges[1]);
        }
    }
    EXPECT_EQ(TextWidth(nullptr, u"abc", 2, 1, nullptr), 0);
}

TEST_F(LayoutTest, FitCharsFindsTheLastCharacterThatFits) {
    const WCHAR* text = u"xxabcdef";
    std::int32_t p[7];
    MeasurePositions(nullptr, text + 2, 6, p); // edges of [2, 8)
    struct Case {
        std::int32_t maxWidth;
        std::uint32_t fit;
        std::int32_t width;
    } cases[] = {
        {24, 5, 24}, // a character ending exactly at the limit fits
        {23, 4, 16}, {7, 2, 0}, {8, 3, 8}, {0, 2, 0}, {-5, 2, 0}, {48, 8, 48}, {1000, 8, 48},
    };
    for (const Case& c : cases) {
        for (std::uint32_t hint : {0u, 2u, 3u, 5u, 8u, 20u}) {
            SCOPED_TRACE(testing::Message() << c.maxWidth << " hint " << hint);
            std::int32_t w = -1;
            EXPECT_EQ(FitChars(nullptr, text, 2, 8, hint, c.maxWidth, p, &w), c.fit);
            EXPECT_EQ(w, c.width);
        }
        std::int32_t w = -1;
        EXPECT_EQ(FitChars(nullptr, text, 2, 8, 2, c.maxWidth, nullptr, &w), c.fit) << c.maxWidth;
        EXPECT_EQ(w, c.width);
    }
}

TEST_F(LayoutTest, FitCharsMeasuresEvenWithoutAPositionBuffer) {
    std::u16string text(1000, u'a');
    text[3] = u'\t'; // 16 wide with the default tab size 2
    ce::faults::FailFrom(Point::Alloc, 1);
    std::int32_t w;
    EXPECT_EQ(FitChars(nullptr, text.data(), 0, 1000, 0, 4001, nullptr, &w), 499u);
    EXPECT_EQ(w, 4000);
    EXPECT_EQ(editorState.positionBuffer, nullptr);
    EXPECT_EQ(EnsurePositionBuffer(10), ErrNoMemory);
    EXPECT_EQ(editorState.positionBufferCapacity, 0u);
}

TEST_F(LayoutTest, WordBreaks) {
    struct Case {
        const char* text;
        std::uint32_t start;
        std::int32_t maxWidth;
        std::uint32_t at;
    } cases[] = {
        {"ab cd", 0, 32, 3},    // the blank stays at the end of the row
        {"abc def", 0, 24, 3},  // the blank that does not fit begins the next row
        {"abc de", 3, 24, 6},   // the rest fits
        {"abcdefgh", 0, 24, 0}, // no word boundary fits
        {" abcdefgh", 0, 24, 1}, {"a\tbcdefgh", 0, 32, 2}, // a tab is a blank too
        {"ab cdefgh", 0, 64, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::u16string t = U(c.text);
        auto n = static_cast<std::uint32_t>(t.size());
        EXPECT_EQ(FindWordBreak(nullptr, t.data(), c.start, n, nullptr, c.maxWidth), c.at);
        std::vector<std::int32_t> p(n - c.start + 1);
        MeasurePositions(nullptr, t.data() + c.start, n - c.start, p.data());
        EXPECT_EQ(FindWordBreak(nullptr, t.data(), c.start, n, p.data(), c.maxWidth), c.at);
    }
}

TEST_F(LayoutTest, WrapForwardCutsRows) {
    struct Case {
        const char* text;
        std::uint8_t wrapType;
        std::int32_t maxWidth;
        const char* layout;
    } cases[] = {
        {"ab cd ef", WrapByWords, 32, "ab |cd |ef"},
        {"abc de", WrapByWords, 24, "abc|~de"},
        {"abcdefghij", WrapByWords, 24, "abc|def|ghi|j"}, // a long word is cut anywhere
        {"ab abcdefgh", WrapByWords, 32, "ab |abcd|efgh"},
        {"abcd efgh", WrapByCharacters, 32, "abcd|~efg|h"},
        {"a\tb", WrapByCharacters, 8, "a|^|b"},
        {"abc", WrapByWords, 4, "a|b|c"}, // nothing fits: one character a row
        {"abc", WrapByCharacters, 0, "a|b|c"},
        {"", WrapByWords, 0, ""},
        {"ab\ncd ef", WrapByWords, 24, "ab/cd |ef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editorState.wrapType = c.wrapType;
        TestDoc doc(c.text, true);
        Wrap(doc, c.maxWidth);
        EXPECT_EQ(doc.Layout(), c.layout);
        EXPECT_EQ(doc.Lines(), "");
        EXPECT_EQ(Text(doc), CrLf(c.text));
    }
}

TEST_F(LayoutTest, WrapForwardReportsTheRowsItProcessed) {
    TestDoc doc("abcdefghij\nxy", true);
    std::uint32_t count = 0;
    DisplayLine* after = WrapForward(nullptr, doc.Row(0), 24, &count);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(after, doc.Row(4));
    doc.d.displayLineCount += count - 1;
    EXPECT_EQ(doc.Layout(), "abc|def|ghi|j/xy");

    // A row that grew pushes its overflow into the existing next rows and stops at the first
    // one that no longer overflows.
    ASSERT_EQ(InsertChars(doc.Row(1), 10, 3, u"X", 1), ErrNone);
    EXPECT_EQ(doc.Layout(), "abc|Xdef|ghi|j/xy");
    after = WrapForward(nullptr, doc.Row(1), 24, &count);
    EXPECT_EQ(doc.Layout(), "abc|Xde|fgh|ij/xy");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(after, doc.Row(4));
    EXPECT_EQ(doc.Lines(), "");

    // Overflow beyond the last row makes new rows.
    ASSERT_EQ(InsertChars(doc.Row(1), 11, 3, u"YZ", 2), ErrNone);
    after = WrapForward(nullptr, doc.Row(1), 24, &count);
    EXPECT_EQ(doc.Layout(), "abc|YZX|def|ghi|j/xy");
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(after, doc.Row(5));
    doc.d.displayLineCount += 1;
    EXPECT_EQ(doc.Lines(), "");
}

TEST_F(LayoutTest, ReflowBackwardPullsTextUpAndFreesRows) {
    struct Case {
        const char* text;
        std::uint8_t wrapType;
        std::int32_t narrow, wide;
        const char* wrapped;
        std::uint32_t removed;
        const char* layout;
    } cases[] = {
        {"ab cd ef", WrapByWords, 32, 64, "ab |cd |ef", 2, "ab cd ef"},
        {"ab cd ef", WrapByWords, 32, 48, "ab |cd |ef", 1, "ab cd |ef"},
        // part of a long word keeps filling character by character
        {"abcdefghij", WrapByWords, 24, 40, "abc|def|ghi|j", 0, "abcde|f|ghi|j"},
        // the blank moves up, the word that does not fit stays
        {"abc de fg", WrapByWords, 24, 40, "abc|~de|~fg", 0, "abc |de|~fg"},
        {"abcdefg", WrapByCharacters, 16, 40, "ab|cd|ef|g", 1, "abcde|f|g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editorState.wrapType = c.wrapType;
        TestDoc doc(c.text, true);
        Wrap(doc, c.narrow);
        ASSERT_EQ(doc.Layout(), c.wrapped);
        std::uint32_t removed = 99;
        DisplayLine* next = ReflowBackward(nullptr, doc.Row(0), c.wide, &removed);
        EXPECT_EQ(removed, c.removed);
        doc.d.displayLineCount -= removed;
        EXPECT_EQ(next, doc.Row(1));
        EXPECT_EQ(doc.Layout(), c.layout);
        EXPECT_EQ(doc.Lines(), "");
    }
}

TEST_F(LayoutTest, RewrapAllInBothDirections) {
    TestDoc doc("the quick brown fox\n\njumps over\tthe lazy dog", true);
    std::string unwrapped = doc.Layout();
    std::u16string text = Text(doc);
    EXPECT_EQ(Wrap(doc, 48), 10u);
    EXPECT_EQ(doc.Layout(), "the |quick |brown |fox//jumps |over\t|the |lazy |dog");
    EXPECT_EQ(doc.Lines(), "");

    EXPECT_EQ(RewrapAll(doc.d.displayHead, WidthChange::Wider, 1000), 3u);
    doc.d.displayLineCount = 3;
    EXPECT_EQ(doc.Layout(), unwrapped);
    EXPECT_EQ(Text(doc), text);
    EXPECT_EQ(RewrapAll(doc.d.displayHead, static_cast<WidthChange>(2), 1000), 0u);

    // Widening continues from the partly emptied row, so a long word refills every row.
    TestDoc word("abcdefghij", true);
    Wrap(word, 24);
    EXPECT_EQ(RewrapAll(word.d.displayHead, WidthChange::Wider, 40), 2u);
    word.d.displayLineCount = 2;
    EXPECT_EQ(word.Layout(), "abcde|fghij");
    EXPECT_EQ(word.Lines(), "");

    EXPECT_EQ(RewrapRealLine(doc.Row(2), 48), 4);
    doc.d.displayLineCount += 4;
    EXPECT_EQ(doc.Lines(), "");
    EXPECT_EQ(RewrapRealLine(doc.Row(2), 1000), -4);
    doc.d.displayLineCount -= 4;
    EXPECT_EQ(doc.Layout(), unwrapped);
}

TEST_F(LayoutTest, WrappingThatRunsOutOfMemoryStaysConsistent) {
    std::string line = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
    std::uint32_t rows;
    {
        TestDoc doc(line + "\n" + line, true);
        rows = Wrap(doc, 80);
    }
    for (long n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        TestDoc doc(line + "\n" + line, true);
        std::u16string text = Text(doc);
        ce::LocalFree(editorState.positionBuffer); // so that the buffer must be allocated
        editorState.positionBuffer = nullptr;
        editorState.positionBufferCapacity = 0;
        ce::faults::FailNth(Point::Alloc, n);
        bool outOfMemory = false;
        doc.d.displayLineCount =
            RewrapAll(doc.d.displayHead, WidthChange::Narrower, 80, &outOfMemory);
        ce::faults::Reset();
        EXPECT_EQ(doc.Lines(), "");
        EXPECT_EQ(Text(doc), text);
        EXPECT_TRUE(outOfMemory || doc.d.displayLineCount == rows) << doc.Layout();
    }
}

// Random widths and wrap types in every order: the text never changes, the lists stay sound,
// and wrapping an unwrapped text gives rows that fit (or hold a single character).
TEST_F(LayoutTest, RandomRelayoutsKeepTheTextAndFit) {
    std::uint32_t seed = 11;
    auto random = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return n ? (seed >> 8) % n : 0;
    };
    std::string text;
    for (int k = 0; k < 600; ++k) {
        std::uint32_t r = random(40);
        text += r < 6 ? ' ' : r < 8 ? '\t' : r < 9 ? '\n' : static_cast<char>('a' + r % 26);
    }
    TestDoc doc(text, true);
    std::u16string original = Text(doc);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        editorState.wrapType = static_cast<std::uint8_t>(random(2));
        auto width = static_cast<std::int32_t>(random(200)) - 10;
        switch (random(4)) {
        case 0: {
            doc.d.displayLineCount = UnwrapAll(doc.d.displayHead);
            Wrap(doc, width);
            for (DisplayLine* dl = doc.Row(0); dl; dl = dl->next) {
                std::int32_t w = TextWidth(nullptr, dl->line->text, dl->start, dl->end, nullptr);
                ASSERT_TRUE(w <= width || dl->end - dl->start <= 1) << doc.Layout();
            }
            break;
        }
        case 1:
            Wrap(doc, width);
            break;
        case 2:
            doc.d.displayLineCount = RewrapAll(doc.d.displayHead, WidthChange::Wider, width);
            break;
        default: {
            std::uint32_t row = random(doc.d.displayLineCount);
            doc.d.displayLineCount += RewrapRealLine(doc.Row(row), width);
            break;
        }
        }
        ASSERT_EQ(doc.Lines(), "") << doc.Layout();
        ASSERT_EQ(Text(doc), original) << doc.Layout();
    }
}

// The break search over known edges against the search as defined: a bisection from the hint.
// Characters of no width (spaces of width 0 here) make plateaus on which the bisection's path
// decides the result.
TEST_F(LayoutTest, FitCharsWithEdgesAgreesWithTheBisection) {
    auto bisection = [](const std::int32_t* p, std::uint32_t start, std::uint32_t end,
                        std::uint32_t hint, std::int32_t maxWidth, std::int32_t* width) {
        auto edge = [&](std::uint32_t k) { return p[k - start] - p[0]; };
        std::uint32_t lo = start, hi = end, mid = std::clamp(hint, start, end);
        while (lo < hi) {
            const std::int32_t w = edge(mid);
            if (mid < hi && w < maxWidth && edge(mid + 1) >= maxWidth) {
                *width = edge(mid + 1) == maxWidth ? maxWidth : w;
                return edge(mid + 1) == maxWidth ? mid + 1 : mid;
            }
            if (w < maxWidth) {
                lo = lo == mid ? mid + 1 : mid;
            } else if (w > maxWidth) {
                hi = mid;
            } else {
                *width = maxWidth;
                return mid;
            }
            mid = lo + (hi - lo) / 2;
        }
        *width = edge(lo);
        return lo;
    };
    std::uint32_t seed = 5;
    auto random = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::uint32_t n = random(round < 100 ? 4 : 90);
        // Letters only, so that no boundary moves for a surrogate pair.
        std::u16string text(n + 3, u'a');
        std::vector<std::int32_t> p(n + 1, 17);
        for (std::uint32_t k = 1; k <= n; ++k)
            p[k] = p[k - 1] + (random(3) == 0 ? 0 : static_cast<std::int32_t>(random(12)));
        const std::int32_t maxWidth = 1 + static_cast<std::int32_t>(random(p[n] - p[0] + 20));
        const std::uint32_t hint = 3 + random(n + 2);
        SCOPED_TRACE(testing::Message() << "round " << round << " max " << maxWidth);
        std::int32_t expectedWidth = -1, width = -2;
        const std::uint32_t expected =
            bisection(p.data(), 3, 3 + n, hint, maxWidth, &expectedWidth);
        EXPECT_EQ(FitChars(nullptr, text.data(), 3, 3 + n, hint, maxWidth, p.data(), &width),
                  expected);
        EXPECT_EQ(width, expectedWidth);
    }
}

// A relayout that expects the scroll bar to narrow the window next plans that narrowing; the
// narrowing that follows the plan must leave exactly the rows, hidden blanks and row count of
// the narrowing done the long way.
TEST_F(LayoutTest, APlannedNarrowingEndsAsTheNarrowingItself) {
    std::uint32_t seed = 3;
    auto random = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const char16_t pieces[][3] = {u" ", u"\t",     u"a",          u"m",     u"i",
                                  u"W", u"\u0436", u"\U0001F600", u"\u0001"};
    for (int round = 0; round < 400; ++round) {
        if (round % 2) {
            UseMono({.charWidth = 1 + static_cast<int>(random(9)),
                     .spaceWidth = static_cast<int>(random(3)),
                     .tabWidth = 5},
                    1 + static_cast<int>(random(4)));
        } else {
            UseSans();
        }
        editorState.wrapType = static_cast<std::uint8_t>(random(2));
        editorState.hideSpaceSymbols = static_cast<std::uint8_t>(random(4) != 0);
        std::u16string text;
        for (std::uint32_t k = random(1500); k > 0; --k) {
            const std::uint32_t r = random(40);
            if (r == 0)
                text += u'\n';
            else if (r < 12)
                text += pieces[random(9)];
            else
                text += static_cast<char16_t>(u'a' + random(26)); // words of every length
        }
        // The scroll bar takes a few pixels; any narrower width must work as well.
        const std::int32_t width = 1 + static_cast<std::int32_t>(random(160));
        const std::int32_t next =
            random(2) ? std::max(1, width - 1 - static_cast<std::int32_t>(random(16)))
                      : 1 + static_cast<std::int32_t>(random(width));
        SCOPED_TRACE(testing::Message() << "round " << round << " widths " << width << " " << next);
        TestDoc longWay(text, true), planned(text, true);
        const std::uint32_t before = RewrapAll(longWay.d.displayHead, WidthChange::Narrower, width);
        longWay.d.displayLineCount = RewrapAll(longWay.d.displayHead, WidthChange::Narrower, next);
        PlanNarrowing(planned.d.displayHead, width, next);
        EXPECT_EQ(RewrapAll(planned.d.displayHead, WidthChange::Narrower, width), before);
        planned.d.displayLineCount = RewrapAll(planned.d.displayHead, WidthChange::Narrower, next);
        ASSERT_EQ(planned.Layout(), longWay.Layout());
        ASSERT_TRUE(planned.RawRows() == longWay.RawRows()) << "hidden blanks differ";
        ASSERT_EQ(planned.d.displayLineCount, longWay.d.displayLineCount);
        ASSERT_EQ(planned.Lines(), "");
    }
    // A plan is followed only by the pass it was made for, and not once dropped or after a
    // pass over other rows: here the rows are unwrapped after it was made, and following it
    // would cut them where it says.
    UseMono({});
    editorState.wrapType = 0;
    const std::string text = "one two three four five six seven";
    TestDoc fresh(text, true), other(text, true);
    enum class Then { Kept, Dropped, OtherRows };
    for (std::int32_t width : {60, 50}) {
        const std::uint32_t rows = RewrapAll(fresh.d.displayHead, WidthChange::Narrower, width);
        fresh.d.displayLineCount = UnwrapAll(fresh.d.displayHead);
        for (Then then : {Then::Kept, Then::Dropped, Then::OtherRows}) {
            if (then == Then::Kept && width == 60) continue; // the pass it is for
            SCOPED_TRACE(testing::Message() << width << " then " << static_cast<int>(then));
            TestDoc doc(text, true);
            PlanNarrowing(doc.d.displayHead, 100, 60);
            RewrapAll(doc.d.displayHead, WidthChange::Narrower, 100);
            doc.d.displayLineCount = UnwrapAll(doc.d.displayHead);
            if (then == Then::Dropped) {
                EXPECT_FALSE(DropWrapPlan(doc.d.displayHead));
            }
            if (then == Then::OtherRows) RewrapAll(other.d.displayHead, WidthChange::Narrower, 60);
            EXPECT_EQ(RewrapAll(doc.d.displayHead, WidthChange::Narrower, width), rows);
            doc.d.displayLineCount = rows;
            RewrapAll(fresh.d.displayHead, WidthChange::Narrower, width);
            EXPECT_EQ(doc.Layout(), fresh.Layout());
            fresh.d.displayLineCount = UnwrapAll(fresh.d.displayHead);
        }
    }
}

TEST_F(LayoutTest, FindWidestLine) {
    TestDoc doc("abc\n\ta\nabcd\nab");
    std::int32_t index = -1;
    EXPECT_EQ(FindWidestLine(doc.Row(0), &index), 32u);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(FindWidestLine(doc.Row(3), &index), 16u);
    EXPECT_EQ(index, 0);
}

TEST_F(LayoutTest, AVeryLongLineIsWarnedAboutForEachNewMaximum) {
    UseMono({.charWidth = 1000});
    // 1,789,570 and 1,800,000 characters of 1000 pixels pass the bound; the shorter line after
    // them is no new maximum.
    std::string text = "short\n" + std::string(1789570, 'x') + "\n" + std::string(1800000, 'y') +
                       "\n" + std::string(1790000, 'z');
    TestDoc doc(text);
    std::vector<std::u16string> captions;
    device::SetIdleHook([&](int) {
        WCHAR caption[64] = {};
        GetWindowTextW(GetActiveWindow(), caption, 64);
        captions.push_back(caption);
        device::Key(captions.size() > 5 ? VK_ESCAPE : VK_RETURN);
        return captions.size() < 10;
    });
    std::int32_t index;
    EXPECT_EQ(FindWidestLine(doc.Row(0), &index), 1800000000u);
    device::SetIdleHook(nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Warning", u"Warning"}));
}

TEST_F(LayoutTest, WordDelimitersAppendUpToSixtyFour) {
    EXPECT_EQ(SetWordDelimiters(u" .,", 3), 1);
    EXPECT_EQ(editorState.wordDelimiterCount, 4u);
    EXPECT_EQ(editorState.wordDelimiters[3], HiddenSpace);
    EXPECT_EQ(SetWordDelimiters(u"\t;", 2), 1);
    EXPECT_EQ(std::u16string(editorState.wordDelimiters, editorState.wordDelimiterCount),
              std::u16string(u" .,") + HiddenSpace + u"\t;" + HiddenTab);
    std::u16string many(60, u'x');
    EXPECT_EQ(SetWordDelimiters(many.data(), 60), 0);
    EXPECT_EQ(editorState.wordDelimiterCount, 64u);
    EXPECT_EQ(SetWordDelimiters(u"y", 1), 0);
    EXPECT_EQ(editorState.wordDelimiterCount, 64u);
}

} // namespace
} // namespace wf::test
