// The editor window: its class, creation and destruction, and the window procedure that
// dispatches the platform's messages and every EDM_* message to the editor's operations.
#include "editor/editor_api.h"

#include "editing/clipboard.h"
#include "editing/navigation.h"
#include "editing/search.h"
#include "editing/selection.h"
#include "editing/undo_redo.h"
#include "editor/context_menu.h"
#include "editor/documents.h"
#include "editor/files.h"
#include "editor/input.h"
#include "platform/kernel.h"
#include "platform/win.h"
#include "records/editor_state.h"
#include "text/layout.h"
#include "text/render.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <algorithm>

namespace wf {
namespace {

using ce::LPARAM;
using ce::LRESULT;
using ce::UINT;
using ce::WPARAM;

// A document index in lParam: 0 <= index < count.
bool ValidIndex(LPARAM index) {
    // Both bounds are needed because LPARAM is signed: with three Documents open, 0 to 2 pass,
    // while 3 and -1 fail.
    return index >= 0 && index < editorState.documents.count;
}
// A document index in wParam, compared as an unsigned number.
bool ValidIndex(WPARAM index) {
    // One comparison is enough here: a -1 sent in wParam arrives as the largest unsigned value and
    // fails it.
    return index < editorState.documents.count;
}

// Does no check of its own, so every caller runs ValidIndex first; an unchecked index would read
// outside the open slots.
Document* Slot(std::uintptr_t index) {
    return editorState.documents.slots[index];
}

// UpdateWindow sends WM_PAINT straight to the window procedure, so the painting is done before
// this returns. The FALSE leaves the background unerased beforehand.
void Repaint(ce::HWND h) {
    ce::InvalidateRect(h, nullptr, ce::FALSE);
    ce::UpdateWindow(h);
}

// Works in rising steps: RefreshLayout and RefreshFont reread the metrics and then lay out the
// current Document, RefreshFont also renews the caret, and any other value just repaints. The
// metrics come first because the relayout is made for the new values.
ErrorCode RefreshMetrics(ce::HWND h, WPARAM which) {
    Document* d = editorState.document;
    if (which == RefreshLayout || which == RefreshFont) {
        ReadFontMetrics();
        RelayoutForMetrics(d, CaretMoved);
    }
    // A system caret keeps the size it was created with, so it has to be made anew for another
    // font. The two messages run HandleKillFocus and then HandleSetFocus without moving the real
    // focus; their order matters, and a Document without a caret is left alone.
    if (which == RefreshFont && (d->caret.flags & CaretExists)) {
        ce::SendMessageW(h, ce::WM_KILLFOCUS, 0, 0);
        ce::SendMessageW(h, ce::WM_SETFOCUS, 0, 0);
    }
    Repaint(h);
    return ErrNone;
}

// Applies the fields named in the mask and notes in two flags what they call for, so that a single
// EDM_REFRESH_METRICS at the end does the work once, however many fields changed. Tab size and
// indent are first brought into range, and the value in force is written back into the caller's
// record.
ErrorCode SetViewSettings(ce::HWND h, ViewSettings* s) {
    if (!s) return ErrNoArgument;
    EditorState& e = editorState;
    bool relayout = false, newFont = false;
    if (s->mask & ViewSelectionColor) e.selectionColor = s->selectionColor;
    if (s->mask & ViewSelectedTextColor) e.selectedTextColor = s->selectedTextColor;
    if (s->mask & ViewBackgroundColor) e.backgroundColor = s->backgroundColor;
    if (s->mask & ViewTextColor) e.textColor = s->textColor;
    if (s->mask & ViewCaretLineTextColor) e.caretLineTextColor = s->caretLineTextColor;
    if (s->mask & ViewTabSize) {
        // The result lies between 1 and 32. The unsigned comparison also catches negative sizes: 0
        // gives 1, 40 gives 32, and -1, seen as 4294967295, gives 32 as well.
        const std::int32_t tab = s->tabSize == 0                               ? 1
                                 : static_cast<std::uint32_t>(s->tabSize) > 32 ? 32
                                                                               : s->tabSize;
        s->tabSize = tab;
        // The corrected value is compared, not the one sent: asking for 40 when 32 is in force
        // costs no relayout.
        if (tab != e.tabSize) {
            e.tabSize = tab;
            MarkOtherDocuments(RelayoutMetrics);
            relayout = true;
        }
    }
    if (s->mask & ViewLeftIndent) {
        // The indent may take at most half the current Document's width. At a width of 480 an
        // indent of 300 becomes 240, and so does -5, which is huge as an unsigned number.
        const auto half = static_cast<std::uint32_t>(e.document->clientWidth / 2);
        const std::int32_t indent = static_cast<std::uint32_t>(s->leftIndent) > half
                                        ? static_cast<std::int32_t>(half)
                                        : s->leftIndent;
        s->leftIndent = indent;
        if (indent != e.leftIndent) {
            e.leftIndent = indent;
            // The current Document is not among those marked; it is laid out by the message sent
            // at the end.
            MarkOtherDocuments(RelayoutMetrics);
            relayout = true;
        }
    }
    // A null font, or the handle already in use, changes nothing even when its mask bit is set.
    if ((s->mask & ViewFont) && s->font && s->font != e.font) {
        e.font = s->font;
        MarkOtherDocuments(RelayoutMetrics);
        newFont = true;
    }
    if ((s->mask & ViewCaretWidth) && s->caretWidth != e.caretWidth) {
        e.caretWidth = s->caretWidth;
        // With a new font the RefreshFont below renews the caret anyway, and by then with the new
        // metrics, so it is not done twice.
        if (!newFont && (e.document->caret.flags & CaretExists)) {
            ce::SendMessageW(h, ce::WM_KILLFOCUS, 0, 0);
            ce::SendMessageW(h, ce::WM_SETFOCUS, 0, 0);
        }
    }
    // The font case is tested first because it includes all that RefreshLayout does. Even when no
    // value changed the window is repainted, which is what makes new colours show.
    ce::SendMessageW(h, EDM_REFRESH_METRICS,
                     newFont    ? RefreshFont
                     : relayout ? RefreshLayout
                                : RefreshRepaint,
                     0);
    return ErrNone;
}

ErrorCode GetViewSettings(ViewSettings* s) {
    if (!s) return ErrNoArgument;
    const EditorState& e = editorState;
    s->font = e.font;
    s->tabSize = e.tabSize;
    s->caretWidth = e.caretWidth;
    s->leftIndent = e.leftIndent;
    s->selectionColor = e.selectionColor;
    s->selectedTextColor = e.selectedTextColor;
    s->backgroundColor = e.backgroundColor;
    s->textColor = e.textColor;
    s->caretLineTextColor = e.caretLineTextColor;
    return ErrNone;
}

// The two settings are handled apart: the wrap type changes at once, while the hiding of blanks is
// taken over only when no open Document has word wrap. ErrNone is returned in either case, so it
// does not tell whether hide was applied.
ErrorCode SetWrapOptions(ce::HWND h, WPARAM type, LPARAM hide) {
    EditorState& e = editorState;
    if (type > 1) return ErrBadValue;
    if (type != e.wrapType) {
        e.wrapType = static_cast<std::uint8_t>(type);
        MarkOtherDocuments(RelayoutWrapType);
        // MarkOtherDocuments leaves out the current Document, so it is laid out here, and only if
        // its rows depend on the wrap type.
        if (e.document->wordWrap) ce::SendMessageW(h, EDM_REFRESH_METRICS, RefreshLayout, 0);
    }
    // Hidden blanks already stored in wrapped text must keep matching the setting.
    bool anyWrapped = false;
    for (int i = 0; i < e.documents.count; ++i)
        anyWrapped |= e.documents.slots[i]->wordWrap != 0;
    if (!anyWrapped) e.hideSpaceSymbols = hide ? 1 : 0;
    return ErrNone;
}

// The part of a path after its last folder separator ('\' on the device, '/' on the host).
const WCHAR* FileNameOf(const WCHAR* path) {
    // Starting at path itself makes a bare name come back whole. The result points into path and
    // is no copy; a path that ends with a separator gives an empty string.
    const WCHAR* name = path;
    for (const WCHAR* p = path; *p; ++p)
        if (*p == u'\\' || *p == u'/') name = p + 1;
    return name;
}

// Picks the Document to receive the file, loads into it, then sets the title and repaints. When
// CreateDocument fails, nothing has changed yet and the current Document stays as it was.
ErrorCode OpenFile(ce::HWND h, const FileRequest* r, const WCHAR* title) {
    if (!r || !r->path) return ErrNoArgument;
    Document* d = editorState.document;
    // A current Document with neither a path nor changes is reused, so opening a file right after
    // the start leaves one Document, not two.
    const bool created = d->path || d->modified;
    if (created) {
        std::uint32_t index = 0;
        if (const ErrorCode e = CreateDocument(d->wordWrap, d->smartInput & 1, &index);
            e != ErrNone)
            return e;
        SelectDocument(index);
        // SelectDocument has changed editorState.document; the earlier pointer still names the
        // Document that must not be overwritten.
        d = editorState.document;
    }
    if (const ErrorCode result = LoadFile(d, r->path, r->encoding); result != ErrNone) {
        // The Document that was to receive the file goes, whether made for it or reused (an
        // untitled one without changes); the only one left is reset and loses its title.
        ce::SendMessageW(h, EDM_CLOSE_DOCUMENT, 0, 0);
        return result;
    }
    // The file is open: a title that cannot be stored leaves the Document untitled.
    static_cast<void>(
        SetDocumentTitle(editorState.documents.currentIndex, title ? title : FileNameOf(r->path)));
    Repaint(h);
    return ErrNone;
}

// The number of RealLines of d: from the caret's (or the first visible row's, when it lies
// further down) RealLine index, counting the RealLines that follow.
std::uint32_t RealLineCount(const Document* d) {
    // Starting at the later of the two known positions shortens the walk. Rows of one wrapped line
    // share their RealLine and so add nothing. With the caret on RealLine index 4 and two lines
    // after it, the result is 2 + 4 + 1 = 7.
    const LinePosition* from = d->top.lineIndex > d->caret.at.lineIndex ? &d->top : &d->caret.at;
    std::uint32_t count = 0;
    for (const DisplayLine* dl = from->line; dl->next; dl = dl->next)
        if (dl->next->line != dl->line) ++count;
    return count + from->realLineIndex + 1;
}

// Fills just the fields asked for in the mask; the others keep what the caller had in them. The
// mask also spares the walk over the rows when the RealLine count is not wanted.
ErrorCode GetDocumentInfo(DocumentInfo* info, LPARAM index) {
    if (!info) return ErrNoArgument;
    if (!ValidIndex(index)) return ErrBadIndex;
    const Document* d = Slot(static_cast<std::uintptr_t>(index));
    if (info->mask & InfoDisplayLineCount) info->displayLineCount = d->displayLineCount;
    if (info->mask & InfoRealLineCount) info->realLineCount = RealLineCount(d);
    if (info->mask & InfoEncoding) info->encoding = d->encoding;
    return ErrNone;
}

// Tests the index before the record, the reverse of GetDocumentInfo: when both are bad this
// returns ErrBadIndex and that one ErrNoArgument.
ErrorCode GetPosition(DocumentPosition* p, LPARAM index) {
    if (!ValidIndex(index)) return ErrBadIndex;
    if (!p) return ErrNoArgument;
    const Document* x = Slot(static_cast<std::uintptr_t>(index));
    // Caret offsets count from the start of the RealLine, so the row's own start is taken off:
    // offset 130 in a row that starts at 100 is column 30.
    p->displayOffset = static_cast<std::int32_t>(x->caret.offset - x->caret.at.line->start);
    p->displayLine = static_cast<std::int32_t>(x->caret.at.lineIndex);
    p->realOffset = static_cast<std::int32_t>(x->caret.offset);
    p->realLine = static_cast<std::int32_t>(x->caret.at.realLineIndex);
    p->hScroll = x->hScrollPos;
    p->topLine = static_cast<std::int32_t>(x->top.lineIndex);
    return ErrNone;
}

// The flags are tested in the order next, replace, replace all, and the first one set decides.
// With none of them set nothing happens and the result is ErrNone.
ErrorCode FindReplace(const FindRequest* q, std::int32_t* count) {
    if (!q) return ErrNoArgument;
    EditorState& e = editorState;
    Document* d = e.document;
    if (q->flags & FIND_NEXT) return FindNext(q, d, e.caret, e.searchState, e.selection, e.top);
    if (q->flags & FIND_REPLACE) {
        // Text is replaced only when the selection already matches the search text; otherwise the
        // call merely moves on to the next match. A user's first Replace thus usually finds, and
        // the second one replaces and finds again.
        if (SelectionEquals(e.selection, q->findText, q->flags)) {
            const ErrorCode deleted = DeleteSelection(d, e.caret, e.selection, e.top);
            if (deleted != ErrNone) return deleted;
            // A null or empty replacement means that the match is just deleted.
            if (q->replaceText && q->replaceText[0]) {
                const ErrorCode inserted = InsertTextAtCaret(d, e.caret, e.top, q->replaceText);
                if (inserted != ErrNone) return inserted;
            }
        }
        return FindNext(q, d, e.caret, e.searchState, e.selection, e.top);
    }
    if (q->flags & FIND_REPLACE_ALL) {
        // ReplaceAll is given the caret and the top row but not the selection, so an active
        // selection is dropped before the text beneath it changes.
        if (e.selection->active) DropSelection(d, e.caret, e.selection, e.top, false);
        const std::uint32_t n = ReplaceAll(q, d, e.caret, e.top, e.displayHead);
        if (count) *count = static_cast<std::int32_t>(n);
    }
    return ErrNone;
}

// Results share one LRESULT: depending on the message it is an ErrorCode, a number, a flag or a
// pointer. Note that d is the Document that was current on entry; after SelectDocument or a close
// it must not be used as the current one.
LRESULT EditorMessage(ce::HWND h, UINT msg, WPARAM w, LPARAM l) {
    EditorState& e = editorState;
    Document* d = e.document;
    switch (msg) {
    case EDM_REFRESH_METRICS:
        return RefreshMetrics(h, w);
    case EDM_REDRAW:
        return RefreshMetrics(h, RefreshRepaint);
    case EDM_NEW_DOCUMENT: {
        std::uint32_t index = 0;
        // The new Document takes over word wrap and smart input from the current one; of
        // smartInput just the lowest bit is passed on, the same bit that EDM_GET_SMART_INPUT
        // reports.
        if (const ErrorCode r = CreateDocument(d->wordWrap, d->smartInput & 1, &index);
            r != ErrNone)
            return r;
        SelectDocument(index);
        // The Document is made: a title that cannot be stored leaves it untitled, and an error
        // would tell the shell that no Document came.
        static_cast<void>(SetDocumentTitle(index, reinterpret_cast<const WCHAR*>(w)));
        return ErrNone;
    }
    case EDM_OPEN_FILE:
        return OpenFile(h, reinterpret_cast<const FileRequest*>(w),
                        reinterpret_cast<const WCHAR*>(l));
    case EDM_SAVE_FILE: {
        const auto* r = reinterpret_cast<const FileRequest*>(w);
        if (!r) return ErrNoArgument;
        if (!ValidIndex(l)) return ErrBadIndex;
        return SaveFile(Slot(static_cast<std::uintptr_t>(l)), r->path, r->encoding, e.saveBom != 0);
    }
    case EDM_CLOSE_DOCUMENT:
        // CloseCurrentDocument needs a second Document to return to. The last one is therefore
        // emptied instead of destroyed, which keeps a current Document in place for the messages
        // that follow.
        if (e.documents.count >= 2) {
            CloseCurrentDocument();
        } else {
            ResetDocument();
            static_cast<void>(SetDocumentTitle(e.documents.currentIndex, nullptr)); // cannot fail
        }
        Repaint(h);
        return ErrNone;
    case EDM_SET_TITLE:
        if (!ValidIndex(l)) return ErrBadIndex;
        return SetDocumentTitle(static_cast<std::uint32_t>(l), reinterpret_cast<const WCHAR*>(w));
    case EDM_SET_VIEW_SETTINGS:
        return SetViewSettings(h, reinterpret_cast<ViewSettings*>(w));
    case EDM_SET_WORD_WRAP:
        // Both sides are reduced to yes or no, since w may be any nonzero value; asking for the
        // state already in force does not wrap the text again.
        if ((w != 0) == (d->wordWrap != 0)) return ErrNone;
        if (w)
            WordWrapOn(d, CaretMoved);
        else
            WordWrapOff(d);
        Repaint(h);
        return ErrNone;
    case EDM_SET_SMART_INPUT:
        d->smartInput = w ? 1 : 0;
        return ErrNone;
    case EDM_SELECT_DOCUMENT:
        if (!ValidIndex(w)) return ErrBadIndex;
        SelectDocument(static_cast<std::uint32_t>(w));
        return ErrNone;
    case EDM_SET_POSITION:
        if (!w) return ErrNoArgument;
        SetCaretFromPosition(d, e.caret, e.top, e.selection, e.shiftHeld,
                             reinterpret_cast<const DocumentPosition*>(w),
                             static_cast<std::uint32_t>(l));
        return ErrNone;
    case EDM_SET_SAVE_BOM:
        e.saveBom = w ? 1 : 0;
        return ErrNone;
    case EDM_SET_WRAP_OPTIONS:
        return SetWrapOptions(h, w, l);
    case EDM_SET_CARET_CALLBACK:
        e.caretCallback = reinterpret_cast<CaretMovedCallback>(w);
        e.caretPosReal = l != 0;
        return ErrNone;
    case EDM_SET_PROGRESS_CALLBACKS:
        // A null pointer switches that callback off: the loader tests each of the two before it
        // calls it.
        e.progressBegin = reinterpret_cast<ProgressBegin>(w);
        e.progressStep = reinterpret_cast<ProgressStep>(l);
        return ErrNone;
    case EDM_SET_BREAK_SYMBOLS:
        if (!w) return ErrNoArgument;
        SetWordDelimiters(reinterpret_cast<const WCHAR*>(w), static_cast<std::uint32_t>(l));
        return ErrNone;
    case EDM_FIND_REPLACE:
        return FindReplace(reinterpret_cast<const FindRequest*>(w),
                           reinterpret_cast<std::int32_t*>(l));
    case EDM_COPY:
        return HandleCopy();
    case EDM_CUT:
        return HandleCut();
    case EDM_PASTE:
        return HandlePaste();
    case EDM_DELETE:
        return HandleDelete();
    case EDM_SELECT_ALL:
        SelectAll(h, e.displayHead, e.selection);
        return ErrNone;
    case EDM_UNDO: // 1 when a step was replayed (the shell ignores it)
        return Undo(d, e.caret, e.top, e.selection, e.displayHead);
    case EDM_REDO:
        return Redo(d, e.caret, e.top, e.selection, e.displayHead);
    case EDM_GET_DOCUMENT_COUNT:
        return e.documents.count;
    case EDM_GET_CURRENT_DOCUMENT:
        return e.documents.currentIndex;
    case EDM_GET_PATH:
    case EDM_GET_TITLE: {
        if (!ValidIndex(l)) return ErrBadIndex;
        if (!w) return ErrNoArgument;
        // The caller receives the Document's own string, not a copy, and must not free it. It may
        // be null, and it holds only until the path or title is replaced: loading a file, for
        // example, frees the old path.
        const Document* x = Slot(static_cast<std::uintptr_t>(l));
        *reinterpret_cast<WCHAR**>(w) = msg == EDM_GET_PATH ? x->path : x->title;
        return ErrNone;
    }
    case EDM_GET_CURRENT_PATH:
        return reinterpret_cast<LRESULT>(d->path);
    case EDM_GET_WORD_WRAP:
        if (!ValidIndex(w)) return ErrBadIndex;
        return Slot(w)->wordWrap;
    case EDM_GET_SMART_INPUT:
        if (!ValidIndex(w)) return ErrBadIndex;
        return Slot(w)->smartInput & 1;
    case EDM_GET_MODIFIED:
        if (!ValidIndex(w)) return ErrBadIndex;
        return Slot(w)->modified;
    case EDM_HAS_SELECTION:
        if (!ValidIndex(w)) return ErrBadIndex;
        return Slot(w)->selection.active;
    case EDM_CAN_UNDO:
        if (!ValidIndex(w)) return ErrBadIndex;
        return CanUndo(&Slot(w)->undo);
    case EDM_CAN_REDO:
        if (!ValidIndex(w)) return ErrBadIndex;
        return CanRedo(&Slot(w)->undo);
    case EDM_GET_DOCUMENT_INFO:
        return GetDocumentInfo(reinterpret_cast<DocumentInfo*>(w), l);
    case EDM_GET_SAVE_BOM:
        return e.saveBom;
    case EDM_GET_VIEW_SETTINGS:
        return GetViewSettings(reinterpret_cast<ViewSettings*>(w));
    case EDM_IS_CARET_SHOWN:
        return (d->caret.flags & CaretInView) ? 1 : 0;
    case EDM_GET_POSITION:
        return GetPosition(reinterpret_cast<DocumentPosition*>(w), l);
    case EDM_GET_SELECTED_TEXT:
        return HandleGetSelectedText(reinterpret_cast<WCHAR**>(w));
    case EDM_INSERT_TEXT:
        return HandleInsertText(reinterpret_cast<const WCHAR*>(w), l != 0);
    case EDM_MOVE_CARET:
        // Only the low byte of l gives the direction: 0 is forward, 1 is backward, and 256 is
        // forward again because its low byte is 0.
        MoveCaretBy(d, e.caret, e.top, static_cast<std::uint32_t>(w),
                    (l & 0xFF) == 0 ? MoveForward : MoveBackward);
        return ErrNone;
    case EDM_SHOW_CARET:
        EnsureCaretVisible(d, e.caret, e.top);
        return ErrNone;
    case EDM_SET_PARTIAL_REPAINT:
        e.partialRepaint = w ? PartialRepaintArmed : PartialRepaintOff;
        return ErrNone;
    case EDM_SET_FILE_OPTIONS:
        // The whole set is replaced: an option not sent is switched off, and bits other than these
        // two are dropped.
        e.fileOptions = static_cast<std::uint32_t>(w) & (FileDetectUtf8 | FileKeepLineEnds);
        return ErrNone;
    default: // 1026 to 1033, 1038 and 1039 are not the editor's
        return ce::DefWindowProcW(h, msg, w, l);
    }
}

// A wrap that ran short of memory left a row wider than the window, its end out of sight: the
// Document is wrapped again before the next message from outside the editor, and again each
// time until memory allows. Never inside the editor's own sends, whose callers hold rows.
void CompleteShortWrap(Document* d) {
    // TakeWrapShortfall stands first, so it is called even for a Document without word wrap, where
    // no new wrap follows.
    if (!TakeWrapShortfall() || !d->wordWrap) return;
    ForceCompleteRewrap(d, CaretMoved);
    ce::InvalidateRect(editorState.window, nullptr, ce::FALSE);
}

// The current Document's text is the window's text (GetWindowTextW), its lines joined by
// "\r\n" as on the clipboard: what the user sees can be read without changing a thing.
const DisplayLine* LastRow(const Document* d) {
    // displayHead is a head without text, and the first row hangs behind it. Even an empty
    // Document has one row, so next is not tested for null.
    const DisplayLine* row = d->displayHead->next;
    while (row->next)
        row = row->next;
    return row;
}

// Measures the same range that GetText copies, so the two agree. The terminating zero is not
// counted; a caller adds one to get the buffer size.
LRESULT TextLength(const Document* d) {
    const DisplayLine* first = d->displayHead->next;
    const DisplayLine* last = LastRow(d);
    return RangeLength(first, first->start, last, last->end);
}

LRESULT GetText(const Document* d, WPARAM size, WCHAR* out) {
    if (!out || size == 0) return 0;
    const DisplayLine* first = d->displayHead->next;
    const DisplayLine* last = LastRow(d);
    const std::size_t n = RangeLength(first, first->start, last, last->end);
    // size includes the terminating zero. A text of 10 characters fits a size of 11 and is copied
    // directly; with a size of 10 it is cut to 9.
    if (n < size) {
        CopyRange(first, first->start, last, last->end, out);
        return static_cast<LRESULT>(n);
    }
    // CopyRange takes no limit, so a text too long for the caller's buffer is first joined in a
    // block of its own and its beginning copied from there.
    auto* all = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
    // Set before the allocation is tested, so that a caller gets an empty string with the result 0
    // when memory is short.
    out[0] = 0;
    if (!all) return 0;
    CopyRange(first, first->start, last, last->end, all);
    std::copy_n(all, size - 1, out);
    out[size - 1] = 0;
    ce::LocalFree(all);
    return static_cast<LRESULT>(size - 1);
}

// The number of EditorWindowProc calls now on the stack. It is above zero while the editor handles
// a message, including those it sends itself.
int messageDepth = 0;

// Counts by its lifetime, so each of the window procedure's many returns lowers the depth again. A
// copy would lower it twice, hence no copying.
struct Nested {
    Nested() { ++messageDepth; }
    ~Nested() { --messageDepth; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

LRESULT EditorWindowProc(ce::HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Must be read before nested is constructed, which raises the depth; afterwards it would be
    // false for every message.
    const bool outermost = messageDepth == 0;
    Nested nested;
    switch (msg) {
    case ce::WM_CREATE:
        if (CreateEditorState(h) != ErrNone) {
            // No first Document: the window is not created, and nothing of it stays.
            DestroyEditorState();
            editorState.window = nullptr;
            // This makes CreateWindowExW return null, by which CreateEditorWindow learns of the
            // failure.
            return -1;
        }
        return 0;
    case ce::WM_DESTROY:
        DestroyEditorState();
        return 0;
    }
    Document* d = editorState.document;
    // Windows sends some messages before WM_CREATE, when there is no Document yet; they take the
    // default path, and all code below may rely on d.
    if (!d) return ce::DefWindowProcW(h, msg, w, l);
    if (outermost) CompleteShortWrap(d);
    switch (msg) {
    case ce::WM_SIZE:
        HandleSize(d, ce::LOWORD(l), ce::HIWORD(l), CaretMoved);
        return 0;
    case ce::WM_SETFOCUS:
        HandleSetFocus(d);
        return 0;
    case ce::WM_KILLFOCUS:
        HandleKillFocus(d);
        return 0;
    case ce::WM_PAINT:
        PaintEditor(d); // shows its own failure
        return 0;
    case ce::WM_GETTEXTLENGTH:
        return TextLength(d);
    case ce::WM_GETTEXT:
        return GetText(d, w, reinterpret_cast<WCHAR*>(l));
    default:
        break;
    }
    // A range test, so the EDM_* numbers must stay between these two constants; a new message
    // numbered beyond them would not reach EditorMessage. Numbers in the range that are not in use
    // end in its default case.
    if (msg >= EDM_REFRESH_METRICS && msg <= EDM_SET_FILE_OPTIONS)
        return EditorMessage(h, msg, w, l);
    if (DispatchInput(msg, w, l)) return 0;
    return ce::DefWindowProcW(h, msg, w, l);
}

} // namespace

ErrorCode RegisterEditorClass(ce::HINSTANCE instance, ce::COLORREF background) {
    // The class background lives as long as the class: the whole run. Only when the class is
    // registered again (the device was restarted) does the old brush go.
    static ce::HBRUSH classBrush = nullptr;
    // The new brush is made before anything else is touched, so a failure here or in the
    // registration leaves the previous brush in place for a class that may still use it.
    ce::HBRUSH brush = ce::CreateSolidBrush(background);
    if (!brush) return ErrCreateBrush;
    ce::WNDCLASSW wc{};
    // CS_DBLCLKS is needed for double-click messages to arrive at all; the two redraw styles
    // invalidate the whole window when its size changes.
    wc.style = ce::CS_VREDRAW | ce::CS_HREDRAW | ce::CS_DBLCLKS;
    wc.lpfnWndProc = EditorWindowProc;
    wc.hInstance = instance;
    wc.hCursor = ce::LoadCursorW(nullptr, ce::IDC_ARROW);
    wc.hbrBackground = brush;
    wc.lpszClassName = EditorClassName;
    if (!ce::RegisterClassW(&wc)) {
        ce::DeleteObject(brush);
        return ErrRegisterClass;
    }
    if (classBrush) ce::DeleteObject(classBrush);
    classBrush = brush;
    return ErrNone;
}

ce::HWND CreateEditorWindow(ce::HINSTANCE instance, ce::HWND parent, int x, int y, int width,
                            int height) {
    // WM_CREATE is handled inside CreateWindowExW, so the instance has to be stored before the
    // call; when it returns, the editor state is already set up.
    editorState.instance = instance;
    ce::HWND window =
        ce::CreateWindowExW(0, EditorClassName, EditorClassName,
                            ce::WS_CHILD | ce::WS_VISIBLE | ce::WS_VSCROLL | ce::WS_HSCROLL, x, y,
                            width, height, parent, nullptr, instance, nullptr);
    if (window) editorState.contextMenu = CreateContextMenu();
    return window;
}

void DestroyEditorWindow() {
    // The handle is cleared at the end, so a second call, or one after a failed creation, does
    // nothing.
    if (!editorState.window) return;
    if (editorState.contextMenu) ce::DestroyMenu(editorState.contextMenu);
    editorState.contextMenu = nullptr;
    // WM_DESTROY is handled during this call and frees the Documents, so the handles are cleared
    // only after it.
    ce::DestroyWindow(editorState.window);
    editorState.window = nullptr;
    editorState.instance = nullptr;
}

} // namespace wf
