// What the screen shows, read the way a user reads it: the soft keys of the menu bar and the
// items of an open menu with their captions and places. For a driver that acts as the user
// (the scripted runs); like device.h it is the platform's outside, never used by the program.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

namespace ce::automation {

struct ScreenItem {
    std::u16string text; // the caption as shown: no mnemonic marks, no accelerator text
    RECT rect{};         // on the screen
    bool enabled = true;
    bool checked = false;
    bool submenu = false; // a menu item that opens another level
    bool visible = true;  // false: scrolled out of its menu's view
};

// The buttons of the menu bar that is showing, left to right (none when no bar shows).
std::vector<ScreenItem> MenuBarButtons();

// The taskbar's "ok" button, when it shows: its place on the screen.
bool TaskbarOk(RECT* rect);

// The levels of the menu that is open, outermost first, each with its items (separators left
// out); none when no menu is open.
std::vector<std::vector<ScreenItem>> OpenMenus();

} // namespace ce::automation
