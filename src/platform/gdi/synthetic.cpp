// The synthetic test faces: exact metrics and box glyphs (documented in platform/testfaces.h).
#include "platform/testfaces.h"

#include "platform/internal/gdi_objects.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace ce::testfaces {

// Supplies built-in fonts whose widths follow fixed rules and whose glyphs are plain boxes, so
// text layout comes out in exact, predictable numbers. RealizeSynthetic matches a requested name
// against the sans face and the list of mono faces, then returns a shared SyntheticFace from a
// cache keyed by name, bold and italic. That face takes its advances from this function or from
// its mono metrics and paints through a GlyphSink. RegisterMonoFace and ResetFaces change the
// list, and must then empty the cache and raise the generation number.
int SansAdvance(char32_t cp) {
    auto in = [cp](std::u16string_view set) {
        return cp < 0x10000 && set.find(static_cast<char16_t>(cp)) != set.npos;
    };
    // The order of the tests matters: the first match wins. Tab comes before the blank test to get
    // its own width, and the narrow and wide sets come before the letter ranges, so 'i' gives 3
    // and 'm' 11 rather than 7.
    if (cp == 0x09) return 16;
    if (detail::FontFace::IsBlank(cp)) return 4;
    if (cp >= 0x10000) return 12;
    if (in(u"ijlI.,:;!'|")) return 3;
    if (in(u"frt()[]")) return 5;
    if (in(u"mwMWжшщюЖШЩЮ")) return 11;
    if (cp >= 'A' && cp <= 'Z') return 9;
    if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) return 7;
    if (cp < 0x80) return 6;
    if (cp >= 0x400 && cp <= 0x42F) return 9;
    if (cp >= 0x430 && cp <= 0x45F) return 7;
    if (cp >= 0x460 && cp <= 0x4FF) return 8;
    return 8;
}

} // namespace ce::testfaces

namespace ce::detail {
namespace {

struct MonoEntry {
    std::u16string name;
    testfaces::MonoMetrics metrics;
};

// Created on first use with the standard mono face. Pointers into the vector last only until a
// face is registered or the list is reset.
std::vector<MonoEntry>& Monos() {
    static std::vector<MonoEntry> monos{{testfaces::kMonoFace, {}}};
    return monos;
}

// Goes up with each successful registration and each reset. A changed value tells a holder of a
// face that its metrics may be out of date.
std::uint64_t g_generation = 1;

using CacheKey = std::tuple<std::u16string, bool, bool>; // name, bold, italic

// Clearing the map drops only its own references; a face still held elsewhere lives on with its
// old metrics.
std::map<CacheKey, std::shared_ptr<FontFace>>& Cache() {
    static std::map<CacheKey, std::shared_ptr<FontFace>> cache;
    return cache;
}

enum class Shape { Tall, Short, Small };

Shape ShapeOf(char32_t cp) {
    auto in = [cp](std::u16string_view set) {
        // The limit on cp must come first, as the cast would cut a larger code point down to 16
        // bits and could match an unrelated letter.
        return cp < 0x10000 && set.find(static_cast<char16_t>(cp)) != set.npos;
    };
    if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || in(u"bdfhklt")) return Shape::Tall;
    if ((cp >= 0x400 && cp <= 0x42F) || cp == 0x431) return Shape::Tall;
    // Anything beyond ASCII is tall except the Cyrillic block, whose capitals and U+0431 were
    // taken above and whose other letters fall through to Short.
    if (cp >= 0x80 && !(cp >= 0x400 && cp <= 0x4FF)) return Shape::Tall;
    // Capitals, digits and tall letters have already returned, so this catches ASCII punctuation
    // and symbols.
    if (cp < 0x80 && !((cp >= 'a' && cp <= 'z'))) return Shape::Small;
    return Shape::Short;
}

bool HasDescender(char32_t cp) {
    return cp < 0x10000 && std::u16string_view(u"gjpqyрудфцщ").find(static_cast<char16_t>(cp)) !=
                               std::u16string_view::npos;
}

// A face that draws a box for each non-blank character, its height chosen by ShapeOf and its width
// by the advance. Bold thickens the box sides and italic shows up only in the metrics; neither
// alters an advance.
class SyntheticFace : public FontFace {
public:
    SyntheticFace(std::u16string name, bool sans, const testfaces::MonoMetrics& m, bool bold,
                  bool italic)
        : sans_(sans), m_(m), bold_(bold) {
        name_ = std::move(name);
        synthetic_ = true;
        // The sans face ignores the metrics passed in. Its character widths come from SansAdvance,
        // so charWidth serves only as the reported average.
        if (sans_) m_ = testfaces::MonoMetrics{7, 4, 16, 16, 13};
        tm_.tmHeight = m_.height;
        tm_.tmAscent = m_.ascent;
        tm_.tmDescent = m_.height - m_.ascent;
        tm_.tmInternalLeading = sans_ ? 3 : 0;
        tm_.tmAveCharWidth = m_.charWidth;
        // 12 is the widest sans advance apart from the tab.
        tm_.tmMaxCharWidth = sans_ ? 12 : std::max(m_.charWidth, m_.spaceWidth);
        tm_.tmWeight = bold ? FW_BOLD : FW_NORMAL;
        tm_.tmItalic = italic ? 1 : 0;
        tm_.tmDigitizedAspectX = tm_.tmDigitizedAspectY = 96;
        tm_.tmFirstChar = 0x20;
        tm_.tmLastChar = 0xFFFC;
        tm_.tmDefaultChar = 0x1F;
        tm_.tmBreakChar = 0x20;
        // In Win32 the TMPF_FIXED_PITCH bit is set for fonts of variable pitch, despite its name,
        // so the sans face has it and the mono faces do not.
        tm_.tmPitchAndFamily = sans_ ? (TMPF_FIXED_PITCH | FF_SWISS) : FF_MODERN;
        const int descent = tm_.tmDescent;
        // One row below the baseline when the descent has room for it. With a descent of 1 the
        // only row left in the cell is the baseline row itself.
        underlineOffset_ = descent >= 2 ? 1 : 0;
        underlineThickness_ = 1;
        strikeOffset_ = std::max(1, (m_.ascent + 1) / 4);
    }

