// The shell test fixture.
#include "shell_fixture.h"

#include "records/edm.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wf::test {

// Runs the whole program inside a test. Launch starts it on a fresh device, the input helpers
// queue device events and then call Pump, and the query helpers ask the editor window through its
// messages. Modal dialogs are answered from a queue: Expect fills it, and the idle hook set by
// Launch takes one step from it whenever a modal loop waits. Steps must therefore be queued before
// the input that opens their dialog, and TearDown fails the test if some are left.
std::u16string TextOf(HWND h) {
    WCHAR buf[1024] = {};
    GetWindowTextW(h, buf, 1024);
    return buf;
}

// Null means that the main window, or nothing, is active. While mainState.mainWindow is null any
// active window passes, so a box shown before the main window exists can be answered too.
HWND ActiveDialog() {
    HWND a = GetActiveWindow();
    return a && a != mainState.mainWindow ? a : nullptr;
}

// The profile made here gets its own new folder and is not running yet; Launch restarts the device
// with it. Until then a test can change it or write files into Folder().
void ShellTest::SetUp() {
    DeviceTest::SetUp();
    profile = TestProfile();
    ResetShellState();
}

void ShellTest::TearDown() {
    // The hook captures this fixture and would consume steps, so it goes before the window is
    // destroyed and the leftover steps are counted.
    device::SetIdleHook(nullptr);
    if (mainState.mainWindow && IsWindow(mainState.mainWindow)) DestroyWindow(mainState.mainWindow);
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog steps were not used";
    ResetShellState();
    SetResourceTable(nullptr);
    DeviceTest::TearDown();
}

bool ShellTest::Launch(std::vector<std::u16string> args) {
    profile.args = std::move(args);
    Restart(profile); // the windows of an earlier start go with the device
    // Handles from an earlier start name windows that went with the old device, so the state is
    // reset before StartProgram looks at it.
    ResetShellState();
    quit = false;
    res::InstallProgramResources();
    device::SetIdleHook([this](int) {
        if (steps_.empty()) {
            ADD_FAILURE() << "a modal loop waits, and no step is left";
            // The first 20 unexpected waits are each answered with Escape; the 21st returns false.
            // The count runs over the whole test, not per Launch.
            if (++overruns_ > 20) return false;
            device::Key(VK_ESCAPE);
            return true;
        }
        Step step = steps_.front();
        // Removed before it runs: a step that opens another modal loop re-enters this hook, which
        // must then find the next step.
        steps_.pop_front();
        step();
        return true;
    });
    const bool started = StartProgram(GetModuleHandleW(nullptr), SW_SHOW);
    // Handles what start-up left in the queue. A WM_QUIT among it sets quit, which is how a
    // refused start shows.
    Pump();
    return started;
}

void ShellTest::Start(std::vector<std::u16string> args) {
    // A failed ASSERT leaves only Start; the test body that called it goes on.
    ASSERT_TRUE(Launch(std::move(args)));
    ASSERT_TRUE(mainState.editor);
}

void ShellTest::Close() {
    // Posted, so a save prompt runs its modal loop inside Pump; queue its answer first.
    PostMessageW(mainState.mainWindow, WM_CLOSE, 0, 0);
    Pump();
}

// Hides DeviceTest::Pump, which is not virtual. The inherited KeyWith, DoubleTap and Drag still
// call the base version, so their messages do not pass through the loop below. The bound on the
// loop keeps a window that posts to itself endlessly from hanging the test.
void ShellTest::Pump() {
    for (long n = 0; n < 1'000'000; ++n) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) break;
        if (m.message == WM_QUIT) {
            quit = true;
            break;
        }
        // The program sees each message first; what it takes, such as an accelerator, must not be
        // dispatched as well.
        if (!TakeProgramMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    device::PumpUntilIdle();
}

void ShellTest::Key(UINT vk) {
    device::Key(vk);
    Pump();
}

void ShellTest::Ctrl(UINT vk) {
    device::KeyDown(VK_CONTROL);
    device::Key(vk);
    device::KeyUp(VK_CONTROL);
    Pump();
}

void ShellTest::Type(const std::u16string& text) {
    device::Text(text);
    Pump();
}

void ShellTest::Tap(int x, int y) {
    device::StylusDown(x, y);
    device::StylusUp(x, y);
    Pump();
}

void ShellTest::Command(UINT command) {
    // Sent, so the command, with any modal dialog it opens, has finished before Pump runs.
    SendMessageW(mainState.mainWindow, WM_COMMAND, command, 0);
    Pump();
}

LRESULT ShellTest::Editor(UINT msg, WPARAM w, LPARAM l) {
    return SendMessageW(mainState.editor, msg, w, l);
}

std::vector<std::u16string> ShellTest::Titles() {
    std::vector<std::u16string> out;
    const LRESULT n = Editor(EDM_GET_DOCUMENT_COUNT);
    for (LRESULT i = 0; i < n; ++i) {
        WCHAR* t = nullptr;
        Editor(EDM_GET_TITLE, reinterpret_cast<WPARAM>(&t), i);
        out.push_back(t ? t : u"Untitled");
    }
    return out;
}

int ShellTest::Current() {
    return static_cast<int>(Editor(EDM_GET_CURRENT_DOCUMENT));
}

bool ShellTest::Modified(int index) {
    // Only a result of exactly 1 counts; any other value reads as unmodified.
    return Editor(EDM_GET_MODIFIED, static_cast<WPARAM>(index)) == 1;
}

