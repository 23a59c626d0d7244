// Block editing and the clipboard: inserting text of any number of lines at the caret, deleting
// the Selection, taking the selected text, and the editor's cut, copy, paste and delete.
#pragma once

#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// Links the detached chain (first row, first RealLine, k RealLines of one row each, as
// BuildLinesFromText makes it) into the text at the caret and puts the caret after it. The
// chain is consumed in every case. ErrNone, or ErrNoMemory with the text unchanged.
[[nodiscard]] ErrorCode InsertLinesAtCaret(Document* d, TextPosition* c, LinePosition* t,
                                           DisplayLine* first, RealLine* firstReal,
                                           std::uint32_t k);
// Inserts a 0-terminated text (CR, LF, CR LF and LF CR end lines). ErrNone, ErrNoArgument for
// none, ErrNoMemory with the text unchanged.
[[nodiscard]] ErrorCode InsertTextAtCaret(Document* d, TextPosition* c, LinePosition* t,
                                          const WCHAR* text);
// Inserts the clipboard's Unicode text; nothing when there is none or it cannot be opened.
// ErrNone, or ErrNoMemory with the text unchanged.
[[nodiscard]] ErrorCode PasteFromClipboard(Document* d, TextPosition* c, LinePosition* t);
// Deletes the selected text, leaving the caret where it began and the Selection dropped.
// ErrNone, or ErrNoMemory when the joined line could not grow: the text and the Selection then
// stay.
[[nodiscard]] ErrorCode DeleteSelection(Document* d, TextPosition* c, Selection* s,
                                        LinePosition* t);
// Deletes [a:ao, b:bo) and reflows the joined RealLine; *band receives the rows to repaint.
// ErrNone, or ErrNoMemory with nothing changed.
struct Band;
[[nodiscard]] ErrorCode DeleteRangeAndReflow(Document* d, LinePosition* t, const LinePosition* a,
                                             std::uint32_t ao, const LinePosition* b,
                                             std::uint32_t bo, Band* band);
// A copy of the selected text with "\r\n" between RealLines, from the runtime's malloc (the
// caller frees it with free); none when nothing is selected or memory is short.
WCHAR* GetSelectedText(const Selection* s);
// Puts the selected text on the clipboard as CF_UNICODETEXT; false when memory was short or the
// clipboard could not be opened or taken.
bool CopySelectionToClipboard(const Selection* s);

// The editor messages of these commands, on the current Document.
[[nodiscard]] ErrorCode HandleCopy();   // EDM_COPY: ErrNone or ErrCopy
[[nodiscard]] ErrorCode HandleCut();    // EDM_CUT: ErrNone or ErrCopy
[[nodiscard]] ErrorCode HandlePaste();  // EDM_PASTE
[[nodiscard]] ErrorCode HandleDelete(); // EDM_DELETE
[[nodiscard]] ErrorCode HandleInsertText(const WCHAR* text,
                                         bool deleteSelection); // EDM_INSERT_TEXT
[[nodiscard]] ErrorCode HandleGetSelectedText(WCHAR** out);     // EDM_GET_SELECTED_TEXT

} // namespace wf
