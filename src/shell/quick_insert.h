// Quick insert: the snippets of qinsert.txt built into a menu with submenus, their date and time
// cells filled at each insertion, and the insertion itself with its caret mark.
#pragma once

#include "platform/types.h"
#include "records/edm.h"

#include <cstdint>

namespace wf {

using ce::WCHAR;

inline constexpr ce::UINT QuickInsertFirstCommand = 400;

enum SlotKind : std::uint8_t {
    SlotDay = 1,
    SlotMonth = 2,
    SlotYear = 3,
    SlotSecond = 4,
    SlotMinute = 5,
    SlotHour = 6,
};

struct SnippetSlot {
    std::int32_t position; // of the cell in the text
    std::uint8_t kind;     // SlotKind
};

struct QuickInsertItem {
    ce::UINT command;
    WCHAR* text;            // escapes expanded; date and time cells filled at each insertion
    std::int32_t caretBack; // characters the caret goes back after the insertion
    std::int32_t slotCount;
    SnippetSlot* slots;
    std::uint8_t hasCaretMark;
    QuickInsertItem* next;
};

struct QuickInsert {
    QuickInsertItem* first;
    QuickInsertItem* last;
    ce::UINT nextCommand;
    bool error;
};

// Builds the menu from the file at path into menu (an empty pop-up), numbering the items from
// firstCommand. 0 with *lastCommand the last number used (firstCommand - 1 for none);
// ErrQuickInsertFile when the file does not open; ErrQuickInsertMenu when it is damaged or
// memory ran short, with the menu emptied and every item freed.
int LoadQuickInsert(QuickInsert* qi, ce::HMENU menu, const WCHAR* path, ce::UINT firstCommand,
                    ce::UINT* lastCommand);
// Builds from a file's contents (the bytes of qinsert.txt).
int BuildQuickInsert(QuickInsert* qi, ce::HMENU menu, const std::uint8_t* bytes, std::size_t size,
                     ce::UINT firstCommand, ce::UINT* lastCommand);
void FreeQuickInsert(QuickInsert* qi);

// Parses one snippet into a new item (none when memory is short).
QuickInsertItem* ParseSnippet(const WCHAR* snippet, std::size_t length);
// The item's text with the local time in its cells, or none for an unknown command.
const QuickInsertItem* ExpandSnippet(QuickInsert* qi, ce::UINT command);
// Inserts the snippet of command into the editor's current document; a snippet with a caret mark
// wraps the selected text.
void RunQuickInsert(QuickInsert* qi, ce::HWND editor, ce::UINT command);

} // namespace wf
