// Measuring with the tab and hidden-blank rules, finding row breaks, and wrapping RealLines.
#include "text/layout.h"

#include "platform/kernel.h"
#include "platform/win.h"
#include "text/editor_dc.h"
#include "text/line_alloc.h"
#include "text/text_model.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace wf {
namespace {

constexpr std::uint32_t MeasureChunk = 256;

// Cumulative platform extents of text[0..n) into out[0..n); zeros when the platform fails.
void PlatformExtents(ce::HDC dc, const WCHAR* text, std::uint32_t n, std::int32_t* out) {
    ce::SIZE size{};
    if (!ce::GetTextExtentExPointW(dc, text, static_cast<int>(n), 0, nullptr, out, &size))
        std::fill(out, out + n, 0);
}

std::int32_t PlatformRunWidth(ce::HDC dc, const WCHAR* text, std::uint32_t n) {
    ce::SIZE size{};
    if (!ce::GetTextExtentExPointW(dc, text, static_cast<int>(n), 0, nullptr, nullptr, &size))
        return 0;
    return size.cx;
}

std::int32_t ClampWidth(std::int64_t w) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
}

// Width a character really takes, given the width the platform reported for it.
std::int32_t CorrectedWidth(WCHAR c, std::int32_t reported) {
    if (c == u'\t') return editorState.tabWidth;
    if (IsHiddenBlank(c)) return 0;
    return reported;
}

// FitChars without known edges: measures only as far as needed, in one call when the
// position buffer can hold the run and in small pieces on the stack when it cannot.
std::uint32_t FitMeasuring(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                           std::int32_t maxWidth, std::int32_t* width) {
    std::int32_t stackBuffer[MeasureChunk];
    std::int32_t* buffer = stackBuffer;
    std::uint32_t chunk = MeasureChunk;
    if (end > start && EnsurePositionBuffer(end - start) == 0) {
        buffer = editorState.positionBuffer;
        chunk = end - start;
    }
    std::int64_t w = 0;
    std::uint32_t k = start;
    while (k < end) {
        std::uint32_t n = std::min(chunk, end - k);
        PlatformExtents(dc, text + k, n, buffer);
        std::int32_t previous = 0;
        for (std::uint32_t i = 0; i < n; ++i, ++k) {
            std::int32_t cw = CorrectedWidth(text[k], buffer[i] - previous);
            previous = buffer[i];
            w += cw;
            if (w >= maxWidth) {
                if (w > maxWidth) {
                    w -= cw; // the character that overflows is given back
                } else {
                    ++k;
                }
                *width = ClampWidth(w);
                return k;
            }
        }
    }
    *width = ClampWidth(w);
    return k;
}

// Where the row [start, end) ends, always after at least one character so that wrapping makes
// progress even when nothing fits the width.
// A boundary between the halves of a surrogate pair moves after the pair: the second half is
// zero wide, and a half alone is another glyph of another width.
std::uint32_t AfterPair(const WCHAR* text, std::uint32_t k, std::uint32_t end) {
    return k > 0 && k < end && IsHighSurrogate(text[k - 1]) && IsLowSurrogate(text[k]) ? k + 1 : k;
}

std::uint32_t RowBreak(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                       const std::int32_t* p, std::int32_t maxWidth) {
    std::int32_t w;
    std::uint32_t b;
    if (editorState.wrapType == WrapByCharacters) {
        b = FitChars(dc, text, start, end, start, maxWidth, p, &w);
    } else {
        b = FindWordBreak(dc, text, start, end, p, maxWidth);
        if (b == start && start < end) b = FitChars(dc, text, start, end, start, maxWidth, p, &w);
    }
    if (b == start && start < end) b = AfterPair(text, start + 1, end);
    return b;
}

bool HasBlank(const WCHAR* text, std::uint32_t start, std::uint32_t end) {
    for (std::uint32_t k = start; k < end; ++k)
        if (IsBlank(text[k])) return true;
    return false;
}

// Wrapping restores the hidden blank of a row only when it reaches that row and hides the row
// starts again only over the rows it went through: a row it does not reach keeps its start and
// its hidden blank, so a wrap costs the rows it changes, not all rows of a long RealLine.
void RestoreBlankAt(DisplayLine* row) {
    if (editorState.hideSpaceSymbols && IsContinuation(row))
        row->line->text[row->start] = RestoredBlank(row->line->text[row->start]);
}

void HideBlankAt(DisplayLine* row) {
    if (!editorState.hideSpaceSymbols || !IsContinuation(row)) return;
    WCHAR& c = row->line->text[row->start];
    if (c == u' ')
        c = HiddenSpace;
    else if (c == u'\t')
        c = HiddenTab;
}

