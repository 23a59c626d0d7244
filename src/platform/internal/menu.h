// The menu record as the menu functions and the menu tracker share it. Internal.
#pragma once

#include "platform/controls.h"
#include "platform/internal/handle_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ce::detail {

struct MenuItem {
    UINT type = MF_STRING; // MF_STRING, MF_SEPARATOR or MF_POPUP, plus MFT_RADIOCHECK
    UINT state = 0;        // MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT id = 0;
    HMENU sub = nullptr;
    std::u16string text;
    ULONG_PTR data = 0;

    bool Separator() const { return (type & MF_SEPARATOR) != 0; }
    bool Popup() const { return sub != nullptr; }
    bool Enabled() const { return !(state & (MF_GRAYED | MF_DISABLED)); }
};

// A menu's record, reached from its HMENU through MenuOf.
struct Menu {
    HMENU self = nullptr;
    bool popup = false;
    std::vector<MenuItem> items;
};

inline HandleTable<Menu, HandleKind::Menu>& g_menus = *new HandleTable<Menu, HandleKind::Menu>;

// The menu of a handle, or null when the handle is no menu or one that has been destroyed.
inline Menu* MenuOf(HMENU menu) {
    return g_menus.Get(menu);
}
inline bool LiveMenu(HMENU menu) {
    return MenuOf(menu) != nullptr;
}

} // namespace ce::detail
