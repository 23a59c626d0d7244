// The shell's screen: the taskbar and the work area, full-screen mode, the "ok" button, the
// menu bar's place, dialogs sized by the shell, and screen size changes.
#include "platform/automation.h"
#include "ui_support.h"

namespace wf::test {
namespace {

// 480x640 at 96 dpi: the taskbar is 26 pixels high, the menu bar 26, the input panel 154.
constexpr RECT kScreen{0, 0, 480, 640};
// Both the work area with the taskbar and the default place of a main window.
constexpr RECT kBelowTaskbar{0, 26, 480, 640};
constexpr RECT kMenuBar{0, 614, 480, 640};

// Rectangles are compared as text, so a failed check prints all four coordinates of both sides.
std::string Str(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

// The program's menu bar and its drop-downs, and a bar of two plain buttons.
constexpr MenuTemplateItem kMenu141[] = {
    {MF_POPUP, 0, u"Файл"},
    {MF_STRING, 101, u"Новый"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 107, u"Выход"},
    {MF_POPUP | MF_END, 0, u"Меню"},
    {MF_STRING, 109, u"Перенос слов"},
    {MF_STRING | MF_END, 120, u"О программе"},
};
// The last two values are the caption's string id and the drop-down's position in the menu: button
// 142 opens the first popup, with three entries, and 143 the second, with two.
constexpr MenuBarButton kBar141[] = {
    {I_IMAGENONE, 142, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 144, 0},
    {I_IMAGENONE, 143, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 145, 1},
};
// NOMENU makes these plain buttons: a tap sends IDOK or IDCANCEL directly.
constexpr MenuBarButton kBar250[] = {
    {I_IMAGENONE, IDOK, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, 251, NOMENU},
    {I_IMAGENONE, IDCANCEL, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, 252, NOMENU},
};
constexpr StringResource kStrings[] = {
    {144, u"Файл"}, {145, u"Меню"}, {251, u"Применить"}, {252, u"Отмена"}};
constexpr MenuResource kMenus[] = {{nullptr, 141, kMenu141}};
// Bar 141 takes its drop-downs from menu 141; bar 250 has no menu, so its second value is 0.
constexpr MenuBarResource kBars[] = {{141, 141, kBar141}, {250, 0, kBar250}};
const ResourceTable kTable{{}, kMenus, kBars, {}, kStrings, {}};

// A full-screen dialog as the program's About box makes it, and a one-page settings sheet.
constexpr DLGITEMTEMPLATE kAboutItems[] = {
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 34, 140, 32, 14, IDOK, u"BUTTON", u"OK"}};
// The template's own small place and size do not last: the shell stretches the dialog over the
// screen when it is initialised.
constexpr DLGTEMPLATE kAbout{WS_POPUP | WS_CAPTION,
                             WS_EX_CAPTIONOKBTN,
                             1,
                             20,
                             20,
                             100,
                             160,
                             u"О программе",
                             0,
                             nullptr,
                             kAboutItems};
constexpr DLGITEMTEMPLATE kPageItems[] = {
    {BS_CHECKBOX | WS_TABSTOP, 0, 4, 4, 120, 10, 180, u"BUTTON", u"Строка"}};
constexpr DLGTEMPLATE kPage{WS_CHILD, 0, 1, 0, 0, 150, 100, u"Основные", 0, nullptr, kPageItems};

// Asks the shell for the full-screen layout as soon as the dialog is made, and ends with 5, a
// value the test can recognise as coming from here. The taskbar's ok button arrives as an ordinary
// IDOK command.
INT_PTR AboutProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
        SHINITDLGINFO init{SHIDIM_FLAGS, h,
                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU};
        SHInitDialog(&init);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        EndDialog(h, 5);
        return TRUE;
    }
    return FALSE;
}

