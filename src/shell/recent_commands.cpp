// Placeholder for the recent files: no list is kept, nothing is restored or written.
#include "shell/recent_commands.h"

namespace wf {

int AddRecent(const ce::WCHAR*) {
    return 0;
}
bool RestoreRememberedDocuments() {
    return false;
}
void RebuildRecentMenu(ce::HMENU, ce::UINT) {}
void OpenRecentCommand(ce::UINT) {}
void CollectDocumentsForRecent() {}
void DiscardCollectedDocuments() {}
int WriteRecentFile() {
    return 0;
}
void ClearRecent() {}

} // namespace wf
