// Quick insert: qinsert.txt read into a tree of menus (tabs give the depth, a line with a bar is
// an item, one without a submenu, an empty line ends a level), each item's snippet parsed once
// with its date and time cells, and the insertion that wraps the selection at the caret mark.
#include "shell/quick_insert.h"

#include "platform/controls.h"
#include "platform/fileio.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/winuser.h"
#include "records/edm.h"

#include <algorithm>
#include <cstring>

namespace wf {
namespace {

// A snippet file is a few kilobytes; one beyond this is not a snippet file.
constexpr long MaxFileBytes = 1 << 20;
// Submenus nest at most this deep; a deeper file is damaged (and would only make a menu that
// cannot be used on a small screen).
constexpr int MaxDepth = 16;
// Commands are 16-bit numbers in WM_COMMAND.
constexpr ce::UINT MaxCommand = 0xFFFF;

constexpr WCHAR Separator[] = u"%SEPARATOR%";
constexpr std::size_t SeparatorLength = 11;

struct Line {
    const WCHAR* text;
    std::size_t length;
};

// The file's text and the line that a deeper level handed back.
struct Source {
    const WCHAR* at;
    const WCHAR* end;
    bool hasPending = false;
    Line pending{};

    bool Next(Line* line) {
        if (hasPending) {
            *line = pending;
            hasPending = false;
            return true;
        }
        if (at >= end) return false;
        const WCHAR* lf = std::find(at, end, u'\n');
        // A line ends with CR LF, or with a bare LF as Linux editors write it; only the line end
        // goes.
        std::size_t n = static_cast<std::size_t>(lf - at);
        if (lf < end && n > 0 && at[n - 1] == u'\r') --n;
        *line = {at, n};
        at = lf < end ? lf + 1 : end;
        return true;
    }
};

bool IsEscapeSlot(WCHAR c, std::uint8_t* kind, int* cells) {
    switch (c) {
    case u'D':
        *kind = SlotDay;
        break;
    case u'M':
        *kind = SlotMonth;
        break;
    case u'Y':
        *kind = SlotYear;
        break;
    case u's':
        *kind = SlotSecond;
        break;
    case u'm':
        *kind = SlotMinute;
        break;
    case u'h':
        *kind = SlotHour;
        break;
    default:
        return false;
    }
    *cells = c == u'Y' ? 4 : 2;
    return true;
}

void FreeItem(QuickInsertItem* item) {
    if (!item) return;
    ce::LocalFree(item->text);
    ce::LocalFree(item->slots);
    ce::LocalFree(item);
}

void Link(QuickInsert* qi, QuickInsertItem* item) {
    if (qi->last)
        qi->last->next = item;
    else
        qi->first = item;
    qi->last = item;
}

// One level of the menu: returns whether a shallower line was handed back in src.pending.
void BuildLevel(QuickInsert* qi, Source& src, ce::HMENU menu, std::size_t level, int nesting) {
    Line line;
    while (!qi->error && src.Next(&line)) {
        std::size_t blanks = 0, depth = 0;
        while (blanks < line.length && (line.text[blanks] == u' ' || line.text[blanks] == u'\t')) {
            if (line.text[blanks] == u'\t') ++depth;
            ++blanks;
        }
        if (depth < level) {
            src.pending = line;
            src.hasPending = true;
            return;
        }
        const WCHAR* text = line.text + blanks;
        const std::size_t length = line.length - blanks;
        if (length == 0) return;
        if (std::find(text, text + length, u'\0') != text + length) {
            qi->error = true; // not text: a binary file or the wrong encoding
            return;
        }
        if (length >= SeparatorLength && std::memcmp(text, Separator, SeparatorLength * 2) == 0) {
            ce::AppendMenuW(menu, ce::MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const WCHAR* bar = std::find(text, text + length, u'|');
        const std::size_t captionLength = static_cast<std::size_t>(bar - text);
        auto* caption = static_cast<WCHAR*>(
            ce::LocalAlloc(ce::LMEM_FIXED, (captionLength + 1) * sizeof(WCHAR)));
        if (!caption) {
            qi->error = true;
            return;
        }
        std::memcpy(caption, text, captionLength * sizeof(WCHAR));
        caption[captionLength] = 0;
        if (bar != text + length) {
            if (qi->nextCommand > MaxCommand) {
                qi->error = true;
            } else if (QuickInsertItem* item = ParseSnippet(
                           bar + 1, static_cast<std::size_t>(text + length - bar - 1))) {
                item->command = qi->nextCommand++;
                ce::AppendMenuW(menu, ce::MF_STRING, item->command, caption);
                Link(qi, item);
            } else {
                qi->error = true;
            }
            ce::LocalFree(caption);
            continue;
        }
        if (nesting >= MaxDepth) {
            ce::LocalFree(caption);
            qi->error = true;
            return;
        }
        ce::HMENU sub = ce::CreatePopupMenu();
        if (!sub) {
            ce::LocalFree(caption);
            qi->error = true;
            return;
        }
        ce::AppendMenuW(menu, ce::MF_POPUP, reinterpret_cast<ce::UINT_PTR>(sub), caption);
        ce::LocalFree(caption);
        BuildLevel(qi, src, sub, depth + 1, nesting + 1);
    }
}

// The file's units: UTF-16 little-endian, its byte-order mark skipped when it has one; a file
// with no zero byte cannot be UTF-16 (every line end and every bar has one) and is read as UTF-8,
// as most editors here write it. None when memory is short.
WCHAR* DecodeFile(const std::uint8_t* bytes, std::size_t size, std::size_t* units) {
    *units = 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bytes += 2;
        size -= 2;
    } else if (std::find(bytes, bytes + size, 0) == bytes + size) {
        if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bytes += 3;
            size -= 3;
        }
        const auto* src = reinterpret_cast<const char*>(bytes);
        const int n =
            size ? ce::MultiByteToWideChar(ce::CP_UTF8, 0, src, static_cast<int>(size), nullptr, 0)
                 : 0;
        auto* text = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
        if (!text) return nullptr;
        if (n) ce::MultiByteToWideChar(ce::CP_UTF8, 0, src, static_cast<int>(size), text, n);
        *units = static_cast<std::size_t>(n);
        return text;
    }
    const std::size_t n = size / 2; // a lone byte at the end is dropped
    auto* text = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
    if (!text) return nullptr;
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<WCHAR>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    *units = n;
    return text;
}

} // namespace

QuickInsertItem* ParseSnippet(const WCHAR* s, std::size_t n) {
    // First pass: the expanded length, the cells and the caret mark.
    std::size_t length = 0, slots = 0, mark = 0, breaksAfterMark = 0;
    bool hasMark = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] != u'%') {
            ++length;
            continue;
        }
        if (++i == n) break;
        std::uint8_t kind;
        int cells;
        if (s[i] == u'%') {
            ++length;
        } else if (s[i] == u'L') {
            length += 2;
            if (hasMark) ++breaksAfterMark;
        } else if (IsEscapeSlot(s[i], &kind, &cells)) {
            length += cells;
            ++slots;
        } else if (s[i] == u'!') {
            hasMark = true;
            mark = length;
            breaksAfterMark = 0;
        }
    }

    auto* item = static_cast<QuickInsertItem*>(ce::LocalAlloc(ce::LPTR, sizeof(QuickInsertItem)));
    if (!item) return nullptr;
    item->text = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (length + 1) * sizeof(WCHAR)));
    if (slots)
        item->slots =
            static_cast<SnippetSlot*>(ce::LocalAlloc(ce::LPTR, slots * sizeof(SnippetSlot)));
    if (!item->text || (slots && !item->slots)) {
        FreeItem(item);
        return nullptr;
    }
    item->hasCaretMark = hasMark ? 1 : 0;
    item->caretBack = hasMark ? static_cast<std::int32_t>(length - mark - breaksAfterMark) : 0;

    // Second pass: the text, with each cell left blank until the snippet is inserted.
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] != u'%') {
            item->text[out++] = s[i];
            continue;
        }
        if (++i == n) break;
        std::uint8_t kind;
        int cells;
        if (s[i] == u'%') {
            item->text[out++] = u'%';
        } else if (s[i] == u'L') {
            item->text[out++] = u'\r';
            item->text[out++] = u'\n';
        } else if (IsEscapeSlot(s[i], &kind, &cells)) {
            item->slots[item->slotCount++] = {static_cast<std::int32_t>(out), kind};
            for (int c = 0; c < cells; ++c)
                item->text[out++] = u'0';
        }
    }
    item->text[out] = 0;
    return item;
}

