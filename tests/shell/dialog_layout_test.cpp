// Every dialog and page of the features with the real system font at the device's screen size
// and at a small one: no control leaves its dialog, none overlaps another, and every caption
// fits its control. With WF_SCREENSHOTS=dir each one is also saved there as a PNG.
#include "platform/automation.h"
#include "platform/gdi.h"
#include "resources/feature_ids.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "shell_fixture.h"
#include "support/test_files.h"

#include <cstdlib>

namespace wf::test {
namespace {

// The buffer holds 31 characters and the terminator, so a longer class name comes back cut.
std::string ClassOf(HWND h) {
    WCHAR name[32] = {};
    GetClassNameW(h, name, 32);
    return Narrow(name);
}

// What is wrong with the controls of dialog, as readable lines.
std::vector<std::string> LayoutProblems(HWND dialog) {
    std::vector<std::string> problems;
    RECT client;
    GetClientRect(dialog, &client);
    // The client area's top left corner in screen coordinates; subtracting it turns each control's
    // window rectangle into client coordinates.
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    RECT outer;
    GetWindowRect(dialog, &outer);
    if (outer.left < 0 || outer.top < 0 || outer.right > device::ScreenWidth() ||
        outer.bottom > device::ScreenHeight())
        problems.push_back("the dialog leaves the screen");
    std::vector<std::pair<std::string, RECT>> placed;
    // Walks the direct children only; the children of a child window are not looked at.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        const std::u16string text = TextOf(c);
        const std::string cls = ClassOf(c);
        const std::string name = cls + " \"" + Narrow(text) + "\"";
        RECT r;
        GetWindowRect(c, &r);
        OffsetRect(&r, -origin.x, -origin.y);
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
            problems.push_back(name + " leaves the dialog");
        // Shortened only after the bounds check above, so the full rectangle must still lie inside
        // the dialog, while the overlap check sees just the top 20 pixels.
        if (cls == "COMBOBOX" || cls == "ComboBox") r.bottom = r.top + 20; // its list drops
        // Comparing with the controls already placed tests each pair once. Rectangles that merely
        // share an edge, one ending at 50 and the next starting at 50, do not intersect.
        for (const auto& [other, o] : placed) {
            RECT both;
            if (IntersectRect(&both, &r, &o)) problems.push_back(name + " overlaps " + other);
        }
        // Stored before the caption checks, so that edit fields and controls without text still
        // count for overlaps.
        placed.push_back({name, r});
        if (text.empty() || cls == "EDIT" || cls == "Edit") continue;
        HDC dc = GetDC(c);
        // WM_GETFONT gives null for a control that draws with the system font, hence the fallback.
        // Measuring with another font would give the wrong width.
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(c, dc);
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        int need = size.cx;
        // A button needs more than its text: a push button 4 pixels on each side, the other types
        // room for a mark and a gap. With a text height of 16 that is max(13, 12) + 5 = 18, with
        // 24 it is 18 + 5 = 23.
        if (cls == "BUTTON" || cls == "Button") {
            const int type = style & BS_TYPEMASK;
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
                need += 2 * (2 + 2);
            else
                need += std::max<int>(13, tm.tmHeight * 3 / 4) + 5;
        }
        // The class has to be tested too, because the same style bits mean something else
        // elsewhere: SS_ICON and BS_AUTOCHECKBOX are both 3.
        if ((style & SS_TYPEMASK) == SS_ICON && (cls == "STATIC" || cls == "Static")) continue;
        if (need > r.right - r.left)
            problems.push_back(name + " is cut: needs " + std::to_string(need) + " of " +
                               std::to_string(r.right - r.left));
        // Two pixels of height may be missing: a text height of 16 passes in a control 14 high and
        // fails in one 13 high.
        if (tm.tmHeight > r.bottom - r.top + 2)
            problems.push_back(name + " is cut: needs height " + std::to_string(tm.tmHeight));
    }
    return problems;
}

// The parameter is the screen's width and height in pixels.
class DialogLayoutTest : public ShellTest,
                         public ::testing::WithParamInterface<std::pair<int, int>> {
public:
    void StartAtSize() {
        profile.screenWidth = GetParam().first;
        profile.screenHeight = GetParam().second;
        profile.useSyntheticSystemFont = false;
        profile.taskbar = true;
        Start();
    }
    // Expectations here do not stop the test, so a dialog with problems is still saved as a
    // picture, and the comparison with an empty list prints every problem found.
    void Look(HWND dialog, const std::string& name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LayoutProblems(dialog), std::vector<std::string>{});
        if (const char* dir = std::getenv("WF_SCREENSHOTS")) {
            Pump();
            device::Present();
            device::SaveScreenshot(std::string(dir) + "/" + name + "-" +
                                   std::to_string(GetParam().first) + "x" +
                                   std::to_string(GetParam().second) + ".png");
        }
    }
    std::string size() const {
        return std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second);
    }
};

