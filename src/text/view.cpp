// Caret placement, scrolling, scroll-bar arithmetic, and relayout on size and wrap changes.
#include "text/view.h"

#include "platform/kernel.h"
#include "platform/win.h"
#include "text/growth.h"
#include "text/layout.h"
#include "text/text_model.h"
#include "text/wrap_plan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wf {
namespace {

constexpr std::int32_t HScrollUnit = 4; // pixels per horizontal scroll step
constexpr std::uint32_t VScrollUnitsWanted = 10000;
constexpr std::int32_t HScrollUnitsWanted = 20000;

// The places that must survive a relayout: the first visible row, the caret, and the two ends
// of an active Selection, each rewound to the first row of its RealLine.
struct ViewAnchors {
    OffsetAnchor anchors[4];
    int count = 0;
};

ViewAnchors RewindViewAnchors(Document* d) {
    ViewAnchors v;
    v.anchors[v.count++] = OffsetAnchor{&d->top, d->top.line->start, 0};
    v.anchors[v.count++] = OffsetAnchor{&d->caret.at, d->caret.offset, 0};
    if (d->selection.active) {
        v.anchors[v.count++] = OffsetAnchor{&d->selection.anchor, d->selection.anchorOffset, 0};
        v.anchors[v.count++] = OffsetAnchor{&d->selection.extent, d->selection.extentOffset, 0};
    }
    for (int i = 0; i < v.count; ++i)
        RewindToRealLineStart(&v.anchors[i]);
    return v;
}

// Finds each anchor's row again and recounts its index, in one walk over the rows.
void RelocateViewAnchors(Document* d, ViewAnchors& v) {
    for (int i = 0; i < v.count; ++i)
        LocateOffset(&v.anchors[i]);
    int left = v.count;
    std::uint32_t index = 0;
    for (DisplayLine* dl = d->displayHead->next; dl && left > 0; dl = dl->next, ++index) {
        for (int i = 0; i < v.count; ++i) {
            if (v.anchors[i].target->line != dl) continue;
            v.anchors[i].target->lineIndex = index;
            --left;
        }
    }
    // Ends on either side of a row seam select nothing; once the seam is gone they are one
    // place, and a Selection of nothing is none.
    Selection& s = d->selection;
    if (s.active && s.anchor.line == s.extent.line && s.anchorOffset == s.extentOffset)
        s.active = 0;
}

void SetScrollBar(int bar, int maxPos, ce::UINT page, int pos, ce::UINT mask) {
    ce::SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = mask;
    si.nMin = 0;
    si.nMax = maxPos;
    si.nPage = page;
    si.nPos = pos;
    ce::SetScrollInfo(editorState.window, bar, &si, ce::TRUE);
}

void Relayout(Document* d, std::int32_t oldWidth, std::int32_t newWidth) {
    if (newWidth == oldWidth) return;
    ViewAnchors v = RewindViewAnchors(d);
    const WidthChange change = newWidth < oldWidth ? WidthChange::Narrower : WidthChange::Wider;
    // More rows than fit (a narrowing pass only adds rows) show the vertical scroll bar.
    const std::int32_t maxWidth = newWidth - editorState.leftIndent;
    if (change == WidthChange::Narrower && d->displayLineCount > d->visibleLineCount)
        PlanNarrowing(d->displayHead, maxWidth, WrapWidthWithVerticalBar(newWidth));
    d->displayLineCount = RewrapAll(d->displayHead, change, maxWidth);
    RelocateViewAnchors(d, v);
}

} // namespace

std::int32_t WrapWidthWithVerticalBar(std::int32_t width) {
    if (!(ce::GetWindowLongW(editorState.window, ce::GWL_STYLE) & ce::WS_VSCROLL)) return 0;
    // The editor window has no frame: a client area narrower than the window by the bar's
    // width has the bar already.
    const int bar = ce::GetSystemMetrics(ce::SM_CXVSCROLL);
    ce::RECT window{}, client{};
    if (!ce::GetWindowRect(editorState.window, &window) ||
        !ce::GetClientRect(editorState.window, &client))
        return 0;
    if ((window.right - window.left) - (client.right - client.left) >= bar) return 0;
    return std::max(0, width - bar - editorState.leftIndent);
}

