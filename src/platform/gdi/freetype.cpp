// Real faces: fontconfig finds the file (or its substitute), FreeType sizes, measures and
// renders it. Characters the face lacks come from fontconfig's fallback faces.
#include "platform/device.h"
#include "platform/internal/font_memo.h"
#include "platform/internal/gdi_objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace ce::detail {
namespace {

// Turns a LOGFONTW into a ready face and lists the font families programs may choose from.
// RealizeFreeType asks FindFont for a file, from the match memo first and from fontconfig
// otherwise, then has FtFace open and size it, keeping the result in a cache keyed by what shapes
// it. An FtFace must be sized before it measures or draws; after that Resolve picks the face and
// glyph for a character, Load fills the glyph slot, and ComputeAdvance or Render reads it. The
// FreeType library and the fontconfig configuration are made on first use and shared from then on.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// Loaded on the first call, which scans the fonts and can be slow, so FindFont tries the memo
// before it comes here. A failed load stays null, and callers test for that.
FcConfig* Config() {
    static FcConfig* config = FcInitLoadConfigAndFonts();
    return config;
}

using Match = FontMatch;

// Copies the n-th value of a property, or gives an empty string when there is none. The copy
// matters: fontconfig's pointer belongs to the pattern and dies with it.
std::string StringOf(FcPattern* p, const char* object, int n = 0) {
    FcChar8* v = nullptr;
    return FcPatternGetString(p, object, n, &v) == FcResultMatch ? reinterpret_cast<char*>(v) : "";
}

// The request pattern: the face, then the generic family its pitch and family ask for, the
// two styles GDI distinguishes and a normal width.
FcPattern* RequestPattern(const LOGFONTW& lf) {
    // The caller owns the pattern and must destroy it.
    FcPattern* p = FcPatternCreate();
    const std::string face = Utf16ToUtf8(FaceNameOf(lf));
    // Order is preference: the face is added before the generic family, so the generic one counts
    // only when the face is not found.
    if (!face.empty())
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    // Fixed pitch outranks the family bits, so a fixed pitch FF_ROMAN request still asks for
    // monospace.
    const int family = lf.lfPitchAndFamily & 0xF0;
    const char* generic = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN
                              ? "monospace"
                          : family == FF_ROMAN ? "serif"
                                               : "sans-serif";
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    // Weights fall into two classes at 550: 500 is regular, 600 is bold. RequestKey, FtFace::Open
    // and the cache key in RealizeFreeType split at the same value and must change together with
    // this line.
    FcPatternAddInteger(p, FC_WEIGHT, lf.lfWeight >= 550 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(p, FC_WIDTH, FC_WIDTH_NORMAL);
    // Both substitutions have to run before the pattern is matched or sorted: the first applies
    // the configuration's rules and aliases, the second fills in properties still unset.
    FcConfigSubstitute(Config(), p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

// What the answer to a request depends on: the face asked for, the generic family its pitch
// and family select, and the two styles (as RequestPattern uses them).
std::string RequestKey(const LOGFONTW& lf) {
    const int family = lf.lfPitchAndFamily & 0xF0;
    const char generic = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN ? 'm'
                         : family == FF_ROMAN                                            ? 's'
                                                                                         : 'n';
    // A bold upright request for "Abc" with no fixed or roman family gives "Abc", a NUL, then
    // "nbr". The NUL is added as a char because a "\0" literal would append nothing.
    return Utf16ToUtf8(FaceNameOf(lf)) + '\0' + generic + (lf.lfWeight >= 550 ? 'b' : 'r') +
           (lf.lfItalic ? 'i' : 'r');
}

// Copies the strings and then releases the list, so the caller owns all it gets. A null list gives
// an empty vector.
std::vector<std::string> ListOf(FcStrList* list) {
    std::vector<std::string> out;
    if (!list) return out;
    while (FcChar8* s = FcStrListNext(list))
        out.emplace_back(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
    return out;
}

// "/etc/fonts/fonts.conf" gives "/etc/fonts"; a file directly under the root, or a name without a
// slash, gives "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Everything fontconfig's matching read: its configuration files and their folders (a file
// added to conf.d moves its folder's times), the font folders it scanned or was told of, and
// the places of a user's own configuration and fonts that do not exist yet.
std::vector<std::string> ConfigDependencies(FcConfig* config) {
    std::vector<std::string> out;
    for (std::string& file : ListOf(FcConfigGetConfigFiles(config))) {
        // The folder is taken before the next line moves the string away.
        out.push_back(FolderOf(file));
        out.push_back(std::move(file));
    }
    for (std::string& dir : ListOf(FcConfigGetConfigDirs(config)))
        out.push_back(std::move(dir));
    for (std::string& dir : ListOf(FcConfigGetFontDirs(config)))
        out.push_back(std::move(dir));
    // Follows the XDG rule: the variable counts only when it holds an absolute path, otherwise the
    // fallback is put after HOME. With HOME=/home/u and XDG_CONFIG_HOME unset, the result is
    // /home/u/.config. Without a usable HOME it is empty.
    auto dirOf = [](const char* variable, const char* fallback) {
        const char* v = std::getenv(variable);
        if (v && v[0] == '/') return std::string(v);
        const char* home = std::getenv("HOME");
        return home && home[0] == '/' ? std::string(home) + fallback : std::string();
    };
    const char* home = std::getenv("HOME");
    const std::string config_ = dirOf("XDG_CONFIG_HOME", "/.config");
    const std::string data = dirOf("XDG_DATA_HOME", "/.local/share");
    for (const std::string& p :
         {config_.empty() ? "" : config_ + "/fontconfig",
          config_.empty() ? "" : config_ + "/fontconfig/fonts.conf",
          config_.empty() ? "" : config_ + "/fontconfig/conf.d",
          data.empty() ? "" : data + "/fonts",
          home && home[0] == '/' ? std::string(home) + "/.fonts" : "",
          home && home[0] == '/' ? std::string(home) + "/.fonts.conf" : "",
          home && home[0] == '/' ? std::string(home) + "/.fonts.conf.d" : ""})
        out.push_back(p);
    return out;
}

// Matches remembered across starts, in the file the profile names (none when it names none).
FontMatchMemo& Memo() {
    static FontMatchMemo memo;
    // The profile can change while the program runs, so the path is compared on each call and the
    // memo reopened when it differs.
    const std::string& path = device::CurrentProfile().fontMatchMemo;
    if (memo.Path() != path) memo.Open(path);
    return memo;
}

// Fills out with the file, face index, family and pitch for a request. A false return means there
// was no configuration, no match or no file name, and nothing is remembered then, so the next
// request tries again.
bool FindFont(const LOGFONTW& lf, Match* out) {
    const std::string key = RequestKey(lf);
    FontMatchMemo& memo = Memo();
    // A hit returns before Config() is touched, which spares the start-up cost of loading
    // fontconfig.
    if (memo.Find(key, out)) return true;
    if (!Config()) return false;
    FcPattern* p = RequestPattern(lf);
    FcResult result;
    FcPattern* m = FcFontMatch(Config(), p, &result);
    FcPatternDestroy(p);
    if (!m) return false;
    out->file = StringOf(m, FC_FILE);
    // The index picks a face inside a collection file; a pattern without one means the first face.
    if (FcPatternGetInteger(m, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
    out->family = StringOf(m, FC_FAMILY);
    int spacing = 0;
    // Character cell fonts rank above FC_MONO and count as fixed too; dual width fonts rank below
    // it and do not. A pattern with no spacing value is taken as proportional.
    out->fixedPitch =
        FcPatternGetInteger(m, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
    FcPatternDestroy(m);
    if (out->file.empty()) return false;
    // The dependencies are passed as a function, so they are gathered only if Remember calls it.
    memo.Remember(key, *out, [] { return ConfigDependencies(Config()); });
    return true;
}

// The caller owns the face and must close it with FT_Done_Face. Null covers both a library that
// failed to start and a file FreeType cannot open.
FT_Face OpenFace(const std::string& file, int index) {
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0) return nullptr;
    return face;
}

// Font units to pixels, rounded to nearest: 1900 units at 16 pixels per em with 2048 units per em
// is 14.84, so 15. upem must not be zero; Size puts 1000 in its place when the font gives none.
int Scale(long units, int ppem, int upem) {
    return static_cast<int>(std::lround(static_cast<double>(units) * ppem / upem));
}

// The largest size we realize; bigger requests (damaged settings) are cut to it.
constexpr int kMaxPixels = 1000;

// One face at one size and style, with the substitutes it has needed so far. It owns the primary
// face, the sorted fallback list and the opened fallback faces, and its caches hold for as long as
// it lives because its size never changes after Open.
class FtFace : public FontFace {
public:
    // Fallback faces are opened separately even when they come from the primary's file, so no face
    // is closed twice. Null entries stand for files that could not be used.
    ~FtFace() override {
        if (fallbackSet_) FcFontSetDestroy(fallbackSet_);
        for (auto& [key, face] : fallbacks_)
            if (face) FT_Done_Face(face);
        if (primary_) FT_Done_Face(primary_);
    }

    static std::shared_ptr<FtFace> Open(const Match& m, const LOGFONTW& lf, int dpi) {
        FT_Face face = OpenFace(m.file, m.index);
        if (!face) return nullptr;
        auto f = std::shared_ptr<FtFace>(new FtFace);
        // The object takes the face over before Size runs, so when sizing fails its destructor
        // closes the face.
        f->primary_ = face;
        // Kept because FindFallback builds the request pattern again when the first missing
        // character turns up.
        f->lf_ = lf;
        f->wantBold_ = lf.lfWeight >= 550;
        f->wantItalic_ = lf.lfItalic != 0;
        f->mono_ = lf.lfQuality == NONANTIALIASED_QUALITY;
        // The name is that of the font found, which may differ from the one asked for.
        f->name_ = Utf8ToUtf16(m.family);
        if (!f->Size(lf, dpi, m.fixedPitch)) return nullptr;
        return f;
    }

    // Renders a character once and blends the stored image after that. y is the baseline: an image
    // with top 12 drawn at y 20 starts at row 8.
    void DrawGlyph(char32_t cp, const GlyphSink& sink, int x, int y) override {
        if (IsBlank(cp)) return;
        auto it = glyphs_.find(cp);
        if (it == glyphs_.end()) it = glyphs_.emplace(cp, Render(cp)).first;
        const GlyphImage& g = it->second;
        if (g.width > 0 && g.height > 0) sink.Blend(g, x + g.left, y - g.top);
    }

protected:
    // Measures through the same Resolve and Load as Render, so a substitute face or made-up bold
    // widens the advance just as it widens the drawn glyph.
    int ComputeAdvance(char32_t cp) override {
        // Tabs, control characters and the hidden blanks measure like a space.
        if (IsBlank(cp) && cp != 0x20) return Advance(0x20);
        const Source src = Resolve(cp);
        if (!Load(src)) return 0;
        // Advances are in 1/64 pixel and rounded to nearest: 600 gives 9, 620 gives 10.
        return static_cast<int>((src.face->glyph->advance.x + 32) >> 6);
    }

private:
    // A glyph index means nothing without its face, so the two travel together. The face is
    // borrowed from primary_ or fallbacks_, never closed through here.
    struct Source {
        FT_Face face;
        FT_UInt glyph;
    };

    FtFace() = default;

    // Selects the pixel size and fills the text metrics. It must succeed before a glyph is loaded,
    // since the face has no usable size until then. False means the face cannot be used at all.
    bool Size(const LOGFONTW& lf, int dpi, bool fixedPitch) {
        FT_Face f = primary_;
        int ascent = 0, descent = 0;
        if (FT_IS_SCALABLE(f)) {
            const int upem = f->units_per_EM > 0 ? f->units_per_EM : 1000;
            const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
            long asc = f->ascender, desc = -f->descender;
            // FreeType marks a missing OS/2 table with version 0xFFFF. The Windows ascent and
            // descent are preferred to the face's own because GDI builds its cell from them.
            if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
                asc = os2->usWinAscent;
                desc = os2->usWinDescent;
            }
            // Without usable metrics the em is split four to one: 1000 units become 800 above and
            // 200 below the baseline. This also keeps the divisions below from dividing by zero.
            if (asc + desc <= 0) {
                asc = upem * 4 / 5;
                desc = upem - asc;
            }
            if (lf.lfHeight < 0) {
                // The character (em) height.
                ppem_ = std::clamp<int>(-lf.lfHeight, 1, kMaxPixels);
                // With 1900 and 500 units out of 2048, height -16 gives ascent 15 and descent 4,
                // so the cell is 19 pixels high around a 16 pixel em.
                ascent = Scale(asc, ppem_, upem);
                descent = Scale(desc, ppem_, upem);
            } else {
                // The cell height; 0 asks for the device's default size.
                const int cell = std::clamp<int>(
                    lf.lfHeight > 0 ? lf.lfHeight : MulDiv(16, dpi, 96), 1, kMaxPixels);
                // The em is worked back from the cell: with the same font, height 16 gives 16 *
                // 2048 / 2400 = 13.65, so 14 pixels per em.
                ppem_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(cell) * upem /
                                                                 (asc + desc))));
                ascent =
                    static_cast<int>(std::lround(static_cast<double>(cell) * asc / (asc + desc)));
                // Taken as the remainder, not rounded on its own, so ascent and descent add up to
                // exactly the cell asked for: 13 + 3 = 16.
                descent = cell - ascent;
            }
            if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(ppem_)) != 0) return false;
            // 0 means not known here; it is measured from 'x' further down.
            tm_.tmAveCharWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                                     ? Scale(os2->xAvgCharWidth, ppem_, upem)
                                     : 0;
            tm_.tmMaxCharWidth = Scale(f->max_advance_width, ppem_, upem);
            if (f->underline_thickness > 0) {
                underlineThickness_ = std::max(1, Scale(f->underline_thickness, ppem_, upem));
                // FreeType gives the centre of the underline, negative below the baseline, so half
                // the thickness is taken off to reach its top edge. Position -200 and thickness
                // 100 give 150 units down, about 1 pixel at 16 pixels per em.
                underlineOffset_ = std::max(
                    1, Scale(-f->underline_position - f->underline_thickness / 2, ppem_, upem));
            }
            strikeOffset_ = os2 && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0
                                ? Scale(os2->yStrikeoutPosition, ppem_, upem)
                                : std::max(1, ascent / 3);
        } else {
            // A bitmap font: the strike nearest to the size asked for.
            if (f->num_fixed_sizes <= 0) return false;
            const int want = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight : 16;
            int best = 0;
            // Strikes of 10, 13 and 16 with 14 wanted give 13. On a tie the earlier strike stays,
            // as the comparison is strict.
            for (int i = 1; i < f->num_fixed_sizes; ++i)
                if (std::abs(f->available_sizes[i].height - want) <
                    std::abs(f->available_sizes[best].height - want))
                    best = i;
            if (FT_Select_Size(f, best) != 0) return false;
            ppem_ = static_cast<int>(f->size->metrics.y_ppem);
            // Strike metrics are in 1/64 pixel and are rounded up so that no row of a glyph falls
            // outside the cell: 833 becomes 14.
            ascent = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
            descent = static_cast<int>((-f->size->metrics.descender + 63) >> 6);
            tm_.tmMaxCharWidth = static_cast<int>((f->size->metrics.max_advance + 63) >> 6);
        }
        tm_.tmAscent = ascent;
        tm_.tmDescent = descent;
        tm_.tmHeight = ascent + descent;
        tm_.tmInternalLeading = std::max(0, tm_.tmHeight - ppem_);
        tm_.tmExternalLeading = 0;
        // This loads a glyph, so it has to come after the size is set.
        if (tm_.tmAveCharWidth <= 0) tm_.tmAveCharWidth = Advance('x');
        tm_.tmMaxCharWidth = std::max<LONG>(tm_.tmMaxCharWidth, tm_.tmAveCharWidth);
        tm_.tmWeight = wantBold_ ? FW_BOLD : FW_NORMAL;
        tm_.tmItalic = wantItalic_ ? 1 : 0;
        tm_.tmFirstChar = 0x20;
        tm_.tmLastChar = 0xFFFC;
        tm_.tmDefaultChar = 0x1F;
        tm_.tmBreakChar = 0x20;
        tm_.tmDigitizedAspectX = tm_.tmDigitizedAspectY = dpi;
        const std::string family = Utf16ToUtf8(name_);
        // Pitch decides first, then the name: "Some Serif" is roman, while "Some Sans Serif"
        // contains both words and is swiss.
        const BYTE generic =
            fixedPitch ? FF_MODERN
            : family.find("Serif") != std::string::npos && family.find("Sans") == std::string::npos
                ? FF_ROMAN
                : FF_SWISS;
        // TMPF_FIXED_PITCH means the opposite of its name in GDI: the bit is set for variable
        // pitch fonts.
        tm_.tmPitchAndFamily =
            static_cast<BYTE>((fixedPitch ? 0 : TMPF_FIXED_PITCH) | generic |
                              (FT_IS_SCALABLE(f) ? TMPF_VECTOR | TMPF_TRUETYPE : 0));
        // Pulls the underline up into the descent so it is not drawn below the cell: descent 4 and
        // thickness 1 allow an offset of 3 at most.
        underlineOffset_ = std::min(underlineOffset_, std::max(0, descent - underlineThickness_));
        return true;
    }

    // The primary face is asked first on each call and its hits are not stored; only answers that
    // took a fallback search are, including the answer that no face has the character.
    Source Resolve(char32_t cp) {
        if (FT_UInt g = FT_Get_Char_Index(primary_, cp)) return {primary_, g};
        auto it = resolved_.find(cp);
        if (it != resolved_.end()) return it->second;
        Source src = FindFallback(cp);
        resolved_.emplace(cp, src);
        return src;
    }

    // The first face in fontconfig's order of substitutes for this font that has the
    // character; the primary face's .notdef when none has.
    Source FindFallback(char32_t cp) {
        if (!fallbackSet_ && Config()) {
            FcPattern* p = RequestPattern(lf_);
            FcResult result;
            // Sorted once, on the first missing character, since ordering all fonts is slow.
            // FcTrue drops fonts that add no characters beyond those before them.
            fallbackSet_ = FcFontSort(Config(), p, FcTrue, nullptr, &result);
            FcPatternDestroy(p);
        }
        for (int i = 0; fallbackSet_ && i < fallbackSet_->nfont; ++i) {
            FcPattern* font = fallbackSet_->fonts[i];
            FcCharSet* cs = nullptr;
            // The character set in the pattern is checked first so that files without the
            // character are never opened.
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch ||
                !FcCharSetHasChar(cs, cp))
                continue;
            int index = 0;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            const std::string file = StringOf(font, FC_FILE);
            const std::string key = file + "#" + std::to_string(index);
            auto it = fallbacks_.find(key);
            if (it == fallbacks_.end()) {
                FT_Face face = OpenFace(file, index);
                // Fallbacks must take the primary's exact pixel size, so bitmap fonts are turned
                // down.
                if (face && (!FT_IS_SCALABLE(face) ||
                             FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem_)) != 0)) {
                    FT_Done_Face(face);
                    face = nullptr;
                }
                // A null face is stored as well, which keeps a bad file from being opened again
                // for the next character.
                it = fallbacks_.emplace(key, face).first;
            }
            if (!it->second) continue;
            // The face's own character map has the last word; if it disagrees with the pattern,
            // the search goes on.
            if (FT_UInt g = FT_Get_Char_Index(it->second, cp)) return {it->second, g};
        }
        return {primary_, 0};
    }

    FT_Int32 LoadFlags() const {
        // The hinting target has to match the render mode Render picks, or one-bit glyphs would be
        // hinted for grey edges.
        return FT_LOAD_DEFAULT | (mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    }

    // Loads the glyph into its face's slot, with bold and italic made up when the face lacks them.
    bool Load(const Source& src) {
        // Each face has a single glyph slot, so callers must read the result before loading
        // another glyph from that face.
        if (FT_Load_Glyph(src.face, src.glyph, LoadFlags()) != 0) return false;
        FT_GlyphSlot slot = src.face->glyph;
        if (wantItalic_ && !(src.face->style_flags & FT_STYLE_FLAG_ITALIC) &&
            slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_GlyphSlot_Oblique(slot);
        // Emboldening handles bitmaps as well as outlines, so unlike the slant it needs no format
        // test. It also widens the advance.
        if (wantBold_ && !(src.face->style_flags & FT_STYLE_FLAG_BOLD)) FT_GlyphSlot_Embolden(slot);
        return true;
    }

    // Turns the slot's bitmap into one coverage byte per pixel, 0 to 255, with rows packed to the
    // width. On failure the image comes back unfilled, and DrawGlyph stores that too, so the glyph
    // is not tried again.
    GlyphImage Render(char32_t cp) {
        GlyphImage g;
        const Source src = Resolve(cp);
        if (!Load(src)) return g;
        FT_GlyphSlot slot = src.face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
        for (int y = 0; y < g.height; ++y) {
            // Source rows are stepped by pitch, which may include padding; output rows are exactly
            // width bytes.
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            std::uint8_t* out = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
            for (int x = 0; x < g.width; ++x) {
                switch (bm.pixel_mode) {
                case FT_PIXEL_MODE_GRAY:
                    out[x] = row[x];
                    break;
                case FT_PIXEL_MODE_MONO:
                    // Eight pixels to a byte, leftmost in the highest bit: x = 10 tests bit 0x20
                    // of byte 1.
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    break;
                case FT_PIXEL_MODE_BGRA:
                    // Colour glyphs keep only their alpha, the fourth byte of each pixel, and so
                    // take the text colour.
                    out[x] = row[x * 4 + 3];
                    break;
                default:
                    out[x] = 0;
                }
            }
        }
        return g;
    }

    FT_Face primary_ = nullptr;
    LOGFONTW lf_{};
    int ppem_ = 0;
    bool wantBold_ = false;
    bool wantItalic_ = false;
    bool mono_ = false;
    FcFontSet* fallbackSet_ = nullptr;
    // Opened fallback faces by file and index, null where unusable. Entries stay until the
    // destructor, because resolved_ holds the same pointers.
    std::map<std::string, FT_Face> fallbacks_;
    std::unordered_map<char32_t, Source> resolved_;
    std::unordered_map<char32_t, GlyphImage> glyphs_;
};

} // namespace

