// LocalAlloc family (zero fill, growth, fault injection) and the system's error texts.
#include "platform/faults.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

using namespace ce;

namespace {

// Checks the LocalAlloc family and FormatMessageW through their results, the sizes LocalSize
// reports and the last-error code. Blocks pass from LocalAlloc through LocalReAlloc to LocalFree,
// and FormatMessageW can hand out a block of the same kind, which the caller frees with LocalFree.
// Allocation failures come from a fault point that is armed before the call meant to fail. That
// point is state shared by the whole process, so the fixture resets it after each test; otherwise
// an unspent fault could hit a later one.
struct SysMemory : ::testing::Test {
    void TearDown() override { faults::Reset(); }
};

bool AllZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

TEST_F(SysMemory, ZeroInitAndGrowthKeepContentsAndZeroTheNewPart) {
    auto* p = static_cast<unsigned char*>(LocalAlloc(LPTR, 100));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LocalSize(p), 100u);
    EXPECT_TRUE(AllZero(p, 100));
    std::memset(p, 0xAB, 100);

    // Growing may move the block, so p is replaced by the result. Bytes 0 to 99 must keep 0xAB and
    // only bytes 100 to 99999 are zeroed.
    p = static_cast<unsigned char*>(LocalReAlloc(p, 100000, LMEM_MOVEABLE | LMEM_ZEROINIT));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LocalSize(p), 100000u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0xAB) << i;
    EXPECT_TRUE(AllZero(p + 100, 100000 - 100));

    p = static_cast<unsigned char*>(LocalReAlloc(p, 10, LMEM_MOVEABLE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LocalSize(p), 10u);
    EXPECT_EQ(p[9], 0xAB);
    EXPECT_EQ(LocalFree(p), nullptr);
}

TEST_F(SysMemory, InjectedFailuresReturnNullAndKeepTheOldBlock) {
    // The count starts at arming: the first LocalAlloc below succeeds and the second fails.
    faults::FailNth(faults::Point::Alloc, 2);
    void* a = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_NE(a, nullptr);
    SetLastError(0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 16), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

    std::memcpy(a, "0123456789abcdef", 16);
    // Arming again starts a new count, so the very next allocation, the one inside LocalReAlloc,
    // fails. The old block must keep its size and bytes, and the caller still owns it.
    faults::FailNth(faults::Point::Alloc, 1);
    EXPECT_EQ(LocalReAlloc(a, 4096, LMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(LocalSize(a), 16u);
    EXPECT_EQ(std::memcmp(a, "0123456789abcdef", 16), 0);
    // The call total runs on across both armings: two LocalAlloc calls and one LocalReAlloc make
    // 3.
    EXPECT_EQ(faults::Calls(faults::Point::Alloc), 3);

    void* b = LocalAlloc(LMEM_FIXED, 16); // the point fired once and is spent
    EXPECT_NE(b, nullptr);
    LocalFree(b);
    LocalFree(a);
}

TEST_F(SysMemory, FreeingNullOrForeignMemoryIsRefusedCalmly) {
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    // A block that LocalAlloc did not make (its would-be header lies inside our own buffer).
    auto* buffer = static_cast<unsigned char*>(std::calloc(1, 64));
    void* foreign = buffer + 32;
    SetLastError(0);
    EXPECT_EQ(LocalFree(foreign), foreign);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(LocalSize(foreign), 0u);
    EXPECT_EQ(LocalReAlloc(foreign, 8, LMEM_MOVEABLE), nullptr);
    std::free(buffer);
}

// Every error number that kernel.h declares has a text, ending in CR LF as the device's do.
TEST_F(SysMemory, EveryDeclaredErrorNumberHasAText) {
    std::ifstream in(std::string(WF_TEST_DATA_DIR) + "/../../src/platform/kernel.h");
    ASSERT_TRUE(in) << "kernel.h not found";
    std::stringstream all;
    all << in.rdbuf();
    const std::string header = all.str();
    // Group 1 is the name, used in failure messages, and group 2 the decimal number passed to
    // FormatMessageW. A declaration written in another form is not matched and so not tested.
    const std::regex decl(R"(DWORD (ERROR_\w+) = (\d+);)");
    int seen = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), decl);
         it != std::sregex_iterator(); ++it, ++seen) {
        const DWORD code = static_cast<DWORD>(std::stoul((*it)[2]));
        WCHAR buf[256];
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, code, 0, buf, 256, nullptr);
        // Must stop the test on failure: n is unsigned, so n - 2 would wrap for a result of 0 or
        // 1.
        ASSERT_GT(n, 2u) << (*it)[1];
        EXPECT_EQ(buf[n - 2], u'\r');
        EXPECT_EQ(buf[n - 1], u'\n');
        EXPECT_EQ(buf[n], 0);
    }
    // Guards against a pattern that matches nothing, which would let the loop pass without a
    // check.
    EXPECT_GT(seen, 20);
}

TEST_F(SysMemory, FormatMessageBuffers) {
    const DWORD fromSystem = FORMAT_MESSAGE_FROM_SYSTEM;
    LPWSTR text = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast,
    // and 32 is a minimum size in characters, not a limit: this text takes 44 plus its terminator.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | fromSystem, nullptr,
                             ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPWSTR>(&text), 32, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, n), u"The system cannot find the file specified.\r\n");
    EXPECT_GE(LocalSize(text), 32 * sizeof(WCHAR));
    EXPECT_EQ(LocalFree(text), nullptr);

    WCHAR small[8];
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(fromSystem, nullptr, ERROR_ACCESS_DENIED, 0, small, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // An unknown number also yields 0, so a caller must check the result before using the buffer.
    EXPECT_EQ(FormatMessageW(fromSystem, nullptr, 99999, 0, small, 8, nullptr), 0u);

    faults::FailNth(faults::Point::Alloc, 1);
    text = nullptr;
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | fromSystem, nullptr, ERROR_BADDB, 0,
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

} // namespace
