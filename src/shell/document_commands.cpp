// Document commands. A save that fails is always shown and leaves the document as it was
// (modified, with its old title and path); a save prompt whose save did not happen stops the
// close or exit that asked it.
#include "shell/document_commands.h"

#include "records/edm.h"
#include "resources/ids.h"
#include "shell/commands.h"
#include "shell/config_link.h"
#include "shell/messages.h"
#include "shell/recent_commands.h"
#include "shell/shell.h"

#include "platform/win.h"

namespace wf {

using namespace ce;

namespace {

// Carries out the document commands by sending EDM_* messages to the editor window, with dialogs
// around them. A document is named by its index; a FileRequest carries a path and a coding, and a
// null path asks for a save to the document's own file. When the editor answers such a save with
// ErrNoArgument, SaveDocumentAs takes over. PromptSaveChanges comes before a close or reopen, and
// its PromptCancel ends that command. CloseDocument passes the refusal on through
// mainState.StopClosing, which CloseAllDocuments and the main window's close read.
constexpr DWORD kFileBufferUnits = 512;
constexpr WCHAR kUntitled[] = u"Untitled";

LRESULT Editor(UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return mainState.editor ? SendMessageW(mainState.editor, msg, w, l) : 0;
}

int CurrentDocument() {
    return static_cast<int>(Editor(EDM_GET_CURRENT_DOCUMENT));
}

void Progress(bool on) {
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, on ? 1 : 0, 0);
}

// File dialogs run with the taskbar shown; full screen comes back after them.
void LeaveFullScreen(bool fullScreen) {
    // The command is a toggle, so calls come in pairs around a dialog with the same flag: the
    // first leaves full screen, the second returns to it.
    if (fullScreen) SendMessageW(mainState.mainWindow, WM_COMMAND, res::CmdFullScreen, 0);
}

const WCHAR* TitleOf(int index) {
    // The editor writes a pointer to the title through wParam and answers 0 on success. The text
    // is neither copied nor freed here.
    WCHAR* title = nullptr;
    if (Editor(EDM_GET_TITLE, reinterpret_cast<WPARAM>(&title), index) != 0 || !title || !title[0])
        return kUntitled;
    return title;
}

OPENFILENAMEW FileDialog(WCHAR* buffer, DWORD filterIndex) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = 76;
    ofn.hwndOwner = mainState.mainWindow;
    ofn.hInstance = mainState.instance;
    ofn.lpstrFilter = settings.TypeStr;
    ofn.nFilterIndex = filterIndex;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = kFileBufferUnits;
    ofn.Flags = OFN_EXPLORER;
    return ofn;
}

std::int32_t Coding(std::int32_t choice, std::int32_t first) {
    // Turns a menu command number into a coding from 0 to 3 by its distance from the first command
    // of its group: with first 154, a choice of 156 gives 2, while 153 or 160 falls back to 0.
    const std::int32_t c = choice - first;
    return c >= 0 && c <= 3 ? c : 0;
}

// The file at path can be opened for reading now.
bool Readable(const WCHAR* path) {
    FILE* f = _wfopen(path, u"rb");
    if (!f) return false;
    fclose(f);
    return true;
}

} // namespace

int SaveDocumentAs(int index, bool fullScreen) {
    auto* buffer = static_cast<WCHAR*>(LocalAlloc(LPTR, kFileBufferUnits * sizeof(WCHAR)));
    if (!buffer) return ErrNoMemory;
    const WCHAR* title = TitleOf(index);
    // LPTR zeroed the block and at most 511 units are copied, so the proposed name stays
    // terminated even when the title is longer.
    for (DWORD i = 0; title[i] && i + 1 < kFileBufferUnits; ++i)
        buffer[i] = title[i];
    OPENFILENAMEW ofn = FileDialog(buffer, static_cast<DWORD>(settings.DefaultExt));
    // Choosing a file that exists replaces it only after the user agreed.
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    LeaveFullScreen(fullScreen);
    const BOOL accepted = GetSaveFileNameW(&ofn);
    LeaveFullScreen(fullScreen);
    int result = 1;
    if (accepted) {
        Progress(true);
        FileRequest request{buffer, Coding(settings.SaveCoding, res::CmdSaveDefault)};
        result = static_cast<int>(Editor(EDM_SAVE_FILE, reinterpret_cast<WPARAM>(&request), index));
        if (result != 0) {
            ShowErrorCode(mainState.mainWindow, result);
            // A code that has no text of its own is followed by the general save error.
            if (ErrorCodeText(result) == nullptr) ShowErrorCode(mainState.mainWindow, ErrSaveFile);
        } else {
            // The file is written by now, so a title that cannot be set is reported but the result
            // stays 0.
            const LRESULT t =
                Editor(EDM_SET_TITLE, reinterpret_cast<WPARAM>(FileNamePart(buffer)), index);
            if (t != 0) ShowErrorCode(mainState.mainWindow, static_cast<int>(t));
        }
        Progress(false);
    }
    LocalFree(buffer);
    return result;
}

