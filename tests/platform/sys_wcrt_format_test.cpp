// Formatted output and input of the wide runtime, and number parsing, for the conversions and
// sizes the program uses (with the device's 32-bit long).
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

using namespace ce;

namespace {

// Formats through swprintf and cuts the result by the returned count instead of the terminator, so
// the expected strings in the tests below check text and count together. A negative count only
// records a failure and yields <error>, because converting it to size_t would give an enormous
// length. The later tests call the runtime directly, since they also need return values, end
// pointers and errno.
template <typename... Args> std::u16string F(const char16_t* format, Args... args) {
    WCHAR buf[256];
    const int n = swprintf(buf, 256, format, args...);
    EXPECT_GE(n, 0) << "format failed";
    return n >= 0 ? std::u16string(buf, static_cast<std::size_t>(n)) : u"<error>";
}

TEST(SysWcrtFormat, Conversions) {
    EXPECT_EQ(F(u"%d|%i|%u", -5, INT_MIN, 4294967295u), u"-5|-2147483648|4294967295");
    // The casts fix the arguments at the 32 bits these conversions read, even where the host's own
    // long is wider.
    EXPECT_EQ(F(u"%li %lu", static_cast<LONG>(-7), static_cast<ULONG>(4000000000u)),
              u"-7 4000000000");
    EXPECT_EQ(F(u"%lli %I64u", -(1LL << 40), 18446744073709551615ull),
              u"-1099511627776 18446744073709551615");
    EXPECT_EQ(F(u"%x %X %#x %08X %o", 255, 0xBEEFu, 255, 0xFF3200u, 8),
              u"ff BEEF 0xff 00FF3200 10");
    EXPECT_EQ(F(u"%.2i.%.2i.%.4i %.2i:%.2i", 5, 3, 2026, 0, 59), u"05.03.2026 00:59");
    // Precision is a minimum digit count, and zero with precision 0 has no digits at all, so only
    // the blank precedes the bar.
    EXPECT_EQ(F(u"%.4i %.2i %.0i|", 7, 123, 0), u"0007 123 |");
    // The sign counts towards the width and the zeros go after it: -42 in five places is -0042.
    EXPECT_EQ(F(u"[%5i|%-5i|%05i|%+d|% d]", 42, 42, -42, 5, 5), u"[   42|42   |-0042|+5| 5]");
    // Each star takes its width from the arguments, ahead of the value: 4 then 7, 3 then 1.
    EXPECT_EQ(F(u"[%*d|%-*d]", 4, 7, 3, 1), u"[   7|1  ]");
    EXPECT_EQ(F(u"%s|%.3s|%-7s|%5s", u"Привет", u"abcdef", u"ab", u"xy"),
              u"Привет|abc|ab     |   xy");
    EXPECT_EQ(F(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    // A value above 0xFFFF is written as a surrogate pair, so three conversions give four units
    // here.
    EXPECT_EQ(F(u"%c%c%c", u'Ж', '0' + 1, 0x1F600), u"Ж1\U0001F600");
    EXPECT_EQ(F(u"%S|%hs", "\xC6", "ab"), u"Ж|ab"); // narrow text in the ANSI code page
    EXPECT_EQ(F(u"100%% %.1f %e", 3.5, 1.0), u"100% 3.5 1.000000e+00");
    // The line formats of the recent-files list and of the settings files.
    EXPECT_EQ(F(u"%i %i %i %i\n", 104, 2, 1, 0), u"104 2 1 0\n");
    EXPECT_EQ(F(u"%s%c%c%c %i %i %i %i\n", u"C:\\a b.txt", u'1', u'0', u'2', 0, 12, 5, 40),
              u"C:\\a b.txt102 0 12 5 40\n");
    EXPECT_EQ(F(u"Введите номер строки(0 - %u):", 41u), u"Введите номер строки(0 - 41):");
}

TEST(SysWcrtFormat, BufferLimits) {
    WCHAR buf[4];
    EXPECT_EQ(swprintf(buf, 4, u"%s", u"abc"), 3);
    EXPECT_EQ(std::u16string(buf), u"abc");
    // Overflow gives -1, not the length that would have been needed.
    EXPECT_EQ(swprintf(buf, 4, u"%s", u"abcdef"), -1);
    EXPECT_EQ(std::u16string(buf), u"abc"); // truncated, still terminated
    EXPECT_EQ(_snwprintf(buf, 4, u"%i", 12345), -1);
    EXPECT_EQ(std::u16string(buf), u"123");
    EXPECT_EQ(_snwprintf(buf, 4, u"%i", 12), 2);
    // A malformed conversion shows as written.
    EXPECT_EQ(F(u"a%qz"), u"a%qz");
    // An output %n must not store anything: no pointer is passed for it here.
    EXPECT_EQ(F(u"%n|%k"), u"%n|%k");
}

TEST(SysWcrtFormat, Scanning) {
    int a = -1, b = -1, c = -1, d = -1;
    unsigned u = 0;
    // %i takes the base from the prefix: 0x means 16, a leading 0 means 8, so 010 reads as 8.
    EXPECT_EQ(swscanf(u"0x10", u"%i", &a), 1);
    EXPECT_EQ(a, 16);
    EXPECT_EQ(swscanf(u"010", u"%i", &a), 1);
    EXPECT_EQ(a, 8);
    EXPECT_EQ(swscanf(u"  -12;", u"%i", &a), 1);
    EXPECT_EQ(a, -12);
    EXPECT_EQ(swscanf(u"0", u"%i", &a), 1);
    EXPECT_EQ(a, 0);
    // %n stores the units consumed so far and is not counted in the result.
    EXPECT_EQ(swscanf(u"0xg", u"%i%n", &a, &b), 1); // "0x" without a digit: just the 0
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(swscanf(u"FF3200", u"%x", &u), 1);
    EXPECT_EQ(u, 0xFF3200u);
    EXPECT_EQ(swscanf(u"0xff", u"%x", &u), 1);
    EXPECT_EQ(u, 255u);
    EXPECT_EQ(swscanf(u"4294967295", u"%u", &u), 1);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(swscanf(u"99999999999", u"%i", &a), 1); // out of range: clamped
    EXPECT_EQ(a, INT_MAX);
    // Storing through an int pointer works only while %li writes 32 bits.
    EXPECT_EQ(swscanf(u"-99999999999", u"%li", &a), 1);
    EXPECT_EQ(a, INT_MIN);
    EXPECT_EQ(swscanf(u"104 3 2 1\n", u"%i %i %i %i", &a, &b, &c, &d), 4);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{104, 3, 2, 1}));
    EXPECT_EQ(swscanf(u"1234", u"%2i%i", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    // The starred conversion reads the 7 but neither stores nor counts it.
    EXPECT_EQ(swscanf(u"7 8", u"%*i %i", &a), 1);
    EXPECT_EQ(a, 8);
    long long big = 0;
    EXPECT_EQ(swscanf(u"1099511627776", u"%lli", &big), 1);
    EXPECT_EQ(big, 1LL << 40);

    WCHAR word[16], rest[16];
    WCHAR ch = 0;
    EXPECT_EQ(swscanf(u"  Привет мир", u"%s %s", word, rest), 2);
    EXPECT_EQ(std::u16string(word), u"Привет");
    EXPECT_EQ(std::u16string(rest), u"мир");
    EXPECT_EQ(swscanf(u"abc", u"%5s", word), 1);
    // The set stops at the first blank or equals sign; blanks and = in the format then consume " =
    // " before the number.
    EXPECT_EQ(swscanf(u"TabSize = 4", u"%[^ =] = %i", word, &a), 2);
    EXPECT_EQ(std::u16string(word), u"TabSize");
    EXPECT_EQ(a, 4);
    EXPECT_EQ(swscanf(u" x", u"%c", &ch), 1); // %c does not skip blanks
    EXPECT_EQ(ch, u' ');

    // Failures: nothing matched is 0, an input that ends first is EOF.
    EXPECT_EQ(swscanf(u"abc", u"%i", &a), 0);
    EXPECT_EQ(swscanf(u"", u"%i", &a), -1);
    EXPECT_EQ(swscanf(u"   ", u"%s", word), -1);
    EXPECT_EQ(swscanf(u"5 x", u"%i %i", &a, &b), 1);
    // Running out of input after a successful conversion returns the count, not EOF.
    EXPECT_EQ(swscanf(u"5", u"%i %i", &a, &b), 1);
}

TEST(SysWcrtFormat, NumberParsing) {
    struct Case {
        const char16_t* text;
        int base;
        LONG value;
        // Units consumed from the start of text, blanks and sign included; 0 when there is no
        // number, even after a lone sign.
        std::size_t end;
        bool range;
    };
    // On overflow the value is clamped, yet end still passes all the digits: 11 for 99999999999.
    const Case cases[] = {
        {u"  42abc", 10, 42, 4, false},
        {u"0x1A", 0, 26, 4, false},
        {u"0x1A", 16, 26, 4, false},
        {u"1A", 16, 26, 2, false},
        {u"017", 0, 15, 3, false},
        {u"017", 10, 17, 3, false},
        {u"-17 ", 10, -17, 3, false},
        {u"+5", 10, 5, 2, false},
        {u"abc", 10, 0, 0, false},
        {u"-", 10, 0, 0, false},
        {u"0x", 0, 0, 1, false},
        {u"2147483647", 10, 2147483647, 10, false},
        {u"99999999999", 10, 2147483647, 11, true},
        {u"-99999999999", 10, -2147483647 - 1, 12, true},
    };
    for (const Case& c : cases) {
        WCHAR* end = nullptr;
        // Success need not clear errno, so an ERANGE from an earlier case would otherwise linger.
        errno = 0;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value)
            << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.end);
        EXPECT_EQ(errno == ERANGE, c.range);
    }
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstoul(u"4294967295 ", &end, 10), 4294967295u);
    EXPECT_EQ(*end, u' ');
    // The minus negates modulo 2^32, so -1 becomes the largest value.
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 4294967295u);
    errno = 0;
    // The clamped value is also a valid number, so only errno shows the overflow.
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295u);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(_wtoi(u"  -3x"), -3);
    EXPECT_EQ(_wtol(u"12"), 12);
}

} // namespace
