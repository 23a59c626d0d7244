// The driver of scripted runs on an editor in a bare main window with a menu bar: input as a
// user gives it, menus by their captions, message boxes, checks that pass and checks that fail
// with their line, and the end of the program.
#include "editor/editor_api.h"
#include "platform/aygshell.h"
#include "platform/resources.h"
#include "script/driver.h"
#include "support/device_fixture.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace wf::test {
namespace {

// Runs short scripts against a small host program and judges each run by its status and its
// report. StartHost builds a fresh main window with an editor and a menu bar; Run then parses the
// script, installs the driver and turns the message loop until the program quits, and Finish gives
// the status. HostProc is a plain function, so it and the fixture share the g_ variables, which
// StartHost sets again for each run. The resource table has to be in place before the menu bar is
// created, and SetUp sees to that.
constexpr MenuTemplateItem kMenu141[] = {
    {MF_POPUP, 0, u"Файл"},
    {MF_STRING, 101, u"Выделить &всё"},
    {MF_STRING, 102, u"Вопрос...\tCtrl+Q"},
    {MF_POPUP, 0, u"Правка"},
    {MF_STRING | MF_END, 103, u"Удалить"},
    {MF_STRING | MF_GRAYED | MF_END, 104, u"Серый"},
    {MF_POPUP | MF_END, 0, u"Меню"},
    {MF_STRING, 106, u"Открыть..."},
    {MF_STRING | MF_END, 105, u"Закрыть"},
};
// The numbers 144 and 145 are the captions' ids in kStrings, and the closing 0 and 1 follow the
// order of the two top-level popups in the menu.
constexpr MenuBarButton kBar141[] = {
    {I_IMAGENONE, 142, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 144, 0},
    {I_IMAGENONE, 143, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 145, 1},
};
constexpr StringResource kStrings[] = {{144, u"Файл"}, {145, u"Меню"}};
// The item list is flat and nests by flags: a popup's items follow it up to the one with MF_END.
// So 103 closes "Правка", 104 closes "Файл", and "Меню", the last popup at the top level, holds
// 106 and 105. An item added at the end of a popup must take MF_END over from the one before it.
constexpr MenuResource kMenus[] = {{nullptr, 141, kMenu141}};
constexpr MenuBarResource kBars[] = {{141, 141, kBar141}};
const ResourceTable kTable{{}, kMenus, kBars, {}, kStrings, {}};

HWND g_editor = nullptr;
// Zero is not the id of any message box button, so it means that no box has been answered yet.
int g_answer = 0;
bool g_okTapped = false;
std::u16string g_opened;
std::u16string g_savePath;

// A main window as the program's: the editor fills it; its commands reach the editor through
// its messages; closing saves the document (UTF-8) and ends the loop.
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_ACTIVATE:
        // The main window can be activated while it is being created, before the editor exists,
        // hence the check of g_editor.
        if (LOWORD(w) != WA_INACTIVE && g_editor) SetFocus(g_editor);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case IDOK:
            g_okTapped = true;
            break;
        case 101:
            SendMessageW(g_editor, EDM_SELECT_ALL, 0, 0);
            break;
        case 102:
            // MessageBoxW runs its own message loop and returns once a button is chosen. The
            // script's next commands have to run inside that loop, and g_answer is set only after
            // one of them has answered the box.
            g_answer = MessageBoxW(h, u"Сохранить изменения?", u"Wrenfold", MB_YESNOCANCEL);
            break;
        case 103:
            SendMessageW(g_editor, EDM_DELETE, 0, 0);
            break;
        case 106: {
            // The dialog reads this buffer as the name to start with, so it has to begin as an
            // empty string.
            WCHAR file[260] = {};
            OPENFILENAMEW ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = h;
            ofn.lpstrFile = file;
            ofn.nMaxFile = 260;
            if (GetOpenFileNameW(&ofn)) g_opened = file;
            break;
        }
        }
        return 0;
    case WM_CLOSE: {
        FileRequest r{g_savePath.c_str(), EncodingUtf8};
        // The document is saved first because destroying the main window destroys the editor with
        // it. The request may live on the stack, as SendMessageW returns only after the editor has
        // handled it.
        SendMessageW(g_editor, EDM_SAVE_FILE, reinterpret_cast<WPARAM>(&r), 0);
        DestroyWindow(h);
        return 0;
    }
    case WM_DESTROY:
        // Cleared so that no later message uses the handle of the destroyed editor. The quit
        // message then ends the loop in Run, and its 0 reaches Finish through msg.wParam.
        g_editor = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, m, w, l);
    }
}

