// The paint handler and the painting of one row.
#include "text/render.h"

#include "platform/kernel.h"
#include "platform/win.h"
#include "text/editor_message.h"
#include "text/growth.h"
#include "text/layout.h"
#include "text/selection_span.h"
#include "text/text_model.h"

#include <algorithm>
#include <climits>

namespace wf {
namespace {

constexpr std::int64_t HScrollUnit = 4;
constexpr std::uint32_t SpecialsGrowth = 10;

// p[0] and p[1] form one surrogate pair.
bool IsSurrogatePair(const WCHAR* p) {
    return IsHighSurrogate(p[0]) && IsLowSurrogate(p[1]);
}
constexpr std::uint32_t SelectionMarks = 2;
// Rows longer than this that are not the caret's are measured only as far as they show, when
// they start inside the painted rectangle.
constexpr std::uint32_t LongRowUnits = 1024;

int Clamp32(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Fills [x0, x1) x [y0, y1) with the background pen and brush selected into dc.
void FillBackground(ce::HDC dc, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                    std::int64_t y1) {
    if (x0 >= x1 || y0 >= y1) return;
    ce::Rectangle(dc, Clamp32(x0), Clamp32(y0), Clamp32(x1), Clamp32(y1));
}

bool GrowSegments(DrawSegment** segments, std::uint32_t* capacity, std::uint32_t by) {
    const std::uint64_t wanted = std::uint64_t{*capacity} + by;
    if (wanted > UINT32_MAX / sizeof(DrawSegment) || !ResizeArray(*segments, wanted)) return false;
    *capacity = static_cast<std::uint32_t>(wanted);
    return true;
}

// Puts seg before every segment whose offset is not smaller: at one offset a selection start
// precedes a selection end, and both precede a tab.
void InsertSegment(DrawSegment* segments, std::uint32_t* count, DrawSegment seg) {
    std::uint32_t i = 0;
    while (i < *count && segments[i].offset < seg.offset)
        ++i;
    std::copy_backward(segments + i, segments + *count, segments + *count + 1);
    segments[i] = seg;
    ++*count;
}

// Draws the rows that meet the paint rectangle and clears what lies below them.
ErrorCode PaintRows(ce::HDC dc, Document* d, const ce::RECT& paint) {
    const std::int64_t h = editorState.lineHeight;
    std::int64_t y = paint.top;
    std::int64_t bottom = paint.bottom;
    ErrorCode error = ErrNone;
    if (h > 0) {
        const std::int64_t skip = paint.top / h;
        const DisplayLine* dl = d->top.line;
        std::uint32_t r = d->top.lineIndex;
        for (std::int64_t k = 0; k < skip && dl; ++k, ++r)
            dl = dl->next;
        y = paint.top - paint.top % h;
        if (bottom % h != 0) bottom += h - bottom % h;
        // The partly visible row below the last full one is painted too.
        std::int64_t rows = std::min<std::int64_t>(
            (bottom - y) / h, static_cast<std::int64_t>(d->visibleLineCount) - skip + 1);
        std::uint32_t hint = d->top.line->start;
        for (; rows > 0 && dl; --rows, dl = dl->next, ++r, y += h) {
            if (PaintRow(dc, d, &d->caret, dl, r, &d->selection, paint.left, Clamp32(y),
                         paint.right - paint.left, &hint) != ErrNone) {
                // Short of memory: the text stays as it is and the rest is background.
                error = ErrNoMemory;
                break;
            }
        }
    }
    FillBackground(dc, paint.left, y, paint.right, bottom);
    return error;
}

} // namespace

ErrorCode CollectSpecials(DrawSegment** segments, std::uint32_t* capacity, const WCHAR* text,
                          std::uint32_t from, std::uint32_t to, std::uint32_t* found) {
    std::uint32_t count = 0;
    for (std::uint32_t k = from; k < to; ++k) {
        if (text[k] != u'\t' && !IsHiddenBlank(text[k])) continue;
        if (count == *capacity && !GrowSegments(segments, capacity, SpecialsGrowth)) {
            ce::LocalFree(*segments);
            *segments = nullptr;
            *capacity = 0;
            *found = 0;
            return ErrNoMemory;
        }
        (*segments)[count++] = DrawSegment{k, SegmentSpecial};
    }
    *found = count;
    return ErrNone;
}

ErrorCode PaintRow(ce::HDC dc, Document* d, const TextPosition* c, const DisplayLine* dl,
                   std::uint32_t r, const Selection* s, std::int32_t left, std::int32_t y,
                   std::int32_t width, std::uint32_t* hint) {
    const WCHAR* text = dl->line->text;
    const std::uint32_t n = dl->end - dl->start;
    const std::int64_t h = editorState.lineHeight;
    const std::int64_t right = static_cast<std::int64_t>(left) + width;
    const std::int64_t textStart = editorState.leftIndent - HScrollUnit * d->hScrollPos;
    std::int64_t from = left - textStart; // the paint rectangle's left edge in row coordinates
    if (from < 0) {
        FillBackground(dc, left, y, textStart, y + h);
        from = 0;
    }
    const std::int32_t* pos = c->positions;
    // A long row that starts in the rectangle is measured only as far as it shows; `shown` then
    // ends the characters drawn (the last ones past the window's edge, which clips them).
    std::uint32_t shown = 0;
    if (dl != c->at.line || !pos || c->positionsCapacity < n + 1) {
        std::uint32_t measured = n;
        if (from == 0 && n > LongRowUnits) {
            const std::int64_t reach = d->clientWidth - textStart;
            for (measured = LongRowUnits;; measured = static_cast<std::uint32_t>(
                                               std::min<std::uint64_t>(n, measured * 2ull))) {
                // Past the first unit that crosses the window's edge by two, a pair kept whole.
                auto k = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, measured + 2ull));
                if (k < n && IsHighSurrogate(text[dl->start + k - 1])) ++k;
                if (EnsurePositionBuffer(k) != ErrNone) return ErrNoMemory;
                MeasurePositions(dc, text + dl->start, k, editorState.positionBuffer);
                if (k == n || editorState.positionBuffer[measured] > reach) {
                    measured = k;
                    break;
                }
            }
            shown = dl->start + measured;
        } else {
            if (EnsurePositionBuffer(n) != ErrNone) return ErrNoMemory;
            MeasurePositions(dc, text + dl->start, n, editorState.positionBuffer);
        }
        pos = editorState.positionBuffer;
    }