// Counts how often the page was told to apply. A global, as the dialog procedure gets no pointer
// to the test; the test sets it to 0 first.
int g_applied = 0;
INT_PTR PageProc(HWND h, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == PSN_APPLY) {
        ++g_applied;
        // A dialog procedure's own return value says just whether it handled the message, so the
        // answer to the notification goes through DWL_MSGRESULT.
        SetWindowLongPtrW(h, DWL_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

// The sheet has no dialog procedure of its own here, so this callback gives it the full-screen
// layout once its window exists. The layout flags ask for an empty menu bar, and bar 250 is
// created after that, as its buttons are the ones the test taps.
int SheetCallback(HWND h, UINT msg, LPARAM) {
    if (msg == PSCB_INITIALIZED) {
        SHINITDLGINFO init{SHIDIM_FLAGS, h,
                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU};
        SHInitDialog(&init);
        SHMENUBARINFO mb{};
        mb.cbSize = sizeof mb;
        mb.hwndParent = h;
        mb.nToolBarId = 250;
        SHCreateMenuBar(&mb);
    }
    return 0;
}

class ShellScreen : public DeviceTest {
protected:
    // Restarts the device with a taskbar, as the fixture's usual profile is changed just in that
    // field, and then lends it the menus, bars and captions above.
    void SetUp() override {
        DeviceTest::SetUp();
        device::Profile p = TestProfile();
        p.taskbar = true;
        Restart(p);
        SetResourceTable(&kTable);
    }
    void TearDown() override {
        SetResourceTable(nullptr);
        DeviceTest::TearDown();
    }
    // Creates the bar from the resource table and returns its window. The device's structure size
    // is passed here and sizeof elsewhere; the shell accepts both.
    HWND MenuBar(HWND parent, UINT id) {
        SHMENUBARINFO mb{};
        mb.cbSize = SHMENUBARINFO_DEVICE_SIZE;
        mb.hwndParent = parent;
        mb.nToolBarId = id;
        EXPECT_TRUE(SHCreateMenuBar(&mb));
        Pump();
        return mb.hwndMB;
    }
    RECT WorkArea() {
        RECT r{};
        EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0));
        return r;
    }
    RECT WindowRect(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    // A main window as the program makes it: default place and size.
    HWND CreateMain(const WCHAR* title = u"Wrenfold") {
        // With the place and size left open, the shell decides, and the tests expect it to fill
        // the area below the taskbar.
        HWND h = CreateWindowExW(0, u"WFProbe", title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        Pump();
        return h;
    }
    HWND EmptyMenuBar(HWND parent) {
        SHMENUBARINFO mb{};
        mb.cbSize = SHMENUBARINFO_DEVICE_SIZE;
        mb.hwndParent = parent;
        mb.dwFlags = SHCMBF_EMPTYBAR;
        EXPECT_TRUE(SHCreateMenuBar(&mb));
        Pump();
        return mb.hwndMB;
    }
    // Recognises the taskbar by the class of the topmost window at the point. The buffer starts
    // zeroed, so a name that was not filled in reads as empty and does not match.
    bool IsTaskbarAt(int x, int y) {
        WCHAR name[32] = {};
        GetClassNameW(WindowFromPoint({x, y}), name, 32);
        return std::u16string(name) == u"HHTaskBar";
    }
    // Compares the whole wParam, so a command with a notification code in its upper half is not
    // counted. The total runs over the whole log.
    int Commands(HWND h, WPARAM id) {
        int n = 0;
        for (const LoggedMessage& m : log)
            n += m.hwnd == h && m.msg == WM_COMMAND && m.wParam == id;
        return n;
    }
};

TEST_F(ShellScreen, TheTaskbarTakesTheTopOfTheScreenWhileProgramWindowsShow) {
    // The strip at the top is reserved even before a window shows; what comes and goes is the
    // taskbar's window.
    EXPECT_EQ(Str(WorkArea()), Str(kBelowTaskbar));
    Pump();
    EXPECT_FALSE(IsTaskbarAt(10, 10)); // nothing of the program shows yet

    HWND main = CreateMain();
    EXPECT_EQ(Str(WindowRect(main)), Str(kBelowTaskbar));
    EXPECT_TRUE(IsTaskbarAt(10, 10));
    EXPECT_EQ(GetActiveWindow(), main);
    Tap(240, 10); // the taskbar takes the tap without taking the activation
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_FALSE(Saw(main, WM_LBUTTONDOWN));

    ShowWindow(main, SW_HIDE);
    Pump();
    EXPECT_FALSE(IsTaskbarAt(10, 10));
}

TEST_F(ShellScreen, FullScreenHidesTheTaskbarUntilShownOrTheWindowGoes) {
    HWND main = CreateMain();
    EXPECT_TRUE(SHFullScreen(main, SHFS_HIDETASKBAR | SHFS_HIDESTARTICON));
    // The work area grows during the call itself, with no pumping in between.
    EXPECT_EQ(Str(WorkArea()), Str(kScreen));
    // Ends at 614, so the strip at the bottom stays free for a menu bar.
    MoveWindow(main, 0, 0, 480, 614, TRUE);
    Pump();
    EXPECT_EQ(WindowFromPoint({10, 10}), main); // a window may cover the top of the screen now

    EXPECT_TRUE(SHFullScreen(main, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON));
    EXPECT_EQ(Str(WorkArea()), Str(kBelowTaskbar));
    Pump();
    EXPECT_TRUE(IsTaskbarAt(10, 10));

    // Whatever the window did, the taskbar comes back when it goes.
    EXPECT_TRUE(SHFullScreen(main, SHFS_HIDETASKBAR));
    DestroyWindow(main);
    EXPECT_EQ(Str(WorkArea()), Str(kBelowTaskbar));
    // The window is gone, so the request is refused, and the work area must not change with it.
    EXPECT_FALSE(SHFullScreen(main, SHFS_HIDETASKBAR));
    EXPECT_EQ(Str(WorkArea()), Str(kBelowTaskbar));
}

TEST_F(ShellScreen, TheOkButtonSendsIdokToTheWindowThatAskedForIt) {
    HWND main = CreateMain();
    // Near the right end of the taskbar, halfway down its 26 pixels.
    const POINT ok{458, 13};
    RECT shown{};
    EXPECT_FALSE(automation::TaskbarOk(&shown));
    Tap(ok.x, ok.y);
    EXPECT_EQ(Commands(main, IDOK), 0); // no button yet

    EXPECT_TRUE(SHDoneButton(main, SHDB_SHOW));
    Pump();
    ASSERT_TRUE(automation::TaskbarOk(&shown)); // where a driver reads it
    EXPECT_TRUE(PtInRect(&shown, ok));
    // The button ends three pixels short of the right edge of the screen.
    EXPECT_EQ(shown.right, 477);
    Tap(ok.x, ok.y);
    EXPECT_EQ(Commands(main, IDOK), 1);
    // A press that slides off the button does nothing.
    device::StylusDown(ok.x, ok.y);
    // Still on the taskbar, but well left of the button.
    device::StylusMove(300, 13);
    device::StylusUp(300, 13);
    Pump();
    EXPECT_EQ(Commands(main, IDOK), 1);

    // A dialog with the style gets the button while it is active.
    HWND dlg =
        CreateProbe(WS_VISIBLE | WS_POPUP, {40, 100, 440, 400}, main, nullptr, WS_EX_CAPTIONOKBTN);
    Pump();
    Tap(ok.x, ok.y);
    // The tap goes to the active dialog alone; the count of the main window, which asked for the
    // button earlier, stays at 1.
    EXPECT_EQ(Commands(dlg, IDOK), 1);
    EXPECT_EQ(Commands(main, IDOK), 1);
    DestroyWindow(dlg);

    EXPECT_TRUE(SHDoneButton(main, SHDB_HIDE));
    Pump();
    Tap(ok.x, ok.y);
    EXPECT_EQ(Commands(main, IDOK), 1);
    // 7 is neither show nor hide, and is refused.
    EXPECT_FALSE(SHDoneButton(main, 7));
}

TEST_F(ShellScreen, TheTaskbarShowsTheActiveTitleAndTheClockOfTheMinute) {
    device::Profile p = device::CurrentProfile();
    p.useSyntheticSystemFont = false; // the synthetic face draws every digit alike
    // The profile is the current one with a single change, so the taskbar from SetUp is kept. The
    // window has to be made after the restart.
    Restart(p);
    HWND main = CreateMain(u"Wrenfold");
    // Samples the rows inside the 26-pixel taskbar and the columns 30 to 299, which do not touch
    // those of the clock, 380 to 475. So a new title and a new time are seen apart.
    auto titleArea = [&] {
        std::vector<std::uint32_t> px;
        for (int y = 4; y < 22; ++y)
            for (int x = 30; x < 300; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    auto clockArea = [&] {
        std::vector<std::uint32_t> px;
        for (int y = 4; y < 22; ++y)
            for (int x = 380; x < 476; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    const auto title = titleArea(), clock = clockArea();
    SetWindowTextW(main, u"Другой заголовок");
    Pump();
    EXPECT_NE(titleArea(), title);
    SetWindowTextW(main, u"Wrenfold");
    Pump();
    // The old title gives back exactly the old pixels, so the difference seen before came from the
    // text.
    EXPECT_EQ(titleArea(), title);

    // The device starts at 10:00:00; the clock turns at the minute and not before.
    Advance(59'000);
    EXPECT_EQ(clockArea(), clock);
    // Together with the 59 seconds above this makes 60, so the clock passes from 10:00 to 10:01
    // here.
    Advance(1'000);
    EXPECT_NE(clockArea(), clock);
}

TEST_F(ShellScreen, TheMenuBarOfTheActiveWindowShowsAtTheBottom) {
    HWND main = CreateMain();
    HWND bar = EmptyMenuBar(main);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SHFindMenuBar(main), bar);
    // A bar belongs to its parent; asked about itself it has none.
    EXPECT_EQ(SHFindMenuBar(bar), nullptr);
    EXPECT_EQ(Str(WindowRect(bar)), Str(kMenuBar));
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(GetActiveWindow(), main);
    // An empty bar has no buttons, so there is no submenu to return for 142.
    EXPECT_EQ(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 142), 0);

    // An owned dialog without a bar of its own leaves its owner's bar; another window hides it.
    HWND owned = CreateProbe(WS_VISIBLE | WS_POPUP, {40, 100, 440, 400}, main);
    Pump();
    EXPECT_TRUE(IsWindowVisible(bar));
    DestroyWindow(owned);
    // Same place and style as the dialog before; the missing owner is the one difference, and it
    // is what hides the bar.
    HWND stranger = CreateProbe(WS_VISIBLE | WS_POPUP, {40, 100, 440, 400});
    Pump();
    EXPECT_FALSE(IsWindowVisible(bar));
    DestroyWindow(stranger);
    Pump();
    EXPECT_TRUE(IsWindowVisible(bar));

    SHMENUBARINFO bad{};
    // The parent is a good window, so the wrong structure size alone makes the call fail.
    bad.cbSize = 12;
    bad.hwndParent = main;
    EXPECT_FALSE(SHCreateMenuBar(&bad));
    // The bar goes with its window.
    DestroyWindow(main);
    EXPECT_FALSE(IsWindow(bar));
}

TEST_F(ShellScreen, DropDownsOpenUpwardsFromTheirButtonsAndTheirCommandsReachTheWindow) {
    std::vector<HMENU> opened;
    HWND main =
        CreateProbe(WS_VISIBLE, kBelowTaskbar, nullptr, [&](HWND h, UINT m, WPARAM w, LPARAM l) {
            // Notes which menu is about to open, to be compared with the handles that the bar
            // reports.
            if (m == WM_INITMENUPOPUP) opened.push_back(reinterpret_cast<HMENU>(w));
            return DefWindowProcW(h, m, w, l);
        });
    HWND bar = MenuBar(main, 141);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Str(WindowRect(bar)), Str(kMenuBar));
    // The button is named by its command id, 142 or 143. The caption's string id 144, tried below,
    // finds nothing.
    const auto file = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 142));
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 143));
    // The separator counts as an item: two commands and a separator make three.
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 144), 0);

    // "Файл" on the left: its menu's left edge is the screen's, its bottom the bar's top.
    RECT shown{};
    {
        // The tap does not return until the menu is closed, so what happens meanwhile must be
        // scripted beforehand. The menu's window can be measured only from in there, as it is gone
        // afterwards.
        Script script({[&] {
            shown = WindowRect(FindWindowW(u"#32768", nullptr));
            // Down selects the first item and Return chooses it, which gives command 101.
            for (UINT k : {VK_DOWN, VK_RETURN})
                device::Key(k);
        }});
        Tap(100, 627);
    }
    EXPECT_EQ(opened, std::vector<HMENU>{file});
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.bottom, kMenuBar.top);
    EXPECT_EQ(Commands(main, 101), 1);

    // "Меню" on the right: its right edge is the screen's.
    {
        Script script({[&] {
            shown = WindowRect(FindWindowW(u"#32768", nullptr));
            // The second Down moves on to the second item, command 120.
            for (UINT k : {VK_DOWN, VK_DOWN, VK_RETURN})
                device::Key(k);
        }});
        Tap(380, 627);
    }
    EXPECT_EQ(opened, (std::vector<HMENU>{file, menu}));
    EXPECT_EQ(shown.right, 480);
    EXPECT_EQ(shown.bottom, kMenuBar.top);
    EXPECT_EQ(Commands(main, 120), 1);
    EXPECT_EQ(GetActiveWindow(), main);
}

