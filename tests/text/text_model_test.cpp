// The text primitives on small documents, with the list invariants checked after each step.
#include "text/line_alloc.h"
#include "text/text_model.h"
#include "text_test_util.h"

#include <cstring>

namespace wf::test {
namespace {

using ce::faults::Point;

// Builds small documents with TestDoc, runs a text primitive on them and compares the Layout
// string, while Lines must report no broken invariant. Rows point into a RealLine by start and
// end, so offsets count from the start of the RealLine and not of the row. The editing primitives
// get no Document, so a test corrects displayLineCount itself after rows come or go.
class TextModelTest : public EditorStateTest {};

// The buffer has one unit more than RangeLength reports and is filled with '?', so a copy shorter
// than promised leaves a '?' at the end where the terminator belongs.
std::string Copy(const DisplayLine* a, std::uint32_t i, const DisplayLine* b, std::uint32_t j) {
    std::u16string out(RangeLength(a, i, b, j) + 1, u'?');
    CopyRange(a, i, b, j, out.data());
    EXPECT_EQ(out.back(), 0) << "the copy is not terminated where RangeLength said";
    return Ascii(out.data(), out.size() - 1);
}

// CR, LF, CR LF and also LF CR count as one break, but two equal characters are two. So "a\n\rb"
// gives 2 lines, "a\r\rb" gives 3 with an empty one between, and a break at the end leaves an
// empty last line.
TEST_F(TextModelTest, BuildLinesSplitsAtEveryKindOfLineBreak) {
    struct Case {
        const char* text;
        std::uint32_t lines;
        const char* layout;
    } cases[] = {
        {"abc", 1, "abc"},     {"\r\n", 2, "/"},
        {"a\r\rb", 3, "a//b"}, {"a\n\rb", 2, "a/b"},
        {"a\r\n", 2, "a/"},    {"a\n\nb", 3, "a//b"},
        {"\n", 2, "/"},        {"a\r\nb\nc\rd", 4, "a/b/c/d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::u16string t = U(c.text);
        DisplayLine* first;
        RealLine* firstReal;
        std::uint32_t lines = 0;
        ASSERT_EQ(BuildLinesFromText(t.c_str(), &first, &firstReal, &lines), ErrNone);
        ASSERT_EQ(lines, c.lines);
        EXPECT_EQ(first->prev, nullptr);
        for (RealLine* r = firstReal; r; r = r->next)
            EXPECT_EQ(r->free, 0u);
        FreeDisplayLines(first);
        FreeRealLines(firstReal);

        TestDoc doc(c.text);
        EXPECT_EQ(doc.Layout(), c.layout);
        EXPECT_EQ(doc.Lines(), "");
    }
    // The outputs start as junk, so the checks prove that empty text sets them to null and 0.
    // TestDoc relies on that 0 to keep the lines CreateDocumentLines made.
    DisplayLine* first = reinterpret_cast<DisplayLine*>(1);
    RealLine* firstReal = reinterpret_cast<RealLine*>(1);
    std::uint32_t lines = 1;
    EXPECT_EQ(BuildLinesFromText(u"", &first, &firstReal, &lines), ErrNone);
    EXPECT_EQ(lines, 0u);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(firstReal, nullptr);
}

// Each round fails the nth allocation. The call must either build all 4 lines or return
// ErrNoMemory with cleared outputs, and since the test frees nothing after a failure,
// BuildLinesFromText has to release a partly built list itself.
TEST_F(TextModelTest, BuildLinesFailingAnyAllocationLeavesNothingBehind) {
    std::u16string t = u"one\r\ntwo\nthree\r";
    for (long n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        LineAllocStats before = GetLineAllocStats();
        ce::faults::FailNth(Point::Alloc, n);
        DisplayLine* first;
        RealLine* firstReal;
        std::uint32_t built = 0;
        const ErrorCode r = BuildLinesFromText(t.c_str(), &first, &firstReal, &built);
        ce::faults::Reset();
        if (r != ErrNone) {
            EXPECT_EQ(r, ErrNoMemory);
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(firstReal, nullptr);
            EXPECT_EQ(built, 0u);
        } else {
            EXPECT_EQ(built, 4u);
            FreeDisplayLines(first);
            FreeRealLines(firstReal);
        }
        EXPECT_EQ(GetLineAllocStats().slabUsedBytes, before.slabUsedBytes);
    }
}

// The field free counts unused characters in a RealLine's buffer, which starts with none. Adding
// 25 takes two steps, so 48 - 25 = 23 stay spare; the extra 1 in the capacity check is the
// terminator.
TEST_F(TextModelTest, BufferGrowsInStepsOf24AndNeverShrinks) {
    TestDoc doc("abc");
    DisplayLine* row = doc.Row(0);
    RealLine* r = row->line;
    std::u16string x(40, u'x');
    ASSERT_EQ(InsertChars(row, 3, 3, x.data(), 25), ErrNone);
    EXPECT_EQ(r->free, 23u); // two steps of 24, as few as needed
    EXPECT_GE(r->capacity, 3u + 25u + 23u + 1u);
    EXPECT_EQ(doc.Lines(), "");

    const WCHAR* buffer = r->text;
    // Deleting 10 of the 28 characters leaves 18 and makes 23 + 10 = 33 spare, so inserting
    // exactly 33 must fit the same buffer and bring free to 0.
    EXPECT_EQ(DeleteChars(row, 28, 0, 10), 1);
    EXPECT_EQ(r->free, 33u);
    EXPECT_EQ(InsertChars(row, 18, 18, x.data(), 33), ErrNone);
    EXPECT_EQ(r->text, buffer) << "room freed by a deletion was not reused";
    EXPECT_EQ(r->free, 0u);
    EXPECT_EQ(doc.Layout(), "xxxxxxxxxxxxxxxxxx" + std::string(33, 'x'));
    EXPECT_EQ(doc.Lines(), "");
}

// 70000 is more than a 16-bit count can hold: it would wrap to 4464, and the 60000 characters
// inserted next would seem not to fit. The full count lets them reuse the buffer with 10000 to
// spare.
TEST_F(TextModelTest, SpareCountDoesNotWrapAfterLongDeletions) {
    std::string text(70000, 'a');
    TestDoc doc(text);
    DisplayLine* row = doc.Row(0);
    EXPECT_EQ(DeleteChars(row, 70000, 0, 70000), 1);
    EXPECT_EQ(row->line->free, 70000u);
    const WCHAR* buffer = row->line->text;
    std::u16string y(60000, u'y');
    EXPECT_EQ(InsertChars(row, 0, 0, y.data(), 60000), ErrNone);
    EXPECT_EQ(row->line->text, buffer);
    EXPECT_EQ(row->line->free, 10000u);
    EXPECT_EQ(doc.Lines(), "");
}

// Rows share the text of their RealLine, so an edit in one must shift the bounds of those after
// it: inserting 2 at offset 1 turns 0-2, 2-4, 4-6 into 0-4, 4-6, 6-8. The reported count runs from
// the edited row to the last row of the RealLine, 3 from row 0 and 2 from row 1.
TEST_F(TextModelTest, InsertAndDeleteShiftTheLaterRowsOfTheRealLine) {
    TestDoc doc("abcdef\nxy", true);
    doc.Cut(0, {2, 4});
    ASSERT_EQ(doc.Layout(), "ab|cd|ef/xy");
    std::uint32_t rows = 0;
    EXPECT_EQ(InsertChars(doc.Row(0), 6, 1, u"XY", 2, &rows), ErrNone);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(doc.Layout(), "aXYb|cd|ef/xy");
    EXPECT_EQ(doc.Lines(), "");
    EXPECT_EQ(DeleteChars(doc.Row(1), 8, 4, 1), 2);
    EXPECT_EQ(doc.Layout(), "aXYb|d|ef/xy");
    EXPECT_EQ(doc.Lines(), "");
}

// The fault is armed after the document is built, so it hits the buffer growth. InsertChars must
// get its memory before it moves text or row bounds, or a failed call would leave them changed.
TEST_F(TextModelTest, InsertThatCannotGrowChangesNothing) {
    TestDoc doc("abc\nde", true);
    doc.Cut(0, {1});
    std::u16string x(25, u'x');
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_EQ(InsertChars(doc.Row(0), 3, 1, x.data(), 25), ErrNoMemory);
    EXPECT_EQ(doc.Layout(), "a|bc/de");
    EXPECT_EQ(doc.Row(0)->line->free, 0u);
    EXPECT_EQ(doc.Lines(), "");
}

TEST_F(TextModelTest, DeleteRange) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::uint32_t> cuts0, cuts1; // rows of the first two RealLines
        std::uint32_t a, i, b, j;                // rows and offsets
        std::uint32_t freed;
        const char* layout;
    } cases[] = {
        {"within one row", "hello world", {}, {}, 0, 2, 0, 5, 0, "he world"},
        {"across three RealLines", "abc\ndef\nghi", {}, {}, 0, 1, 2, 2, 2, "ai"},
        {"to the end of the next RealLine", "abc\ndef\nz", {}, {}, 0, 1, 1, 3, 1, "a/z"},
        {"whole next RealLine from the end", "abc\ndef", {}, {}, 0, 3, 1, 0, 1, "abcdef"},
        {"rows of one RealLine", "abcdef", {2, 4}, {}, 0, 1, 2, 5, 1, "a|f"},
        {"wrapped RealLines", "abcdef\nghijkl", {2, 4}, {3}, 1, 3, 4, 4, 3, "ab|ckl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(c.text, true);
        if (!c.cuts1.empty()) doc.Cut(1, c.cuts1);
        if (!c.cuts0.empty()) doc.Cut(0, c.cuts0);
        std::uint32_t freed = 99;
        // In the last case the rows are ab, cd, ef, ghi, jkl. Deleting from offset 3 of row 1 to
        // offset 4 of row 4 keeps c and kl, which join into one row, so three rows go. Within one
        // RealLine the end row stays separate: the case before it gives a|f and loses only cd.
        EXPECT_EQ(DeleteRange(doc.Row(c.a), c.i, doc.Row(c.b), c.j, &freed), ErrNone);
        EXPECT_EQ(freed, c.freed);
        doc.d.displayLineCount -= freed;
        EXPECT_EQ(doc.Layout(), c.layout);
        EXPECT_EQ(doc.Lines(), "");
    }
}

// The range holds just the break, yet joining needs room for the 7 characters of defghij in a
// buffer with none spare. That memory must be found before a line is unlinked, so that a failure
// leaves both RealLines whole.
TEST_F(TextModelTest, DeleteRangeThatCannotJoinChangesNothing) {
    TestDoc doc("abc\ndefghij\nxyz");
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_EQ(DeleteRange(doc.Row(0), 3, doc.Row(1), 0), ErrNoMemory);
    EXPECT_EQ(doc.Layout(), "abc/defghij/xyz");
    EXPECT_EQ(doc.Real(0)->free, 0u);
    ce::faults::Reset();

    // Once the buffer can grow the same deletion joins, growing it as an insertion would.
    std::uint32_t freed = 0;
    EXPECT_EQ(DeleteRange(doc.Row(0), 3, doc.Row(1), 0, &freed), ErrNone);
    EXPECT_EQ(freed, 1u);
    --doc.d.displayLineCount;
    EXPECT_EQ(doc.Layout(), "abcdefghij/xyz");
    EXPECT_EQ(doc.Real(0)->free, 24u - 7u);
    EXPECT_EQ(doc.Lines(), "");

    // A join that fits the room the deletion frees needs no memory at all.
    long calls = ce::faults::Calls(Point::Alloc);
    EXPECT_EQ(DeleteRange(doc.Row(0), 1, doc.Row(1), 1, &freed), ErrNone);
    EXPECT_EQ(freed, 1u);
    EXPECT_EQ(ce::faults::Calls(Point::Alloc), calls);
}

TEST_F(TextModelTest, NewLinesThatCannotBeAllocatedLinkNothing) {
    TestDoc doc("ab");
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_EQ(NewRealLineAfter(doc.Real(0)), nullptr);
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_EQ(NewDisplayLineAfter(doc.Row(0)), nullptr);
    EXPECT_EQ(doc.Real(0)->next, nullptr);
    EXPECT_EQ(doc.Row(0)->next, nullptr);

    DisplayLine* row = NewDisplayLineAfter(doc.Row(0));
    RealLine* r = NewRealLineAfter(doc.Real(0));
    ASSERT_TRUE(row && r);
    EXPECT_EQ(row->prev, doc.Row(0));
    EXPECT_EQ(r->text[0], 0);
    EXPECT_EQ(r->free, 0u);
    // NewDisplayLineAfter links the row but does not know its RealLine. It must be set before
    // Layout walks the list, because Layout reads the text through it.
    row->line = r;
    ++doc.d.displayLineCount;
    EXPECT_EQ(doc.Layout(), "ab/");
    EXPECT_EQ(doc.Lines(), "");
}

// A blank is hidden only at the start of a wrapped row. Joining rows 1 and 2 puts the tab inside a
// row, so it comes back, while the space before cd still follows a wrap and stays hidden.
// UnwrapAll returns the number of rows left, one for each RealLine.
TEST_F(TextModelTest, MergeAndUnwrapRestoreHiddenBlanks) {
    TestDoc doc("ab cd\tef\nxy z", true);
    doc.Cut(1, {2});
    doc.Cut(0, {2, 5});
    ASSERT_EQ(doc.Layout(), "ab|~cd|^ef/xy|~z");
    EXPECT_EQ(doc.Lines(), "");
    EXPECT_EQ(MergeDisplayLines(doc.Row(1)), 1u);
    doc.d.displayLineCount -= 1;
    EXPECT_EQ(doc.Layout(), "ab|~cd\tef/xy|~z");
    EXPECT_EQ(UnwrapAll(doc.d.displayHead), 2u);
    doc.d.displayLineCount = 2;
    EXPECT_EQ(doc.Layout(), "ab cd\tef/xy z");
    EXPECT_EQ(doc.Lines(), "");
}

// Hiding and restoring both do nothing while hideSpaceSymbols is 0. Blanks must therefore be
// restored before the setting is switched off, or their marks stay in the text.
TEST_F(TextModelTest, HiddenBlanksOnlyWhileTheSettingIsOn) {
    editorState.hideSpaceSymbols = 0;
    TestDoc doc("ab cd", true);
    doc.Cut(0, {2});
    EXPECT_EQ(doc.Layout(), "ab| cd");
    editorState.hideSpaceSymbols = 1;
    HideLeadingBlanks(doc.Row(0));
    EXPECT_EQ(doc.Layout(), "ab|~cd");
    editorState.hideSpaceSymbols = 0;
    RestoreLeadingBlanks(doc.Row(0));
    EXPECT_EQ(doc.Layout(), "ab|~cd");
    editorState.hideSpaceSymbols = 1;
    RestoreLeadingBlanks(doc.Row(0));
    EXPECT_EQ(doc.Layout(), "ab| cd");
}

// A wrap adds nothing to the copy, while the step to the next RealLine adds CR LF, even though
// this text was built with a lone LF. A range that ends at offset 0 of the next RealLine includes
// that break.
TEST_F(TextModelTest, CopyRangeRestoresHiddenBlanksAndAddsLineBreaks) {
    TestDoc doc("ab cd\nxy", true);
    doc.Cut(0, {2});
    ASSERT_EQ(doc.Layout(), "ab|~cd/xy");
    EXPECT_EQ(Copy(doc.Row(0), 1, doc.Row(2), 1), "b cd\r\nx");
    EXPECT_EQ(Copy(doc.Row(1), 2, doc.Row(1), 4), " c");
    EXPECT_EQ(Copy(doc.Row(1), 3, doc.Row(1), 5), "cd");
    EXPECT_EQ(Copy(doc.Row(1), 4, doc.Row(2), 0), "d\r\n");
    EXPECT_EQ(Copy(doc.Row(0), 0, doc.Row(2), 2), "ab cd\r\nxy");
    EXPECT_EQ(Copy(doc.Row(0), 0, doc.Row(0), 0), "");
    EXPECT_EQ(doc.Layout(), "ab|~cd/xy") << "copying changed the text";
}

// Offset 2 fits two rows, as the end of ab and the start of cd, and atEnd decides between them.
// The result is 0 only for the offset that lies past the RealLine.
TEST_F(TextModelTest, LocateOffsetOnWrapBoundaries) {
    TestDoc doc("abcdef\nxyz", true);
    doc.Cut(0, {2, 4});
    ASSERT_EQ(doc.Layout(), "ab|cd|ef/xyz");
    struct Case {
        std::uint32_t fromRow, offset;
        bool atEnd;
        std::uint32_t row;
        int result;
    } cases[] = {
        {0, 2, false, 1, 1}, // a row's end belongs to the next row's start
        {0, 2, true, 0, 1},  // unless it was at the end before
        {0, 6, false, 2, 1}, // the end of the last row stays
        {0, 6, true, 2, 1},  {0, 0, false, 0, 1}, {2, 3, false, 1, 1}, // backwards
        {2, 4, false, 2, 1}, {0, 9, false, 2, 0}, // past the RealLine: stays on its last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromRow << " " << c.offset << " " << c.atEnd);
        LinePosition at{doc.Row(c.fromRow), c.fromRow, 0};
        OffsetAnchor anchor{&at, c.offset, static_cast<std::uint8_t>(c.atEnd)};
        EXPECT_EQ(LocateOffset(&anchor), c.result);
        EXPECT_EQ(at.line, doc.Row(c.row));
        EXPECT_EQ(at.lineIndex, c.row);
    }
}

// Offset 5 lies inside ef and 6 at its end. The rewind returns the two rows it went back and notes
// in atEnd whether the offset ended its row, because the offset alone cannot tell LocateOffset
// which side of a wrap to return to.
TEST_F(TextModelTest, RewindToRealLineStartRemembersARowEnd) {
    TestDoc doc("x\nabcdef", true);
    doc.Cut(1, {2, 4});
    for (std::uint32_t offset : {5u, 6u}) {
        LinePosition at{doc.Row(3), 3, 1};
        OffsetAnchor anchor{&at, offset, 0};
        EXPECT_EQ(RewindToRealLineStart(&anchor), 2u);
        EXPECT_EQ(at.line, doc.Row(1));
        EXPECT_EQ(at.lineIndex, 1u);
        EXPECT_EQ(at.realLineIndex, 1u);
        EXPECT_EQ(anchor.atEnd, offset == 6 ? 1 : 0);
        EXPECT_EQ(LocateOffset(&anchor), 1);
        EXPECT_EQ(at.line, doc.Row(3));
    }
}

// The position is a number of RealLines to pass plus an offset in the one reached. Offset 3 in
// bcdef is the wrap boundary and gives the later row, ef. Asking for 5 RealLines when two follow
// stops at the last row.
TEST_F(TextModelTest, SkipRealLinesAndCountRows) {
    TestDoc doc("a\nbcdef\ng", true);
    doc.Cut(1, {3});
    ASSERT_EQ(doc.Layout(), "a/bcd|ef/g");
    struct Case {
        std::uint32_t n, offset, row;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {1, 3, 2}, {1, 4, 2}, {2, 0, 3}, {5, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.offset);
        std::uint32_t steps = 99;
        EXPECT_EQ(SkipRealLines(doc.Row(0), c.n, c.offset, &steps), doc.Row(c.row));
        EXPECT_EQ(steps, c.row);
    }
    EXPECT_EQ(CountDisplayLines(doc.Row(0), doc.Row(3)), 3u);
    EXPECT_EQ(CountDisplayLines(doc.Row(2), doc.Row(2)), 0u);
    EXPECT_EQ(CountDisplayLines(doc.d.displayHead, nullptr), 4u); // stops at the last row
    EXPECT_EQ(RealLineLength(doc.Row(1)), 5u);
}

// DestroyDocumentLines runs only after success, so a CreateDocumentLines that fails has to release
// what it had already taken; the slab byte count shows whether it did.
TEST_F(TextModelTest, DocumentLinesFailCleanly) {
    for (long n = 1; n <= 5; ++n) {
        LineAllocStats before = GetLineAllocStats();
        Document d{};
        ce::faults::FailNth(Point::Alloc, n);
        bool ok = CreateDocumentLines(&d);
        ce::faults::Reset();
        if (ok) {
            EXPECT_EQ(CheckDocumentLines(&d), "");
            DestroyDocumentLines(&d);
        }
        EXPECT_EQ(GetLineAllocStats().slabUsedBytes, before.slabUsedBytes) << n;
    }
}

// Random insertions and deletions on randomly cut rows, checked against a plain string.
TEST_F(TextModelTest, RandomEditsMatchAStringModel) {
    editorState.hideSpaceSymbols = 0; // the primitives alone do not re-hide moved row starts
    std::uint32_t seed = 7;
    // The fixed seed makes a failing step come back on each run. The low 8 bits are dropped
    // because they repeat with short periods in a generator of this kind, and an n of 0 gives 0
    // instead of dividing by zero.
    auto random = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return n ? (seed >> 8) % n : 0;
    };
    TestDoc doc("alpha beta\ngamma\n\ndelta epsilon zeta", true);
    // Breaks are CR LF here because RangeLength and CopyRange treat them as two characters; a lone
    // LF would put later indexes off by one.
    std::u16string model = u"alpha beta\r\ngamma\r\n\r\ndelta epsilon zeta";
    auto whole = [&] {
        DisplayLine* last = doc.Row(doc.d.displayLineCount - 1);
        std::u16string out(RangeLength(doc.Row(0), 0, last, last->end) + 1, u'?');
        CopyRange(doc.Row(0), 0, last, last->end, out.data());
        out.pop_back();
        return out;
    };
    // Turns a row and offset into an index in the model. It measures the document as it stands, so
    // each edit below changes the model first and the document after it.
    auto at = [&](std::uint32_t row, std::uint32_t offset) {
        return RangeLength(doc.Row(0), 0, doc.Row(row), offset);
    };
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE(step);
        std::uint32_t rows = doc.d.displayLineCount;
        std::uint32_t ra = random(rows);
        DisplayLine* a = doc.Row(ra);
        std::uint32_t i = a->start + random(a->end - a->start + 1);
        switch (random(4)) {
        case 0: { // insert
            std::u16string s;
            for (std::uint32_t k = random(30); k > 0; --k)
                s += u"ab cd\tx"[random(7)];
            model.insert(at(ra, i), s);
            std::uint32_t adjusted = 0;
            ASSERT_EQ(InsertChars(a, RealLineLength(a), i, s.data(),
                                  static_cast<std::uint32_t>(s.size()), &adjusted),
                      ErrNone);
            ASSERT_GE(adjusted, 1u);
            break;
        }
        case 1: { // a range, possibly across rows and RealLines
            std::uint32_t rb = ra + random(std::min<std::uint32_t>(rows - ra, 4));
            DisplayLine* b = doc.Row(rb);
            std::uint32_t j = b->start + random(b->end - b->start + 1);
            // Only offsets within one row can come out in the wrong order, as row b otherwise
            // follows row a.
            if (rb == ra && j < i) std::swap(i, j);
            model.erase(at(ra, i), at(rb, j) - at(ra, i));
            std::uint32_t freed = 0;
            ASSERT_EQ(DeleteRange(a, i, b, j, &freed), ErrNone);
            doc.d.displayLineCount -= freed;
            break;
        }
        case 2: { // characters inside one row
            // The count stops at the end of the row, so a row may become empty but none is
            // removed, and displayLineCount stays as it is.
            std::uint32_t n = random(a->end - i + 1);
            model.erase(at(ra, i), n);
            DeleteChars(a, RealLineLength(a), i, n);
            break;
        }
        default: { // lay the text out again, cut at random places
            // Cut expects a RealLine with a single row, and after UnwrapAll a row index is also a
            // RealLine index. The cuts rise strictly and may equal the length, which makes the
            // last row empty.
            doc.d.displayLineCount = UnwrapAll(doc.d.displayHead);
            std::uint32_t real = random(doc.d.displayLineCount);
            std::uint32_t length = RealLineLength(doc.Row(real));
            std::vector<std::uint32_t> cuts;
            for (std::uint32_t c = 1 + random(4); c <= length; c += 1 + random(6))
                cuts.push_back(c);
            doc.Cut(real, cuts);
            break;
        }
        }
        ASSERT_EQ(doc.Lines(), "") << doc.Layout();
        ASSERT_EQ(whole(), model) << doc.Layout();
    }
}

} // namespace
} // namespace wf::test
