// Caret moves by keys, counts, word edges, stylus points and line numbers.
#include "editing/navigation.h"

#include "editing/selection.h"
#include "editing/smart_input.h"
#include "platform/win.h"
#include "text/layout.h"
#include "text/text_model.h"
#include "text/view.h"

#include <algorithm>
#include <climits>

namespace wf {
namespace {

// Pixels in one step of hScrollPos. Every conversion between a row's x and a client x in this file
// uses it.
constexpr std::int32_t HScrollUnit = 4;

// Left edge of the caret row's character at start + i.
std::int32_t Edge(const TextPosition* c, std::uint32_t i) {
    const DisplayLine* dl = c->at.line;
    // Measured positions are indexed from the row's start, not the RealLine's, hence i and not an
    // offset. Without them the text up to the character is measured.
    if (const std::int32_t* p = CaretPositions(c)) return p[i];
    return TextWidth(nullptr, dl->line->text, dl->start, dl->start + i, nullptr);
}

void StepDown(LinePosition* p) {
    // The caller must have checked that a next row exists. The RealLine number changes only where
    // the row below belongs to another RealLine, so wrapped rows share one number.
    DisplayLine* next = p->line->next;
    if (next->line != p->line->line) ++p->realLineIndex;
    p->line = next;
    ++p->lineIndex;
}

void StepUp(LinePosition* p) {
    // Call it only when HasRowAbove holds or a smaller RealLine number is known to lie above;
    // otherwise p would land on the list's head, which has no RealLine.
    DisplayLine* prev = p->line->prev;
    if (prev->line != p->line->line) --p->realLineIndex;
    p->line = prev;
    --p->lineIndex;
}

bool HasRowAbove(const LinePosition* p) {
    // The head of the row list has no RealLine, so a previous row without one means that p is on
    // the first row of text.
    return p->line->prev && p->line->prev->line;
}

// Client x of row x. Computed rather than moved along with the caret: screenX is left as it
// was while the editor has no focus.
std::int32_t ClientX(const Document* d, std::int32_t x) {
    std::int64_t v = static_cast<std::int64_t>(x) -
                     HScrollUnit * static_cast<std::int64_t>(d->hScrollPos) +
                     editorState.leftIndent;
    // The sum is made in 64 bits and clamped, so a very wide row or a far scroll gives an extreme
    // coordinate and not one of the wrong sign.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The caret's offset on its (new) row for the x that vertical moves aim at.
void AimAtPreferredX(TextPosition* c, std::uint32_t hint) {
    // Measuring comes first because FitChars below works from the positions of the new row, not of
    // the row just left.
    MeasureCaretLine(c);
    const DisplayLine* dl = c->at.line;
    std::int32_t w = 0;
    c->offset = FitChars(nullptr, dl->line->text, dl->start, dl->end, hint, c->preferredX,
                         CaretPositions(c), &w);
    // preferredX is left alone, so a short row does not lose the column: aiming at 120, a row 40
    // wide gives x 40, and the next long row is aimed at 120 again.
    c->x = w;
}

// The caret's RealLine is drawn in its own colour: a move to another RealLine repaints both.
void RepaintIfRealLineChanged(Document* d, const TextPosition* c, const LinePosition* t,
                              const LinePosition& before) {
    if (before.realLineIndex == c->at.realLineIndex) return;
    InvalidateRealLine(d, t, &before);
    InvalidateRealLine(d, t, &c->at);
}

void SendKey(ce::UINT vk) {
    // SendMessageW returns after the key was handled, so two keys sent in a row take effect in
    // that order.
    ce::SendMessageW(editorState.window, ce::WM_KEYDOWN, vk, 0);
}

// Moves p to the row that holds offset within p's RealLine.
void LocateInRealLine(LinePosition* p, std::uint32_t offset) {
    OffsetAnchor a{p, offset, 0};
    LocateOffset(&a);
}

} // namespace

void CaretMoved(Document* d, TextPosition* c, LinePosition* t, CaretMoveDirection direction) {
    // The flag and the pending capital are dealt with before any return, so they apply even when
    // no callback is set.
    c->flags |= CaretWasMoved;
    CancelPendingCapital(d);
    const DisplayLine* dl = c->at.line;
    // The nested move ends the recursion: a step right leaves offset at start + 1, where this test
    // fails, and a step left takes the branch that sends Up and End to reach the row above.
    if (editorState.hideSpaceSymbols && IsContinuation(dl) && c->offset == dl->start &&
        IsHiddenBlank(dl->line->text[dl->start])) {
        // The caret never rests on a hidden blank; the move that follows reports itself.
        if (direction == MovedRight)
            MoveCaretRight(d, c, t);
        else if (direction == MovedLeft)
            MoveCaretLeft(d, c, t);
        return;
    }
    if (!editorState.caretCallback) return;
    // For a row [20, 35) numbered 6 in RealLine 2, a caret at offset 27 is reported as (27, 2) by
    // RealLine or as (7, 6) by row.
    if (editorState.caretPosReal)
        editorState.caretCallback(static_cast<std::int32_t>(c->offset),
                                  static_cast<std::int32_t>(c->at.realLineIndex));
    else
        editorState.caretCallback(static_cast<std::int32_t>(c->offset - dl->start),
                                  static_cast<std::int32_t>(c->at.lineIndex));
}

void MoveCaretLeft(Document* d, TextPosition* c, LinePosition* t) {
    const DisplayLine* dl = c->at.line;
    if (c->offset > dl->start) {
        --c->offset;
        c->x = c->preferredX = Edge(c, c->offset - dl->start);
        c->screenX = ClientX(d, c->x);
        // Scrolls back just far enough to show the caret: at hScrollPos 10 and screenX -6 the
        // target is 10 - 1 - 1 = 8, which puts the caret at x 2. The lower bound is 0.
        if (c->screenX <= 0)
            ScrollHorizontally(d, c, t, std::max(d->hScrollPos + c->screenX / HScrollUnit - 1, 0));
        PlaceCaret(d, c, t);
        CaretMoved(d, c, t, MovedLeft);
    } else if (c->at.lineIndex > 0) {
        // Changing rows goes through the window's key handling, so a held Shift takes part in it
        // as in a typed key.
        SendKey(ce::VK_UP);
        SendKey(ce::VK_END);
    }
}

void MoveCaretRight(Document* d, TextPosition* c, LinePosition* t) {
    const DisplayLine* dl = c->at.line;
    if (c->offset < dl->end) {
        ++c->offset;
        c->x = c->preferredX = Edge(c, c->offset - dl->start);
        c->screenX = ClientX(d, c->x);
        // With a client width of 240 and screenX 245 the scroll grows by 5 / 4 + 1 = 2 steps, or 8
        // pixels, and the caret ends at 237.
        if (c->screenX > d->clientWidth)
            ScrollHorizontally(d, c, t,
                               d->hScrollPos + (c->screenX - d->clientWidth) / HScrollUnit + 1);
        PlaceCaret(d, c, t);
        CaretMoved(d, c, t, MovedRight);
    } else if (c->at.lineIndex + 1 < d->displayLineCount) {
        SendKey(ce::VK_DOWN);
        SendKey(ce::VK_HOME);
    }
}

namespace {

void MoveCaretVertically(Document* d, TextPosition* c, LinePosition* t, bool up) {
    if (up ? !HasRowAbove(&c->at) : !c->at.line->next) return;
    // A copy taken before the step: the repaint at the end compares it with the new place to see
    // whether the RealLine changed.
    const LinePosition before = c->at;
    const std::uint32_t hint = c->offset;
    if (up)
        StepUp(&c->at);
    else
        StepDown(&c->at);
    AimAtPreferredX(c, hint);
    std::int32_t h = ScrollTargetX(d, c->at.line, c->offset, CaretPositions(c));
    // Uses the target h and not hScrollPos, which may still hold the old value here, so ClientX
    // would not do.
    c->screenX = c->x - HScrollUnit * h + editorState.leftIndent;
    if (h != d->hScrollPos) ScrollHorizontally(d, c, t, h);
    // One row out of view: the view follows by one row, moving the window contents.
    if (up && c->at.lineIndex + 1 == t->lineIndex)
        ce::SendMessageW(editorState.window, ce::WM_VSCROLL, ce::SB_LINEUP, 0);
    // With row 10 on top and 12 visible rows, row 22 is the first one below the view. The first
    // test keeps the unsigned subtraction from wrapping when the caret lies above the view.
    if (!up && c->at.lineIndex >= t->lineIndex &&
        c->at.lineIndex - t->lineIndex == d->visibleLineCount)
        ce::SendMessageW(editorState.window, ce::WM_VSCROLL, ce::SB_LINEDOWN, 0);
    PlaceCaret(d, c, t);
    RepaintIfRealLineChanged(d, c, t, before);
    // Reported as a move to the right in both directions, so a caret that lands on a hidden blank
    // goes past it and stays on the row it was moved to.
    CaretMoved(d, c, t, MovedRight);
}

void MoveCaretByPage(Document* d, TextPosition* c, LinePosition* t, bool up) {
    const LinePosition before = c->at;
    const std::uint32_t hint = c->offset;
    std::uint32_t n = d->visibleLineCount;
    if (up) {
        // Near the start of the text the page is cut short: from row 5 with 12 visible rows the
        // caret goes up 5 rows, to row 0.
        n = std::min(c->at.lineIndex, n);
        for (; n > 0 && HasRowAbove(&c->at); --n)
            StepUp(&c->at);
    } else {
        for (; n > 0 && c->at.line->next; --n)
            StepDown(&c->at);
    }
    AimAtPreferredX(c, hint);
    EnsureCaretVisible(d, c, t);
    RepaintIfRealLineChanged(d, c, t, before);
    CaretMoved(d, c, t, MovedRight);
}

} // namespace

void MoveCaretUp(Document* d, TextPosition* c, LinePosition* t) {
    MoveCaretVertically(d, c, t, true);
}

void MoveCaretDown(Document* d, TextPosition* c, LinePosition* t) {
    MoveCaretVertically(d, c, t, false);
}

void MoveCaretPageUp(Document* d, TextPosition* c, LinePosition* t) {
    MoveCaretByPage(d, c, t, true);
}

void MoveCaretPageDown(Document* d, TextPosition* c, LinePosition* t) {
    MoveCaretByPage(d, c, t, false);
}

void MoveCaretHome(Document* d, TextPosition* c, LinePosition* t) {
    const DisplayLine* dl = c->at.line;
    c->offset = dl->start;
    // A hidden blank at a continuation row's start is zero wide: the caret goes after it.
    if (dl->start < dl->end && IsHiddenBlank(dl->line->text[dl->start])) ++c->offset;
    c->x = c->preferredX = 0;
    EnsureCaretVisible(d, c, t);
    CaretMoved(d, c, t, MovedRight);
}

void MoveCaretEnd(Document* d, TextPosition* c, LinePosition* t) {
    // On a wrapped row this offset can also be the start of the next row, so offset alone does not
    // tell where the caret is drawn; at.line decides it.
    c->offset = c->at.line->end;
    UpdateCaretX(d, c);
    EnsureCaretVisible(d, c, t);
    CaretMoved(d, c, t, MovedRight);
}

void MoveCaretBy(Document* d, TextPosition* c, LinePosition* t, std::uint32_t n,
                 MoveDirection direction) {
    // n counts characters, with the step from one RealLine to the next as one. Passing between
    // rows of the same RealLine is free: with rows [0, 5) and [5, 9), 3 forward from offset 4 ends
    // at 7.
    const LinePosition before = c->at;
    bool rowChanged = false;
    std::uint32_t passed = 0;
    if (direction == MoveBackward) {
        while (passed < n) {
            const DisplayLine* dl = c->at.line;
            if (c->offset > dl->start) {
                --c->offset;
                ++passed;
                continue;
            }
            // At the first row of text the move ends early, with fewer than n characters passed;
            // the forward loop does the same at the last row.
            if (!HasRowAbove(&c->at)) break;
            rowChanged = true;
            if (!IsContinuation(dl)) ++passed;
            StepUp(&c->at);
            c->offset = c->at.line->end;
        }
    } else {
        while (passed < n) {
            const DisplayLine* dl = c->at.line;
            if (c->offset < dl->end) {
                ++c->offset;
                ++passed;
                continue;
            }
            if (!dl->next) break;
            rowChanged = true;
            if (dl->next->line != dl->line) ++passed;
            StepDown(&c->at);
            c->offset = c->at.line->start;
        }
    }
    // Positions measured for the old row would give a wrong x on another one; within the same row
    // they still hold.
    if (rowChanged) MeasureCaretLine(c);
    const DisplayLine* dl = c->at.line;
    c->x = c->preferredX =
        TextWidth(nullptr, dl->line->text, dl->start, c->offset, CaretPositions(c));
    EnsureCaretVisible(d, c, t);
    RepaintIfRealLineChanged(d, c, t, before);
    CaretMoved(d, c, t, direction == MoveBackward ? MovedLeft : MovedRight);
}

void MoveCaretToWordEdge(Document* d, TextPosition* c, LinePosition* t, MoveDirection direction) {
    const WCHAR* text = c->at.line->line->text;
    // The scan runs over the whole RealLine, across its rows, and does not leave it: forward from
    // its end the count is 0.
    const std::uint32_t length = RealLineLength(c->at.line);
    const std::uint32_t o = c->offset;
    std::uint32_t i = o;
    if (direction == MoveForward) {
        while (i < length && !IsWordDelimiter(text[i]))
            ++i;
        // Standing on a delimiter: pass it.
        if (i == o && i < length) ++i;
        // i - o is the exact count because MoveCaretBy does not count row changes inside a
        // RealLine. In "ab cd" successive moves from 0 stop at 2, 3 and 5.
        MoveCaretBy(d, c, t, i - o, MoveForward);
    } else {
        if (i > 0)
            while (i > 0 && !IsWordDelimiter(text[i]))
                --i;
        if (IsWordDelimiter(text[i]) && i + 1 < o) ++i;
        MoveCaretBy(d, c, t, o - i, MoveBackward);
    }
}

void PlaceCaretAtPoint(Document* d, TextPosition* c, LinePosition* t, std::int32_t x,
                       std::int32_t y) {
    const LinePosition before = c->at;
    const std::uint32_t hint = c->offset;
    // Whole rows below the first visible one: y 50 at a line height of 16 gives 3. A zero height
    // gives row 0 instead of a division by zero.
    std::uint32_t rows =
        editorState.lineHeight > 0
            ? static_cast<std::uint32_t>(y) / static_cast<std::uint32_t>(editorState.lineHeight)
            : 0;
    // Row, row number and RealLine number are taken over together, so the steps down keep them in
    // agreement. A point below the text ends on the last row.
    c->at = *t;
    for (; rows > 0 && c->at.line->next; --rows)
        StepDown(&c->at);
    if (c->at.lineIndex != before.lineIndex || !CaretPositions(c)) MeasureCaretLine(c);
    const DisplayLine* dl = c->at.line;
    // The reverse of ClientX: client x 166 at hScrollPos 10 with an indent of 6 is 166 + 40 - 6 =
    // 200 in the row.
    std::int64_t width = static_cast<std::int64_t>(x) +
                         static_cast<std::int64_t>(HScrollUnit) * d->hScrollPos -
                         editorState.leftIndent;
    width = std::clamp<std::int64_t>(width, INT32_MIN, INT32_MAX);
    std::int32_t w = 0;
    c->offset = FitChars(nullptr, dl->line->text, dl->start, dl->end, hint,
                         static_cast<std::int32_t>(width), CaretPositions(c), &w);
    c->x = c->preferredX = w;
    std::int32_t h = ScrollTargetX(d, dl, c->offset, CaretPositions(c));
    if (h != d->hScrollPos)
        ScrollHorizontally(d, c, t, h);
    else
        PlaceCaret(d, c, t);
    RepaintIfRealLineChanged(d, c, t, before);
    CaretMoved(d, c, t, MovedRight);
}

void SetCaretFromPosition(Document* d, TextPosition* c, LinePosition* t, Selection* s,
                          std::uint8_t shiftHeld, const DocumentPosition* p, std::uint32_t mode) {
    // The view is set first and may be set alone: without a line mode the caret keeps its place in
    // the text.
    if (mode & PositionSetView) {
        ScrollToLine(d, c, t, static_cast<std::uint32_t>(std::max(p->topLine, 0)));
        ScrollHorizontally(d, c, t, p->hScroll);
    }
    const bool byReal = (mode & PositionByRealLine) != 0;
    const bool byDisplay = !byReal && (mode & PositionByDisplayLine) != 0;
    if (!byReal && !byDisplay) return;

    // The old place serves twice: for the repaint at the end and as the anchor of a Selection that
    // starts here.
    const LinePosition before = c->at;
    const std::uint32_t beforeOffset = c->offset;
    if (!shiftHeld && s->active) DropSelection(d, c, s, t, true);
    if (byReal) {
        const auto target = static_cast<std::uint32_t>(std::max(p->realLine, 0));
        while (c->at.realLineIndex < target && c->at.line->next)
            StepDown(&c->at);
        // No check for a row above is needed: target is at least 0, so the loop ends in RealLine 0
        // at the latest. It stops on the target's last row, and LocateInRealLine then finds the
        // right one.
        while (c->at.realLineIndex > target)
            StepUp(&c->at);
        const auto wanted = static_cast<std::uint32_t>(std::max(p->realOffset, 0));
        c->offset = std::min(wanted, RealLineLength(c->at.line));
        LocateInRealLine(&c->at, c->offset);
    } else {
        const auto target = static_cast<std::uint32_t>(std::max(p->displayLine, 0));
        while (c->at.lineIndex < target && c->at.line->next)
            StepDown(&c->at);
        while (c->at.lineIndex > target && HasRowAbove(&c->at))
            StepUp(&c->at);
        const DisplayLine* dl = c->at.line;
        const auto wanted = static_cast<std::uint32_t>(std::max(p->displayOffset, 0));
        // Offsets past the row stop at its end: in a row [20, 35) a wanted offset of 99 gives 35.
        c->offset = dl->start + std::min(wanted, dl->end - dl->start);
    }
    UpdateCaretX(d, c);
    PlaceCaret(d, c, t);
    if (shiftHeld) {
        if (!s->active && !AnchorIsCurrent(d, s)) {
            // The anchor was left behind by edits: a new Selection starts where the caret was.
            s->anchor = before;
            s->anchorOffset = beforeOffset;
        }
        // Runs after the caret has its new place, since that is where the Selection is extended
        // to.
        ExtendSelectionToCaret(d, c, s, t);
    }
    RepaintIfRealLineChanged(d, c, t, before);
    CaretMoved(d, c, t, MovedRight);
}

} // namespace wf
