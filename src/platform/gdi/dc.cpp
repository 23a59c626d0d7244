// Device contexts: creation for window surfaces and for measuring, saved states, attributes,
// device capabilities and MulDiv.
#include "platform/internal/device_state.h"
#include "platform/internal/gdi_objects.h"

#include <cstdlib>
#include <unordered_map>

namespace ce::detail {
namespace {

// What SaveDC keeps.
struct SavedState {
    HFONT font;
    HPEN pen;
    HBRUSH brush;
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
    POINT penPos;
    // Origin and clip are saved along with the attributes, so a RestoreDC also undoes changes made
    // to them since the save.
    POINT origin;
    Region clip;
};

// Keyed by the DC's address, not its handle. FreeDC must therefore erase the entry: a later DC
// allocated at the same address would otherwise inherit the old states. The static is built on
// first use.
std::unordered_map<DC*, std::vector<SavedState>>& SavedStates() {
    static std::unordered_map<DC*, std::vector<SavedState>> saved;
    return saved;
}

// Shared by window and measuring DCs. Stock objects fill all three slots, so a new DC has a font,
// pen and brush before anything is selected.
HDC NewDC(Surface* surface, POINT origin, const Region& clip, HWND hwnd, bool owned) {
    auto* dc = new DC;
    dc->surface = surface;
    dc->origin = origin;
    dc->clip = clip;
    dc->hwnd = hwnd;
    dc->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    dc->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->owned = owned;
    dc->self = g_dcs.Add<HDC>(dc);
    return dc->self;
}

// Lets go of every object the DC and its saved states hold, then frees it.
void FreeDC(DC* dc) {
    // The handles are copied out first because both the DC and its saved states are gone by the
    // time they are offered for release.
    std::vector<HGDIOBJ> held{dc->font, dc->pen, dc->brush};
    if (auto it = SavedStates().find(dc); it != SavedStates().end()) {
        for (const SavedState& s : it->second) {
            held.push_back(s.font);
            held.push_back(s.pen);
            held.push_back(s.brush);
        }
        SavedStates().erase(it);
    }
    // AnyDCHolds looks in this table and in SavedStates, so the DC has to leave both before its
    // objects are released, or it would still count as their holder.
    delete g_dcs.Remove(dc->self);
    for (HGDIOBJ obj : held)
        ReleaseIfOrphaned(obj);
}

} // namespace

bool AnyDCHolds(HGDIOBJ obj) {
    auto holds = [obj](HFONT f, HPEN p, HBRUSH b) {
        return static_cast<HGDIOBJ>(f) == obj || static_cast<HGDIOBJ>(p) == obj ||
               static_cast<HGDIOBJ>(b) == obj;
    };
    bool held = false;
    // ForEach visits the whole table, so the flag is carried through and the comparison is skipped
    // once a holder is found.
    g_dcs.ForEach(
        [&](std::uintptr_t, const DC* dc) { held = held || holds(dc->font, dc->pen, dc->brush); });
    if (held) return true;
    // An object that is no longer selected still counts while a saved state names it, since
    // RestoreDC would select it again.
    for (const auto& [dc, states] : SavedStates())
        for (const SavedState& s : states)
            if (holds(s.font, s.pen, s.brush)) return true;
    return false;
}

HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& clip, HWND hwnd, bool owned) {
    return NewDC(surface, origin, clip, hwnd, owned);
}

// Unlike DeleteDC this does not look at the owned flag, so it can free the DCs that DeleteDC
// refuses.
bool DestroySurfaceDC(HDC hdc) {
    DC* dc = LiveDC(hdc);
    if (!dc) return false;
    FreeDC(dc);
    return true;
}

} // namespace ce::detail

