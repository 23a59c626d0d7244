// The main window's procedure: creation (menus, configuration, font, editor), start-up
// (remembered documents, the command-line file), close and destroy, activation, the input
// panel, the second instance's hand-off, and the shell's own MWM_* messages.
#include "editor/editor_api.h"
#include "records/edm.h"
#include "resources/ids.h"
#include "shell/commands.h"
#include "shell/config_link.h"
#include "shell/document_commands.h"
#include "shell/layout.h"
#include "shell/messages.h"
#include "shell/quick_insert_commands.h"
#include "shell/recent_commands.h"
#include "shell/shell.h"

#include "platform/win.h"

namespace wf {

using namespace ce;

namespace {

// Receives the main window's messages and ties the shell's parts to the editor's life. WM_CREATE
// builds the menus, settings, font and editor in that order; MWM_START then brings in the
// documents. WM_CLOSE closes the documents and writes the files, and WM_DESTROY releases what
// mainState holds. A failed creation leaves the window without an editor while the program ends,
// so messages go through this helper, which answers 0 when there is none. Bars are switched by
// MWM_STATUS_BAR and MWM_PROGRESS_BAR, which lay the window out again only if a bar came or went.
LRESULT Editor(UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return mainState.editor ? SendMessageW(mainState.editor, msg, w, l) : 0;
}

int LogPixelsY(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(hwnd, dc);
    // Falls back to 96 so that the configuration code is not handed a zero or negative resolution.
    return dpi > 0 ? dpi : 96;
}

// Failures while the window is made end the program once the message loop starts.
LRESULT QuitFromCreate() {
    PostQuitMessage(0);
    return 0;
}

void MakeQuickInsertMenu() {
    HMENU popup = CreatePopupMenu();
    WCHAR* path = ProgramFilePath(u"qinsert.txt");
    int last = -1;
    // A popup that could not be made takes the same failure path as a menu that could not be
    // filled.
    const int r =
        popup ? BuildQuickInsertMenu(popup, path, res::CmdQuickInsertFirst, &last) : ErrNoMemory;
    LocalFree(path);
    if (r == 0) {
        // From here mainState owns the popup, and OnDestroy destroys it. On failure it is
        // destroyed below instead and the command is greyed.
        mainState.quickInsertMenu = popup;
        mainState.lastQuickInsertCommand = last;
        return;
    }
    EnableMenuItem(mainState.fileMenu, res::CmdQuickInsert, MF_BYCOMMAND | MF_GRAYED);
    if (popup) DestroyMenu(popup);
    // ErrQuickInsertFile stays silent: the greyed command is its only sign.
    if (r != ErrQuickInsertFile) ShowErrorCode(mainState.mainWindow, r);
    mainState.quickInsertMenu = nullptr;
}

// Values the menus and the editor rely on, whatever the files said.
void KeepSettingsInRange() {
    // The two codings are later sent as command numbers, so a stray value would run some other
    // command: 120, for instance, would open the About dialog.
    if (settings.OpenCoding < 150 || settings.OpenCoding > 153) settings.OpenCoding = 150;
    if (settings.SaveCoding < 154 || settings.SaveCoding > 157) settings.SaveCoding = 154;
    if (settings.RecentNumber < 1 || settings.RecentNumber > 35) settings.RecentNumber = 10;
    // OnCreate measures this text with wcslen, so it must end inside its array whatever was
    // loaded.
    settings.BreakSymbols[63] = 0;
    // The file dialogs take this text as their filter list, which ends with two zeros in a row.
    settings.TypeStr[254] = settings.TypeStr[255] = 0;
}

LRESULT OnCreate(HWND hwnd) {
    // Stored before anything else, because the helpers called from here use mainState.mainWindow
    // while the window is still being created.
    mainState.mainWindow = hwnd;
    const DWORD length = GetModuleFileNameW(nullptr, mainState.modulePath, ModulePathSize);
    // A path that does not fit is cut rather than refused, so a length at the buffer's limit
    // counts as failure, just as 0 does.
    if (length == 0 || length >= static_cast<DWORD>(ModulePathSize) - 1) {
        // Paths are built from this one; a cut path would put every file somewhere else.
        ShowMessage(hwnd, u"Путь к папке программы длиннее 511 символов", u"Ошибка", MessageKindOk);
        return QuitFromCreate();
    }

    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // The bar heights and the width of the status bar's numbers come from these two values, so
    // they are needed before the first bar is laid out.
    mainState.systemCharWidth = tm.tmAveCharWidth;
    mainState.systemCharHeight = tm.tmHeight;

    if (!CreateMenuBar(hwnd)) return QuitFromCreate();
    mainState.fileMenu = MenuBarSubmenu(hwnd, res::BtnFile);
    if (mainState.fileMenu) {
        mainState.recentSubmenu = GetSubMenu(mainState.fileMenu, res::PosRecent);
        mainState.editSubmenu = GetSubMenu(mainState.fileMenu, res::PosEdit);
    }
    if (HMENU menu = MenuBarSubmenu(hwnd, res::BtnMenu))
        mainState.documentsSubmenu = GetSubMenu(menu, res::PosDocuments);

    // Needs mainState.fileMenu, since a failure greys an item in it.
    MakeQuickInsertMenu();

    const int dpi = LogPixelsY(hwnd);
    ViewSettings view{};
    // On failure the defaults apply and both files are marked for writing.
    LoadConfiguration(mainState.modulePath, dpi, mainState.config, view);
    KeepSettingsInRange();

    view.font = CreateFontIndirectW(&mainState.config.font);
    if (!view.font) {
        // font.ini names a face the platform cannot make: the default font instead, written
        // back at exit, rather than no program at all.
        Configuration defaults{};
        ViewSettings unused{};
        ApplyDefaults(dpi, defaults, unused);
        mainState.config.font = defaults.font;
        mainState.config.dirty |= DirtyFontIni;
        view.font = CreateFontIndirectW(&mainState.config.font);
    }
    if (!view.font) {
        ShowErrorCode(hwnd, ErrApplyFont);
        return QuitFromCreate();
    }
    mainState.editorFont = view.font;

    // Sent as commands, so the loaded choice takes the same path as one made in the menu. This
    // must follow KeepSettingsInRange.
    SendMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(settings.OpenCoding), 0);
    SendMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(settings.SaveCoding), 0);

