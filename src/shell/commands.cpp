// Menu bar, menus and command routing of the main window.
#include "shell/commands.h"

#include "records/edm.h"
#include "resources/ids.h"
#include "shell/config_link.h"
#include "shell/dialogs.h"
#include "shell/document_commands.h"
#include "shell/layout.h"
#include "shell/messages.h"
#include "shell/quick_insert_commands.h"
#include "shell/recent_commands.h"
#include "shell/shell.h"

#include "platform/win.h"

#include <array>

namespace wf {

using namespace ce;

namespace {

// The captions of the items appended to "Правка" are kept scrambled in the program's data and
// unscrambled in place once, when the menu is first built.
constexpr int kCaptionCount = 8;
// Room for one caption with its terminator. UnscrambleCaption writes a zero behind the last unit,
// so a caption may have at most 19 units; the longest now, "Выделить всё", has 12.
constexpr int kCaptionUnits = 20;
constexpr WCHAR kCaptionKey[8] = {u'W', u'r', u'e', u'n', u'f', u'o', u'l', u'd'};

// The lengths are stored because scrambled text has no usable terminator: a unit equal to its key
// unit becomes zero in the middle of a caption.
struct ScrambledCaptions {
    WCHAR units[kCaptionCount][kCaptionUnits];
    std::int32_t lengths[kCaptionCount];
    WCHAR key[8];
};

// Runs at compile time, so the program's data holds the scrambled units from the start. Each unit
// is XORed with the key unit at its index modulo 8: "К" (0x041A) at index 0 with "W" (0x0057)
// gives 0x044D. A caption longer than a row would not compile.
consteval ScrambledCaptions Scramble(const std::array<const char16_t*, kCaptionCount>& plain) {
    ScrambledCaptions s{};
    for (int c = 0; c < kCaptionCount; ++c) {
        int n = 0;
        for (; plain[c][n]; ++n)
            s.units[c][n] = static_cast<WCHAR>(plain[c][n] ^ kCaptionKey[n % 8]);
        s.lengths[c] = n;
    }
    for (int i = 0; i < 8; ++i)
        s.key[i] = kCaptionKey[i];
    return s;
}

// The order must be that of the nonzero entries in kEditItems, because CreateMenuBar pairs the two
// lists by position. The data is writable, since the captions are unscrambled in place.
constinit ScrambledCaptions g_captions =
    Scramble({u"Копировать", u"Вставить", u"Удалить", u"Выделить всё", u"Найти...", u"Заменить...",
              u"Отменить", u"Повторить"});
// XOR undoes itself, so a second pass would scramble the captions again. This flag keeps a
// repeated CreateMenuBar from doing that.
bool g_captionsPlain = false;

// Zero stands for a separator and takes no caption. The other entries must number kCaptionCount,
// now eight.
constexpr UINT kEditItems[] = {res::CmdCopy,
                               res::CmdPaste,
                               res::CmdDelete,
                               0,
                               res::CmdSelectAll,
                               0,
                               res::CmdFind,
                               res::CmdReplace,
                               0,
                               res::CmdUndo,
                               res::CmdRedo};

// The system allocates the text, so it is released with LocalFree. If no text can be made for the
// error code, the box is shown empty.
void ShowLastErrorBox() {
    WCHAR* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                   GetLastError(), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    MessageBoxW(mainState.mainWindow, text ? text : u"", u"Error", MB_OK);
    if (text) LocalFree(text);
}

// Without an editor window the answer is 0, which callers read as an ordinary reply: document 0,
// no selection, flag off.
LRESULT Editor(UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return mainState.editor ? SendMessageW(mainState.editor, msg, w, l) : 0;
}

LRESULT CurrentDocument() {
    return Editor(EDM_GET_CURRENT_DOCUMENT);
}

void EnableCommand(HMENU menu, UINT command, bool enabled) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Flips a flag of the current document and sets the menu check to the new state. Only an answer of
// 1 counts as on, so any other reply switches the flag on.
void ToggleDocumentFlag(UINT get, UINT set, UINT command) {
    const bool on = Editor(get, static_cast<WPARAM>(CurrentDocument())) == 1;
    Editor(set, on ? 0 : 1);
    CheckMenuCommand(command, !on);
}

void GoToLineStartOf(bool last) {
    const bool real = settings.CaretPos == 1;
    std::int32_t line = 0;
    if (last) {
        DocumentInfo info{};
        info.mask = real ? InfoRealLineCount : InfoDisplayLineCount;
        Editor(EDM_GET_DOCUMENT_INFO, reinterpret_cast<WPARAM>(&info),
               static_cast<LPARAM>(CurrentDocument()));
        const std::uint32_t count = real ? info.realLineCount : info.displayLineCount;
        line = count > 0 ? static_cast<std::int32_t>(count - 1) : 0;
    }
    DocumentPosition p{};
    if (real)
        p.realLine = line;
    else
        p.displayLine = line;
    Editor(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p),
           real ? PositionByRealLine : PositionByDisplayLine);
    Editor(EDM_SHOW_CARET);
}

// The menu checks are refreshed after a failed selection too, so they follow whichever document is
// current afterwards.
void SelectDocument(LRESULT index) {
    const LRESULT r = Editor(EDM_SELECT_DOCUMENT, static_cast<WPARAM>(index));
    if (r != 0) ShowErrorCode(mainState.mainWindow, static_cast<int>(r));
    UpdateDocumentChecks();
}

void OkButton(HWND hwnd) {
    switch (settings.OkButton) {
    case 0:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    case 1:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case 2:
        SendMessageW(hwnd, WM_COMMAND, res::CmdClose, 0);
        break;
    // Closes the window when the one open document has no path and no changes, since nothing is
    // left to keep. In other cases it closes just the document, by the same command as the menu.
    case 3:
        if (Editor(EDM_GET_DOCUMENT_COUNT) == 1 && Editor(EDM_GET_CURRENT_PATH) == 0 &&
            Editor(EDM_GET_MODIFIED, 0) == 0)
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        else
            SendMessageW(hwnd, WM_COMMAND, res::CmdClose, 0);
        break;
    default:
        break;
    }
}

// The setting holds the menu command number itself, so the old value says which item to uncheck.
// That must happen before the value is overwritten. Choosing the same item again unchecks and
// rechecks it.
void ChooseCoding(std::int32_t* choice, UINT command) {
    CheckMenuCommand(static_cast<UINT>(*choice), false);
    *choice = static_cast<std::int32_t>(command);
    CheckMenuCommand(command, true);
}

} // namespace

