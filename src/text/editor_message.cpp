// The editor's own message boxes.
#include "text/editor_message.h"

#include "records/editor_state.h"

// Message boxes are declared with the dialogs, which are not in the platform headers yet.
namespace ce {
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
}

namespace wf {

MessageBoxFunction editorMessageBox = ce::MessageBoxW;

void ShowEditorMessage(const ce::WCHAR* text) {
    constexpr ce::UINT MessageBoxOk = 0; // MB_OK
    editorMessageBox(editorState.window, text, EditorErrorCaption, MessageBoxOk);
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