namespace ce {
using namespace detail;

HDC CreateCompatibleDC(HDC) {
    // A DC for measuring: it has no surface, so drawing into it does nothing.
    return NewDC(nullptr, POINT{0, 0}, Region{}, nullptr, false);
}

BOOL DeleteDC(HDC hdc) {
    DC* dc = LiveDC(hdc);
    if (!dc || dc->owned) return FALSE; // GetDC/BeginPaint DCs go back through their window
    FreeDC(dc);
    return TRUE;
}

int GetDeviceCaps(HDC, int index) {
    const device::Profile& p = Dev().profile;
    switch (index) {
    case HORZRES:
        return p.screenWidth;
    case VERTRES:
        return p.screenHeight;
    case BITSPIXEL:
        return 24;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return p.dpi > 0 ? p.dpi : 96;
    default:
        return 0;
    }
}

int SaveDC(HDC hdc) {
    DC* dc = LiveDC(hdc);
    if (!dc) return 0;
    // The subscript creates an empty list on the first save; RestoreDC erases the entry again once
    // the list runs empty.
    auto& states = SavedStates()[dc];
    states.push_back(SavedState{dc->font, dc->pen, dc->brush, dc->textColor, dc->bkColor,
                                dc->bkMode, dc->penPos, dc->origin, dc->clip});
    return static_cast<int>(states.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DC* dc = LiveDC(hdc);
    if (!dc) return FALSE;
    auto it = SavedStates().find(dc);
    if (it == SavedStates().end()) return FALSE;
    auto& states = it->second;
    const int depth = static_cast<int>(states.size());
    // With three states saved, -1 becomes level 3 and -3 becomes level 1, while -4 becomes 0 and
    // is refused, as is a saved of 0.
    const int level = saved < 0 ? depth + 1 + saved : saved; // -1 = the most recent
    if (level < 1 || level > depth) return FALSE;
    // Collects what the DC stops holding: its current objects and those of the states above the
    // restored one. Levels count from 1, so states[level] is the first above it. With depth 3 and
    // level 2, only states[2] is dropped and states[1] is restored.
    std::vector<HGDIOBJ> dropped{dc->font, dc->pen, dc->brush};
    for (int i = level; i < depth; ++i) {
        dropped.push_back(states[i].font);
        dropped.push_back(states[i].pen);
        dropped.push_back(states[i].brush);
    }
    // Moved out before the resize destroys it. After the erase below, neither states nor it may be
    // used.
    SavedState s = std::move(states[level - 1]);
    states.resize(static_cast<std::size_t>(level - 1));
    if (states.empty()) SavedStates().erase(it);
    dc->font = s.font;
    dc->pen = s.pen;
    dc->brush = s.brush;
    dc->textColor = s.textColor;
    dc->bkColor = s.bkColor;
    dc->bkMode = s.bkMode;
    dc->penPos = s.penPos;
    dc->origin = s.origin;
    dc->clip = std::move(s.clip);
    // Runs after the assignments, so an object that is also part of the restored state is already
    // held again.
    for (HGDIOBJ obj : dropped)
        ReleaseIfOrphaned(obj);
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DC* dc = LiveDC(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->textColor;
    // Clearing the top byte keeps a stored colour from being mistaken for CLR_INVALID.
    dc->textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC hdc) {
    DC* dc = LiveDC(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DC* dc = LiveDC(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC hdc) {
    DC* dc = LiveDC(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    DC* dc = LiveDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc) {
    DC* dc = LiveDC(hdc);
    return dc ? dc->bkMode : 0;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product of two ints fits in 64 bits, so only the final quotient can be out of range.
    const long long num = static_cast<long long>(a) * b;
    const long long den = c;
    // Round half away from zero, as the device does.
    const long long mag = (std::llabs(num) + std::llabs(den) / 2) / std::llabs(den);
    // The rounding works on magnitudes and the sign is put back here: 5 * 1 / 2 gives (5 + 1) / 2
    // = 3, and -5 * 1 / 2 gives -3.
    const long long q = ((num < 0) != (den < 0)) ? -mag : mag;
    // A quotient outside int gives the same -1 as a zero divisor, and -1 can also be a true
    // result, so callers cannot tell these apart.
    if (q > 0x7FFFFFFFll || q < -0x7FFFFFFFll - 1) return -1;
    return static_cast<int>(q);
}

} // namespace ce