void Unlink(DisplayLine* dl) {
    dl->prev->next = dl->next;
    if (dl->next) dl->next->prev = dl->prev;
}

bool wrapShortfall = false;

void RanShort(bool* outOfMemory) {
    wrapShortfall = true;
    if (outOfMemory) *outOfMemory = true;
}

void WarnVeryLongLine() {
    ce::MessageBoxW(editorState.window, u"Very long string found: program might work incorrectly",
                    u"Warning", ce::MB_OK);
}

// Brings the edges in the position buffer, which cover [*base, *covered], on to `to`, for a
// row that will start at `from` (>= *base). Only the characters past *covered are measured:
// when a narrower width pushes text down through many rows, each row would otherwise measure
// again everything pushed into it so far, which grows with every row. The edges before `from`
// are dropped when the buffer needs the room. False when the buffer cannot grow.
bool ExtendEdges(ce::HDC dc, const WCHAR* text, std::uint32_t from, std::uint32_t to,
                 std::uint32_t* base, std::uint32_t* covered) {
    EditorState& e = editorState;
    const bool splitsPair =
        *covered > 0 && IsLowSurrogate(text[*covered]) && IsHighSurrogate(text[*covered - 1]);
    if (splitsPair || *covered < from) {
        // A pair measures as one character: measure the row afresh.
        if (EnsurePositionBuffer(to - from) != 0) return false;
        *base = from;
        *covered = to;
        MeasurePositions(dc, text + from, to - from, e.positionBuffer);
        return true;
    }
    if (static_cast<std::uint64_t>(to) - *base + 1 > e.positionBufferCapacity) {
        // Drop the edges before the row, then grow keeping the others.
        const std::uint32_t kept = *covered - from + 1;
        std::memmove(e.positionBuffer, e.positionBuffer + (from - *base),
                     std::size_t{kept} * sizeof(std::int32_t));
        *base = from;
        const std::uint64_t need = static_cast<std::uint64_t>(to) - from + 1;
        if (need > e.positionBufferCapacity) {
            const std::uint64_t capacity = need + need / 2;
            if (capacity > UINT32_MAX) return false;
            void* grown = ce::LocalReAlloc(e.positionBuffer, capacity * sizeof(std::int32_t),
                                           ce::LMEM_MOVEABLE);
            if (!grown) return false;
            e.positionBuffer = static_cast<std::int32_t*>(grown);
            e.positionBufferCapacity = static_cast<std::uint32_t>(capacity);
        }
    }
    std::int32_t* p = e.positionBuffer + (*covered - *base);
    const std::int32_t at = *p;
    const std::uint32_t n = to - *covered;
    MeasurePositions(dc, text + *covered, n, p);
    // Edges only grow along a run, so the last one tells whether any sum can overflow; when
    // none can, the plain sums vectorize.
    const std::int64_t last = static_cast<std::int64_t>(p[n]) + at;
    if (at >= 0 && p[0] >= 0 && last <= INT32_MAX && last >= at) {
        for (std::uint32_t k = 0; k <= n; ++k)
            p[k] += at;
    } else {
        for (std::uint32_t k = 0; k <= n; ++k)
            p[k] = ClampWidth(static_cast<std::int64_t>(p[k]) + at);
    }
    *covered = to;
    return true;
}

} // namespace

bool TakeWrapShortfall() {
    const bool was = wrapShortfall;
    wrapShortfall = false;
    return was;
}

std::int32_t MeasurePositions(ce::HDC dc, const WCHAR* text, std::uint32_t n, std::int32_t* p) {
    p[0] = 0;
    if (n == 0) return 0;
    EditorDC edc(dc);
    PlatformExtents(edc, text, n, p + 1);
    // Most runs hold no tab and no hidden blank: the platform's edges stand as they are up to
    // the first one.
    const std::uint32_t first = FindTabOrHiddenBlank(text, 0, n);
    if (first == n) return p[n];
    std::int64_t correction = 0;
    std::int32_t previous = p[first];
    for (std::uint32_t k = first + 1; k <= n; ++k) {
        std::int32_t reported = p[k];
        WCHAR c = text[k - 1];
        if (c == u'\t' || IsHiddenBlank(c)) {
            std::int32_t w = reported - previous;
            correction += CorrectedWidth(c, w) - w;
        }
        previous = reported;
        p[k] = ClampWidth(reported + correction);
    }
    return p[n];
}

