// The resource table: finding dialog templates, menus, menu-bar templates, accelerators,
// strings and icons by name or number; accelerator tables and their translation.
#include "platform/internal/device_state.h"
#include "platform/internal/handle_table.h"
#include "platform/internal/icon.h"
#include "platform/internal/ui.h"
#include "platform/kernel.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Answers resource lookups from a table in memory that SetResourceTable installs, in place of a
// module's resource section. Searches match by name or number; the results become HRSRC handles,
// icons, menus or accelerator tables. ResourceState holds the installed table and the caches of
// handles and shared icons, while accelerator tables live in their own handle table. Icons and
// accelerator tables are released when the device stops, through ResetResourceState. The table
// must be installed before its resources can be found, and must stay in place while they are used.
struct ce::HRSRC__ {
    const void* data = nullptr;
    ce::DWORD size = 0;
};

namespace ce {
namespace {

// Keeps its own handle because removal from the handle table goes by handle, and the reset walks
// records.
struct AccelTable {
    HACCEL self = nullptr;
    std::vector<ACCEL> entries;
};

// The table outlives device restarts, as every handle table does, so a handle from before a
// restart never names a table made after it.
detail::HandleTable<AccelTable, detail::HandleKind::Accel>& g_accels =
    *new detail::HandleTable<AccelTable, detail::HandleKind::Accel>;

struct ResourceState {
    const ResourceTable* table = nullptr;
    std::deque<HRSRC__> found; // stable addresses for the HRSRC handles given out
    // Lets repeated searches for one resource return the same handle instead of adding an entry
    // each time.
    std::unordered_map<const void*, HRSRC> byData;
    std::map<std::uintptr_t, HICON> icons; // resource address or system id -> shared icon
};

ResourceState& RS() {
    static ResourceState s;
    return s;
}

// A resource is named by a string (compared without regard to case) or by a number.
bool NameMatches(LPCWSTR wanted, LPCWSTR name, WORD id) {
    // A number matches only an entry that has no name. A string matches a named entry by text and
    // an unnamed one through the # form.
    if (!wanted) return false;
    if (IS_INTRESOURCE(wanted))
        return !name && id == static_cast<WORD>(reinterpret_cast<std::uintptr_t>(wanted));
    if (!name) {
        // "#141" names resource 141, as on the device.
        if (wanted[0] != u'#') return false;
        unsigned v = 0;
        int n = 0;
        for (LPCWSTR p = wanted + 1; *p; ++p, ++n) {
            // Testing v before multiplying keeps it far from overflow however many digits follow.
            // "#70000" gives 70000, which equals no 16-bit id.
            if (*p < u'0' || *p > u'9' || v > 0xFFFF) return false;
            v = v * 10 + static_cast<unsigned>(*p - u'0');
        }
        // A lone "#" has no digits and matches nothing, not even id 0.
        return n > 0 && v == id;
    }
    return detail::EqualNoCase(wanted, name);
}

template <class T> const T* FindIn(std::span<const T> list, LPCWSTR name) {
    for (const T& e : list)
        if (NameMatches(name, e.name, e.id)) return &e;
    return nullptr;
}

// Menu bars carry no names, so they are found by number or by the # form only.
const MenuBarResource* FindMenuBar(LPCWSTR name) {
    const ResourceTable* t = RS().table;
    if (!t) return nullptr;
    for (const MenuBarResource& e : t->menuBars)
        if (NameMatches(name, nullptr, e.id)) return &e;
    return nullptr;
}

// Appending to a deque leaves existing elements where they are, so handles given out earlier stay
// valid as more are added.
HRSRC Handle(const void* data, DWORD size) {
    auto it = RS().byData.find(data);
    if (it != RS().byData.end()) return it->second;
    RS().found.push_back(HRSRC__{data, size});
    HRSRC h = &RS().found.back();
    RS().byData[data] = h;
    return h;
}

// Compares the pointer values, not text, so a type has to be passed as the RT_ constant itself.
bool SameType(LPCWSTR a, LPCWSTR b) {
    return a == b;
}

// Leaves the resource table and the HRSRC handles in place; only icons and accelerator tables are
// released.
void ResetResourceState() {
    for (auto& [key, icon] : RS().icons)
        DestroyIcon(icon);
    RS().icons.clear();
    for (AccelTable* a : g_accels.Records())
        delete g_accels.Remove(a->self);
}

// ---- system icons, drawn from small bitmaps so they need no files ----
constexpr const char* kExclaimGlyph[] = {"..##..", "..##..", "..##..", "..##..",
                                         "..##..", "......", "..##..", "..##.."};
constexpr const char* kInfoGlyph[] = {"..##..", "..##..", "......", ".###..",
                                      "..##..", "..##..", "..##..", ".####."};
constexpr const char* kQuestionGlyph[] = {".####.", "##..##", "....##", "...##.",
                                          "..##..", "......", "..##..", "..##.."};
constexpr const char* kCrossGlyph[] = {"##....##", ".##..##.", "..####..", "...##...",
                                       "..####..", ".##..##.", "##....##", "........"};

// Paints into an n by n ARGB buffer that starts fully transparent: first a disc or triangle, then
// the glyph scaled up in square cells. Ids without a case of their own get the window picture.
HICON MakeSystemIcon(WORD id) {
    const int n = GetSystemMetrics(SM_CXICON);
    if (n <= 0) return nullptr;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(n) * n, 0);
    auto put = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < n && y < n) px[static_cast<std::size_t>(y) * n + x] = c;
    };
    // The centre lies between pixels when n is even: for n = 32 it is 15.5, so the disc comes out
    // symmetrical.
    const double r = n / 2.0 - 0.5;
    std::uint32_t bg = 0xFF1E64C8, fg = 0xFFFFFFFF;
    const char* const* glyph = kInfoGlyph;
    int gw = 6;
    bool triangle = false;
    switch (id) {
    case 32513:
        bg = 0xFFD03030, glyph = kCrossGlyph, gw = 8;
        break;
    case 32514:
        glyph = kQuestionGlyph;
        break;
    case 32515:
        bg = 0xFFF0C020, fg = 0xFF000000, glyph = kExclaimGlyph, triangle = true;
        break;
    case 32516:
        break;
    default: { // the application: a window with a title bar
        // For n = 32 the window spans 4 to 27 both ways, with rows 4 to 9 as the title bar and a
        // one-pixel border below it.
        for (int y = n / 8; y < n - n / 8; ++y)
            for (int x = n / 8; x < n - n / 8; ++x)
                put(x, y,
                    y < n / 8 + n / 5                                          ? 0xFF1E4F9C
                    : (x == n / 8 || x == n - n / 8 - 1 || y == n - n / 8 - 1) ? 0xFF1E4F9C
                                                                               : 0xFFFFFFFF);
        return detail::CreateIconImage(n, n, px.data());
    }
    }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool in;
            if (triangle) {
                const int top = n / 16, bottom = n - 1 - n / 16;
                // Half the width at this row, growing from 0 at the top to n / 2 at the bottom; -1
                // rejects rows above the tip. The test that follows doubles the coordinates to
                // keep the centre a whole number.
                const int half = y < top ? -1 : (y - top) * (n / 2) / std::max(1, bottom - top);
                in = y <= bottom && std::abs(2 * x - (n - 1)) <= 2 * half;
            } else {
                const double dx = x - r, dy = y - r;
                in = dx * dx + dy * dy <= r * r;
            }
            if (in) put(x, y, bg);
        }
    // For n = 32 a cell is 2 pixels, so a 6 by 8 glyph covers 12 by 16 and starts at (10, 8). On
    // the triangle it sits one cell lower, where the shape is wider.
    const int cell = std::max(1, n / 12);
    const int ox = (n - gw * cell) / 2, oy = (n - 8 * cell) / 2 + (triangle ? cell : 0);
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < gw; ++gx)
            if (glyph[gy][gx] == '#')
                for (int yy = 0; yy < cell; ++yy)
                    for (int xx = 0; xx < cell; ++xx)
                        put(ox + gx * cell + xx, oy + gy * cell + yy, fg);
    return detail::CreateIconImage(n, n, px.data());
}

