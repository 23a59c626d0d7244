// GDI objects: stock objects, pens, brushes and fonts, selection into DCs, deletion, system
// colours.
#include "platform/faults.h"
#include "platform/internal/device_state.h"
#include "platform/internal/gdi_objects.h"

#include <algorithm>
#include <cstring>

namespace ce::detail {
namespace {

// Keeps pens, brushes and fonts in one handle table and controls how long they live. Creation
// functions build an object and register it, which stores its handle in the object itself.
// SelectObject puts the handle into a DC; DeleteObject frees the object at once or, while a DC
// still holds it, marks it pending so that the DC that lets go last triggers the release. Stock
// objects and system colour brushes are made on first request and survive deletion, and stock
// fonts are realized again when the profile or synthetic faces they depend on change.
template <class H, class T> H Register(T* obj) {
    obj->self = g_gdiObjects.Add<HGDIOBJ>(obj);
    return static_cast<H>(obj->self);
}

// The handle leaves the table first, so it no longer resolves once the object is gone. The kind
// picks the concrete type to delete, so that its own members are destroyed. An unknown handle is
// ignored.
void Free(HGDIOBJ obj) {
    GdiObj* o = g_gdiObjects.Remove(obj);
    if (!o) return;
    switch (o->kind) {
    case GdiKind::Pen:
        delete static_cast<PenObj*>(o);
        break;
    case GdiKind::Brush:
        delete static_cast<BrushObj*>(o);
        break;
    case GdiKind::Font:
        delete static_cast<FontObj*>(o);
        break;
    }
}

// ---- system colours: a clean, light handheld palette ----

constexpr int kSysColorCount = 31;

// An index without a case gives 0, which is black. The two gradient captions repeat the plain
// caption colours.
COLORREF SysColor(int index) {
    switch (index) {
    case COLOR_SCROLLBAR:
        return RGB(224, 224, 224);
    case COLOR_BACKGROUND:
        return RGB(214, 226, 242);
    case COLOR_ACTIVECAPTION:
        return RGB(0, 84, 166);
    case 3 /* COLOR_INACTIVECAPTION */:
        return RGB(128, 160, 200);
    case COLOR_MENU:
        return RGB(255, 255, 255);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(0, 0, 0);
    case COLOR_MENUTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
        return RGB(255, 255, 255);
    case 10 /* COLOR_ACTIVEBORDER */:
        return RGB(192, 192, 192);
    case 11 /* COLOR_INACTIVEBORDER */:
        return RGB(192, 192, 192);
    case 12 /* COLOR_APPWORKSPACE */:
        return RGB(236, 236, 236);
    case COLOR_HIGHLIGHT:
        return RGB(0, 102, 204);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(236, 236, 236);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(136, 136, 136);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case 19 /* COLOR_INACTIVECAPTIONTEXT */:
        return RGB(232, 232, 232);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(64, 64, 64);
    case COLOR_3DLIGHT:
        return RGB(224, 224, 224);
    case 23 /* COLOR_INFOTEXT */:
        return RGB(0, 0, 0);
    case 24 /* COLOR_INFOBK */:
        return RGB(255, 255, 225);
    case COLOR_STATIC:
        return RGB(255, 255, 255);
    case COLOR_STATICTEXT:
        return RGB(0, 0, 0);
    case 27 /* COLOR_GRADIENTACTIVECAPTION */:
        return RGB(0, 84, 166);
    case 28 /* COLOR_GRADIENTINACTIVECAPTION */:
        return RGB(128, 160, 200);
    default:
        return 0;
    }
}

// The device marks system colour indexes with this flag; plain indexes are accepted too.
constexpr int kSysColorIndexFlag = 0x40000000;

int SysColorIndex(int index) {
    // Both 0x40000005 and 5 give 5. A negative index stays negative, since the sign bit is
    // untouched, and the callers' range checks then reject it.
    return index & ~kSysColorIndexFlag;
}

// ---- stock objects ----

constexpr int kStockCount = 18;

// Handles are filled in by GetStockObject as they are first asked for; null means not made yet, or
// an index with no stock object.
HGDIOBJ g_stock[kStockCount] = {};
HBRUSH g_sysBrushes[kSysColorCount] = {};

LOGFONTW MakeLogFont(const std::u16string& face, LONG height, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Longer names are cut to leave room for the terminator written below.
    const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
    return lf;
}

// What a stock font depends on: the profile's dpi, interface face and synthetic switch, and
// the synthetic faces' registrations.
std::uint64_t StockFontKey() {
    // Compared with the key saved in a stock font to tell whether it is out of date. The numbers
    // are multiplied by large odd constants so that small changes in them spread over the whole
    // key.
    const device::Profile& p = Dev().profile;
    std::uint64_t h = std::hash<std::string>{}(p.interfaceFace);
    h ^= static_cast<std::uint64_t>(p.dpi) * 0x9E3779B97F4A7C15ull;
    h ^= (p.useSyntheticSystemFont ? 1ull : 2ull) << 40;
    h ^= SyntheticGeneration() * 0xC2B2AE3D27D4EB4Full;
    return h;
}

void RealizeStockFont(FontObj* f) {
    const device::Profile& p = Dev().profile;
    // A profile without a positive dpi counts as 96, so the heights below never become 0.
    const int dpi = p.dpi > 0 ? p.dpi : 96;
    const std::u16string face =
        p.useSyntheticSystemFont ? std::u16string(u"WF Test Mono") : Utf8ToUtf16(p.interfaceFace);
    // SYSTEM_FONT reports tmHeight 16 at 96 dpi; DEFAULT_GUI_FONT is the face at 8 points.
    const LONG height = f->stockIndex == SYSTEM_FONT ? MulDiv(16, dpi, 96) : -MulDiv(8, dpi, 72);
    // At 96 dpi the GUI font gets height -11 (8 * 96 / 72 = 10.67, rounded), an em height; at 192
    // dpi the system font gets 32, a cell height.
    f->lf = MakeLogFont(face, height, FW_NORMAL);
    f->face = RealizeFont(f->lf, dpi);
    // Saved last, so FaceOfFont can see that lf and face belong to the current settings.
    f->stockKey = StockFontKey();
}

// Builds a new object on each call, so only GetStockObject should call it, which keeps one per
// index. The stock flag makes DeleteObject leave the object alone.
HGDIOBJ MakeStock(int index) {
    auto brush = [](bool hollow, COLORREF c) -> HGDIOBJ {
        auto* b = new BrushObj;
        b->stock = true;
        b->hollow = hollow;
        b->color = c;
        return Register<HGDIOBJ>(b);
    };
    auto pen = [](int style, COLORREF c) -> HGDIOBJ {
        auto* p = new PenObj;
        p->stock = true;
        p->style = style;
        p->color = c;
        return Register<HGDIOBJ>(p);
    };
    switch (index) {
    case WHITE_BRUSH:
        return brush(false, RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return brush(false, RGB(192, 192, 192));
    case GRAY_BRUSH:
        return brush(false, RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return brush(false, RGB(64, 64, 64));
    case BLACK_BRUSH:
        return brush(false, RGB(0, 0, 0));
    case NULL_BRUSH:
        // Hollow, so BrushColor reports no colour and the 0 is never painted.
        return brush(true, 0);
    case WHITE_PEN:
        return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN:
        return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN:
        return pen(PS_NULL, 0);
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
        auto* f = new FontObj;
        f->stock = true;
        // Set before the font is realized, because RealizeStockFont chooses the height from it.
        f->stockIndex = index;
        RealizeStockFont(f);
        return Register<HGDIOBJ>(f);
    }
    default:
        return nullptr;
    }
}

} // namespace

// Gives a face for any handle: one that is not a font falls back to the system font. Stock fonts
// are checked here on each use, so a changed dpi or interface face takes effect without a new
// handle.
FontFace& FaceOfFont(HFONT font) {
    FontObj* f = AsFont(font);
    if (!f) f = AsFont(GetStockObject(SYSTEM_FONT));
    if (f->stockIndex >= 0 && f->stockKey != StockFontKey()) RealizeStockFont(f);
    return *f->face;
}

FontFace& FaceOf(DC* dc) {
    return FaceOfFont(dc->font);
}

// Called after a DC has let go of an object. It frees only what DeleteObject has marked pending
// and no other DC still holds.
void ReleaseIfOrphaned(HGDIOBJ obj) {
    GdiObj* st = AsGdiObj(obj);
    if (st && st->pendingDelete && !AnyDCHolds(obj)) Free(obj);
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
    // Window classes may name a system colour as (HBRUSH)(COLOR_xxx + 1).
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Values 1 to 31 are read as colours before handles are looked up: 6 gives system colour 5.
    if (value >= 1 && value <= kSysColorCount) {
        if (color) *color = SysColor(static_cast<int>(value) - 1);
        return true;
    }
    const BrushObj* b = AsBrush(brush);
    // False means there is nothing to paint, either because the handle is no brush or because the
    // brush is hollow.
    if (!b || b->hollow) return false;
    if (color) *color = b->color;
    return true;
}

} // namespace ce::detail

namespace ce {
using namespace detail;

// Counts everything in the table, so stock objects and system brushes made so far are included, as
// are deleted objects a DC still holds.
long faults::LiveGdiObjects() {
    return static_cast<long>(g_gdiObjects.Count());
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    // An index in range with no stock object stays null and is simply tried again next time.
    if (!g_stock[index]) g_stock[index] = MakeStock(index);
    return g_stock[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // The fault point comes before the allocation, so a forced failure leaves no object behind.
    if (faults::Hit(faults::Point::GdiObject)) return nullptr;
    auto* p = new PenObj;
    // Any other style is drawn solid. A width of 0 or less becomes 1, so a pen is at least one
    // pixel wide.
    p->style = (style == PS_DASH || style == PS_DOT || style == PS_NULL) ? style : PS_SOLID;
    p->width = std::clamp(width, 1, 1000);
    // Keeps the three colour bytes and drops the flag byte on top: 0x020000FF becomes 0x000000FF.
    p->color = color & 0xFFFFFF;
    return Register<HPEN>(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    if (faults::Hit(faults::Point::GdiObject)) return nullptr;
    auto* b = new BrushObj;
    b->color = color & 0xFFFFFF;
    return Register<HBRUSH>(b);
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (faults::Hit(faults::Point::GdiObject)) return nullptr;
    if (!lf) return nullptr;
    auto* f = new FontObj;
    // The record is copied, so the caller may reuse or free its own.
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0; // a name without its terminator is cut, not overrun
    // The font is realized now, at the current dpi; unlike a stock font it is not refreshed when
    // the profile changes.
    f->face = RealizeFont(f->lf, Dev().profile.dpi > 0 ? Dev().profile.dpi : 96);
    return Register<HFONT>(f);
}

DWORD GetSysColor(int index) {
    index = SysColorIndex(index);
    return index >= 0 && index < kSysColorCount ? SysColor(index) : 0;
}

HBRUSH GetSysColorBrush(int index) {
    index = SysColorIndex(index);
    if (index < 0 || index >= kSysColorCount) return nullptr;
    if (!g_sysBrushes[index]) {
        auto* b = new BrushObj;
        // Shared by all callers, so DeleteObject must report success without freeing it.
        b->stock = true;
        b->color = SysColor(index);
        g_sysBrushes[index] = Register<HBRUSH>(b);
    }
    return g_sysBrushes[index];
}

// The object's kind decides which slot of the DC is replaced, and the handle that was there is
// returned. Null means a bad DC or object, and the DC is then unchanged.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DC* dc = LiveDC(hdc);
    GdiObj* o = AsGdiObj(obj);
    if (!dc || !o) return nullptr;
    if (o->pendingDelete) return nullptr; // deleted, only kept alive for its DCs
    HGDIOBJ prev = nullptr;
    switch (o->kind) {
    case GdiKind::Pen:
        prev = dc->pen;
        dc->pen = static_cast<HPEN>(obj);
        break;
    case GdiKind::Brush:
        prev = dc->brush;
        dc->brush = static_cast<HBRUSH>(obj);
        break;
    case GdiKind::Font:
        prev = dc->font;
        dc->font = static_cast<HFONT>(obj);
        break;
    }
    // The DC already holds the new handle here, so it no longer counts as a holder of the old one.
    // Selecting the same object again releases nothing.
    if (prev != obj) ReleaseIfOrphaned(prev);
    return prev;
}

// Reports what the DC holds, even an object that has been deleted and is waiting for release.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DC* dc = LiveDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->pen;
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_FONT:
        return dc->font;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ obj) {
    // FALSE is returned only for a handle that is not a live object. Deleting a stock object, or
    // one already pending, reports success and changes nothing.
    GdiObj* st = AsGdiObj(obj);
    if (!st) return FALSE;
    if (st->stock || st->pendingDelete) return TRUE;
    // Deleting an object a DC still holds must not leave the DC dangling: it goes when the
    // last DC lets go of it.
    if (AnyDCHolds(obj)) {
        // From here on SelectObject refuses the handle, so the number of DCs holding it can only
        // fall.
        st->pendingDelete = true;
        return TRUE;
    }
    Free(obj);
    return TRUE;
}

int GetObjectW(HGDIOBJ obj, int size, LPVOID out) {
    // With no buffer the needed size is returned. A short buffer gets the first bytes and the
    // count copied, so size 4 yields the first 4 bytes and returns 4.
    auto give = [&](const auto& rec) -> int {
        const int need = static_cast<int>(sizeof(rec));
        if (!out) return need;
        if (size <= 0) return 0;
        const int n = std::min(size, need);
        std::memcpy(out, &rec, static_cast<std::size_t>(n));
        return n;
    };
    if (PenObj* p = AsPen(obj)) {
        LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
        return give(lp);
    }
    if (BrushObj* b = AsBrush(obj)) {
        LOGBRUSH lb{b->hollow ? BS_NULL : BS_SOLID, b->color, 0};
        return give(lb);
    }
    if (FontObj* f = AsFont(obj)) {
        // A stock font may be out of date until it is next used, so it is refreshed before its
        // record is copied.
        if (f->stockIndex >= 0) FaceOfFont(static_cast<HFONT>(obj)); // brings lf up to date
        return give(f->lf);
    }
    return 0;
}

} // namespace ce
