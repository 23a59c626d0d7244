// Code pages: the single-byte tables (CP1251 above all), our UTF-8 codec and its handling of
// invalid input, buffer sizing, and CP_ACP following the device profile.
#include "platform/internal/device_state.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace ce;

namespace {

struct SysCodePage : ::testing::Test {
    device::Profile saved = detail::Dev().profile;
    void TearDown() override { detail::Dev().profile = saved; }
};

std::u16string ToWide(UINT cp, const std::string& s, DWORD flags = 0) {
    const int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(
            MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), out.data(), n), n);
    }
    return out;
}

std::string ToNarrow(UINT cp, const std::u16string& s, BOOL* usedDefault = nullptr,
                     const char* defaultChar = nullptr) {
    const int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      defaultChar, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), out.data(), n,
                                      defaultChar, usedDefault),
                  n);
    }
    return out;
}

TEST_F(SysCodePage, Cp1251RoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::u16string wide = ToWide(1251, all, MB_ERR_INVALID_CHARS);
    ASSERT_EQ(wide.size(), 256u);
    // Spot checks: zero stays zero, Cyrillic, Ё/ё, the euro and numero signs, and 0x98, which
    // CP1251 leaves undefined and ICU (like the device) decodes as the C1 control U+0098.
    EXPECT_EQ(wide[0x00], u'\0');
    EXPECT_EQ(wide[0x41], u'A');
    EXPECT_EQ(wide[0x88], u'€');
    EXPECT_EQ(wide[0x98], u'\u0098');
    EXPECT_EQ(wide[0xA8], u'Ё');
    EXPECT_EQ(wide[0xB8], u'ё');
    EXPECT_EQ(wide[0xB9], u'№');
    EXPECT_EQ(wide[0xC0], u'А');
    EXPECT_EQ(wide[0xFF], u'я');
    BOOL usedDefault = TRUE;
    EXPECT_EQ(ToNarrow(1251, wide, &usedDefault), all);
    EXPECT_FALSE(usedDefault);
}

TEST_F(SysCodePage, UndefinedBytesOfOtherPagesStillRoundTrip) {
    for (UINT cp : {874u, 1250u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 866u, 437u}) {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        const std::u16string wide = ToWide(cp, all);
        ASSERT_EQ(wide.size(), 256u) << cp;
        EXPECT_EQ(ToNarrow(cp, wide), all) << cp;
    }
    // 0xD2 is undefined in CP1253: it decodes to private use, and fails when asked to.
    EXPECT_EQ(ToWide(1253, "\xD2"), u"\uF7D2");
    char16_t out[4];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1253, MB_ERR_INVALID_CHARS, "\xD2", 1, out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(SysCodePage, UnmappableCharactersBecomeTheDefaultCharacter) {
    BOOL used = FALSE;
    // é and 中 are not in CP1251; the emoji (a surrogate pair) gives one default character.
    EXPECT_EQ(ToNarrow(1251, u"Aé€中😀Ж", &used), "A?\x88??\xC6");
    EXPECT_TRUE(used);
    EXPECT_EQ(ToNarrow(1251, u"x中", nullptr, "*"), "x*");
    used = TRUE;
    EXPECT_EQ(ToNarrow(1251, u"plain", &used), "plain");
    EXPECT_FALSE(used);
}

TEST_F(SysCodePage, CountsSizesAndBufferErrors) {
    // -1 takes the terminating zero along.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Жa", -1, nullptr, 0, nullptr, nullptr), 4);
    char16_t w[4];
    EXPECT_EQ(MultiByteToWideChar(1251, 0, "\xC6z", -1, w, 4), 3);
    EXPECT_EQ(std::u16string(w), u"Жz");
    // A zero inside a counted buffer is a character like any other.
    EXPECT_EQ(ToWide(CP_UTF8, std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(ToNarrow(1251, std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
    // Too small a buffer fails.
    for (UINT cp : {1251u, CP_UTF8}) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "abcdef", 6, w, 4), 0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        char n[2];
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(cp, 0, u"abc", 3, n, 2, nullptr, nullptr), 0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1251, 0, "abc", 0, w, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(4242, 0, "abc", 3, w, 4), 0);
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

TEST_F(SysCodePage, InvalidUtf8BecomesOneReplacementPerMaximalPart) {
    const std::u16string R = u"\uFFFD";
    const Utf8Case cases[] = {
        {"overlong 2-byte", "\xC0\x80", R + R},
        {"overlong 3-byte", "\xE0\x80\x80", R + R + R},
        {"overlong 4-byte", "\xF0\x80\x80\x80", R + R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"lead F5", "\xF5\x80", R + R},
        {"byte FF",
         "a\xFF"
         "b",
         u"a" + R + u"b"},
        {"lone continuations", "\x80\xBF", R + R},
        {"truncated at end", "x\xE2\x82", u"x" + R},
        {"truncated 4-byte at end", "\xF0\x9F\x98", R},
        {"truncated before ASCII",
         "\xE2\x82"
         "A",
         R + u"A"},
        {"truncated before lead", "\xE2\xD0\x96", R + u"Ж"},
        {"mixed", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         u"a" + R + R + R + u"b" + R + u"c" + R + R + u"d"},
        {"valid BMP", "\xD0\x81\xE2\x82\xAC", u"Ё€"},
        {"valid astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"largest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.expected) << c.name;
        const bool valid = c.expected.find(u'\uFFFD') == std::u16string::npos;
        char16_t out[32];
        SetLastError(0);
        const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                          static_cast<int>(c.bytes.size()), out, 32);
        EXPECT_EQ(n != 0, valid) << c.name;
        if (!valid) {
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << c.name;
        }
    }
}

// A single-byte page decodes many bytes at a time where they are ASCII; byte by byte the same
// text must come out, whatever mix of ASCII and other bytes lines up with the blocks.
TEST_F(SysCodePage, SingleBytePagesDecodeBlocksAsByteByByte) {
    std::mt19937 rng(1251);
    for (UINT cp : {1251u, 1252u, 866u}) {
        for (int round = 0; round < 300; ++round) {
            std::string bytes(rng() % 80 + 1, 'a');
            const unsigned highShare = rng() % 4; // none, a few, many or all bytes above 0x7F
            for (char& b : bytes)
                b = static_cast<char>(rng() % 4 < highShare ? 0x80 + rng() % 128 : rng() % 128);
            const std::u16string blocks = ToWide(cp, bytes);
            std::u16string single;
            for (char b : bytes)
                single += ToWide(cp, std::string(1, b));
            ASSERT_EQ(blocks, single) << "code page " << cp << " round " << round;
        }
    }
}

// Given room for a unit per byte, the decoder takes ASCII and two-byte sequences many bytes at
// a time; with exactly the room needed it goes one sequence at a time. Both must agree on any
// input: text made of pieces that favour block boundaries, cut sequences and invalid bytes.
TEST_F(SysCodePage, Utf8DecodesTheSameWithRoomForEveryByte) {
    std::mt19937 rng(20261216);
    const std::vector<std::string> pieces = {
        "a",
        " ",
        "\t",
        std::string(1, '\0'),
        "abcdefghijklmnop",
        "\xD0\x96",
        "\xD1\x8F",
        "\xC2\x80",
        "\xDF\xBF",
        "\xC0\x80",
        "\xC1\xBF",
        "\xD0",
        "\x80",
        "\xBF",
        "\xE2\x82\xAC",
        "\xE2\x82",
        "\xED\xA0\x80",
        "\xF0\x9F\x98\x80",
        "\xF4\x90\x80\x80",
        "\xFF",
        "\xF5",
        "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96"};
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(rng() % 24) + 1;
        for (int k = 0; k < count; ++k)
            bytes += pieces[rng() % pieces.size()];
        // Cut anywhere, also inside a sequence.
        bytes.resize(rng() % (bytes.size() + 1));
        if (bytes.empty()) continue;
        const int n = static_cast<int>(bytes.size());
        for (DWORD flags : {DWORD{0}, DWORD{MB_ERR_INVALID_CHARS}}) {
            const int need = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), n, nullptr, 0);
            std::u16string tight(static_cast<std::size_t>(need), u'\0');
            std::u16string roomy(bytes.size() + 1, u'\0');
            const int plain =
                need ? MultiByteToWideChar(CP_UTF8, flags, bytes.data(), n, tight.data(), need) : 0;
            const int fast = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), n, roomy.data(),
                                                 static_cast<int>(roomy.size()));
            ASSERT_EQ(fast, plain) << "round " << round << " flags " << flags;
            ASSERT_EQ(roomy.substr(0, static_cast<std::size_t>(fast)), tight.substr(0, plain))
                << "round " << round;
        }
    }
}

