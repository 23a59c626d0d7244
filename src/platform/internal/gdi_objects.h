// GDI object records, clipping helpers and the font machinery that the files of platform/gdi
// share. Internal to the platform.
#pragma once

#include "platform/gdi.h"
#include "platform/internal/handle_table.h"
#include "platform/internal/surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce::detail {

class FontFace;

enum class GdiKind : std::uint8_t { Pen, Brush, Font };

// What every object carries: stock objects are never freed; an object deleted while some DC
// still holds it is freed when the last DC lets go of it.
struct GdiObj {
    explicit GdiObj(GdiKind k) : kind(k) {}
    GdiKind kind;
    bool stock = false;
    bool pendingDelete = false;
    HGDIOBJ self = nullptr;
};

struct PenObj : GdiObj {
    PenObj() : GdiObj(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObj : GdiObj {
    BrushObj() : GdiObj(GdiKind::Brush) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct FontObj : GdiObj {
    FontObj() : GdiObj(GdiKind::Font) {}
    LOGFONTW lf{};
    std::shared_ptr<FontFace> face; // for stock fonts: rebuilt when the profile changes
    int stockIndex = -1;
    std::uint64_t stockKey = 0;
};

// Pens, brushes and fonts share one table (an HGDIOBJ may be any of them); DCs have their own.
inline HandleTable<GdiObj, HandleKind::GdiObject>& g_gdiObjects =
    *new HandleTable<GdiObj, HandleKind::GdiObject>;
inline HandleTable<DC, HandleKind::Dc>& g_dcs = *new HandleTable<DC, HandleKind::Dc>;

// Handle lookups: null for a handle that is not a live object of that kind.
inline GdiObj* AsGdiObj(HGDIOBJ obj) {
    return g_gdiObjects.Get(obj);
}
template <class T> T* AsGdiKind(HGDIOBJ obj, GdiKind kind) {
    GdiObj* o = g_gdiObjects.Get(obj);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
inline PenObj* AsPen(HGDIOBJ obj) {
    return AsGdiKind<PenObj>(obj, GdiKind::Pen);
}
inline BrushObj* AsBrush(HGDIOBJ obj) {
    return AsGdiKind<BrushObj>(obj, GdiKind::Brush);
}
inline FontObj* AsFont(HGDIOBJ obj) {
    return AsGdiKind<FontObj>(obj, GdiKind::Font);
}

// The DC for a handle, or null when the handle is not a live DC.
inline DC* LiveDC(HDC hdc) {
    return g_dcs.Get(hdc);
}
// Every live DC (for deferred deletion of objects still selected somewhere).
bool AnyDCHolds(HGDIOBJ obj);
// Frees an object marked for deletion once no DC holds it any more.
void ReleaseIfOrphaned(HGDIOBJ obj);

// The realized face of the font selected into a DC (never null for a live DC).
FontFace& FaceOf(DC* dc);
FontFace& FaceOfFont(HFONT font);

// ---- clipping and pixels (surface coordinates) ----

// The rectangles a drawing call may write to: the DC's clip region, cut to the surface and,
// when given, to one more rectangle. Empty for a DC without a surface.
struct ClipRects {
    std::vector<RECT> rects;
    bool Empty() const { return rects.empty(); }
};
ClipRects ClipFor(const DC* dc, const RECT* extra = nullptr);

RECT ToSurface(const DC* dc, RECT r);
void FillPixels(Surface& s, const ClipRects& clip, const RECT& r, std::uint32_t px);
void InvertPixels(Surface& s, const ClipRects& clip, const RECT& r);
void PutPixel(Surface& s, const ClipRects& clip, int x, int y, std::uint32_t px);

// A glyph's coverage (0 = none, 255 = full), positioned relative to the pen on the baseline.
struct GlyphImage {
    int left = 0; // from the pen position to the first column
    int top = 0;  // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage; // width * height, row-major
};

// dst moved towards src by a / 255 in each colour channel, rounded to the nearest; the byte
// above the colour is 0.
std::uint32_t Mix(std::uint32_t dst, std::uint32_t src, unsigned a);
// Blends color over n pixels at p by the coverages at cov: 255 puts color, 0 leaves the pixel,
// anything between mixes.
void BlendCoverage(std::uint32_t* p, const std::uint8_t* cov, int n, std::uint32_t color);

// Where glyphs go: a surface, its clip and the text colour.
struct GlyphSink {
    Surface* surface = nullptr;
    const ClipRects* clip = nullptr;
    std::uint32_t color = 0;
    // Blends coverage over the surface at (x, y) (surface coordinates of the image's corner).
    void Blend(const GlyphImage& g, int x, int y) const;
    void Fill(const RECT& r) const;
};

// ---- fonts ----

// A font realized at a pixel size: metrics, advance widths and glyph drawing. Measuring and
// drawing both take widths from Advance, so text is drawn exactly as wide as it measures.
class FontFace {
public:
    virtual ~FontFace() = default;

    const TEXTMETRICW& Metrics() const { return tm_; }
    const std::u16string& Name() const { return name_; }
    bool Synthetic() const { return synthetic_; }
    // Rows of the underline: its top, counted in pixels below the baseline, and its thickness.
    int UnderlineOffset() const { return underlineOffset_; }
    int UnderlineThickness() const { return underlineThickness_; }
    // The strike-out line's top, in pixels above the baseline.
    int StrikeOffset() const { return strikeOffset_; }

    int Advance(char32_t cp) {
        if (cp < kFlatSize) {
            int w = flat_[cp];
            return w >= 0 ? w : (flat_[cp] = ComputeAdvance(cp));
        }
        return FarAdvance(cp);
    }

    // Cumulative extents per UTF-16 unit (cum may be null); returns the total width.
    int Measure(const char16_t* s, int n, int* cum);

    // Draws one code point with its pen position at x on the baseline y (surface coordinates).
    // Blanks (space, tab, control characters, the hidden blanks) draw nothing.
    virtual void DrawGlyph(char32_t cp, const GlyphSink& sink, int x, int y) = 0;

    // Code points that are measured but never drawn.
    static bool IsBlank(char32_t cp) {
        return cp <= 0x20 || cp == 0xFFFF || cp == 0xFFFE || cp == 0x7F;
    }

protected:
    FontFace();
    virtual int ComputeAdvance(char32_t cp) = 0;

    TEXTMETRICW tm_{};
    std::u16string name_;
    bool synthetic_ = false;
    int underlineOffset_ = 1;
    int underlineThickness_ = 1;
    int strikeOffset_ = 4;

private:
    // Latin, Greek and Cyrillic (and everything below them) sit in a flat table; the rest of
    // Unicode in a hash map.
    static constexpr char32_t kFlatSize = 0x0530;
    int FarAdvance(char32_t cp);
    void PrimeAscii(); // fills the ASCII part of the table for the fast path
    bool asciiReady_ = false;
    std::int32_t flat_[kFlatSize];
    std::unordered_map<char32_t, int> far_;
};

// Realizes a LOGFONT at the profile's dpi: a synthetic face when the name is one, otherwise
// fontconfig's match through FreeType. Never null (falls back to the synthetic mono face when
// no font at all can be loaded).
std::shared_ptr<FontFace> RealizeFont(const LOGFONTW& lf, int dpi);
// Synthetic faces only: null when the name is not one of them.
std::shared_ptr<FontFace> RealizeSynthetic(const LOGFONTW& lf);
// Real faces only: null when nothing could be loaded.
std::shared_ptr<FontFace> RealizeFreeType(const LOGFONTW& lf, int dpi);
// Changes whenever a synthetic face is registered or reset, so stock fonts can follow.
std::uint64_t SyntheticGeneration();
std::vector<std::u16string> SyntheticFaceNames();

// One entry of the font family list.
struct FamilyInfo {
    std::u16string name;
    bool fixedPitch = false;
    bool serif = false;
    bool synthetic = false;
};
std::vector<FamilyInfo> InstalledFamilies();

// UTF-8 <-> UTF-16 for face names (the profile holds UTF-8).
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);
// ASCII-case-insensitive comparison of face names.
bool SameFaceName(const std::u16string& a, const std::u16string& b);
std::u16string FaceNameOf(const LOGFONTW& lf);

} // namespace ce::detail
