// Start-up and the main window: the command line and its splitting, the hand-off of a second
// start, the desktop title, the input panel, and a program folder whose path is too long.
#include "shell_fixture.h"

#include "records/edm.h"
#include "resources/ids.h"
#include "shell/shell.h"

#include "platform/kernel.h"

#include <filesystem>

namespace wf::test {
namespace {

std::u16string U(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::vector<std::u16string> Split(const std::u16string& text) {
    int count = -1;
    WCHAR** args = SplitCommandLine(text.c_str(), &count);
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(args[i]);
    if (args) LocalFree(args);
    return out;
}

TEST(SplitCommandLine, FollowsTheDeviceQuotingRules) {
    using V = std::vector<std::u16string>;
    struct Case {
        std::u16string text;
        V args;
    } cases[] = {
        {u"", V{}},
        {u"  \t ", V{}},
        {u"a.txt", V{u"a.txt"}},
        // An unquoted first argument runs to the first quote, blanks included.
        {u"/my files/a b.txt", V{u"/my files/a b.txt"}},
        {u"  \"/q d/x.txt\"", V{u"/q d/x.txt"}},
        {u"\"a\" b \"c d\"", V{u"a", u"b", u"c d"}},
        // After an argument that ended at a quote, a trailing blank gives an empty argument.
        {u"\"a\" ", V{u"a", u""}},
        // After an argument that ended at a quote, unquoted ones end at blanks, quotes and all.
        {u"x\"y z\" w", V{u"x", u"y", u"z\"", u"w"}},
        {u"\"unterminated", V{u"unterminated"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text), c.args) << std::string(c.text.begin(), c.text.end());
}

class StartupTest : public ShellTest {};

// The editor is made and given its view inside the main window's creation, laid out with the
// window, and focused when the window activates; the remembered documents and the command line
// are opened (MWM_START) once the window has been shown and painted, and the editor's options
// follow them.
TEST_F(StartupTest, TheMainWindowStartsInItsOrder) {
    SpyMessages();
    Start();
    const HWND main = mainState.mainWindow, editor = mainState.editor;
    EXPECT_TRUE(Sequence({
        {WM_NCCREATE, main},
        {WM_CREATE, main},
        {WM_NCCREATE, editor},
        {WM_CREATE, editor},
        {WM_SIZE, editor},
        {EDM_SET_VIEW_SETTINGS, editor},
        {WM_SIZE, main},
        {WM_SIZE, editor},
        {WM_MOVE, main},
        {WM_SHOWWINDOW, main, seq::WParam, TRUE},
        {WM_ACTIVATE, main, seq::WParam, WA_ACTIVE},
        {WM_SETFOCUS, editor},
        {WM_SIZE, main, seq::Optional}, // fitted to the work area above the menu bar
        {WM_PAINT, main},
        {MWM_START, main},
        {EDM_SET_WORD_WRAP, editor},
        {EDM_SET_SMART_INPUT, editor},
        {WM_PAINT, editor, seq::Dispatched},
    }));
}

TEST_F(StartupTest, CommandLineFileOpensWithTheSettingsFlags) {
    const std::string path = WriteFile("with blank.txt", "hello");
    // The device quotes an argument with a blank; only the first argument is opened.
    Start({U(path), U(Folder() + "/second.txt")});
    EXPECT_EQ(Titles(), std::vector<std::u16string>{u"with blank.txt"});
    EXPECT_EQ(Text(), u"hello");
    EXPECT_FALSE(StateOf(MainMenu(), res::CmdWordWrap) & MF_CHECKED);
    EXPECT_EQ(Editor(EDM_GET_WORD_WRAP, 0), 0);
}

TEST_F(StartupTest, HandOffOpensTheFileAndChecksWhatItIsGiven) {
    Start();
    const std::string path = WriteFile("given.txt", "from outside");
    const std::u16string wide = U(path);
    auto send = [&](ULONG_PTR tag, const void* data, DWORD bytes) {
        COPYDATASTRUCT cds{tag, bytes, const_cast<void*>(data)};
        return SendMessageW(mainState.mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    };
    // Another tag, an empty path, and a path without its terminator inside the data: ignored.
    EXPECT_EQ(send(1, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2)), 1);
    EXPECT_EQ(send(0, u"", 2), 1);
    EXPECT_EQ(send(0, wide.c_str(), static_cast<DWORD>(wide.size() * 2)), 1);
    EXPECT_EQ(Titles(), std::vector<std::u16string>{u"Untitled"});
    EXPECT_EQ(send(0, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2)), 1);
    EXPECT_EQ(Titles(), std::vector<std::u16string>{u"given.txt"});
    // A file that does not open is reported.
    const std::u16string missing = U(Folder() + "/missing.txt");
    Expect({Answer(u"Невозможно открыть файл!", IDOK)});
    send(0, missing.c_str(), static_cast<DWORD>((missing.size() + 1) * 2));
    EXPECT_EQ(Titles(), std::vector<std::u16string>{u"given.txt"});
}

TEST_F(StartupTest, ASecondStartHandsItsFileToTheRunningWindow) {
    const std::string path = WriteFile("second.txt", "2");
    Start({U(path)});
    HWND first = mainState.mainWindow;
    // The running window is found (here in the same device, as another process finds it); the
    // second start creates nothing and the running window opens the file once more.
    EXPECT_FALSE(StartProgram(GetModuleHandleW(nullptr), SW_SHOW));
    Pump();
    EXPECT_EQ(mainState.mainWindow, first);
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"second.txt", u"second.txt"}));
}

