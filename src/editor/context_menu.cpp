// Building, showing and enabling the editor's context menu.
#include "editor/context_menu.h"

#include "platform/kernel.h"
#include "platform/win.h"
#include "records/editor_state.h"
#include "records/edm.h"

namespace wf {

// Builds a menu with a single pop-up, shows that pop-up at a point in the window and greys its
// items by the state of selection and clipboard. Tracking needs a pop-up handle, so
// ShowContextMenu fetches submenu 0 of the stored menu, which is where the pop-up is appended
// here. The enabling works on the pop-up passed to it and computes the states afresh from
// editorState.
ce::HMENU CreateContextMenu() {
    ce::HMENU menu = ce::CreateMenu();
    if (!menu) return nullptr;
    ce::HMENU popup = ce::CreatePopupMenu();
    if (!popup) {
        // The pop-up is not attached yet, so only the empty menu has to go; once appended, it is
        // destroyed together with its parent.
        ce::DestroyMenu(menu);
        return nullptr;
    }
    // The pop-up's own caption is never shown.
    ce::AppendMenuW(menu, ce::MF_POPUP, reinterpret_cast<ce::UINT_PTR>(popup), u"1");
    ce::AppendMenuW(popup, ce::MF_STRING, IDM_EDITOR_CUT, u"Вырезать");
    ce::AppendMenuW(popup, ce::MF_STRING, IDM_EDITOR_COPY, u"Копировать");
    ce::AppendMenuW(popup, ce::MF_STRING, IDM_EDITOR_PASTE, u"Вставить");
    ce::AppendMenuW(popup, ce::MF_STRING, IDM_EDITOR_DELETE, u"Удалить");
    ce::AppendMenuW(popup, ce::MF_SEPARATOR, 0, nullptr);
    ce::AppendMenuW(popup, ce::MF_STRING, IDM_EDITOR_SELECT_ALL, u"Выделить всё");
    return menu;
}

void ShowContextMenu(int x, int y) {
    const Document* d = editorState.document;
    // While the window is being resized the point can lie outside the Document's
    // area.
    if (!d || x < 0 || x > d->clientWidth || y < 0 || y > d->clientHeight) return;
    if (!editorState.contextMenu) return;
    ce::HMENU popup = ce::GetSubMenu(editorState.contextMenu, 0);
    if (!popup) return;
    ce::POINT p{x, y};
    // TrackPopupMenuEx takes screen coordinates, while x and y are relative to the client area.
    ce::ClientToScreen(editorState.window, &p);
    ce::TrackPopupMenuEx(popup, 0, p.x, p.y, editorState.window, nullptr);
}

void EnableContextMenuItems(ce::HMENU popup) {
    // The selection pointer is null while no Document is current.
    const bool selected = editorState.selection && editorState.selection->active;
    const ce::UINT selection = selected ? ce::MF_ENABLED : ce::MF_GRAYED;
    ce::EnableMenuItem(popup, IDM_EDITOR_COPY, ce::MF_BYCOMMAND | selection);
    ce::EnableMenuItem(popup, IDM_EDITOR_CUT, ce::MF_BYCOMMAND | selection);
    const bool text = ce::IsClipboardFormatAvailable(ce::CF_UNICODETEXT) != 0;
    ce::EnableMenuItem(popup, IDM_EDITOR_PASTE,
                       ce::MF_BYCOMMAND | (text ? ce::MF_ENABLED : ce::MF_GRAYED));
}

} // namespace wf
