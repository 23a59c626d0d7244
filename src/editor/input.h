// The input dispatcher of the editor window: keys, characters with the Ctrl shortcuts, stylus
// taps, drags, double taps and tap-and-hold, the scroll bars, and the commands of the editor's
// context menu. Everything works on the current Document.
#pragma once

#include "platform/types.h"

namespace wf {

// Handles msg when it is WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN, WM_MOUSEMOVE,
// WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_VSCROLL, WM_HSCROLL, WM_INITMENUPOPUP or a WM_COMMAND of
// the context menu (110 to 114) and returns true (the message's result is then 0); false for
// any other message.
bool DispatchInput(ce::UINT msg, ce::WPARAM wParam, ce::LPARAM lParam);

} // namespace wf