void PlaceCaret(Document* d, TextPosition* c, const LinePosition* t) {
    if (!(c->flags & CaretExists)) return;
    std::int64_t x = static_cast<std::int64_t>(c->x) + editorState.leftIndent;
    std::int64_t scrolled = static_cast<std::int64_t>(HScrollUnit) * d->hScrollPos;
    bool inView = c->at.lineIndex >= t->lineIndex &&
                  c->at.lineIndex - t->lineIndex < d->visibleLineCount && scrolled <= x &&
                  x <= scrolled + d->clientWidth;
    if (inView) {
        c->flags |= CaretInView;
        c->screenY = static_cast<std::int32_t>((c->at.lineIndex - t->lineIndex) *
                                               static_cast<std::int64_t>(editorState.lineHeight));
        c->screenX = static_cast<std::int32_t>(x - scrolled);
        ce::SetCaretPos(c->screenX, c->screenY);
    } else {
        c->flags &= static_cast<std::uint8_t>(~CaretInView);
        ce::SetCaretPos(-10, 0);
    }
}

namespace {

// The caret's row as it was last measured while a size change lays the text out. Nothing
// edits the text meanwhile, and a relayout that leaves a row with the same RealLine, buffer and
// bounds leaves it the same characters, hidden blanks included: the size handler, the scroll bar
// it shows and the size change that brings measure such a row only once. Forgotten when the size
// handler ends or calls out.
struct MeasuredRow {
    const TextPosition* caret = nullptr;
    const DisplayLine* row = nullptr;
    const RealLine* line = nullptr;
    const WCHAR* text = nullptr;
    const std::int32_t* positions = nullptr;
    std::uint32_t start = 0, end = 0;
    std::int32_t width = 0;

    bool Matches(const TextPosition* c) const {
        const DisplayLine* dl = c->at.line;
        return caret == c && row == dl && line == dl->line && text == dl->line->text &&
               positions == c->positions && start == dl->start && end == dl->end;
    }
};
int layoutOnlyDepth = 0;
MeasuredRow measuredInLayout;

// While alive, only the layout changes: the caret's row is measured once while it stays the
// same row.
class LayoutOnlyScope {
public:
    LayoutOnlyScope() { ++layoutOnlyDepth; }
    ~LayoutOnlyScope() {
        --layoutOnlyDepth;
        measuredInLayout = {};
    }
    LayoutOnlyScope(const LayoutOnlyScope&) = delete;
    LayoutOnlyScope& operator=(const LayoutOnlyScope&) = delete;
};

} // namespace

namespace {

// p[k + 1] = p[k] + by for k from `to` down to `from` (moving the edges one place right).
void ShiftEdgesRight(std::int32_t* p, std::uint32_t from, std::uint32_t to, std::int32_t by) {
    std::uint32_t k = to + 1;
#if defined(__SSE2__)
    const __m128i add = _mm_set1_epi32(by);
    // Four at a time from the end; each store lands above every load still to come.
    while (k >= from + 4) {
        k -= 4;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k + 1), _mm_add_epi32(v, add));
    }
#endif
    while (k > from) {
        --k;
        p[k + 1] = p[k] + by;
    }
}

// p[k] = p[k + 1] - by for k from `from` up to `to` (moving the edges one place left).
void ShiftEdgesLeft(std::int32_t* p, std::uint32_t from, std::uint32_t to, std::int32_t by) {
    std::uint32_t k = from;
#if defined(__SSE2__)
    const __m128i sub = _mm_set1_epi32(by);
    // Four at a time from the start; each store lands below every load still to come.
    for (; k + 4 <= to + 1; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), _mm_sub_epi32(v, sub));
    }
#endif
    for (; k <= to; ++k)
        p[k] = p[k + 1] - by;
}