TEST_F(StartupTest, DesktopTitleFollowsTheCurrentDocument) {
    static std::vector<std::u16string> titles;
    titles.clear();
    Start();
    SetDesktopTitleHook([](const std::u16string& t) { titles.push_back(t); });
    UpdateDesktopTitle();
    Type(u"x");
    UpdateDesktopTitle();
    UpdateDesktopTitle(); // unchanged: not told again
    Ctrl('N');
    UpdateDesktopTitle();
    SetDesktopTitleHook(nullptr);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Untitled — Wrenfold", u"Untitled * — Wrenfold",
                                                   u"Untitled1 — Wrenfold"}));
}

TEST_F(StartupTest, InputPanelShortensTheEditorAndOtherSettingChangesDoNothing) {
    Start();
    RECT before, after;
    GetWindowRect(mainState.editor, &before);
    SendMessageW(mainState.mainWindow, WM_SETTINGCHANGE, SPI_GETWORKAREA, 0);
    GetWindowRect(mainState.editor, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    SipShowIM(SIPF_ON);
    Pump();
    SIPINFO si{};
    si.cbSize = SIPINFO_DEVICE_SIZE;
    SHSipInfo(SPI_GETSIPINFO, 0, &si, 0);
    GetWindowRect(mainState.editor, &after);
    EXPECT_EQ(after.bottom, si.rcSipRect.top);
    SipShowIM(SIPF_OFF);
    Pump();
    GetWindowRect(mainState.editor, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
}

// The desktop window's close button and the end signals arrive as a close request: it goes
// through the program's close path, so a cancelled save prompt keeps the program (and writes
// nothing), a request while the prompt is up cancels that prompt, and "Нет" ends the program
// with its settings written.
TEST_F(StartupTest, ACloseRequestFromOutsideTakesTheProgramsClosePath) {
    Start();
    Type(u"unsaved");
    const std::u16string prompt = u"Сохранить изменения в \"Untitled\"?";
    Expect({Answer(prompt, IDCANCEL)});
    RequestClose();
    Pump();
    EXPECT_FALSE(quit);
    EXPECT_EQ(Text(), u"unsaved");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/main.ini"));

    Expect({[this, prompt] {
        EXPECT_EQ(TextOf(GetDlgItem(ActiveDialog(), res::IdMessageText)), prompt);
        RequestClose(); // a second request while the prompt is up
    }});
    RequestClose();
    Pump();
    EXPECT_FALSE(quit);
    EXPECT_EQ(Text(), u"unsaved");

    Expect({Answer(prompt, IDNO)});
    RequestClose();
    Pump();
    EXPECT_TRUE(quit);
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/main.ini"));
}

// Settings and recent files that cannot be written at exit are reported, each with its own
// box, the old files stay as they were, and the program still ends.
TEST_F(StartupTest, FilesThatCannotBeWrittenAtExitAreReportedAndTheProgramEnds) {
    namespace fs = std::filesystem;
    const std::string file = WriteFile("opened.txt", "x");
    // A damaged main.ini: the defaults apply and both files are to be written again.
    const std::string mainIni = WriteFile("main.ini", "damaged");
    const std::string recent = WriteFile("recent.rct", "");
    for (const std::string& locked : {mainIni, recent})
        fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    Start({U(file)}); // enters the recent list, which is then written at exit
    Expect({Answer(u"Невозможно сохранить настройки!", IDOK, u"Предупреждение"),
            Answer(u"Невозможно сохранить недавние", IDOK, u"Ошибка")});
    Close();
    EXPECT_TRUE(quit);
    EXPECT_EQ(ReadFile(mainIni), "damaged");
    EXPECT_EQ(ReadFile(recent), "");
    for (const auto& e : fs::directory_iterator(Folder()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " was left behind";
}

TEST_F(StartupTest, AProgramFolderPathTooLongIsRefusedNotCut) {
    profile.programDir = Folder() + "/" + std::string(520, 'd');
    Expect({Answer(u"Путь к папке программы длиннее 511 символов", IDOK)});
    Launch();
    EXPECT_TRUE(quit);
    EXPECT_EQ(mainState.editor, nullptr);
}

} // namespace
} // namespace wf::test