// A driver reads the bar's buttons and the open menu's items with their captions and places
// on the screen: a tap in the middle of each is what the user would hit.
TEST_F(ShellScreen, TheBarAndTheOpenMenuAreReadAsTheScreenShowsThem) {
    EXPECT_TRUE(automation::MenuBarButtons().empty());
    EXPECT_TRUE(automation::OpenMenus().empty());
    HWND main = CreateProbe(WS_VISIBLE, kBelowTaskbar);
    HWND bar = MenuBar(main, 141);
    const auto file = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 142));
    // Gives the two items different states, so the reading below can show a checked one and a
    // disabled one.
    CheckMenuItem(file, 101, MF_CHECKED);
    EnableMenuItem(file, 107, MF_GRAYED);
    const std::vector<automation::ScreenItem> buttons = automation::MenuBarButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, u"Файл");
    EXPECT_EQ(buttons[1].text, u"Меню");
    EXPECT_EQ(buttons[0].rect.left, 0);
    EXPECT_EQ(buttons[1].rect.right, 480);
    EXPECT_EQ(buttons[0].rect.top, kMenuBar.top);
    // The button reports both that it opens a menu and that it can be used.
    EXPECT_TRUE(buttons[0].submenu && buttons[0].enabled);

    std::vector<std::vector<automation::ScreenItem>> levels;
    const RECT b = buttons[0].rect;
    // The menu is read while it is open, from within the tap that opened it. The copy in levels
    // keeps the state of that moment.
    Script script({[&] {
        levels = automation::OpenMenus();
        // Enabled after the reading was taken: levels still shows the item disabled, while the tap
        // that follows can choose it and close the menu.
        EnableMenuItem(file, 107, MF_ENABLED);
        // Index 1 although a separator stands between the two items: separators are not listed.
        const RECT r = levels.at(0).at(1).rect; // "Выход", below the separator
        TapAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }});
    Tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    ASSERT_EQ(levels.size(), 1u);
    // One level, as no submenu is open, with two entries for a menu of three items.
    ASSERT_EQ(levels[0].size(), 2u);
    EXPECT_EQ(levels[0][0].text, u"Новый");
    EXPECT_TRUE(levels[0][0].checked);
    EXPECT_EQ(levels[0][1].text, u"Выход");
    EXPECT_FALSE(levels[0][1].enabled);
    // Menu items end at 613, one pixel above the bar's top of 614, the pixel being the frame.
    EXPECT_EQ(levels[0][1].rect.bottom, kMenuBar.top - 1); // inside the menu's frame
    EXPECT_EQ(Commands(main, 107), 1);
    EXPECT_TRUE(automation::OpenMenus().empty());
    // The buttons follow their window: with the window disabled they read as disabled too.
    EnableWindow(main, FALSE);
    EXPECT_FALSE(automation::MenuBarButtons()[0].enabled);
}

