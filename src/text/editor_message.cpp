// The editor's own message boxes.
#include "text/editor_message.h"

#include "platform/win.h"
#include "records/editor_state.h"

namespace wf {

// Turns error codes into fixed texts and sends each text through this replaceable pointer to a box
// owned by the editor window.
MessageBoxFunction editorMessageBox = ce::MessageBoxW;

void ShowEditorMessage(const ce::WCHAR* text) {
    editorMessageBox(editorState.window, text, EditorErrorCaption, ce::MB_OK);
}

void ShowEditorError(ErrorCode code) {
    const ce::WCHAR* text = nullptr;
    switch (code) {
    case ErrCreatePen:
        text = u"Cannot create pen!";
        break;
    case ErrCreateBrush:
        text = u"Cannot create brush!";
        break;
    case ErrCopy:
        text = u"Copy error!";
        break;
    case ErrNoMemory:
        text = u"Memory allocation error!";
        break;
    default:
        // Returning here keeps text from reaching the box as null when a code has no message.
        return;
    }
    ShowEditorMessage(text);
}

} // namespace wf
