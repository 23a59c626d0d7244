// The view of the current Document: the caret, the first visible row, scrolling and the scroll
// bars, and the editor window's size and focus handling. Values of the editor (window, line
// height, left indent, colours) come from editorState.
#pragma once

#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// The wrap width of a window `width` wide once the vertical scroll bar, not shown yet, has
// appeared; 0 when it is shown already or the window has none.
std::int32_t WrapWidthWithVerticalBar(std::int32_t width);
// Moves the system caret to the caret's place when it is in view, else parks it outside.
void PlaceCaret(Document* d, TextPosition* c, const LinePosition* t);
// Measures the caret's row into `positions`; sets lineWidth and realLineLength. When memory is
// too short for `positions` to grow it is left as it was, too short to be read for this row
// (CaretPositions gives none and readers measure the row themselves), while lineWidth and
// realLineLength are still right: nothing is lost, so there is nothing to report.
void MeasureCaretLine(TextPosition* c);
// The caret's edges when they cover its row, else none (measuring it may have failed for lack
// of memory): callers then measure what they need themselves.
const std::int32_t* CaretPositions(const TextPosition* c);
// What MeasureCaretLine would leave after one character was inserted at `offset` of the caret's
// row, or one was removed there (`width` wide), the row otherwise unchanged and its edges
// measured before: the edges before the edit stay and those after it move by the character's
// width, without measuring the row again (a long row costs a pass over its edges, not a measure).
// Either measures the row when its edges cannot be moved (none, a surrogate pair made or broken,
// widths at the limit), and then leaves what it leaves when memory is short.
void UpdateCaretEdgesAfterInsert(TextPosition* c, std::uint32_t offset);
void UpdateCaretEdgesAfterRemove(TextPosition* c, std::uint32_t offset, std::int32_t width);
// The caret's edges from `from` on are those of `row` too (its text the same characters as the
// caret's row holds from there): the caret's next MeasureCaretLine, when it is for that row
// unchanged, moves them into place instead of measuring (a row split off the caret's). Any other
// measure drops the offer; so does DropOfferedCaretEdges.
void OfferCaretEdges(const TextPosition* c, const DisplayLine* row, std::uint32_t from);
void DropOfferedCaretEdges();
// MeasureCaretLine, then x = preferredX = width of the row up to the caret. Returns that x.
std::int32_t UpdateCaretX(Document* d, TextPosition* c);
// Makes row `target` the top row; returns the rows scrolled (new top - old top).
std::int32_t ScrollToLine(Document* d, TextPosition* c, LinePosition* t, std::uint32_t target);
// The hScrollPos that brings offset of dl into view horizontally.
std::int32_t ScrollTargetX(Document* d, const DisplayLine* dl, std::uint32_t offset,
                           const std::int32_t* positions);
void ScrollHorizontally(Document* d, TextPosition* c, LinePosition* t, std::int32_t n);
// Recomputes both scroll bars; returns the rows scrolled when the text shrank below the view.
std::int32_t UpdateScrollBars(Document* d, TextPosition* c, LinePosition* t);
void EnsureCaretVisible(Document* d, TextPosition* c, LinePosition* t);
// EnsureCaretVisible for the start of a keystroke, while the window shows the current text:
// a view that moves by less than a page moves the window contents and paints only the rows
// uncovered, which leaves the same picture as painting everything anew.
void RevealCaret(Document* d, TextPosition* c, LinePosition* t);
// Repaints the visible rows of p's RealLine when the caret's line has its own text colour.
void InvalidateRealLine(Document* d, const LinePosition* t, const LinePosition* p);

// Which way a caret move went. A caret that ends on the hidden blank at a row start goes on
// that way; after a move that went neither way it stays there and nothing is reported.
enum CaretMoveDirection : std::uint8_t { MovedRight = 0, MovedLeft = 1, MovedNeither = 2 };
// What ends every caret move (the editing layer's CaretMoved: it keeps the caret off hidden
// blanks and reports it to the shell). The view operations that move the caret are given it by
// their caller; none means nothing is reported.
using CaretMovedFn = void (*)(Document* d, TextPosition* c, LinePosition* t,
                              CaretMoveDirection direction);

// WM_SIZE: stores the size, relays a wrapped Document out, updates scroll bars and caret, with
// partial repaint armed validates what was visible before and after, and ends with caretMoved.
void HandleSize(Document* d, std::int32_t width, std::int32_t height, CaretMovedFn caretMoved);
// WM_SETFOCUS and WM_KILLFOCUS: the system caret exists only while the editor has the focus.
void HandleSetFocus(Document* d);
void HandleKillFocus(Document* d);

// Rebuilds the whole layout: stores a width one pixel larger so that the size handler, run with
// the real size, wraps every row again.
void ForceCompleteRewrap(Document* d, CaretMovedFn caretMoved);
// Switching word wrap on and off for d (the caller repaints the window afterwards).
void WordWrapOn(Document* d, CaretMovedFn caretMoved);
void WordWrapOff(Document* d);
// After the font, tab size or left indent changed (the metrics in editorState are new).
void RelayoutForMetrics(Document* d, CaretMovedFn caretMoved);

} // namespace wf