int EnsurePositionBuffer(std::uint32_t n) {
    std::uint64_t need = static_cast<std::uint64_t>(n) + 1;
    if (editorState.positionBuffer && need <= editorState.positionBufferCapacity) return 0;
    // Some headroom, so that a row growing by one character at a time does not reallocate
    // each time.
    std::uint64_t capacity = std::max<std::uint64_t>(need + need / 8, 256);
    ce::LocalFree(editorState.positionBuffer);
    editorState.positionBuffer = nullptr;
    editorState.positionBufferCapacity = 0;
    if (capacity > UINT32_MAX) return -1;
    void* p = ce::LocalAlloc(ce::LMEM_FIXED, capacity * sizeof(std::int32_t));
    if (!p) return -1;
    editorState.positionBuffer = static_cast<std::int32_t*>(p);
    editorState.positionBufferCapacity = static_cast<std::uint32_t>(capacity);
    return 0;
}

std::int32_t TextWidth(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                       const std::int32_t* p) {
    if (end <= start) return 0;
    if (p) return p[end - start] - p[0];
    EditorDC edc(dc);
    std::int64_t w = 0;
    std::uint32_t run = start;
    for (std::uint32_t k = FindTabOrHiddenBlank(text, start, end); k < end;
         k = FindTabOrHiddenBlank(text, k + 1, end)) {
        WCHAR c = text[k];
        if (k > run) w += PlatformRunWidth(edc, text + run, k - run);
        if (c == u'\t') w += editorState.tabWidth;
        run = k + 1;
    }
    if (end > run) w += PlatformRunWidth(edc, text + run, end - run);
    return ClampWidth(w);
}

std::uint32_t FitChars(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                       std::uint32_t hint, std::int32_t maxWidth, const std::int32_t* positions,
                       std::int32_t* width) {
    std::int32_t ignored;
    if (!width) width = &ignored;
    if (maxWidth <= 0) {
        *width = 0;
        return start;
    }
    if (!positions) {
        EditorDC edc(dc);
        const std::uint32_t k = FitMeasuring(edc, text, start, end, maxWidth, width);
        return k > start ? AfterPair(text, k, end) : k;
    }
    const std::int32_t* p = positions;
    auto edge = [&](std::uint32_t k) { return p[k - start] - p[0]; };
    // Edges only grow: the last character that ends short of maxWidth is looked for near where
    // the row's average width puts it, a few steps either way, and by a bisection without a
    // branch per step beyond that. The break follows from it unless characters of no width sit
    // exactly on maxWidth: which of them the bisection below stops at depends on its path, so
    // that case takes the path itself.
    {
        const std::int64_t limit = static_cast<std::int64_t>(p[0]) + maxWidth;
        const std::uint32_t n = end - start;
        auto lastBelow = [&](std::uint32_t lo, std::uint32_t hi) { // p[lo] < limit
            const std::int32_t* first = p + lo;
            for (std::uint32_t count = hi - lo + 1; count > 1;) {
                const std::uint32_t half = count / 2;
                first = first[half] < limit ? first + half : first;
                count -= half;
            }
            return static_cast<std::uint32_t>(first - p);
        };
        std::uint32_t i = n;
        if (p[n] >= limit) {
            constexpr int Steps = 8;
            // total >= maxWidth > 0; a floating-point estimate spares a 64-bit division.
            const double total = static_cast<double>(static_cast<std::int64_t>(p[n]) - p[0]);
            i = std::min(static_cast<std::uint32_t>(n * (maxWidth / total)), n - 1);
            int steps = 0;
            if (p[i] < limit) {
                while (p[i + 1] < limit && steps++ < Steps)
                    ++i;
                if (p[i + 1] < limit) i = lastBelow(i, n);
            } else {
                while (i > 0 && p[i] >= limit && steps++ < Steps)
                    --i;
                if (p[i] >= limit) i = lastBelow(0, i);
            }
        }
        const std::uint32_t below = start + i; // edge(below) < maxWidth
        if (below == end) {
            *width = edge(end);
            return end > start ? AfterPair(text, end, end) : end;
        }
        const std::int32_t next = edge(below + 1);
        if (next > maxWidth) {
            *width = edge(below);
            return below > start ? AfterPair(text, below, end) : below;
        }
        if (below + 1 == end || edge(below + 2) > maxWidth) {
            *width = maxWidth;
            return AfterPair(text, below + 1, end);
        }
    }
    // Bisection from the hint over the known edges.
    std::uint32_t lo = start, hi = end;
    std::uint32_t mid = std::clamp(hint, start, end);
    while (lo < hi) {
        std::int32_t w = edge(mid);
        if (mid < hi && w < maxWidth && edge(mid + 1) >= maxWidth) {
            if (edge(mid + 1) == maxWidth) {
                *width = maxWidth;
                return AfterPair(text, mid + 1, end);
            }
            *width = w;
            return mid > start ? AfterPair(text, mid, end) : mid;
        }
        if (w < maxWidth) {
            lo = lo == mid ? mid + 1 : mid;
        } else if (w > maxWidth) {
            hi = mid;
        } else {
            *width = maxWidth;
            return mid > start ? AfterPair(text, mid, end) : mid;
        }
        mid = lo + (hi - lo) / 2;
    }
    *width = edge(lo);
    return lo > start ? AfterPair(text, lo, end) : lo;
}

