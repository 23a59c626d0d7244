// A device context for measuring: the one given, or the editor window's with the editor font
// selected, released again when the scope ends.
#pragma once

#include "platform/win.h"
#include "records/editor_state.h"

namespace wf {

class EditorDC {
public:
    explicit EditorDC(ce::HDC given) : dc_(given) {
        if (dc_) return;
        dc_ = ce::GetDC(editorState.window);
        owned_ = dc_ != nullptr;
        if (owned_ && editorState.font) oldFont_ = ce::SelectObject(dc_, editorState.font);
    }
    ~EditorDC() {
        if (!owned_) return;
        if (oldFont_) ce::SelectObject(dc_, oldFont_);
        ce::ReleaseDC(editorState.window, dc_);
    }
    EditorDC(const EditorDC&) = delete;
    EditorDC& operator=(const EditorDC&) = delete;
    operator ce::HDC() const { return dc_; }

private:
    ce::HDC dc_;
    bool owned_ = false;
    ce::HGDIOBJ oldFont_ = nullptr;
};

} // namespace wf