// Reads the entries of one level into menu: a pop-up's entries follow it; the entry that
// carries MF_END is the level's last. A template that ends early is taken as it is.
bool ParseMenuLevel(std::span<const MenuTemplateItem> items, std::size_t& i, HMENU menu) {
    // The index is shared by all levels, so when a nested call returns, this level resumes just
    // after the pop-up's entries. A pop-up that itself carries MF_END still has its entries read
    // before it ends this level.
    while (i < items.size()) {
        const MenuTemplateItem& it = items[i++];
        const UINT state = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        if (it.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!sub) return false;
            // Until it is appended the pop-up belongs to nobody and must be destroyed here.
            // Afterwards it belongs to its parent, and LoadMenuW's DestroyMenu on the top menu
            // takes it along.
            if (!AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), it.text)) {
                DestroyMenu(sub);
                return false;
            }
            if (!ParseMenuLevel(items, i, sub)) return false;
        } else {
            // An entry with neither text nor id counts as a separator even without the flag.
            const bool separator = (it.flags & MF_SEPARATOR) || (!it.text && it.id == 0);
            if (!AppendMenuW(menu, (separator ? MF_SEPARATOR : MF_STRING) | state, it.id, it.text))
                return false;
        }
        if (it.flags & MF_END) return true;
    }
    return true;
}

} // namespace

