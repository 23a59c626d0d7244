// Typing and deletion at the caret of the current Document: a character, Enter, Backspace and
// Delete. Each rewraps what changed, repaints the band of rows that can have changed, keeps the
// caret and view up to date and records one undo step.
#pragma once

#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// Each returns ErrNone, or ErrNoMemory when memory was short; the Document and its text are
// then unchanged.

// Inserts ch before the caret and moves the caret past it. CR, LF and 0 are never stored (a
// RealLine holds no line break); the code units that stand for hidden blanks are stored as
// U+FFFD. Smart input follows the character unless an undo step is being replayed.
[[nodiscard]] ErrorCode InsertCharAtCaret(Document* d, TextPosition* c, LinePosition* t, WCHAR ch);
// Enter: the rest of the caret's RealLine becomes a new RealLine; the caret goes to its start.
[[nodiscard]] ErrorCode SplitLineAtCaret(Document* d, TextPosition* c, LinePosition* t);
// Removes the character before the caret, or joins the caret's RealLine to the previous one.
[[nodiscard]] ErrorCode BackspaceAtCaret(Document* d, TextPosition* c, LinePosition* t);
// Removes the character after the caret, or joins the next RealLine; nothing at the very end.
[[nodiscard]] ErrorCode DeleteAtCaret(Document* d, TextPosition* c, LinePosition* t);

} // namespace wf