// p[k] = p[from + k] - base for k from 0 to count: the edges of a run that starts at edge `from`
// moved to the start of the array.
void MoveEdgesDown(std::int32_t* p, std::uint32_t from, std::uint32_t count, std::int32_t base) {
    if (from == 0 && base == 0) return;
    std::uint32_t k = 0;
#if defined(__SSE2__)
    const __m128i sub = _mm_set1_epi32(base);
    for (; k + 4 <= count + 1; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), _mm_sub_epi32(v, sub));
    }
#endif
    for (; k <= count; ++k)
        p[k] = p[from + k] - base;
}

// Edges offered for a row before the caret comes to it: the caret's positions from `from` on,
// less `base`, are that row's. Taken or dropped by the next measure of the caret's row.
struct OfferedRow {
    const DisplayLine* row = nullptr;
    const RealLine* line = nullptr;
    const WCHAR* text = nullptr;
    const std::int32_t* positions = nullptr;
    std::uint32_t start = 0, end = 0, from = 0;
    std::int32_t base = 0;
};
OfferedRow offered;

// The capacity of the caret's edges for a row of n characters: room for a few more, so that
// typing does not reallocate every time.
std::uint64_t RoomForEdges(std::uint32_t n) {
    return (static_cast<std::uint64_t>(n) + 1 + 31) / 32 * 32;
}

} // namespace

const std::int32_t* CaretPositions(const TextPosition* c) {
    const DisplayLine* dl = c->at.line;
    if (!c->positions || c->positionsCapacity < dl->end - dl->start + 1) return nullptr;
    return c->positions;
}

void MeasureCaretLine(TextPosition* c) {
    DisplayLine* dl = c->at.line;
    std::uint32_t n = dl->end - dl->start;
    c->realLineLength = RealLineLength(dl);
    if (layoutOnlyDepth > 0 && measuredInLayout.Matches(c)) {
        c->lineWidth = measuredInLayout.width;
        return;
    }
    const OfferedRow o = offered;
    offered = {};
    if (o.row == dl && o.line == dl->line && o.text == dl->line->text && o.start == dl->start &&
        o.end == dl->end && o.positions == c->positions &&
        c->positionsCapacity >= static_cast<std::uint64_t>(o.from) + n + 1) {
        MoveEdgesDown(c->positions, o.from, n, o.base);
        c->lineWidth = c->positions[n];
        return;
    }
    if (!c->positions || c->positionsCapacity < n + 1) {
        const std::uint64_t capacity = RoomForEdges(n);
        if (capacity > UINT32_MAX || !ResizeArray(c->positions, capacity)) {
            c->lineWidth = TextWidth(nullptr, dl->line->text, dl->start, dl->end, nullptr);
            return;
        }
        c->positionsCapacity = static_cast<std::uint32_t>(capacity);
    }
    c->lineWidth = MeasurePositions(nullptr, dl->line->text + dl->start, n, c->positions);
    if (layoutOnlyDepth > 0)
        measuredInLayout = {c,         dl,      dl->line,    dl->line->text, c->positions,
                            dl->start, dl->end, c->lineWidth};
}

void UpdateCaretEdgesAfterInsert(TextPosition* c, std::uint32_t offset) {
    const DisplayLine* dl = c->at.line;
    const WCHAR* text = dl->line->text;
    const std::uint32_t n = dl->end - dl->start; // the row's length with the new character
    const std::uint32_t i = offset - dl->start;
    // A first half may join the unit after it; a unit after a first half joins or parts them.
    if (layoutOnlyDepth > 0 || !c->positions || c->positionsCapacity < n || n == 0 ||
        IsHighSurrogate(text[offset]) || (offset > dl->start && IsHighSurrogate(text[offset - 1])))
        return MeasureCaretLine(c);
    const std::int32_t w = TextWidth(nullptr, text, offset, offset + 1, nullptr);
    if (w < 0 || static_cast<std::int64_t>(c->positions[n - 1]) + w > INT32_MAX)
        return MeasureCaretLine(c);
    if (c->positionsCapacity < n + 1) {
        // The edges so far are kept.
        const std::uint64_t capacity = RoomForEdges(n);
        if (capacity > UINT32_MAX || !ResizeArray(c->positions, capacity))
            return MeasureCaretLine(c);
        c->positionsCapacity = static_cast<std::uint32_t>(capacity);
    }
    offered = {};
    ShiftEdgesRight(c->positions, i, n - 1, w);
    c->lineWidth = c->positions[n];
    c->realLineLength = RealLineLength(dl);
}