    // m: the first character not wholly left of the rectangle; u: one past the last one that
    // reaches into the window, the one cut by the right edge included.
    std::int32_t w = 0;
    std::uint32_t m = FitChars(dc, text, dl->start, dl->end, *hint, Clamp32(from), pos, &w);
    // The second unit of a surrogate pair is zero wide: a rectangle that begins at it begins
    // with the pair, which is drawn whole (drawn alone, either half is another glyph).
    if (m > dl->start && m < dl->end && IsSurrogatePair(text + m - 1)) {
        --m;
        w = pos[m - dl->start] - pos[0];
    }
    *hint = m;
    if (m == dl->end) {
        FillBackground(dc, left, y, right, y + h);
        return ErrNone;
    }
    const std::int32_t* fromM = pos + (m - dl->start);
    std::int64_t x = textStart + w;
    std::uint32_t u = shown;
    if (shown == 0) {
        u = FitChars(dc, text, m, dl->end, m, Clamp32(d->clientWidth - x), fromM, nullptr);
        if (u < dl->end && text[u] != u'\r' && text[u] != u'\n' && text[u] != 0) ++u;
        if (u < dl->end && u > m && IsSurrogatePair(text + u - 1)) ++u;
    }

    std::uint32_t count = 0;
    if (CollectSpecials(&d->segments, &d->segmentsCapacity, text, m, u, &count) != ErrNone)
        return ErrNoMemory;
    const LinePosition row{const_cast<DisplayLine*>(dl), r, 0};
    std::uint32_t a = 0, b = 0;
    if (SelectionSpanInLine(s, &row, m, u, &a, &b)) {
        if (d->segmentsCapacity - count < SelectionMarks &&
            !GrowSegments(&d->segments, &d->segmentsCapacity, SelectionMarks))
            return ErrNoMemory;
        InsertSegment(d->segments, &count, DrawSegment{b, SegmentSelectionEnd});
        InsertSegment(d->segments, &count, DrawSegment{a, SegmentSelectionStart});
    }