TEST_F(SysCodePage, Utf8EncodingOfSurrogates) {
    EXPECT_EQ(ToNarrow(CP_UTF8, u"a\U0001F600"), "a\xF0\x9F\x98\x80");
    // An unpaired surrogate becomes U+FFFD, or fails when asked to.
    EXPECT_EQ(ToNarrow(CP_UTF8, std::u16string(u"x") + char16_t(0xD800) + u"y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(ToNarrow(CP_UTF8, std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    const char16_t lone[] = {0xDC00, 0};
    char out[8];
    EXPECT_EQ(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

// Random text with ASCII runs of every length crosses the eight-byte fast path at every offset.
TEST_F(SysCodePage, RandomTextRoundTripsThroughUtf8AndCp1251) {
    std::mt19937 rng(7);
    const std::u16string pool = u"abcXYZ 09\tжЖёЁщЩ€№";
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) {
            if (rng() % 5 == 0)
                text += pool[rng() % pool.size()];
            else
                text += static_cast<char16_t>(u'a' + rng() % 26);
        }
        if (round % 3 == 0) text += u"\U0001F600";
        EXPECT_EQ(ToWide(CP_UTF8, ToNarrow(CP_UTF8, text)), text);
        if (round % 3 != 0) {
            EXPECT_EQ(ToWide(1251, ToNarrow(1251, text)), text);
        }
    }
}

TEST_F(SysCodePage, AnsiCodePageFollowsTheProfile) {
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(ToWide(CP_ACP, "\x80"), u"Ђ");
    detail::Dev().profile.ansiCodePage = 1252;
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(ToWide(CP_ACP, "\x80"), u"€");
    detail::Dev().profile.ansiCodePage = CP_UTF8;
    EXPECT_EQ(ToWide(CP_ACP, "\xD0\x96"), u"Ж");
    EXPECT_EQ(ToNarrow(CP_ACP, u"Ж"), "\xD0\x96");
    detail::Dev().profile.ansiCodePage = 4242; // unusable: the neutral Western page
    EXPECT_EQ(GetACP(), 1252u);

    for (UINT cp :
         {437u, 866u, 874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, CP_UTF8})
        EXPECT_TRUE(IsValidCodePage(cp)) << cp;
    for (UINT cp : {0u, 1200u, 4242u, 65000u})
        EXPECT_FALSE(IsValidCodePage(cp)) << cp;
}

} // namespace
