// The application shell's state and entry points: MainWindowState, the main window's own
// messages MWM_*, the start of the program, its message loop and the desktop window's title.
#pragma once

#include "platform/types.h"
#include "shell/config_link.h"

#include <cstdint>
#include <string>

namespace wf {

inline constexpr ce::WCHAR MainWindowClassName[] = u"WFMainWindow";
inline constexpr ce::WCHAR MainWindowTitle[] = u"Wrenfold";

// The main window's own messages; all are sent (SendMessage) to the main window.
inline constexpr ce::UINT MWM_START = 1025;        // reopen remembered documents, command line
inline constexpr ce::UINT MWM_STATUS_BAR = 1026;   // lParam 0: wParam shows (1) / removes (0)
                                                   // the bar; lParam != 0: wParam = new CaretPos
inline constexpr ce::UINT MWM_PROGRESS_BAR = 1027; // wParam 1 before a long operation, 0 after
inline constexpr ce::UINT MWM_FIND_NOTIFY = 1028;  // lParam: the dialogs' FindRequest

inline constexpr int ModulePathSize = 512;

// The shell's one record, alive from the entry point to the exit.
struct MainWindowState {
    ce::HWND mainWindow = nullptr;
    ce::HWND editor = nullptr;
    ce::HWND findDialog = nullptr; // the open find or replace dialog
    ce::HINSTANCE instance = nullptr;
    ce::HACCEL accelerators = nullptr;
    Configuration config{};         // Settings, the font description and SettingsDirty
    ce::HFONT editorFont = nullptr; // the font the editor holds (the editor deletes it at exit)
    ce::WCHAR modulePath[ModulePathSize] = {};
    int systemCharWidth = 0;
    int systemCharHeight = 0;

    ce::HMENU fileMenu = nullptr;
    ce::HMENU recentSubmenu = nullptr;
    ce::HMENU editSubmenu = nullptr;
    ce::HMENU documentsSubmenu = nullptr;
    ce::HMENU quickInsertMenu = nullptr;
    int lastQuickInsertCommand = -1;

    std::uint8_t FullScreen = 0;
    std::uint8_t StopClosing = 0; // a save prompt was cancelled: close-all and exit stop
    ce::UINT findMessage = 0;
    int UntitledCounter = 1;
    ce::DWORD openFilterIndex = 0; // 0 until the first open dialog of the run

    // Status bar: the container and its four children, 0 while it is not shown.
    ce::HWND statusContainer = nullptr;
    ce::HWND lineLabel = nullptr;
    ce::HWND lineValue = nullptr;
    ce::HWND indexLabel = nullptr;
    ce::HWND indexValue = nullptr;
    int lineLabelWidth = 0;
    int indexLabelWidth = 0;
    std::int64_t shownLine = -1;
    std::int64_t shownIndex = -1;

    // Progress bar, 0 while it is not shown.
    ce::HWND progressBar = nullptr;
    std::uint32_t progressStep = 1;
    std::uint32_t progressRange = 0;
    std::uint32_t progressAccumulator = 0;
    std::uint32_t progressPosition = 0;
};

extern MainWindowState mainState;
// The program's settings (part of MainWindowState).
inline Settings& settings = mainState.config.settings;

// The main window's procedure (class "WFMainWindow").
ce::LRESULT MainWindowProc(ce::HWND hwnd, ce::UINT msg, ce::WPARAM wParam, ce::LPARAM lParam);

// Looks for a running instance of the program; when there is one, brings it to the front, hands
// it the first command-line argument and returns true: this process then ends.
bool HandOffToRunningInstance();
// Starts the program: hands the command line to a running instance (false: this process
// ends, nothing was created), or registers the class, creates and shows the main window,
// sends MWM_START and loads the accelerators. False also when the window could not be made.
bool StartProgram(ce::HINSTANCE instance, int showCommand);
// The message loop's filter: the modeless find dialog first, then the accelerators. True when
// the message was taken and must not be translated or dispatched.
bool TakeProgramMessage(ce::MSG* msg);
// The message loop until WM_QUIT; returns its wParam.
int RunMessageLoop();
// Forgets everything the shell holds (after the device has stopped, or between tests).
void ResetShellState();

// Splits a command line with the device's quoting rules. One LocalAlloc block holds the array
// and the strings (free it with one LocalFree); null and *count 0 when there is no memory.
ce::WCHAR** SplitCommandLine(const ce::WCHAR* text, int* count);

// Path of a file beside the executable (module path up to its last '\\' or '/', then name).
// LocalAlloc'ed, the caller frees it; null when memory is short.
ce::WCHAR* ProgramFilePath(const ce::WCHAR* name);

// The desktop window's title: the current document's title (or "Untitled"), " *" when it is
// modified, and the program's name.
std::u16string DesktopTitle();
// Called with the new title whenever it changes (checked after each message of the loop).
using TitleHook = void (*)(const std::u16string& title);
void SetDesktopTitleHook(TitleHook hook);
void UpdateDesktopTitle();

// A request from outside to end the program (the desktop window's close button, a signal):
// WM_CLOSE goes to the main window, or, while a modal dialog runs, to that dialog first.
void RequestClose();

} // namespace wf
