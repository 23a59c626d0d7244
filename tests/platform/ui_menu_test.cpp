// Menus: building them from templates and by hand, changing items by command through nested
// submenus, and tracking pop-ups with the stylus and the keyboard.
#include "ui_support.h"

namespace wf::test {
namespace {

// Exercises menus through handles and through the screen. The fixture installs a resource table
// that LoadMenuW, LoadAcceleratorsW and LoadStringW read, and Owner supplies a window that records
// each announced pop-up. Tracking a menu blocks, so keys are queued before the call or Script
// steps tap and measure while the menu is open. A chosen command is only posted, so a test has to
// pump messages before looking for it in the log.
constexpr MenuTemplateItem kMenu141[] = {
    {MF_POPUP, 0, u"Файл"},
    {MF_STRING, 101, u"Новый"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 102, u"Открыть..."},
    {MF_POPUP, 0, u"Недавние"},
    {MF_STRING | MF_END, 65535, u"<Пусто>"},
    {MF_POPUP, 0, u"Правка"},
    {MF_STRING | MF_END, 111, u"Вырезать"},
    {MF_STRING | MF_END, 107, u"Выход"},
    {MF_POPUP | MF_END, 0, u"Меню"},
    {MF_POPUP, 0, u"Сохранять в..."},
    {MF_STRING | MF_CHECKED, 185, u"BOM"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 154, u"Default"},
    {MF_STRING | MF_GRAYED | MF_END, 120, u"О программе"},
};
// Modifiers are part of the match: S needs both Ctrl and Shift, so Ctrl+S alone is not an
// accelerator.
constexpr ACCEL kAccel[] = {{FVIRTKEY | FCONTROL, 'N', 101},
                            {FVIRTKEY | FCONTROL, VK_TAB, 199},
                            {FVIRTKEY | FCONTROL | FSHIFT, 'S', 105}};
constexpr StringResource kStrings[] = {{144, u"Файл"}, {145, u"Меню"}};
// Found by number, having no name; the accelerator table below is found by its name instead.
constexpr MenuResource kMenus[] = {{nullptr, 141, kMenu141}};
constexpr AcceleratorResource kAccels[] = {{u"MainAccel", 0, kAccel}};
// The fixture hands out the address of this table, so it must outlive every test that loads from
// it.
const ResourceTable kTable{{}, kMenus, {}, kAccels, kStrings, {}};

class MenuTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        SetResourceTable(&kTable);
    }
    // Takes the table away before the base class shuts down, the reverse of SetUp.
    void TearDown() override {
        SetResourceTable(nullptr);
        DeviceTest::TearDown();
    }
    // A window that logs WM_INITMENUPOPUP together with whether a menu was on screen then.
    HWND Owner() {
        return CreateProbe(WS_VISIBLE, {0, 0, 480, 640}, nullptr,
                           [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                               if (m == WM_INITMENUPOPUP)
                                   opened.push_back({reinterpret_cast<HMENU>(w), MenuWindows()});
                               return DefWindowProcW(h, m, w, l);
                           });
    }
    static int MenuWindows() {
        int n = 0;
        // FindWindowW gives the topmost menu window and GW_HWNDNEXT goes down from there. Windows
        // of other classes can lie in between, hence the class check for each one.
        for (HWND w = FindWindowW(u"#32768", nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
            if (ClassOf(w) == u"#32768" && IsWindowVisible(w)) ++n;
        return n;
    }
    std::vector<std::pair<HMENU, int>> opened;
    // IDs of the WM_COMMAND messages logged for h, oldest first. Tests that track twice clear the
    // log in between.
    std::vector<UINT> Commands(HWND h) const {
        std::vector<UINT> out;
        for (const LoggedMessage& m : log)
            if (m.hwnd == h && m.msg == WM_COMMAND) out.push_back(LOWORD(m.wParam));
        return out;
    }
};

// The screen rectangle of item i of the topmost menu window (items 24 pixels high with the
// 16-pixel test font; separators 9).
POINT ItemCenter(int i, int separatorsBefore = 0) {
    // With a submenu open this is the submenu, so a point on the parent has to be taken before it
    // opens.
    HWND w = FindWindowW(u"#32768", nullptr);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    RECT c;
    GetClientRect(w, &c);
    // i counts separators too, and the caller says how many come before it. Item 4 after one
    // separator is centred 3 * 24 + 9 + 12 = 93 pixels below the top of the client area.
    return {p.x + c.right / 2, p.y + (i - separatorsBefore) * 24 + separatorsBefore * 9 + 12};
}

TEST_F(MenuTest, LoadMenuBuildsNestedPopUpsFromTheTemplate) {
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    ASSERT_TRUE(m);
    // The template is a flat list: the items after an MF_POPUP entry are its contents, up to the
    // one with MF_END. "Меню" has both flags, so it is the last top-level item and its contents
    // still follow.
    ASSERT_EQ(GetMenuItemCount(m), 2);
    HMENU file = GetSubMenu(m, 0), menu = GetSubMenu(m, 1);
    ASSERT_TRUE(file && menu);
    EXPECT_EQ(GetMenuItemCount(file), 6);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu); // a pop-up
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 3)), 1);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 4), 0), 111u);
    EXPECT_EQ(GetMenuItemID(file, 5), 107u);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuState(menu, 185, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu, 120, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    WCHAR buf[32];
    // Searching by command descends into the pop-ups, so 102 is found from the top menu. The
    // length of 10 leaves out the terminator.
    EXPECT_EQ(GetMenuStringW(m, 102, buf, 32, MF_BYCOMMAND), 10);
    EXPECT_EQ(std::u16string(buf), u"Открыть...");
    // Names and numbers: a missing menu fails.
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(142)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // A name of "#" and digits means the same as the number.
    EXPECT_TRUE(LoadMenuW(nullptr, u"#141"));
    DestroyMenu(m);
}

