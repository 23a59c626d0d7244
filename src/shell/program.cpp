// The program's start, its message loop, the command line, program-folder paths and the
// desktop window's title.
#include "records/edm.h"
#include "resources/ids.h"
#include "shell/config_link.h"
#include "shell/messages.h"
#include "shell/shell.h"

#include "platform/win.h"

namespace wf {

using namespace ce;

// Brings up the main window, or passes the command line to an instance that already runs, then
// pumps messages until quit. StartProgram fills the shared mainState, which the loop, the title
// code and the close request read afterwards, so it has to succeed before RunMessageLoop. After
// each message the loop rebuilds the desktop title and reports it through a hook when it has
// changed.
MainWindowState mainState;

namespace {

TitleHook g_titleHook = nullptr;
std::u16string g_shownTitle;

bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t';
}

// One pass over the text; calls take(start, length) for each argument.
template <typename Take> int ScanArguments(const WCHAR* text, Take take) {
    std::size_t i = 0;
    while (IsBlank(text[i]))
        ++i;
    if (!text[i]) return 0;
    // An unquoted first argument runs to the first quote, blanks included.
    bool quoted = text[i] != u'"';
    int count = 0;
    while (text[i]) {
        while (IsBlank(text[i]))
            ++i;
        // A quote here opens an argument and the one below closes it: "a b" c gives a b, then c,
        // while a b.txt without quotes stays one argument.
        if (text[i] == u'"') {
            ++i;
            quoted = true;
        }
        const std::size_t start = i;
        while (text[i] && (quoted ? text[i] != u'"' : !IsBlank(text[i])))
            ++i;
        take(start, i - start);
        ++count;
        if (text[i] == u'"') {
            ++i;
            quoted = false;
        }
    }
    return count;
}

} // namespace

WCHAR** SplitCommandLine(const WCHAR* text, int* count) {
    *count = 0;
    // Null counts as empty text: the count is 0, yet the result is still a block that the caller
    // releases with LocalFree.
    if (!text) text = u"";
    const int n = ScanArguments(text, [](std::size_t, std::size_t) {});
    const std::size_t length = wcslen(text);
    // One block holds the pointers, then the characters. Arguments never overlap in the text, so
    // length + 1 units plus one terminator each is enough: "a b" c needs 6 units and gets 8 + 2.
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(WCHAR*) + (length + 1) * 2 +
                              static_cast<std::size_t>(n) * 2;
    auto** args = static_cast<WCHAR**>(LocalAlloc(LPTR, bytes));
    if (!args) return nullptr;
    auto* out = reinterpret_cast<WCHAR*>(args + n);
    int k = 0;
    ScanArguments(text, [&](std::size_t start, std::size_t len) {
        args[k++] = out;
        for (std::size_t j = 0; j < len; ++j)
            *out++ = text[start + j];
        *out++ = 0;
    });
    *count = n;
    return args;
}

WCHAR* ProgramFilePath(const WCHAR* name) {
    return ProgramFilePath(mainState.modulePath, name);
}

bool HandOffToRunningInstance() {
    HWND running = FindWindowW(MainWindowClassName, nullptr);
    if (!running) return false;
    int count = 0;
    WCHAR** args = SplitCommandLine(GetCommandLineW(), &count);
    SetForegroundWindow(running);
    if (count > 0 && args[0][0]) {
        COPYDATASTRUCT data{};
        data.dwData = 0;
        // The size is in bytes and includes the terminator: a two-letter argument gives (2 + 1) *
        // 2 = 6.
        data.cbData = static_cast<DWORD>((wcslen(args[0]) + 1) * 2);
        data.lpData = args[0];
        // Sent, not posted, because args must stay allocated until the receiver has finished with
        // it.
        SendMessageW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    if (args) LocalFree(args);
    return true;
}

bool StartProgram(HINSTANCE instance, int showCommand) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, res::IconMain);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = MainWindowClassName;

    // Has to come before the window is created, or FindWindowW would find this process's own
    // window.
    if (HandOffToRunningInstance()) return false;
    if (!RegisterClassW(&wc)) return false;
    mainState.instance = instance;
    mainState.findMessage = MWM_FIND_NOTIFY;
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);

    CreateWindowExW(0, MainWindowClassName, MainWindowTitle, WS_VISIBLE, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                    nullptr);
    // CreateWindowExW's result is not kept, so the handle must be stored in mainState while the
    // window is being created.
    if (!mainState.mainWindow) {
        ShowSystemError(GetLastError());
        return false;
    }
    ShowWindow(mainState.mainWindow, showCommand);
    UpdateWindow(mainState.mainWindow);
    SendMessageW(mainState.mainWindow, MWM_START, 0, 0);
    mainState.accelerators = LoadAcceleratorsW(instance, res::AcceleratorsMain);
    UpdateDesktopTitle();
    return true;
}

bool TakeProgramMessage(MSG* msg) {
    // The find dialog gets its keys before the accelerators do. True means the message is used up
    // and must not be dispatched.
    if (mainState.findDialog && IsDialogMessageW(mainState.findDialog, msg)) return true;
    return mainState.accelerators && mainState.mainWindow &&
           TranslateAcceleratorW(mainState.mainWindow, mainState.accelerators, msg);
}

int RunMessageLoop() {
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // 0 is WM_QUIT, whose wParam becomes the exit code; -1 is a failure and ends the loop too.
        if (got == 0 || got == -1) break;
        if (!TakeProgramMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        UpdateDesktopTitle();
    }
    return static_cast<int>(msg.wParam);
}

void ResetShellState() {
    mainState = MainWindowState{};
    // The hook stays set, so forgetting the last title makes the next update report again.
    g_shownTitle.clear();
}

std::u16string DesktopTitle() {
    std::u16string title;
    if (mainState.editor && IsWindow(mainState.editor)) {
        const LRESULT current = SendMessageW(mainState.editor, EDM_GET_CURRENT_DOCUMENT, 0, 0);
        WCHAR* name = nullptr;
        SendMessageW(mainState.editor, EDM_GET_TITLE, reinterpret_cast<WPARAM>(&name), current);
        // A modified a.txt gives "a.txt * — " before the window title.
        title = name && name[0] ? name : u"Untitled";
        if (SendMessageW(mainState.editor, EDM_GET_MODIFIED, static_cast<WPARAM>(current), 0) == 1)
            title += u" *";
        title += u" — ";
    }
    return title + MainWindowTitle;
}

void SetDesktopTitleHook(TitleHook hook) {
    g_titleHook = hook;
    g_shownTitle.clear();
}

void UpdateDesktopTitle() {
    if (!g_titleHook) return;
    std::u16string title = DesktopTitle();
    if (title == g_shownTitle) return;
    // Stored before the call, so an update made from inside the hook finds the same title and
    // stops.
    g_shownTitle = std::move(title);
    g_titleHook(g_shownTitle);
}

void RequestClose() {
    HWND main = mainState.mainWindow;
    if (!main || !IsWindow(main)) return;
    HWND active = GetActiveWindow();
    // While a modal dialog runs, the close request goes to it (it is cancelled) first.
    HWND target = IsWindowEnabled(main) || !active ? main : active;
    PostMessageW(target, WM_CLOSE, 0, 0);
}

} // namespace wf
