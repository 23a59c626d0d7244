// Recent files and the documents remembered at exit (recent.rct): what the main window calls.
// The placeholder in recent_commands.cpp keeps no list and restores nothing.
#pragma once

#include "platform/types.h"

namespace wf {

// Enters a path in the recent list (open, command line, hand-off). 0 or an ErrorCode.
int AddRecent(const ce::WCHAR* path);
// MWM_START: reads recent.rct, reopens the remembered documents, selects the remembered current
// one and sets the word-wrap and autocorrection checks after it. True when entries were read.
bool RestoreRememberedDocuments();
// WM_INITMENUPOPUP of the "Недавние" submenu: rebuilds it with commands from firstCommand.
void RebuildRecentMenu(ce::HMENU submenu, ce::UINT firstCommand);
// Commands 350..350 + RecentNumber - 1.
void OpenRecentCommand(ce::UINT command);
// WM_CLOSE: collects the open documents while they are still open; forgets them when the exit
// is cancelled; writes recent.rct (0 or an ErrorCode) once the documents are closed.
void CollectDocumentsForRecent();
void DiscardCollectedDocuments();
int WriteRecentFile();
// WM_DESTROY: the list in memory is cleared.
void ClearRecent();

} // namespace wf