TEST_F(MenuTest, ChecksAndGreysByCommandReachNestedSubmenus) {
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    HMENU save = GetSubMenu(GetSubMenu(m, 1), 0);
    // The return value is the state before the change, so an item that was unchecked gives
    // MF_UNCHECKED.
    EXPECT_EQ(CheckMenuItem(m, 154, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(save, 2, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    // MF_BYCOMMAND is zero, so leaving it out still means a search by command.
    EXPECT_EQ(CheckMenuItem(GetSubMenu(m, 1), 185, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(save, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(EnableMenuItem(m, 111, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m, 111, MF_ENABLED), MF_GRAYED);
    // All bits set marks an ID that was not found, which keeps it apart from MF_ENABLED, which is
    // zero.
    EXPECT_EQ(EnableMenuItem(m, 999, MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_EQ(CheckMenuItem(m, 999, MF_CHECKED), 0xFFFFFFFFu);
    // By position only the menu itself counts.
    EXPECT_EQ(EnableMenuItem(save, 3, MF_BYPOSITION | MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(save, 2, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    DestroyMenu(m);
}

TEST_F(MenuTest, ItemsAreAddedRemovedAndDestroyedWithTheirSubmenus) {
    HMENU popup = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 301, u"doc"));
    ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 298, u"Закрыть всё"));
    ASSERT_TRUE(AppendMenuW(popup, MF_SEPARATOR, 0, nullptr));
    // With MF_POPUP the ID argument carries the submenu's handle, and from here on sub belongs to
    // popup.
    ASSERT_TRUE(AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Документы"));
    ASSERT_TRUE(InsertMenuW(popup, 1, MF_BYPOSITION | MF_STRING, 299, u"Сохранить всё"));
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 1), 299u);
    // 12345 is not a menu handle, so nothing is added.
    EXPECT_FALSE(AppendMenuW(popup, MF_POPUP, 12345, u"bad"));
    // Deleting by position until nothing is left there (as the program empties its lists).
    while (DeleteMenu(popup, 1, MF_BYPOSITION)) {
    }
    // The loop took out 299, the separator and the submenu, each sliding into position 1 in turn,
    // and stopped when only 298 at position 0 was left.
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_FALSE(IsMenu(sub)); // DeleteMenu destroyed the pop-up it removed
    HMENU kept = CreatePopupMenu();
    AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), u"kept");
    // Unlike DeleteMenu, this only detaches the pop-up, which can therefore be appended again
    // below.
    EXPECT_TRUE(RemoveMenu(popup, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(kept));
    EXPECT_TRUE(DeleteMenu(popup, 298, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(popup), 0);
    AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), u"kept");
    // Destroys the attached submenu as well, so kept must not be destroyed separately.
    EXPECT_TRUE(DestroyMenu(popup));
    EXPECT_FALSE(IsMenu(popup));
    EXPECT_FALSE(IsMenu(kept));
    EXPECT_FALSE(DestroyMenu(popup));
    // -1 marks a dead handle, as opposed to 0 for an empty menu.
    EXPECT_EQ(GetMenuItemCount(popup), -1);
}

TEST_F(MenuTest, ChosenItemArrivesLaterAsAPostedCommand) {
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    HMENU file = GetSubMenu(m, 0);
    Script script({[] { TapAt(ItemCenter(2, 1)); }}); // "Открыть..."
    EXPECT_TRUE(TrackPopupMenuEx(file, 0, 20, 40, owner, nullptr));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, file);
    EXPECT_EQ(opened[0].second, 0); // announced before it opened
    // Nothing has arrived yet when tracking returns; the command sits in the queue until Pump.
    EXPECT_TRUE(Commands(owner).empty());
    EXPECT_FALSE(FindWindowW(u"#32768", nullptr));
    Pump();
    EXPECT_EQ(Commands(owner), std::vector<UINT>{102});
    DestroyMenu(m);
}

TEST_F(MenuTest, SubmenusOpenBesideTheirItemAndAreAnnouncedFirst) {
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    HMENU file = GetSubMenu(m, 0);
    RECT parent{}, child{};
    Script script({[] { TapAt(ItemCenter(4, 1)); }, // "Правка" opens its submenu
                   [&] {
                       HWND top = FindWindowW(u"#32768", nullptr);
                       child = ScreenRect(top);
                       // The submenu is topmost, so the next window down is its parent.
                       parent = ScreenRect(GetWindow(top, GW_HWNDNEXT));
                       TapAt(ItemCenter(0));
                   }});
    TrackPopupMenuEx(file, 0, 10, 10, owner, nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].first, GetSubMenu(file, 4));
    EXPECT_EQ(opened[1].second, 1); // only the parent was on screen
    EXPECT_EQ(child.left, parent.right);
    // Three ordinary items and one separator lie above "Правка", 81 pixels in all.
    EXPECT_EQ(child.top, parent.top + 3 * 24 + 9); // its first item level with "Правка"
    Pump();
    EXPECT_EQ(Commands(owner), std::vector<UINT>{111});
    DestroyMenu(m);
}

// On a narrow screen a submenu can open over the item that opened it: the tap that opened it
// lifts over one of its items and must not choose that item. Dragging into it still does.
TEST_F(MenuTest, ASubmenuOpenedUnderTheStylusIsNotChosenByTheSameTap) {
    device::Profile small = TestProfile();
    small.screenWidth = 240;
    small.screenHeight = 320;
    Restart(small);
    // Set again after the restart, so that the menu can be loaded from it.
    SetResourceTable(&kTable);
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    HMENU file = GetSubMenu(m, 0);
    // Too wide for the room on either side of its parent.
    AppendMenuW(GetSubMenu(file, 4), MF_STRING, 112, u"Копировать выделенный текст");
    POINT editItem{};
    RECT parent{}, child{};
    Script script({[&] {
                       // Taken while the parent is still topmost; afterwards ItemCenter would
                       // measure the submenu.
                       editItem = ItemCenter(4, 1);
                       TapAt(editItem); // "Правка"
                   },
                   [&] {
                       HWND top = FindWindowW(u"#32768", nullptr);
                       child = ScreenRect(top);
                       parent = ScreenRect(GetWindow(top, GW_HWNDNEXT));
                       TapAt(ItemCenter(0)); // now "Вырезать" is tapped on purpose
                   }});
    TrackPopupMenuEx(file, 0, 0, 100, owner, nullptr);
    // The condition the test rests on: without the overlap, the first tap could not hit a submenu
    // item at all.
    EXPECT_TRUE(PtInRect(&child, editItem)) << "the submenu did not open over its item";
    EXPECT_LT(child.left, parent.right);
    Pump();
    // Exactly one command, from the deliberate second tap. A choice by the first would have ended
    // tracking before the second step.
    EXPECT_EQ(Commands(owner), std::vector<UINT>{111});

    // Removes the 111 of the first run, so only the drag is counted below.
    log.clear();
    Script drag({[&] {
                     const POINT at = ItemCenter(4, 1);
                     // The press alone opens the submenu. The stylus stays down until the next
                     // step, which moves into the submenu and lifts there.
                     device::StylusDown(at.x, at.y);
                 },
                 [&] {
                     const POINT into = ItemCenter(1); // the wide item of the submenu on top
                     device::StylusMove(into.x, into.y);
                     device::StylusUp(into.x, into.y);
                 }});
    TrackPopupMenuEx(file, 0, 0, 100, owner, nullptr);
    Pump();
    EXPECT_EQ(Commands(owner), std::vector<UINT>{112});
    DestroyMenu(m);
}

TEST_F(MenuTest, KeyboardMovesOpensAndChooses) {
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    // Down from nothing selects the first item; the next Down skips the separator; the third
    // reaches "Недавние", Right opens it with its first item selected.
    for (UINT k : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN})
        device::Key(k);
    EXPECT_TRUE(TrackPopupMenuEx(GetSubMenu(m, 0), 0, 10, 10, owner, nullptr));
    Pump();
    // The largest 16-bit ID comes through LOWORD intact.
    EXPECT_EQ(Commands(owner), std::vector<UINT>{65535});

    // Escape closes a submenu first, then the menu; nothing is chosen.
    log.clear();
    // Up from nothing starts at the last item, 107, so the second Up reaches "Правка" and Right
    // opens it.
    for (UINT k : {VK_UP, VK_UP, VK_RIGHT, VK_ESCAPE, VK_ESCAPE})
        device::Key(k);
    // Succeeds even though nothing was chosen, so the result alone does not show that a command
    // follows.
    EXPECT_TRUE(TrackPopupMenuEx(GetSubMenu(m, 0), 0, 10, 10, owner, nullptr));
    Pump();
    EXPECT_TRUE(Commands(owner).empty());
    DestroyMenu(m);
}

TEST_F(MenuTest, GreyedItemsAndTheOpeningReleaseChooseNothing) {
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    EnableMenuItem(m, 102, MF_GRAYED);
    // The release of the press that opened the menu lands on its first item: no choice.
    device::StylusUp(30, 30);
    // A tap on a greyed item leaves the menu open, so the second step still has something to
    // close.
    Script script({[] { TapAt(ItemCenter(2, 1)); }, // "Открыть..." is greyed
                   [] {
                       TapAt({470, 630});
                   }}); // outside: closes
    EXPECT_TRUE(TrackPopupMenuEx(GetSubMenu(m, 0), 0, 20, 20, owner, nullptr));
    Pump();
    EXPECT_TRUE(Commands(owner).empty());
    EXPECT_FALSE(Saw(owner, WM_LBUTTONDOWN)); // the closing tap is the menu's
    DestroyMenu(m);
}

TEST_F(MenuTest, ReturnCmdGivesTheCommandInsteadOfPostingIt) {
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    device::Key(VK_DOWN);
    device::Key(VK_RETURN);
    // The result is now the command ID itself, and after Pump the log must still be empty.
    EXPECT_EQ(TrackPopupMenuEx(GetSubMenu(m, 0), TPM_RETURNCMD, 10, 10, owner, nullptr), 101);
    Pump();
    EXPECT_TRUE(Commands(owner).empty());
    DestroyMenu(m);
}

TEST_F(MenuTest, MenusStayOnScreen) {
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    HMENU file = GetSubMenu(m, 0);
    struct Case {
        UINT flags;
        POINT at;
        const char* what;
    } cases[] = {{0, {470, 630}, "bottom right corner: opens up and to the left"},
                 {TPM_BOTTOMALIGN, {10, 600}, "bottom aligned: ends at the point"},
                 {TPM_BOTTOMALIGN, {10, 20}, "bottom aligned without room above"},
                 {TPM_RIGHTALIGN, {5, 100}, "right aligned at the left edge"}};
    for (const Case& c : cases) {
        RECT r{};
        Script script({[&] {
            r = ScreenRect(FindWindowW(u"#32768", nullptr));
            device::Key(VK_ESCAPE);
        }});
        TrackPopupMenuEx(file, c.flags, c.at.x, c.at.y, owner, nullptr);
        EXPECT_GE(r.left, 0) << c.what;
        EXPECT_GE(r.top, 0) << c.what;
        EXPECT_LE(r.right, 480) << c.what;
        EXPECT_LE(r.bottom, 640) << c.what;
        if (c.flags == TPM_BOTTOMALIGN && c.at.y == 600) {
            EXPECT_EQ(r.bottom, 600);
        }
        if (c.flags == 0) {
            // Opens upwards from the point, so its bottom edge is the requested y.
            EXPECT_EQ(r.bottom, 630);
        }
    }
    DestroyMenu(m);
}

TEST_F(MenuTest, TrackingFailsForBadArguments) {
    HWND owner = Owner();
    EXPECT_FALSE(TrackPopupMenuEx(nullptr, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    HMENU p = CreatePopupMenu();
    AppendMenuW(p, MF_STRING, 1, u"x");
    EXPECT_FALSE(TrackPopupMenuEx(p, 0, 0, 0, nullptr, nullptr));
    // An empty menu shows nothing and succeeds.
    HMENU empty = CreatePopupMenu();
    // Returns at once, so no key or step is needed to close it.
    EXPECT_TRUE(TrackPopupMenuEx(empty, 0, 0, 0, owner, nullptr));
    DestroyMenu(p);
    DestroyMenu(empty);
}

TEST_F(MenuTest, AcceleratorsSendCommandsForTheirKeysOnly) {
    HWND owner = Owner();
    HACCEL accel = LoadAcceleratorsW(nullptr, u"mainaccel"); // names match without case
    ASSERT_TRUE(accel);
    auto run = [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A handled key skips TranslateMessage, which would otherwise also turn it into a
            // character.
            if (TranslateAcceleratorW(owner, accel, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    };
    SetFocus(owner);
    device::KeyDown(VK_CONTROL);
    device::Key('N');
    device::Key(VK_TAB);
    device::Key('S'); // Ctrl+Shift+S only
    device::KeyUp(VK_CONTROL);
    device::Key('N'); // without Ctrl
    run();
    // Only Ctrl+N and Ctrl+Tab match; Ctrl+S lacks Shift and the last N lacks Ctrl.
    EXPECT_EQ(Commands(owner), (std::vector<UINT>{101, 199}));
    for (const LoggedMessage& m : log) {
        // An accelerated key does not turn into a character; Ctrl+S (no Shift) does.
        if (m.msg == WM_CHAR) {
            // Ctrl with a letter gives the low five bits of its code: 'S' is 0x53, so 0x13.
            EXPECT_EQ(m.wParam, 0x13u);
        }
        if (m.msg == WM_COMMAND) {
            // 1 in the high word marks a command that came from an accelerator; a menu choice has
            // 0.
            EXPECT_EQ(HIWORD(m.wParam), 1);
        }
    }
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    EXPECT_EQ(LoadAcceleratorsW(nullptr, u"Other"), nullptr);
}

TEST_F(MenuTest, StringsLoadAndTruncate) {
    WCHAR buf[8];
    EXPECT_EQ(LoadStringW(nullptr, 144, buf, 8), 4);
    EXPECT_EQ(std::u16string(buf), u"Файл");
    // Room for 3 characters holds 2 and the terminator, and the result counts only the 2.
    EXPECT_EQ(LoadStringW(nullptr, 145, buf, 3), 2);
    EXPECT_EQ(std::u16string(buf), u"Ме");
    EXPECT_EQ(LoadStringW(nullptr, 999, buf, 8), 0);
    LPCWSTR direct = nullptr;
    // With a size of 0 nothing is copied: the buffer argument receives a pointer to the stored
    // string. The text is taken by its returned length below, without relying on a terminator.
    EXPECT_EQ(LoadStringW(nullptr, 145, reinterpret_cast<LPWSTR>(&direct), 0), 4);
    EXPECT_EQ(std::u16string(direct, 4), u"Меню");
}

TEST_F(MenuTest, TheCaretDoesNotShowThroughAMenu) {
    HWND owner = Owner();
    HWND edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, owner,
                                nullptr, nullptr, nullptr);
    SetFocus(edit);
    Pump();
    // The caret: a 1-pixel line at the text's start, inverting the white field.
    EXPECT_EQ(Pixel(13, 20), 0x000000u);
    // Starts black so that the check for white fails if the step never runs.
    std::uint32_t covered = 0;
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    Script script({[&] {
        covered = Pixel(13, 20);
        device::Key(VK_ESCAPE);
    }});
    TrackPopupMenuEx(GetSubMenu(m, 0), 0, 5, 5, owner, nullptr);
    // White is the menu's own background at that spot; a caret still drawn there would have
    // inverted it.
    EXPECT_EQ(covered, 0xFFFFFFu);
    EXPECT_EQ(GetFocus(), edit); // the menu took neither focus nor activation
    DestroyMenu(m);
}

TEST_F(MenuTest, ScreenshotOfAMenuWithASubmenu) {
    HWND owner = Owner();
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(141));
    HMENU menu = GetSubMenu(m, 1);
    bool matched = false;
    // Down selects "Сохранять в...", Right opens it on its first item, and the second Down skips
    // the separator to "Default".
    for (UINT k : {VK_DOWN, VK_RIGHT, VK_DOWN})
        device::Key(k);
    Script script({[&] {
        matched = ScreenMatches("ui_menu");
        // One Escape for the submenu and one for the menu; with a single one tracking would not
        // end.
        device::Key(VK_ESCAPE);
        device::Key(VK_ESCAPE);
    }});
    TrackPopupMenuEx(menu, 0, 40, 60, owner, nullptr);
    EXPECT_TRUE(matched);
    DestroyMenu(m);
}

} // namespace
} // namespace wf::test
