// Device contexts: creation for window surfaces and for measuring, saved states, attributes,
// device capabilities and MulDiv.
#include "platform/internal/device_state.h"
#include "platform/internal/gdi_objects.h"

#include <cstdlib>
#include <unordered_set>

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
    POINT origin;
    Region clip;
};

std::unordered_set<HDC__*>& LiveDCs() {
    static std::unordered_set<HDC__*> dcs;
    return dcs;
}

// The DC found live last: text is measured on one DC many times in a row.
HDC__* lastLive = nullptr;

std::unordered_map<HDC__*, std::vector<SavedState>>& SavedStates() {
    static std::unordered_map<HDC__*, std::vector<SavedState>> saved;
    return saved;
}

HDC NewDC(Surface* surface, POINT origin, const Region& clip, HWND hwnd) {
    auto* dc = new HDC__;
    dc->surface = surface;
    dc->origin = origin;
    dc->clip = clip;
    dc->hwnd = hwnd;
    dc->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    dc->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    LiveDCs().insert(dc);
    return dc;
}

// Lets go of every object the DC and its saved states hold, then frees it.
void FreeDC(HDC__* dc) {
    std::vector<HGDIOBJ> held{dc->font, dc->pen, dc->brush};
    if (auto it = SavedStates().find(dc); it != SavedStates().end()) {
        for (const SavedState& s : it->second) {
            held.push_back(s.font);
            held.push_back(s.pen);
            held.push_back(s.brush);
        }
        SavedStates().erase(it);
    }
    LiveDCs().erase(dc);
    if (lastLive == dc) lastLive = nullptr;
    delete dc;
    for (HGDIOBJ obj : held)
        ReleaseIfOrphaned(obj);
}

} // namespace

HDC__* LiveDC(HDC hdc) {
    if (!hdc) return nullptr;
    if (hdc == lastLive) return hdc;
    if (!LiveDCs().count(hdc)) return nullptr;
    lastLive = hdc;
    return hdc;
}

bool AnyDCHolds(const HGDIOBJ__* obj) {
    auto holds = [obj](HFONT f, HPEN p, HBRUSH b) {
        return static_cast<const HGDIOBJ__*>(f) == obj || static_cast<const HGDIOBJ__*>(p) == obj ||
               static_cast<const HGDIOBJ__*>(b) == obj;
    };
    for (HDC__* dc : LiveDCs())
        if (holds(dc->font, dc->pen, dc->brush)) return true;
    for (const auto& [dc, states] : SavedStates())
        for (const SavedState& s : states)
            if (holds(s.font, s.pen, s.brush)) return true;
    return false;
}

HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& clip, HWND hwnd) {
    return NewDC(surface, origin, clip, hwnd);
}

void DestroySurfaceDC(HDC hdc) {
    if (HDC__* dc = LiveDC(hdc)) FreeDC(dc);
}

} // namespace ce::detail

namespace ce {
using namespace detail;

HDC CreateCompatibleDC(HDC) {
    // A DC for measuring: it has no surface, so drawing into it does nothing.
    return NewDC(nullptr, POINT{0, 0}, Region{}, nullptr);
}

BOOL DeleteDC(HDC hdc) {
    HDC__* dc = LiveDC(hdc);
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
    HDC__* dc = LiveDC(hdc);
    if (!dc) return 0;
    auto& states = SavedStates()[dc];
    states.push_back(SavedState{dc->font, dc->pen, dc->brush, dc->textColor, dc->bkColor,
                                dc->bkMode, dc->penPos, dc->origin, dc->clip});
    return static_cast<int>(states.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    HDC__* dc = LiveDC(hdc);
    if (!dc) return FALSE;
    auto it = SavedStates().find(dc);
    if (it == SavedStates().end()) return FALSE;
    auto& states = it->second;
    const int depth = static_cast<int>(states.size());
    const int level = saved < 0 ? depth + 1 + saved : saved; // -1 = the most recent
    if (level < 1 || level > depth) return FALSE;
    std::vector<HGDIOBJ> dropped{dc->font, dc->pen, dc->brush};
    for (int i = level; i < depth; ++i) {
        dropped.push_back(states[i].font);
        dropped.push_back(states[i].pen);
        dropped.push_back(states[i].brush);
    }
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
    for (HGDIOBJ obj : dropped)
        ReleaseIfOrphaned(obj);
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    HDC__* dc = LiveDC(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->textColor;
    dc->textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC hdc) {
    HDC__* dc = LiveDC(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    HDC__* dc = LiveDC(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC hdc) {
    HDC__* dc = LiveDC(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    HDC__* dc = LiveDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc) {
    HDC__* dc = LiveDC(hdc);
    return dc ? dc->bkMode : 0;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long num = static_cast<long long>(a) * b;
    const long long den = c;
    // Round half away from zero, as the device does.
    const long long mag = (std::llabs(num) + std::llabs(den) / 2) / std::llabs(den);
    const long long q = ((num < 0) != (den < 0)) ? -mag : mag;
    if (q > 0x7FFFFFFFll || q < -0x7FFFFFFFll - 1) return -1;
    return static_cast<int>(q);
}

} // namespace ce