// The caller must own length + 1 units, since the terminator goes behind the last one. Calling it
// twice on the same text scrambles it again.
WCHAR* UnscrambleCaption(WCHAR* units, int length) {
    for (int i = 0; i < length; ++i)
        units[i] = static_cast<WCHAR>(units[i] ^ g_captions.key[i % 8]);
    units[length] = 0;
    return units;
}

HMENU MenuBarSubmenu(HWND window, UINT button) {
    HWND bar = SHFindMenuBar(window);
    HMENU menu =
        bar ? reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, button)) : nullptr;
    if (!menu) ShowLastErrorBox();
    return menu;
}

bool CreateMenuBar(HWND mainWindow) {
    SHMENUBARINFO mb{};
    mb.cbSize = SHMENUBARINFO_DEVICE_SIZE;
    mb.hwndParent = mainWindow;
    mb.nToolBarId = res::MenuBarMain;
    mb.hInstRes = mainState.instance;
    if (!SHCreateMenuBar(&mb)) {
        ShowLastErrorBox();
        return false;
    }
    HMENU file = MenuBarSubmenu(mainWindow, res::BtnFile);
    HMENU edit = file ? GetSubMenu(file, res::PosEdit) : nullptr;
    if (!edit) return false;
    if (!g_captionsPlain) {
        for (int c = 0; c < kCaptionCount; ++c)
            UnscrambleCaption(g_captions.units[c], g_captions.lengths[c]);
        g_captionsPlain = true;
    }
    // Advances for commands but not for separators, which keeps the captions in step with
    // kEditItems.
    int caption = 0;
    for (UINT command : kEditItems) {
        if (command == 0)
            AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(edit, MF_STRING, command, g_captions.units[caption++]);
    }
    return true;
}

