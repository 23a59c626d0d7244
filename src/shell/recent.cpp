// Recent files and the documents remembered at exit: the ring of paths, recent.rct (UTF-16
// little-endian lines: a header, the paths oldest first, then one line per open document), the
// restore at start and the recent submenu.
#include "shell/recent.h"

#include "config/paths.h"
#include "platform/controls.h"
#include "platform/fileio.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/winuser.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace wf {
namespace {

// recent.rct is a few kilobytes (35 paths, ten documents); a file larger than this is damaged
// and only its beginning is looked at.
constexpr long MaxRecentFileBytes = 1 << 20;

WCHAR* CopyOf(const WCHAR* s, std::size_t n) {
    auto* copy = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
    if (!copy) return nullptr;
    std::memcpy(copy, s, n * sizeof(WCHAR));
    copy[n] = 0;
    return copy;
}

void EmptySlots(RecentList* list) {
    for (RecentSlot& s : list->slots) {
        ce::LocalFree(s.path);
        s = {};
    }
    list->head = 0;
}

int NewestSlot(const RecentList* list) {
    return (list->capacity + list->head - 1) % list->capacity;
}

// The slot that holds path, newest first, or -1.
int FindRecent(const RecentList* list, const WCHAR* path) {
    const int n = RecentCount(list);
    for (int i = 0, slot = NewestSlot(list); i < n; ++i) {
        if (list->slots[slot].path && ce::wcscmp(list->slots[slot].path, path) == 0) return slot;
        slot = (slot + list->capacity - 1) % list->capacity;
    }
    return -1;
}

// Stores a copy of path (n units) at the head and advances it. False when memory is short.
bool PutAtHead(RecentList* list, const WCHAR* path, std::size_t n) {
    RecentSlot& s = list->slots[list->head];
    if (!s.path || s.capacity < n) {
        ce::LocalFree(s.path);
        s = {};
        s.path = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
        if (!s.path) return false;
        s.capacity = static_cast<std::uint32_t>(n);
    }
    std::memcpy(s.path, path, n * sizeof(WCHAR));
    s.path[n] = 0;
    list->head = (list->head + 1) % list->capacity;
    return true;
}

// A line of the file, without its line feed (a last line may have none).
struct Line {
    const WCHAR* text;
    std::size_t length;
};

// Walks the lines of the file's text.
struct LineReader {
    const WCHAR* at;
    const WCHAR* end;

    bool Next(Line* line) {
        if (at >= end) return false;
        const WCHAR* lf = std::find(at, end, u'\n');
        *line = {at, static_cast<std::size_t>(lf - at)};
        at = lf < end ? lf + 1 : end;
        return true;
    }
};

bool HasNul(const Line& l) {
    return std::find(l.text, l.text + l.length, u'\0') != l.text + l.length;
}

// A decimal number of 0 to INT32_MAX written with digits only.
bool ReadCount(const WCHAR*& p, const WCHAR* end, std::int32_t* value) {
    const WCHAR* start = p;
    long long v = 0;
    while (p < end && *p >= u'0' && *p <= u'9') {
        v = v * 10 + (*p - u'0');
        if (v > INT32_MAX) return false;
        ++p;
    }
    if (p == start) return false;
    *value = static_cast<std::int32_t>(v);
    return true;
}

// The header: the magic number, R, A and K, separated by blanks; K may be -1 (none).
bool ParseHeader(const Line& l, std::int32_t* r, std::int32_t* a, std::int32_t* k) {
    const WCHAR* p = l.text;
    const WCHAR* end = l.text + l.length;
    auto blanks = [&] {
        while (p < end && (*p == u' ' || *p == u'\t' || *p == u'\r'))
            ++p;
    };
    std::int32_t magic = 0;
    blanks();
    if (!ReadCount(p, end, &magic) || magic != RecentFileMagic) return false;
    blanks();
    if (!ReadCount(p, end, r)) return false;
    blanks();
    if (!ReadCount(p, end, a)) return false;
    blanks();
    const bool negative = p < end && *p == u'-';
    if (negative) ++p;
    if (!ReadCount(p, end, k)) return false;
    if (negative) *k = -1;
    blanks();
    return p == end;
}

// An entry line: the path, three digits (word wrap, smart input, encoding) and, after a blank,
// four numbers separated by single blanks. The numbers are found from the end of the line, so
// a path with blanks reads back intact.
bool ParseEntry(const Line& l, ActiveDocumentEntry* e) {
    std::size_t n = l.length;
    if (n > 0 && l.text[n - 1] == u'\r') --n; // a line end someone else wrote
    // The fourth blank from the end.
    std::size_t blank = n;
    for (int found = 0; found < 4;) {
        if (blank == 0) return false;
        if (l.text[--blank] == u' ') ++found;
    }
    if (blank < 4) return false; // at least one character of path and the three digits
    const WCHAR* p = l.text + blank + 1;
    const WCHAR* end = l.text + n;
    std::int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (p >= end || *p++ != u' ')) return false;
        if (!ReadCount(p, end, &v[i])) return false;
    }
    if (p != end) return false;
    const WCHAR* digits = l.text + blank - 3;
    const int wrap = digits[0] - u'0', smart = digits[1] - u'0', encoding = digits[2] - u'0';
    if (wrap < 0 || wrap > 1 || smart < 0 || smart > 1 || encoding < 0 || encoding > 3)
        return false;
    *e = {};
    e->wordWrap = static_cast<std::uint8_t>(wrap);
    e->smartInput = static_cast<std::uint8_t>(smart);
    e->encoding = static_cast<std::uint8_t>(encoding);
    e->hScroll = v[0];
    e->topLine = v[1];
    e->realOffset = v[2];
    e->realLine = v[3];
    e->path = CopyOf(l.text, blank - 3);
    return e->path != nullptr;
}

