// Moving the caret: by keys, by a count of characters, to word edges, to a stylus point and to a
// line number. Every move works on rows (DisplayLines), never changes text, and ends with
// CaretMoved. Horizontal moves set the caret's preferredX; vertical moves aim at it.
#pragma once

#include "records/editor_state.h"
#include "records/edm.h"
#include "text/view.h"

#include <cstdint>

namespace wf {

// Which way MoveCaretBy and MoveCaretToWordEdge go.
enum MoveDirection : std::uint8_t { MoveForward = 0, MoveBackward = 1 };

// Ends every caret move: the caret counts as moved (a find starts from it), smart input drops a
// pending capital, a caret on the hidden blank at a row start goes on the way it went, and the
// shell's caret callback is told where the caret rests. The view operations that move the
// caret are given it as their CaretMovedFn.
void CaretMoved(Document* d, TextPosition* c, LinePosition* t, CaretMoveDirection direction);

// One character left or right within the row; at a row boundary the editor window is sent the
// key-down messages Up and End (Down and Home), which run the whole key protocol re-entrantly.
void MoveCaretLeft(Document* d, TextPosition* c, LinePosition* t);
void MoveCaretRight(Document* d, TextPosition* c, LinePosition* t);
void MoveCaretUp(Document* d, TextPosition* c, LinePosition* t);
void MoveCaretDown(Document* d, TextPosition* c, LinePosition* t);
void MoveCaretPageUp(Document* d, TextPosition* c, LinePosition* t);
void MoveCaretPageDown(Document* d, TextPosition* c, LinePosition* t);
// Start and end of the caret's row (not of its RealLine).
void MoveCaretHome(Document* d, TextPosition* c, LinePosition* t);
void MoveCaretEnd(Document* d, TextPosition* c, LinePosition* t);
// n characters forward or backward: a RealLine boundary counts as one character, a wrap
// boundary as none; stops at either end of the text.
void MoveCaretBy(Document* d, TextPosition* c, LinePosition* t, std::uint32_t n,
                 MoveDirection direction);
// To the end (forward) or start (backward) of the word at the caret.
void MoveCaretToWordEdge(Document* d, TextPosition* c, LinePosition* t, MoveDirection direction);
// To the character boundary nearest left of client point (x, y); below the text: the last row.
void PlaceCaretAtPoint(Document* d, TextPosition* c, LinePosition* t, std::int32_t x,
                       std::int32_t y);
// EDM_SET_POSITION: mode bits PositionSetView, PositionByRealLine, PositionByDisplayLine.
void SetCaretFromPosition(Document* d, TextPosition* c, LinePosition* t, Selection* s,
                          std::uint8_t shiftHeld, const DocumentPosition* p, std::uint32_t mode);

} // namespace wf