    void DrawGlyph(char32_t cp, const GlyphSink& sink, int x, int y) override {
        if (IsBlank(cp)) return;
        const int w = Advance(cp);
        // Leaves an empty column on both sides so that neighbouring boxes stay apart: an advance
        // of 7 gives a box 5 wide. Advances below 3 use their full width.
        const int x0 = w >= 3 ? x + 1 : x, x1 = w >= 3 ? x + w - 1 : x + w;
        int rise = 0;
        switch (ShapeOf(cp)) {
        case Shape::Tall:
            // Heights scale with the ascent: for 13, tall is 10, short is 7 and small is 3.
            rise = m_.ascent - m_.ascent / 4;
            break;
        case Shape::Short:
            rise = (m_.ascent + 1) / 2;
            break;
        case Shape::Small:
            rise = std::max(1, m_.ascent / 4);
            break;
        }
        const int top = y - rise;
        // y is the baseline. A descender reaches down to one row short of the cell's bottom, so a
        // descent of 3 adds 2 rows.
        const int bottom = HasDescender(cp) ? y + std::max(0, m_.height - m_.ascent - 1) : y;
        if (x1 <= x0 || bottom <= top) return;
        // A box this thin has no inside to leave open, so one fill does.
        if (x1 - x0 <= 2 || bottom - top <= 2) {
            sink.Fill(RECT{x0, top, x1, bottom});
            return;
        }
        // With fewer than 4 columns two bars of 2 would overlap.
        const int edge = bold_ && x1 - x0 >= 4 ? 2 : 1;
        sink.Fill(RECT{x0, top, x1, top + 1});
        sink.Fill(RECT{x0, bottom - 1, x1, bottom});
        sink.Fill(RECT{x0, top, x0 + edge, bottom});
        sink.Fill(RECT{x1 - edge, top, x1, bottom});
    }

protected:
    int ComputeAdvance(char32_t cp) override {
        if (sans_) return testfaces::SansAdvance(cp);
        if (cp == 0x09) return m_.tabWidth;
        if (IsBlank(cp)) return m_.spaceWidth;
        return m_.charWidth;
    }

private:
    bool sans_;
    testfaces::MonoMetrics m_;
    bool bold_;
};

// Spaces and tabs may have no width, but characters and lines need at least 1. An ascent within
// the height keeps the descent from going negative.
bool Valid(const testfaces::MonoMetrics& m) {
    auto in = [](int v, int lo) { return v >= lo && v <= 1000; };
    return in(m.charWidth, 1) && in(m.spaceWidth, 0) && in(m.tabWidth, 0) && in(m.height, 1) &&
           m.ascent >= 0 && m.ascent <= m.height;
}

} // namespace

std::shared_ptr<FontFace> RealizeSynthetic(const LOGFONTW& lf) {
    const std::u16string name = FaceNameOf(lf);
    if (name.empty()) return nullptr;
    const bool bold = lf.lfWeight >= 550;
    const bool sans = SameFaceName(name, testfaces::kSansFace);
    const MonoEntry* mono = nullptr;
    for (const MonoEntry& e : Monos())
        if (SameFaceName(e.name, name)) mono = &e;
    if (!sans && !mono) return nullptr;
    // Uses the registered spelling, so that requests SameFaceName treats as equal share one cache
    // entry.
    const std::u16string canonical = sans ? std::u16string(testfaces::kSansFace) : mono->name;
    // The lookup inserts an empty slot when there is none, and the reference lets the new face be
    // stored straight into it.
    auto& slot = Cache()[{canonical, bold, lf.lfItalic != 0}];
    if (!slot)
        slot = std::make_shared<SyntheticFace>(canonical, sans,
                                               sans ? testfaces::MonoMetrics{} : mono->metrics,
                                               bold, lf.lfItalic != 0);
    return slot;
}

std::uint64_t SyntheticGeneration() {
    return g_generation;
}

std::vector<std::u16string> SyntheticFaceNames() {
    std::vector<std::u16string> names;
    for (const MonoEntry& e : Monos())
        names.push_back(e.name);
    names.emplace_back(testfaces::kSansFace);
    return names;
}

} // namespace ce::detail

namespace ce::testfaces {

bool RegisterMonoFace(const std::u16string& name, const MonoMetrics& metrics) {
    // 31 characters is the most a LOGFONTW face name holds beside its terminator. The sans name is
    // refused because RealizeSynthetic would never reach a mono entry under it.
    if (name.empty() || name.size() > 31 || detail::SameFaceName(name, kSansFace) ||
        !detail::Valid(metrics))
        return false;
    auto& monos = detail::Monos();
    auto it = std::find_if(monos.begin(), monos.end(), [&](const detail::MonoEntry& e) {
        return detail::SameFaceName(e.name, name);
    });
    // A known name keeps its entry and gets new metrics, so names stay unique in the list.
    if (it != monos.end())
        it->metrics = metrics;
    else
        monos.push_back({name, metrics});
    // Cached faces copied the old metrics, so they have to be built again.
    detail::Cache().clear();
    ++detail::g_generation;
    return true;
}

void ResetFaces() {
    detail::Monos().assign(1, detail::MonoEntry{kMonoFace, {}});
    detail::Cache().clear();
    ++detail::g_generation;
}

} // namespace ce::testfaces
