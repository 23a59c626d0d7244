// Replaying undo records: the caret goes to the record's place, then the opposite edit (undo)
// or the same edit again (redo) is made by the operations that made it, without recording.
#include "editing/undo_redo.h"

#include "editing/clipboard.h"
#include "editing/edit_support.h"
#include "editing/navigation.h"
#include "editing/selection.h"
#include "editing/typing.h"
#include "platform/kernel.h"
#include "platform/win.h"
#include "text/editor_dc.h"
#include "text/layout.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <algorithm>
#include <string>

namespace wf {
namespace {

enum class Direction { Undo, Redo };

// The row of RealLine realLine that holds offset (a wrap boundary belongs to the later row);
// false when the text has no such place.
bool FindPlace(DisplayLine* head, std::uint32_t realLine, std::uint32_t offset, LinePosition* out) {
    DisplayLine* row = head->next;
    std::uint32_t index = 0;
    for (std::uint32_t crossed = 0; crossed < realLine;) {
        if (!row->next) return false;
        row = row->next;
        ++index;
        if (!IsContinuation(row)) ++crossed;
    }
    if (offset > RealLineLength(row)) return false;
    *out = LinePosition{row, index, realLine};
    OffsetAnchor anchor{out, offset, 0};
    LocateOffset(&anchor);
    return true;
}

// Whether the text still holds what the record says, so that the replay cannot hit the wrong
// characters (or nothing) when the history and the text went apart.
bool RecordFitsText(const UndoRecord& r, const LinePosition& at, DisplayLine* head, Direction dir) {
    const DisplayLine* row = at.line;
    const std::uint32_t length = RealLineLength(row);
    const bool hasNextLine = [&] {
        const DisplayLine* last = row;
        while (last->next && last->next->line == last->line)
            last = last->next;
        return last->next != nullptr;
    }();
    auto charIsRecorded = [&] {
        return r.offset < length && RestoredBlank(row->line->text[r.offset]) == r.data.value;
    };
    auto breakIsThere = [&] { return r.offset == length && hasNextLine; };
    switch (r.kind) {
    case UndoInsertChar:
        return dir == Direction::Undo ? charIsRecorded() : true;
    case UndoDeleteChar:
        return dir == Direction::Undo ? true : charIsRecorded();
    case UndoInsertBreak:
        return dir == Direction::Undo ? breakIsThere() : true;
    case UndoDeleteBreak:
        return dir == Direction::Undo ? true : breakIsThere();
    case UndoInsertBlock: {
        LinePosition end;
        if (!FindPlace(head, r.data.value, r.data2, &end)) return false;
        return end.realLineIndex > r.realLineIndex ||
               (end.realLineIndex == r.realLineIndex && r.data2 >= r.offset);
    }
    case UndoDeleteBlock:
        return r.data.text != nullptr;
    default:
        return false;
    }
}

// The caret goes to the record's place, as a move: the row found anew, the view following.
void PlaceCaretForReplay(Document* d, TextPosition* c, LinePosition* t, const LinePosition& at,
                         std::uint32_t offset) {
    const LinePosition old = c->at;
    c->at = at;
    c->offset = offset;
    c->flags |= CaretWasMoved;
    UpdateCaretX(d, c);
    PlaceCaret(d, c, t);
    EnsureCaretVisible(d, c, t);
    if (old.realLineIndex != c->at.realLineIndex) {
        InvalidateRealLine(d, t, &old);
        InvalidateRealLine(d, t, &c->at);
    }
}

void DropSelection(Document* d, TextPosition* c, Selection* s, LinePosition* t) {
    if (!s->active) return;
    SaveSelection(s);
    SetSelectionExtent(s, &c->at, c->offset, 0);
    RedrawSelectionChange(editorState.window, d, t, s, nullptr);
}

// An UndoInsertBlock record: the inserted block is selected and removed, and the slot becomes
// an UndoDeleteBlock record holding the removed text. ErrNone, or the failure with the text and
// the slot as they were (ErrNotFound when the text no longer has the block's end).
[[nodiscard]] ErrorCode RemoveBlock(Document* d, TextPosition* c, LinePosition* t, Selection* s,
                                    DisplayLine* head, UndoHistory* h, const UndoRecord& r) {
    LinePosition end;
    if (!FindPlace(head, r.data.value, r.data2, &end)) return ErrNotFound;
    s->anchor = c->at;
    s->anchorOffset = c->offset;
    SetSelectionExtent(s, &end, r.data2, 1);
    h->recording = 1;
    const bool stored = UndoSetRangeText(c->at.line, c->offset, end.line, r.data2, UndoDeleteBlock);
    h->recording = 0;
    const ErrorCode result = DeleteSelection(d, c, s, t);
    h->recording = 1;
    if (result != ErrNone) {
        if (stored) UndoSetEndPosition(r.data.value, r.data2, UndoInsertBlock);
        h->recording = 0;
        DropSelection(d, c, s, t);
        return result;
    }
    if (stored) UndoSetPosition(r.realLineIndex, r.offset); // where the block began
    h->recording = 0;
    return ErrNone;
}

// An UndoDeleteBlock record: the removed text goes back in at the caret and is selected, and
// the slot becomes an UndoInsertBlock record of that insertion. ErrNone, or the failure with the
// text and the slot as they were.
[[nodiscard]] ErrorCode ReinsertBlock(Document* d, TextPosition* c, LinePosition* t, Selection* s,
                                      DisplayLine* head, UndoHistory* h, const UndoRecord& r) {
    const std::uint32_t startLine = c->at.realLineIndex;
    const std::uint32_t startOffset = c->offset;
    DisplayLine* first;
    RealLine* firstReal;
    std::uint32_t k = 0;
    if (const ErrorCode e = BuildLinesFromText(r.data.text, &first, &firstReal, &k); e != ErrNone)
        return e;
    // Where the block will end, from its lines rather than from the caret, which a scroll bar
    // that comes or goes (relaying the rows out) can move off a hidden blank.
    std::uint32_t endLine = startLine, endOffset = startOffset;
    if (k > 0) {
        const DisplayLine* last = first;
        while (last->next)
            last = last->next;
        endLine = startLine + k - 1;
        endOffset = (k == 1 ? startOffset : 0) + last->end;
    }
    if (const ErrorCode e = InsertLinesAtCaret(d, c, t, first, firstReal, k); e != ErrNone)
        return e;
    LinePosition start, end;
    FindPlace(head, startLine, startOffset, &start);
    FindPlace(head, endLine, endOffset, &end);
    h->recording = 1;
    UndoSetEndPosition(endLine, endOffset, UndoInsertBlock); // frees the text
    UndoSetPosition(startLine, startOffset);
    h->recording = 0;
    s->anchor = start;
    s->anchorOffset = startOffset;
    SaveSelection(s);
    SetSelectionExtent(s, &end, endOffset, 1);
    RedrawSelectionChange(editorState.window, d, t, s,
                          end.line == c->at.line ? CaretPositions(c) : nullptr);
    return ErrNone;
}

// Replays r: ErrNone when done (a replace all without positions counts as done), else the
// reason it was refused.
[[nodiscard]] ErrorCode Replay(Document* d, TextPosition* c, LinePosition* t, Selection* s,
                               DisplayLine* head, UndoHistory* h, const UndoRecord& r,
                               Direction dir) {
    const bool undo = dir == Direction::Undo;
    switch (r.kind) {
    case UndoInsertChar:
        return undo ? DeleteAtCaret(d, c, t)
                    : InsertCharAtCaret(d, c, t, static_cast<WCHAR>(r.data.value));
    case UndoDeleteChar:
        return undo ? InsertCharAtCaret(d, c, t, static_cast<WCHAR>(r.data.value))
                    : DeleteAtCaret(d, c, t);
    case UndoInsertBreak:
        return undo ? DeleteAtCaret(d, c, t) : SplitLineAtCaret(d, c, t);
    case UndoDeleteBreak:
        return undo ? SplitLineAtCaret(d, c, t) : DeleteAtCaret(d, c, t);
    case UndoInsertBlock:
        return RemoveBlock(d, c, t, s, head, h, r);
    case UndoDeleteBlock:
        return ReinsertBlock(d, c, t, s, head, h, r);
    case UndoReplaceAll:
        return ReplayReplaceAll(d, c, t, head, &r, undo);
    default:
        return ErrBadValue;
    }
}

bool Step(Document* d, TextPosition* c, LinePosition* t, Selection* s, DisplayLine* head,
          Direction dir) {
    UndoHistory* h = editorState.undo;
    if (!h || !h->valid) return false;
    const int before = h->current;
    const int slot = dir == Direction::Undo ? (before + UndoSlots - 1) % UndoSlots : before;
    if (h->records[slot].kind == UndoEmpty) return false;
    const UndoRecord r = h->records[slot];
    if (r.kind != UndoReplaceAll) {
        LinePosition at;
        if (!FindPlace(head, r.realLineIndex, r.offset, &at) || !RecordFitsText(r, at, head, dir))
            return false;
        PlaceCaretForReplay(d, c, t, at, r.offset);
    }
    if (dir == Direction::Undo) h->current = slot;
    DropSelection(d, c, s, t);
    h->recording = 0;
    const ErrorCode result = Replay(d, c, t, s, head, h, r, dir);
    h->recording = 1;
    SettleInactiveSelection(d);
    if (result != ErrNone) {
        // Refused: the step stays where it was, unless running short of memory cleared the
        // whole history meanwhile.
        if (h->records[slot].kind != UndoEmpty) h->current = before;
        return false;
    }
    if (dir == Direction::Redo && h->current != h->end) h->current = (h->current + 1) % UndoSlots;
    return true;
}

// One RealLine touched by a replace all: its first row and its positions [from, to).
struct ReplacedLine {
    DisplayLine* row;
    std::uint32_t from;
    std::uint32_t to;
};

bool TextAt(const WCHAR* text, std::uint32_t length, std::uint32_t offset, const WCHAR* what,
            std::uint32_t n) {
    if (offset > length || n > length - offset) return false;
    for (std::uint32_t k = 0; k < n; ++k)
        if (RestoredBlank(text[offset + k]) != what[k]) return false;
    return true;
}

} // namespace

bool Undo(Document* d, TextPosition* c, LinePosition* t, Selection* s, DisplayLine* head) {
    return Step(d, c, t, s, head, Direction::Undo);
}

bool Redo(Document* d, TextPosition* c, LinePosition* t, Selection* s, DisplayLine* head) {
    return Step(d, c, t, s, head, Direction::Redo);
}

ErrorCode ReplayReplaceAll(Document* d, TextPosition* c, LinePosition* t, DisplayLine* head,
                           const UndoRecord* r, bool backwards) {
    const std::uint32_t count = r->offset;
    const ReplaceAllRecord* ra = r->data.replaceAll;
    if (count == 0 || !ra || !ra->positions) return ErrNone;
    const ReplacePosition* pos = ra->positions;
    const auto findLength =
        static_cast<std::uint32_t>(std::char_traits<WCHAR>::length(ra->findText));
    const auto replaceLength =
        static_cast<std::uint32_t>(std::char_traits<WCHAR>::length(ra->replaceText));
    const std::uint32_t removeLength = backwards ? replaceLength : findLength;
    const std::uint32_t insertLength = backwards ? findLength : replaceLength;
    // Undoing puts back what each replacement replaced, which differs from the find text only
    // after a case-insensitive match; redoing finds that text where the replacement goes.
    auto removeText = [&](std::uint32_t i) {
        return backwards ? ra->replaceText : ReplacedText(ra, i, findLength);
    };

    // First a pass that changes nothing: every position must still hold the text to remove, and
    // every RealLine that grows gets its room, so that the edit cannot stop halfway.
    auto* lines =
        static_cast<ReplacedLine*>(ce::LocalAlloc(ce::LMEM_FIXED, count * sizeof(ReplacedLine)));
    if (!lines) return ErrNoMemory;
    std::uint32_t lineCount = 0;
    {
        DisplayLine* row = head->next;
        std::uint32_t realIndex = 0;
        for (std::uint32_t i = 0; i < count;) {
            const std::uint32_t target = pos[i].realLineIndex;
            // Positions come in document order; a RealLine's group ends where the next begins.
            bool fits = lineCount == 0 || target > realIndex;
            while (fits && realIndex < target) {
                row = row->next;
                while (row && IsContinuation(row))
                    row = row->next;
                fits = row != nullptr;
                ++realIndex;
            }
            std::uint32_t j = i;
            const std::uint32_t length = fits ? RealLineLength(row) : 0;
            // Forwards the offsets count the replacements made before them in the same line.
            std::int64_t shift = 0;
            std::int64_t nextFree = 0; // where the next match may start, in the current text
            while (fits && j < count && pos[j].realLineIndex == target) {
                std::int64_t at = static_cast<std::int64_t>(pos[j].offset) - shift;
                fits = at >= nextFree &&
                       TextAt(row->line->text, length, static_cast<std::uint32_t>(at),
                              removeText(j), removeLength);
                nextFree = at + removeLength;
                if (!backwards) shift += static_cast<std::int64_t>(insertLength) - removeLength;
                ++j;
            }
            const std::int64_t growth =
                (static_cast<std::int64_t>(insertLength) - removeLength) * (j - i);
            const ErrorCode refused =
                !fits ? ErrNotFound
                : growth > 0 &&
                        (growth > UINT32_MAX ||
                         !ReserveRoom(row->line, length, static_cast<std::uint32_t>(growth)))
                    ? ErrNoMemory
                    : ErrNone;
            if (refused != ErrNone) {
                ce::LocalFree(lines);
                return refused;
            }
            lines[lineCount++] = ReplacedLine{row, i, j};
            i = j;
        }
    }

    // Room for the offsets of the line with the most replacements.
    std::uint32_t most = 0;
    for (std::uint32_t n = 0; n < lineCount; ++n)
        most = std::max(most, lines[n].to - lines[n].from);
    auto* at = static_cast<std::uint32_t*>(
        ce::LocalAlloc(ce::LMEM_FIXED, std::size_t{most} * sizeof(std::uint32_t)));
    if (!at) {
        ce::LocalFree(lines);
        return ErrNoMemory;
    }

    c->flags |= CaretWasMoved;
    LineRewrite rewrite(d, c, t);
    {
        EditorDC dc(nullptr);
        // Taking the lines, and the positions in each, from the last to the first when undoing
        // keeps every earlier offset valid.
        for (std::uint32_t n = 0; n < lineCount; ++n) {
            const ReplacedLine& line = lines[backwards ? lineCount - 1 - n : n];
            DisplayLine* row = line.row;
            rewrite.Open(row);
            std::uint32_t length = row->end;
            // The offsets in the text as it is now: undoing, the recorded ones; redoing, the
            // recorded ones less what the earlier replacements of the line added.
            const std::uint32_t runs = line.to - line.from;
            const std::int64_t step = static_cast<std::int64_t>(insertLength) - removeLength;
            for (std::uint32_t m = 0; m < runs; ++m)
                at[m] = static_cast<std::uint32_t>(pos[line.from + m].offset -
                                                   (backwards ? 0 : step * m));
            if (backwards)
                length = ReplaceRuns(row, length, at, runs, removeLength,
                                     ReplacedText(ra, line.from, findLength), insertLength,
                                     ra->originals ? findLength : 0);
            else
                length = ReplaceRuns(row, length, at, runs, removeLength, ra->replaceText,
                                     insertLength, 0);
            rewrite.Close(dc, row, length, pos[line.from].realLineIndex);
        }
    }
    ce::LocalFree(lines);
    ce::LocalFree(at);

    rewrite.Finish(head);
    const std::uint32_t offset = c->offset;
    UpdateScrollBars(d, c, t);
    HoldCaretAt(d, c, offset);
    ce::InvalidateRect(editorState.window, nullptr, ce::FALSE);
    ce::UpdateWindow(editorState.window);
    CaretMoved(d, c, t, MovedRight);
    d->modified = 1;
    return ErrNone;
}

} // namespace wf