void UpdateCaretEdgesAfterRemove(TextPosition* c, std::uint32_t offset, std::int32_t width) {
    const DisplayLine* dl = c->at.line;
    const std::uint32_t n = dl->end - dl->start; // the row's length without the character
    const std::uint32_t i = offset - dl->start;
    // The units on either side of the removed one may now be the halves of one character.
    const WCHAR* text = dl->line->text;
    if (layoutOnlyDepth > 0 || !c->positions || c->positionsCapacity < n + 2 ||
        (offset > dl->start && IsHighSurrogate(text[offset - 1])) ||
        (offset < dl->end && IsLowSurrogate(text[offset])))
        return MeasureCaretLine(c);
    offered = {};
    ShiftEdgesLeft(c->positions, i + 1, n, width);
    c->lineWidth = c->positions[n];
    c->realLineLength = RealLineLength(dl);
}

void OfferCaretEdges(const TextPosition* c, const DisplayLine* row, std::uint32_t from) {
    offered = {row,      row->line, row->line->text,   c->positions, row->start,
               row->end, from,      c->positions[from]};
}

void DropOfferedCaretEdges() {
    offered = {};
}

std::int32_t UpdateCaretX(Document*, TextPosition* c) {
    MeasureCaretLine(c);
    const DisplayLine* dl = c->at.line;
    std::uint32_t offset = std::clamp(c->offset, dl->start, dl->end);
    c->x = c->preferredX = TextWidth(nullptr, dl->line->text, dl->start, offset, CaretPositions(c));
    return c->x;
}

namespace {

// Moves the top row to target (capped at the last row) and the scroll bar with it; returns the
// rows moved. Nothing is painted.
std::int32_t MoveTop(Document* d, LinePosition* t, std::uint32_t target) {
    if (d->displayLineCount > 0) target = std::min(target, d->displayLineCount - 1);
    std::int32_t scrolled = static_cast<std::int32_t>(target - t->lineIndex);
    while (t->lineIndex < target && t->line->next) {
        DisplayLine* next = t->line->next;
        if (next->line != t->line->line) ++t->realLineIndex;
        t->line = next;
        ++t->lineIndex;
    }
    while (t->lineIndex > target && t->line->prev && t->line->prev->line) {
        DisplayLine* prev = t->line->prev;
        if (prev->line != t->line->line) --t->realLineIndex;
        t->line = prev;
        --t->lineIndex;
    }
    d->vScrollPos = t->lineIndex / std::max<std::uint32_t>(d->vScrollScale, 1);
    SetScrollBar(ce::SB_VERT, 0, 0, static_cast<int>(d->vScrollPos), ce::SIF_POS);
    return scrolled;
}

// The top row that brings the caret's row into view: the caret's row when it is above the view,
// the row that makes it the last full row when it is below, else the top row as it is.
std::uint32_t CaretViewTarget(const Document* d, const TextPosition* c, const LinePosition* t) {
    std::uint32_t line = c->at.lineIndex;
    // With no full row visible the caret's row still becomes the top one.
    std::uint32_t visible = std::max<std::uint32_t>(d->visibleLineCount, 1);
    if (line < t->lineIndex) return line;
    if (line - t->lineIndex >= visible) return line - visible + 1;
    return t->lineIndex;
}

} // namespace

std::int32_t ScrollToLine(Document* d, TextPosition* c, LinePosition* t, std::uint32_t target) {
    if (target == t->lineIndex) return 0;
    const std::int32_t scrolled = MoveTop(d, t, target);
    PlaceCaret(d, c, t);
    ce::InvalidateRect(editorState.window, nullptr, ce::FALSE);
    ce::UpdateWindow(editorState.window);
    return scrolled;
}