// Codes 0 to 3 are corners of the client area: bit 0 picks the right edge, bit 1 the bottom, so 3
// is the bottom right. Codes 5 to 7 are screen corners, and other positive codes give the screen's
// top left. Negative codes carry a point.
POINT PlacementPoint(int code) {
    POINT p{0, 0};
    if (code < 0) {
        // The negated code holds x in its low 16 bits and y in its high 16 bits: -3276900 becomes
        // 3276900 = 50 * 65536 + 100, the point (100, 50). Negating as unsigned keeps the smallest
        // int from overflowing.
        const unsigned v = 0u - static_cast<unsigned>(code);
        return {static_cast<LONG>(v & 0xFFFF), static_cast<LONG>(v >> 16)};
    }
    if (code <= 3) {
        RECT client;
        GetClientRect(mainState.mainWindow, &client);
        p = {(code & 1) ? client.right : 0, (code & 2) ? client.bottom : 0};
        ClientToScreen(mainState.mainWindow, &p);
        return p;
    }
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    switch (code) {
    case 5:
        return {w, 0};
    case 6:
        return {0, h};
    case 7:
        return {w, h};
    default:
        return {0, 0};
    }
}

// The menu stays the caller's. A null menu is ignored, so a popup that was not built simply does
// not open.
void ShowPopupAt(HMENU menu, int placementCode) {
    if (!menu) return;
    const POINT p = PlacementPoint(placementCode);
    if (!TrackPopupMenuEx(menu, 0, p.x, p.y, mainState.mainWindow, nullptr))
        ShowSystemError(GetLastError());
}

