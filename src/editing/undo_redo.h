// Undo and redo of the current Document's edits. A step is replayed through the editing
// operations that made it, with recording switched off; block steps turn into their inverse in
// place, so that the next redo or undo can replay them in turn.
#pragma once

#include "records/editor_state.h"
#include "records/undo.h"

namespace wf {

// 1 when an edit was undone (or redone), else 0: nothing to replay, or the replay was refused
// because memory was short or the record no longer fits the text (the history then stays).
int Undo(Document* d, TextPosition* c, LinePosition* t, Selection* s, DisplayLine* head);
int Redo(Document* d, TextPosition* c, LinePosition* t, Selection* s, DisplayLine* head);

// Replays a replace-all record: backwards puts the found text back in place of every
// replacement, forwards replaces again. The caret keeps its RealLine and offset (at most the
// line's end). 1 when replayed, 0 when the record holds no positions, -1 when refused (memory
// short or the text no longer holds what the record says); nothing changes unless 1.
int ReplayReplaceAll(Document* d, TextPosition* c, LinePosition* t, DisplayLine* head,
                     const UndoRecord* r, bool backwards);

} // namespace wf
