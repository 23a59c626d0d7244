// The shell's input: the on-screen keyboard and its state (SHSipInfo, WM_SETTINGCHANGE), and
// the tap-and-hold gesture.
#include "support/device_fixture.h"

namespace wf::test {
namespace {

// The input panel on a 480x640 screen at 96 dpi: 154 pixels above the 26-pixel menu bar, five
// rows of 30 pixels, each row 28 half keys of 17 pixels from x = 2.
constexpr int kSipTop = 460;
// Gives the centre of a key whose left edge and width are counted in half keys. For kQ, row 1 and
// half key 1, x is 2 + (2 + 2) * 17 / 2 = 36 and y is 460 + 2 + 30 + 15 = 507. Wide keys pass
// their own width, such as 24 for the space bar.
POINT KeyAt(int row, int halfKeys, int width = 2) {
    return {2 + (2 * halfKeys + width) * 17 / 2, kSipTop + 2 + 30 * row + 15};
}
// Latin layout
const POINT kQ = KeyAt(1, 1), kBack = KeyAt(0, 26), kEnter = KeyAt(2, 24, 4),
            kShift = KeyAt(3, 0, 4), kSwitch = KeyAt(4, 0, 4), kSpace = KeyAt(4, 4, 24);
// Russian layout
const POINT kShortI = KeyAt(1, 2), kOne = KeyAt(0, 2), kPeriod = KeyAt(3, 22);

class ShellInput : public DeviceTest {
protected:
    // The taskbar is part of the profile, so the device is restarted with it, and the main window
    // is made after that restart. It covers everything below the taskbar, including the places of
    // the menu bar and the panel.
    void SetUp() override {
        DeviceTest::SetUp();
        device::Profile p = TestProfile();
        p.taskbar = true;
        Restart(p);
        main = CreateProbe(WS_VISIBLE, {0, 26, 480, 640});
        Pump();
    }
    SIPINFO Info() {
        SIPINFO si{};
        si.cbSize = SIPINFO_DEVICE_SIZE;
        EXPECT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &si, 0));
        return si;
    }
    // Counts over the whole log since it was last cleared, so successive checks in a test expect
    // growing totals, not the news since the last check.
    int Told(HWND h) {
        int n = 0;
        for (const LoggedMessage& m : log)
            n += m.hwnd == h && m.msg == WM_SETTINGCHANGE && m.wParam == SPI_SETSIPINFO;
        return n;
    }
    // Joins the typed characters in order, control characters included: Enter shows up as \r and
    // Backspace as \b.
    std::u16string Chars(HWND h) {
        std::u16string s;
        for (const LoggedMessage& m : log)
            if (m.hwnd == h && m.msg == WM_CHAR) s += static_cast<char16_t>(m.wParam);
        return s;
    }
    using DeviceTest::Tap;
    // This overload would hide the fixture's Tap(x, y) without the using-declaration above it.
    void Tap(POINT p) { DeviceTest::Tap(p.x, p.y); }
    HWND main = nullptr;
};

TEST_F(ShellInput, SipInfoReportsThePanelAndItsChangesAreToldToTheWindows) {
    HWND other = CreateProbe(WS_VISIBLE, {0, 26, 100, 100});
    Pump();
    SIPINFO si = Info();
    // The panel's place is reported even while it is hidden: from 460 down to 614, where the
    // 26-pixel menu bar begins. The visible desktop reaches down to 614 as well.
    EXPECT_EQ(si.fdwFlags, SIPF_OFF);
    EXPECT_EQ(si.rcSipRect.top, kSipTop);
    EXPECT_EQ(si.rcSipRect.bottom, 614);
    EXPECT_EQ(si.rcSipRect.right, 480);
    EXPECT_EQ(si.rcVisibleDesktop.top, 26);
    EXPECT_EQ(si.rcVisibleDesktop.bottom, 614);

    si.fdwFlags = SIPF_ON;
    EXPECT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &si, 0));
    EXPECT_EQ(Told(main), 1);
    EXPECT_EQ(Told(other), 1);
    si = Info();
    EXPECT_EQ(si.fdwFlags & SIPF_ON, SIPF_ON);
    // The shown panel takes its 154 pixels from the visible desktop, whose bottom goes from 614 to
    // 460.
    EXPECT_EQ(si.rcVisibleDesktop.bottom, kSipTop);
    EXPECT_EQ(si.rcSipRect.top, kSipTop);
    SipShowIM(SIPF_ON); // no change, nothing to tell
    EXPECT_EQ(Told(main), 1);

    SipShowIM(SIPF_OFF);
    EXPECT_EQ(Told(main), 2);
    EXPECT_EQ(Info().fdwFlags, SIPF_OFF);

    SIPINFO wrong{};
    wrong.cbSize = 40;
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, &wrong, 0));
    // Here the structure is a good one and the action is what gets refused.
    EXPECT_FALSE(SHSipInfo(SPI_GETWORKAREA, 0, &si, 0));
}