// The whole file (at most MaxRecentFileBytes) as UTF-16 units; a lone byte at the end is
// dropped. None when it does not open or memory is short.
WCHAR* ReadFileUnits(const WCHAR* path, std::size_t* units) {
    ce::FILE* f = ce::OpenRegularFile(path);
    if (!f) return nullptr;
    auto* buffer = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, MaxRecentFileBytes));
    std::size_t bytes = 0;
    if (buffer) {
        while (bytes < static_cast<std::size_t>(MaxRecentFileBytes)) {
            const std::size_t got = ce::fread(reinterpret_cast<char*>(buffer) + bytes, 1,
                                              MaxRecentFileBytes - bytes, f);
            if (got == 0) break;
            bytes += got;
        }
    }
    ce::fclose(f);
    *units = bytes / 2;
    return buffer;
}

// The file's text as it is composed; false when memory runs short.
struct Text {
    WCHAR* units = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;

    ~Text() { ce::LocalFree(units); }
    bool Line(const WCHAR* format, ...) {
        for (;;) {
            if (capacity - length > 1) {
                va_list args;
                va_start(args, format);
                const int n = ce::vswprintf(units + length, capacity - length, format, args);
                va_end(args);
                if (n >= 0) {
                    length += static_cast<std::size_t>(n);
                    return true;
                }
            }
            const std::size_t grown = capacity ? capacity * 2 : 1024;
            auto* bigger =
                static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, grown * sizeof(WCHAR)));
            if (!bigger) return false;
            if (length) std::memcpy(bigger, units, length * sizeof(WCHAR));
            ce::LocalFree(units);
            units = bigger;
            capacity = grown;
        }
    }
};

// A path that a line of the file can hold.
bool Storable(const WCHAR* path) {
    return path && path[0] && !ce::wcschr(path, u'\n');
}

} // namespace

RecentList& ProgramRecentList() {
    static RecentList list{{}, 10, 0, false};
    return list;
}

void InitRecentList(RecentList* list, int capacity) {
    *list = {};
    list->capacity = std::clamp(capacity, 1, RecentSlotCount);
}

int RecentCount(const RecentList* list) {
    return list->slots[list->capacity - 1].path ? list->capacity : list->head;
}

const WCHAR* RecentPathAt(const RecentList* list, int k) {
    if (k < 0 || k >= RecentCount(list)) return nullptr;
    int slot = NewestSlot(list) - k;
    if (slot < 0) slot += list->capacity;
    return list->slots[slot].path;
}

int AddRecent(RecentList* list, const WCHAR* path, bool updatePositions) {
    if (!path) return ErrNoArgument;
    int slot = FindRecent(list, path);
    if (slot < 0) {
        if (!PutAtHead(list, path, ce::wcslen(path))) return ErrNoMemory;
        list->changed = true;
        return 0;
    }
    if (!updatePositions) return 0;
    // Swap it up to the newest place; the newer entries move one place older, in order.
    const int newest = NewestSlot(list);
    while (slot != newest) {
        const int newer = (slot + 1) % list->capacity;
        std::swap(list->slots[slot], list->slots[newer]);
        slot = newer;
        list->changed = true;
    }
    return 0;
}

void ClearRecent(RecentList* list) {
    EmptySlots(list);
    list->changed = true;
}