class ScriptDriver : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        dir = TempDir();
        // Lets scripts name files as ${WF_SCRIPT_DIR}/..., which is expanded when the script is
        // parsed; it must be set before Run.
        setenv("WF_SCRIPT_DIR", dir.c_str(), 1);
        SetResourceTable(&kTable);
    }
    void TearDown() override {
        SetResourceTable(nullptr);
        DeviceTest::TearDown();
    }

    void StartHost() {
        // The profile is applied anew each time, so a test can change it, as with the taskbar, and
        // then call Run again.
        Restart(profile);
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"WFMainWindow";
        RegisterClassW(&wc);
        ASSERT_EQ(RegisterEditorClass(nullptr, RGB(0xFF, 0xFF, 0xFF)), 0);
        // The height of 614 leaves 26 rows of the 640-row screen free below the window, where the
        // menu bar goes.
        main = CreateWindowExW(0, u"WFMainWindow", u"Wrenfold", WS_VISIBLE, 0, 0, 480, 614, nullptr,
                               nullptr, nullptr, nullptr);
        g_editor = CreateEditorWindow(nullptr, main, 0, 0, 480, 614);
        ASSERT_NE(g_editor, nullptr);
        SHMENUBARINFO mb{};
        mb.cbSize = sizeof mb;
        mb.hwndParent = main;
        mb.nToolBarId = 141;
        ASSERT_TRUE(SHCreateMenuBar(&mb));
        SetFocus(g_editor);
        g_answer = 0;
        g_okTapped = false;
        g_opened.clear();
        const std::string path = dir + "/saved.txt";
        // Each byte becomes one UTF-16 unit, which gives the right name as long as the path is
        // plain ASCII.
        g_savePath.assign(path.begin(), path.end());
        Pump();
    }

    // Runs the script on a new host as the program would run: its own message loop.
    int Run(const std::string& source, const std::function<void()>& setup = nullptr) {
        StartHost();
        // Runs after the host exists, so a setup function may use main, and before the driver is
        // installed.
        if (setup) setup();
        report.clear();
        script::Script s;
        std::string error;
        // A script that cannot be read never starts the loop; its error becomes the report, so
        // tests check both kinds of failure in the same way.
        if (!script::Parse(source, "t", &s, &error)) {
            report = error;
            return script::StatusMisuse;
        }
        script::Driver driver(std::move(s));
        driver.ReportTo(&report);
        driver.Install();
        MSG msg{};
        // GetMessageW gives 0 on WM_QUIT, which leaves the loop with the exit code in msg.wParam.
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return driver.Finish(static_cast<int>(msg.wParam));
    }

    device::Profile profile = TestProfile();
    std::string dir;
    std::string report;
    HWND main = nullptr;
};

TEST_F(ScriptDriver, KeysTextMenusAndTheStylusWorkAsAUserGivesThem) {
    const int status = Run(R"(
type "Привет, world\nвторая"
check text "Привет, world\nвторая"
check caret 2 7
key Left 2
check caret 2 5
key Shift+Home
menu "Файл" "Правка" "Удалить"
check text "Привет, world\nая"
check modified yes
check documents 1
hold 60 8               # the editor's context menu
menu "Выделить всё"
type "x"
check text "x"
menu "Файл" "Выделить всё"
type "\tконец"
drag 200 8 8 8          # from past the end back to the start selects the line
type "y"
check text "y"
check item "Файл" "Серый" greyed
check item "Файл" "Правка" "Удалить" enabled
check item "Меню" enabled
type "z"                # the menus looked at are closed again
check text "yz"
screenshot "${WF_SCRIPT_DIR}/shot.png"
)");
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report, "");
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(device::LoadPng(dir + "/shot.png", &w, &h, &px));
    EXPECT_EQ(w, 480);
    // The picture is of the whole screen, 640 rows, not only of the main window with its 614.
    EXPECT_EQ(h, 640);
}

TEST_F(ScriptDriver, MessageBoxesAreReadAndAnsweredByTheirButtons) {
    const int status = Run(R"(
menu "Файл" "Вопрос..."
check message "Сохранить изменения?"
check window "Wrenfold"
button "Нет"
check message none
type "a"
check text "a"
)");
    EXPECT_EQ(status, 0) << report;
    // The button's caption has to lead to the standard id of the "no" answer.
    EXPECT_EQ(g_answer, IDNO);

    // The taskbar's "ok" of a window that asks for it.
    profile.taskbar = true;
    // SHDoneButton needs the new main window, so it is called from the setup function. The tap on
    // "ok" reaches HostProc as IDOK.
    EXPECT_EQ(Run("button \"ok\"\n", [&] { SHDoneButton(main, SHDB_SHOW); }), 0) << report;
    EXPECT_TRUE(g_okTapped);
}

// A field is found by its label, as the user finds it; the file dialog's list has the focus
// until the name field is tapped.
TEST_F(ScriptDriver, FieldsAreTappedByTheirLabels) {
    // Inside the raw string \n stays as two characters, which the script language turns into
    // Enter; that accepts the dialog, and only then is g_opened filled.
    const int status = Run(R"(
menu "Меню" "Открыть..."
field "Имя:"
type "/tmp/chosen.txt\n"
check message none
)");
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(g_opened, u"/tmp/chosen.txt");
    EXPECT_EQ(Run("menu \"Меню\" \"Открыть...\"\nfield \"Цвет:\""), 1);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // labels listed after it are left open.
    EXPECT_EQ(report.rfind("t:2: no field labelled \"Цвет:\" in the window in front "
                           "(\"Открыть\"); its labels are \"",
                           0),
              0u)
        << report;
}