void UpdateEditMenu(HMENU menu) {
    if (!menu || menu != mainState.editSubmenu) return;
    // A negative answer is an error: it is reported here, and the callers below then leave the
    // items concerned as they were.
    auto ask = [&](UINT msg) -> LRESULT {
        const LRESULT r = Editor(msg, static_cast<WPARAM>(CurrentDocument()));
        if (r < 0) ShowMessage(mainState.mainWindow, u"Ошибка", u"Ошибка", MessageKindOk);
        return r;
    };
    const LRESULT selection = ask(EDM_HAS_SELECTION);
    if (selection >= 0) {
        EnableCommand(menu, res::CmdCopy, selection != 0);
        EnableCommand(menu, res::CmdCut, selection != 0);
    }
    const LRESULT undo = ask(EDM_CAN_UNDO);
    if (undo >= 0) EnableCommand(menu, res::CmdUndo, undo != 0);
    const LRESULT redo = ask(EDM_CAN_REDO);
    if (redo >= 0) EnableCommand(menu, res::CmdRedo, redo != 0);
    EnableCommand(menu, res::CmdPaste, IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// Fetches the drop-down anew each time, so a missing menu bar brings up the error box of
// MenuBarSubmenu on each call.
void CheckMenuCommand(UINT command, bool checked) {
    HMENU menu = MenuBarSubmenu(mainState.mainWindow, res::BtnMenu);
    if (menu) CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void UpdateDocumentChecks() {
    CheckMenuCommand(res::CmdWordWrap,
                     Editor(EDM_GET_WORD_WRAP, static_cast<WPARAM>(CurrentDocument())) == 1);
    CheckMenuCommand(res::CmdSmartInput,
                     Editor(EDM_GET_SMART_INPUT, static_cast<WPARAM>(CurrentDocument())) == 1);
}

// The number ranges for documents, quick inserts and recent files are tested before the switch, so
// a number inside an active range does not reach a case below.
void OnCommand(HWND hwnd, WPARAM wParam) {
    const UINT command = LOWORD(wParam);
    if (command >= res::CmdDocumentFirst && command <= res::CmdDocumentLast) {
        SelectDocument(command - res::CmdDocumentFirst);
        return;
    }
    // The upper end is the last command number recorded in mainState; a value below 1 turns the
    // whole range off.
    if (mainState.lastQuickInsertCommand >= 1 && command >= res::CmdQuickInsertFirst &&
        static_cast<int>(command) <= mainState.lastQuickInsertCommand) {
        InsertQuickText(command);
        return;
    }
    // RecentNumber sets the length of the range: 10 accepts CmdRecentFirst to CmdRecentFirst + 9,
    // and 0 or less accepts nothing. The sum is taken in 64 bits so that a large setting cannot
    // overflow it.
    if (command >= res::CmdRecentFirst &&
        static_cast<std::int64_t>(command) <
            static_cast<std::int64_t>(res::CmdRecentFirst) + settings.RecentNumber) {
        OpenRecentCommand(command);
        return;
    }
    switch (command) {
    case res::CmdOkButton:
        OkButton(hwnd);
        break;
    case res::CmdNothing:
        break;
    case res::CmdNew:
        NewDocument();
        break;
    case res::CmdOpen:
        OpenDocumentDialog(mainState.FullScreen);
        break;
    case res::CmdReopen:
        ReopenDocument();
        break;
    case res::CmdSave:
        SaveDocument();
        break;
    case res::CmdSaveAs:
        SaveDocumentAs(static_cast<int>(CurrentDocument()), mainState.FullScreen);
        break;
    case res::CmdClose:
        CloseDocument();
        break;
    case res::CmdExit:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    case res::CmdWordWrap:
        ToggleDocumentFlag(EDM_GET_WORD_WRAP, EDM_SET_WORD_WRAP, res::CmdWordWrap);
        break;
    case res::CmdSettings:
        ShowSettingsSheet();
        break;
    case res::CmdCut:
        Editor(EDM_CUT);
        break;
    case res::CmdCopy:
        Editor(EDM_COPY);
        break;
    case res::CmdPaste:
        Editor(EDM_PASTE);
        break;
    case res::CmdDelete:
        Editor(EDM_DELETE);
        break;
    case res::CmdSelectAll:
        Editor(EDM_SELECT_ALL);
        break;
    case res::CmdFind:
    case res::CmdReplace:
        // Find and replace share one request, so just one of the dialogs may be open. While
        // findDialog is set, both commands do nothing.
        if (!mainState.findDialog)
            mainState.findDialog = OpenFindDialog(command == res::CmdReplace);
        break;
    case res::CmdUndo:
        Editor(EDM_UNDO);
        break;
    case res::CmdRedo:
        Editor(EDM_REDO);
        break;
    case res::CmdAbout:
        ShowAboutDialog();
        break;
    // These four commands pick the coding for opening, the next four the one for saving.
    // ChooseCoding stores the command number as the setting, so renumbering the items changes what
    // the settings mean.
    case 150:
    case 151:
    case 152:
    case 153:
        ChooseCoding(&settings.OpenCoding, command);
        break;
    case 154:
    case 155:
    case 156:
    case 157:
        ChooseCoding(&settings.SaveCoding, command);
        break;
    case res::CmdBom: {
        const bool on = Editor(EDM_GET_SAVE_BOM) != 0;
        Editor(EDM_SET_SAVE_BOM, on ? 0 : 1);
        CheckMenuCommand(res::CmdBom, !on);
        break;
    }
    case res::CmdSmartInput:
        ToggleDocumentFlag(EDM_GET_SMART_INPUT, EDM_SET_SMART_INPUT, res::CmdSmartInput);
        break;
    case res::CmdFullScreen:
        ToggleFullScreen();
        break;
    case res::CmdGoToLine:
        ShowGoToLineDialog();
        break;
    case res::CmdGoToStart:
        GoToLineStartOf(false);
        break;
    case res::CmdGoToEnd:
        GoToLineStartOf(true);
        break;
    case res::CmdNextDocument: {
        const LRESULT count = Editor(EDM_GET_DOCUMENT_COUNT);
        // Wraps from the last document to the first: with 3 open, index 2 leads to (2 + 1) % 3 =
        // 0. The test for two or more also keeps a count of 0 out of the division.
        if (count >= 2) SelectDocument((CurrentDocument() + 1) % count);
        break;
    }
    case res::CmdDocumentsPopup: {
        HMENU loaded = LoadMenuW(mainState.instance, MAKEINTRESOURCEW(res::MenuDocuments));
        HMENU popup = loaded ? GetSubMenu(loaded, 0) : nullptr;
        if (popup) {
            FillDocumentMenu(popup);
            ShowPopupAt(popup, settings.DocMenuPos);
        }
        // Destroying the loaded menu destroys its submenu as well, so it waits until the popup has
        // been shown, and the popup needs no call of its own.
        if (loaded) DestroyMenu(loaded);
        break;
    }
    case res::CmdQuickInsert:
        ShowPopupAt(mainState.quickInsertMenu, settings.QinsertMenuPos);
        break;
    case res::CmdCloseAll:
        CloseAllDocuments();
        break;
    case res::CmdSaveAll:
        SaveAllDocuments();
        break;
    default:
        break;
    }
}

} // namespace wf
