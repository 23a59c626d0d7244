// Steps shared by the operations that change text at the caret: the repaint band, room in a
// RealLine, and keeping the view's first row and an unused Selection valid across an edit.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"
#include "text/layout.h"
#include "text/text_model.h"

#include <cstdint>

namespace wf {

// The rectangle an edit repaints, in client coordinates, always reaching the right edge; 64
// bits because rows far above or below the view give coordinates outside the window.
struct Band {
    std::int64_t left;
    std::int64_t top;
    std::int64_t bottom;
};

// What a Document's rows are wrapped to.
inline std::int32_t WrapWidth(const Document* d) {
    return d->clientWidth - editorState.leftIndent;
}

// Client y of row p's top edge when t is the first visible row.
inline std::int64_t RowY(const LinePosition* p, const LinePosition* t) {
    return (static_cast<std::int64_t>(p->lineIndex) - t->lineIndex) * editorState.lineHeight;
}

// Client x of the caret, computed rather than read from screenX, which is stale while the
// editor has no focus.
std::int64_t CaretClientX(const Document* d, const TextPosition* c);

// Invalidates the band (clipped to the client area) without erasing and paints at once. The
// right edge is the client area's as it is now: it grows when a scroll bar goes away.
void RepaintBand(const Document* d, const Band& band);

// Rows from dl to the last row of its RealLine, dl included.
std::uint32_t RowsToRealLineEnd(const DisplayLine* dl);
// The first row of dl's RealLine.
DisplayLine* FirstRowOf(DisplayLine* dl);

// Makes r's spare room hold at least `more` characters beyond its length, so that a later
// change that must not fail halfway needs no allocation. False when memory is short.
bool ReserveRoom(RealLine* r, std::uint32_t length, std::uint32_t more);

// Without word wrap the widest row only grows with an edit.
void RaiseWidest(Document* d, std::int32_t width, std::uint32_t index);

// Undo and redo replay edits with recording switched off; smart input stays out of replays.
bool ReplayingUndo();

// The last character of a and the first of b, when either is a blank: the rows then meet at a
// place where wrapping by words may break.
bool SeamAtBlank(const DisplayLine* a, const DisplayLine* b);

// Caret moves made inside an edit go through the editor's key handling; with Shift held that
// would extend the Selection over the text being edited. Shift counts as released meanwhile.
class ShiftReleased {
public:
    ShiftReleased() : saved_(editorState.shiftHeld) { editorState.shiftHeld = 0; }
    ~ShiftReleased() { editorState.shiftHeld = saved_; }
    ShiftReleased(const ShiftReleased&) = delete;
    ShiftReleased& operator=(const ShiftReleased&) = delete;

private:
    std::uint8_t saved_;
};

// The first visible row can lie below the edited RealLine when the caret was scrolled out of
// view above it (the scroll bar moves the view, not the caret). Its row and RealLine numbers
// then shift by what the edit added or removed.
class TopBelowEdit {
public:
    TopBelowEdit(const Document* d, const LinePosition* t, std::uint32_t editedRealLine)
        : below_(t->realLineIndex > editedRealLine), rows_(d->displayLineCount) {}
    void Follow(const Document* d, LinePosition* t, std::int64_t realLinesAdded) const;

private:
    bool below_;
    std::uint32_t rows_;
};

// Keeps a place in the first row's RealLine across a relayout of that RealLine, when the first
// row lies in it (its row may be freed); does nothing for a first row elsewhere.
class TopAnchor {
public:
    TopAnchor(LinePosition* t, const RealLine* edited);
    // Finds the row again; true when the first row's index changed.
    bool Relocate();

private:
    LinePosition* t_;
    OffsetAnchor anchor_{};
    bool active_ = false;
    std::uint32_t index_ = 0;
};

// A caret placed at the start of a continuation row that begins with a hidden blank goes to the
// end of the row before, the same place in the text: CaretMoved would otherwise move it right,
// past the blank, and what is typed next would land behind it.
void KeepCaretBeforeHiddenBlank(Document* d, TextPosition* c);

// A scroll bar that comes or goes runs the size handler, whose own caret step can carry the
// caret past a hidden blank; the caret goes back to `offset` of its RealLine (before the blank).
void HoldCaretAt(Document* d, TextPosition* c, std::uint32_t offset);

// Puts the ends of an inactive Selection at the caret: after an edit their rows may be gone,
// and Shift (which extends from the anchor) must start from a row that exists.
void SettleInactiveSelection(Document* d);

// Rewriting whole RealLines in place, as replace all and its undo and redo do: the caret and
// the first visible row keep their places in the text, and a RealLine is one row while its text
// is rewritten, wrapped again (or measured for the widest row, without word wrap) after.
class LineRewrite {
public:
    LineRewrite(Document* d, TextPosition* c, LinePosition* t);
    // Folds the rows of the RealLine that begins at row into row.
    void Open(DisplayLine* row) {
        if (d_->wordWrap) d_->displayLineCount -= MergeDisplayLines(row);
    }
    // After the RealLine at row (number realIndex) became `length` characters long: wraps it
    // again or raises the widest row. Returns the first row of the next RealLine, or none.
    DisplayLine* Close(ce::HDC dc, DisplayLine* row, std::uint32_t length,
                       std::uint32_t realIndex) {
        if (!d_->wordWrap) {
            // Without word wrap a RealLine is one row: its index is the row's.
            RaiseWidest(d_, TextWidth(dc, row->line->text, 0, length, nullptr), realIndex);
            return row->next;
        }
        std::uint32_t rows = 0;
        DisplayLine* next = WrapForward(dc, row, WrapWidth(d_), &rows);
        d_->displayLineCount += rows - 1;
        return next;
    }
    // Once every line is rewritten: the first row and the caret found again (a caret on a hidden
    // blank at a row start stays before it), the caret's x measured and the caret brought into
    // view.
    void Finish(DisplayLine* head);

    LineRewrite(const LineRewrite&) = delete;
    LineRewrite& operator=(const LineRewrite&) = delete;

private:
    Document* d_;
    TextPosition* c_;
    LinePosition* t_;
    OffsetAnchor caret_;
    OffsetAnchor top_;
};

} // namespace wf