std::uint32_t FindWordBreak(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                            const std::int32_t* positions, std::int32_t maxWidth) {
    std::int32_t w;
    std::uint32_t k = FitChars(dc, text, start, end, start, maxWidth, positions, &w);
    if (k >= end) return k;
    if (IsBlank(text[k])) return k;
    for (std::uint32_t j = k; j > start; --j)
        if (IsBlank(text[j])) return j + 1;
    return IsBlank(text[start]) ? start + 1 : start;
}

DisplayLine* WrapForward(ce::HDC dc, DisplayLine* dl, std::int32_t maxWidth, std::uint32_t* count,
                         bool* outOfMemory) {
    EditorDC edc(dc);
    *count = 1;
    RealLine* r = dl->line;
    const WCHAR* text = r->text;
    std::uint32_t n = dl->end - dl->start;
    if (EnsurePositionBuffer(n) != 0) {
        // Without edges the row stays as it is: too wide perhaps, but whole and consistent.
        RanShort(outOfMemory);
        return dl->next;
    }
    // The buffer holds the edges of [base, covered]; a later row inside it reads them at an
    // offset instead of measuring again (the break search only uses differences of edges).
    std::uint32_t base = dl->start;
    std::uint32_t covered = dl->end;
    MeasurePositions(edc, text + base, n, editorState.positionBuffer);
    std::uint32_t b = RowBreak(edc, text, dl->start, dl->end, editorState.positionBuffer, maxWidth);
    DisplayLine* cur = dl;
    while (b < cur->end) {
        DisplayLine* next = cur->next;
        if (!next || next->line != r) {
            next = NewDisplayLineAfter(cur);
            if (!next) {
                RanShort(outOfMemory);
                break;
            }
            next->line = r;
            next->end = cur->end;
        } else {
            RestoreBlankAt(next); // its start is about to move into the text being broken
        }
        if (covered < next->end) {
            if (!ExtendEdges(edc, text, b, next->end, &base, &covered)) {
                // Cut here and leave the rest of the line in the next row, unbroken.
                cur->end = b;
                next->start = b;
                ++*count;
                cur = next;
                RanShort(outOfMemory);
                break;
            }
        }
        cur->end = b;
        next->start = b;
        b = RowBreak(edc, text, next->start, next->end, editorState.positionBuffer + (b - base),
                     maxWidth);
        ++*count;
        cur = next;
    }
    for (DisplayLine* row = dl; row != cur;) {
        row = row->next;
        HideBlankAt(row);
    }
    return cur->next;
}

DisplayLine* ReflowBackward(ce::HDC dc, DisplayLine* dl, std::int32_t maxWidth,
                            std::uint32_t* removed) {
    EditorDC edc(dc);
    *removed = 0;
    const WCHAR* text = dl->line->text;
    DisplayLine* next = dl->next;
    while (next && next->line == dl->line) {
        RestoreBlankAt(next);
        std::int32_t w = TextWidth(edc, text, dl->start, dl->end, nullptr);
        // An empty row that an edit left behind goes even when dl is full (a row of one
        // character wider than the wrap width).
        if (w > maxWidth && next->start < next->end) break;
        std::int32_t room = maxWidth - w;
        std::int32_t fitted;
        std::uint32_t b;
        if (editorState.wrapType == WrapByCharacters) {
            b = FitChars(edc, text, next->start, next->end, next->start, room, nullptr, &fitted);
        } else {
            b = FindWordBreak(edc, text, next->start, next->end, nullptr, room);
            // A row holding part of one long word keeps filling character by character.
            if (b == next->start && !HasBlank(text, dl->start, dl->end))
                b = FitChars(edc, text, next->start, next->end, next->start, room, nullptr,
                             &fitted);
        }
        if (b == next->start && next->start < next->end) break;
        dl->end = b;
        if (b != next->end) {
            next->start = b;
            break;
        }
        Unlink(next);
        FreeDisplayLine(next);
        ++*removed;
        next = dl->next;
    }
    if (next && next->line == dl->line) HideBlankAt(next);
    return next;
}