// Null when no font was found or the file could not be opened and sized. Failures are not cached,
// so a later call tries again.
std::shared_ptr<FontFace> RealizeFreeType(const LOGFONTW& lf, int dpi) {
    Match m;
    if (!FindFont(lf, &m)) return nullptr;
    // Fonts that come out the same share one realization (and its caches).
    const std::string key =
        m.file + "#" + std::to_string(m.index) + "#" + std::to_string(lf.lfHeight) + "#" +
        std::to_string(lf.lfHeight == 0 ? dpi : 0) + "#" + std::to_string(lf.lfWeight >= 550) +
        std::to_string(lf.lfItalic != 0) + std::to_string(lf.lfQuality == NONANTIALIASED_QUALITY) +
        "#" + std::to_string(lf.lfPitchAndFamily);
    // Entries are never removed here, so a realized face lives until the program ends.
    static std::map<std::string, std::shared_ptr<FontFace>> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::shared_ptr<FontFace> f = FtFace::Open(m, lf, dpi);
    if (f) cache.emplace(key, f);
    return f;
}

// The installed fonts are listed once, on the first call; the synthetic faces are added afresh
// each time, so changes to them show up.
std::vector<FamilyInfo> InstalledFamilies() {
    static const std::vector<FamilyInfo> real = [] {
        std::vector<FamilyInfo> out;
        if (!Config()) return out;
        FcPattern* p = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(Config(), p, os);
        // Keyed by name so that the regular, bold and other files of one family appear once, in
        // name order. The first file seen decides the pitch.
        std::map<std::u16string, FamilyInfo> byName;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            int spacing = 0;
            const bool fixed =
                FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch &&
                spacing >= FC_MONO;
            // Every English (or only) name of the family; names a LOGFONT cannot hold are left out.
            for (int n = 0;; ++n) {
                FcChar8* name = nullptr;
                if (FcPatternGetString(font, FC_FAMILY, n, &name) != FcResultMatch) break;
                // Family names and their languages are parallel lists, so the same n reads both.
                const std::string lang = StringOf(font, FC_FAMILYLANG, n);
                // The first name is kept whatever its language, so a family without an English
                // name is still listed.
                if (n > 0 && !lang.empty() && lang != "en") continue;
                std::u16string wide = Utf8ToUtf16(reinterpret_cast<char*>(name));
                // LF_FACESIZE counts the terminator, so a name may have LF_FACESIZE - 1 units at
                // most.
                if (wide.empty() || wide.size() >= LF_FACESIZE) continue;
                FamilyInfo info;
                info.name = wide;
                info.fixedPitch = fixed;
                const std::string narrow = reinterpret_cast<char*>(name);
                info.serif = narrow.find("Serif") != std::string::npos &&
                             narrow.find("Sans") == std::string::npos;
                byName.emplace(wide, info);
            }
        }
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(os);
        FcPatternDestroy(p);
        for (auto& [name, info] : byName)
            out.push_back(info);
        return out;
    }();
    std::vector<FamilyInfo> all = real;
    for (const std::u16string& name : SyntheticFaceNames()) {
        FamilyInfo info;
        info.name = name;
        info.fixedPitch = !SameFaceName(name, u"WF Test Sans");
        info.synthetic = true;
        all.push_back(info);
    }
    return all;
}

} // namespace ce::detail

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes while it parses its configuration files; sanitized builds
// are told so here, beside the code that loads it, so their leak check stays meaningful.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