    const ce::COLORREF normalText =
        dl->line == c->at.line->line ? editorState.caretLineTextColor : editorState.textColor;
    ce::SetTextColor(dc, normalText);
    ce::SetBkColor(dc, editorState.backgroundColor);
    auto draw = [&](std::uint32_t p, std::uint32_t e) {
        // A selection mark inside a surrogate pair: the pair is drawn whole with the piece
        // that holds its first half (the second half is zero wide in the row's edges), since
        // either half drawn alone is a glyph of its own.
        const std::uint32_t from =
            p > dl->start && p < e && IsSurrogatePair(text + p - 1) ? p + 1 : p;
        const std::uint32_t to =
            e > from && e < dl->end && IsSurrogatePair(text + e - 1) ? e + 1 : e;
        ce::ExtTextOutW(dc, Clamp32(x), y, 0, nullptr, text + from, to - from, nullptr);
        x += pos[e - dl->start] - pos[p - dl->start];
    };
    std::uint32_t p = m;
    for (std::uint32_t i = 0; i < count; ++i) {
        const DrawSegment seg = d->segments[i];
        if (p < seg.offset) draw(p, seg.offset);
        switch (seg.kind) {
        case SegmentSpecial:
            // Tabs are drawn as tabSize spaces so that a selected tab shows selected; hidden
            // blanks draw nothing.
            if (text[seg.offset] == u'\t' && editorState.tabSize != 0) {
                for (std::int32_t k = 0; k < editorState.tabSize; ++k) {
                    ce::ExtTextOutW(dc, Clamp32(x), y, 0, nullptr, u" ", 1, nullptr);
                    x += editorState.spaceWidth;
                }
            }
            p = seg.offset + 1;
            break;
        case SegmentSelectionStart:
            ce::SetTextColor(dc, editorState.selectedTextColor);
            ce::SetBkColor(dc, editorState.selectionColor);
            p = seg.offset;
            break;
        default:
            ce::SetTextColor(dc, normalText);
            ce::SetBkColor(dc, editorState.backgroundColor);
            p = seg.offset;
            break;
        }
    }
    if (p < u) draw(p, u);
    if (x < right) FillBackground(dc, x, y, right, y + h);
    return ErrNone;
}

void PaintEditor(Document* d) {
    const ce::HWND window = editorState.window;
    if (editorState.partialRepaint == PartialRepaintUsed)
        editorState.partialRepaint = PartialRepaintArmed;
    ErrorCode error = ErrNone;
    ce::HPEN pen = ce::CreatePen(ce::PS_SOLID, 1, editorState.backgroundColor);
    ce::HBRUSH brush = pen ? ce::CreateSolidBrush(editorState.backgroundColor) : nullptr;
    if (!pen || !brush) {
        if (pen) ce::DeleteObject(pen);
        error = pen ? ErrCreateBrush : ErrCreatePen;
        // Nothing can be painted: the area is given up rather than asked for again and again.
        ce::ValidateRect(window, nullptr);
    } else {
        ce::PAINTSTRUCT ps{};
        ce::HDC dc = ce::BeginPaint(window, &ps);
        if (dc) {
            ce::HGDIOBJ oldFont =
                editorState.font ? ce::SelectObject(dc, editorState.font) : nullptr;
            ce::HGDIOBJ oldPen = ce::SelectObject(dc, pen);
            ce::HGDIOBJ oldBrush = ce::SelectObject(dc, brush);
            ce::SetBkMode(dc, ce::OPAQUE);
            error = PaintRows(dc, d, ps.rcPaint);
            ce::SelectObject(dc, oldBrush);
            ce::SelectObject(dc, oldPen);
            if (oldFont) ce::SelectObject(dc, oldFont);
        }
        ce::EndPaint(window, &ps);
        ce::DeleteObject(brush);
        ce::DeleteObject(pen);
    }
    if (error == ErrNone) {
        editorState.paintFailureShown = 0;
    } else if (!editorState.paintFailureShown) {
        // Set before the box: its own message loop may paint the editor again meanwhile.
        editorState.paintFailureShown = 1;
        ShowEditorError(error);
    }
}

} // namespace wf