std::int32_t RewrapRealLine(DisplayLine* dl, std::int32_t maxWidth, bool* outOfMemory) {
    std::uint32_t old = 1 + MergeDisplayLines(dl);
    std::uint32_t count;
    WrapForward(nullptr, dl, maxWidth, &count, outOfMemory);
    return static_cast<std::int32_t>(count) - static_cast<std::int32_t>(old);
}

namespace {

// Showing the vertical scroll bar narrows the window right after a relayout that made more rows
// than fit, and the narrowing pass that follows would walk and measure every row again. The
// relayout that expects it works out, from the edges it has just measured, which RealLines that
// pass will change and how; the pass then changes just those. Only RealLines that were one
// whole row are planned (their edges are all in the position buffer afterwards); anything else
// drops the plan and the pass goes over every row as usual. The plan is read only while armed
// (inside a size handler's scroll-bar update), where nothing can change the text or the rows
// between the two passes.
struct PlannedLine {
    DisplayLine* first;     // the RealLine's first row
    std::uint32_t existing; // the rows it has
    std::uint32_t rows;     // the rows it will have
    std::uint32_t starts;   // index of the starts of its rows but the first
    std::uint32_t length;   // its characters
};

struct NarrowingPlan {
    const DisplayLine* head = nullptr; // rows of this Document; none: no plan
    std::int32_t width = 0;            // the wrap width of the pass it is for
    std::uint32_t rows = 0;            // rows after the relayout that made it
    PlannedLine* lines = nullptr;
    std::size_t lineCount = 0, lineCapacity = 0;
    std::uint32_t* starts = nullptr;
    std::size_t startCount = 0, startCapacity = 0;
};

NarrowingPlan plan;
int planArmed = 0;

// A load into a Document with word wrap lays each line out while the line is at hand: as the
// relayout after the load wraps it (WrapForward on each single-row RealLine) and, when the
// scroll bar is expected to narrow the window next, as the narrowing pass that follows then
// leaves it. The rows it makes are those of the last pass; the relayouts, armed, at the widths
// the load used and with the same font and settings, find their work done. Any other pass over
// those rows, or a narrowing that does not come, first gets the rows the passes so far would
// have left.
struct LayoutSettings {
    ce::HFONT font = nullptr;
    std::uint16_t tabWidth = 0;
    std::uint8_t wrapType = 0;
    std::uint8_t hideSpaceSymbols = 0;
    std::int32_t leftIndent = 0;
    bool operator==(const LayoutSettings&) const = default;
};

LayoutSettings CurrentSettings() {
    const EditorState& e = editorState;
    return LayoutSettings{e.font, e.tabWidth, e.wrapType, e.hideSpaceSymbols, e.leftIndent};
}

struct LoadWrap {
    bool active = false;               // between BeginLoadWrap and EndLoadWrap
    bool broken = false;               // a line could not be laid out, or the settings moved
    const DisplayLine* head = nullptr; // after the load: the rows it laid out
    std::int32_t width = 0;            // the relayout's wrap width
    std::int32_t nextWidth = 0;        // the narrowing's, 0 for none
    bool widthDone = false;            // the relayout came; the narrowing is awaited
    std::uint32_t rowsAtWidth = 0;     // rows after the relayout
    std::uint32_t rowsAtNext = 0;      // rows after the narrowing
    LayoutSettings settings;
    std::uint32_t* starts = nullptr; // scratch: one line's row starts
    std::size_t startCapacity = 0;
};

LoadWrap loadWrap;

void ClearLoadWrap() {
    ce::LocalFree(loadWrap.starts);
    loadWrap = LoadWrap{};
}

// Room for `more` entries after `count` in a growable array; false when memory is short.
template <class T> bool Grow(T*& data, std::size_t count, std::size_t& capacity, std::size_t more) {
    if (count + more <= capacity) return true;
    std::size_t grown = capacity ? capacity * 2 : 16384;
    while (grown < count + more)
        grown *= 2;
    void* q = data ? ce::LocalReAlloc(data, grown * sizeof(T), ce::LMEM_MOVEABLE)
                   : ce::LocalAlloc(ce::LMEM_FIXED, grown * sizeof(T));
    if (!q) return false;
    data = static_cast<T*>(q);
    capacity = grown;
    return true;
}

void DropPlan(NarrowingPlan& p) {
    ce::LocalFree(p.lines);
    ce::LocalFree(p.starts);
    p = NarrowingPlan{};
}

// Room for `more` entries in a plan array; false (the plan dropped) when memory is short.
template <class T>
bool PlanRoom(T*& data, std::size_t count, std::size_t& capacity, std::size_t more) {
    if (Grow(data, count, capacity, more)) return true;
    DropPlan(plan);
    return false;
}

// What the narrowing pass at maxWidth (WrapForward on every row in turn) makes of the rows of
// a RealLine of `length` characters that start at 0 and at starts[at .. at + *rows - 1), whose
// edges e[0..length] were measured in one run with every blank shown. The starts are rewritten
// in place (the array grows when rows are added) and *rows updated; returns whether anything
// changes, or false with *failed set when the array cannot grow.
// That pass measures a row it starts from as the row stands, a hidden blank at its start zero
// wide, and the rows it pushes text into with that blank shown again. The break search only
// reads differences of edges, so while the blank counts as hidden the first of e's edges moves
// onto the second. A row it starts from that is narrower than maxWidth it leaves as it is.
bool NarrowStarts(ce::HDC dc, const WCHAR* text, std::uint32_t length, std::int32_t* e,
                  std::uint32_t*& starts, std::size_t& count, std::size_t& capacity, std::size_t at,
                  std::uint32_t* rows, std::int32_t maxWidth, bool* failed) {
    auto start = [&](std::uint32_t i) { return i == 0 ? 0 : starts[at + i - 1]; };
    auto end = [&](std::uint32_t i) { return i + 1 < *rows ? starts[at + i] : length; };
    bool changes = false;
    for (std::uint32_t i = 0; i < *rows;) {
        const std::uint32_t s = start(i);
        const bool hidden = i > 0 && editorState.hideSpaceSymbols && IsBlank(text[s]);
        const std::int32_t edge = e[s];
        if (hidden) e[s] = e[s + 1];
        const bool fits = static_cast<std::int64_t>(e[end(i)]) - e[s] < maxWidth;
        std::uint32_t b = fits ? end(i) : RowBreak(dc, text, s, end(i), e + s, maxWidth);
        e[s] = edge;
        std::uint32_t cur = i;
        while (b < end(cur)) {
            if (cur + 1 == *rows) {
                if (!Grow(starts, count, capacity, 1)) {
                    *failed = true;
                    return false;
                }
                ++count;
                ++*rows;
            }
            starts[at + cur] = b;
            changes = true;
            b = RowBreak(dc, text, b, end(cur + 1), e + b, maxWidth);
            ++cur;
        }
        i = cur + 1;
    }
    return changes;
}

// Plans the narrowing pass at maxWidth over the n rows from first on, which hold a whole
// RealLine of `length` characters whose edges e[0..length] the pass that made them measured.
void PlanLine(ce::HDC dc, DisplayLine* first, std::uint32_t n, std::uint32_t length,
              std::int32_t* e, std::int32_t maxWidth) {
    NarrowingPlan& p = plan;
    const std::size_t at = p.startCount;
    if (!PlanRoom(p.starts, p.startCount, p.startCapacity, n)) return;
    std::uint32_t rows = 0;
    for (const DisplayLine* row = first->next; ++rows < n; row = row->next)
        p.starts[p.startCount++] = row->start;
    bool failed = false;
    const bool changes = NarrowStarts(dc, first->line->text, length, e, p.starts, p.startCount,
                                      p.startCapacity, at, &rows, maxWidth, &failed);
    if (failed) {
        DropPlan(p);
        return;
    }
    if (!changes) {
        p.startCount = at;
        return;
    }
    if (!PlanRoom(p.lines, p.lineCount, p.lineCapacity, 1)) return;
    p.lines[p.lineCount++] = PlannedLine{first, n, rows, static_cast<std::uint32_t>(at), length};
}

// Gives the planned rows to a RealLine: its `existing` rows from first on become line.rows rows,
// the first at 0, the others at starts. Shows the blanks hidden at the old row starts and hides
// those at the new ones, as WrapForward does: a new start never lies after the old one, so one
// walk that shows each old start before hiding the new one leaves every start right. False,
// with nothing changed, when a row cannot be added or the starts do not fit the line.
bool ApplyPlannedRows(const PlannedLine& line, const std::uint32_t* starts) {
    const std::uint32_t rows = line.rows, length = line.length;
    if (rows < line.existing) return false;
    for (std::uint32_t i = 0; i + 1 < rows; ++i)
        if (starts[i] == 0 || starts[i] >= length || (i > 0 && starts[i] <= starts[i - 1]))
            return false;
    // The rows to add, first, chained through `next`.
    DisplayLine* added = nullptr;
    for (std::uint32_t i = line.existing; i < rows; ++i) {
        DisplayLine* row = AllocDisplayLine();
        if (!row) {
            while (added) {
                DisplayLine* next = added->next;
                FreeDisplayLine(added);
                added = next;
            }
            return false;
        }
        row->next = added;
        added = row;
    }
    DisplayLine* row = line.first;
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (i >= line.existing) {
            DisplayLine* fresh = added;
            added = added->next;
            DisplayLine* prev = row;
            fresh->prev = prev;
            fresh->next = prev->next;
            if (prev->next) prev->next->prev = fresh;
            prev->next = fresh;
            fresh->line = line.first->line;
            row = fresh;
        } else if (i > 0) {
            row = row->next;
            RestoreBlankAt(row);
        }
        if (i > 0) {
            row->start = starts[i - 1];
            HideBlankAt(row);
        }
        row->end = i + 1 < rows ? starts[i] : length;
    }
    return true;
}

