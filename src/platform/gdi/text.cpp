// Text: measuring (extents, metrics, face names), ExtTextOutW and DrawTextW.
#include "platform/internal/gdi_objects.h"

#include <algorithm>
#include <string_view>

namespace ce::detail {
namespace {

// Measures text and paints it, either as a single run (ExtTextOutW) or broken into lines and
// aligned in a rectangle (DrawTextW). Both paths turn UTF-16 text into one advance per unit and
// end in DrawRun, which fills the background, places the glyphs and adds underline and strike-out.
// DrawTextW first strips '&' marks, then breaks lines, then shortens them, and only then measures,
// since each step changes the text the next one sees. Lengths and indexes count UTF-16 units
// throughout, so code that cuts text must keep surrogate pairs whole.
bool IsHigh(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// The code point that starts at s[i] (U+FFFD for a lone surrogate).
char32_t CodePointAt(const char16_t* s, int n, int i) {
    const char16_t c = s[i];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The bounds test comes first, so a
    // high surrogate at the very end counts as a lone one.
    if (IsHigh(c) && i + 1 < n && IsLow(s[i + 1]))
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    if (c >= 0xD800 && c < 0xE000) return 0xFFFD;
    return c;
}

// Measures text and counts the units whose extent is at most maxExtent, in chunks, for
// callers that want the count without the extents.
int MeasureFit(FontFace& face, const char16_t* s, int n, int maxExtent, int* fit) {
    constexpr int kChunk = 1024;
    int cum[kChunk];
    // Extents from Measure start at zero in each chunk; base holds the width of the chunks before.
    long base = 0;
    *fit = 0;
    bool full = true;
    for (int start = 0; start < n;) {
        int len = std::min(kChunk, n - start);
        // Moves a surrogate pair that would straddle the chunk border into the next chunk, so it
        // is measured as one character.
        if (start + len < n && IsHigh(s[start + len - 1]) && IsLow(s[start + len])) --len;
        face.Measure(s + start, len, cum);
        if (full) {
            const long room = static_cast<long>(maxExtent) - base;
            // Counts the extents that are at most room, which relies on them never decreasing.
            // With extents 7, 14, 21 and room for 20 the count is 2.
            const int k = static_cast<int>(std::upper_bound(cum, cum + len, room) - cum);
            *fit += k;
            // Once a chunk does not fit whole, later ones add to the total width but no longer to
            // the count.
            full = k == len;
        }
        base += cum[len - 1];
        start += len;
    }
    return static_cast<int>(base);
}

struct FontStyle {
    bool underline = false;
    bool strike = false;
};

FontStyle StyleOf(const DC* dc) {
    FontStyle st;
    // A handle that yields no font object leaves both styles off.
    if (const FontObj* f = AsFont(dc->font)) {
        st.underline = f->lf.lfUnderline != 0;
        st.strike = f->lf.lfStrikeOut != 0;
    }
    return st;
}

// Draws n units at logical (x, y), the top left of the text cell, each unit advancing by
// adv[i]. In OPAQUE mode the cells are filled with the background colour first.
void DrawRun(DC* dc, FontFace& face, int x, int y, const char16_t* s, int n, const int* adv,
             const ClipRects& clip, bool opaque) {
    if (clip.Empty()) return;
    const TEXTMETRICW& tm = face.Metrics();
    long total = 0;
    for (int i = 0; i < n; ++i)
        total += adv[i];
    const int sx = x + dc->origin.x, sy = y + dc->origin.y;
    // The sum is limited before it is narrowed to int, so huge advances cannot wrap the cell's
    // right edge.
    const int right = static_cast<int>(std::clamp<long>(sx + total, -0x3FFFFFFF, 0x3FFFFFFF));
    // Advances supplied by a caller may add up to a negative width, so the edges are put in order.
    const RECT cell{std::min(sx, right), sy, std::max(sx, right), sy + tm.tmHeight};
    if (opaque) FillPixels(*dc->surface, clip, cell, ToPixel(dc->bkColor));
    GlyphSink sink{dc->surface, &clip, ToPixel(dc->textColor)};
    const int baseline = sy + tm.tmAscent;
    long pen = sx;
    for (int i = 0; i < n; ++i) {
        const char32_t cp = CodePointAt(s, n, i);
        // The glyph goes at the pen position before the advance is added. Blanks move the pen
        // without drawing.
        if (!FontFace::IsBlank(cp)) face.DrawGlyph(cp, sink, static_cast<int>(pen), baseline);
        pen += adv[i];
        // A pair is drawn once, at its first unit, but both units' advances count. CodePointAt
        // returns such a value only when the second unit exists, so the index stays within n.
        if (cp >= 0x10000) pen += adv[++i];
    }
    const FontStyle st = StyleOf(dc);
    // Both lines span the whole cell, blanks included, and are painted after the glyphs.
    if (st.underline) {
        const int top = baseline + face.UnderlineOffset();
        sink.Fill(RECT{cell.left, top, cell.right, top + face.UnderlineThickness()});
    }
    if (st.strike) {
        const int top = baseline - face.StrikeOffset();
        sink.Fill(RECT{cell.left, top, cell.right, top + face.UnderlineThickness()});
    }
}

// Per-unit advances as measuring reports them.
void Advances(FontFace& face, const char16_t* s, int n, std::vector<int>& adv) {
    adv.resize(static_cast<std::size_t>(n));
    face.Measure(s, n, adv.data());
    // Turns running totals into single widths from the end backwards, because adv[i - 1] must
    // still be a total when it is subtracted: 7, 14, 18 becomes 7, 7, 4.
    for (int i = n - 1; i > 0; --i)
        adv[i] -= adv[i - 1];
}

// ---- DrawTextW ----

struct TextLine {
    std::u16string text;
    // The indexes refer to this line's own text, so whoever splits or cuts the text must shift or
    // drop them.
    std::vector<int> underlined; // indexes of units marked with '&'
};

// The advance of unit i as measuring gives it (a surrogate pair's width on its first unit),
// a tab taken to the next stop from x (every 8 average character widths) when tabs are
// expanded.
int UnitAdvance(FontFace& face, std::u16string_view s, std::size_t i, long x, bool expandTabs) {
    const char16_t c = s[i];
    if (expandTabs && c == u'\t') {
        // An average width of 7 puts stops every 56 pixels: a tab at x = 20 is 36 wide, and one
        // exactly on a stop takes a full 56. The minimum of 1 avoids a remainder by zero.
        const int stop = std::max<int>(1, 8 * face.Metrics().tmAveCharWidth);
        return static_cast<int>(stop - x % stop);
    }
    if (IsLow(c) && i > 0 && IsHigh(s[i - 1])) return 0;
    return face.Advance(CodePointAt(s.data(), static_cast<int>(s.size()), static_cast<int>(i)));
}

std::vector<int> LineAdvances(FontFace& face, std::u16string_view s, bool expandTabs) {
    std::vector<int> adv(s.size());
    long x = 0;
    // x is the running width from the line's start, which tab widths depend on, so the units must
    // be taken in order.
    for (std::size_t i = 0; i < s.size(); ++i)
        x += adv[i] = UnitAdvance(face, s, i, x, expandTabs);
    return adv;
}

long Sum(const std::vector<int>& adv, std::size_t from, std::size_t to) {
    long w = 0;
    for (std::size_t i = from; i < to; ++i)
        w += adv[i];
    return w;
}

// Splits text into lines at line breaks (unless single-line) and, with word breaks, where
// the width runs out: after the last blank that fits, or between characters for a word
// longer than the whole width.
std::vector<TextLine> BreakLines(FontFace& face, const TextLine& all, UINT format, long width) {
    std::vector<TextLine> paragraphs;
    // There is always at least one line, so empty text still takes up one line height.
    paragraphs.emplace_back();
    const bool single = format & DT_SINGLELINE;
    for (std::size_t i = 0; i < all.text.size(); ++i) {
        const char16_t c = all.text[i];
        if (!single && (c == u'\r' || c == u'\n')) {
            // CR followed by LF is a single break. A break at the very end of the text opens one
            // more, empty line.
            if (c == u'\r' && i + 1 < all.text.size() && all.text[i + 1] == u'\n') ++i;
            paragraphs.emplace_back();
            continue;
        }
        // Converts a mark's index in the whole text to one in the current paragraph, before the
        // unit itself is appended.
        if (std::find(all.underlined.begin(), all.underlined.end(), static_cast<int>(i)) !=
            all.underlined.end())
            paragraphs.back().underlined.push_back(static_cast<int>(paragraphs.back().text.size()));
        paragraphs.back().text.push_back(c);
    }
    if (single || !(format & DT_WORDBREAK)) return paragraphs;

    std::vector<TextLine> lines;
    for (TextLine& p : paragraphs) {
        std::size_t start = 0;
        // The body runs at least once, so an empty paragraph keeps its empty line.
        do {
            const std::u16string_view rest = std::u16string_view(p.text).substr(start);
            // Only as far as the width reaches, so long texts wrap in linear time.
            std::size_t fit = 0;
            long w = 0;
            // Counts the units that fit. Widths start at zero on each wrapped line, so tab stops
            // are measured from that line's start.
            while (fit < rest.size()) {
                const int a = UnitAdvance(face, rest, fit, w, format & DT_EXPANDTABS);
                if (w + a > width) break;
                w += a;
                ++fit;
            }
            std::size_t end = rest.size(), next = rest.size();
            if (fit < rest.size()) {
                auto blank = [&](std::size_t i) { return rest[i] == u' ' || rest[i] == u'\t'; };
                std::size_t lead = 0;
                // Leading blanks are no place to break, since that would produce a line of nothing
                // but blanks.
                while (lead < rest.size() && blank(lead))
                    ++lead;
                // Searches backwards from the first unit that does not fit. That unit may itself
                // be the blank, in which case the word before it fits exactly.
                std::size_t b = fit;
                while (b > lead && !blank(b))
                    --b;
                if (b > lead) {
                    // The line ends before the blank and the next one starts after the whole run
                    // of blanks. If 5 units of "aaa bbb" fit, end is 3 and next is 4.
                    end = next = b;
                    while (next < rest.size() && blank(next))
                        ++next;
                } else {
                    // Takes at least one unit even if none fits; with a width of 0 the loop would
                    // otherwise never move on.
                    end = std::max<std::size_t>(fit, 1);
                    // Never ends between the halves of a pair: a pair at the start of the line is
                    // taken whole although it is too wide.
                    if (end < rest.size() && IsLow(rest[end]) && IsHigh(rest[end - 1]))
                        end = end > 1 ? end - 1 : end + 1;
                    next = end;
                }
            }
            TextLine line;
            line.text = std::u16string(rest.substr(0, end));
            // Keeps the marks that fall in this line and makes them relative to its start.
            for (int u : p.underlined)
                if (u >= static_cast<int>(start) && u < static_cast<int>(start + end))
                    line.underlined.push_back(u - static_cast<int>(start));
            // Blanks at the end of a wrapped line take no room.
            while (next < rest.size() && !line.text.empty() &&
                   (line.text.back() == u' ' || line.text.back() == u'\t'))
                line.text.pop_back();
            lines.push_back(std::move(line));
            start += next;
        } while (start < p.text.size());
    }
    return lines;
}

// Removes '&' prefixes and remembers which units they marked; "&&" is a plain '&'.
TextLine StripPrefixes(const char16_t* s, int n, bool noPrefix) {
    TextLine out;
    for (int i = 0; i < n; ++i) {
        if (!noPrefix && s[i] == u'&') {
            // A lone '&' at the end of the text is dropped. "&File" becomes "File" with unit 0
            // marked, and "A&&B" becomes "A&B" with no mark.
            if (i + 1 >= n) break;
            ++i;
            if (s[i] != u'&') out.underlined.push_back(static_cast<int>(out.text.size()));
        }
        out.text.push_back(s[i]);
    }
    return out;
}

// Cuts a line that is wider than width and ends it with "...".
void AddEllipsis(FontFace& face, TextLine& line, long width, bool expandTabs) {
    std::vector<int> adv = LineAdvances(face, line.text, expandTabs);
    if (Sum(adv, 0, adv.size()) <= width) return;
    const long dots = 3L * face.Advance(u'.');
    std::size_t k = 0;
    long w = 0;
    // Room for the dots is set aside from the start. With a width of 40, letters of 7 and dots of
    // 3, four letters stay: 28 + 9 = 37. If not even the dots fit, k is 0 and the line is just
    // "...".
    while (k < adv.size() && w + adv[k] + dots <= width)
        w += adv[k++];
    // Drops a high surrogate whose other half would be cut off.
    if (k > 0 && k < line.text.size() && IsLow(line.text[k]) && IsHigh(line.text[k - 1])) --k;
    line.text.resize(k);
    line.text += u"...";
    // Marks at or beyond the cut would otherwise underline the dots.
    std::erase_if(line.underlined, [k](int u) { return u >= static_cast<int>(k); });
}

} // namespace
} // namespace ce::detail

namespace ce {
using namespace detail;

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           LPSIZE size) {
    DC* dc = LiveDC(hdc);
    if (!dc || count < 0 || (!text && count > 0)) return FALSE;
    FontFace& face = FaceOf(dc);
    int total;
    // Without a dx array there is nowhere to keep the extents, so the count is made chunk by
    // chunk. The other branch may therefore search dx whenever a limit applies.
    if (fit && maxExtent >= 0 && !dx) {
        total = MeasureFit(face, text, count, maxExtent, fit);
    } else {
        total = face.Measure(text, count, dx);
        // A negative maximum asks for no limit.
        if (fit)
            *fit = maxExtent < 0
                       ? count
                       : static_cast<int>(std::upper_bound(dx, dx + count, maxExtent) - dx);
    }
    if (size) *size = SIZE{total, face.Metrics().tmHeight};
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    return GetTextExtentExPointW(hdc, text, count, -1, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
    DC* dc = LiveDC(hdc);
    if (!dc || !tm) return FALSE;
    *tm = FaceOf(dc).Metrics();
    // Underline and strike-out are read from the selected font object rather than the face, since
    // a synthetic face, for one, is shared by fonts that differ only in these.
    const FontStyle st = StyleOf(dc);
    tm->tmUnderlined = st.underline ? 1 : 0;
    tm->tmStruckOut = st.strike ? 1 : 0;
    return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR name) {
    DC* dc = LiveDC(hdc);
    if (!dc) return 0;
    const std::u16string& face = FaceOf(dc).Name();
    // Without a buffer the answer is the size needed, terminator included.
    if (!name) return static_cast<int>(face.size()) + 1;
    if (count <= 0) return 0;
    // Keeps one unit for the terminator: a count of 5 with a longer name copies 4 units and
    // returns 5.
    const int n = std::min<int>(static_cast<int>(face.size()), count - 1);
    std::copy_n(face.data(), n, name);
    name[n] = 0;
    return n + 1;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    DC* dc = LiveDC(hdc);
    // The upper limit on count makes the conversion to int below lossless.
    if (!dc || (!text && count > 0) || count > 0x7FFFFFFF) return FALSE;
    if (!dc->surface) return TRUE;
    // Comes before the test for empty text, so a call with ETO_OPAQUE and no text still fills its
    // rectangle.
    if ((options & ETO_OPAQUE) && rect)
        FillPixels(*dc->surface, ClipFor(dc), ToSurface(dc, *rect), ToPixel(dc->bkColor));
    if (count == 0) return TRUE;
    RECT clipRect;
    if ((options & ETO_CLIPPED) && rect) clipRect = ToSurface(dc, *rect);
    // clipRect is set under the same condition as here, so its address must not be passed
    // otherwise.
    const ClipRects clip = ClipFor(dc, (options & ETO_CLIPPED) && rect ? &clipRect : nullptr);
    FontFace& face = FaceOf(dc);
    const int n = static_cast<int>(count);
    std::vector<int> adv;
    // The caller's array needs count entries, one for each UTF-16 unit, and replaces the measured
    // widths entirely.
    if (dx)
        adv.assign(dx, dx + n);
    else
        Advances(face, text, n, adv);
    DrawRun(dc, face, x, y, text, n, adv.data(), clip, dc->bkMode == OPAQUE);
    return TRUE;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    DC* dc = LiveDC(hdc);
    if (!dc || !rect || (!text && count != 0)) return 0;
    // A negative count means text ends at its terminator. text cannot be null here, as null was
    // accepted only with a count of 0.
    if (count < 0) {
        count = 0;
        while (text[count])
            ++count;
    }
    FontFace& face = FaceOf(dc);
    const int lineHeight = face.Metrics().tmHeight;
    // A reversed rectangle counts as zero width.
    const long width = std::max<long>(0, static_cast<long>(rect->right) - rect->left);
    const bool expandTabs = format & DT_EXPANDTABS;
    const TextLine all = StripPrefixes(text ? text : u"", count, format & DT_NOPREFIX);
    std::vector<TextLine> lines = BreakLines(face, all, format, width);
    if (format & DT_END_ELLIPSIS)
        for (TextLine& line : lines)
            AddEllipsis(face, line, width, expandTabs);

    std::vector<std::vector<int>> advances;
    long widest = 0;
    for (const TextLine& line : lines) {
        // Measured again after any shortening, because the advances must match the final text unit
        // for unit.
        advances.push_back(LineAdvances(face, line.text, expandTabs));
        widest = std::max(widest, Sum(advances.back(), 0, advances.back().size()));
    }
    const int height = lineHeight * static_cast<int>(lines.size());
    int top = rect->top;
    // Vertical alignment applies to single-line text only. A 16-pixel line centred in a height of
    // 30 starts 7 down.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    // Only resizes the rectangle to the widest line and the total height, measured from its own
    // left and top, and returns before anything is painted.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + static_cast<LONG>(widest);
        rect->bottom = rect->top + height;
        return height;
    }
    if (dc->surface) {
        RECT clipRect = ToSurface(dc, *rect);
        // Text is cut to the rectangle unless DT_NOCLIP is given, when just the DC's own clip
        // applies.
        const ClipRects clip = ClipFor(dc, (format & DT_NOCLIP) ? nullptr : &clipRect);
        int y = top;
        for (std::size_t k = 0; k < lines.size(); ++k, y += lineHeight) {
            const TextLine& line = lines[k];
            const std::vector<int>& adv = advances[k];
            const long w = Sum(adv, 0, adv.size());
            long x = rect->left;
            // x stays in logical units, since DrawRun adds the origin itself. A line wider than
            // the rectangle gets a start left of it when centred or right-aligned.
            if (format & DT_CENTER)
                x = rect->left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - w;
            // Tabs and other blanks draw nothing, so the run can go out as it is.
            DrawRun(dc, face, static_cast<int>(x), y, line.text.data(),
                    static_cast<int>(line.text.size()), adv.data(), clip, dc->bkMode == OPAQUE);
            GlyphSink sink{dc->surface, &clip, ToPixel(dc->textColor)};
            // The sink works in surface coordinates, so here the origin has to be added by hand,
            // and again for ux.
            const int under = y + dc->origin.y + face.Metrics().tmAscent + face.UnderlineOffset();
            for (int u : line.underlined) {
                const long ux = x + dc->origin.x + Sum(adv, 0, static_cast<std::size_t>(u));
                const int uw =
                    adv[static_cast<std::size_t>(u)] +
                    (u + 1 < static_cast<int>(adv.size()) && IsHigh(line.text[u]) ? adv[u + 1] : 0);
                sink.Fill(RECT{static_cast<LONG>(ux), under, static_cast<LONG>(ux + uw),
                               under + face.UnderlineThickness()});
            }
        }
    }
    // The result includes the gap above vertically aligned text, so it is the distance from the
    // rectangle's top to the bottom of the text. It is the same when there is no surface.
    return (top - rect->top) + height;
}

} // namespace ce
