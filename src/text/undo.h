// A Document's undo history: creating and clearing the ring, recording edits into the current
// Document's history (editorState.undo), and asking whether undo or redo is possible.
// Replaying the records is done by the editing layer.
#pragma once

#include "records/editor_state.h"
#include "records/undo.h"

#include <cstdint>

namespace wf {

// False when the ring cannot be allocated (the history is then invalid).
bool InitHistory(UndoHistory* h);
void ClearHistory(UndoHistory* h);
void DestroyHistory(UndoHistory* h);

// Recording into the slot at `current` of the current history. Each returns whether it
// recorded: not when the history is invalid, not recording, or memory ran short (the history is
// then cleared).
bool UndoSetPosition(std::uint32_t realLineIndex, std::uint32_t offset);
bool UndoSetChar(WCHAR c, std::uint32_t kind);
bool UndoSetRangeText(const DisplayLine* a, std::uint32_t i, const DisplayLine* b, std::uint32_t j,
                      std::uint32_t kind);
bool UndoSetEndPosition(std::uint32_t realLineIndex, std::uint32_t offset, std::uint32_t kind);
bool UndoBeginReplaceAll(const WCHAR* findText, const WCHAR* replaceText);
// Works while replaying too; only ever appends to a replace-all record being filled. matched:
// the find text's length of units that the replacement replaces, read before it is made; none
// when they are known to equal the find text (a case-sensitive match).
bool UndoAddReplacePosition(std::uint32_t realLineIndex, std::uint32_t offset,
                            const WCHAR* matched = nullptr);
bool UndoCommit();

bool CanUndo(const UndoHistory* h);
bool CanRedo(const UndoHistory* h);

} // namespace wf
