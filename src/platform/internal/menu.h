// The menu record as the menu functions and the menu tracker share it. Internal.
#pragma once

#include "platform/controls.h"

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

// True when the handle is a menu that has not been destroyed.
bool LiveMenu(HMENU menu);

} // namespace ce::detail

struct ce::HMENU__ {
    std::uint32_t magic = 0x4D454E55; // "MENU" while alive
    bool popup = false;
    std::vector<ce::detail::MenuItem> items;
};