// The narrowing pass of a plan: the planned RealLines change, every other one would be left
// as it is. Returns the new number of rows.
std::uint32_t FollowPlan(ce::HDC dc, NarrowingPlan& p, std::int32_t maxWidth, bool* outOfMemory) {
    std::uint32_t rows = p.rows;
    for (std::size_t k = 0; k < p.lineCount; ++k) {
        const PlannedLine& line = p.lines[k];
        if (line.starts + std::size_t{line.rows} - 1 <= p.startCount &&
            ApplyPlannedRows(line, p.starts + line.starts)) {
            rows += line.rows - line.existing;
            continue;
        }
        // Short of memory: the pass goes through this RealLine's rows itself.
        RealLine* r = line.first->line;
        for (DisplayLine* d = line.first; d && d->line == r;) {
            std::uint32_t n;
            d = WrapForward(dc, d, maxWidth, &n, outOfMemory);
            rows += n;
        }
        rows -= line.existing;
    }
    return rows;
}

} // namespace

std::uint32_t RewrapAll(DisplayLine* head, int direction, std::int32_t maxWidth, bool* outOfMemory,
                        std::int32_t nextMaxWidth) {
    if (loadWrap.head && loadWrap.head == head) {
        LoadWrap& w = loadWrap;
        const bool same = planArmed && direction == 0 && w.settings == CurrentSettings();
        if (same && !w.widthDone && maxWidth == w.width) {
            // The relayout after the load: the load did its pass.
            const std::uint32_t rows = w.rowsAtWidth;
            if (w.nextWidth)
                w.widthDone = true;
            else
                ClearLoadWrap();
            return rows;
        }
        if (same && w.widthDone && maxWidth == w.nextWidth) {
            // The narrowing the scroll bar brought: the load did that pass too.
            const std::uint32_t rows = w.rowsAtNext;
            ClearLoadWrap();
            return rows;
        }
        SettleLoadWrap(head);
    }
    // A plan given for these rows is read by this pass only, and only while armed.
    NarrowingPlan given = std::exchange(plan, NarrowingPlan{});
    if (!planArmed || given.head != head || given.width != maxWidth || direction != 0)
        DropPlan(given);
    if (direction != 0 && direction != 1) return 0;
    EditorDC dc(nullptr);
    if (given.head) {
        const std::uint32_t rows = FollowPlan(dc, given, maxWidth, outOfMemory);
        DropPlan(given);
        return rows;
    }
    std::uint32_t rows = 0;
    DisplayLine* d = head->next;
    if (direction == 1) {
        while (d) {
            std::uint32_t n;
            d = ReflowBackward(dc, d, maxWidth, &n);
            ++rows;
        }
        return rows;
    }
    if (nextMaxWidth > 0 && nextMaxWidth < maxWidth) {
        plan.head = head;
        plan.width = nextMaxWidth;
    }
    while (d) {
        std::uint32_t n;
        if (plan.head && !IsContinuation(d) && (!d->next || d->next->line != d->line)) {
            // A RealLine of one row, measured whole by WrapForward.
            DisplayLine* first = d;
            const std::uint32_t length = d->end;
            bool shortOfMemory = false;
            d = WrapForward(dc, d, maxWidth, &n, &shortOfMemory);
            rows += n;
            if (shortOfMemory) {
                if (outOfMemory) *outOfMemory = true;
                DropPlan(plan);
                continue;
            }
            PlanLine(dc, first, n, length, editorState.positionBuffer, nextMaxWidth);
            continue;
        }
        if (plan.head) DropPlan(plan);
        d = WrapForward(dc, d, maxWidth, &n, outOfMemory);
        rows += n;
    }
    plan.rows = rows;
    return rows;
}