std::int32_t ScrollTargetX(Document* d, const DisplayLine* dl, std::uint32_t offset,
                           const std::int32_t* positions) {
    std::int64_t x = static_cast<std::int64_t>(
                         TextWidth(nullptr, dl->line->text, dl->start, offset, positions)) +
                     editorState.leftIndent;
    std::int64_t scrolled = static_cast<std::int64_t>(HScrollUnit) * d->hScrollPos;
    if (x > scrolled + d->clientWidth)
        return static_cast<std::int32_t>((x - d->clientWidth) / HScrollUnit + 1);
    if (x < scrolled) return static_cast<std::int32_t>(x / HScrollUnit);
    return d->hScrollPos;
}

void ScrollHorizontally(Document* d, TextPosition* c, LinePosition* t, std::int32_t n) {
    n = std::min(std::max(n, 0), d->hScrollMax);
    std::int32_t old = d->hScrollPos;
    if (n == old) return;
    d->hScrollPos = n;
    ce::ScrollWindowEx(editorState.window, HScrollUnit * (old - n), 0, nullptr, nullptr, nullptr,
                       nullptr, ce::SW_INVALIDATE);
    SetScrollBar(ce::SB_HORZ, 0, 0, n / std::max<std::int32_t>(d->hScrollScale, 1), ce::SIF_POS);
    PlaceCaret(d, c, t);
    ce::UpdateWindow(editorState.window);
}

std::int32_t UpdateScrollBars(Document* d, TextPosition* c, LinePosition* t) {
    std::uint32_t rows = d->displayLineCount;
    std::uint32_t visible = d->visibleLineCount;
    // Above 9,999 rows a scroll unit covers several rows, keeping the range near 10,000.
    std::uint32_t scale = (rows > visible ? rows : 0) / VScrollUnitsWanted + 1;
    scale = std::min<std::uint32_t>(scale, UINT16_MAX);
    d->vScrollScale = static_cast<std::uint16_t>(scale);
    d->vScrollMax = rows > visible ? (rows - visible + scale - 1) / scale : 0;
    d->vScrollPos = std::min(t->lineIndex / scale, d->vScrollMax);
    int maxPos = rows == 0 ? 0 : static_cast<int>((rows - 1) / scale + (rows % scale != 0 ? 1 : 0));
    SetScrollBar(ce::SB_VERT, maxPos, (visible + scale - 1) / scale,
                 static_cast<int>(d->vScrollPos), ce::SIF_RANGE | ce::SIF_PAGE | ce::SIF_POS);

    std::int32_t scrolled = 0;
    if (d->vScrollMax == 0)
        scrolled = ScrollToLine(d, c, t, 0);
    else if (t->lineIndex > rows - visible + 1)
        scrolled = ScrollToLine(d, c, t, rows - visible + 1);

    if (d->wordWrap) {
        d->hScrollPos = 0;
        d->hScrollMax = 0;
        SetScrollBar(ce::SB_HORZ, 0, 0, 0, ce::SIF_RANGE | ce::SIF_POS);
        return scrolled;
    }
    std::int64_t w = static_cast<std::int64_t>(d->widestWidth) + editorState.leftIndent;
    if (w > d->clientWidth) {
        d->hScrollMax = static_cast<std::int32_t>(
            std::min<std::int64_t>((w - d->clientWidth) / HScrollUnit + 1, INT32_MAX));
    } else {
        d->hScrollMax = 0;
        w = 0;
    }
    std::int32_t hScale = d->hScrollMax / HScrollUnitsWanted + 1;
    d->hScrollScale = static_cast<std::uint16_t>(std::min<std::int32_t>(hScale, UINT16_MAX));
    hScale = d->hScrollScale;
    if (d->hScrollPos > d->hScrollMax) {
        d->hScrollPos = d->hScrollMax;
        // The rows now begin elsewhere; a scroll above may already have painted them at the old
        // position.
        ce::InvalidateRect(editorState.window, nullptr, ce::FALSE);
    }
    SetScrollBar(ce::SB_HORZ,
                 static_cast<int>(w / HScrollUnit / hScale + (w % hScale != 0 ? 1 : 0)),
                 static_cast<ce::UINT>(std::max(d->clientWidth / HScrollUnit / hScale, 0)),
                 d->hScrollPos / hScale, ce::SIF_RANGE | ce::SIF_PAGE | ce::SIF_POS);
    return scrolled;
}

