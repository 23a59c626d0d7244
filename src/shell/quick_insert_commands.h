// The quick-insert menu built from qinsert.txt: what the main window calls.
// The placeholder in quick_insert_commands.cpp builds no menu (as for a missing file).
#pragma once

#include "platform/types.h"

namespace wf {

// Builds the items of qinsert.txt (path) into popup with commands from firstCommand; the last
// command used goes to *lastCommand. 0 or an ErrorCode (ErrQuickInsertFile: the file could not be
// opened).
int BuildQuickInsertMenu(ce::HMENU popup, const ce::WCHAR* path, ce::UINT firstCommand,
                         int* lastCommand);
// Commands 400..the last quick-insert command: inserts that item's text.
void InsertQuickText(ce::UINT command);
// WM_DESTROY: frees the items' texts.
void FreeQuickInsertItems();

} // namespace wf