void SetResourceTable(const ResourceTable* table) {
    ResourceState& s = RS();
    s.table = table;
    // HRSRC handles point into this deque, so those obtained before the call must not be used
    // after it.
    s.found.clear();
    s.byData.clear();
    detail::OnDeviceStop(ResetResourceState);
}

// The module is ignored, as one table serves all callers. For a dialog the data is the template
// itself; for the other types it is the table's entry, so whoever reads the locked pointer has to
// cast to match.
HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
    const ResourceTable* t = RS().table;
    const void* data = nullptr;
    DWORD size = 0;
    if (t && name) {
        if (SameType(type, RT_DIALOG)) {
            if (auto* e = FindIn(t->dialogs, name)) data = e->dialog, size = sizeof(DLGTEMPLATE);
        } else if (SameType(type, RT_MENU)) {
            if (auto* e = FindIn(t->menus, name)) data = e, size = sizeof(MenuResource);
        } else if (SameType(type, RT_RCDATA)) {
            if (auto* e = FindMenuBar(name)) data = e, size = sizeof(MenuBarResource);
        } else if (SameType(type, RT_ACCELERATOR)) {
            if (auto* e = FindIn(t->accelerators, name))
                data = e, size = sizeof(AcceleratorResource);
        } else if (SameType(type, RT_GROUP_ICON) || SameType(type, RT_ICON)) {
            if (auto* e = FindIn(t->icons, name)) data = e, size = sizeof(IconResource);
        }
    }
    // Also reached when a dialog entry is found but holds no template.
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Handle(data, size);
}

HGLOBAL LoadResource(HMODULE, HRSRC res) {
    if (!res) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The handle is simply the address of the data. Nothing is allocated, and LockResource can
    // hand the same pointer back.
    return const_cast<void*>(res->data);
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC res) {
    return res ? res->size : 0;
}

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
    if (!buffer) return 0;
    const ResourceTable* t = RS().table;
    LPCWSTR text = nullptr;
    // The search does not stop at a match, so with duplicate ids the last entry that has text
    // wins.
    if (t)
        for (const StringResource& e : t->strings)
            if (e.id == id && e.text) text = e.text;
    if (!text) {
        if (size > 0) buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    int len = 0;
    while (text[len])
        ++len;
    // With size 0 the buffer is really the address of a string pointer: the caller receives a
    // pointer to the table's own text, which it must not change or free.
    if (size == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = text;
        return len;
    }
    if (size < 0) return 0;
    // One place is kept for the terminator: a text of 10 characters with size 6 is cut to 5, and 5
    // is returned.
    const int n = std::min(len, size - 1);
    std::copy_n(text, n, buffer);
    buffer[n] = 0;
    return n;
}

