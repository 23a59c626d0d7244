// The editor's own message boxes: owned by the editor window, with an OK button. Everything the
// editor shows itself goes through editorMessageBox, so tests can see what would be shown.
#pragma once

#include "platform/types.h"
#include "records/edm.h"

namespace wf {

using MessageBoxFunction = int (*)(ce::HWND owner, const ce::WCHAR* text, const ce::WCHAR* caption,
                                   ce::UINT type);
// ce::MessageBoxW unless a test replaced it.
extern MessageBoxFunction editorMessageBox;

inline constexpr ce::WCHAR EditorErrorCaption[] = u"Wrenfold error";

// Shows text under the caption "Wrenfold error".
void ShowEditorMessage(const ce::WCHAR* text);
// The error box for the codes the editor reports itself: ErrCreatePen "Cannot create pen!",
// ErrCreateBrush "Cannot create brush!", ErrCopy "Copy error!", ErrNoMemory "Memory allocation
// error!"; any other code shows nothing.
void ShowEditorError(ErrorCode code);

} // namespace wf
