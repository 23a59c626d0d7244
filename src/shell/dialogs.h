// The shell's dialogs beyond the message boxes: find and replace (modeless), go to line,
// About and the settings sheet.
#pragma once

#include "platform/types.h"

namespace wf {

// Commands 116 and 117 while no find dialog is open: fills the FindRequest and creates the find
// (replace false) or replace dialog. Returns the dialog, which the shell keeps as its find dialog
// until MWM_FIND_NOTIFY says it closes; null when none was created.
ce::HWND OpenFindDialog(bool replace);
// Command 196: the go-to-line dialog.
void ShowGoToLineDialog();
// Command 120: the About dialog.
void ShowAboutDialog();
// Command 110: the settings sheet.
void ShowSettingsSheet();

} // namespace wf
