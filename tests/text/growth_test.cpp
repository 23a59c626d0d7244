// Growing LocalAlloc arrays: the doubling, the contents kept, and a failure (memory, or a
// capacity its type cannot hold) that leaves the array and its capacity as they were.
#include "text/growth.h"
#include "text_test_util.h"

#include <cstdint>

namespace wf::test {
namespace {

using ce::faults::Point;

class GrowthTest : public EditorStateTest {};

TEST_F(GrowthTest, CapacityDoublesUntilEnoughAndTheContentsStay) {
    struct Case {
        std::uint32_t capacity, needed, first, grown;
    } cases[] = {
        {0, 1, 64, 64},    {0, 65, 64, 128},   {64, 64, 64, 64},
        {64, 65, 64, 128}, {64, 300, 64, 512}, {0, 3, 0, 4}, // no first size: from 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.capacity << " for " << c.needed);
        std::uint32_t* data = nullptr;
        std::uint32_t capacity = 0;
        if (c.capacity) {
            ASSERT_TRUE(GrowArray(data, capacity, c.capacity, c.capacity));
            for (std::uint32_t k = 0; k < c.capacity; ++k)
                data[k] = k * 7;
        }
        ASSERT_TRUE(GrowArray(data, capacity, c.needed, c.first));
        EXPECT_EQ(capacity, c.grown);
        for (std::uint32_t k = 0; k < c.capacity; ++k)
            ASSERT_EQ(data[k], k * 7) << k;
        data[capacity - 1] = 1; // the whole capacity is there to be written
        ce::LocalFree(data);
    }
}

TEST_F(GrowthTest, AFailedGrowthLeavesTheArrayAsItWas) {
    for (bool memory : {true, false}) {
        SCOPED_TRACE(memory ? "memory short" : "capacity beyond its type");
        std::uint16_t* data = nullptr;
        std::uint8_t capacity = 0;
        ASSERT_TRUE(GrowArray(data, capacity, 100, 100));
        data[99] = 42;
        std::uint16_t* before = data;
        if (memory) ce::faults::FailNth(Point::Alloc, 1);
        // 200 fits an 8-bit capacity, the 400 that 201 needs does not.
        EXPECT_FALSE(GrowArray(data, capacity, memory ? 200 : 201, 100));
        ce::faults::Reset();
        EXPECT_EQ(data, before);
        EXPECT_EQ(capacity, 100);
        EXPECT_EQ(data[99], 42);
        ce::LocalFree(data);
    }
}

} // namespace
} // namespace wf::test
