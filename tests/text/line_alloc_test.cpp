// Slab storage of line records and buffers: reuse, giving slabs back, growth across the
// small/large boundary, and fault injection on every block.
#include "text/line_alloc.h"
#include "text_test_util.h"

#include <vector>

namespace wf::test {
namespace {

using ce::faults::Point;

class LineAllocTest : public EditorStateTest {};

TEST_F(LineAllocTest, FreedRecordsAreReusedAndEmptySlabsGiveMemoryBack) {
    // The checks below compare against this starting point, because the allocator's totals may
    // already include other blocks.
    LineAllocStats before = GetLineAllocStats();
    std::vector<DisplayLine*> rows;
    for (int k = 0; k < 100000; ++k) {
        rows.push_back(AllocDisplayLine());
        ASSERT_NE(rows.back(), nullptr);
        EXPECT_EQ(rows.back()->line, nullptr) << "records must come zero-filled";
        // A value other than zero is left in each record so that reuse can show whether the record
        // is cleared.
        rows.back()->start = 7;
    }
    LineAllocStats full = GetLineAllocStats();
    EXPECT_EQ(full.slabUsedBytes - before.slabUsedBytes, 100000 * sizeof(DisplayLine));
    EXPECT_LT(full.slabBytes - before.slabBytes, 100000 * sizeof(DisplayLine) + 512 * 1024)
        << "slabs should cost little beyond the records and one partly used slab";

    // The record just freed must be the next one handed out, with its 7 cleared to 0. It is the
    // same pointer as the last entry in rows, so the loop below still frees each record once.
    DisplayLine* last = rows.back();
    FreeDisplayLine(last);
    EXPECT_EQ(AllocDisplayLine(), last);
    EXPECT_EQ(last->start, 0u);

    for (DisplayLine* dl : rows)
        FreeDisplayLine(dl);
    LineAllocStats after = GetLineAllocStats();
    // Used bytes must return exactly to the start, while slab bytes may stay up to 512 KB higher,
    // which leaves room for a slab kept for reuse.
    EXPECT_EQ(after.slabUsedBytes, before.slabUsedBytes);
    EXPECT_LE(after.slabBytes, before.slabBytes + 512 * 1024) << "empty slabs were kept";
}

// A fault must reach a record even when a slab could supply it. The failed request counts as one
// Alloc call, and the request after it succeeds.
TEST_F(LineAllocTest, EveryBlockCanBeMadeToFail) {
    DisplayLine* keep = AllocDisplayLine(); // the class now has a slab with room
    long calls = ce::faults::Calls(Point::Alloc);
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_EQ(AllocDisplayLine(), nullptr);
    EXPECT_EQ(ce::faults::Calls(Point::Alloc), calls + 1);
    DisplayLine* next = AllocDisplayLine();
    EXPECT_NE(next, nullptr);
    FreeDisplayLine(next);
    FreeDisplayLine(keep);
}

TEST_F(LineAllocTest, BuffersKeepTheirTextAcrossEveryKindOfGrowth) {
    RealLine* r = NewRealLineWithText(u"hello", 5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->free, 0u);
    // Five characters and the terminating 0 need six units.
    EXPECT_GE(r->capacity, 6u);
    std::u16string expected = u"hello";
    // The same line grows in each pass, so text damaged by one move would also show in later ones.
    for (std::uint32_t chars : {7u, 100u, 129u, 1000u, 100000u}) {
        SCOPED_TRACE(chars);
        ASSERT_TRUE(ReserveLineText(r, chars));
        EXPECT_GE(r->capacity, chars);
        // Six units are compared so that the terminating 0 is checked along with the five letters.
        EXPECT_EQ(std::u16string(r->text, 6), expected + u'\0');
    }
    const WCHAR* text = r->text;
    ASSERT_TRUE(ReserveLineText(r, 50)); // never shrinks
    EXPECT_EQ(r->text, text);

    // When growth fails, the line must keep its old buffer and text, so it can still be used and
    // freed.
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_FALSE(ReserveLineText(r, 200000));
    EXPECT_EQ(r->text, text);
    EXPECT_EQ(std::u16string(r->text, 5), expected);
    FreeRealLine(r);
}

TEST_F(LineAllocTest, StrangersAreNotFreed) {
    int local = 0;
    FreeSmall(&local, sizeof(local)); // not a block of ours: ignored
    // An ordinary block must still be handed out after the ignored free, and it is returned with
    // the size it was requested with.
    void* p = AllocSmall(40);
    ASSERT_NE(p, nullptr);
    FreeSmall(p, 40);
}

} // namespace
} // namespace wf::test