void ForgetNarrowingPlan() {
    DropPlan(plan);
}

void BeginLoadWrap(std::int32_t maxWidth, std::int32_t nextMaxWidth) {
    ClearLoadWrap();
    if (maxWidth <= 0) return;
    loadWrap.active = true;
    loadWrap.width = maxWidth;
    loadWrap.nextWidth = nextMaxWidth > 0 && nextMaxWidth < maxWidth ? nextMaxWidth : 0;
    loadWrap.settings = CurrentSettings();
}

DisplayLine* WrapLoadedLine(ce::HDC dc, DisplayLine* row) {
    LoadWrap& w = loadWrap;
    if (!w.active || w.broken) return row;
    const std::uint32_t length = row->end;
    if (!(w.settings == CurrentSettings()) || EnsurePositionBuffer(length) != 0) {
        w.broken = true;
        return row;
    }
    const WCHAR* text = row->line->text;
    std::int32_t* e = editorState.positionBuffer;
    MeasurePositions(dc, text, length, e);
    // The rows WrapForward makes of the line at the relayout's width.
    std::size_t count = 0;
    for (std::uint32_t b = RowBreak(dc, text, 0, length, e, w.width); b < length;
         b = RowBreak(dc, text, b, length, e + b, w.width)) {
        if (!Grow(w.starts, count, w.startCapacity, 1)) {
            w.broken = true;
            return row;
        }
        w.starts[count++] = b;
    }
    std::uint32_t rows = static_cast<std::uint32_t>(count) + 1;
    w.rowsAtWidth += rows;
    bool failed = false;
    if (w.nextWidth)
        NarrowStarts(dc, text, length, e, w.starts, count, w.startCapacity, 0, &rows, w.nextWidth,
                     &failed);
    w.rowsAtNext += rows;
    DisplayLine* last = row;
    for (std::uint32_t i = 0; !failed && i + 1 < rows; ++i) {
        DisplayLine* next = NewDisplayLineAfter(last);
        if (!next) {
            failed = true;
            break;
        }
        next->line = row->line;
        next->start = last->end = w.starts[i];
        next->end = length;
        HideBlankAt(next);
        last = next;
    }
    if (failed) {
        // Back to the one row; the passes go the usual way.
        MergeDisplayLines(row);
        w.broken = true;
        return row;
    }
    return last;
}

