// Inserting blocks by relinking the lines BuildLinesFromText made, deleting ranges with the
// reflow of the joined RealLine, and the clipboard commands built on them.
#include "editing/clipboard.h"

#include "editing/edit_support.h"
#include "editing/navigation.h"
#include "editing/selection.h"
#include "editing/typing.h"
#include "platform/kernel.h"
#include "platform/win.h"
#include "records/edm.h"
#include "text/editor_dc.h"
#include "text/layout.h"
#include "text/line_alloc.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <algorithm>

namespace wf {
namespace {

std::int64_t LineHeight() {
    return editorState.lineHeight;
}

void FreeChain(DisplayLine* first, RealLine* firstReal) {
    FreeDisplayLines(first);
    FreeRealLines(firstReal);
}

// The code units that stand for hidden blanks can arrive from outside (a clipboard, a
// snippet); in a RealLine they would be taken for wrapped blanks.
void ReplaceHiddenBlankCodes(DisplayLine* first) {
    for (DisplayLine* dl = first; dl; dl = dl->next)
        for (std::uint32_t k = 0; k < dl->end; ++k)
            dl->line->text[k] = AdmittedChar(dl->line->text[k]);
}

} // namespace

ErrorCode InsertLinesAtCaret(Document* d, TextPosition* c, LinePosition* t, DisplayLine* first,
                             RealLine* firstReal, std::uint32_t k) {
    if (k == 0 || !first) return ErrNone;
    DisplayLine* last = first;
    while (last->next)
        last = last->next;
    DisplayLine* row = c->at.line;
    RealLine* real = row->line;
    const std::uint32_t length = c->realLineLength;
    const std::uint32_t o = c->offset;
    const std::uint32_t firstLength = first->end;

    // Room first: after this nothing can fail, so the text is never left half-inserted. It
    // grows as the insertions below would grow it, leaving the spare room typing leaves.
    bool room;
    if (k == 1) {
        room = GrowForInsert(real, length, firstLength);
    } else {
        room = (o + static_cast<std::uint64_t>(firstLength) <= length ||
                GrowForInsert(real, length, o + firstLength - length)) &&
               GrowForInsert(last->line, last->end, length - o);
    }
    if (!room) {
        FreeChain(first, firstReal);
        return ErrNoMemory;
    }
    ReplaceHiddenBlankCodes(first);

    d->modified = 1;
    TopBelowEdit below(d, t, c->at.realLineIndex);
    const std::uint32_t topIndex = t->lineIndex;
    TopAnchor topAnchor(t, real);
    UndoSetPosition(c->at.realLineIndex, o);

    // With word wrap the caret's RealLine becomes one row (hidden blanks restored) for the edit.
    std::uint32_t back = 0, merged = 0;
    if (d->wordWrap) {
        while (IsContinuation(c->at.line)) {
            c->at.line = c->at.line->prev;
            --c->at.lineIndex;
            ++back;
        }
        row = c->at.line;
        merged = MergeDisplayLines(row);
    }

    // The caret's RealLine is drawn in its own colour: with more than one line inserted the
    // caret leaves it, and its rows above the band must be drawn again.
    const LinePosition head = c->at;
    // Wrapping the merged RealLine anew can cut its rows above the caret's at other places than
    // before (the rows were made by edits, not by one wrap): the band starts at its first row.
    auto rowY = [&](std::int64_t row) {
        return row > topIndex ? (row - topIndex) * LineHeight() : 0;
    };
    const std::int64_t yc = rowY(static_cast<std::int64_t>(c->at.lineIndex) + back);
    Band band{0, rowY(c->at.lineIndex), yc + LineHeight()};

    DisplayLine* target;
    std::uint32_t endOffset;
    if (k == 1) {
        target = row;
        endOffset = o + firstLength;
        InsertCharsInRoom(row, length, o, first->line->text, firstLength);
        c->realLineLength = length + firstLength;
    } else {
        target = last;
        endOffset = last->end;
        DisplayLine* after = row->next;
        // The tail of the caret's RealLine moves to the end of the last inserted line, and the
        // first inserted line is appended to the caret's RealLine in its place.
        InsertCharsInRoom(last, last->end, last->end, real->text + o, length - o);
        DeleteChars(row, length, o, length - o);
        InsertCharsInRoom(row, o, o, first->line->text, firstLength);
        c->realLineLength = o + firstLength;
        GiveBackSpareRoom(real, c->realLineLength); // the tail moved out of a long line
        DisplayLine* second = first->next;
        second->prev = row;
        row->next = second;
        last->next = after;
        if (after) after->prev = last;
        last->line->next = real->next;
        real->next = firstReal->next;
    }
    FreeRealLine(firstReal);
    FreeDisplayLine(first);

    if (d->wordWrap) {
        std::uint32_t rows = 0;
        EditorDC dc(nullptr);
        DisplayLine* x = row;
        for (std::uint32_t i = 0; i < k && x; ++i) {
            std::uint32_t count;
            x = WrapForward(dc, x, WrapWidth(d), &count);
            rows += count;
        }
        if (rows == merged + 1)
            band.bottom += (rows - 1) * LineHeight();
        else
            band.bottom = d->clientHeight;
        d->displayLineCount += rows;
        d->displayLineCount -= merged + 1;
    } else {
        if (d->widestIndex > static_cast<std::int32_t>(c->at.lineIndex))
            d->widestIndex += static_cast<std::int32_t>(k - 1);
        EditorDC dc(nullptr);
        std::uint32_t index = c->at.lineIndex;
        for (DisplayLine* x = row;; x = x->next, ++index) {
            RaiseWidest(d, TextWidth(dc, x->line->text, x->start, x->end, nullptr), index);
            if (x == target) break;
        }
        if (k > 1) band.bottom = d->clientHeight;
        d->displayLineCount += k - 1;
    }
    topAnchor.Relocate();

    // The caret goes to the end of the insertion, before what followed it.
    LinePosition at = c->at;
    DisplayLine* x = row;
    while (x != target) {
        x = x->next;
        ++at.lineIndex;
        if (!IsContinuation(x)) ++at.realLineIndex;
    }
    while (x->end < endOffset && x->next && x->next->line == x->line) {
        x = x->next;
        ++at.lineIndex;
    }
    at.line = x;
    c->at = at;
    c->offset = endOffset;
    // Kept apart from the caret: a scroll bar that comes or goes relays the rows out, and the
    // caret can then be moved off a hidden blank.
    const std::uint32_t endLine = at.realLineIndex;

    UpdateCaretX(d, c);
    if (k > 1) InvalidateRealLine(d, t, &head);
    below.Follow(d, t, k - 1);
    if (UpdateScrollBars(d, c, t)) band.bottom = d->clientHeight;
    band.bottom = std::min<std::int64_t>(band.bottom, d->clientHeight);
    HoldCaretAt(d, c, endOffset);

    UndoSetEndPosition(endLine, endOffset, UndoInsertBlock);
    UndoCommit();

    PlaceCaret(d, c, t);
    EnsureCaretVisible(d, c, t);
    CaretMoved(d, c, t, MovedRight);
    RepaintBand(d, band);
    SettleInactiveSelection(d);
    return ErrNone;
}

ErrorCode InsertTextAtCaret(Document* d, TextPosition* c, LinePosition* t, const WCHAR* text) {
    if (!text) return ErrNoArgument;
    DisplayLine* first;
    RealLine* firstReal;
    std::uint32_t k = 0;
    if (BuildLinesFromText(text, &first, &firstReal, &k) != ErrNone) return ErrNoMemory;
    return InsertLinesAtCaret(d, c, t, first, firstReal, k);
}

ErrorCode PasteFromClipboard(Document* d, TextPosition* c, LinePosition* t) {
    if (!ce::IsClipboardFormatAvailable(ce::CF_UNICODETEXT)) return ErrNone;
    if (!ce::OpenClipboard(editorState.window)) return ErrNone;
    DisplayLine* first = nullptr;
    RealLine* firstReal = nullptr;
    std::uint32_t k = 0;
    ErrorCode built = ErrNone;
    // The clipboard keeps its block; only the lines built from it are ours.
    if (auto* text = static_cast<const WCHAR*>(ce::GetClipboardData(ce::CF_UNICODETEXT)))
        built = BuildLinesFromText(text, &first, &firstReal, &k);
    ce::CloseClipboard();
    if (built != ErrNone) return built;
    return InsertLinesAtCaret(d, c, t, first, firstReal, k);
}

ErrorCode DeleteRangeAndReflow(Document* d, LinePosition* t, const LinePosition* a,
                               std::uint32_t ao, const LinePosition* b, std::uint32_t bo,
                               Band* band) {
    // A's RealLine survives; a place in it is kept across the reflow to measure the band.
    LinePosition kept = *a;
    OffsetAnchor keptAnchor{&kept, ao, 0};
    RewindToRealLineStart(&keptAnchor);
    // What is left of b's RealLine joins a's: blanks hidden at its row starts would land
    // inside a row.
    if (a->line->line != b->line->line) RestoreLeadingBlanks(FirstRowOf(b->line));
    std::uint32_t freed = 0;
    if (DeleteRange(a->line, ao, b->line, bo, &freed) != ErrNone) return ErrNoMemory;
    std::int64_t removed = freed;
    *band = Band{0, a->lineIndex >= t->lineIndex ? RowY(a, t) : 0,
                 (b->lineIndex >= t->lineIndex ? RowY(b, t) : 0) + LineHeight()};
    bool topMoved = false;
    if (d->wordWrap) {
        DisplayLine* p = a->line;
        RealLine* real = p->line;
        TopAnchor topAnchor(t, real);
        const std::int32_t width = WrapWidth(d);
        bool rewrapped = false;
        EditorDC dc(nullptr);
        if (IsContinuation(p)) {
            DisplayLine* q = p->prev;
            if (!SeamAtBlank(q, p)) {
                removed -= RewrapRealLine(q, width);
                rewrapped = true;
            } else {
                std::uint32_t r;
                ReflowBackward(dc, q, width, &r);
                removed += r;
                if (r != 0) p = q->next;
            }
            band->top = std::max<std::int64_t>(band->top - LineHeight(), 0);
        }
        if (!rewrapped && p && p->line == real && p->next && p->next->line == real &&
            !SeamAtBlank(p, p->next)) {
            removed -= RewrapRealLine(p, width);
            rewrapped = true;
        }
        if (!rewrapped && p && p->line == real) {
            std::int32_t w = TextWidth(dc, real->text, p->start, p->end, nullptr);
            if (w > width) {
                // WrapForward reports the rows it went through, not those after it that it
                // left alone: the rows are counted again.
                std::uint32_t before = RowsToRealLineEnd(p);
                std::uint32_t count;
                WrapForward(dc, p, width, &count);
                // A row that cannot be broken (one character wider than the wrap width) keeps
                // the row the deletion emptied after it.
                if (p->next && p->next->line == real && p->next->start == p->next->end) {
                    std::uint32_t r;
                    ReflowBackward(dc, p, width, &r);
                }
                removed += static_cast<std::int64_t>(before) - RowsToRealLineEnd(p);
            } else {
                // A full row too may be followed by a row the deletion emptied.
                for (DisplayLine* x = p; x && x->line == real;) {
                    std::uint32_t r;
                    x = ReflowBackward(dc, x, width, &r);
                    removed += r;
                }
            }
        }
        topMoved = topAnchor.Relocate();
    } else {
        // Rows between the ends are gone: a widest row after them moved up.
        const std::int64_t after = static_cast<std::int64_t>(a->lineIndex) + freed;
        if (d->widestIndex > after)
            d->widestIndex -= freed;
        else if (d->widestIndex > static_cast<std::int64_t>(a->lineIndex))
            d->widestIndex = static_cast<std::int32_t>(a->lineIndex);
        RaiseWidest(d,
                    TextWidth(nullptr, a->line->line->text, a->line->start, a->line->end, nullptr),
                    a->lineIndex);
    }
    LocateOffset(&keptAnchor);
    d->displayLineCount = static_cast<std::uint32_t>(d->displayLineCount - removed);
    if (topMoved || removed != 0) {
        band->bottom = d->clientHeight;
    } else {
        band->bottom = std::min<std::int64_t>(
            d->clientHeight, RowY(&kept, t) + RowsToRealLineEnd(kept.line) * LineHeight());
    }
    return ErrNone;
}

ErrorCode DeleteSelection(Document* d, TextPosition* c, Selection* s, LinePosition* t) {
    LinePosition first, last;
    std::uint32_t firstOffset, lastOffset;
    OrderSelection(s, &first, &last, &firstOffset, &lastOffset);
    Band band{0, 0, 0};
    bool recorded = false;
    const std::uint32_t caretLine = c->at.realLineIndex;
    // Ends on either side of a row seam are one place in the text: nothing is selected, and
    // deleting nothing makes no undo step.
    if (first.line->line != last.line->line || firstOffset != lastOffset) {
        c->at = first;
        c->offset = firstOffset;
        UpdateCaretX(d, c);
        PlaceCaret(d, c, t);
        EnsureCaretVisible(d, c, t);
        OffsetAnchor caretAnchor{&c->at, c->offset, 0};
        RewindToRealLineStart(&caretAnchor);
        recorded =
            UndoSetRangeText(first.line, firstOffset, last.line, lastOffset, UndoDeleteBlock);
        if (DeleteRangeAndReflow(d, t, &first, firstOffset, &last, lastOffset, &band) != ErrNone) {
            // Nothing was deleted: the caret stands at the Selection's start, which stays.
            LocateOffset(&caretAnchor);
            UpdateCaretX(d, c);
            PlaceCaret(d, c, t);
            return ErrNoMemory;
        }
        LocateOffset(&caretAnchor);
        KeepCaretBeforeHiddenBlank(d, c);
        // Measured before anything can paint: the caret's row is drawn from its edges.
        UpdateCaretX(d, c);
        d->modified = 1;
        // The caret's RealLine has its own colour; the band may not reach all of its rows.
        if (c->at.realLineIndex != caretLine) InvalidateRealLine(d, t, &c->at);
    }
    if (recorded) {
        UndoSetPosition(c->at.realLineIndex, c->offset);
        UndoCommit();
    }
    SetSelectionExtent(s, &c->at, c->offset, 0);
    const std::uint32_t offset = c->offset;
    if (UpdateScrollBars(d, c, t)) band = Band{0, 0, d->clientHeight};
    HoldCaretAt(d, c, offset);
    PlaceCaret(d, c, t);
    RepaintBand(d, band);
    CaretMoved(d, c, t, MovedRight);
    SettleInactiveSelection(d);
    return ErrNone;
}

WCHAR* GetSelectedText(const Selection* s) {
    if (!s->active) return nullptr;
    LinePosition first, last;
    std::uint32_t firstOffset, lastOffset;
    OrderSelection(s, &first, &last, &firstOffset, &lastOffset);
    std::size_t n = RangeLength(first.line, firstOffset, last.line, lastOffset);
    // The caller frees the copy with free, so it comes from the runtime's heap.
    auto* text = static_cast<WCHAR*>(ce::malloc((n + 1) * sizeof(WCHAR)));
    if (!text) return nullptr;
    CopyRange(first.line, firstOffset, last.line, lastOffset, text);
    return text;
}

bool CopySelectionToClipboard(const Selection* s) {
    LinePosition first, last;
    std::uint32_t firstOffset, lastOffset;
    OrderSelection(s, &first, &last, &firstOffset, &lastOffset);
    std::size_t n = RangeLength(first.line, firstOffset, last.line, lastOffset);
    // The platform's blocks need no locking: the pointer LocalAlloc returns is the memory.
    void* block = ce::LocalAlloc(ce::LMEM_MOVEABLE, (n + 1) * sizeof(WCHAR));
    if (!block) return false;
    CopyRange(first.line, firstOffset, last.line, lastOffset, static_cast<WCHAR*>(block));
    if (!ce::OpenClipboard(editorState.window)) {
        ce::LocalFree(block);
        return false;
    }
    ce::EmptyClipboard();
    if (!ce::SetClipboardData(ce::CF_UNICODETEXT, block)) {
        ce::LocalFree(block);
        ce::CloseClipboard();
        return false;
    }
    ce::CloseClipboard();
    return true;
}

ErrorCode HandleCopy() {
    if (!editorState.selection->active) return ErrNone;
    return CopySelectionToClipboard(editorState.selection) ? ErrNone : ErrCopy;
}

ErrorCode HandleCut() {
    EditorState& e = editorState;
    if (!e.selection->active) return ErrNone;
    if (!CopySelectionToClipboard(e.selection)) return ErrCopy;
    return DeleteSelection(e.document, e.caret, e.selection, e.top);
}

ErrorCode HandlePaste() {
    EditorState& e = editorState;
    if (e.selection->active) {
        if (ErrorCode r = DeleteSelection(e.document, e.caret, e.selection, e.top)) return r;
    } else {
        EnsureCaretVisible(e.document, e.caret, e.top);
    }
    return PasteFromClipboard(e.document, e.caret, e.top);
}

ErrorCode HandleDelete() {
    EditorState& e = editorState;
    if (DropSelectionOfNothing(e.document, e.caret, e.selection, e.top))
        return DeleteSelection(e.document, e.caret, e.selection, e.top);
    return BackspaceAtCaret(e.document, e.caret, e.top);
}

ErrorCode HandleInsertText(const WCHAR* text, bool deleteSelection) {
    EditorState& e = editorState;
    if (e.selection->active) {
        if (deleteSelection) {
            if (ErrorCode r = DeleteSelection(e.document, e.caret, e.selection, e.top)) return r;
        } else {
            SaveSelection(e.selection);
            SetSelectionExtent(e.selection, &e.caret->at, e.caret->offset, 0);
            RedrawSelectionChange(e.window, e.document, e.top, e.selection, nullptr);
        }
    }
    return InsertTextAtCaret(e.document, e.caret, e.top, text);
}

ErrorCode HandleGetSelectedText(WCHAR** out) {
    if (!out) return ErrNoArgument;
    *out = GetSelectedText(editorState.selection);
    return ErrNone;
}

} // namespace wf