std::u16string ShellTest::Path(int index) {
    WCHAR* p = nullptr;
    Editor(EDM_GET_PATH, reinterpret_cast<WPARAM>(&p), index);
    return p ? p : u"";
}

std::u16string ShellTest::Text() {
    // The text is read through the selection, so the caller's own selection is lost and the whole
    // document stays selected.
    Editor(EDM_SELECT_ALL);
    WCHAR* text = nullptr;
    Editor(EDM_GET_SELECTED_TEXT, reinterpret_cast<WPARAM>(&text));
    std::u16string out = text ? text : u"";
    ce::free(text); // the message hands out the runtime heap's memory
    return out;
}

HMENU ShellTest::FileMenu() {
    return mainState.fileMenu;
}

HMENU ShellTest::MainMenu() {
    HWND bar = SHFindMenuBar(mainState.mainWindow);
    return reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, res::BtnMenu));
}

std::vector<std::u16string> ShellTest::Items(HMENU menu) {
    std::vector<std::u16string> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        // Filled in anew for each item, because the call writes the caption's length back into
        // cch.
        MENUITEMINFOW mi{};
        WCHAR buf[256] = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_TYPE;
        mi.dwTypeData = buf;
        mi.cch = 256;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi);
        out.push_back((mi.fType & MFT_SEPARATOR) ? u"-" : buf);
    }
    return out;
}

UINT ShellTest::StateOf(HMENU menu, UINT command) {
    // An unknown command gives 0xFFFFFFFF, which has every flag set, so a check for MF_CHECKED
    // would pass.
    return GetMenuState(menu, command, MF_BYCOMMAND);
}

void ShellTest::Expect(std::vector<Step> steps) {
    for (Step& s : steps)
        steps_.push_back(std::move(s));
}

ShellTest::Step ShellTest::Answer(const std::u16string& text, int button,
                                  const std::u16string& caption) {
    // Captured by value, since the step runs long after Answer has returned. A wrong text or
    // caption fails the test but the button is still pressed, so the modal loop can end.
    return [this, text, button, caption] {
        HWND dlg = ActiveDialog();
        if (!dlg) {
            ADD_FAILURE() << "no message box is open";
            return;
        }
        const std::u16string shown = TextOf(GetDlgItem(dlg, res::IdMessageText));
        boxes.push_back(shown);
        EXPECT_EQ(shown, text);
        if (!caption.empty()) {
            EXPECT_EQ(TextOf(dlg), caption);
        }
        // Posted because this runs inside the dialog's own loop, which picks the message up after
        // the step returns.
        PostMessageW(dlg, WM_COMMAND, static_cast<WPARAM>(button), 0);
    };
}

ShellTest::Step ShellTest::Choose(const std::u16string& path) {
    return [path] {
        HWND dlg = ActiveDialog();
        if (!dlg) {
            ADD_FAILURE() << "no file dialog is open";
            return;
        }
        // The name field is the dialog's one EDIT; typing a full path there chooses it.
        HWND edit = nullptr;
        for (HWND c = GetWindow(dlg, GW_CHILD); c && !edit; c = GetWindow(c, GW_HWNDNEXT)) {
            WCHAR cls[32] = {};
            GetClassNameW(c, cls, 32);
            if (std::u16string(cls) == u"Edit" || std::u16string(cls) == u"EDIT") edit = c;
        }
        if (!edit) {
            ADD_FAILURE() << "the dialog has no name field";
            return;
        }
        SetWindowTextW(edit, path.c_str());
        // Enter goes to the focused window, so the focus moves to the name field first.
        SetFocus(edit);
        device::Key(VK_RETURN);
    };
}

ShellTest::Step ShellTest::Cancel() {
    return [] { device::Key(VK_ESCAPE); };
}

ShellTest::Step ShellTest::Click(const std::u16string& button) {
    return [button] {
        HWND dlg = ActiveDialog();
        // Without a dialog the loop is skipped and the failure below is reported.
        for (HWND c = dlg ? GetWindow(dlg, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT))
            if (TextOf(c) == button) {
                PostMessageW(dlg, WM_COMMAND, static_cast<WPARAM>(GetWindowLongW(c, GWL_ID)),
                             reinterpret_cast<LPARAM>(c));
                return;
            }
        ADD_FAILURE() << "no button to press";
        device::Key(VK_ESCAPE);
    };
}

std::string ShellTest::WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = Folder() + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void ShellTest::WriteDefaultSettings(const std::string& face, int points) {
    WriteFile("main.ini", "TabSize = 2\nWordWrap = 0\nStatBar = 0\nActiveList = 0\nSmartInput = 0\n"
                          "ProgressBar = 1\nRecentNumber = 10\nCaretPos = 0\nWordWrapType = 0");
    WriteFile("font.ini", "FaceName = " + face +
                              "\nCharSet = 0\nClipPrecision = 0\nEscapement = 0\nHeight = " +
                              std::to_string(points) +
                              "\nItalic = 0\nOrientation = 0\nOutPrecision = 0\n"
                              "PitchAndFamily = 2\nQuality = 1\nStrikeOut = 0\nUnderline = 0\n"
                              "Weight = 300\nWidth = 0\nLeftIndent = 0\n");
}

std::string ShellTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A missing file gives an empty string, just like an empty one; test for existence separately.
    s << in.rdbuf();
    return s.str();
}

} // namespace wf::test