void EndLoadWrap(DisplayLine* head) {
    LoadWrap& w = loadWrap;
    if (!head || !w.active) {
        // The load failed: its rows are gone.
        ClearLoadWrap();
        return;
    }
    w.active = false;
    ce::LocalFree(w.starts);
    w.starts = nullptr;
    w.startCapacity = 0;
    w.head = head;
    if (w.broken || !(w.settings == CurrentSettings())) SettleLoadWrap(head);
}

bool LoadWrapPending(const DisplayLine* head) {
    return loadWrap.head && loadWrap.head == head;
}

std::int64_t SettleLoadWrap(DisplayLine* head) {
    LoadWrap& w = loadWrap;
    if (!w.head || w.head != head) return -1;
    const bool widthDone = w.widthDone;
    const std::int32_t width = w.width;
    ClearLoadWrap();
    // The rows as the load found them, then as the relayout that came left them.
    std::uint32_t rows = UnwrapAll(head);
    if (widthDone) {
        EditorDC dc(nullptr);
        rows = 0;
        for (DisplayLine* d = head->next; d;) {
            std::uint32_t n;
            d = WrapForward(dc, d, width, &n);
            rows += n;
        }
    }
    return rows;
}

NarrowingPlanArmed::NarrowingPlanArmed() {
    ++planArmed;
}

NarrowingPlanArmed::~NarrowingPlanArmed() {
    --planArmed;
}

std::uint32_t FindWidestLine(DisplayLine* first, std::int32_t* index) {
    EditorDC dc(nullptr);
    std::uint32_t widest = 0;
    std::int32_t widestIndex = 0;
    std::int32_t i = 0;
    for (DisplayLine* d = first; d; d = d->next, ++i) {
        auto w =
            static_cast<std::uint32_t>(TextWidth(dc, d->line->text, d->start, d->end, nullptr));
        if (w <= widest) continue;
        widest = w;
        widestIndex = i;
        if (w > VeryLongLineWidth) WarnVeryLongLine();
    }
    if (index) *index = widestIndex;
    return widest;
}

int SetWordDelimiters(const WCHAR* chars, std::uint32_t count) {
    EditorState& s = editorState;
    bool all = true;
    bool space = false, tab = false;
    auto append = [&](WCHAR c) {
        if (s.wordDelimiterCount < MaxWordDelimiters)
            s.wordDelimiters[s.wordDelimiterCount++] = c;
        else
            all = false;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        space = space || chars[i] == u' ';
        tab = tab || chars[i] == u'\t';
        append(chars[i]);
    }
    if (space) append(HiddenSpace);
    if (tab) append(HiddenTab);
    return all ? 1 : 0;
}

} // namespace wf
