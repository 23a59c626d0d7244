// Checking the order of the messages that reached window procedures, as the platform's message
// spy saw them (device::SetMessageSpy), against an expected sequence with optional entries.
//
//   SpyMessages();                                   // DeviceTest: starts recording
//   CreateProbe(WS_VISIBLE, {0, 0, 10, 10});
//   EXPECT_TRUE(Sequence({{WM_NCCREATE}, {WM_CREATE}, {WM_SIZE}, {WM_MOVE},
//                         {WM_SHOWWINDOW, nullptr, seq::Optional}}));
#pragma once

#include "platform/device.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wf::test {

namespace seq {
inline constexpr unsigned Optional = 1;   // may be missing
inline constexpr unsigned Sent = 2;       // must have come through SendMessageW
inline constexpr unsigned Dispatched = 4; // must have come through DispatchMessageW
inline constexpr unsigned WParam = 8;     // wParam must be equal
inline constexpr unsigned LParam = 16;    // lParam must be equal
} // namespace seq

// One expected message. A null hwnd matches any window.
struct Msg {
    ce::UINT msg;
    ce::HWND hwnd = nullptr;
    unsigned flags = 0;
    ce::WPARAM wParam = 0;
    ce::LPARAM lParam = 0;
};

// Which of the recorded messages the expected sequence must account for, one by one in order:
enum class Among {
    // those with a message number the sequence names (for a window it names with it);
    // everything else is ignored
    ListedMessages,
    // every message to a window the sequence names (and every message at all when an entry
    // names no window)
    AllOfTheseWindows,
};

// Matches `actual` against `expected`: each message taken into account must be the next
// expected entry, optional entries that do not match are skipped. On failure the report lists
// both sequences with message names.
::testing::AssertionResult MatchSequence(const std::vector<Msg>& expected,
                                         const std::vector<ce::device::SpiedMessage>& actual,
                                         Among among = Among::ListedMessages);

// "WM_CREATE", or the number in hex for messages without a name here.
std::string MessageName(ce::UINT msg);

} // namespace wf::test