int PromptSaveChanges(int index, bool fullScreen) {
    if (Editor(EDM_GET_MODIFIED, static_cast<WPARAM>(index)) != 1) return PromptNotSaved;
    WCHAR text[256];
    swprintf(text, 256, u"Сохранить изменения в \"%s\"?", TitleOf(index));
    const INT_PTR answer =
        ShowMessage(mainState.mainWindow, text, u"Предупреждение", MessageKindYesNoCancel);
    // The Prompt constants have the values of IDYES, IDNO and IDCANCEL, so the answer is compared
    // directly; anything but yes or no counts as cancel.
    if (answer != PromptSaved) return answer == PromptNotSaved ? PromptNotSaved : PromptCancel;
    Progress(true);
    FileRequest request{nullptr, EncodingAuto};
    int r = static_cast<int>(Editor(EDM_SAVE_FILE, reinterpret_cast<WPARAM>(&request), index));
    // SaveDocumentAs shows its own errors, so only the other failures are shown here. Its 1 for a
    // cancelled dialog ends as PromptCancel below.
    if (r == ErrNoArgument) {
        r = SaveDocumentAs(index, fullScreen);
    } else if (r != 0) {
        ShowErrorCode(mainState.mainWindow, ErrSaveFile);
    }
    Progress(false);
    return r == 0 ? PromptSaved : PromptCancel;
}

void OpenDocumentDialog(bool fullScreen) {
    // 0 means that no filter was picked yet. An accepted dialog stores its filter for the next
    // one; a cancelled dialog leaves it alone.
    if (mainState.openFilterIndex == 0)
        mainState.openFilterIndex = static_cast<DWORD>(settings.DefaultExt);
    auto* buffer = static_cast<WCHAR*>(LocalAlloc(LPTR, kFileBufferUnits * sizeof(WCHAR)));
    if (!buffer) return;
    OPENFILENAMEW ofn = FileDialog(buffer, mainState.openFilterIndex);
    LeaveFullScreen(fullScreen);
    const BOOL accepted = GetOpenFileNameW(&ofn);
    LeaveFullScreen(fullScreen);
    if (accepted) {
        mainState.openFilterIndex = ofn.nFilterIndex;
        Progress(true);
        FileRequest request{buffer, Coding(settings.OpenCoding, res::CmdOpenAuto)};
        ShowErrorCode(mainState.mainWindow,
                      static_cast<int>(Editor(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&request))));
        ShowErrorCode(mainState.mainWindow, AddRecent(buffer));
        Progress(false);
    }
    LocalFree(buffer);
}

void NewDocument() {
    WCHAR title[32];
    swprintf(title, 32, u"Untitled%i", mainState.UntitledCounter);
    ++mainState.UntitledCounter;
    Editor(EDM_NEW_DOCUMENT, reinterpret_cast<WPARAM>(title));
}

