// The menu bar and its menus as the user finds them, the accelerators of "MainAccel" and the
// routing of the commands that are one editor message.
#include "shell_fixture.h"

#include "records/edm.h"
#include "resources/ids.h"
#include "shell/commands.h"
#include "shell/shell.h"

#include "platform/automation.h"

#include <functional>

namespace wf::test {
namespace {

class MenusTest : public ShellTest {};

TEST_F(MenusTest, FileAndMenuDropDownsHoldEveryItemInOrder) {
    Start();
    using V = std::vector<std::u16string>;
    EXPECT_EQ(Items(FileMenu()),
              (V{u"Новый", u"-", u"Открыть...", u"Переоткрыть", u"Недавние", u"-", u"Сохранить",
                 u"Сохранить как...", u"Закрыть", u"-", u"Правка", u"Вставка...", u"-", u"Выход"}));
    EXPECT_EQ(Items(mainState.editSubmenu),
              (V{u"Вырезать", u"Копировать", u"Вставить", u"Удалить", u"-", u"Выделить всё", u"-",
                 u"Найти...", u"Заменить...", u"-", u"Отменить", u"Повторить"}));
    EXPECT_EQ(Items(MainMenu()),
              (V{u"Документы", u"-", u"Перенос слов", u"Автокоррекция", u"Перейти", u"-",
                 u"Настройки...", u"Открывать в...", u"Сохранять в...", u"-", u"О программе"}));
    // The encoding submenus show the configured choice; BOM starts checked.
    EXPECT_TRUE(StateOf(MainMenu(), 150) & MF_CHECKED);
    EXPECT_TRUE(StateOf(MainMenu(), 154) & MF_CHECKED);
    EXPECT_TRUE(StateOf(MainMenu(), res::CmdBom) & MF_CHECKED);
    // Without qinsert.txt the quick-insert item is greyed.
    EXPECT_TRUE(StateOf(FileMenu(), res::CmdQuickInsert) & MF_GRAYED);
    // "Переоткрыть" is greyed while the document has no file.
    SendMessageW(mainState.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(FileMenu()), 0);
    EXPECT_TRUE(StateOf(FileMenu(), res::CmdReopen) & MF_GRAYED);
    // "BOM" toggles the editor's mark for saving and its check.
    EXPECT_EQ(Editor(EDM_GET_SAVE_BOM), 1);
    Command(res::CmdBom);
    EXPECT_EQ(Editor(EDM_GET_SAVE_BOM), 0);
    EXPECT_FALSE(StateOf(MainMenu(), res::CmdBom) & MF_CHECKED);
    Command(res::CmdBom);
    EXPECT_EQ(Editor(EDM_GET_SAVE_BOM), 1);
    EXPECT_TRUE(StateOf(MainMenu(), res::CmdBom) & MF_CHECKED);
}

TEST_F(MenusTest, AcceleratorsReachTheirCommandsAndCtrlTTypesNothing) {
    Start();
    Ctrl('N');
    Ctrl('N');
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Untitled", u"Untitled1", u"Untitled2"}));
    EXPECT_EQ(Current(), 2);
    Ctrl(VK_TAB);
    EXPECT_EQ(Current(), 0);
    Ctrl(VK_TAB);
    EXPECT_EQ(Current(), 1);
    Ctrl('T');
    EXPECT_FALSE(Modified(1));
    Type(u"ab\r\ncd");
    Ctrl('1');
    DocumentPosition p{};
    Editor(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&p), 1);
    EXPECT_EQ(p.displayLine, 0);
    Ctrl('2');
    Editor(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&p), 1);
    EXPECT_EQ(p.displayLine, 1);
    EXPECT_EQ(p.displayOffset, 0);
}

TEST_F(MenusTest, EditItemsFollowTheSelectionHistoryAndClipboard) {
    Start();
    HMENU edit = mainState.editSubmenu;
    auto open = [&] {
        SendMessageW(mainState.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 10);
    };
    auto grey = [&](UINT command) { return (StateOf(edit, command) & MF_GRAYED) != 0; };
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    open();
    for (UINT c : {res::CmdCut, res::CmdCopy, res::CmdPaste, res::CmdUndo, res::CmdRedo})
        EXPECT_TRUE(grey(c)) << c;
    for (UINT c : {res::CmdDelete, res::CmdSelectAll, res::CmdFind, res::CmdReplace})
        EXPECT_FALSE(grey(c)) << c;
    Type(u"word");
    Command(res::CmdSelectAll);
    Command(res::CmdCopy);
    open();
    for (UINT c : {res::CmdCut, res::CmdCopy, res::CmdPaste, res::CmdUndo})
        EXPECT_FALSE(grey(c)) << c;
    Command(res::CmdUndo);
    open();
    EXPECT_FALSE(grey(res::CmdRedo));
}

