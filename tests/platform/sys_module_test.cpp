// Module path, command line and the device's calendar.
#include "support/device_fixture.h"

#include <filesystem>

using namespace ce;

namespace {

using SysModule = wf::test::DeviceTest;

// Checks what the program learns about its surroundings from the device: its own path and module
// handle, its command line, and the date and time. Each test edits a copy of the test profile and
// passes it to Restart, and only then calls the API, since the new settings take effect through
// the restart. The clock is virtual and is moved by AdvanceClock, which lets the calendar cases
// compare results to the millisecond.
TEST_F(SysModule, ModuleFileNameIsTheProgramDirectoryAndExecutable) {
    device::Profile p = wf::test::TestProfile();
    p.programDir = "/opt/Мой каталог";
    p.exeName = "wrenfold.exe";
    Restart(p);
    const std::u16string full = u"/opt/Мой каталог/wrenfold.exe";
    WCHAR buf[512];
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 512), full.size());
    EXPECT_EQ(std::u16string(buf), full);
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buf, 512), full.size());
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"WRENFOLD.EXE"), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleW(u"coredll.dll"), nullptr);

    // A short buffer gets what fits, terminated; the result is its size.
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 6), 6u);
    EXPECT_EQ(std::u16string(buf), u"/opt/");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The path has 29 characters, so a buffer of 29 lacks room for the terminator and the last
    // letter is dropped. The result is 29 here and also for a large buffer; a result equal to the
    // buffer size is what marks a cut path.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(full.size())), full.size());
    EXPECT_EQ(std::u16string(buf), full.substr(0, full.size() - 1));

    // No program directory: the running executable's own.
    p.programDir.clear();
    Restart(p);
    const auto exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().u16string();
    // The added 13 is the slash plus the 12 characters of the executable name, which still comes
    // from the profile.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 512), exeDir.size() + 13);
    EXPECT_EQ(std::u16string(buf), exeDir + u"/wrenfold.exe");
}

TEST_F(SysModule, CommandLineQuotesArgumentsWithBlanks) {
    struct Case {
        std::vector<std::u16string> args;
        std::u16string line;
    };
    // Only the arguments appear, without the program's name, so no arguments give an empty line. A
    // space, a tab or an empty argument brings quotes; a quote inside an argument is copied as it
    // is, with no escape.
    const Case cases[] = {
        {{}, u""},
        {{u"a.txt"}, u"a.txt"},
        {{u"/home/u/my docs/a.txt"}, u"\"/home/u/my docs/a.txt\""},
        {{u"tab\there", u"x"}, u"\"tab\there\" x"},
        {{u"a", u"", u"b c", u"Файл.txt"}, u"a \"\" \"b c\" Файл.txt"},
        {{u"say\"hi\""}, u"say\"hi\""},
    };
    for (const Case& c : cases) {
        device::Profile p = wf::test::TestProfile();
        p.args = c.args;
        Restart(p);
        LPWSTR line = GetCommandLineW();
        EXPECT_EQ(std::u16string(line), c.line);
        EXPECT_EQ(GetCommandLineW(), line); // a stable pointer
    }
}

TEST_F(SysModule, LocalTimeCarriesThroughTheCalendar) {
    struct Case {
        SYSTEMTIME start;
        std::uint64_t advanceMs;
        SYSTEMTIME expected; // with its day of the week
    };
    // The start values leave the day of the week at 0, and the expected one must be worked out
    // from the date: 16 December 2026 gives 3, a Wednesday. In the second case 59.500 s plus 600
    // ms carries through every field into 2027 and leaves 100 ms. The year 2100 has no 29
    // February, while 2000 has one.
    const Case cases[] = {
        {{2026, 12, 0, 16, 10, 0, 0, 0}, 0, {2026, 12, 3, 16, 10, 0, 0, 0}},
        {{2026, 12, 0, 31, 23, 59, 59, 500}, 600, {2027, 1, 5, 1, 0, 0, 0, 100}},
        {{2028, 2, 0, 28, 23, 59, 59, 999}, 1, {2028, 2, 2, 29, 0, 0, 0, 0}},
        {{2028, 2, 0, 29, 12, 0, 0, 0}, 86'400'000, {2028, 3, 3, 1, 12, 0, 0, 0}},
        {{2100, 2, 0, 28, 0, 0, 0, 0}, 86'400'000, {2100, 3, 1, 1, 0, 0, 0, 0}},
        {{2000, 2, 0, 28, 0, 0, 0, 0}, 86'400'000, {2000, 2, 2, 29, 0, 0, 0, 0}},
        {{2026, 3, 0, 5, 8, 30, 15, 0}, 3'600'000ull * 24 * 365, {2027, 3, 5, 5, 8, 30, 15, 0}},
    };
    for (const Case& c : cases) {
        device::Profile p = wf::test::TestProfile();
        p.localTimeAtStart = c.start;
        Restart(p);
        device::AdvanceClock(c.advanceMs);
        SYSTEMTIME t{};
        GetLocalTime(&t);
        const SYSTEMTIME& e = c.expected;
        // Comparing all fields as one list makes a failure print the whole date, not just the
        // field that differs.
        EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute,
                                    t.wSecond, t.wMilliseconds}),
                  std::vector<int>({e.wYear, e.wMonth, e.wDayOfWeek, e.wDay, e.wHour, e.wMinute,
                                    e.wSecond, e.wMilliseconds}))
            << c.start.wYear << "-" << c.start.wMonth << "-" << c.start.wDay;
        SYSTEMTIME s{};
        GetSystemTime(&s); // the virtual device lives in UTC
        EXPECT_EQ(s.wDay, t.wDay);
        EXPECT_EQ(s.wHour, t.wHour);
    }
}

} // namespace
