// Document operations and the editor state's life.
#include "editor/documents.h"

#include "editing/navigation.h"
#include "editing/selection.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/win.h"
#include "text/layout.h"
#include "text/line_alloc.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <algorithm>

namespace wf {
namespace {

// Keeps the table of open Documents and the editorState shortcuts that point into the current one.
// Creating a Document only fills the next slot; selecting or closing goes through MakeCurrent,
// which sets the index, renews the shortcuts and then brings the layout up to the window's size.
// Changes that affect Documents in the background are only marked in their relayout bits and
// carried out when they become current. All Documents share one window, so its size and caret are
// handed from the old one to the next.
DocumentTable& Table() {
    return editorState.documents;
}

// Brings a Document that becomes current up to date for the shared window of the given size,
// carrying out what changed while it was not current.
void BringLayoutUpToDate(Document* d, std::int32_t width, std::int32_t height) {
    if (d->wordWrap) {
        if (d->relayout & (RelayoutMetrics | RelayoutWrapType)) {
            // The size is stored here because this branch returns without reaching HandleSize.
            d->clientWidth = width;
            d->clientHeight = height;
            d->relayout &= static_cast<std::uint8_t>(~(RelayoutMetrics | RelayoutWrapType));
            // Unwraps first, so that rows that became too short are filled again.
            RelayoutForMetrics(d, CaretMoved);
            return;
        }
    } else if (d->relayout & RelayoutMetrics) {
        // Every line is measured again: with other metrics another line may be the widest, and
        // a width too small would leave the end of that line out of the scroll range.
        d->widestWidth = FindWidestLine(d->displayHead->next, &d->widestIndex);
        d->relayout &= static_cast<std::uint8_t>(~RelayoutMetrics);
    }
    // The Document still holds the size it had when last current, so the resize can see what
    // differs.
    HandleSize(d, width, height, CaretMoved);
}

// Makes the Document at index current (its `previous` already set) and lays it out for the
// window size of the Document that was current.
void MakeCurrent(std::uint32_t index, std::int32_t width, std::int32_t height, bool caretExists) {
    Document* d = Table().slots[index];
    // The caret belongs to the window: the new Document has it exactly when the old one had.
    if (caretExists)
        d->caret.flags |= CaretExists;
    else
        d->caret.flags &= static_cast<std::uint8_t>(~(CaretExists | CaretInView));
    Table().currentIndex = static_cast<std::uint8_t>(index);
    // Reads currentIndex, so it has to follow the assignment above.
    RenewShortcuts();
    BringLayoutUpToDate(d, width, height);
    ce::InvalidateRect(editorState.window, nullptr, ce::FALSE);
    ce::UpdateWindow(editorState.window);
}

// Takes the pointer by reference so that the owner's field is cleared and a second call does no
// harm, LocalFree accepting null.
void FreeString(WCHAR*& s) {
    ce::LocalFree(s);
    s = nullptr;
}

} // namespace

// The shortcuts point into the Document itself, so they have to be renewed whenever the current
// slot changes. An empty slot makes all of them null.
void RenewShortcuts() {
    Document* d = Table().slots[Table().currentIndex];
    editorState.document = d;
    editorState.caret = d ? &d->caret : nullptr;
    editorState.selection = d ? &d->selection : nullptr;
    editorState.top = d ? &d->top : nullptr;
    editorState.displayHead = d ? d->displayHead : nullptr;
    editorState.realHead = d ? d->realHead : nullptr;
    editorState.searchState = d ? &d->searchState : nullptr;
    editorState.undo = d ? &d->undo : nullptr;
}

ErrorCode CreateDocument(int wordWrap, int smartInput, std::uint32_t* index) {
    DocumentTable& table = Table();
    if (table.count >= MaxDocuments) return ErrTooManyDocuments;
    // LPTR zeroes the memory, so fields not set below, such as path, title and relayout, start as
    // null or 0.
    auto* d = static_cast<Document*>(ce::LocalAlloc(ce::LPTR, sizeof(Document)));
    if (!d) return ErrNoMemory;
    // Points into the same allocation, so a Document must stay at its address; the table moves
    // only pointers.
    d->searchState.target = &d->searchStart;
    editorState.previousSelection = Selection{};
    if (!InitHistory(&d->undo)) {
        DestroyHistory(&d->undo);
        ce::LocalFree(d);
        return ErrInit;
    }
    if (!CreateDocumentLines(d)) {
        DestroyHistory(&d->undo);
        ce::LocalFree(d);
        return ErrInit;
    }
    d->encoding = 0;
    // Needs the lines made above, as the first row is displayHead's successor.
    d->top = LinePosition{d->displayHead->next, 0, 0};
    d->caret.at = d->top;
    d->caret.offset = 0;
    d->searchStart = d->top;
    d->searchState.offset = 0;
    d->searchState.atEnd = 0;
    d->wordWrap = wordWrap ? 1 : 0;
    d->smartInput = smartInput ? 1 : 0;
    // The slot is filled last, so a failure above leaves the table as it was.
    table.slots[table.count] = d;
    *index = table.count++;
    return ErrNone;
}

void SelectDocument(std::uint32_t index) {
    DocumentTable& table = Table();
    Document* old = table.slots[table.currentIndex];
    table.slots[index]->previous = std::min<std::int32_t>(table.currentIndex, table.count - 1);
    // The size comes from the old Document, since the one selected may hold an outdated size.
    MakeCurrent(index, old->clientWidth, old->clientHeight, (old->caret.flags & CaretExists) != 0);
}

// Closes the current Document and returns to the one recorded in its previous field. Another
// Document has to remain to take over. Size, caret flag and previous are read before the memory is
// freed, and the shortcuts are stale until MakeCurrent renews them.
void CloseCurrentDocument() {
    DocumentTable& table = Table();
    const std::int32_t c = table.currentIndex;
    Document* old = table.slots[c];
    const bool caretExists = (old->caret.flags & CaretExists) != 0;
    const std::int32_t width = old->clientWidth, height = old->clientHeight;
    std::int32_t p = old->previous;
    // The Documents after the closed one move down a slot.
    if (p >= c) p = std::max(p - 1, 0);
    DestroyDocument(old);
    ce::LocalFree(old);
    for (std::int32_t i = c; i + 1 < table.count; ++i)
        table.slots[i] = table.slots[i + 1];
    --table.count;
    table.slots[table.count] = nullptr;
    // The recorded indexes follow the same shift: with slot 2 closed, a previous of 4 becomes 3,
    // while 1 stays.
    for (std::int32_t i = 0; i < table.count; ++i) {
        Document* d = table.slots[i];
        if (d->previous >= c) d->previous = std::max(d->previous - 1, 0);
    }
    p = std::clamp<std::int32_t>(p, 0, table.count - 1);
    MakeCurrent(static_cast<std::uint32_t>(p), width, height, caretExists);
}

void ResetDocument() {
    Document* d = editorState.document;
    // The text goes first, because ResetPositions takes its places from the new first row.
    if (ClearText(d->realHead, d->displayHead) == ErrNone) d->displayLineCount = 1;
    d->modified = 0;
    d->encoding = 0;
    d->fileFlags = 0;
    d->widestWidth = 0;
    d->widestIndex = 0;
    FreeString(d->path);
    ResetPositions(d);
}

// The replacement line and row are both allocated before anything is freed, so running short of
// memory leaves the old text available for the fallback.
ErrorCode ClearText(RealLine* realHead, DisplayLine* displayHead) {
    DisplayLine* first = displayHead->next;
    RealLine* fresh = NewRealLineWithText(u"", 0);
    DisplayLine* row = fresh ? AllocDisplayLine() : nullptr;
    if (row) {
        FreeDisplayLines(first);
        FreeRealLines(realHead->next);
        row->line = fresh;
        row->prev = displayHead;
        displayHead->next = row;
        realHead->next = fresh;
        return ErrNone;
    }
    if (fresh) FreeRealLine(fresh);
    if (!first) return ErrNoMemory;
    // No memory for a new line: the first one is emptied instead, so the Document always keeps
    // a line.
    RealLine* r = first->line;
    // Taken while the rows are still whole; these characters become spare room, so a line of 30
    // with 2 free ends with 32 free.
    const std::uint32_t length = RealLineLength(first);
    FreeDisplayLines(first->next);
    FreeRealLines(r->next);
    first->next = nullptr;
    r->next = nullptr;
    r->text[0] = 0;
    r->free += length;
    first->start = first->end = 0;
    return ErrNone;
}

void ResetPositions(Document* d) {
    DisplayLine* first = d->displayHead->next;
    d->top = LinePosition{first, 0, 0};
    TextPosition& c = d->caret;
    c.at = d->top;
    c.offset = first->start;
    c.preferredX = c.x = 0;
    c.realLineLength = 0;
    c.lineWidth = 0;
    d->selection.active = 0;
    SaveSelection(&d->selection);
    ClearHistory(&d->undo);
    // A stored width that differs from the real one makes the resize lay everything out again.
    const std::int32_t width = d->clientWidth;
    d->clientWidth = ForcedRelayoutWidth;
    // SendMessageW returns only after the window has handled the message, and the message carries
    // the real width saved above.
    ce::SendMessageW(
        editorState.window, ce::WM_SIZE, 0,
        ce::MAKELPARAM(static_cast<ce::WORD>(width), static_cast<ce::WORD>(d->clientHeight)));
}

ErrorCode SetDocumentTitle(std::uint32_t index, const WCHAR* title) {
    Document* d = Table().slots[index];
    if (!title) {
        FreeString(d->title);
        return ErrNone;
    }
    const std::size_t length = ce::wcslen(title);
    // The old buffer is reused when its present string is long enough. After a title of 9
    // characters, one of 5 fits; a later one of 9 allocates again, because only the 5 are
    // measured.
    if (!d->title || ce::wcslen(d->title) < length) {
        FreeString(d->title);
        d->title =
            static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (length + 1) * sizeof(WCHAR)));
        if (!d->title) return ErrNoMemory;
    }
    // The extra element copies the terminating 0.
    std::copy(title, title + length + 1, d->title);
    return ErrNone;
}

