// Menus as data: creating and destroying them, adding, changing and removing items, and
// enabling and checking items by command (through nested submenus) or by position.
#include "platform/internal/menu.h"
#include "platform/internal/device_state.h"
#include "platform/internal/ui.h"
#include "platform/kernel.h"

#include <algorithm>

namespace ce {
namespace detail {
namespace {

// Deletes each registered menu by itself without walking submenus, since NewMenu registers pop-ups
// in the same table and a walk would reach them twice.
void FreeAllMenus() {
    for (Menu* m : g_menus.Records())
        delete g_menus.Remove(m->self);
}

// Creates an empty menu owned by g_menus. The handle is stored in the menu as well, so that
// FreeAllMenus can remove a record knowing only its pointer. Each creation also hands FreeAllMenus
// to OnDeviceStop.
HMENU NewMenu(bool popup) {
    auto* m = new Menu;
    m->popup = popup;
    m->self = g_menus.Add<HMENU>(m);
    OnDeviceStop(FreeAllMenus);
    return m->self;
}

// Where an item lives: its menu and index.
struct ItemRef {
    HMENU menu = nullptr;
    std::size_t index = 0;
    // Looks the item up afresh on each call. The pointer holds only until the menu's items change,
    // because inserting or erasing can move the vector's elements; menu must still be live.
    MenuItem* item() const { return &MenuOf(menu)->items[index]; }
};

// Depth-first search in item order, so the first match wins when ids repeat. A pop-up is searched
// but never matches by its own id, and separators are skipped. A submenu whose handle is no longer
// live is passed over. out is written only on success.
bool FindByCommand(HMENU menu, UINT id, ItemRef* out, int depth = 0) {
    if (depth > 32) return false; // a menu that contains itself must not recurse without end
    for (std::size_t i = 0; i < MenuOf(menu)->items.size(); ++i) {
        MenuItem& it = MenuOf(menu)->items[i];
        if (it.Popup()) {
            if (LiveMenu(it.sub) && FindByCommand(it.sub, id, out, depth + 1)) return true;
        } else if (!it.Separator() && it.id == id) {
            *out = {menu, i};
            return true;
        }
    }
    return false;
}

// Turns the caller's item argument into a menu and index. A position refers to this menu alone,
// while a command id may be found in a nested submenu, so callers must work on out->menu rather
// than on menu. The last error is set only for a dead menu handle, not for an item that is not
// found.
bool Locate(HMENU menu, UINT item, UINT flags, ItemRef* out) {
    if (!LiveMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    if (flags & MF_BYPOSITION) {
        if (item >= MenuOf(menu)->items.size()) return false;
        *out = {menu, item};
        return true;
    }
    return FindByCommand(menu, item, out);
}

// Fills an item from the flags and arguments of AppendMenuW / InsertMenuW / ModifyMenuW.
bool MakeItem(UINT flags, UINT_PTR idOrSub, LPCWSTR text, MenuItem* it) {
    // MF_ENABLED and MF_UNCHECKED are zero bits, so an item is enabled and unchecked unless the
    // flags say otherwise.
    it->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    it->type = flags & MFT_RADIOCHECK;
    it->sub = nullptr;
    it->id = 0;
    it->text.clear();
    // A separator ignores the id and text passed with it and keeps id 0 and an empty text.
    if (flags & MF_SEPARATOR) {
        it->type |= MF_SEPARATOR;
        return true;
    }
    if (flags & MF_POPUP) {
        HMENU sub = reinterpret_cast<HMENU>(idOrSub);
        if (!LiveMenu(sub)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        it->type |= MF_POPUP;
        it->sub = sub;
        // Pop-ups have no command id; GetMenuItemID reports this same value for them.
        it->id = 0xFFFFFFFFu;
    } else {
        it->id = static_cast<UINT>(idOrSub);
    }
    if (text) it->text = text;
    return true;
}

// Destroys submenus before their parent, since the parent's items hold the handles needed to reach
// them. The LiveMenu test skips submenus that were already destroyed on their own. A menu that
// still refers to m from outside is not updated, which is why lookups test a submenu's handle
// before following it.
void DestroyTree(HMENU m, int depth) {
    if (!LiveMenu(m) || depth > 32) return;
    for (MenuItem& it : MenuOf(m)->items)
        if (it.sub) DestroyTree(it.sub, depth + 1);
    delete g_menus.Remove(m);
}

} // namespace

} // namespace detail

using detail::ItemRef;
using detail::LiveMenu;
using detail::MenuOf;

HMENU CreateMenu() {
    return detail::NewMenu(false);
}
HMENU CreatePopupMenu() {
    return detail::NewMenu(true);
}

BOOL IsMenu(HMENU m) {
    return LiveMenu(m) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU m) {
    if (!LiveMenu(m)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    detail::DestroyTree(m, 0);
    return TRUE;
}

BOOL InsertMenuW(HMENU m, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    if (!LiveMenu(m)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    detail::MenuItem it;
    // The item is built before any menu is changed, so a bad submenu handle leaves the menu as it
    // was.
    if (!detail::MakeItem(flags, idOrSub, text, &it)) return FALSE;
    std::size_t at = MenuOf(m)->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: position 9 in a menu of 4 items inserts at 4. The value
        // 0xFFFFFFFF appends as well, with or without MF_BYPOSITION.
        if (position != 0xFFFFFFFFu) at = std::min<std::size_t>(position, MenuOf(m)->items.size());
    } else if (position != 0xFFFFFFFFu) {
        ItemRef ref;
        if (!detail::FindByCommand(m, position, &ref)) return FALSE;
        // The new item goes in front of the one found, in the menu that holds it, which may be a
        // submenu of m. If the id is not found, nothing is inserted.
        MenuOf(ref.menu)->items.insert(
            MenuOf(ref.menu)->items.begin() + static_cast<long>(ref.index), std::move(it));
        return TRUE;
    }
    MenuOf(m)->items.insert(MenuOf(m)->items.begin() + static_cast<long>(at), std::move(it));
    return TRUE;
}

BOOL AppendMenuW(HMENU m, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    // Forces insertion by position with the append value, whatever addressing flag the caller
    // gave.
    return InsertMenuW(m, 0xFFFFFFFFu, (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idOrSub, text);
}

BOOL ModifyMenuW(HMENU m, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    ItemRef ref;
    if (!detail::Locate(m, position, flags, &ref)) return FALSE;
    detail::MenuItem it;
    if (!detail::MakeItem(flags, idOrSub, text, &it)) return FALSE;
    // Saved first, because the assignment below overwrites the only reference this function has to
    // the old submenu.
    HMENU oldSub = ref.item()->sub;
    // MakeItem has no argument for item data, so the old value is carried over to the replacement.
    it.data = ref.item()->data;
    *ref.item() = std::move(it);
    // The replaced pop-up is destroyed, as on the device, unless it stays in place.
    if (oldSub && oldSub != ref.item()->sub) DestroyMenu(oldSub);
    return TRUE;
}

// Only detaches the item. A submenu it opened stays live, and its handle must be kept by the
// caller, who can attach it again or destroy it; DeleteMenu destroys it instead.
BOOL RemoveMenu(HMENU m, UINT position, UINT flags) {
    ItemRef ref;
    if (!detail::Locate(m, position, flags, &ref)) return FALSE;
    MenuOf(ref.menu)->items.erase(MenuOf(ref.menu)->items.begin() + static_cast<long>(ref.index));
    return TRUE;
}

BOOL DeleteMenu(HMENU m, UINT position, UINT flags) {
    ItemRef ref;
    if (!detail::Locate(m, position, flags, &ref)) return FALSE;
    // Read before the erase, which invalidates the item. The submenu is then destroyed once no
    // item of this menu refers to it through the erased entry.
    HMENU sub = ref.item()->sub;
    MenuOf(ref.menu)->items.erase(MenuOf(ref.menu)->items.begin() + static_cast<long>(ref.index));
    if (sub) DestroyMenu(sub);
    return TRUE;
}

HMENU GetSubMenu(HMENU m, int position) {
    if (!LiveMenu(m) || position < 0 ||
        static_cast<std::size_t>(position) >= MenuOf(m)->items.size())
        return nullptr;
    HMENU sub = MenuOf(m)->items[static_cast<std::size_t>(position)].sub;
    // An item can outlive its submenu if that was destroyed directly, so a stale handle is
    // reported as null.
    return LiveMenu(sub) ? sub : nullptr;
}

int GetMenuItemCount(HMENU m) {
    if (!LiveMenu(m)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(MenuOf(m)->items.size());
}

// Gives 0xFFFFFFFF for a bad menu, a bad position or a pop-up, and 0 for a separator, so callers
// should test both before using the result as a command.
UINT GetMenuItemID(HMENU m, int position) {
    if (!LiveMenu(m) || position < 0 ||
        static_cast<std::size_t>(position) >= MenuOf(m)->items.size())
        return 0xFFFFFFFFu;
    const detail::MenuItem& it = MenuOf(m)->items[static_cast<std::size_t>(position)];
    if (it.Popup()) return 0xFFFFFFFFu;
    return it.Separator() ? 0 : it.id;
}

UINT GetMenuState(HMENU m, UINT item, UINT flags) {
    ItemRef ref;
    if (!detail::Locate(m, item, flags, &ref)) return 0xFFFFFFFFu;
    const detail::MenuItem& it = *ref.item();
    UINT r = it.state | (it.type & (MF_SEPARATOR | MFT_RADIOCHECK));
    if (it.Popup()) {
        const int n = LiveMenu(it.sub) ? static_cast<int>(MenuOf(it.sub)->items.size()) : 0;
        // For a pop-up the item count sits above the low byte, and the mask keeps type bits such
        // as MFT_RADIOCHECK from mixing with it. A checked pop-up with 3 items gives 0x300 | 0x10
        // | 0x08 = 0x318.
        r = (static_cast<UINT>(n) << 8) | MF_POPUP | (r & 0xFF);
    }
    return r;
}

int GetMenuStringW(HMENU m, UINT item, LPWSTR buffer, int size, UINT flags) {
    ItemRef ref;
    if (!detail::Locate(m, item, flags, &ref)) return 0;
    const std::u16string& t = ref.item()->text;
    // Without a usable buffer the result is the full length, so a caller can size one, adding one
    // for the terminator. Otherwise it is the number of characters copied: "Open" with size 4
    // stores "Ope" and returns 3.
    if (!buffer || size <= 0) return static_cast<int>(t.size());
    const int n = std::min<int>(size - 1, static_cast<int>(t.size()));
    std::copy_n(t.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

BOOL GetMenuItemInfoW(HMENU m, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
    ItemRef ref;
    if (!info || !detail::Locate(m, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &ref))
        return FALSE;
    const detail::MenuItem& it = *ref.item();
    // Only members named in fMask are written; the others keep the caller's values.
    if (info->fMask & MIIM_STATE) info->fState = it.state;
    if (info->fMask & MIIM_ID) info->wID = it.id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.sub;
    if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
    if (info->fMask & MIIM_TYPE) {
        info->fType = it.type & (MF_SEPARATOR | MFT_RADIOCHECK);
        if (info->dwTypeData && info->cch > 0) {
            const std::size_t n = std::min<std::size_t>(info->cch - 1, it.text.size());
            std::copy_n(it.text.data(), n, info->dwTypeData);
            info->dwTypeData[n] = 0;
        }
        // cch receives the full text length even if the copy was cut short. It is both input and
        // output, so it must be set again before the structure is reused.
        info->cch = static_cast<UINT>(it.text.size());
    }
    return TRUE;
}

namespace {
// Shared by setting and inserting. The submenu handle is checked before anything is assigned, so a
// failure leaves the item unchanged. Members not named in fMask keep their present values.
BOOL ApplyInfo(detail::MenuItem& it, LPCMENUITEMINFOW info) {
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !LiveMenu(info->hSubMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (info->fMask & MIIM_STATE) it.state = info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (info->fMask & MIIM_ID) it.id = info->wID;
    if (info->fMask & MIIM_SUBMENU) {
        it.sub = info->hSubMenu;
        // The MF_POPUP bit must agree with sub, because Popup() decides whether searches descend
        // into the item.
        it.type = it.sub ? (it.type | MF_POPUP) : (it.type & ~MF_POPUP);
    }
    if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
    if (info->fMask & MIIM_TYPE) {
        // The pop-up bit follows hSubMenu alone, so it survives a change of type. Separators and
        // null strings end up with an empty text.
        it.type = (it.type & MF_POPUP) | (info->fType & (MF_SEPARATOR | MFT_RADIOCHECK));
        it.text = (info->dwTypeData && !(info->fType & MF_SEPARATOR)) ? info->dwTypeData : u"";
    }
    return TRUE;
}
} // namespace

BOOL SetMenuItemInfoW(HMENU m, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
    ItemRef ref;
    if (!info || !detail::Locate(m, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &ref))
        return FALSE;
    // A submenu replaced this way is not destroyed, unlike in ModifyMenuW.
    return ApplyInfo(*ref.item(), info);
}

BOOL InsertMenuItemW(HMENU m, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
    if (!info || !LiveMenu(m)) return FALSE;
    detail::MenuItem it;
    if (!ApplyInfo(it, info)) return FALSE;
    HMENU target = m;
    std::size_t at = MenuOf(m)->items.size();
    if (byPosition) {
        at = std::min<std::size_t>(item, MenuOf(m)->items.size());
    } else {
        ItemRef ref;
        if (!detail::FindByCommand(m, item, &ref)) return FALSE;
        // The id may belong to a submenu, so the insertion goes there, in front of the item found.
        target = ref.menu;
        at = ref.index;
    }
    MenuOf(target)->items.insert(MenuOf(target)->items.begin() + static_cast<long>(at),
                                 std::move(it));
    return TRUE;
}

DWORD EnableMenuItem(HMENU m, UINT item, UINT flags) {
    ItemRef ref;
    if (!detail::Locate(m, item, flags, &ref)) return 0xFFFFFFFFu;
    detail::MenuItem& it = *ref.item();
    const DWORD old = it.state & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so flags with neither of them enable the item. The return
    // value is the previous state, or 0xFFFFFFFF if the item was not found.
    it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU m, UINT item, UINT flags) {
    ItemRef ref;
    if (!detail::Locate(m, item, flags, &ref)) return 0xFFFFFFFFu;
    detail::MenuItem& it = *ref.item();
    const DWORD old = it.state & MF_CHECKED;
    // Passing flags without MF_CHECKED removes the mark. As with EnableMenuItem, the result is the
    // state before the change.
    it.state = (it.state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Checks one item of a range and clears the others: with 10 to 12 and check 11, items 10 and 12
// lose their mark. Only the checked item gains the radio type; the others keep the type they had.
// The result is TRUE only if check lay in the range and was found.
BOOL CheckMenuRadioItem(HMENU m, UINT first, UINT last, UINT check, UINT flags) {
    if (!LiveMenu(m)) return FALSE;
    bool found = false;
    if (flags & MF_BYPOSITION) {
        for (UINT p = first; p <= last && p < MenuOf(m)->items.size(); ++p) {
            detail::MenuItem& it = MenuOf(m)->items[p];
            const bool on = p == check;
            it.state = on ? (it.state | MF_CHECKED) : (it.state & ~MF_CHECKED);
            if (on) it.type |= MFT_RADIOCHECK, found = true;
        }
        return found ? TRUE : FALSE;
    }
    for (UINT id = first; id <= last; ++id) {
        ItemRef ref;
        // Gaps in the id range are allowed. Each id is searched through the submenus too, so the
        // group need not lie in one menu.
        if (!detail::FindByCommand(m, id, &ref)) continue;
        detail::MenuItem& it = *ref.item();
        const bool on = id == check;
        it.state = on ? (it.state | MF_CHECKED) : (it.state & ~MF_CHECKED);
        if (on) it.type |= MFT_RADIOCHECK, found = true;
        // Without this stop, a range ending at the largest UINT would wrap to 0 and the loop would
        // never finish.
        if (id == 0xFFFFFFFFu) break;
    }
    return found ? TRUE : FALSE;
}

} // namespace ce
