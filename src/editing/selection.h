// The Selection: extending and dropping it, repainting only what changed, select all, select
// word, and the word-delimiter test shared with whole-word search. OrderSelection and
// SelectionSpanInLine live with painting, which needs them too.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"
#include "text/selection_span.h"

#include <cstdint>

namespace wf {

// extend 0 drops the Selection (its ends stay); otherwise the extent moves to (p, offset) and
// the Selection is active when the two ends differ.
void SetSelectionExtent(Selection* s, const LinePosition* p, std::uint32_t offset, int extend);
// Copies s to editorState.previousSelection, for SelectionChangeRect to compare with.
void SaveSelection(const Selection* s);
// The client rectangle that shows the difference between previousSelection and s, in *r; false
// when nothing visible changed. positions: the caret's, used only for the caret's row.
bool SelectionChangeRect(const Selection* s, const Document* d, const LinePosition* t, ce::RECT* r,
                         const std::int32_t* positions);
// Invalidates SelectionChangeRect's rectangle and paints it at once.
void RedrawSelectionChange(ce::HWND window, const Document* d, const LinePosition* t,
                           const Selection* s, const std::int32_t* positions);
// Selects the whole text of the Document whose row list starts at head; the caret stays.
void SelectAll(ce::HWND window, DisplayLine* head, Selection* s);
// Selects the word (or the one delimiter) at the caret and moves the caret to its end.
void SelectWordAtCaret(Document* d, TextPosition* c, Selection* s, LinePosition* t);
// Whether c is in editorState.wordDelimiters.
bool IsWordDelimiter(WCHAR c);

// The steps the editor runs around caret moves, over the current editorState.window:
// both ends at the caret, the Selection left inactive.
void SetAnchorAtCaret(Selection* s, const TextPosition* c);
// SaveSelection, SetSelectionExtent(drop), RedrawSelectionChange; the caret's positions are
// passed when withPositions is set.
void DropSelection(const Document* d, const TextPosition* c, Selection* s, const LinePosition* t,
                   bool withPositions);
// Whether the Delete and Backspace keys are to remove the Selection. Ends on either side of a row
// seam are an active Selection of no characters: it is dropped, and the key removes a character
// as it would at the same place laid out otherwise.
bool DropSelectionOfNothing(const Document* d, const TextPosition* c, Selection* s,
                            const LinePosition* t);
// SaveSelection, SetSelectionExtent(extend) to the caret, RedrawSelectionChange with the
// caret's positions.
void ExtendSelectionToCaret(const Document* d, const TextPosition* c, Selection* s,
                            const LinePosition* t);
// True when the anchor of s still names a row of d at its recorded index and an offset inside
// it. An inactive Selection's anchor is not kept up to date by edits; extending from it is safe
// only after this says so.
bool AnchorIsCurrent(const Document* d, const Selection* s);

} // namespace wf
