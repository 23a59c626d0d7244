// The wide runtime's names live beside the C library's: a file that sees both and says
// `using namespace ce;` must compile and call ours for char16_t, the C library's for the rest.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "platform/win.h"

#include <gtest/gtest.h>

#include <string>

using namespace ce;

namespace {

TEST(SysWcrtNames, UnqualifiedCallsResolveWithTheCLibraryInView) {
    FILE* f = tmpfile(); // the C library's FILE and ce::FILE are one type
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fputws(u"Жx\n", f), 0);
    rewind(f);
    WCHAR line[8];
    ASSERT_NE(fgetws(line, 8, f), nullptr);
    EXPECT_EQ(std::u16string(line), u"Жx\n");
    EXPECT_EQ(fclose(f), 0);

    EXPECT_EQ(wcslen(u"abc"), 3u);
    EXPECT_EQ(wcslen(L"abcd"), 4u); // wchar_t goes to the C library
    EXPECT_EQ(towupper(u'ж'), u'Ж');
    EXPECT_EQ(towupper(static_cast<wint_t>('a')), static_cast<wint_t>('A'));
    EXPECT_EQ(wcstol(u"12", nullptr, 10), 12);
    EXPECT_EQ(std::wcstol(L"13", nullptr, 10), 13);
    WCHAR buf[8];
    EXPECT_EQ(swprintf(buf, 8, u"%i", 5), 1);
    wchar_t wbuf[8];
    EXPECT_EQ(swprintf(wbuf, 8, L"%d", 6), 1);
    char narrow[8];
    EXPECT_EQ(snprintf(narrow, sizeof narrow, "%d", 7), 1);
    EXPECT_EQ(ce::fclose, std::fclose);
}

} // namespace
