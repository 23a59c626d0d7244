// A checker of everything a Document's lists and positions must satisfy between operations,
// and the Document's text as checks compare it, for tests and fuzzers.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"

#include <string>

namespace wf {

// Describes the first broken invariant of d, or returns an empty string when all hold.
// Widths are measured on dc (the editor window's when none) with editorState's metrics.
std::string CheckDocument(const Document* d, ce::HDC dc = nullptr);
// With word wrap: no row is wider than the wrap width unless it holds one character. Not part
// of CheckDocument: a layout short of memory for new rows leaves rows wider, and stays valid.
std::string CheckWrapWidths(const Document* d, ce::HDC dc = nullptr);
// Only the two lists and displayLineCount: for code that changes text below the view, such as
// the text primitives, which do not keep the caret and the view up to date.
std::string CheckDocumentLines(const Document* d);
// The whole text as copying it gives it: RealLines joined by "\r\n", hidden blanks shown.
std::u16string DocumentText(const Document* d);

} // namespace wf
