// The main window's screen: fitting it to the work area, full-screen mode, and the client area
// shared by the editor, the status bar (caret line and index) and the progress bar.
#pragma once

#include "platform/types.h"

#include <cstdint>

namespace wf {

// Moves the main window to the work area (from the screen's top in full screen) above the menu
// bar; true when it moved (a WM_SIZE follows).
bool FitToWorkArea(bool fullScreen);
// Lays out the editor and the bars in the client area; afterInputPanel: the input panel changed.
void RelayoutMainWindow(bool afterInputPanel);
// Command 195.
void ToggleFullScreen();

bool CreateStatusBar();
bool DestroyStatusBar();
void RepaintStatusBar();
void LayoutStatusBar(const ce::RECT& r);
// The caret callback: column (offset in the line) first, then the line.
void UpdateStatusBar(std::int32_t index, std::int32_t line);
// Shows the current document's caret position in the bar, by the given CaretPos mode.
void ShowCaretPositionInStatusBar(int caretPos);

bool CreateProgressBar();
bool DestroyProgressBar();
void LayoutProgressBar(const ce::RECT& r);
void ProgressBeginCallback(std::uint32_t total);
void ProgressStepCallback(std::uint32_t units, std::int32_t finish);

// Height of the status bar and of the progress bar from the system font.
int StatusBarHeight();
int ProgressBarHeight();

} // namespace wf