int BuildQuickInsert(QuickInsert* qi, ce::HMENU menu, const std::uint8_t* bytes, std::size_t size,
                     ce::UINT firstCommand, ce::UINT* lastCommand) {
    *qi = {};
    qi->nextCommand = firstCommand;
    std::size_t units = 0;
    WCHAR* text = DecodeFile(bytes, size, &units);
    if (!text) {
        qi->error = true;
    } else {
        Source src{text, text + units};
        BuildLevel(qi, src, menu, 0, 0);
        ce::LocalFree(text);
    }
    if (qi->error) {
        while (ce::GetMenuItemCount(menu) > 0)
            if (!ce::DeleteMenu(menu, 0, ce::MF_BYPOSITION)) break;
        FreeQuickInsert(qi);
        return ErrQuickInsertMenu;
    }
    if (lastCommand) *lastCommand = qi->nextCommand - 1;
    return 0;
}

int LoadQuickInsert(QuickInsert* qi, ce::HMENU menu, const WCHAR* path, ce::UINT firstCommand,
                    ce::UINT* lastCommand) {
    *qi = {};
    if (!path) return ErrQuickInsertFile;
    ce::FILE* f = ce::OpenRegularFile(path);
    if (!f) return ErrQuickInsertFile;
    // One byte more than a snippet file may hold tells a file that is too large.
    auto* bytes = static_cast<std::uint8_t*>(ce::LocalAlloc(ce::LMEM_FIXED, MaxFileBytes + 1));
    std::size_t size = 0;
    bool readError = false;
    if (bytes) {
        while (size <= static_cast<std::size_t>(MaxFileBytes)) {
            const std::size_t got = ce::fread(bytes + size, 1, MaxFileBytes + 1 - size, f);
            if (got == 0) break;
            size += got;
        }
        readError = ce::ferror(f) != 0;
    }
    ce::fclose(f);
    int result;
    if (!bytes || readError || size > static_cast<std::size_t>(MaxFileBytes)) {
        qi->error = true;
        result = ErrQuickInsertMenu;
    } else {
        result = BuildQuickInsert(qi, menu, bytes, size, firstCommand, lastCommand);
    }
    ce::LocalFree(bytes);
    return result;
}

