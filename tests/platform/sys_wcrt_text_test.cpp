// Case mapping and classes of one UTF-16 unit (Cyrillic and Latin above all), case-insensitive
// comparison, and the string functions.
#include "platform/faults.h"
#include "platform/win.h"

#include <gtest/gtest.h>

using namespace ce;

namespace {

TEST(SysWcrtText, CaseMappingOfCyrillicAndLatin) {
    const std::u16string upper =
        u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯABCDEFGHIJKLMNOPQRSTUVWXYZЇІЄҐÀÉÖ";
    const std::u16string lower =
        u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяabcdefghijklmnopqrstuvwxyzїієґàéö";
    ASSERT_EQ(upper.size(), lower.size());
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const WCHAR u = upper[i], l = lower[i];
        EXPECT_EQ(towupper(l), u) << i;
        EXPECT_EQ(towlower(u), l) << i;
        EXPECT_EQ(towupper(u), u) << i;
        EXPECT_EQ(towlower(l), l) << i;
        EXPECT_TRUE(iswupper(u) && !iswlower(u)) << i;
        EXPECT_TRUE(iswlower(l) && !iswupper(l)) << i;
        EXPECT_TRUE(iswalpha(u) && iswalpha(l) && iswalnum(l)) << i;
        EXPECT_FALSE(iswspace(l) || iswpunct(l) || iswdigit(l)) << i;
    }
    // Units without a one-unit mapping, and units without case, stay as they are.
    for (WCHAR c : {u'ß', u'5', u' ', u'.', u'№', WCHAR(0xD83D), WCHAR(0xFFFF), WCHAR(0)}) {
        EXPECT_EQ(towupper(c), c);
        EXPECT_EQ(towlower(c), c);
    }
    WCHAR s[] = u"Ёлка-Tree ß";
    EXPECT_EQ(std::u16string(_wcsupr(s)), u"ЁЛКА-TREE ß");
    EXPECT_EQ(std::u16string(_wcslwr(s)), u"ёлка-tree ß");
}

// The tables are built a block of 256 units at a time, as they are first asked about: mappings
// that lead into another block, and blocks far apart asked for in any order, come out right.
TEST(SysWcrtText, CaseMappingAcrossTheTablesBlocks) {
    struct Case {
        WCHAR lower, upper;
    };
    const Case cases[] = {
        {WCHAR(0xFF41), WCHAR(0xFF21)}, // fullwidth a, in the last block
        {WCHAR(0x00FF), WCHAR(0x0178)}, // ÿ and Ÿ, in neighbouring blocks
        {WCHAR(0x0561), WCHAR(0x0531)}, // Armenian
        {WCHAR(0x2C30), WCHAR(0x2C00)}, // Glagolitic
        {WCHAR(0x0101), WCHAR(0x0100)}, // the first unit of a block
        {WCHAR(0x03C9), WCHAR(0x03A9)}, // Greek omega
    };
    for (const Case& c : cases) {
        EXPECT_EQ(towupper(c.lower), c.upper) << int(c.lower);
        EXPECT_EQ(towlower(c.upper), c.lower) << int(c.upper);
        EXPECT_TRUE(iswlower(c.lower) && iswupper(c.upper)) << int(c.lower);
    }
    EXPECT_EQ(_wcsicmp(u"\uFF41\u00FF", u"\uFF21\u0178"), 0);
    EXPECT_TRUE(iswalpha(WCHAR(0x4E00)) && !iswspace(WCHAR(0x4E00))); // a CJK ideograph
}

TEST(SysWcrtText, CharacterClasses) {
    for (WCHAR c : {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', WCHAR(0x00A0), WCHAR(0x3000)})
        EXPECT_TRUE(iswspace(c)) << int(c);
    for (WCHAR c : {u'.', u',', u'!', u'?', u';', u':', u'-', u'(', u'«', u'—', u'$'})
        EXPECT_TRUE(iswpunct(c)) << int(c);
    for (WCHAR c : {u'a', u'Я', u'1', u' ', WCHAR(0)})
        EXPECT_FALSE(iswpunct(c)) << int(c);
    EXPECT_TRUE(iswdigit(u'7'));
    EXPECT_FALSE(iswdigit(u'٣')); // number parsing takes ASCII digits only...
    EXPECT_TRUE(iswalnum(u'٣'));  // ...but words are made of every script's digits
    EXPECT_TRUE(iswxdigit(u'f') && iswxdigit(u'F') && !iswxdigit(u'g'));
    EXPECT_TRUE(iswcntrl(u'\x01') && !iswcntrl(u'a'));
}

TEST(SysWcrtText, CaseInsensitiveComparison) {
    EXPECT_EQ(_wcsicmp(u"Ёлка", u"ёЛКА"), 0);
    EXPECT_EQ(_wcsicmp(u"Hello", u"hELLO"), 0);
    EXPECT_LT(_wcsicmp(u"apple", u"Banana"), 0);
    EXPECT_GT(_wcsicmp(u"яблоко", u"Апельсин"), 0);
    EXPECT_LT(_wcsicmp(u"abc", u"ABCD"), 0);
    EXPECT_NE(_wcsicmp(u"straße", u"STRASSE"), 0);
    EXPECT_EQ(_wcsicmp(u"ΣΊΣΥΦΟΣ", u"σίσυφος"), 0);
    EXPECT_EQ(_wcsnicmp(u"ПриВЕТ мир", u"привет МИР!", 10), 0);
    EXPECT_NE(_wcsnicmp(u"ПриВЕТ мир", u"привет МИР!", 11), 0);
}

TEST(SysWcrtText, StringFunctions) {
    WCHAR buf[16];
    wcscpy(buf, u"abc");
    wcscat(buf, u"Жd");
    EXPECT_EQ(std::u16string(buf), u"abcЖd");
    EXPECT_EQ(wcslen(buf), 5u);
    wcsncat(buf, u"123456", 2);
    EXPECT_EQ(std::u16string(buf), u"abcЖd12");
    WCHAR pad[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
    wcsncpy(pad, u"ab", 5);
    EXPECT_EQ(std::u16string(pad, 6), std::u16string(u"ab\0\0\0x", 6));
    EXPECT_EQ(wcschr(buf, u'Ж'), buf + 3);
    EXPECT_EQ(wcschr(buf, 0), buf + 7);
    EXPECT_EQ(wcschr(buf, u'q'), nullptr);
    const WCHAR* path = u"/a/b/c.txt";
    EXPECT_EQ(wcsrchr(path, u'/'), path + 4);
    EXPECT_EQ(wcsstr(path, u"b/c"), path + 3);
    EXPECT_EQ(wcsstr(path, u"b/d"), nullptr);
    EXPECT_EQ(wcsstr(path, u""), path);
    EXPECT_LT(wcscmp(u"a", u"\xFFFF"), 0); // units compare unsigned
    EXPECT_GT(wcscmp(u"ab", u"a"), 0);
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_EQ(wcsspn(u"  \tx", u" \t"), 3u);
    EXPECT_EQ(wcscspn(u"key=value", u"="), 3u);
    EXPECT_EQ(wcspbrk(path, u".c"), path + 5);

    WCHAR* copy = _wcsdup(u"Копия");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"Копия");
    EXPECT_EQ(LocalSize(copy), 12u);
    EXPECT_EQ(LocalFree(copy), nullptr);
    faults::FailNth(faults::Point::Alloc, 1);
    EXPECT_EQ(_wcsdup(u"x"), nullptr);
    faults::Reset();
}

} // namespace