TEST_F(ShellScreen, PlainButtonsSendTheirCommandsWhileTheWindowIsEnabled) {
    HWND dlg = CreateProbe(WS_VISIBLE | WS_POPUP, kBelowTaskbar);
    MenuBar(dlg, 250);
    // One tap in each half of the bar, for the two buttons that share its width.
    Tap(100, 627);
    Tap(380, 627);
    EXPECT_EQ(Commands(dlg, IDOK), 1);
    EXPECT_EQ(Commands(dlg, IDCANCEL), 1);
    // The buttons are drawn grey while the window is disabled (a modal dialog runs) and
    // come back as soon as it is enabled again.
    auto buttons = [&] {
        std::vector<std::uint32_t> px;
        for (int y = 616; y < 640; ++y)
            for (int x = 0; x < 480; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    const auto enabled = buttons();
    EnableWindow(dlg, FALSE);
    Pump();
    EXPECT_NE(buttons(), enabled);
    Tap(100, 627);
    // The second tap fell on a grey button, so the count is still the one from before.
    EXPECT_EQ(Commands(dlg, IDOK), 1);
    EnableWindow(dlg, TRUE);
    Pump();
    EXPECT_EQ(buttons(), enabled);
    EnableWindow(dlg, FALSE);

    SHMENUBARINFO missing{};
    missing.cbSize = sizeof missing;
    missing.hwndParent = dlg;
    // No bar in the table has this id; size and parent are right, so the missing resource is the
    // reason for the failure.
    missing.nToolBarId = 999;
    // Cleared first, so the code checked below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(SHCreateMenuBar(&missing));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(ShellScreen, ShellDialogsFillTheScreenAboveTheirEmptyMenuBar) {
    HWND main = CreateMain();
    HWND mainBar = EmptyMenuBar(main);
    // Starts small and with a caption, so that both the stretching and the loss of the caption can
    // be seen.
    HWND dlg = CreateProbe(WS_VISIBLE | WS_POPUP | WS_CAPTION, {20, 20, 220, 180}, main);
    Pump();
    SHINITDLGINFO init{SHIDIM_FLAGS, dlg,
                       SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU};
    EXPECT_TRUE(SHInitDialog(&init));
    Pump();
    // Between the taskbar and the menu bar: from 26 down to 640 - 26 = 614.
    EXPECT_EQ(Str(WindowRect(dlg)), Str((RECT{0, 26, 480, 614})));
    RECT client{};
    GetClientRect(dlg, &client);
    // 614 - 26 = 588 pixels, the full height of the window, so no caption takes space from the
    // client area.
    EXPECT_EQ(Str(client), Str((RECT{0, 0, 480, 588}))); // its caption went to the taskbar
    HWND dlgBar = SHFindMenuBar(dlg);
    ASSERT_NE(dlgBar, nullptr);
    EXPECT_TRUE(IsWindowVisible(dlgBar));
    EXPECT_FALSE(IsWindowVisible(mainBar));
    Tap(458, 13);
    EXPECT_EQ(Commands(dlg, IDOK), 1);

    // It follows the screen.
    device::ResizeScreen(640, 480);
    // The shell lays the dialog out anew by itself, without a second SHInitDialog: 480 - 26 = 454.
    EXPECT_EQ(Str(WindowRect(dlg)), Str((RECT{0, 26, 640, 454})));

    DestroyWindow(dlg);
    Pump();
    EXPECT_FALSE(IsWindow(dlgBar));
    // With the dialog gone its owner is active again, and so is the owner's bar.
    EXPECT_TRUE(IsWindowVisible(mainBar));

    SHINITDLGINFO none{SHIDIM_FLAGS, nullptr, 0};
    EXPECT_FALSE(SHInitDialog(&none));
}

TEST_F(ShellScreen, AModalShellDialogCoversTheScreenAndClosesFromTheTaskbarOk) {
    HWND main = CreateMain();
    HWND mainBar = MenuBar(main, 141);
    RECT shown{};
    HWND dlgBar = nullptr;
    bool mainBarShown = true;
    // The dialog runs its own message loop until it ends, so it is looked at and closed from a
    // script. The results go into variables outside, since the dialog no longer exists when the
    // call returns.
    Script script({[&] {
        HWND dlg = GetActiveWindow();
        shown = WindowRect(dlg);
        dlgBar = SHFindMenuBar(dlg);
        mainBarShown = IsWindowVisible(mainBar);
        // The place of the ok button on the taskbar; without this tap the call below would not
        // return.
        TapAt({458, 13});
    }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kAbout, main, AboutProc, 0), 5);
    EXPECT_EQ(Str(shown), Str((RECT{0, 26, 480, 614})));
    EXPECT_NE(dlgBar, nullptr);
    EXPECT_FALSE(mainBarShown);
    Pump();
    EXPECT_TRUE(IsWindowVisible(mainBar));
}

TEST_F(ShellScreen, TheSettingsSheetIsAcceptedOrCancelledFromItsMenuBar) {
    HWND main = CreateMain();
    MenuBar(main, 141);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    // The page's template is taken from memory through pResource, not looked up by id.
    page.dwFlags = PSP_DLGINDIRECT;
    page.pResource = &kPage;
    page.pfnDlgProc = PageProc;
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // The first flag makes ppsp point at page structures instead of page handles; without the
    // second the callback would not be called.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    header.hwndParent = main;
    header.nPages = 1;
    header.ppsp = &page;
    header.pfnCallback = SheetCallback;
    g_applied = 0;
    // The left button, IDOK, gives 1 and the right one, IDCANCEL, gives 0. Both rounds use the
    // same header and page.
    for (const auto& [button, result] :
         {std::pair{POINT{100, 627}, 1}, std::pair{POINT{380, 627}, 0}}) {
        RECT shown{};
        // Copied into at because a lambda could not capture a structured binding directly before
        // C++20.
        Script script({[&, at = button] {
            shown = WindowRect(GetActiveWindow());
            TapAt(at);
        }});
        EXPECT_EQ(PropertySheetW(&header), result);
        EXPECT_EQ(Str(shown), Str((RECT{0, 26, 480, 614})));
    }
    // One apply over both rounds: cancelling must not apply anything.
    EXPECT_EQ(g_applied, 1);
}

TEST_F(ShellScreen, AScreenSizeChangeLaysTheShellOutAgainAndTellsTheWindows) {
    HWND main = CreateMain();
    HWND bar = EmptyMenuBar(main);
    // The panel is shown first, so that the resize has to move it as well. Clearing the log
    // afterwards drops the notice about showing it.
    SipShowIM(SIPF_ON);
    Pump();
    log.clear();

    device::ResizeScreen(640, 480);
    Pump();
    EXPECT_EQ(Str(WorkArea()), Str((RECT{0, 26, 640, 480})));
    // 480 - 26 = 454, so the bar keeps its height and takes the new width.
    EXPECT_EQ(Str(WindowRect(bar)), Str((RECT{0, 454, 640, 480})));
    // x = 600 lies outside the old 480-pixel screen, so finding the taskbar there shows that it
    // was widened.
    EXPECT_EQ(Str(WindowRect(WindowFromPoint({600, 10}))), Str((RECT{0, 0, 640, 26})));
    SIPINFO si{};
    si.cbSize = sizeof si;
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &si, 0));
    // The panel keeps its 154 pixels above the menu bar: 454 - 154 = 300.
    EXPECT_EQ(Str(si.rcSipRect), Str((RECT{0, 300, 640, 454})));
    // The panel's window really moved, and does not just report a new place.
    EXPECT_EQ(Str(WindowRect(WindowFromPoint({600, 400}))), Str(si.rcSipRect));
    int told = 0;
    for (const LoggedMessage& m : log)
        told += m.hwnd == main && m.msg == WM_SETTINGCHANGE && m.wParam == SPI_SETSIPINFO;
    // One notice for the whole change, not one for each part that was laid out again.
    EXPECT_EQ(told, 1);
}

TEST_F(ShellScreen, TaskbarMenuBarAndInputPanelLookRight) {
    HWND main = CreateMain();
    SHDoneButton(main, SHDB_SHOW);
    MenuBar(main, 141);
    // The ok button, the two captions and the panel are all up before the picture is compared, so
    // a change in the look of any of them shows in this single check.
    SipShowIM(SIPF_ON);
    Pump();
    EXPECT_TRUE(ScreenMatches("shell_screen"));
}

} // namespace
} // namespace wf::test
