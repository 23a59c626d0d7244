// The editor control as the shell sees it: the window class "WrenfoldEditor", its creation and
// destruction, and (through records/edm.h) the EDM_* messages with the records, callbacks,
// encodings and ErrorCodes that cross them. Nothing else of the editor is visible to the shell.
#pragma once

#include "platform/types.h"
#include "records/edm.h"

namespace wf {

inline constexpr WCHAR EditorClassName[] = u"WrenfoldEditor";

// Registers the editor's window class with a background brush of the given colour, once, before
// the editor is created. ErrNone, ErrCreateBrush or ErrRegisterClass.
[[nodiscard]] ErrorCode RegisterEditorClass(ce::HINSTANCE instance, ce::COLORREF background);

// Creates the one editor window as a child of parent with its context menu. None when the
// window cannot be created (its first Document could not be made).
ce::HWND CreateEditorWindow(ce::HINSTANCE instance, ce::HWND parent, int x, int y, int width,
                            int height);

// Destroys the editor window, its Documents and its context menu.
void DestroyEditorWindow();

} // namespace wf