    const int registered = RegisterEditorClass(mainState.instance, view.backgroundColor);
    if (registered != 0) {
        ShowErrorCode(hwnd, registered);
        return QuitFromCreate();
    }
    RECT client;
    GetClientRect(hwnd, &client);
    mainState.editor =
        CreateEditorWindow(mainState.instance, hwnd, 0, 0, client.right, client.bottom);
    if (!mainState.editor) {
        // No editor took the font over, so it is deleted here; once the editor exists, the editor
        // deletes it.
        DeleteObject(view.font);
        mainState.editorFont = nullptr;
        ShowErrorCode(hwnd, ErrNoMemory);
        return QuitFromCreate();
    }
    view.mask = 0x1FF;
    Editor(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&view));
    Editor(EDM_SET_WRAP_OPTIONS, settings.WordWrapType, settings.HideSpaceSymbols);
    Editor(EDM_SET_BREAK_SYMBOLS, reinterpret_cast<WPARAM>(settings.BreakSymbols),
           static_cast<LPARAM>(wcslen(settings.BreakSymbols)));
    Editor(EDM_SET_FILE_OPTIONS, FileOptionsOf(settings));
    // Without the setting the editor gets no callbacks. With it they may still run while no bar
    // exists, and then they return at once.
    if (settings.ProgressBar)
        Editor(EDM_SET_PROGRESS_CALLBACKS, reinterpret_cast<WPARAM>(&ProgressBeginCallback),
               reinterpret_cast<LPARAM>(&ProgressStepCallback));
    // Comes after the editor is made, because showing the bar asks it for the caret position and
    // registers the caret callback.
    if (settings.StatBar) SendMessageW(hwnd, MWM_STATUS_BAR, settings.StatBar, 0);
    return 0;
}

void ApplyStartFlags() {
    // Word wrap and smart input go to the editor and to the menu's check marks together, so that
    // both show the same state.
    Editor(EDM_SET_WORD_WRAP, settings.WordWrap);
    Editor(EDM_SET_SMART_INPUT, settings.SmartInput);
    CheckMenuCommand(res::CmdWordWrap, settings.WordWrap != 0);
    CheckMenuCommand(res::CmdSmartInput, settings.SmartInput != 0);
}