void MarkOtherDocuments(RelayoutKind kind) {
    DocumentTable& table = Table();
    for (std::uint32_t i = 0; i < table.count; ++i) {
        if (i == table.currentIndex) continue;
        Document* d = table.slots[i];
        // A change of wrap type matters only to wrapped Documents, a change of metrics to both
        // sorts. Bits add up until the Document becomes current.
        if (kind == RelayoutMetrics || d->wordWrap) d->relayout |= kind;
    }
}

// Frees what the Document owns but not the Document itself, which the caller releases afterwards.
void DestroyDocument(Document* d) {
    DestroyHistory(&d->undo);
    DestroyDocumentLines(d);
    FreeString(d->path);
    FreeString(d->title);
    ce::LocalFree(d->segments);
    d->segments = nullptr;
    d->segmentsCapacity = 0;
    ce::LocalFree(d->caret.positions);
    d->caret.positions = nullptr;
    d->caret.positionsCapacity = 0;
}

// Measures the current font into editorState; values whose query fails keep their former contents.
void ReadFontMetrics() {
    ce::HDC dc = ce::GetDC(editorState.window);
    if (!dc) return;
    ce::HGDIOBJ old = ce::SelectObject(dc, editorState.font);
    ce::TEXTMETRICW tm{};
    if (ce::GetTextMetricsW(dc, &tm)) {
        editorState.averageCharWidth = tm.tmAveCharWidth;
        editorState.lineHeight = tm.tmHeight;
    }
    ce::SIZE size{};
    int dx = 0;
    // With no fit count requested, the maximum extent of 0 is ignored and the whole string is
    // measured.
    if (ce::GetTextExtentExPointW(dc, u" ", 1, 0, nullptr, &dx, &size)) {
        editorState.spaceWidth = static_cast<std::uint16_t>(size.cx);
        // A space of 4 pixels and a tabSize of 8 give 32; a negative tabSize counts as 0.
        editorState.tabWidth =
            static_cast<std::uint16_t>(size.cx * std::max(editorState.tabSize, 0));
    }
    // The former font goes back before the DC is released, so that editorState.font is not left
    // selected in it.
    if (old) ce::SelectObject(dc, old);
    ce::ReleaseDC(editorState.window, dc);
}

// Window and font are set first because ReadFontMetrics uses both.
ErrorCode CreateEditorState(ce::HWND window) {
    editorState.window = window;
    editorState.font = static_cast<ce::HFONT>(ce::GetStockObject(ce::SYSTEM_FONT));
    std::uint32_t index = 0;
    if (const ErrorCode e = CreateDocument(0, 0, &index); e != ErrNone) return e;
    Table().currentIndex = 0;
    RenewShortcuts();
    ReadFontMetrics();
    return ErrNone;
}

void DestroyEditorState() {
    DocumentTable& table = Table();
    for (std::uint32_t i = 0; i < table.count; ++i) {
        DestroyDocument(table.slots[i]);
        ce::LocalFree(table.slots[i]);
        table.slots[i] = nullptr;
    }
    table.count = 0;
    table.currentIndex = 0;
    // Slot 0 is null by now, so this clears every shortcut.
    RenewShortcuts();
    // Deleting a stock font, as set at creation, is harmless.
    if (editorState.font) ce::DeleteObject(editorState.font);
    editorState.font = nullptr;
    ce::LocalFree(editorState.positionBuffer);
    editorState.positionBuffer = nullptr;
    editorState.positionBufferCapacity = 0;
}

} // namespace wf
