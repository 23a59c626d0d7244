// A menu bar's content as its template describes it: buttons with captions and drop-down
// menus. Read from the program's resources; the menu bar only draws and taps them.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

namespace ce::detail::shell {

struct BarButton {
    UINT id = 0;
    std::u16string text;
    BYTE state = 0;       // TBSTATE_*
    BYTE style = 0;       // TBSTYLE_*
    HMENU menu = nullptr; // its drop-down, a pop-up of the bar's menu
};

struct MenuBarContent {
    HMENU menu = nullptr; // owns every drop-down
    std::vector<BarButton> buttons;
};

// False, with the last error set, when the template or what it names cannot be loaded.
bool LoadMenuBarContent(HINSTANCE instance, UINT templateId, MenuBarContent* out);
void DestroyMenuBarContent(MenuBarContent& content);
// Tracks a drop-down menu that opens upwards from (x, bottom), its left edge at x (or its
// right edge when alignLeft is false); the choice reaches `owner` as WM_COMMAND.
void OpenDropDown(HMENU menu, HWND owner, int x, int bottom, bool alignLeft);

} // namespace ce::detail::shell