// With no instance, a number means a system icon; other requests search the table. Icons are
// cached and shared, so a second call returns the same handle while that icon is alive.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (!name) return nullptr;
    ResourceState& s = RS();
    detail::OnDeviceStop(ResetResourceState);
    if (!instance && IS_INTRESOURCE(name)) {
        const WORD id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
        if (id < 32512 || id > 32516) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        auto it = s.icons.find(id);
        if (it != s.icons.end() && detail::IsLiveIcon(it->second)) return it->second;
        HICON icon = MakeSystemIcon(id);
        if (icon) s.icons[id] = icon;
        return icon;
    }
    const IconResource* e = s.table ? FindIn(s.table->icons, name) : nullptr;
    if (!e) {
        // A number missing from the table is tried as a system icon. The nested call has no
        // instance, so it takes the branch above and cannot recurse again.
        if (IS_INTRESOURCE(name)) return LoadIconW(nullptr, name);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto key = reinterpret_cast<std::uintptr_t>(e);
    // A shared icon someone destroyed is made again.
    auto it = s.icons.find(key);
    if (it != s.icons.end() && detail::IsLiveIcon(it->second)) return it->second;
    if (!e->argb || e->width <= 0 || e->height <= 0) return nullptr;
    HICON icon = detail::CreateIconImage(e->width, e->height, e->argb);
    if (icon) s.icons[key] = icon;
    return icon;
}

HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
    const ResourceTable* t = RS().table;
    const MenuResource* e = t ? FindIn(t->menus, name) : nullptr;
    if (!e) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HMENU top = CreateMenu();
    if (!top) return nullptr;
    std::size_t i = 0;
    if (!ParseMenuLevel(e->items, i, top)) {
        DestroyMenu(top);
        return nullptr;
    }
    return top;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The entries are copied, so the caller's array need not outlive the call.
    auto* a = new AccelTable{nullptr, std::vector<ACCEL>(entries, entries + count)};
    a->self = g_accels.Add<HACCEL>(a);
    detail::OnDeviceStop(ResetResourceState);
    return a->self;
}

HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR name) {
    const ResourceTable* t = RS().table;
    const AcceleratorResource* e = t ? FindIn(t->accelerators, name) : nullptr;
    if (!e || e->entries.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateAcceleratorTableW(e->entries.data(), static_cast<int>(e->entries.size()));
}

int CopyAcceleratorTableW(HACCEL handle, LPACCEL entries, int count) {
    const AccelTable* table = g_accels.Get(handle);
    if (!table) return 0;
    const int n = static_cast<int>(table->entries.size());
    // Without a buffer the result is the number of entries, which lets a caller size one first.
    if (!entries) return n;
    // A negative count copies nothing and yields 0.
    const int m = std::min(n, count);
    std::copy_n(table->entries.begin(), std::max(0, m), entries);
    return std::max(0, m);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    AccelTable* rec = g_accels.Remove(table);
    delete rec;
    return rec ? TRUE : FALSE;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL handle, LPMSG msg) {
    const AccelTable* table = g_accels.Get(handle);
    if (!msg || !IsWindow(hwnd) || !table) return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg) return 0;
    // VK_PACKET carries injected text rather than a real key; its character follows as WM_CHAR and
    // can match there.
    if (keyDown && msg->wParam == VK_PACKET) return 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0,
               alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : table->entries) {
        const bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages, and character entries only character
        // messages.
        if (virt != keyDown || a.key != static_cast<WORD>(msg->wParam)) continue;
        // Ctrl and Shift must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Character entries skip this test because the character already reflects those keys; Alt
        // is compared for both kinds.
        if (virt && (((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FSHIFT) != 0) != shift))
            continue;
        if (((a.fVirt & FALT) != 0) != alt) continue;
        // The 1 in the high word marks the command as coming from an accelerator. The handler runs
        // before this returns and may destroy the table, so no entry is read afterwards.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

} // namespace ce
