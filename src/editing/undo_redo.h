// Undo and redo of the current Document's edits. A step is replayed through the editing
// operations that made it, with recording switched off; block steps turn into their inverse in
// place, so that the next redo or undo can replay them in turn.
#pragma once

#include "records/editor_state.h"
#include "records/undo.h"

namespace wf {

// Whether an edit was undone (or redone): not when there is nothing to replay, or when the
// replay was refused because memory was short or the record no longer fits the text (the
// history then stays).
bool Undo(Document* d, TextPosition* c, LinePosition* t, Selection* s, DisplayLine* head);
bool Redo(Document* d, TextPosition* c, LinePosition* t, Selection* s, DisplayLine* head);

// Replays a replace-all record: backwards puts the found text back in place of every
// replacement, forwards replaces again. The caret keeps its RealLine and offset (at most the
// line's end). ErrNone when replayed or when the record holds no positions (nothing to do);
// refused, with nothing changed, ErrNoMemory when memory is short and ErrNotFound when the
// text no longer holds what the record says.
[[nodiscard]] ErrorCode ReplayReplaceAll(Document* d, TextPosition* c, LinePosition* t,
                                         DisplayLine* head, const UndoRecord* r, bool backwards);

} // namespace wf