TEST_P(DialogLayoutTest, EveryDialogAndPageFitsItsText) {
    StartAtSize();
    Type(u"Some text to find in\rand a second line");
    Ctrl('F');
    ASSERT_TRUE(mainState.findDialog);
    Look(mainState.findDialog, "find");
    // The dialog has to be gone before Ctrl+H, since a find command does nothing while one is
    // open.
    SendMessageW(mainState.findDialog, WM_CLOSE, 0, 0);
    Pump();
    Ctrl('H');
    ASSERT_TRUE(mainState.findDialog);
    Look(mainState.findDialog, "replace");
    SendMessageW(mainState.findDialog, WM_CLOSE, 0, 0);
    Pump();

    // The steps are queued first because the command returns only once its modal dialog has
    // closed; the steps look at the dialog and close it from inside.
    Expect({[&] {
        Look(ActiveDialog(), "goto-line");
        device::Key(VK_ESCAPE);
    }});
    Command(res::CmdGoToLine);
    Expect({[&] {
        Look(ActiveDialog(), "about");
        PostMessageW(ActiveDialog(), WM_COMMAND, IDOK, 0);
    }});
    Command(res::CmdAbout);

    const char* pages[] = {"settings-general", "settings-font", "settings-associations",
                           "settings-other",   "settings-view", "settings-files"};
    std::vector<Step> steps;
    // The index is captured by value, as the loop is over by the time a step runs; the names
    // captured by reference outlive the command below.
    for (int i = 0; i < 6; ++i)
        steps.push_back([&, i] {
            HWND sheet = ActiveDialog();
            SendMessageW(sheet, PSM_SETCURSEL, i, 0);
            Pump();
            // Asked for after the turn, since each page is a window of its own and the sheet's
            // handle would give the wrong controls.
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            Look(page, pages[i]);
        });
    steps.push_back([&] { PostMessageW(ActiveDialog(), WM_COMMAND, IDCANCEL, 0); });
    Expect(steps);
    Command(res::CmdSettings);
    // Six pages and the cancel make seven steps; one left over would mean that a page was never
    // looked at.
    EXPECT_EQ(StepsLeft(), 0u);
}

TEST_P(DialogLayoutTest, TheQuickInsertMenuOpensWithItsSubmenu) {
    // Written before the start, which builds the menu from it. The two leading bytes are the
    // UTF-16 little-endian mark, and the lines with a tab become the submenu of the HTML line.
    WriteFile(
        "qinsert.txt",
        "\xFF\xFE" +
            Utf16le(u"Дата|%D.%M.%Y\r\nВремя|%h:%m\r\n%SEPARATOR%\r\nHTML\r\n"
                    u"\t<b>|<b>%!</b>\r\n\t<i>|<i>%!</i>\r\n\t<a href>|<a href=\"%!\"></a>\r\n"
                    u"Подпись|--%LС уважением,%L\r\n"));
    StartAtSize();
    std::vector<std::vector<automation::ScreenItem>> menus;
    // Down three times selects the first, second and HTML items, passing over the separator, and
    // Right opens the submenu. The menus are recorded while both are open; then one Escape closes
    // each level.
    Expect({[&] { device::Key(VK_DOWN); }, [&] { device::Key(VK_DOWN); },
            [&] { device::Key(VK_DOWN); }, [&] { device::Key(VK_RIGHT); },
            [&] {
                menus = automation::OpenMenus();
                if (const char* dir = std::getenv("WF_SCREENSHOTS")) {
                    device::Present();
                    device::SaveScreenshot(std::string(dir) + "/quick-insert-" + size() + ".png");
                }
                device::Key(VK_ESCAPE);
            },
            [&] { device::Key(VK_ESCAPE); }});
    Ctrl('I');
    // Stops the test here if a level is missing, as the lines below index both. The separator is
    // not among the four items of the first.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].size(), 4u);
    EXPECT_EQ(menus[1].size(), 3u);
    for (const auto& level : menus)
        for (const automation::ScreenItem& item : level) {
            EXPECT_GE(item.rect.left, 0);
            EXPECT_LE(item.rect.right, device::ScreenWidth()) << Narrow(item.text);
        }
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogLayoutTest,
                         ::testing::Values(std::pair{480, 640}, std::pair{240, 320}),
                         [](const auto& info) {
                             // Gives test names such as 480x640; googletest accepts only letters,
                             // digits and underscores in them, and they must be unique.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
} // namespace wf::test
