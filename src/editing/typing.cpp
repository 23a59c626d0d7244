// Typing a character, Enter, Backspace and Delete: the text primitives, then the reflow of the
// changed RealLine, the caret and view, the repaint band and one undo record, in that order.
#include "editing/typing.h"

#include "editing/edit_support.h"
#include "editing/navigation.h"
#include "editing/smart_input.h"
#include "text/editor_dc.h"
#include "text/layout.h"
#include "text/line_alloc.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <algorithm>
#include <cstring>

namespace wf {
namespace {

std::int64_t LineHeight() {
    return editorState.lineHeight;
}

// Width of the character before the caret in its row, from the caret's edges when it can.
std::int32_t WidthBeforeCaret(const TextPosition* c) {
    const DisplayLine* row = c->at.line;
    std::uint32_t i = c->offset - row->start;
    if (const std::int32_t* p = CaretPositions(c)) return p[i] - p[i - 1];
    return TextWidth(nullptr, row->line->text, c->offset - 1, c->offset, nullptr);
}

// Typing with word wrap: the row that grew is re-broken forwards; when it is a
// continuation row the row before it is first offered the text (a word that did not fit there
// may fit now that a blank was typed into it).
void ReflowAfterInsert(Document* d, TextPosition* c, LinePosition* t, std::uint32_t rowsBefore,
                       Band& band) {
    DisplayLine* p = c->at.line;
    RealLine* real = p->line;
    const std::int32_t width = WrapWidth(d);
    const bool continuation = IsContinuation(p);
    if (continuation || (p->next && p->next->line == real)) band.left = 0;

    OffsetAnchor caretAnchor{&c->at, c->offset, 0};
    RewindToRealLineStart(&caretAnchor);
    const bool topOnCaretRow = t->line == p;
    TopAnchor topAnchor(t, topOnCaretRow ? nullptr : real);

    EditorDC dc(nullptr);
    DisplayLine* r = p;
    if (continuation) {
        DisplayLine* q = p->prev;
        std::uint32_t removed;
        ReflowBackward(dc, q, width, &removed);
        if (topOnCaretRow) {
            // The row the user types on may have been pulled up into q; show q as well.
            t->line = q;
            --t->lineIndex;
            band.bottom = d->clientHeight;
        }
        band.top = std::max<std::int64_t>(band.top - LineHeight(), 0);
        for (DisplayLine* x = q->next; x && x->line == real;)
            x = ReflowBackward(dc, x, width, &removed);
        r = q->next;
    }
    std::uint32_t rowsAfter = 0;
    for (DisplayLine* x = r; x && x->line == real;) {
        std::uint32_t count;
        x = WrapForward(dc, x, width, &count);
        rowsAfter += count;
    }

    LocateOffset(&caretAnchor);
    if (topAnchor.Relocate()) band.bottom = d->clientHeight;
    UpdateCaretX(d, c);
    PlaceCaret(d, c, t);
    if (rowsAfter != rowsBefore) {
        d->displayLineCount += rowsAfter - rowsBefore; // modular: adds a negative change too
        band.left = 0;
        band.bottom = d->clientHeight;
    }
}

ErrorCode JoinWithPreviousLine(Document* d, TextPosition* c, LinePosition* t) {
    if (c->at.lineIndex == 0 || !c->at.line->prev->line)
        return ErrNone;          // the very start of the text
    DisplayLine* s = c->at.line; // first row of the RealLine B that joins A
    RealLine* b = s->line;
    DisplayLine* p = s->prev; // last row of A
    RealLine* a = p->line;
    const std::uint32_t lengthA = p->end;
    const std::uint32_t lengthB = RealLineLength(s);
    // Room first, so that nothing has changed when it cannot be had.
    if (!ReserveRoom(a, lengthA, lengthB)) return ErrNoMemory;

    MoveCaretLeft(d, c, t);
    if (c->at.line != p || c->offset != lengthA) return ErrNone; // the editor refused the move
    // The move may have scrolled the view to A.
    const bool topInB = t->line->line == b;
    TopBelowEdit below(d, t, c->at.realLineIndex + 1);

    d->modified = 1;
    const std::uint32_t realIndexA = c->at.realLineIndex;
    const std::uint32_t rowsB = RowsToRealLineEnd(s);
    const std::int64_t y = RowY(&c->at, t);
    Band band{0, y, std::min<std::int64_t>(y + (rowsB + 1) * LineHeight(), d->clientHeight)};

    std::memcpy(a->text + lengthA, b->text,
                (static_cast<std::size_t>(lengthB) + 1) * sizeof(WCHAR));
    a->free -= lengthB;
    a->next = b->next;
    for (DisplayLine* x = s; x && x->line == b; x = x->next) {
        x->line = a;
        x->start += lengthA;
        x->end += lengthA;
    }
    FreeRealLine(b);
    if (topInB) --t->realLineIndex;

    if (d->wordWrap) {
        TopAnchor topAnchor(t, a);
        std::uint32_t freed = 0;
        EditorDC dc(nullptr);
        for (DisplayLine* x = p; x && x->line == a;) {
            std::uint32_t removed;
            x = ReflowBackward(dc, x, WrapWidth(d), &removed);
            freed += removed;
        }
        topAnchor.Relocate();
        d->displayLineCount -= freed;
        UpdateCaretX(d, c);
        below.Follow(d, t, -1);
        if (freed) {
            band.bottom = d->clientHeight;
            if (UpdateScrollBars(d, c, t)) band.top = 0;
        }
    } else {
        if (t->line == s) { // only when the caret was out of view above B
            t->line = p;
            --t->lineIndex;
        }
        MergeDisplayLines(p);
        d->displayLineCount -= 1;
        if (d->widestIndex > static_cast<std::int32_t>(c->at.lineIndex)) --d->widestIndex;
        band.bottom = d->clientHeight;
        UpdateCaretX(d, c);
        RaiseWidest(d, c->lineWidth, c->at.lineIndex);
        below.Follow(d, t, -1);
        if (UpdateScrollBars(d, c, t)) band.top = 0;
    }

    UndoSetChar(u'\n', UndoDeleteBreak);
    UndoSetPosition(realIndexA, lengthA);
    UndoCommit();

    HoldCaretAt(d, c, lengthA);
    UpdateCaretX(d, c);
    PlaceCaret(d, c, t);
    // The band is where the rows are now: painted before the caret's move may scroll them.
    RepaintBand(d, band);
    CaretMoved(d, c, t, MovedLeft);
    SettleInactiveSelection(d);
    return ErrNone;
}

} // namespace

ErrorCode InsertCharAtCaret(Document* d, TextPosition* c, LinePosition* t, WCHAR ch) {
    if (ch == 0 || ch == u'\r' || ch == u'\n') return ErrNone;
    ch = AdmittedChar(ch);
    DisplayLine* p = c->at.line;
    const std::uint32_t o = c->offset;
    TopBelowEdit below(d, t, c->at.realLineIndex);
    std::uint32_t n = 0;
    if (InsertChars(p, c->realLineLength, o, &ch, 1, &n) != ErrNone) return ErrNoMemory;
    d->modified = 1;
    c->realLineLength += 1;
    // A blank hidden at the start of the caret's row is no longer at a row start.
    if (o == p->start && IsContinuation(p))
        p->line->text[o + 1] = RestoredBlank(p->line->text[o + 1]);

    const std::int64_t y = RowY(&c->at, t);
    Band band{CaretClientX(d, c), y,
              std::min<std::int64_t>(y + std::int64_t{n} * LineHeight(), d->clientHeight)};
    // A unit after a high surrogate completes or splits a pair: the glyph before it changes.
    if (o > 0 && IsHighSurrogate(p->line->text[o - 1])) band.left = 0;
    if (!d->wordWrap) {
        UpdateCaretEdgesAfterInsert(c, o);
        RaiseWidest(d, c->lineWidth, c->at.lineIndex);
    } else {
        ReflowAfterInsert(d, c, t, n, band);
    }
    RepaintBand(d, band);
    below.Follow(d, t, 0);
    UpdateScrollBars(d, c, t);
    HoldCaretAt(d, c, o);

    UndoSetPosition(c->at.realLineIndex, o);
    UndoSetChar(ch, UndoInsertChar);
    UndoCommit();

    {
        ShiftReleased shift;
        MoveCaretRight(d, c, t);
    }
    SettleInactiveSelection(d);
    if (!ReplayingUndo()) {
        SmartInputAfterChar(d, c);
        SmartInputFlush(d, c, nullptr);
    }
    return ErrNone;
}

ErrorCode SplitLineAtCaret(Document* d, TextPosition* c, LinePosition* t) {
    DisplayLine* row = c->at.line;
    RealLine* real = row->line;
    const std::uint32_t length = c->realLineLength;
    const std::uint32_t o = c->offset;

    // Everything that can fail comes first: the new row and the new RealLine with the tail.
    DisplayLine* nextRow = AllocDisplayLine();
    RealLine* nextReal = nextRow ? NewRealLineWithText(real->text + o, length - o) : nullptr;
    if (!nextReal) {
        FreeDisplayLine(nextRow);
        return ErrNoMemory;
    }
    // Blanks hidden at row starts inside the tail start no row of the new RealLine.
    for (DisplayLine* x = row; x && x->line == real; x = x->next)
        if (x->start >= o && IsContinuation(x))
            nextReal->text[x->start - o] = RestoredBlank(nextReal->text[x->start - o]);

    // Without wrap the caret's edges cover its RealLine: those before the caret are the head's,
    // those after it the tail's, unless the caret parts the halves of a pair.
    const std::int32_t* edges = d->wordWrap ? nullptr : CaretPositions(c);
    if (edges && o > 0 && o < length && IsHighSurrogate(real->text[o - 1]) &&
        IsLowSurrogate(real->text[o]))
        edges = nullptr;
    const std::int32_t tailWidth = edges
                                       ? edges[length] - edges[o]
                                       : TextWidth(nullptr, nextReal->text, 0, length - o, nullptr);

    const std::uint32_t realIndex = c->at.realLineIndex;
    TopBelowEdit below(d, t, realIndex);
    d->modified = 1;
    c->flags |= CaretWasMoved;

    // The rows after the caret's row showed the tail; they go, and the new pair takes over.
    std::uint32_t freed = 0;
    bool topFreed = false;
    while (row->next && row->next->line == real) {
        DisplayLine* x = row->next;
        topFreed = topFreed || t->line == x;
        row->next = x->next;
        if (x->next) x->next->prev = row;
        FreeDisplayLine(x);
        ++freed;
    }
    if (topFreed) *t = c->at; // only when the caret was out of view above the first row
    nextRow->line = nextReal;
    nextRow->start = 0;
    nextRow->end = length - o;
    nextRow->prev = row;
    nextRow->next = row->next;
    if (row->next) row->next->prev = nextRow;
    row->next = nextRow;
    nextReal->next = real->next;
    real->next = nextReal;
    d->displayLineCount += 1;
    d->displayLineCount -= freed;

    DeleteChars(row, length, o, length - o);
    row->end = o; // DeleteChars moved it back by the whole tail, which the freed rows showed
    GiveBackSpareRoom(real, o); // Enter near the start of a long line leaves most of it unused
    if (edges) {
        c->lineWidth = c->x = c->preferredX = edges[o];
        c->realLineLength = o;
    } else {
        UpdateCaretX(d, c);
    }

    if (!d->wordWrap && d->widestIndex > static_cast<std::int32_t>(c->at.lineIndex))
        ++d->widestIndex;
    RaiseWidest(d, tailWidth, c->at.lineIndex + 1);

    Band band{0, RowY(&c->at, t), d->clientHeight};
    if (d->wordWrap) {
        std::uint32_t removed = 0;
        if (IsContinuation(row)) {
            DisplayLine* q = row->prev;
            ReflowBackward(nullptr, q, WrapWidth(d), &removed);
            if (removed != 0) {
                // The caret's row went up into q: the same place in the text, one row higher.
                if (t->line == row) {
                    t->line = nextRow;
                    t->realLineIndex = c->at.realLineIndex + 1;
                }
                c->at.line = q;
                --c->at.lineIndex;
                c->offset = q->end;
                if (band.top > LineHeight()) band.top -= LineHeight();
            }
            UpdateCaretX(d, c);
        }
        std::uint32_t rows;
        WrapForward(nullptr, nextRow, WrapWidth(d), &rows);
        d->displayLineCount += rows - removed - 1;
    }
    RepaintBand(d, band);
    below.Follow(d, t, 1);
    UpdateScrollBars(d, c, t);

    UndoSetChar(u'\n', UndoInsertBreak);
    UndoSetPosition(realIndex, o);
    UndoCommit();

    {
        ShiftReleased shift;
        // The tail's edges are still there: the move to the new RealLine takes them.
        if (edges) OfferCaretEdges(c, nextRow, o);
        MoveCaretRight(d, c, t); // from the end of its row to the start of the new RealLine
        DropOfferedCaretEdges();
    }
    SettleInactiveSelection(d);
    return ErrNone;
}

ErrorCode BackspaceAtCaret(Document* d, TextPosition* c, LinePosition* t) {
    ShiftReleased shift;
    while (c->offset <= c->at.line->start) {
        if (c->offset == 0) return JoinWithPreviousLine(d, c, t);
        // At the start of a continuation row: the end of the previous row is the same place.
        const DisplayLine* before = c->at.line;
        MoveCaretLeft(d, c, t);
        if (c->at.line == before) return ErrNone; // the editor refused the move
    }

    const std::uint32_t o = c->offset;
    const std::int32_t w = WidthBeforeCaret(c);
    MoveCaretLeft(d, c, t); // the caret now stands before the character to remove
    if (c->offset != o - 1) return ErrNone;
    // The character is removed from the row that holds it: at the end of a row (an empty one
    // included) the caret's place is also the start of the next row.
    while (c->offset >= c->at.line->end && c->at.line->next &&
           c->at.line->next->line == c->at.line->line) {
        c->at.line = c->at.line->next;
        ++c->at.lineIndex;
    }

    DisplayLine* row = c->at.line;
    RealLine* real = row->line;
    const std::uint32_t s = row->start;
    const std::uint32_t realIndex = c->at.realLineIndex;
    const std::uint32_t removedAt = c->offset;
    TopBelowEdit below(d, t, realIndex);
    d->modified = 1;
    UndoSetChar(real->text[removedAt], UndoDeleteChar);
    c->lineWidth -= w;
    // Removing a unit next to a surrogate makes or breaks a pair, whose glyph and width change:
    // the row is measured and drawn again from its left.
    const bool pairChanges = (removedAt > 0 && IsHighSurrogate(real->text[removedAt - 1])) ||
                             IsLowSurrogate(real->text[removedAt + 1]);
    const bool edgesCoverRow = !pairChanges && c->positions &&
                               c->positionsCapacity >= static_cast<std::uint64_t>(row->end - s) + 1;
    int n = DeleteChars(row, c->realLineLength, c->offset, 1);
    c->realLineLength -= 1;
    GiveBackSpareRoom(real, c->realLineLength);

    const std::int64_t y = RowY(&c->at, t);
    Band band{0, y, std::min<std::int64_t>(y + n * LineHeight(), d->clientHeight)};
    if (!d->wordWrap) {
        if (!pairChanges)
            band.left =
                static_cast<std::int64_t>(c->x) - static_cast<std::int64_t>(4) * d->hScrollPos;
        if (edgesCoverRow) {
            // No measuring: the edges after the removed character move left by its width.
            UpdateCaretEdgesAfterRemove(c, c->offset, w);
        } else {
            UpdateCaretX(d, c);
        }
    } else {
        DisplayLine* p = row;
        OffsetAnchor caretAnchor{&c->at, c->offset, 0};
        RewindToRealLineStart(&caretAnchor);
        TopAnchor topAnchor(t, real);
        const std::int32_t width = WrapWidth(d);
        std::int64_t removedRows = 0;
        bool rewrapped = false;
        EditorDC dc(nullptr);
        if (IsContinuation(p)) {
            DisplayLine* q = p->prev;
            if (!SeamAtBlank(q, p)) {
                // Text broken inside a word cannot be pulled back row by row.
                removedRows = -RewrapRealLine(q, width);
                rewrapped = true;
            } else {
                std::uint32_t removed;
                ReflowBackward(dc, q, width, &removed);
                removedRows = removed;
                if (removed != 0) p = q->next;
            }
            band.top = std::max<std::int64_t>(band.top - LineHeight(), 0);
        }
        if (!rewrapped && p && p->line == real && p->next && p->next->line == real &&
            !SeamAtBlank(p, p->next)) {
            removedRows -= RewrapRealLine(p, width);
            rewrapped = true;
        }
        if (!rewrapped) {
            for (DisplayLine* x = p; x && x->line == real;) {
                std::uint32_t removed;
                x = ReflowBackward(dc, x, width, &removed);
                removedRows += removed;
            }
        }
        const bool topMoved = topAnchor.Relocate();
        LocateOffset(&caretAnchor);
        UpdateCaretX(d, c); // before anything can paint the caret's row from its edges
        if (removedRows != 0) {
            d->displayLineCount = static_cast<std::uint32_t>(d->displayLineCount - removedRows);
            band.bottom = d->clientHeight;
        } else if (rewrapped || topMoved) {
            band.bottom = std::min<std::int64_t>(
                d->clientHeight,
                RowY(&c->at, t) + (RowsToRealLineEnd(c->at.line) + 1) * LineHeight());
        }
        below.Follow(d, t, 0);
        if (UpdateScrollBars(d, c, t)) band.top = 0;
        HoldCaretAt(d, c, removedAt);
    }

    UndoSetPosition(realIndex, removedAt);
    UndoCommit();
    PlaceCaret(d, c, t);
    // The band is where the rows are now: painted before the caret, moving off a hidden blank
    // at a row start, may scroll them.
    RepaintBand(d, band);
    CaretMoved(d, c, t, MovedLeft);
    SettleInactiveSelection(d);
    return ErrNone;
}

ErrorCode DeleteAtCaret(Document* d, TextPosition* c, LinePosition* t) {
    if (!c->at.line->next && c->offset >= c->at.line->end)
        return ErrNone; // the very end of the text
    ShiftReleased shift;
    const DisplayLine* row = c->at.line;
    const std::uint32_t offset = c->offset;
    MoveCaretBy(d, c, t, 1, MoveForward); // one character, or the line break
    if (c->at.line == row && c->offset == offset) return ErrNone;
    return BackspaceAtCaret(d, c, t);
}

} // namespace wf