LRESULT OnStart(HWND hwnd) {
    if (!mainState.editor) return 0; // the window was not completed; the program is ending
    const WCHAR* commandLine = GetCommandLineW();
    // Restored first, so that a file from the command line is opened after the remembered
    // documents.
    const bool restored = RestoreRememberedDocuments();
    int count = 0;
    WCHAR** args = SplitCommandLine(commandLine, &count);
    SHDoneButton(hwnd, SHDB_SHOW);
    // The first argument is taken as the file to open; later ones are ignored.
    const bool opened = count > 0 && args[0][0] != 0;
    if (opened) {
        SendMessageW(hwnd, MWM_PROGRESS_BAR, 1, 0);
        FileRequest request{args[0], EncodingAuto};
        Editor(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&request));
        ShowErrorCode(hwnd, AddRecent(args[0]));
    }
    // The request and AddRecent use text inside this block, so it is freed only after both.
    if (args) LocalFree(args);
    // The start settings are skipped only when remembered documents came back and no file was
    // opened on top of them.
    if (!restored || opened) ApplyStartFlags();
    SendMessageW(hwnd, MWM_PROGRESS_BAR, 0, 0);
    return 0;
}

LRESULT OnClose(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The documents must be collected while they are still open. If the user refuses a close, the
    // collection is dropped and the window stays.
    CollectDocumentsForRecent();
    SendMessageW(hwnd, WM_COMMAND, res::CmdCloseAll, 0);
    if (mainState.StopClosing) {
        DiscardCollectedDocuments();
        return 0;
    }
    // Runs after the documents are closed but while the editor still exists, since its handle is
    // passed along. A failed write is shown and does not stop the exit.
    if (!SaveConfiguration(mainState.modulePath, mainState.editor, LogPixelsY(hwnd),
                           mainState.config))
        ShowErrorCode(hwnd, ErrSaveSettings);
    const int recent = WriteRecentFile();
    if (recent != 0) ShowErrorCode(hwnd, recent);
    // The default handling of WM_CLOSE destroys the window, which leads to OnDestroy.
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnDestroy(HWND hwnd) {
    ClearRecent();
    if (mainState.editor) {
        DestroyEditorWindow(); // the editor deletes the font it holds
        // Cleared at once, so that messages sent during the rest of the teardown find no editor.
        mainState.editor = nullptr;
        mainState.editorFont = nullptr;
    }
    DestroyStatusBar();
    DestroyProgressBar();
    FreeQuickInsertItems();
    if (mainState.quickInsertMenu) DestroyMenu(mainState.quickInsertMenu);
    mainState.quickInsertMenu = nullptr;
    if (HWND bar = SHFindMenuBar(hwnd)) DestroyWindow(bar);
    // The taskbar belongs to the whole system, so it is shown again before the program ends.
    if (mainState.FullScreen) SHFullScreen(hwnd, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
    PostQuitMessage(0);
    return 0;
}

LRESULT OnCopyData(HWND hwnd, const COPYDATASTRUCT* data) {
    // The window comes forward even when the data holds no usable path.
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    if (!data || data->dwData != 0) return 1;
    // The path must end inside the data that came with it, and must not be empty.
    const auto* path = static_cast<const WCHAR*>(data->lpData);
    // A path of 5 characters with its zero is 12 bytes, so 6 units; the loop stops at 5 and the
    // path is accepted. Without the zero it is 10 bytes, n reaches 5 units, and the data is
    // refused.
    const DWORD units = data->cbData / 2;
    DWORD n = 0;
    while (path && n < units && path[n])
        ++n;
    if (!path || n == 0 || n == units) return 1;
    SendMessageW(hwnd, MWM_PROGRESS_BAR, 1, 0);
    FileRequest request{path, EncodingAuto};
    ShowErrorCode(hwnd,
                  static_cast<int>(Editor(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&request))));
    ShowErrorCode(hwnd, AddRecent(path));
    SendMessageW(hwnd, MWM_PROGRESS_BAR, 0, 0);
    return 1;
}

LRESULT OnStatusBar(WPARAM wParam, LPARAM lParam) {
    // With lParam 0, wParam shows or hides the bar. Otherwise the bar stays as it is and wParam is
    // the new caret position mode.
    if (lParam == 0) {
        if (wParam) {
            if (!CreateStatusBar()) return 0;
            // Fills the numbers now, since the callback set next has not reported anything yet.
            ShowCaretPositionInStatusBar(settings.CaretPos);
            Editor(EDM_SET_CARET_CALLBACK, reinterpret_cast<WPARAM>(&UpdateStatusBar),
                   settings.CaretPos);
        } else {
            if (!DestroyStatusBar()) return 0;
            Editor(EDM_SET_CARET_CALLBACK, 0, 0);
        }
        RelayoutMainWindow(false);
        return 0;
    }
    if (!settings.StatBar) return 0;
    ShowCaretPositionInStatusBar(static_cast<int>(wParam));
    Editor(EDM_SET_CARET_CALLBACK, reinterpret_cast<WPARAM>(&UpdateStatusBar), wParam);
    return 0;
}

LRESULT OnProgressBar(WPARAM wParam) {
    if (!settings.ProgressBar) return 0;
    // Progress requests may nest, as when a save goes on to SaveDocumentAs: the second request to
    // show finds the bar and the second to hide finds none, and neither causes a layout.
    const bool changed = wParam ? CreateProgressBar() : DestroyProgressBar();
    if (changed) RelayoutMainWindow(false);
    return 0;
}

LRESULT OnFindNotify(HWND hwnd, FindRequest* request) {
    if (!request) return 0;
    if (request->flags & FIND_CLOSING) {
        // Forgets the dialog that is closing, so its handle is not used again.
        mainState.findDialog = nullptr;
        return 0;
    }
    std::int32_t replaced = 0;
    const int r = static_cast<int>(Editor(EDM_FIND_REPLACE, reinterpret_cast<WPARAM>(request),
                                          reinterpret_cast<LPARAM>(&replaced)));
    // The total is shown whatever the result was, so replacing all without a match reports 0
    // instead of the not-found message.
    if (request->flags & FIND_REPLACE_ALL) {
        WCHAR text[64];
        swprintf(text, 64, u"Всего заменено: %i", replaced);
        ShowMessage(hwnd, text, u"Информация", MessageKindOk);
    } else if (r == ErrNotFound) {
        ShowMessage(hwnd, u"Текст не найден", u"Предупреждение", MessageKindOk);
    } else if (r != 0) {
        ShowErrorCode(hwnd, r);
    }
    return 0;
}

} // namespace