// Ctrl+P opens the documents pop-up at the corner DocMenuPos names (3: the client area's bottom
// right, so the menu opens up and to the left of it); its list follows the documents, and
// choosing one makes it current.
TEST_F(MenusTest, CtrlPListsTheDocumentsAtItsCornerAndSwitches) {
    Start();
    Type(u"x");
    Ctrl('N');
    RECT client;
    GetClientRect(mainState.mainWindow, &client);
    POINT corner{client.right, client.bottom};
    ClientToScreen(mainState.mainWindow, &corner);
    std::vector<automation::ScreenItem> shown;
    Expect({[&] {
        const auto menus = automation::OpenMenus();
        ASSERT_EQ(menus.size(), 1u);
        shown = menus[0];
        const RECT& first = shown.front().rect;
        device::StylusDown(first.left + 5, shown[2].rect.top + 5); // "Untitled *"
        device::StylusUp(first.left + 5, shown[2].rect.top + 5);
    }});
    Ctrl('P');
    std::vector<std::u16string> texts;
    for (const auto& item : shown)
        texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Закрыть всё", u"Сохранить всё", u"Untitled *",
                                                  u"Untitled1"}));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[3].checked);
    EXPECT_LE(shown.back().rect.bottom, corner.y);
    EXPECT_LE(shown.back().rect.right, corner.x);
    EXPECT_EQ(Current(), 0);
}

// The encoding choices of external.ini are checked in their submenus from the start, held
// within their ranges.
TEST_F(MenusTest, EncodingChoicesOfExternalIniAreCheckedAtStart) {
    WriteFile("external.ini", "OpenCoding = 7\nSaveCoding = -1\n");
    WriteDefaultSettings();
    Start();
    for (UINT c = 150; c <= 157; ++c)
        EXPECT_EQ((StateOf(MainMenu(), c) & MF_CHECKED) != 0, c == 153 || c == 154) << c;
    // Chosen from the menu, the check moves.
    Command(152);
    EXPECT_TRUE(StateOf(MainMenu(), 152) & MF_CHECKED);
    EXPECT_FALSE(StateOf(MainMenu(), 153) & MF_CHECKED);
}

// "Перенос слов" and "Автокоррекция" are the current document's: toggled, they change only it,
// and their check marks follow whichever document is current, however it became current.
TEST_F(MenusTest, WordWrapAndAutocorrectionChecksFollowTheCurrentDocument) {
    const std::string path = WriteFile("other.txt", "text");
    Start();
    auto checked = [&](UINT command) {
        SendMessageW(mainState.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(MainMenu()),
                     1);
        return (StateOf(MainMenu(), command) & MF_CHECKED) != 0;
    };
    Command(res::CmdWordWrap);
    Command(res::CmdSmartInput);
    EXPECT_EQ(Editor(EDM_GET_WORD_WRAP, 0), 1);
    EXPECT_EQ(Editor(EDM_GET_SMART_INPUT, 0), 1);
    EXPECT_TRUE(checked(res::CmdWordWrap));
    EXPECT_TRUE(checked(res::CmdSmartInput));
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"new", [&] { Ctrl('N'); }},
        {"next", [&] { Ctrl(VK_TAB); }},
        {"open",
         [&] {
             Expect({Choose(std::u16string(path.begin(), path.end()))});
             Ctrl('O');
         }},
        {"list", [&] { Command(res::CmdDocumentFirst); }},
        {"close", [&] { Ctrl('Q'); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const WPARAM current = static_cast<WPARAM>(Current());
        EXPECT_EQ(checked(res::CmdWordWrap), Editor(EDM_GET_WORD_WRAP, current) == 1);
        EXPECT_EQ(checked(res::CmdSmartInput), Editor(EDM_GET_SMART_INPUT, current) == 1);
    }
}

TEST_F(MenusTest, PlacementCodesNameScreenPoints) {
    Start();
    RECT client;
    GetClientRect(mainState.mainWindow, &client);
    POINT origin{0, 0};
    ClientToScreen(mainState.mainWindow, &origin);
    struct Case {
        int code;
        POINT expected;
    } cases[] = {
        {-(100 + 200 * 65536), {100, 200}},
        {0, {origin.x, origin.y}},
        {3, {origin.x + client.right, origin.y + client.bottom}},
        {5, {480, 0}},
        {7, {480, 640}},
        {9, {0, 0}},
    };
    for (const Case& c : cases) {
        const POINT p = PlacementPoint(c.code);
        EXPECT_EQ(p.x, c.expected.x) << c.code;
        EXPECT_EQ(p.y, c.expected.y) << c.code;
    }
}

TEST_F(MenusTest, OkButtonDoesWhatItsSettingSays) {
    struct Case {
        std::uint8_t mode;
        bool untouched; // the only document untitled and unchanged
        bool exits;
        bool minimized;
    } cases[] = {
        {0, false, true, false}, {1, false, false, true},  {2, false, false, false},
        {3, true, true, false},  {3, false, false, false}, {9, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Start();
        settings.OkButton = c.mode;
        if (!c.untouched) Ctrl('N'); // a second document: closing it leaves the program open
        Command(res::CmdOkButton);
        EXPECT_EQ(quit, c.exits);
        if (!c.exits) {
            EXPECT_EQ(IsWindowVisible(mainState.mainWindow) == 0,
                      c.minimized); // minimised = hidden here
            EXPECT_EQ(Titles().size(), c.mode == 2 || c.mode == 3 ? 1u : 2u);
        }
    }
}

} // namespace
} // namespace wf::test
