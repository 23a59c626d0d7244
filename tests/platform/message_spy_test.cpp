// The message spy (every message that reaches a window procedure) and the sequence matcher the
// tests check orders with.
#include "support/device_fixture.h"

namespace wf::test {
namespace {

class MessageSpy : public DeviceTest {};

TEST_F(MessageSpy, SeesSentDispatchedAndAWindowsMessagesToItselfUntilTurnedOff) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 50, 50}, nullptr,
                         [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                             // The nested send runs while the posted WM_USER is still being
                             // handled, so the record must hold the dispatched message first and
                             // the sent one after it. Forwarding wp gives both the value 5 that
                             // the sequence checks.
                             if (m == WM_USER) SendMessageW(h, WM_USER + 1, wp, 0);
                             return DefWindowProcW(h, m, wp, lp);
                         });
    // The creation messages have to be through before the spy starts: the check below is among all
    // messages of this window, so leftovers would count as unexpected.
    Pump();
    SpyMessages();
    PostMessageW(w, WM_USER, 5, 0);
    Pump();
    EXPECT_TRUE(Sequence({{WM_USER, w, seq::Dispatched | seq::WParam, 5},
                          {WM_USER + 1, w, seq::Sent | seq::WParam, 5}},
                         Among::AllOfTheseWindows));
    // The emptiness check below also relies on Sequence having used up the two messages recorded
    // so far.
    device::SetMessageSpy(nullptr);
    SendMessageW(w, WM_USER, 6, 0);
    EXPECT_TRUE(spied.empty());
    // A started device has no spy.
    device::Stop();
    // Set while the device is stopped, so that the start has a spy to discard. If it survived,
    // creating the visible label below would fill the record.
    device::SetMessageSpy([&](const device::SpiedMessage& m) { spied.push_back(m); });
    spied.clear(); // what the stop sent to the old windows
    device::Start(TestProfile());
    HWND label = CreateWindowExW(0, u"STATIC", u"x", WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(label);
    EXPECT_TRUE(spied.empty());
}

TEST(MessageSequence, MatchesInOrderSkipsOnlyOptionalEntriesAndReportsTheFirstDifference) {
    // Made-up handles, good only for comparing. The braces demand a 64-bit uintptr_t, since
    // 0x100000010 does not fit in 32 bits.
    const HWND a = reinterpret_cast<HWND>(std::uintptr_t{0x100000010});
    const HWND b = reinterpret_cast<HWND>(std::uintptr_t{0x100000020});
    auto sent = [](HWND h, UINT m, WPARAM w = 0) {
        // The last field tells the two kinds apart: false for a sent message, true for one that
        // was posted and dispatched.
        return device::SpiedMessage{h, m, w, 0, false};
    };
    auto posted = [](HWND h, UINT m) { return device::SpiedMessage{h, m, 0, 0, true}; };
    // Window a gets five messages and b a single WM_CREATE between them, so each case shows
    // whether b's message is counted or left out.
    const std::vector<device::SpiedMessage> seen = {
        sent(a, WM_NCCREATE), sent(a, WM_CREATE),  sent(b, WM_CREATE),
        sent(a, WM_SIZE, 7),  sent(a, WM_GETTEXT), posted(a, WM_PAINT),
    };
    struct Case {
        const char* what;
        std::vector<Msg> expected;
        // ListedMessages compares just the message numbers named in the entries: {WM_CREATE},
        // {WM_PAINT} selects three seen messages, two creates and a paint, and so fails with two
        // entries. AllOfTheseWindows takes whatever the named windows received, so the unlisted
        // WM_GETTEXT of a is a mismatch.
        Among among;
        bool matches;
    } cases[] = {
        {"all of a's listed messages in order",
         {{WM_CREATE, a}, {WM_SIZE, a}, {WM_PAINT, a}},
         Among::ListedMessages,
         true},
        {"an entry without a window takes every window's",
         {{WM_CREATE}, {WM_CREATE}, {WM_PAINT}},
         Among::ListedMessages,
         true},
        {"one too few of a number it lists",
         {{WM_CREATE}, {WM_PAINT}},
         Among::ListedMessages,
         false},
        {"out of order", {{WM_SIZE, a}, {WM_CREATE, a}}, Among::ListedMessages, false},
        {"a missing optional entry is skipped",
         {{WM_CREATE, a}, {WM_MOVE, a, seq::Optional}, {WM_SIZE, a}},
         Among::ListedMessages,
         true},
        {"a missing entry fails",
         {{WM_CREATE, a}, {WM_MOVE, a}, {WM_SIZE, a}},
         Among::ListedMessages,
         false},
        {"wParam checked", {{WM_SIZE, a, seq::WParam, 7}}, Among::ListedMessages, true},
        {"wParam differs", {{WM_SIZE, a, seq::WParam, 8}}, Among::ListedMessages, false},
        {"sent, not dispatched", {{WM_PAINT, a, seq::Sent}}, Among::ListedMessages, false},
        {"dispatched", {{WM_PAINT, a, seq::Dispatched}}, Among::ListedMessages, true},
        {"every message of a must be listed",
         {{WM_NCCREATE, a}, {WM_CREATE, a}, {WM_SIZE, a}, {WM_PAINT, a}},
         Among::AllOfTheseWindows,
         false},
        {"every message of a listed",
         {{WM_NCCREATE, a},
          {WM_CREATE, a},
          {WM_SIZE, a},
          {WM_GETTEXT, a, seq::Optional},
          {WM_PAINT, a}},
         Among::AllOfTheseWindows,
         true},
        {"nothing expected, nothing of it seen",
         {{WM_CLOSE, a, seq::Optional}},
         Among::ListedMessages,
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<bool>(MatchSequence(c.expected, seen, c.among)), c.matches) << c.what;
    // The reported index counts the selected messages, not the whole record: WM_NCCREATE comes
    // first in seen, yet message 0 is WM_CREATE, where WM_SIZE was expected.
    const std::string report = MatchSequence({{WM_SIZE, a}, {WM_CREATE, a}}, seen).message();
    EXPECT_NE(report.find("message 0 is WM_CREATE"), std::string::npos) << report;
    EXPECT_NE(report.find("expected WM_SIZE"), std::string::npos) << report;
}

} // namespace
} // namespace wf::test