TEST_F(ScriptDriver, AfterTheProgramClosesOnlyFilesAreChecked) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the script reads it.
    std::ofstream(dir + "/other.txt") << "x";
    // The saved file must start with the UTF-8 mark EF BB BF and hold the line break as CR LF.
    // These checks run after the main window is gone.
    const int status = Run(R"(
type "ab\nc"
close
check file "${WF_SCRIPT_DIR}/saved.txt" "\xEF\xBB\xBFab\r\nc"
check file "${WF_SCRIPT_DIR}/other.txt" "x"
check file "${WF_SCRIPT_DIR}/missing.txt" none
)");
    EXPECT_EQ(status, 0) << report;
}

// Timing a run: each command that gave input has one line with its time to the painted result.
TEST_F(ScriptDriver, TimedRunsGiveEachInputItsTime) {
    StartHost();
    script::Script s;
    std::string error;
    ASSERT_TRUE(script::Parse(
        "type \"a\"\ncheck text \"a\"\n\nmenu \"Файл\" \"Правка\" \"Удалить\"", "t", &s, &error));
    script::Driver driver(std::move(s));
    std::string times;
    driver.TimeInto(&times);
    driver.Install();
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(driver.Finish(0), 0);
    std::vector<int> lines;
    std::istringstream in(times);
    int line = 0;
    long long micros = -1;
    while (in >> line >> micros) {
        lines.push_back(line);
        EXPECT_GE(micros, 0);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 4}));
}

// Each failure ends the run at once with its line: nothing after it runs, whatever loop was
// waiting (a menu's, a message box's) unwinds.
TEST_F(ScriptDriver, AFailureEndsTheRunWithItsLine) {
    // Reports are compared as prefixes, so an entry without a closing line break leaves the rest
    // of its line open. Most failures give status 1; a tap off the screen gives 2, as on a screen
    // 480 px wide the last column is 479.
    const struct {
        const char* script;
        int status;
        const char* report;
    } cases[] = {
        {"type \"abc\"\ncheck text \"abd\"\ntype \"x\"", 1,
         "t:2: the text is \"abc\", expected \"abd\"\n"},
        {"check caret 1 2", 1, "t:1: the caret is at line 1 column 1, expected line 1 column 2\n"},
        {"check modified yes\ncheck modified yes", 1, "t:1: the document is not modified\n"},
        {"check documents 2", 1, "t:1: 1 documents are open, expected 2\n"},
        {"menu \"Файл\" \"Нет\"", 1,
         "t:1: no item \"Нет\" in the menu \"Файл\"; it has \"Выделить всё\", \"Вопрос...\", "
         "\"Правка\", \"Серый\"\n"},
        {"menu \"Файл\" \"Серый\"", 1, "t:1: the menu item \"Серый\" is greyed\n"},
        {"check item \"Файл\" \"Серый\" enabled", 1,
         "t:1: the item \"Серый\" is greyed, expected enabled\n"},
        {"check item \"Файл\" \"Вопрос...\" checked", 1,
         "t:1: the item \"Вопрос...\" is enabled, expected checked\n"},
        {"menu \"Файл\" \"Правка\"", 1,
         "t:1: the menu item \"Правка\" opens a submenu: name one of its items\n"},
        {"menu \"Файл\" \"Вопрос...\" \"Да\"", 1,
         "t:1: the menu item \"Вопрос...\" has no submenu\n"},
        {"menu \"Вид\"", 1, "t:1: no soft key \"Вид\"; the menu bar shows \"Файл\", \"Меню\"\n"},
        {"tap 480 10", 2, "t:1: the point 480,10 is off the 480x640 screen\n"},
        {"button \"Да\"", 1, "t:1: no control \"Да\" in the window in front (\"Wrenfold\")"},
        {"menu \"Файл\" \"Вопрос...\"\ncheck message \"Другое\"", 1,
         "t:2: the message is \"Сохранить изменения?\", expected \"Другое\"\n"},
        {"menu \"Файл\" \"Вопрос...\"\ncheck message none", 1,
         "t:2: a box is in front: \"Сохранить изменения?\"\n"},
        {"check message \"x\"", 1, "t:1: no message box is showing\n"},
        {"check window \"Другое\"", 1,
         "t:1: the window in front is \"Wrenfold\", expected \"Другое\"\n"},
        {"close\ntype \"x\"", 1, "t:2: the program has already ended\n"},
        {"check file \"/nonexistent/x\" \"\"", 1,
         "t:1: the file \"/nonexistent/x\" cannot be read\n"},
        {"type \"a\"\nclose\ncheck file \"${WF_SCRIPT_DIR}/saved.txt\" \"b\"", 1,
         "t:3: the file \""},
        {"screenshot \"/nonexistent/dir/a.png\"", 1,
         "t:1: cannot write the screenshot \"/nonexistent/dir/a.png\"\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.script), c.status) << c.script;
        EXPECT_EQ(report.rfind(c.report, 0), 0u) << c.script << "\ngave: " << report;
        // Exactly one line break means one line of report: loops that unwind after the failure
        // must not add messages of their own.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    }
}

} // namespace
} // namespace wf::test