void EnsureCaretVisible(Document* d, TextPosition* c, LinePosition* t) {
    PlaceCaret(d, c, t);
    if (c->flags & CaretInView) return;
    ScrollToLine(d, c, t, CaretViewTarget(d, c, t));
    ScrollHorizontally(d, c, t, ScrollTargetX(d, c->at.line, c->offset, CaretPositions(c)));
    PlaceCaret(d, c, t);
}

void RevealCaret(Document* d, TextPosition* c, LinePosition* t) {
    PlaceCaret(d, c, t);
    if (c->flags & CaretInView) return;
    const std::uint32_t target = CaretViewTarget(d, c, t);
    const std::uint32_t top = t->lineIndex;
    const std::uint32_t distance = target > top ? target - top : top - target;
    if (distance >= d->visibleLineCount) {
        EnsureCaretVisible(d, c, t);
        return;
    }
    // Typing on a row that wrapped below the view brings the caret back one row at a time: the
    // rows still shown move with the window contents, and only those uncovered are painted.
    const std::int32_t moved = MoveTop(d, t, target);
    if (moved != 0)
        ce::ScrollWindowEx(
            editorState.window, 0,
            static_cast<int>(-moved * static_cast<std::int64_t>(editorState.lineHeight)), nullptr,
            nullptr, nullptr, nullptr, ce::SW_INVALIDATE);
    PlaceCaret(d, c, t);
    ce::UpdateWindow(editorState.window);
    ScrollHorizontally(d, c, t, ScrollTargetX(d, c->at.line, c->offset, CaretPositions(c)));
    PlaceCaret(d, c, t);
}

void InvalidateRealLine(Document* d, const LinePosition* t, const LinePosition* p) {
    if (editorState.caretLineTextColor == editorState.textColor) return;
    std::int64_t first = p->lineIndex, last = p->lineIndex;
    for (const DisplayLine* dl = p->line; IsContinuation(dl); dl = dl->prev)
        --first;
    for (const DisplayLine* dl = p->line; dl->next && dl->next->line == dl->line; dl = dl->next)
        ++last;
    std::int64_t top = t->lineIndex;
    if (first > top + d->visibleLineCount || last < top) return;
    std::int64_t h = editorState.lineHeight;
    ce::RECT r{};
    r.left = 0;
    r.right = d->clientWidth;
    r.top = static_cast<ce::LONG>(first > top ? (first - top) * h : 0);
    r.bottom = static_cast<ce::LONG>(std::min<std::int64_t>((last - top + 1) * h, d->clientHeight));
    ce::InvalidateRect(editorState.window, &r, ce::FALSE);
    ce::UpdateWindow(editorState.window);
}

