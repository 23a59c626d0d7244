// The editor's context menu: Cut, Copy, Paste, Delete and Select all, shown by tap-and-hold.
#pragma once

#include "platform/types.h"

namespace wf {

// A menu holding one pop-up with the five commands; none when the menus cannot be made.
ce::HMENU CreateContextMenu();
// Shows editorState.contextMenu's pop-up at client point (x, y) of the editor, when the point
// lies within the current Document's client size. The command arrives as WM_COMMAND.
void ShowContextMenu(int x, int y);
// WM_INITMENUPOPUP: Cut and Copy enabled only with a Selection, Paste only with Unicode text on
// the clipboard; Delete and Select all are left as they are.
void EnableContextMenuItems(ce::HMENU popup);

} // namespace wf