TEST_F(ShellInput, TheMenuBarButtonShowsAndHidesThePanel) {
    SHMENUBARINFO mb{};
    mb.cbSize = sizeof mb;
    mb.hwndParent = main;
    mb.dwFlags = SHCMBF_EMPTYBAR;
    ASSERT_TRUE(SHCreateMenuBar(&mb));
    Pump();
    // The middle of the menu bar, which spans 614 to 640, where the keyboard button sits.
    Tap({240, 627});
    EXPECT_EQ(Info().fdwFlags, SIPF_ON);
    // The main window covers this point too, so finding another window there means that the panel
    // lies on top.
    EXPECT_EQ(WindowFromPoint(kQ) != main, true);
    Tap({240, 627});
    EXPECT_EQ(Info().fdwFlags, SIPF_OFF);
    EXPECT_EQ(Told(main), 2);
    // Neither the button nor the panel may take the activation, or the typed keys would lose their
    // window.
    EXPECT_EQ(GetActiveWindow(), main);

    SHFullScreen(main, SHFS_HIDESIPBUTTON);
    Pump();
    Tap({240, 627});
    EXPECT_EQ(Info().fdwFlags, SIPF_OFF);
    SHFullScreen(main, SHFS_SHOWSIPBUTTON);
    Pump();
    Tap({240, 627});
    EXPECT_EQ(Info().fdwFlags, SIPF_ON);
}

TEST_F(ShellInput, KeysOfThePanelReachTheFocusWindowAsTypedCharacters) {
    SetFocus(main);
    SipShowIM(SIPF_ON);
    Pump();
    // Drops what focusing and showing the panel caused, so the exact lists below hold typed keys
    // alone.
    log.clear();

    Tap(kQ);
    const std::vector<UINT> one = MessagesOf(main);
    EXPECT_EQ(one, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    Tap(kShift);
    Tap(kQ); // shifted
    Tap(kQ); // shift lasts one character
    Tap(kSpace);
    // From here the Russian layout is up, and the same places on the panel give other characters.
    // The taps so far typed "qQq "; these add "йЙ1!." before the second switch returns to Latin
    // for the last q.
    Tap(kSwitch);
    Tap(kShortI);
    Tap(kShift);
    Tap(kShortI);
    Tap(kOne);
    Tap(kShift);
    Tap(kOne);
    Tap(kPeriod);
    Tap(kSwitch);
    Tap(kQ);
    Tap(kEnter);
    Tap(kBack);
    EXPECT_EQ(Chars(main), u"qQq йЙ1!.q\r\b");
    EXPECT_EQ(GetFocus(), main);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetKeyState(VK_BACK), 0);

    // A press that slides off its key types nothing.
    log.clear();
    device::StylusDown(kQ.x, kQ.y);
    // Thirty pixels are one row, so the stylus leaves Q at y = 507 and is lifted at 537, over the
    // row below.
    device::StylusMove(kQ.x, kQ.y + 30);
    device::StylusUp(kQ.x, kQ.y + 30);
    Pump();
    EXPECT_EQ(Chars(main), u"");
}

// A window that asks the shell about every stylus-down, as the editor does.
class Gesture : public ShellInput {
protected:
    void SetUp() override {
        ShellInput::SetUp();
        // Lies above the main window and asks from inside its own button-down handler, so each
        // press adds one result before the handler returns. The log is cleared afterwards to leave
        // out the creation messages.
        target = CreateProbe(WS_VISIBLE, {0, 26, 480, 400}, nullptr,
                             [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                 if (m == WM_LBUTTONDOWN) {
                                     SHRGINFO rg{SHRGINFO_DEVICE_SIZE,
                                                 h,
                                                 {GET_X_LPARAM(l), GET_Y_LPARAM(l)},
                                                 SHRG_RETURNCMD};
                                     results.push_back(SHRecognizeGesture(&rg));
                                 }
                                 return DefWindowProcW(h, m, w, l);
                             });
        Pump();
        log.clear();
    }
    HWND target = nullptr;
    std::vector<DWORD> results;
};

TEST_F(Gesture, AHeldStylusIsAContextMenuGesture) {
    const auto before = device::Now();
    device::StylusDown(100, 100);
    device::StylusMove(102, 101); // a hand is never quite still
    // The stylus is still down here, so it is the passing of device time that ends the wait inside
    // the handler.
    Pump();
    EXPECT_EQ(results, std::vector<DWORD>{GN_CONTEXTMENU});
    EXPECT_GE(device::Now() - before, 500u);
    // The small move was taken in while the shell waited, and does not reach the window
    // afterwards.
    EXPECT_FALSE(Saw(target, WM_MOUSEMOVE));
    device::StylusUp(100, 100);
    Pump();
}

TEST_F(Gesture, ATapOrADragIsNotAndItsEventsStayForTheWindow) {
    const auto before = device::Now();
    Tap(100, 100);
    // A list of one zero, not an empty one: the shell was asked once and found no gesture.
    EXPECT_EQ(results, std::vector<DWORD>{0});
    EXPECT_LT(device::Now() - before, 500u);
    EXPECT_EQ(MessagesOf(target), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

    log.clear();
    device::StylusDown(100, 200);
    device::StylusMove(130, 200);
    // Pumped before the stylus is lifted, so it is the 30-pixel move that ends the wait. The
    // earlier 2-pixel move did not.
    Pump();
    EXPECT_EQ(results, (std::vector<DWORD>{0, 0}));
    EXPECT_TRUE(Saw(target, WM_MOUSEMOVE));
    device::StylusUp(130, 200);
    Pump();
    EXPECT_TRUE(Saw(target, WM_LBUTTONUP));
}

TEST_F(Gesture, ARightClickIsACompletedHold) {
    const auto before = device::Now();
    device::RightClick(100, 100);
    Pump();
    EXPECT_EQ(results, std::vector<DWORD>{GN_CONTEXTMENU});
    // The right click is recognised without waiting, so the device clock has not moved.
    EXPECT_EQ(device::Now(), before);

    // A structure of the wrong size gives 0, the same answer as for no gesture.
    SHRGINFO bad{12, target, {0, 0}, SHRG_RETURNCMD};
    EXPECT_EQ(SHRecognizeGesture(&bad), 0u);
}

} // namespace
} // namespace wf::test