void HandleSize(Document* d, std::int32_t width, std::int32_t height, CaretMovedFn caretMoved) {
    std::int32_t oldWidth = d->clientWidth, oldHeight = d->clientHeight;
    d->clientWidth = width;
    d->clientHeight = height;
    d->visibleLineCount =
        editorState.lineHeight > 0 && height > 0 ? height / editorState.lineHeight : 0;
    bool validate = false;
    if (editorState.partialRepaint == PartialRepaintArmed) {
        editorState.partialRepaint = PartialRepaintUsed;
        validate = true;
    }
    {
        LayoutOnlyScope layoutOnly;
        if (d->wordWrap) Relayout(d, oldWidth, width);
        // A relayout never moves the caret in the text. On a hidden blank that now begins a row it
        // stands at the end of the row before, the same place, and not after the blank.
        TextPosition* c = &d->caret;
        if (editorState.hideSpaceSymbols && IsContinuation(c->at.line) &&
            c->offset == c->at.line->start && IsHiddenBlank(c->at.line->line->text[c->offset])) {
            c->at.line = c->at.line->prev;
            --c->at.lineIndex;
        }
        // A scroll below paints at once, and the caret's row is drawn from the caret's edges: they
        // must already be those of the row as the relayout left it.
        MeasureCaretLine(&d->caret);
        // Showing the vertical scroll bar resizes the window at once; the relayout that brings
        // takes what the relayout above planned for it. The plan is for this size change only.
        UpdateScrollBars(d, &d->caret, &d->top);
        if (WrapPlanAhead(d->displayHead)) {
            // Rows a load laid out for a narrowing that did not come get the relayout's layout.
            ViewAnchors v = RewindViewAnchors(d);
            d->displayLineCount = *DropWrapPlan(d->displayHead);
            RelocateViewAnchors(d, v);
        }
        DropWrapPlan(d->displayHead);
        UpdateCaretX(d, &d->caret);
        PlaceCaret(d, &d->caret, &d->top);
        if (validate) {
            ce::RECT r{0, 0, std::min(oldWidth, width), std::min(oldHeight, height)};
            ce::ValidateRect(editorState.window, &r);
        }
    }
    if (caretMoved) caretMoved(d, &d->caret, &d->top, MovedRight);
}

void HandleSetFocus(Document* d) {
    ce::CreateCaret(editorState.window, nullptr, editorState.caretWidth, editorState.lineHeight);
    ce::ShowCaret(editorState.window);
    d->caret.flags |= CaretExists;
    PlaceCaret(d, &d->caret, &d->top);
}

void HandleKillFocus(Document* d) {
    ce::HideCaret(editorState.window);
    ce::DestroyCaret();
    d->caret.flags &= static_cast<std::uint8_t>(~(CaretExists | CaretInView));
}

void ForceCompleteRewrap(Document* d, CaretMovedFn caretMoved) {
    std::int32_t width = d->clientWidth;
    d->clientWidth = width + 1;
    HandleSize(d, width, d->clientHeight, caretMoved);
}

void WordWrapOn(Document* d, CaretMovedFn caretMoved) {
    if (d->wordWrap) return;
    d->wordWrap = 1;
    d->hScrollPos = 0;
    d->hScrollMax = 0;
    ForceCompleteRewrap(d, caretMoved);
}

void WordWrapOff(Document* d) {
    if (!d->wordWrap) return;
    d->wordWrap = 0;
    ViewAnchors v = RewindViewAnchors(d);
    d->displayLineCount = UnwrapAll(d->displayHead);
    RelocateViewAnchors(d, v);
    d->widestWidth = FindWidestLine(d->displayHead->next, &d->widestIndex);
    UpdateCaretX(d, &d->caret);
    UpdateScrollBars(d, &d->caret, &d->top);
    PlaceCaret(d, &d->caret, &d->top);
    // UnwrapAll freed rows a remembered search start may lie on.
    d->caret.flags |= CaretWasMoved;
}

void RelayoutForMetrics(Document* d, CaretMovedFn caretMoved) {
    if (d->wordWrap) {
        ViewAnchors v = RewindViewAnchors(d);
        d->displayLineCount = UnwrapAll(d->displayHead);
        RelocateViewAnchors(d, v);
        ForceCompleteRewrap(d, caretMoved);
        return;
    }
    d->visibleLineCount = editorState.lineHeight > 0 && d->clientHeight > 0
                              ? d->clientHeight / editorState.lineHeight
                              : 0;
    d->widestWidth = FindWidestLine(d->displayHead->next, &d->widestIndex);
    UpdateCaretX(d, &d->caret);
    UpdateScrollBars(d, &d->caret, &d->top);
    PlaceCaret(d, &d->caret, &d->top);
}

} // namespace wf
