// Reading menu-bar templates from the program's resources.
#include "platform/shell/menubar_template.h"
#include "platform/kernel.h"

namespace ce::detail::shell {

bool LoadMenuBarContent(HINSTANCE, UINT, MenuBarContent*) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

void DestroyMenuBarContent(MenuBarContent& content) {
    content = MenuBarContent{};
}

void OpenDropDown(HMENU, HWND, int, int, bool) {}

} // namespace ce::detail::shell