int SetRecentCapacity(RecentList* list, int n) {
    n = std::clamp(n, 1, RecentSlotCount);
    if (n == list->capacity) return 0;
    ClearRecent(list);
    list->capacity = n;
    return 1;
}

ActiveDocuments LoadRecentFile(RecentList* list, const WCHAR* path, bool activeList) {
    EmptySlots(list);
    ActiveDocuments result{nullptr, 0, -1};
    if (!path) return result;
    std::size_t units = 0;
    WCHAR* text = ReadFileUnits(path, &units);
    if (!text) return result;

    LineReader reader{text, text + units};
    Line line;
    std::int32_t r = 0, a = 0, k = -1;
    if (!reader.Next(&line) || !ParseHeader(line, &r, &a, &k)) {
        list->changed = true;
        ce::LocalFree(text);
        return result;
    }

    // The paths, oldest first. More than the list holds (RecentNumber was lowered by hand, or the
    // settings went back to their defaults) keeps the newest; empty or broken lines are dropped.
    const LineReader pathsStart = reader;
    std::int32_t present = 0;
    for (std::int32_t i = 0; i < r && reader.Next(&line); ++i)
        ++present;
    reader = pathsStart;
    bool damaged = present < r;
    for (std::int32_t i = 0; i < present; ++i) {
        reader.Next(&line);
        if (i < present - list->capacity) {
            damaged = true;
            continue;
        }
        if (line.length == 0 || HasNul(line)) {
            damaged = true;
            continue;
        }
        if (!PutAtHead(list, line.text, line.length)) {
            damaged = true;
            break;
        }
    }

    if (a > 0 && activeList) {
        const std::int32_t wanted = std::min(a, RecentMaxActiveDocuments);
        result.entries = static_cast<ActiveDocumentEntry*>(
            ce::LocalAlloc(ce::LPTR, wanted * sizeof(ActiveDocumentEntry)));
        while (result.entries && result.count < wanted && reader.Next(&line)) {
            if (HasNul(line) || !ParseEntry(line, &result.entries[result.count])) {
                damaged = true;
                break;
            }
            ++result.count;
        }
        if (result.count == 0) FreeActiveDocuments(&result);
    }
    if (result.count > 0 && k >= 0 && k < result.count) result.current = k;
    if (damaged) list->changed = true;
    ce::LocalFree(text);
    return result;
}

int SaveRecentFile(RecentList* list, const WCHAR* path, const ActiveDocuments& documents,
                   bool activeList) {
    if (!list->changed && !activeList) return 0;
    if (!path) return ErrSaveRecent;
    const int n = RecentCount(list);
    const int first = n == list->capacity ? list->head : 0;
    int paths = 0;
    for (int i = 0; i < n; ++i)
        if (Storable(list->slots[(first + i) % list->capacity].path)) ++paths;
    int entries = 0, current = -1;
    for (int i = 0; i < documents.count; ++i) {
        if (!Storable(documents.entries[i].path)) continue;
        if (i == documents.current) current = entries;
        ++entries;
    }

    // The whole file is composed first and then replaces the old one in one step.
    Text out;
    bool ok = out.Line(u"%i %i %i %i\n", RecentFileMagic, paths, entries, current);
    for (int i = 0; ok && i < n; ++i) {
        const WCHAR* p = list->slots[(first + i) % list->capacity].path;
        if (Storable(p)) ok = out.Line(u"%s\n", p);
    }
    for (int i = 0; ok && i < documents.count; ++i) {
        const ActiveDocumentEntry& e = documents.entries[i];
        if (!Storable(e.path)) continue;
        ok = out.Line(u"%s%c%c%c %i %i %i %i\n", e.path, u'0' + e.wordWrap, u'0' + e.smartInput,
                      u'0' + e.encoding, e.hScroll, e.topLine, e.realOffset, e.realLine);
    }
    if (!ok || !ce::ReplaceFileContents(path, out.units, out.length * sizeof(WCHAR)))
        return ErrSaveRecent;
    list->changed = false;
    return 0;
}

