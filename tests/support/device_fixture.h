// Headless device fixture for tests, fuzzers and benchmarks.
//
//   class MyTest : public wf::test::DeviceTest {};      // starts a 480x640, 96 dpi device
//   TEST_F(MyTest, X) {
//       HWND w = CreateProbe(WS_VISIBLE, {0, 0, 200, 100});  // a window that logs messages
//       Tap(10, 10);                  // stylus down+up at screen (10,10), then pump
//       EXPECT_TRUE(Saw(w, WM_LBUTTONDOWN));
//   }
//
// Everything is synchronous: input is queued and delivered by Pump(); the clock moves only
// through Advance(). Screen coordinates are the device's (top-left of the framebuffer = 0,0).
#pragma once

#include "platform/device.h"
#include "platform/win.h"
#include "support/message_sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wf::test {

using namespace ce;

// A profile for tests: 480x640, 96 dpi, CP1251, virtual clock, synthetic system font, and a
// private program directory (a fresh temporary folder) unless one is given. No taskbar, and
// a private directory for finding other instances, so parallel test processes never meet.
device::Profile TestProfile();
// A new empty temporary directory, removed when the test program exits.
std::string TempDir();

struct LoggedMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class DeviceTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;
    // Restarts the device with another profile (the old windows are gone).
    void Restart(const device::Profile& profile);

    // ---- windows ----
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
    // Creates a window of the probe class ("WFProbe", CS_DBLCLKS): every message is logged and
    // then given to `handler` when set (its result returned) or to DefWindowProcW. The probe
    // paints its client area with `probeColor` on WM_PAINT unless the handler takes WM_PAINT.
    HWND CreateProbe(DWORD style, RECT r, HWND parent = nullptr, Handler handler = nullptr,
                     DWORD exStyle = 0);
    std::vector<LoggedMessage> log;
    bool Saw(HWND h, UINT msg) const;
    int Count(HWND h, UINT msg) const;
    std::vector<UINT> MessagesOf(HWND h) const;
    COLORREF probeColor = RGB(0xFF, 0xFF, 0xFF);

    // ---- every message of every window (message_sequence.h) ----
    // Starts recording into `spied` every message that reaches a window procedure (anew); the
    // recording goes on through restarts until the test ends.
    void SpyMessages();
    std::vector<device::SpiedMessage> spied;
    // Matches what was recorded against `expected` (MatchSequence), then starts anew.
    ::testing::AssertionResult Sequence(const std::vector<Msg>& expected,
                                        Among among = Among::ListedMessages);

    // ---- input (each queues and then pumps until idle) ----
    void Pump();
    void Key(UINT vk);
    void KeyWith(UINT modifier, UINT vk); // e.g. KeyWith(VK_CONTROL, 'C')
    void Type(const std::u16string& text);
    void Tap(int x, int y);
    void DoubleTap(int x, int y);
    void Drag(POINT from, POINT to, int steps = 4);
    void Advance(std::uint64_t ms);

    // ---- screen ----
    std::uint32_t Pixel(int x, int y); // 0x00RRGGBB after presenting
    // Saves the screen as <test output dir>/<name>.png and returns the path.
    std::string Screenshot(const std::string& name);

private:
    bool spying_ = false;
};

// Compares the screen with a PNG fixture in tests/data (exactly); writes the actual screen
// next to the build output when they differ, so it can be looked at.
::testing::AssertionResult ScreenMatches(const std::string& fixtureName);

} // namespace wf::test