LRESULT MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return OnCreate(hwnd);
    case WM_DESTROY:
        return OnDestroy(hwnd);
    case WM_SIZE:
        RelayoutMainWindow(false);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            RepaintStatusBar();
            return 0;
        }
        if (mainState.editor) SetFocus(mainState.editor);
        RepaintStatusBar();
        // Full screen is asked for again on activation, as the taskbar may have come back while
        // another window was active.
        if (mainState.FullScreen) SHFullScreen(hwnd, SHFS_HIDETASKBAR | SHFS_HIDESTARTICON);
        if (!FitToWorkArea(mainState.FullScreen)) RelayoutMainWindow(false);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The window draws nothing itself, but the update region must be validated or WM_PAINT
        // would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        return OnClose(hwnd, msg, wParam, lParam);
    case WM_SETTINGCHANGE:
        // Only a change of the input panel matters here; other setting changes are ignored.
        if (wParam != SPI_SETSIPINFO) return 0;
        // Stays on through the whole layout. If the window is resized, WM_SIZE runs
        // RelayoutMainWindow inside FitToWorkArea, so that case is covered too.
        Editor(EDM_SET_PARTIAL_REPAINT, 1);
        if (!FitToWorkArea(mainState.FullScreen)) RelayoutMainWindow(true);
        Editor(EDM_SET_PARTIAL_REPAINT, 0);
        return 0;
    case WM_COPYDATA:
        return OnCopyData(hwnd, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_COMMAND:
        OnCommand(hwnd, wParam);
        return 0;
    case WM_INITMENUPOPUP: {
        HMENU menu = reinterpret_cast<HMENU>(wParam);
        UpdateEditMenu(menu);
        // Menus are brought up to date as they open. Reopen is greyed without a path, matching
        // ReopenDocument, which would do nothing then.
        if (menu && menu == mainState.fileMenu)
            EnableMenuItem(menu, res::CmdReopen,
                           MF_BYCOMMAND | (Editor(EDM_GET_CURRENT_PATH) ? MF_ENABLED : MF_GRAYED));
        if (menu && menu == mainState.recentSubmenu) RebuildRecentMenu(menu, res::CmdRecentFirst);
        if (menu && menu == mainState.documentsSubmenu) FillDocumentMenu(menu);
        return 0;
    }
    case MWM_START:
        return OnStart(hwnd);
    case MWM_STATUS_BAR:
        return OnStatusBar(wParam, lParam);
    case MWM_PROGRESS_BAR:
        return OnProgressBar(wParam);
    case MWM_FIND_NOTIFY:
        return OnFindNotify(hwnd, reinterpret_cast<FindRequest*>(lParam));
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

} // namespace wf