void FreeQuickInsert(QuickInsert* qi) {
    for (QuickInsertItem* item = qi->first; item;) {
        QuickInsertItem* next = item->next;
        FreeItem(item);
        item = next;
    }
    qi->first = qi->last = nullptr;
}

const QuickInsertItem* ExpandSnippet(QuickInsert* qi, ce::UINT command) {
    QuickInsertItem* item = qi->first;
    while (item && item->command != command)
        item = item->next;
    if (!item || item->slotCount == 0) return item;
    ce::SYSTEMTIME now{};
    ce::GetLocalTime(&now);
    for (std::int32_t i = 0; i < item->slotCount; ++i) {
        const SnippetSlot& slot = item->slots[i];
        int value = 0;
        switch (slot.kind) {
        case SlotDay:
            value = now.wDay;
            break;
        case SlotMonth:
            value = now.wMonth;
            break;
        case SlotYear:
            value = now.wYear;
            break;
        case SlotSecond:
            value = now.wSecond;
            break;
        case SlotMinute:
            value = now.wMinute;
            break;
        case SlotHour:
            value = now.wHour;
            break;
        }
        const int cells = slot.kind == SlotYear ? 4 : 2;
        WCHAR digits[8];
        ce::swprintf(digits, 8, cells == 4 ? u"%.4i" : u"%.2i", value % (cells == 4 ? 10000 : 100));
        std::memcpy(item->text + slot.position, digits, cells * sizeof(WCHAR));
    }
    return item;
}

void RunQuickInsert(QuickInsert* qi, ce::HWND editor, ce::UINT command) {
    const QuickInsertItem* item = ExpandSnippet(qi, command);
    if (!item) return;
    WCHAR* selected = nullptr;
    if (item->hasCaretMark)
        ce::SendMessageW(editor, EDM_GET_SELECTED_TEXT, reinterpret_cast<ce::WPARAM>(&selected), 0);
    ce::SendMessageW(editor, EDM_INSERT_TEXT, reinterpret_cast<ce::WPARAM>(item->text), 1);
    ce::SendMessageW(editor, EDM_MOVE_CARET, static_cast<ce::WPARAM>(item->caretBack), 1);
    if (selected) {
        ce::SendMessageW(editor, EDM_INSERT_TEXT, reinterpret_cast<ce::WPARAM>(selected), 0);
        ce::free(selected); // EDM_GET_SELECTED_TEXT hands out the runtime heap's memory
    }
}

} // namespace wf