void ReopenDocument() {
    const int current = CurrentDocument();
    if (PromptSaveChanges(current, mainState.FullScreen) == PromptCancel) return;
    WCHAR path[kFileBufferUnits] = {};
    // Asked for after the prompt, because a save made there may have given the document its path.
    // A document without a path has nothing to reopen.
    const auto* own = reinterpret_cast<const WCHAR*>(Editor(EDM_GET_CURRENT_PATH));
    if (!own) return;
    const std::size_t length = wcslen(own);
    if (length + 1 > kFileBufferUnits) {
        ShowErrorCode(mainState.mainWindow, ErrOpenFile);
        return;
    }
    // Copied with its final zero before the close, since the pointer came from the editor and the
    // path is needed after the document is gone.
    for (std::size_t i = 0; i <= length; ++i)
        path[i] = own[i];
    // A file that can no longer be read keeps the document as it is.
    if (!Readable(path)) {
        ShowErrorCode(mainState.mainWindow, ErrOpenFile);
        return;
    }
    // The checks that can still keep the document must come before this; a failed open afterwards
    // only shows its error.
    Editor(EDM_CLOSE_DOCUMENT);
    Progress(true);
    FileRequest request{path, Coding(settings.OpenCoding, res::CmdOpenAuto)};
    const int r = static_cast<int>(Editor(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&request)));
    Progress(false);
    ShowErrorCode(mainState.mainWindow, r);
    UpdateDocumentChecks();
}

void SaveDocument() {
    const int current = CurrentDocument();
    Progress(true);
    FileRequest request{nullptr, Coding(settings.SaveCoding, res::CmdSaveDefault)};
    const int r =
        static_cast<int>(Editor(EDM_SAVE_FILE, reinterpret_cast<WPARAM>(&request), current));
    if (r == ErrNoArgument)
        SaveDocumentAs(current, mainState.FullScreen);
    else if (r != 0)
        ShowErrorCode(mainState.mainWindow, ErrSaveFile);
    Progress(false);
}

void CloseDocument() {
    if (PromptSaveChanges(CurrentDocument(), mainState.FullScreen) == PromptCancel) {
        mainState.StopClosing = 1;
        return;
    }
    Editor(EDM_CLOSE_DOCUMENT);
    UpdateDocumentChecks();
}

void CloseAllDocuments() {
    const LRESULT count = Editor(EDM_GET_DOCUMENT_COUNT);
    // Cleared first so that an earlier refused close does not stop this run. CloseDocument sets it
    // but does not clear it, and it keeps its value for OnClose after the loop.
    mainState.StopClosing = 0;
    for (LRESULT i = 0; i < count && !mainState.StopClosing; ++i)
        SendMessageW(mainState.mainWindow, WM_COMMAND, res::CmdClose, 0);
}

void SaveAllDocuments() {
    const LRESULT count = Editor(EDM_GET_DOCUMENT_COUNT);
    Progress(true);
    for (LRESULT i = 0; i < count; ++i) {
        if (Editor(EDM_GET_MODIFIED, static_cast<WPARAM>(i)) != 1) continue;
        // The automatic coding is used here, as in the save prompt; SaveDocument uses the one
        // chosen in the menu.
        FileRequest request{nullptr, EncodingAuto};
        const int r = static_cast<int>(
            Editor(EDM_SAVE_FILE, reinterpret_cast<WPARAM>(&request), static_cast<LPARAM>(i)));
        if (r == ErrNoArgument)
            SaveDocumentAs(static_cast<int>(i), mainState.FullScreen);
        else if (r != 0)
            ShowErrorCode(mainState.mainWindow, ErrSaveFile); // and on with the next one
    }
    Progress(false);
}

void FillDocumentMenu(HMENU menu) {
    const LRESULT count = Editor(EDM_GET_DOCUMENT_COUNT);
    // Deleting position 3 moves the later items up, so the same position is deleted until the call
    // fails with only the first three left.
    while (DeleteMenu(menu, 3, MF_BYPOSITION)) {
    }
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[256];
        const bool modified = Editor(EDM_GET_MODIFIED, static_cast<WPARAM>(i)) != 0;
        swprintf(text, 256, modified ? u"%s *" : u"%s", TitleOf(static_cast<int>(i)));
        // The command number carries the document's index, so the third document gets
        // CmdDocumentFirst + 2; the check mark below finds its item the same way.
        if (!AppendMenuW(menu, MF_STRING, res::CmdDocumentFirst + static_cast<UINT>(i), text)) {
            ShowSystemError(GetLastError());
            ShowErrorCode(mainState.mainWindow, ErrExtendMenu);
            return;
        }
    }
    CheckMenuItem(menu, res::CmdDocumentFirst + static_cast<UINT>(CurrentDocument()),
                  MF_BYCOMMAND | MF_CHECKED);
}

} // namespace wf