ActiveDocuments CollectActiveDocuments(ce::HWND editor, bool activeList) {
    ActiveDocuments result{nullptr, 0, -1};
    const auto count = static_cast<int>(ce::SendMessageW(editor, EDM_GET_DOCUMENT_COUNT, 0, 0));
    const auto current = static_cast<int>(ce::SendMessageW(editor, EDM_GET_CURRENT_DOCUMENT, 0, 0));
    if (!activeList || count <= 0) return result;
    result.entries = static_cast<ActiveDocumentEntry*>(
        ce::LocalAlloc(ce::LPTR, count * sizeof(ActiveDocumentEntry)));
    if (!result.entries) return result;
    for (int i = 0; i < count; ++i) {
        WCHAR* path = nullptr;
        if (ce::SendMessageW(editor, EDM_GET_PATH, reinterpret_cast<ce::WPARAM>(&path), i) != 0 ||
            !Storable(path))
            continue;
        DocumentPosition pos{};
        DocumentInfo info{};
        info.mask = InfoEncoding;
        if (ce::SendMessageW(editor, EDM_GET_POSITION, reinterpret_cast<ce::WPARAM>(&pos), i) !=
                0 ||
            ce::SendMessageW(editor, EDM_GET_DOCUMENT_INFO, reinterpret_cast<ce::WPARAM>(&info),
                             i) != 0)
            continue;
        ActiveDocumentEntry& e = result.entries[result.count];
        e.path = CopyOf(path, ce::wcslen(path));
        if (!e.path) continue;
        e.wordWrap = ce::SendMessageW(editor, EDM_GET_WORD_WRAP, i, 0) > 0 ? 1 : 0;
        e.smartInput = ce::SendMessageW(editor, EDM_GET_SMART_INPUT, i, 0) > 0 ? 1 : 0;
        e.encoding = static_cast<std::uint8_t>(std::clamp(info.encoding, 0, 3));
        e.hScroll = std::max(pos.hScroll, 0);
        e.topLine = std::max(pos.topLine, 0);
        e.realOffset = std::max(pos.realOffset, 0);
        e.realLine = std::max(pos.realLine, 0);
        if (i == current) result.current = result.count;
        ++result.count;
    }
    if (result.count == 0) FreeActiveDocuments(&result);
    return result;
}

void FreeActiveDocuments(ActiveDocuments* documents) {
    if (documents->entries)
        for (int i = 0; i < documents->count; ++i)
            ce::LocalFree(documents->entries[i].path);
    ce::LocalFree(documents->entries);
    *documents = {nullptr, 0, -1};
}

RestoredDocuments RestoreActiveDocuments(ce::HWND editor, const ActiveDocuments& documents) {
    RestoredDocuments result{};
    int select = -1;
    for (int i = 0; i < documents.count; ++i) {
        const ActiveDocumentEntry& e = documents.entries[i];
        FileRequest request{e.path, e.encoding};
        // A file that no longer opens is passed over in silence; what was restored before it
        // keeps its own settings.
        if (ce::SendMessageW(editor, EDM_OPEN_FILE, reinterpret_cast<ce::WPARAM>(&request), 0) != 0)
            continue;
        ++result.opened;
        if (i == documents.current)
            select = static_cast<int>(ce::SendMessageW(editor, EDM_GET_CURRENT_DOCUMENT, 0, 0));
        ce::SendMessageW(editor, EDM_SET_WORD_WRAP, e.wordWrap, 0);
        ce::SendMessageW(editor, EDM_SET_SMART_INPUT, e.smartInput, 0);
        DocumentPosition pos{};
        pos.realOffset = e.realOffset;
        pos.realLine = e.realLine;
        pos.hScroll = e.hScroll;
        pos.topLine = e.topLine;
        ce::SendMessageW(editor, EDM_SET_POSITION, reinterpret_cast<ce::WPARAM>(&pos),
                         PositionSetView | PositionByRealLine);
    }
    if (select >= 0) ce::SendMessageW(editor, EDM_SELECT_DOCUMENT, select, 0);
    const ce::LRESULT now = ce::SendMessageW(editor, EDM_GET_CURRENT_DOCUMENT, 0, 0);
    result.wordWrap = ce::SendMessageW(editor, EDM_GET_WORD_WRAP, now, 0) > 0;
    result.smartInput = ce::SendMessageW(editor, EDM_GET_SMART_INPUT, now, 0) > 0;
    return result;
}

int FillRecentMenu(ce::HMENU menu, const RecentList* list, ce::UINT firstCommand) {
    while (ce::GetMenuItemCount(menu) > 0)
        if (!ce::DeleteMenu(menu, 0, ce::MF_BYPOSITION)) break;
    const int n = RecentCount(list);
    if (n == 0)
        return ce::AppendMenuW(menu, ce::MF_STRING, firstCommand, u"<Пусто>") ? 0 : ErrExtendMenu;
    for (int k = 0; k < n; ++k)
        if (!ce::AppendMenuW(menu, ce::MF_STRING, firstCommand + k,
                             FileNamePart(RecentPathAt(list, k))))
            return ErrExtendMenu;
    return 0;
}

} // namespace wf
