// The clipboard: round trip of text, the open/close rules programs rely on, reset on device
// stop, and the hooks through which the desktop clipboard is mirrored.
#include "platform/internal/clipboard_mirror.h"
#include "support/device_fixture.h"

#include <cstdlib>
#include <cstring>

using namespace ce;

namespace {

HANDLE WideBlock(const std::u16string& s) {
    auto* p = static_cast<WCHAR*>(LocalAlloc(LMEM_MOVEABLE, (s.size() + 1) * sizeof(WCHAR)));
    std::memcpy(p, s.data(), s.size() * sizeof(WCHAR));
    p[s.size()] = 0;
    return p;
}

struct SysClipboard : wf::test::DeviceTest {
    HWND w = nullptr;
    void SetUp() override {
        DeviceTest::SetUp();
        w = CreateProbe(0, {0, 0, 10, 10});
    }
    void TearDown() override {
        detail::SetClipboardChangedHook(nullptr);
        detail::SetClipboardPullHook(nullptr);
        DeviceTest::TearDown();
    }
    void Put(const std::u16string& s) {
        ASSERT_TRUE(OpenClipboard(w));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(s)), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }
    std::u16string Text() {
        EXPECT_TRUE(OpenClipboard(w));
        auto* p = static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT));
        std::u16string s = p ? std::u16string(p) : u"<none>";
        EXPECT_TRUE(CloseClipboard());
        return s;
    }
};

TEST_F(SysClipboard, TextRoundTripWithTheOtherFormatSynthesised) {
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    Put(u"Привет\r\nмир");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardOwner(), w);
    EXPECT_EQ(Text(), u"Привет\r\nмир");
    ASSERT_TRUE(OpenClipboard(w));
    auto* ansi = static_cast<const char*>(GetClipboardData(CF_TEXT));
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(ansi, "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0");
    EXPECT_TRUE(CloseClipboard());

    // Narrow text put by a program reads back widened.
    ASSERT_TRUE(OpenClipboard(w));
    ASSERT_TRUE(EmptyClipboard());
    auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, 4));
    std::memcpy(block, "\xC6-x", 4);
    ASSERT_EQ(SetClipboardData(CF_TEXT, block), block);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(Text(), u"Ж-x");
}

TEST_F(SysClipboard, OpenCloseRules) {
    HANDLE block = WideBlock(u"x");
    SetLastError(0);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);

    HWND other = CreateProbe(0, {0, 0, 10, 10});
    ASSERT_TRUE(OpenClipboard(w));
    EXPECT_TRUE(OpenClipboard(w)); // the same window may open it again
    EXPECT_FALSE(OpenClipboard(other));
    // Only terminated LocalAlloc blocks are taken; a refused block stays the caller's.
    // (The foreign block's would-be header lies inside our own buffer.)
    auto* foreign = static_cast<unsigned char*>(std::calloc(1, 64));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, foreign + 32), nullptr);
    std::free(foreign);
    auto* unterminated = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, 4));
    unterminated[0] = u'a';
    unterminated[1] = u'b';
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, unterminated), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    LocalFree(unterminated);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(other));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(Text(), u"x");

    // A stopped device forgets its clipboard.
    Restart(wf::test::TestProfile());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(SysClipboard, DesktopMirrorHooks) {
    std::vector<std::u16string> pushed;
    detail::SetClipboardChangedHook([&](const std::u16string& s) { pushed.push_back(s); });
    Put(u"from device");
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0], u"from device");

    // Desktop text replaces the device's, and is not echoed back.
    detail::PutClipboardTextFromDesktop(u"from desktop");
    EXPECT_EQ(Text(), u"from desktop");
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_EQ(pushed.size(), 1u);

    // The pull hook runs before the program looks, once per session.
    int pulls = 0;
    detail::SetClipboardPullHook([&] {
        ++pulls;
        detail::PutClipboardTextFromDesktop(u"pulled");
    });
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(pulls, 1);
    ASSERT_TRUE(OpenClipboard(w));
    auto* p = static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), p); // handles stay valid within the session
    EXPECT_EQ(std::u16string(p), u"pulled");
    EXPECT_EQ(pulls, 2);
    EXPECT_TRUE(CloseClipboard());
    detail::SetClipboardPullHook(nullptr);

    // Desktop text arriving while the program holds the clipboard waits for CloseClipboard,
    // and loses to what the program put there itself.
    ASSERT_TRUE(OpenClipboard(w));
    detail::PutClipboardTextFromDesktop(u"late");
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT))),
              u"pulled");
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(Text(), u"late");
    ASSERT_TRUE(OpenClipboard(w));
    detail::PutClipboardTextFromDesktop(u"ignored");
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_UNICODETEXT, WideBlock(u"mine"));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(Text(), u"mine");
    EXPECT_EQ(pushed.back(), u"mine");
}

} // namespace
