// Repaint bands, room in RealLines, and the positions an edit must keep valid.
#include "editing/edit_support.h"

#include "platform/win.h"
#include "text/line_alloc.h"
#include "text/text_model.h"
#include "text/view.h"

#include <algorithm>

namespace wf {

std::int64_t CaretClientX(const Document* d, const TextPosition* c) {
    // hScrollPos counts steps of four pixels: with an indent of 6, x 200 and hScrollPos 10 the
    // caret is at 6 + 200 - 40 = 166.
    return static_cast<std::int64_t>(editorState.leftIndent) + c->x -
           static_cast<std::int64_t>(4) * d->hScrollPos;
}

void RepaintBand(const Document* d, const Band& band) {
    std::int64_t left = std::max<std::int64_t>(band.left, 0);
    std::int64_t top = std::max<std::int64_t>(band.top, 0);
    std::int64_t right = d->clientWidth;
    std::int64_t bottom = std::min<std::int64_t>(band.bottom, d->clientHeight);
    // A band wholly above or below the client area is empty after the clipping and paints nothing.
    if (left >= right || top >= bottom) return;
    ce::RECT r{static_cast<ce::LONG>(left), static_cast<ce::LONG>(top),
               static_cast<ce::LONG>(right), static_cast<ce::LONG>(bottom)};
    ce::InvalidateRect(editorState.window, &r, ce::FALSE);
    ce::UpdateWindow(editorState.window);
}

std::uint32_t RowsToRealLineEnd(const DisplayLine* dl) {
    std::uint32_t n = 1;
    while (dl->next && dl->next->line == dl->line) {
        dl = dl->next;
        ++n;
    }
    return n;
}

DisplayLine* FirstRowOf(DisplayLine* dl) {
    while (IsContinuation(dl))
        dl = dl->prev;
    return dl;
}

bool ReserveRoom(RealLine* r, std::uint32_t length, std::uint32_t more) {
    if (r->free >= more) return true;
    // One character more for the terminator, summed in 64 bits so that a huge length is refused
    // rather than wrapped. Length 10 with 5 more asks for 16; at a capacity of 16, free becomes 16
    // - 10 - 1 = 5.
    std::uint64_t chars = static_cast<std::uint64_t>(length) + more + 1;
    if (chars > UINT32_MAX) return false;
    if (!ReserveLineText(r, static_cast<std::uint32_t>(chars))) return false;
    r->free = r->capacity - length - 1;
    return true;
}

void RaiseWidest(Document* d, std::int32_t width, std::uint32_t index) {
    // Zero and negative widths leave first, as the cast would make negative ones huge. An equal
    // width keeps the index already held.
    if (width <= 0 || static_cast<std::uint32_t>(width) <= d->widestWidth) return;
    d->widestWidth = static_cast<std::uint32_t>(width);
    d->widestIndex = static_cast<std::int32_t>(index);
}

bool ReplayingUndo() {
    const UndoHistory* h = editorState.undo;
    return h && h->valid && !h->recording;
}

bool SeamAtBlank(const DisplayLine* a, const DisplayLine* b) {
    // b's offsets are looked up in a's text, so both rows must belong to one RealLine. An empty
    // row has no character to test.
    const WCHAR* text = a->line->text;
    if (a->end > a->start && IsBlank(text[a->end - 1])) return true;
    return b->end > b->start && IsBlank(text[b->start]);
}

void TopBelowEdit::Follow(const Document* d, LinePosition* t, std::int64_t realLinesAdded) const {
    if (!below_) return;
    // Unsigned arithmetic that also works downwards: with 10 rows before and 8 after, the wrapped
    // difference takes 2 off lineIndex.
    t->lineIndex += d->displayLineCount - rows_;
    t->realLineIndex = static_cast<std::uint32_t>(t->realLineIndex + realLinesAdded);
}

TopAnchor::TopAnchor(LinePosition* t, const RealLine* edited) : t_(t) {
    if (t->line->line != edited) return;
    active_ = true;
    // Index and offset are read before the rewind, which works on *t through the anchor's pointer.
    index_ = t->lineIndex;
    anchor_ = OffsetAnchor{t, t->line->start, 0};
    RewindToRealLineStart(&anchor_);
}

bool TopAnchor::Relocate() {
    if (!active_) return false;
    LocateOffset(&anchor_);
    return t_->lineIndex != index_;
}

void KeepCaretBeforeHiddenBlank(Document* d, TextPosition* c) {
    DisplayLine* row = c->at.line;
    if (!IsContinuation(row) || c->offset != row->start ||
        !IsHiddenBlank(row->line->text[row->start]))
        return;
    // The offset stays: with rows [0, 8) and [8, 15), offset 8 is both the end of the first and
    // the start of the second. The RealLine is the same, so its number stays too.
    c->at.line = row->prev;
    --c->at.lineIndex;
    UpdateCaretX(d, c);
}

void HoldCaretAt(Document* d, TextPosition* c, std::uint32_t offset) {
    if (c->offset == offset) return;
    c->offset = offset;
    OffsetAnchor anchor{&c->at, offset, 1};
    LocateOffset(&anchor);
    KeepCaretBeforeHiddenBlank(d, c);
    UpdateCaretX(d, c);
}

void SettleInactiveSelection(Document* d) {
    Selection& s = d->selection;
    if (s.active) return;
    s.anchor = s.extent = d->caret.at;
    s.anchorOffset = s.extentOffset = d->caret.offset;
}

LineRewrite::LineRewrite(Document* d, TextPosition* c, LinePosition* t)
    : d_(d), c_(c), t_(t), caret_{&c->at, c->offset, 0}, top_{t, t->line->start, 0} {
    // Both offsets were taken by the initializers, before either position is rewound. The first
    // row of a RealLine is the one that Open keeps when it folds the others.
    RewindToRealLineStart(&caret_);
    RewindToRealLineStart(&top_);
}

void LineRewrite::Finish(DisplayLine* head) {
    LocateOffset(&top_);
    // Rewrites above may have changed the number of rows, so the index is counted afresh from the
    // first row after head.
    t_->lineIndex = CountDisplayLines(head->next, t_->line);
    if (!LocateOffset(&caret_)) c_->offset = c_->at.line->end;
    c_->at.lineIndex = CountDisplayLines(head->next, c_->at.line);
    // On a hidden blank that begins a row the caret stands at the end of the row before, or the
    // caret's report would move it past the blank.
    KeepCaretBeforeHiddenBlank(d_, c_);
    UpdateCaretX(d_, c_);
    EnsureCaretVisible(d_, c_, t_);
}

} // namespace wf
