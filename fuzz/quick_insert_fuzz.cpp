// qinsert.txt read at start: arbitrary bytes give either the build error with an empty menu and
// no items, or a menu whose items are numbered without gaps from the first command, each with
// a snippet whose cells and caret mark lie inside its text.
//
// Input: the bytes of qinsert.txt.
#include "fuzz_support.h"

#include "platform/controls.h"
#include "platform/wcrt.h"
#include "shell/quick_insert.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace wf;
using namespace wf::fuzz;

namespace {

// Items of the menu and its submenus, in menu order (which is file order).
void Commands(ce::HMENU menu, std::basic_string<ce::UINT>& out, int depth) {
    if (depth > 20) Fail("submenus nest deeper than the reader allows");
    for (int i = 0; i < ce::GetMenuItemCount(menu); ++i) {
        if (ce::HMENU sub = ce::GetSubMenu(menu, i))
            Commands(sub, out, depth + 1);
        else if (!(ce::GetMenuState(menu, i, ce::MF_BYPOSITION) & ce::MF_SEPARATOR))
            out += ce::GetMenuItemID(menu, i);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ce::HMENU menu = ce::CreatePopupMenu();
    QuickInsert qi{};
    ce::UINT last = 0;
    const int r = BuildQuickInsert(&qi, menu, data, size, QuickInsertFirstCommand, &last);
    if (r == ErrQuickInsertMenu) {
        if (ce::GetMenuItemCount(menu) != 0 || qi.first) Fail("a failed build left something");
    } else if (r != 0) {
        Fail("an unexpected result", std::to_string(r));
    } else {
        std::basic_string<ce::UINT> commands;
        Commands(menu, commands, 0);
        ce::UINT expected = QuickInsertFirstCommand;
        const QuickInsertItem* item = qi.first;
        for (ce::UINT c : commands) {
            if (c != expected++ || !item || item->command != c) Fail("commands have a gap");
            const QuickInsertItem* expanded = ExpandSnippet(&qi, c);
            if (expanded != item) Fail("a command does not find its item");
            const auto length = static_cast<std::int32_t>(ce::wcslen(item->text));
            for (std::int32_t i = 0; i < item->slotCount; ++i) {
                const SnippetSlot& s = item->slots[i];
                const int cells = s.kind == SlotYear ? 4 : 2;
                if (s.position < 0 || s.position + cells > length) Fail("a cell lies outside");
            }
            if (item->caretBack < 0 || item->caretBack > length)
                Fail("the caret mark lies outside");
            item = item->next;
        }
        if (item) Fail("an item has no menu entry");
        if (last != expected - 1) Fail("the last command is wrong");
    }
    FreeQuickInsert(&qi);
    ce::DestroyMenu(menu);
    return 0;
}
