// The scroll-bar messages of the editor window: WM_VSCROLL moves the first visible row,
// WM_HSCROLL the horizontal scroll position; both move the window contents instead of
// repainting them and keep the scroll bars in step.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"

namespace wf {

// wParam as the message carries it: the request in its low word, for SB_THUMBTRACK and
// SB_THUMBPOSITION the scroll-bar position in its high word (read as signed, then clamped).
void VScrollMessage(Document* d, ce::WPARAM wParam);
void HScrollMessage(Document* d, ce::WPARAM wParam);

} // namespace wf
