// Making, dropping and repainting the Selection; select all, select word, word delimiters.
#include "editing/selection.h"

#include "editing/navigation.h"
#include "platform/win.h"
#include "text/editor_message.h"
#include "text/layout.h"
#include "text/text_model.h"

#include <algorithm>

namespace wf {
namespace {

// Pixels per step of hScrollPos: a position of 5 shifts the text 20 pixels to the left.
constexpr std::int64_t HScrollUnit = 4;

struct End {
    LinePosition at;
    std::uint32_t offset;
};

// Compares row indexes, not row pointers, because a saved selection may hold rows that no longer
// exist. An offset at a wrap boundary is therefore two places, one on each row.
bool SamePlace(const End& a, const End& b) {
    return a.at.lineIndex == b.at.lineIndex && a.offset == b.offset;
}

bool Before(const End& a, const End& b) {
    return a.at.lineIndex < b.at.lineIndex ||
           (a.at.lineIndex == b.at.lineIndex && a.offset < b.offset);
}

void Ordered(const Selection& s, End* first, End* last) {
    OrderSelection(&s, &first->at, &last->at, &first->offset, &last->offset);
}

// Client x of offset on row dl. The caret's edges are used only for the caret's own row.
std::int64_t ClientX(const Document* d, const DisplayLine* dl, std::uint32_t offset,
                     const std::int32_t* positions) {
    // Offsets count from the start of the RealLine, so one that lies on another row is pulled to
    // the nearer edge of this row.
    offset = std::clamp(offset, dl->start, dl->end);
    // A mark between the halves of a surrogate pair: the pair is drawn whole on the marked side,
    // so the change reaches past its glyph.
    if (offset > dl->start && offset < dl->end && IsHighSurrogate(dl->line->text[offset - 1]) &&
        IsLowSurrogate(dl->line->text[offset]))
        ++offset;
    const TextPosition& c = d->caret;
    // The edges need one entry per character and one more: a row from 10 to 15 needs 6. With
    // fewer, or on another row, they would describe the wrong text, so TextWidth gets none.
    if (dl != c.at.line || c.positionsCapacity < dl->end - dl->start + 1) positions = nullptr;
    return static_cast<std::int64_t>(
               TextWidth(nullptr, dl->line->text, dl->start, offset, positions)) -
           HScrollUnit * d->hScrollPos + editorState.leftIndent;
}

} // namespace

// The anchor must be set before extending. Without extend only active is cleared, and both ends
// keep their old values. The rows are compared as well as the offsets, so a selection from one
// side of a wrap boundary to the other is active though it holds no text; DropSelectionOfNothing
// deals with that.
void SetSelectionExtent(Selection* s, const LinePosition* p, std::uint32_t offset, int extend) {
    if (!extend) {
        s->active = 0;
        return;
    }
    s->extent = *p;
    s->extentOffset = offset;
    s->active = (s->anchor.line != s->extent.line || s->anchorOffset != offset) ? 1 : 0;
}

// Has to run before the selection changes, since SelectionChangeRect finds what to repaint by
// comparing this copy with the new state.
void SaveSelection(const Selection* s) {
    editorState.previousSelection = *s;
}

// Gives the client rectangle that differs between the saved selection and s, or false when nothing
// visible changed. If a selection on a single row has just been dropped, the saved row pointer is
// read, so that row must still exist.
bool SelectionChangeRect(const Selection* s, const Document* d, const LinePosition* t, ce::RECT* r,
                         const std::int32_t* positions) {
    const Selection& old = editorState.previousSelection;
    const std::int64_t h = editorState.lineHeight;
    const std::int64_t topIndex = t->lineIndex;
    std::int64_t left = 0, right = d->clientWidth, top, bottom;
    if (!s->active && !old.active) return false;

    if (s->active != old.active) {
        // A selection appeared or disappeared: repaint all of it.
        const Selection& a = s->active ? *s : old;
        const std::uint32_t lo = std::min(a.anchor.lineIndex, a.extent.lineIndex);
        const std::uint32_t hi = std::max(a.anchor.lineIndex, a.extent.lineIndex);
        // On one row only the span between the ends is repainted, with a pixel to spare on each
        // side; over several rows the full client width is kept.
        if (lo == hi) {
            const std::uint32_t low = std::min(a.anchorOffset, a.extentOffset);
            const std::uint32_t high = std::max(a.anchorOffset, a.extentOffset);
            left = std::max<std::int64_t>(ClientX(d, a.anchor.line, low, positions) - 1, 0);
            right = std::min<std::int64_t>(ClientX(d, a.anchor.line, high, positions) + 1,
                                           d->clientWidth);
        }
        if (lo > topIndex + d->visibleLineCount) return false;
        // With topIndex 10, a line height of 20 and rows 12 to 13, top is 40 and bottom is 80.
        top = (lo - topIndex) * h;
        bottom = (static_cast<std::int64_t>(hi) - topIndex) * h + h;
    } else {
        // Both active: the change lies between one old end and the matching new end.
        End oldFirst, oldLast, newFirst, newLast;
        Ordered(old, &oldFirst, &oldLast);
        Ordered(*s, &newFirst, &newLast);
        End a, b;
        const DisplayLine* row; // a live row: the new end's
        // Moving one end leaves the other in place, so the four cases look for the shared end and
        // take the two that differ.
        if (SamePlace(oldFirst, newFirst)) {
            if (SamePlace(oldLast, newLast)) return false;
            a = oldLast, b = newLast, row = newLast.at.line;
        } else if (SamePlace(oldFirst, newLast)) {
            // The moving end crossed the fixed one: 5..9 anchored at 5 becomes 2..5, so the change
            // runs from 9 to 2 and is put in order below.
            a = oldLast, b = newFirst, row = newFirst.at.line;
        } else if (SamePlace(oldLast, newFirst)) {
            a = oldFirst, b = newLast, row = newLast.at.line;
        } else if (SamePlace(oldLast, newLast)) {
            a = oldFirst, b = newFirst, row = newFirst.at.line;
        } else {
            ShowEditorMessage(u"Selection borders change error");
            // Which part changed is unknown: everything is repainted.
            *r = ce::RECT{0, 0, d->clientWidth, d->clientHeight};
            return true;
        }
        if (Before(b, a)) std::swap(a, b);
        if (a.at.lineIndex == b.at.lineIndex) {
            left = ClientX(d, row, a.offset, positions);
            if (a.offset > row->start) left -= editorState.averageCharWidth;
            left = std::max<std::int64_t>(left, 0);
            right = ClientX(d, row, b.offset, positions);
            // The sum is made in 64 bits so that the largest offset cannot wrap to 0. For a row
            // ending at 10, offset 8 widens the span by a line height and offset 9 does not.
            if (static_cast<std::uint64_t>(b.offset) + 1 < row->end) right += h;
            right = std::min<std::int64_t>(right, d->clientWidth);
        }
        top = (static_cast<std::int64_t>(a.at.lineIndex) - topIndex) * h;
        bottom = (static_cast<std::int64_t>(b.at.lineIndex) - topIndex) * h + h;
    }
    // Tested before clamping, which would otherwise turn a span above or below the window into an
    // inverted rectangle.
    if (top > d->clientHeight || bottom < 0) return false;
    *r =
        ce::RECT{static_cast<ce::LONG>(left), static_cast<ce::LONG>(std::max<std::int64_t>(top, 0)),
                 static_cast<ce::LONG>(right),
                 static_cast<ce::LONG>(std::min<std::int64_t>(bottom, d->clientHeight))};
    return true;
}

// The selection must already be in its new state, because UpdateWindow paints at once instead of
// waiting for the message loop.
void RedrawSelectionChange(ce::HWND window, const Document* d, const LinePosition* t,
                           const Selection* s, const std::int32_t* positions) {
    ce::RECT r{};
    if (!SelectionChangeRect(s, d, t, &r, positions)) return;
    ce::InvalidateRect(window, &r, ce::FALSE);
    ce::UpdateWindow(window);
}

void SelectAll(ce::HWND window, DisplayLine* head, Selection* s) {
    editorState.previousSelection = Selection{};
    DisplayLine* dl = head->next;
    s->anchor = LinePosition{dl, 0, 0};
    s->anchorOffset = dl->start;
    LinePosition last{dl, 0, 0};
    while (last.line->next) {
        DisplayLine* next = last.line->next;
        // Wrapped rows share one line, so three rows of which the first two belong together end at
        // lineIndex 2 and realLineIndex 1.
        if (next->line != last.line->line) ++last.realLineIndex;
        last.line = next;
        ++last.lineIndex;
    }
    // In an empty text both ends coincide and the selection stays inactive.
    SetSelectionExtent(s, &last, last.line->end, 1);
    ce::InvalidateRect(window, nullptr, ce::FALSE);
    ce::UpdateWindow(window);
}

// Finds the word's bounds b and e in the RealLine's text, then turns them into rows. The caret may
// stand at the end of the line, so the character at text[length] must be readable.
void SelectWordAtCaret(Document* d, TextPosition* c, Selection* s, LinePosition* t) {
    const WCHAR* text = c->at.line->line->text;
    const std::uint32_t length = RealLineLength(c->at.line);
    const std::uint32_t o = std::min(c->offset, length);
    std::uint32_t b = o, e = o;
    if (!IsWordDelimiter(text[o])) {
        while (!IsWordDelimiter(text[b]) && b > 0)
            --b;
        // The walk back stops on the delimiter before the word, which is not part of it; a word
        // that starts the line stops at 0 and needs no step. With a blank as delimiter, offset 4
        // in "ab cd" gives b = 3 and e = 5.
        if (IsWordDelimiter(text[b])) ++b;
        while (e < length && !IsWordDelimiter(text[e]))
            ++e;
    }
    if (b == e) {
        // On a delimiter (or an empty line): that one character.
        if (e < length)
            ++e;
        else if (b > 0)
            --b;
    }
    if (s->active) DropSelection(d, c, s, t, false);
    // DropSelection has just saved the old selection as active. Left there, the new one would be
    // compared with it as a moved border instead of being painted whole.
    editorState.previousSelection = Selection{};
    s->anchor = s->extent = c->at;
    s->anchorOffset = b;
    s->extentOffset = e;
    // The word may run over a wrap, so each end is located separately from the first row of the
    // RealLine and can land on a different row from the caret's.
    OffsetAnchor ends[2] = {{&s->anchor, b, 0}, {&s->extent, e, 0}};
    for (OffsetAnchor& a : ends) {
        RewindToRealLineStart(&a);
        LocateOffset(&a);
    }
    SetSelectionExtent(s, &s->extent, e, 1);
    RedrawSelectionChange(editorState.window, d, t, s, c->positions);
    // e is never less than o, so the unsigned difference cannot wrap.
    MoveCaretBy(d, c, t, e - o, MoveForward);
}

// Compares the character as stored; a caller that wants a hidden blank judged as a blank restores
// it first, as the search does. The count is capped so that the scan stays inside the array.
bool IsWordDelimiter(WCHAR c) {
    const std::uint32_t n =
        std::min<std::uint32_t>(editorState.wordDelimiterCount, MaxWordDelimiters);
    for (std::uint32_t i = 0; i < n; ++i)
        if (editorState.wordDelimiters[i] == c) return true;
    return false;
}

// Starts an empty selection for ExtendSelectionToCaret to grow. It neither saves nor repaints, so
// a selection on screen has to be dropped first.
void SetAnchorAtCaret(Selection* s, const TextPosition* c) {
    s->anchor = s->extent = c->at;
    s->anchorOffset = s->extentOffset = c->offset;
    s->active = 0;
}

// Pass withPositions only when the caret's stored edges fit its present row.
void DropSelection(const Document* d, const TextPosition* c, Selection* s, const LinePosition* t,
                   bool withPositions) {
    SaveSelection(s);
    SetSelectionExtent(s, &c->at, c->offset, 0);
    RedrawSelectionChange(editorState.window, d, t, s, withPositions ? c->positions : nullptr);
}

// Call it after the caret has moved. The anchor stays, and a caret back on the anchor makes the
// selection inactive.
void ExtendSelectionToCaret(const Document* d, const TextPosition* c, Selection* s,
                            const LinePosition* t) {
    SaveSelection(s);
    SetSelectionExtent(s, &c->at, c->offset, 1);
    RedrawSelectionChange(editorState.window, d, t, s, c->positions);
}

// Returns true only if some text is selected. Offset 20 at the end of one row and again at the
// start of the next is active but empty, so it is dropped and the result is false.
bool DropSelectionOfNothing(const Document* d, const TextPosition* c, Selection* s,
                            const LinePosition* t) {
    if (!s->active) return false;
    if (s->anchor.line->line != s->extent.line->line || s->anchorOffset != s->extentOffset)
        return true;
    DropSelection(d, c, s, t, true);
    return false;
}

// The anchor's row pointer is only compared, never followed, since the row may be gone.
bool AnchorIsCurrent(const Document* d, const Selection* s) {
    // Walk from the caret, whose place is always current, to the anchor's recorded row.
    LinePosition p = d->caret.at;
    const std::uint32_t want = s->anchor.lineIndex;
    while (p.lineIndex < want && p.line->next) {
        DisplayLine* next = p.line->next;
        if (next->line != p.line->line) ++p.realLineIndex;
        p.line = next;
        ++p.lineIndex;
    }
    // The list head has no line, which stops the walk at the first row.
    while (p.lineIndex > want && p.line->prev && p.line->prev->line) {
        DisplayLine* prev = p.line->prev;
        if (prev->line != p.line->line) --p.realLineIndex;
        p.line = prev;
        --p.lineIndex;
    }
    // If the text now has fewer rows than the recorded index, the walk ends early and the first
    // test fails. The row's end counts as inside, because an anchor may stand after the last
    // character.
    return p.lineIndex == want && p.line == s->anchor.line &&
           p.realLineIndex == s->anchor.realLineIndex && s->anchorOffset >= p.line->start &&
           s->anchorOffset <= p.line->end;
}

} // namespace wf
