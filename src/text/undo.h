// A Document's undo history: creating and clearing the ring, recording edits into the current
// Document's history (editorState.undo), and asking whether undo or redo is possible.
// Replaying the records is done by the editing layer.
#pragma once

#include "records/editor_state.h"
#include "records/undo.h"

#include <cstdint>

namespace wf {

// 1, or 0 when the ring cannot be allocated (the history is then invalid).
int InitHistory(UndoHistory* h);
void ClearHistory(UndoHistory* h);
void DestroyHistory(UndoHistory* h);

// Recording into the slot at `current` of the current history. Each returns 1, or 0 when the
// history is invalid, not recording, or memory ran short (the history is then cleared).
int UndoSetPosition(std::uint32_t realLineIndex, std::uint32_t offset);
int UndoSetChar(WCHAR c, std::uint32_t kind);
int UndoSetRangeText(const DisplayLine* a, std::uint32_t i, const DisplayLine* b, std::uint32_t j,
                     std::uint32_t kind);
int UndoSetEndPosition(std::uint32_t realLineIndex, std::uint32_t offset, std::uint32_t kind);
int UndoBeginReplaceAll(const WCHAR* findText, const WCHAR* replaceText);
// Works while replaying too; only ever appends to a replace-all record being filled. matched:
// the find text's length of units that the replacement replaces, read before it is made; none
// when they are known to equal the find text (a case-sensitive match).
int UndoAddReplacePosition(std::uint32_t realLineIndex, std::uint32_t offset,
                           const WCHAR* matched = nullptr);
int UndoCommit();

int CanUndo(const UndoHistory* h);
int CanRedo(const UndoHistory* h);

} // namespace wf
