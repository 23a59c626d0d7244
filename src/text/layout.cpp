// Measuring with the tab and hidden-blank rules, finding row breaks, and wrapping RealLines.
#include "text/layout.h"

#include "platform/kernel.h"
#include "platform/win.h"
#include "text/editor_dc.h"
#include "text/growth.h"
#include "text/line_alloc.h"
#include "text/text_model.h"
#include "text/wrap_plan.h"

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
    if (end > start && EnsurePositionBuffer(end - start) == ErrNone) {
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

// A boundary between the halves of a surrogate pair moves after the pair: the second half is
// zero wide, and a half alone is another glyph of another width.
std::uint32_t AfterPair(const WCHAR* text, std::uint32_t k, std::uint32_t end) {
    return k > 0 && k < end && IsHighSurrogate(text[k - 1]) && IsLowSurrogate(text[k]) ? k + 1 : k;
}

} // namespace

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

namespace {

bool HasBlank(const WCHAR* text, std::uint32_t start, std::uint32_t end) {
    for (std::uint32_t k = start; k < end; ++k)
        if (IsBlank(text[k])) return true;
    return false;
}

} // namespace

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

namespace {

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
        if (EnsurePositionBuffer(to - from) != ErrNone) return false;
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
            if (capacity > UINT32_MAX || !ResizeArray(e.positionBuffer, capacity)) return false;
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

ErrorCode EnsurePositionBuffer(std::uint32_t n) {
    std::uint64_t need = static_cast<std::uint64_t>(n) + 1;
    if (editorState.positionBuffer && need <= editorState.positionBufferCapacity) return ErrNone;
    // Some headroom, so that a row growing by one character at a time does not reallocate
    // each time.
    std::uint64_t capacity = std::max<std::uint64_t>(need + need / 8, 256);
    ce::LocalFree(editorState.positionBuffer);
    editorState.positionBuffer = nullptr;
    editorState.positionBufferCapacity = 0;
    if (capacity > UINT32_MAX) return ErrNoMemory;
    void* p = ce::LocalAlloc(ce::LMEM_FIXED, capacity * sizeof(std::int32_t));
    if (!p) return ErrNoMemory;
    editorState.positionBuffer = static_cast<std::int32_t*>(p);
    editorState.positionBufferCapacity = static_cast<std::uint32_t>(capacity);
    return ErrNone;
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
    if (EnsurePositionBuffer(n) != ErrNone) {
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

std::uint32_t RewrapAll(DisplayLine* head, WidthChange change, std::int32_t maxWidth,
                        bool* outOfMemory) {
    if (const auto planned = TryWrapPlan(head, change, maxWidth, outOfMemory)) return *planned;
    if (change != WidthChange::Narrower && change != WidthChange::Wider) return 0;
    EditorDC dc(nullptr);
    std::uint32_t rows = 0;
    for (DisplayLine* d = head->next; d;) {
        std::uint32_t n;
        if (change == WidthChange::Wider) {
            d = ReflowBackward(dc, d, maxWidth, &n);
            ++rows;
        } else {
            d = WrapForward(dc, d, maxWidth, &n, outOfMemory);
            rows += n;
        }
    }
    return rows;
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
