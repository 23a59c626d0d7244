// The input dispatcher: which message, key, character and modifier leads to which operation.
#include "editor/input.h"

#include "editing/clipboard.h"
#include "editing/navigation.h"
#include "editing/selection.h"
#include "editing/smart_input.h"
#include "editing/typing.h"
#include "editor/context_menu.h"
#include "platform/win.h"
#include "records/editor_state.h"
#include "records/edm.h"
#include "text/editor_message.h"
#include "text/scrolling.h"
#include "text/view.h"

#include <algorithm>

namespace wf {
namespace {

struct Current {
    Document* d;
    TextPosition* c;
    Selection* s;
    LinePosition* t;
};

Current Now() {
    return Current{editorState.document, editorState.caret, editorState.selection, editorState.top};
}

bool IsDown(int vk) {
    return ce::GetKeyState(vk) < 0;
}

// Keys and characters are ignored while the stylus is down, so typing cannot disturb a drag.
bool StylusDown() {
    return IsDown(ce::VK_LBUTTON);
}

ce::LRESULT SendToEditor(ce::UINT msg, ce::WPARAM wParam = 0, ce::LPARAM lParam = 0) {
    return ce::SendMessageW(editorState.window, msg, wParam, lParam);
}

// A key's edit, or an editing command from the context menu, that fails changes nothing (the
// text stays as it was). No caller gets its code, so the editor shows it with its own message
// ("Memory allocation error!" when memory ran short), as it shows a failed copy.
void Report(ErrorCode e) {
    if (e != ErrNone) ShowEditorError(e);
}

// Before extending an inactive Selection: its anchor must still be a place in the text.
// Edits made while it was inactive may have freed its row; it then starts at the caret.
void SettleAnchor(const Current& n) {
    if (!n.s->active && !AnchorIsCurrent(n.d, n.s)) SetAnchorAtCaret(n.s, n.c);
}

void NavigationKey(ce::UINT vk) {
    const Current n = Now();
    RevealCaret(n.d, n.c, n.t);
    if (editorState.shiftHeld)
        SettleAnchor(n);
    else if (n.s->active)
        DropSelection(n.d, n.c, n.s, n.t, true);
    switch (vk) {
    case ce::VK_PRIOR:
        MoveCaretPageUp(n.d, n.c, n.t);
        EnsureCaretVisible(n.d, n.c, n.t);
        break;
    case ce::VK_NEXT:
        MoveCaretPageDown(n.d, n.c, n.t);
        EnsureCaretVisible(n.d, n.c, n.t);
        break;
    case ce::VK_END:
        MoveCaretEnd(n.d, n.c, n.t);
        break;
    case ce::VK_HOME:
        MoveCaretHome(n.d, n.c, n.t);
        break;
    case ce::VK_LEFT:
        MoveCaretLeft(n.d, n.c, n.t);
        break;
    case ce::VK_UP:
        MoveCaretUp(n.d, n.c, n.t);
        break;
    case ce::VK_RIGHT:
        MoveCaretRight(n.d, n.c, n.t);
        break;
    case ce::VK_DOWN:
        MoveCaretDown(n.d, n.c, n.t);
        break;
    default:
        break;
    }
    if (editorState.shiftHeld) ExtendSelectionToCaret(n.d, n.c, n.s, n.t);
}

void KeyDown(ce::UINT vk) {
    if (StylusDown()) return;
    const Current n = Now();
    switch (vk) {
    case ce::VK_SHIFT:
        editorState.shiftHeld = 1;
        if (!n.s->active) SetAnchorAtCaret(n.s, n.c);
        break;
    case ce::VK_PRIOR:
    case ce::VK_NEXT:
    case ce::VK_END:
    case ce::VK_HOME:
    case ce::VK_LEFT:
    case ce::VK_UP:
    case ce::VK_RIGHT:
    case ce::VK_DOWN:
        NavigationKey(vk);
        break;
    case ce::VK_DELETE:
        Report(DropSelectionOfNothing(n.d, n.c, n.s, n.t) ? DeleteSelection(n.d, n.c, n.s, n.t)
                                                          : DeleteAtCaret(n.d, n.c, n.t));
        break;
    default:
        break;
    }
}

void Shortcut(ce::WCHAR ch) {
    switch (ch) {
    case 0x01:
        SendToEditor(ce::WM_COMMAND, IDM_EDITOR_SELECT_ALL);
        break;
    case 0x03:
        SendToEditor(ce::WM_COMMAND, IDM_EDITOR_COPY);
        break;
    case 0x16:
        SendToEditor(ce::WM_COMMAND, IDM_EDITOR_PASTE);
        break;
    case 0x18:
        SendToEditor(ce::WM_COMMAND, IDM_EDITOR_CUT);
        break;
    case 0x19:
        SendToEditor(EDM_REDO);
        break;
    case 0x1A:
        SendToEditor(EDM_UNDO);
        break;
    default:
        break;
    }
}

// Control characters that are no text: Escape and the like would only put invisible marks
// into the text. Tab is text; Backspace and Enter are handled before.
bool IsIgnoredControl(ce::WCHAR ch) {
    return (ch < 0x20 && ch != u'\t') || ch == 0x7F;
}

void Character(ce::WCHAR ch) {
    if (StylusDown()) return;
    Current n = Now();
    RevealCaret(n.d, n.c, n.t);
    // Smart input may type its own characters first and may turn ch into a capital.
    SmartInputFlush(n.d, n.c, &ch);
    if (IsDown(ce::VK_CONTROL)) {
        Shortcut(ch);
        return;
    }
    n = Now();
    if (ch == 0x08) {
        Report(DropSelectionOfNothing(n.d, n.c, n.s, n.t) ? DeleteSelection(n.d, n.c, n.s, n.t)
                                                          : BackspaceAtCaret(n.d, n.c, n.t));
        return;
    }
    if (ch != 0x0D && IsIgnoredControl(ch)) return;
    // When the Selection could not be deleted it stays, and so does the text.
    if (n.s->active) {
        if (const ErrorCode e = DeleteSelection(n.d, n.c, n.s, n.t); e != ErrNone) {
            Report(e);
            return;
        }
    }
    Report(ch == 0x0D ? SplitLineAtCaret(n.d, n.c, n.t) : InsertCharAtCaret(n.d, n.c, n.t, ch));
}

void Tap(ce::LPARAM lParam) {
    const int x = ce::LOWORD(static_cast<std::uintptr_t>(lParam));
    const int y = ce::HIWORD(static_cast<std::uintptr_t>(lParam));
    if (!(editorState.caret->flags & CaretExists)) ce::SetFocus(editorState.window);
    ce::SHRGINFO info{};
    info.cbSize = ce::SHRGINFO_DEVICE_SIZE;
    info.hwndClient = editorState.window;
    info.ptDown = ce::POINT{x, y};
    info.dwFlags = ce::SHRG_RETURNCMD;
    if (ce::SHRecognizeGesture(&info) == ce::GN_CONTEXTMENU) {
        // Tap-and-hold: the context menu; neither the caret nor the Selection changes.
        ShowContextMenu(x, y);
        return;
    }
    const Current n = Now();
    ce::SetCapture(editorState.window);
    PlaceCaretAtPoint(n.d, n.c, n.t, x, y);
    if (editorState.shiftHeld) {
        SettleAnchor(n);
        ExtendSelectionToCaret(n.d, n.c, n.s, n.t);
    } else {
        const bool onAnchorRow = n.c->at.line == n.s->anchor.line;
        DropSelection(n.d, n.c, n.s, n.t, onAnchorRow);
        // A drag from here starts a new Selection.
        SetAnchorAtCaret(n.s, n.c);
    }
    editorState.stylusMode = 1;
}

void DoubleTap() {
    const Current n = Now();
    ce::SetCapture(editorState.window);
    if (n.c->flags & CaretExists) SelectWordAtCaret(n.d, n.c, n.s, n.t);
    editorState.stylusMode = 2;
}

// The view follows the stylus while it is outside the text area, two scroll units a move.
void Drag(ce::LPARAM lParam) {
    const Current n = Now();
    const Document* d = n.d;
    int x = ce::GET_X_LPARAM(lParam);
    int y = ce::GET_Y_LPARAM(lParam);
    const int hScale = std::max<int>(d->hScrollScale, 1);
    if (x >= d->clientWidth && d->hScrollPos != d->hScrollMax) {
        const int pos = std::min(d->hScrollPos / hScale + 2, d->hScrollMax);
        SendToEditor(ce::WM_HSCROLL, ce::MAKEWPARAM(ce::SB_THUMBTRACK, static_cast<ce::WORD>(pos)));
    } else if (x <= 0 && d->hScrollPos != 0) {
        const int pos = std::max(d->hScrollPos / hScale - 2, 0);
        SendToEditor(ce::WM_HSCROLL, ce::MAKEWPARAM(ce::SB_THUMBTRACK, static_cast<ce::WORD>(pos)));
    }
    x = std::clamp(x, 0, std::max(d->clientWidth, 0));
    if (y >= d->clientHeight && d->vScrollPos != d->vScrollMax) {
        const auto pos = static_cast<ce::WORD>(d->vScrollPos + 2);
        SendToEditor(ce::WM_VSCROLL, ce::MAKEWPARAM(ce::SB_THUMBTRACK, pos));
    } else if (y <= 0 && d->vScrollPos != 0) {
        // Below zero the 16-bit position reads as negative; the handler clamps it.
        const auto pos = static_cast<ce::WORD>(d->vScrollPos - 2);
        SendToEditor(ce::WM_VSCROLL, ce::MAKEWPARAM(ce::SB_THUMBTRACK, pos));
    }
    y = std::clamp(y, 0, std::max(d->clientHeight, 0));
    PlaceCaretAtPoint(n.d, n.c, n.t, x, y);
    if (editorState.stylusMode == 2) {
        const Selection* s = n.s;
        const bool after =
            n.c->at.lineIndex > s->anchor.lineIndex ||
            (n.c->at.lineIndex == s->anchor.lineIndex && n.c->offset >= s->anchorOffset);
        MoveCaretToWordEdge(n.d, n.c, n.t, after ? MoveForward : MoveBackward);
    }
    ExtendSelectionToCaret(n.d, n.c, n.s, n.t);
}

void Command(ce::UINT id) {
    switch (id) {
    case IDM_EDITOR_CUT:
    case IDM_EDITOR_COPY:
        Report(static_cast<ErrorCode>(SendToEditor(id == IDM_EDITOR_CUT ? EDM_CUT : EDM_COPY)));
        break;
    case IDM_EDITOR_PASTE:
        Report(static_cast<ErrorCode>(SendToEditor(EDM_PASTE)));
        break;
    case IDM_EDITOR_DELETE:
        Report(static_cast<ErrorCode>(SendToEditor(EDM_DELETE)));
        break;
    case IDM_EDITOR_SELECT_ALL:
        SendToEditor(EDM_SELECT_ALL);
        break;
    default:
        break;
    }
}

} // namespace

bool DispatchInput(ce::UINT msg, ce::WPARAM wParam, ce::LPARAM lParam) {
    if (!editorState.document) return false;
    switch (msg) {
    case ce::WM_KEYDOWN:
        KeyDown(static_cast<ce::UINT>(wParam));
        return true;
    case ce::WM_KEYUP:
        if (wParam == ce::VK_SHIFT) editorState.shiftHeld = 0;
        return true;
    case ce::WM_CHAR:
        Character(static_cast<ce::WCHAR>(wParam));
        return true;
    case ce::WM_LBUTTONDOWN:
        Tap(lParam);
        return true;
    case ce::WM_LBUTTONDBLCLK:
        DoubleTap();
        return true;
    case ce::WM_MOUSEMOVE:
        if (editorState.stylusMode != 0 && (wParam & ce::MK_LBUTTON)) Drag(lParam);
        return true;
    case ce::WM_LBUTTONUP:
        ce::ReleaseCapture();
        editorState.stylusMode = 0;
        return true;
    case ce::WM_VSCROLL:
        VScrollMessage(editorState.document, wParam);
        return true;
    case ce::WM_HSCROLL:
        HScrollMessage(editorState.document, wParam);
        return true;
    case ce::WM_INITMENUPOPUP:
        EnableContextMenuItems(reinterpret_cast<ce::HMENU>(wParam));
        return true;
    case ce::WM_COMMAND: {
        const ce::UINT id = ce::LOWORD(wParam);
        if (id < IDM_EDITOR_CUT || id > IDM_EDITOR_SELECT_ALL) return false;
        Command(id);
        return true;
    }
    default:
        return false;
    }
}

} // namespace wf
