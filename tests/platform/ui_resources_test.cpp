// The resource table: finding each kind of resource by name or number, icons, and dialogs
// made from templates found by name.
#include "ui_support.h"

#include "platform/internal/icon.h"
#include "platform/testfaces.h"

namespace wf::test {
namespace {

// The STATIC item's text is the name of an icon resource, matched by the entry in kIcons. The
// button carries both BS_DEFPUSHBUTTON and IDOK, so Return in the dialog becomes a WM_COMMAND with
// IDOK.
constexpr DLGITEMTEMPLATE kItems[] = {
    {SS_ICON | SS_CENTERIMAGE, 0, 12, 12, 21, 20, 0, u"STATIC", u"icon0"},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 64, 46, 32, 14, IDOK, u"BUTTON", u"OK"}};
// Sizes are in dialog units, a quarter of the font's average width and an eighth of its height.
// With the 12 x 20 face the test registers, 100 x 64 units give 100 * 12 / 4 = 300 by 64 * 20 / 8
// = 160 pixels.
constexpr DLGTEMPLATE kAbout{WS_POPUP | WS_CAPTION | DS_SETFONT,
                             WS_EX_CAPTIONOKBTN,
                             2,
                             20,
                             20,
                             100,
                             64,
                             u"О программе",
                             8,
                             u"WF Wide",
                             kItems};
constexpr MenuTemplateItem kMenu[] = {{MF_POPUP, 0, u"Файл"},
                                      {MF_STRING | MF_END, 101, u"Новый"},
                                      {MF_POPUP | MF_END, 0, u"Меню"},
                                      {MF_STRING | MF_END, 120, u"О программе"}};
constexpr MenuBarButton kButtons[] = {
    {I_IMAGENONE, 142, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 144, 0},
    {I_IMAGENONE, 143, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 145, 1}};
// One solid colour, so the dialog test may sample whichever icon pixel falls at the centre of the
// control.
const std::uint32_t kPixels[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
constexpr DialogResource kDialogs[] = {{u"AboutBox", 0, &kAbout}};
// The menu and the menu bar share the number 141, so a lookup has to tell them apart by resource
// type.
constexpr MenuResource kMenus[] = {{nullptr, 141, kMenu}};
constexpr MenuBarResource kBars[] = {{141, 141, kButtons}};
const IconResource kIcons[] = {{u"icon0", 0, 2, 2, kPixels}};
const ResourceTable kTable{kDialogs, kMenus, kBars, {}, {}, kIcons};

class ResourcesTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The table is passed by address, so it and the arrays behind it have static storage and
        // outlast each test.
        SetResourceTable(&kTable);
    }
    void TearDown() override {
        SetResourceTable(nullptr);
        DeviceTest::TearDown();
    }
};

TEST_F(ResourcesTest, EachKindIsFoundByItsNameOrNumber) {
    // The case differs from the table's "AboutBox": names have to match without regard to case.
    HRSRC d = FindResourceW(nullptr, u"ABOUTBOX", RT_DIALOG);
    ASSERT_TRUE(d);
    // Locking has to yield the table's own template, not a copy, hence the comparison of
    // addresses.
    EXPECT_EQ(LockResource(LoadResource(nullptr, d)), &kAbout);
    EXPECT_EQ(SizeofResource(nullptr, d), sizeof(DLGTEMPLATE));
    auto* bar = static_cast<const MenuBarResource*>(LockResource(
        LoadResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(141), RT_SHMENUBAR))));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->buttons.size(), 2u);
    EXPECT_EQ(bar->buttons[1].idString, 145);
    EXPECT_TRUE(FindResourceW(nullptr, MAKEINTRESOURCEW(141), RT_MENU));
    EXPECT_TRUE(FindResourceW(nullptr, u"Icon0", RT_GROUP_ICON));
    // The wrong type, a missing name, no table: not found.
    EXPECT_FALSE(FindResourceW(nullptr, u"AboutBox", RT_MENU));
    EXPECT_FALSE(FindResourceW(nullptr, MAKEINTRESOURCEW(250), RT_SHMENUBAR));
    // Reads the error left by the failed lookup just above, so no other call may come between
    // them.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    SetResourceTable(nullptr);
    EXPECT_FALSE(FindResourceW(nullptr, u"AboutBox", RT_DIALOG));
}

TEST_F(ResourcesTest, IconsAreSharedAndSystemIconsAreDrawn) {
    HICON a = LoadIconW(nullptr, u"icon0");
    ASSERT_TRUE(a);
    // Neither the module handle nor the case of the name may produce a second icon; the same
    // handle has to come back.
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), u"ICON0"), a);
    EXPECT_EQ(detail::IconOf(a)->width, 2);
    for (LPCWSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        HICON s = LoadIconW(nullptr, id);
        ASSERT_TRUE(s);
        EXPECT_EQ(detail::IconOf(s)->width, GetSystemMetrics(SM_CXICON));
    }
    EXPECT_FALSE(LoadIconW(nullptr, u"missing"));
    // A program that destroys a shared icon gets a working one the next time.
    DestroyIcon(a);
    HICON again = LoadIconW(nullptr, u"icon0");
    ASSERT_TRUE(again);
    // Only liveness is checked, since the new handle may or may not equal the destroyed one.
    EXPECT_TRUE(detail::IsLiveIcon(again));
}

TEST_F(ResourcesTest, DialogByNameWithItsOwnFontAndAnIcon) {
    // A face 12 pixels across and 20 high: dialog units of 3 x 2.5 pixels.
    ASSERT_TRUE(testfaces::RegisterMonoFace(u"WF Wide", {12, 12, 12, 20, 16}));
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    RECT client{}, icon{};
    std::uint32_t iconPixel = 0;
    Script script({[&] {
        HWND dlg = GetActiveWindow();
        GetClientRect(dlg, &client);
        icon = ScreenRect(ChildOfClass(dlg, u"STATIC"));
        // The icon is only 2 x 2 pixels inside a control 63 pixels wide, so the midpoint shows
        // green only if the icon is really centred.
        iconPixel = device::PixelAt((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
        device::Key(VK_RETURN);
    }});
    auto proc = [](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        if (m == WM_COMMAND && LOWORD(w) == IDOK) EndDialog(h, 7);
        return m == WM_INITDIALOG;
    };
    // The result 7 can come only from EndDialog in proc; it differs from both IDOK and the failure
    // value -1.
    EXPECT_EQ(DialogBoxParamW(nullptr, u"aboutbox", owner, proc, 0), 7);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 160);
    EXPECT_EQ(icon.right - icon.left, 63); // 21 units; SS_CENTERIMAGE keeps the control's size
    EXPECT_EQ(iconPixel, 0x00FF00u);       // the icon, centred in its control
    // No modal loop may start here: the script has no steps left and would report a failure.
    EXPECT_EQ(DialogBoxParamW(nullptr, u"NoSuchDialog", owner, proc, 0), -1);
    // Drops the registered face so that it does not carry over into later tests.
    testfaces::ResetFaces();
}

} // namespace
} // namespace wf::test
