// The undo ring: recording, the 20-edit limit, the redo cut, payload ownership and what
// happens when recording runs out of memory.
#include "text/undo.h"
#include "text_test_util.h"

namespace wf::test {
namespace {

using ce::faults::Point;

// Installs its own history in editorState.undo, where the Undo functions find it, and reads the
// ring directly. The Set calls fill the slot at current and UndoCommit moves current on, so the
// newest finished record sits one slot before it.
class UndoTest : public EditorStateTest {
protected:
    void SetUp() override {
        EditorStateTest::SetUp();
        ASSERT_TRUE(InitHistory(&h));
        // The base SetUp replaces editorState as a whole, so the pointer can be set only after it.
        editorState.undo = &h;
    }
    void TearDown() override {
        // Takes h and not editorState.undo, which a test may have pointed at another history.
        DestroyHistory(&h);
        EditorStateTest::TearDown();
    }
    void Type(WCHAR c, std::uint32_t offset) {
        EXPECT_TRUE(UndoSetPosition(0, offset));
        EXPECT_TRUE(UndoSetChar(c, UndoInsertChar));
        EXPECT_TRUE(UndoCommit());
    }
    // How undo and redo move through the ring when they replay a record.
    bool StepBack() {
        // Adding UndoSlots - 1 instead of subtracting 1 keeps the index from going negative at
        // slot 0. An empty slot marks the oldest end of the ring.
        int i = (h.current + UndoSlots - 1) % UndoSlots;
        if (h.records[i].kind == UndoEmpty) return false;
        h.current = i;
        return true;
    }
    bool StepForward() {
        // The slot at end follows the newest record, so nothing is left to redo once current has
        // reached it.
        if (h.current == h.end) return false;
        h.current = (h.current + 1) % UndoSlots;
        return true;
    }
    const UndoRecord& Newest() const { return h.records[(h.current + UndoSlots - 1) % UndoSlots]; }
    UndoHistory h{};
};

// The 25 edits are the letters a to y at offsets 0 to 24. Walking back meets y at 24 first and f
// at 5 last, which makes 20.
TEST_F(UndoTest, KeepsTheLastTwentyEdits) {
    EXPECT_FALSE(CanUndo(&h));
    for (int k = 0; k < 25; ++k)
        Type(static_cast<WCHAR>(u'a' + k), static_cast<std::uint32_t>(k));
    int undone = 0;
    while (CanUndo(&h)) {
        EXPECT_EQ(Newest().data.value, static_cast<std::uint32_t>(u'a' + 24 - undone));
        EXPECT_EQ(Newest().offset, static_cast<std::uint32_t>(24 - undone));
        ASSERT_TRUE(StepBack());
        ++undone;
    }
    EXPECT_EQ(undone, 20) << "the first five edits must be gone";
    EXPECT_TRUE(CanRedo(&h));
}

// The block insertion takes slot 0 and x, y, w take slots 1 to 3. Three steps back lead to slot 1,
// where z overwrites x. The w in slot 3 must be emptied too, because StepBack takes a slot that is
// not empty for an edit it can undo.
TEST_F(UndoTest, ANewEditCutsTheRedoBranch) {
    EXPECT_TRUE(UndoSetPosition(0, 0));
    EXPECT_TRUE(UndoSetEndPosition(1, 2, UndoInsertBlock));
    EXPECT_TRUE(UndoCommit());
    Type(u'x', 0);
    Type(u'y', 1);
    Type(u'w', 2);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(StepBack());
    EXPECT_TRUE(CanRedo(&h));
    Type(u'z', 0);
    EXPECT_FALSE(CanRedo(&h));
    EXPECT_EQ(h.records[3].kind, UndoEmpty) << "the cut-off redo record stayed";
    EXPECT_EQ(Newest().data.value, u'z');
    ASSERT_TRUE(StepBack());
    EXPECT_EQ(Newest().kind, UndoInsertBlock);
    EXPECT_EQ(Newest().data.value, 1u);
    EXPECT_EQ(Newest().data2, 2u);
}

TEST_F(UndoTest, HiddenBlanksAreRecordedAsTheBlanksTheyStandFor) {
    UndoSetChar(HiddenSpace, UndoDeleteChar);
    UndoCommit();
    EXPECT_EQ(Newest().data.value, u' ');
    UndoSetChar(HiddenTab, UndoDeleteChar);
    UndoCommit();
    EXPECT_EQ(Newest().data.value, u'\t');
    UndoSetChar(u'\n', UndoInsertBreak);
    UndoCommit();
    EXPECT_EQ(Newest().kind, UndoInsertBreak);
}

TEST_F(UndoTest, NothingIsRecordedWhileReplayingOrWhenInvalid) {
    h.recording = 0;
    EXPECT_FALSE(UndoSetPosition(1, 1));
    EXPECT_FALSE(UndoSetChar(u'a', UndoInsertChar));
    EXPECT_FALSE(UndoCommit());
    EXPECT_FALSE(CanUndo(&h));
    h.recording = 1;

    // A history whose allocation failed has valid 0. It refuses to record, yet clearing and
    // destroying it must still work.
    UndoHistory bad{};
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_FALSE(InitHistory(&bad));
    EXPECT_EQ(bad.valid, 0);
    editorState.undo = &bad;
    EXPECT_FALSE(UndoSetChar(u'a', UndoInsertChar));
    EXPECT_FALSE(UndoCommit());
    EXPECT_FALSE(CanUndo(&bad));
    EXPECT_FALSE(CanRedo(&bad));
    ClearHistory(&bad);
    DestroyHistory(&bad);
}

TEST_F(UndoTest, RangeTextIsCopiedAndOwned) {
    TestDoc doc("ab cd\nxy", true);
    doc.Cut(0, {2});
    EXPECT_TRUE(UndoSetPosition(0, 1));
    EXPECT_TRUE(UndoSetRangeText(doc.Row(0), 1, doc.Row(2), 1, UndoDeleteBlock));
    EXPECT_TRUE(UndoCommit());
    EXPECT_EQ(std::u16string(Newest().data.text), u"b cd\r\nx");
    EXPECT_EQ(Newest().offset, 1u);

    // Overwriting the record (after stepping back onto it) frees the old text first; the
    // sanitizer build would see a leak otherwise.
    ASSERT_TRUE(StepBack());
    Type(u'q', 0);
    EXPECT_EQ(Newest().kind, UndoInsertChar);
}

// When an edit cannot be recorded the older records go too, since their offsets describe the text
// before that edit. UndoBeginReplaceAll must fail cleanly at each of its first three allocations,
// and the Type that ends a round gives the next one a history to clear.
TEST_F(UndoTest, RecordingThatCannotAllocateClearsTheHistory) {
    TestDoc doc("abc");
    Type(u'a', 0);
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_FALSE(UndoSetRangeText(doc.Row(0), 0, doc.Row(0), 2, UndoDeleteBlock));
    EXPECT_FALSE(CanUndo(&h));
    Type(u'b', 0); // recording goes on with an empty history
    EXPECT_TRUE(CanUndo(&h));

    for (long n = 1; n <= 3; ++n) {
        ce::faults::FailNth(Point::Alloc, n);
        EXPECT_FALSE(UndoBeginReplaceAll(u"find", u"replace")) << n;
        EXPECT_FALSE(CanUndo(&h));
        EXPECT_FALSE(UndoAddReplacePosition(0, 0)) << "no replace-all record is being filled";
        Type(u'c', 0);
    }
}

// In a replace-all record realLineIndex holds the capacity and offset the number of positions
// stored. A full array grows by half, rounded down: 20, 30, 45, then 67 from 67.5.
TEST_F(UndoTest, ReplacePositionsGrowByHalf) {
    EXPECT_TRUE(UndoBeginReplaceAll(u"a", u"bcd"));
    const UndoRecord& r = h.records[h.current];
    EXPECT_EQ(std::u16string(r.data.replaceAll->findText), u"a");
    EXPECT_EQ(std::u16string(r.data.replaceAll->replaceText), u"bcd");
    std::uint32_t capacities[] = {20, 20, 30, 45, 67};
    std::uint32_t stored = 0;
    for (std::uint32_t expected : capacities) {
        while (stored < expected) {
            h.recording = 0; // positions are added even while not recording
            ASSERT_TRUE(UndoAddReplacePosition(stored, stored * 2));
            h.recording = 1;
            ++stored;
        }
        EXPECT_EQ(r.realLineIndex, expected);
        EXPECT_EQ(r.offset, stored);
    }
    EXPECT_EQ(r.data.replaceAll->positions[44].realLineIndex, 44u);
    EXPECT_EQ(r.data.replaceAll->positions[44].offset, 88u);

    // All 67 places are taken now, so the next position needs the allocation that fails.
    ce::faults::FailNth(Point::Alloc, 1);
    EXPECT_FALSE(UndoAddReplacePosition(0, 0));
    EXPECT_EQ(h.records[h.current].kind, UndoEmpty);
    EXPECT_FALSE(CanUndo(&h));

    // A replace all that replaced nothing is committed like any other edit.
    EXPECT_TRUE(UndoBeginReplaceAll(u"a", u"b"));
    EXPECT_TRUE(UndoCommit());
    EXPECT_EQ(Newest().kind, UndoReplaceAll);
    EXPECT_EQ(Newest().offset, 0u);
}

TEST_F(UndoTest, ClearEmptiesEverySlot) {
    TestDoc doc("abc");
    UndoSetRangeText(doc.Row(0), 0, doc.Row(0), 3, UndoDeleteBlock);
    UndoCommit();
    UndoBeginReplaceAll(u"x", u"y");
    UndoAddReplacePosition(0, 0); // left unfinished: ClearHistory must still free it
    ClearHistory(&h);
    EXPECT_FALSE(CanUndo(&h));
    EXPECT_FALSE(CanRedo(&h));
    for (int i = 0; i < UndoSlots; ++i)
        EXPECT_EQ(h.records[i].kind, UndoEmpty);
    EXPECT_EQ(h.current, 0);
    EXPECT_EQ(h.end, 0);
}

} // namespace
} // namespace wf::test
