// The editor's own message boxes.
#include "text/editor_message.h"

#include "platform/win.h"
#include "records/editor_state.h"

namespace wf {

MessageBoxFunction editorMessageBox = ce::MessageBoxW;

void ShowEditorMessage(const ce::WCHAR* text) {
    editorMessageBox(editorState.window, text, EditorErrorCaption, ce::MB_OK);
}

void ShowEditorError(int code) {
    const ce::WCHAR* text = nullptr;
    switch (code) {
    case -10:
        text = u"Cannot create pen!";
        break;
    case -9:
        text = u"Cannot create brush!";
        break;
    case -5:
        text = u"Copy error!";
        break;
    case -1:
        text = u"Memory allocation error!";
        break;
    default:
        return;
    }
    ShowEditorMessage(text);
}

} // namespace wf
