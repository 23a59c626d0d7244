// The Documents of the editor: creating, selecting, closing, resetting and destroying them,
// their titles, the relayout marks of Documents that are not current, and the editor state's
// life from WM_CREATE to WM_DESTROY.
// A Document's path, title and segments and its caret's positions are LocalAlloc blocks.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// A new Document in the next free slot (not made current); its index goes to *index.
// ErrTooManyDocuments (ten are open), ErrNoMemory (no memory for the record) or ErrInit (its
// lists or history could not be made).
[[nodiscard]] ErrorCode CreateDocument(int wordWrap, int smartInput, std::uint32_t* index);
// Makes Document index current and brings its layout up to date; the caller checks the index.
void SelectDocument(std::uint32_t index);
// Destroys the current Document (at least two are open) and makes the one that was current
// before it current again.
void CloseCurrentDocument();
// Empties the current Document: no text, path, undo history or modified flag.
void ResetDocument();
// Replaces a Document's lines with one empty line (one row). ErrNoMemory when memory is short
// and there was no line to reuse.
[[nodiscard]] ErrorCode ClearText(RealLine* realHead, DisplayLine* displayHead);
// Caret, top and Selection back to the start, history cleared, and a complete relayout: the
// size handler runs with the stored size after the stored width was set to this one.
inline constexpr std::int32_t ForcedRelayoutWidth = 65535;
void ResetPositions(Document* d);
// Sets (or with none clears) the title of Document index. ErrNoMemory when memory is short (the
// Document is then untitled); clearing never fails.
[[nodiscard]] ErrorCode SetDocumentTitle(std::uint32_t index, const WCHAR* title);
// Marks every other Document for relayout when it next becomes current (for RelayoutWrapType
// only Documents with word wrap).
void MarkOtherDocuments(RelayoutKind kind);
// Frees everything d owns (not the record itself).
void DestroyDocument(Document* d);

// Points the current shortcuts of editorState at the current Document.
void RenewShortcuts();

// WM_CREATE: the editor's state for window (stock system font, Document 0 current, font
// metrics). ErrNone, or the ErrorCode of creating Document 0.
[[nodiscard]] ErrorCode CreateEditorState(ce::HWND window);
// WM_DESTROY: destroys every Document, the font held and the measuring buffer.
void DestroyEditorState();
// Reads averageCharWidth, lineHeight, spaceWidth and tabWidth from the editor font.
void ReadFontMetrics();

} // namespace wf
