// The main window's side of the recent files: the program's list with the settings' capacity,
// recent.rct read at start with the remembered documents reopened, the submenu, its commands, and
// the documents collected at exit and written with the list.
#include "shell/recent_commands.h"

#include "platform/kernel.h"
#include "platform/win.h"
#include "records/edm.h"
#include "resources/ids.h"
#include "shell/commands.h"
#include "shell/messages.h"
#include "shell/recent.h"
#include "shell/shell.h"

namespace wf {
namespace {

using namespace ce;

// The documents open at WM_CLOSE, kept until recent.rct is written or the exit is cancelled.
ActiveDocuments collected{nullptr, 0, -1};

} // namespace

int AddRecent(const WCHAR* path) {
    return AddRecent(&ProgramRecentList(), path, settings.UpdateRecentPositions != 0);
}

bool RestoreRememberedDocuments() {
    RecentList& list = ProgramRecentList();
    InitRecentList(&list, settings.RecentNumber);
    WCHAR* path = ProgramFilePath(u"recent.rct");
    ActiveDocuments documents = LoadRecentFile(&list, path, settings.ActiveList != 0);
    LocalFree(path);
    if (documents.count == 0) return false;
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, 1, 0);
    const RestoredDocuments restored = RestoreActiveDocuments(mainState.editor, documents);
    FreeActiveDocuments(&documents);
    if (restored.opened == 0) return false;
    CheckMenuCommand(res::CmdWordWrap, restored.wordWrap);
    CheckMenuCommand(res::CmdSmartInput, restored.smartInput);
    return true;
}

void RebuildRecentMenu(HMENU submenu, UINT firstCommand) {
    if (FillRecentMenu(submenu, &ProgramRecentList(), firstCommand) != 0) {
        ShowSystemError(GetLastError());
        ShowErrorCode(mainState.mainWindow, ErrExtendMenu);
    }
}

void OpenRecentCommand(UINT command) {
    const WCHAR* listed =
        RecentPathAt(&ProgramRecentList(), static_cast<int>(command - res::CmdRecentFirst));
    if (!listed) return; // "<Пусто>"
    WCHAR* path = _wcsdup(listed);
    if (!path) {
        ShowErrorCode(mainState.mainWindow, ErrNoMemory);
        return;
    }
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, 1, 0);
    FileRequest request{path, EncodingAuto};
    const int r = static_cast<int>(
        SendMessageW(mainState.editor, EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&request), 0));
    ShowErrorCode(mainState.mainWindow, r);
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, 0, 0);
    AddRecent(path);
    UpdateDocumentChecks();
    LocalFree(path);
}

void CollectDocumentsForRecent() {
    FreeActiveDocuments(&collected);
    collected = CollectActiveDocuments(mainState.editor, settings.ActiveList != 0);
}

void DiscardCollectedDocuments() {
    FreeActiveDocuments(&collected);
}

int WriteRecentFile() {
    WCHAR* path = ProgramFilePath(u"recent.rct");
    const int r = SaveRecentFile(&ProgramRecentList(), path, collected, settings.ActiveList != 0);
    LocalFree(path);
    FreeActiveDocuments(&collected);
    return r == 0 ? 0 : ErrSaveRecent;
}

void ClearRecent() {
    ClearRecent(&ProgramRecentList());
}

} // namespace wf
