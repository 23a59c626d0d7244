// Reading menu-bar templates from the program's resources, and their drop-down menus.
#include "platform/shell/menubar_template.h"
#include "platform/controls.h"
#include "platform/kernel.h"
#include "platform/resources.h"

namespace ce::detail::shell {

// Turns a menu-bar template into captions, command ids and drop-down menus, and tracks those
// menus. The content is built in a local and moved to `out` only on success, so a failure leaves
// `out` untouched. Its drop-downs are parts of one loaded menu, which DestroyMenuBarContent frees.
bool LoadMenuBarContent(HINSTANCE instance, UINT templateId, MenuBarContent* out) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(templateId), RT_SHMENUBAR);
    const auto* bar =
        found ? static_cast<const MenuBarResource*>(LockResource(LoadResource(instance, found)))
              : nullptr;
    if (!bar) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    MenuBarContent content;
    for (const ce::MenuBarButton& b : bar->buttons) {
        // The menu is loaded once, at the first button that names a drop-down, even if that button
        // is hidden.
        if (b.submenu == NOMENU || content.menu) continue;
        content.menu = LoadMenuW(instance, MAKEINTRESOURCEW(bar->menuId));
        if (!content.menu) return false;
    }
    for (const ce::MenuBarButton& b : bar->buttons) {
        if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN)) continue;
        BarButton button;
        button.id = b.idCommand;
        button.state = b.fsState;
        button.style = b.fsStyle;
        LPCWSTR text = nullptr;
        // With a size of 0, LoadStringW returns a pointer to the resource text, which need not end
        // in a null, so it is copied by length. A missing string leaves the caption empty.
        const int length = LoadStringW(instance, b.idString, reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0) button.text.assign(text, static_cast<std::size_t>(length));
        if (b.submenu != NOMENU) {
            button.menu = GetSubMenu(content.menu, b.submenu);
            if (!button.menu) {
                DestroyMenuBarContent(content);
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
                return false;
            }
        }
        content.buttons.push_back(std::move(button));
    }
    *out = std::move(content);
    return true;
}

void DestroyMenuBarContent(MenuBarContent& content) {
    if (content.menu) DestroyMenu(content.menu);
    // Emptied so that no button keeps a handle into the destroyed menu.
    content = MenuBarContent{};
}

void OpenDropDown(HMENU menu, HWND owner, int x, int bottom, bool alignLeft) {
    TrackPopupMenuEx(menu, (alignLeft ? TPM_LEFTALIGN : TPM_RIGHTALIGN) | TPM_BOTTOMALIGN, x,
                     bottom, owner, nullptr);
}

} // namespace ce::detail::shell
