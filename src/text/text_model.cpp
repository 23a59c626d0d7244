// The text primitives: editing RealLine buffers, keeping row bounds in step, walking and
// copying ranges.
#include "text/text_model.h"

#include "text/line_alloc.h"
#include "text/wrap_plan.h"

#include <algorithm>
#include <cstring>

namespace wf {
namespace {

// Edits and reads text held in two parallel lists: RealLines own the character buffers, and
// DisplayLines are rows that mark a start and end offset within one of those buffers. Rows of one
// RealLine are neighbours that share its pointer, which is how the walks here recognise where a
// line ends. Each edit therefore moves the characters with their terminating 0, adjusts the line's
// spare room, and shifts the bounds of the later rows. Operations that need more memory obtain it
// before they touch the text, so a failure can be reported with the text intact.
constexpr WCHAR CR = 0x000D;
constexpr WCHAR LF = 0x000A;

// Needs a row before dl, which the head sentinel provides for the first row of a document. dl
// keeps its own links and is not freed.
void Unlink(DisplayLine* dl) {
    dl->prev->next = dl->next;
    if (dl->next) dl->next->prev = dl->prev;
}

// Moves the bounds of the rows after dl in the same RealLine; dl itself is left to the caller,
// though it is counted in the result.
int ShiftFollowingRows(DisplayLine* dl, std::int64_t by) {
    int rows = 1;
    for (DisplayLine* d = dl->next; d && d->line == dl->line; d = d->next) {
        d->start = static_cast<std::uint32_t>(d->start + by);
        d->end = static_cast<std::uint32_t>(d->end + by);
        ++rows;
    }
    return rows;
}

// Swaps the first character of each continuation row after dl, one unit for one unit, so no offset
// changes. The first character of dl is not touched. An empty row at the end of the line reads the
// terminating 0, which matches no blank.
void SetLeadingBlanks(DisplayLine* dl, bool hide) {
    if (!editorState.hideSpaceSymbols) return;
    WCHAR* text = dl->line->text;
    for (DisplayLine* d = dl->next; d && d->line == dl->line; d = d->next) {
        WCHAR& c = text[d->start];
        if (hide) {
            if (c == u' ')
                c = HiddenSpace;
            else if (c == u'\t')
                c = HiddenTab;
        } else {
            c = RestoredBlank(c);
        }
    }
}

} // namespace

bool GrowForInsert(RealLine* r, std::uint32_t length, std::uint32_t count) {
    if (r->free >= count) return true;
    // Rounds the shortfall up to whole steps: with free 5 and count 30, 25 are missing, which
    // takes 2 steps and makes free 53. The sums are 64-bit so that an oversized request is refused
    // below instead of wrapping.
    std::uint64_t steps =
        (static_cast<std::uint64_t>(count) - r->free + LineGrowthStep - 1) / LineGrowthStep;
    std::uint64_t grownFree = r->free + steps * LineGrowthStep;
    std::uint64_t chars = static_cast<std::uint64_t>(length) + grownFree + 1;
    if (chars > UINT32_MAX) return false;
    if (!ReserveLineText(r, static_cast<std::uint32_t>(chars))) return false;
    // Updated after the buffer has really grown, so a failed reservation leaves free as it was.
    r->free = static_cast<std::uint32_t>(grownFree);
    return true;
}

void GiveBackSpareRoom(RealLine* r, std::uint32_t length) {
    const std::uint64_t unused = std::uint64_t{r->capacity} - length - 1;
    // Both limits must be exceeded. A text of 1000 in a buffer of 50001 has 49000 unused and
    // shrinks to 1025 when at least 24 are free; a text of 40000 in that buffer stays as it is.
    if (unused <= length || unused <= SpareRoomLimit) return;
    const std::uint32_t spare = std::min(r->free, LineGrowthStep);
    if (ShrinkLineText(r, length + 1 + spare)) r->free = spare;
}

std::uint32_t InsertCharsInRoom(DisplayLine* dl, std::uint32_t length, std::uint32_t offset,
                                const WCHAR* source, std::uint32_t count) {
    RealLine* r = dl->line;
    // The extra unit carries the terminating 0 along. Room for count units must already exist,
    // because neither this move nor the subtraction from free checks it.
    std::memmove(r->text + offset + count, r->text + offset,
                 (static_cast<std::size_t>(length) - offset + 1) * sizeof(WCHAR));
    if (count)
        std::memcpy(r->text + offset, source, static_cast<std::size_t>(count) * sizeof(WCHAR));
    r->free -= count;
    dl->end += count;
    return static_cast<std::uint32_t>(ShiftFollowingRows(dl, count));
}

ErrorCode InsertChars(DisplayLine* dl, std::uint32_t length, std::uint32_t offset,
                      const WCHAR* source, std::uint32_t count, std::uint32_t* rows) {
    if (!GrowForInsert(dl->line, length, count)) return ErrNoMemory;
    const std::uint32_t n = InsertCharsInRoom(dl, length, offset, source, count);
    if (rows) *rows = n;
    return ErrNone;
}

// The removed characters must all belong to row dl, since the whole count is taken from its end
// and from the bounds of the rows after it. DeleteRange therefore calls this once per row.
int DeleteChars(DisplayLine* dl, std::uint32_t length, std::uint32_t offset, std::uint32_t count) {
    RealLine* r = dl->line;
    std::memmove(r->text + offset, r->text + offset + count,
                 (static_cast<std::size_t>(length) - offset - count + 1) * sizeof(WCHAR));
    r->free += count;
    dl->end -= count;
    return ShiftFollowingRows(dl, -static_cast<std::int64_t>(count));
}

std::uint32_t ReplaceRuns(DisplayLine* dl, std::uint32_t length, const std::uint32_t* at,
                          std::uint32_t count, std::uint32_t removed, const WCHAR* inserted,
                          std::uint32_t insertedCount, std::uint32_t stride) {
    if (count == 0) return length;
    WCHAR* t = dl->line->text;
    const std::size_t unit = sizeof(WCHAR);
    // Signed, because the text may shrink: replacing 2 runs of 3 units by 1 unit gives -4, which
    // the statements at the end add to free and take from the row bounds.
    const std::int64_t delta =
        (static_cast<std::int64_t>(insertedCount) - removed) * static_cast<std::int64_t>(count);
    const auto newLength = static_cast<std::uint32_t>(length + delta);
    if (insertedCount <= removed) {
        // Shrinking or the same size: from the left, every piece moves towards the start.
        std::uint32_t w = at[0];
        // Removing "-" from "a-b-c" with runs at 1 and 3 moves b to 1 and c to 2. The write
        // position never passes the text still to be read, since no run grows. With equal sizes
        // the pieces stay where they are and just the runs are overwritten.
        for (std::uint32_t j = 0; j < count; ++j) {
            if (insertedCount)
                std::memcpy(t + w, inserted + std::size_t{j} * stride, insertedCount * unit);
            w += insertedCount;
            const std::uint32_t from = at[j] + removed;
            const std::uint32_t to = j + 1 < count ? at[j + 1] : length;
            if (w != from) std::memmove(t + w, t + from, std::size_t{to - from} * unit);
            w += to - from;
        }
    } else {
        // Growing: from the right, every piece moves towards the end.
        std::uint32_t sourceEnd = length;
        std::uint64_t w = newLength;
        // Going left to right would overwrite pieces not yet moved. Replacing "-" by "==" in
        // "a-b-c" puts c at 6, "==" at 4, b at 3 and "==" at 1. The text before the first run
        // stays in place.
        for (std::uint32_t j = count; j-- > 0;) {
            const std::uint32_t from = at[j] + removed;
            w -= sourceEnd - from;
            std::memmove(t + w, t + from, std::size_t{sourceEnd - from} * unit);
            w -= insertedCount;
            std::memcpy(t + w, inserted + std::size_t{j} * stride, insertedCount * unit);
            sourceEnd = at[j];
        }
    }
    t[newLength] = 0;
    dl->line->free = static_cast<std::uint32_t>(dl->line->free - delta);
    dl->end = static_cast<std::uint32_t>(dl->end + delta);
    ShiftFollowingRows(dl, delta);
    return newLength;
}

// Works in three cases: one row, two rows of one RealLine, and two RealLines to be joined.
// Position a:i must not come after b:j. Characters are removed row by row so that each DeleteChars
// call keeps the remaining bounds right, and la, lb and j are corrected along the way.
ErrorCode DeleteRange(DisplayLine* a, std::uint32_t i, DisplayLine* b, std::uint32_t j,
                      std::uint32_t* freedRows) {
    RealLine* ra = a->line;
    RealLine* rb = b->line;
    std::uint32_t la = RealLineLength(a);
    std::uint32_t lb = ra == rb ? la : RealLineLength(b);
    if (a == b) {
        DeleteChars(a, la, i, j - i);
        GiveBackSpareRoom(ra, la - (j - i));
        if (freedRows) *freedRows = 0;
        return ErrNone;
    }
    if (ra != rb) {
        // The join appends b's tail to a's line once everything between is gone. Make that room
        // now, the way the insertion would, so that a failure leaves the text untouched.
        std::uint32_t saved = ra->free;
        // Everything after i in a's line is going to be deleted, so it counts as free for the
        // reservation. With la 50, i 20 and free 4 that makes 34; a tail of 40 needs one more
        // step, giving 58, and taking the 30 back leaves a true free of 28.
        ra->free += la - i;
        bool ok = GrowForInsert(ra, i, lb - j);
        ra->free -= la - i;
        if (!ok) {
            ra->free = saved;
            return ErrNoMemory;
        }
    }

    std::uint32_t freed = 0;
    std::uint32_t cut = a->end - i;
    DeleteChars(a, la, i, cut);
    la -= cut;
    // With a single RealLine the cut also shortened b's line and moved j; without this correction
    // the later deletions would work on stale offsets.
    if (ra == rb) {
        lb -= cut;
        j -= cut;
    }
    for (DisplayLine* dl = a->next; dl != b;) {
        DisplayLine* next = dl->next;
        // The characters go before the row does, because DeleteChars reaches the later rows of the
        // line through dl->next. That shift also keeps b->start current.
        if (dl->line == rb || dl->line == ra) {
            std::uint32_t n = dl->end - dl->start;
            if (dl->line == rb) {
                DeleteChars(dl, lb, dl->start, n);
                lb -= n;
                j -= n;
            } else {
                DeleteChars(dl, la, dl->start, n);
                la -= n;
            }
            Unlink(dl);
            FreeDisplayLine(dl);
            ++freed;
        } else {
            // A RealLine wholly inside the range goes with all of its rows.
            RealLine* inner = dl->line;
            // Inner lines are met in list order, so inner directly follows ra at this point and
            // can be bypassed without searching for its predecessor.
            ra->next = inner->next;
            while (next != b && next->line == inner)
                next = next->next;
            for (DisplayLine* d = dl; d != next;) {
                DisplayLine* after = d->next;
                Unlink(d);
                FreeDisplayLine(d);
                ++freed;
                d = after;
            }
            FreeRealLine(inner);
        }
        dl = next;
    }
    DeleteChars(b, lb, b->start, j - b->start);
    lb -= j - b->start;
    // Rows a and b both stay in the list here, and b may now be empty. lb is the length to use,
    // since la was not reduced for the middle rows.
    if (ra == rb) {
        GiveBackSpareRoom(ra, lb);
        if (freedRows) *freedRows = freed;
        return ErrNone;
    }

    // Cannot run short, thanks to the reservation above. Row a takes all that is left of b's line,
    // including the text of any rows after b, and the copy must be made before rb is freed.
    InsertCharsInRoom(a, la, i, rb->text + b->start, lb - b->start);
    GiveBackSpareRoom(ra, la + lb - b->start);
    ra->next = rb->next;
    for (DisplayLine* dl = b; dl && dl->line == rb;) {
        DisplayLine* next = dl->next;
        Unlink(dl);
        FreeDisplayLine(dl);
        ++freed;
        dl = next;
    }
    FreeRealLine(rb);
    if (freedRows) *freedRows = freed;
    return ErrNone;
}

// The new line is linked in after both allocations have succeeded, so a failure leaves the list as
// it was. One unit is reserved for the terminating 0.
RealLine* NewRealLineAfter(RealLine* r) {
    RealLine* n = AllocRealLine();
    if (!n) return nullptr;
    if (!ReserveLineText(n, 1)) {
        FreeRealLine(n);
        return nullptr;
    }
    n->text[0] = 0;
    n->next = r->next;
    r->next = n;
    return n;
}

DisplayLine* NewDisplayLineAfter(DisplayLine* dl) {
    DisplayLine* n = AllocDisplayLine();
    if (!n) return nullptr;
    n->prev = dl;
    n->next = dl->next;
    if (dl->next) dl->next->prev = n;
    dl->next = n;
    return n;
}

// No characters move, because rows are just bounds over one buffer: rows 0 to 10, 10 to 18 and 18
// to 25 become one row 0 to 25, and 2 is returned.
std::uint32_t MergeDisplayLines(DisplayLine* dl) {
    std::uint32_t freed = 0;
    WCHAR* text = dl->line->text;
    for (DisplayLine* d = dl->next; d && d->line == dl->line;) {
        DisplayLine* next = d->next;
        if (editorState.hideSpaceSymbols) text[d->start] = RestoredBlank(text[d->start]);
        dl->end = d->end;
        Unlink(d);
        FreeDisplayLine(d);
        ++freed;
        d = next;
    }
    return freed;
}

std::uint32_t UnwrapAll(DisplayLine* head) {
    std::uint32_t count = 0;
    // Starts behind the head sentinel. After each merge, d->next is the first row of the next
    // RealLine, so the rows counted are the RealLines.
    for (DisplayLine* d = head->next; d; d = d->next) {
        MergeDisplayLines(d);
        ++count;
    }
    return count;
}

// "a\r\nb\n" gives the three lines "a", "b" and an empty one. The chain has no sentinels, and
// lines is set once the whole text has been built.
ErrorCode BuildLinesFromText(const WCHAR* text, DisplayLine** firstDisplay, RealLine** firstReal,
                             std::uint32_t* lines) {
    *firstDisplay = nullptr;
    *firstReal = nullptr;
    *lines = 0;
    if (text[0] == 0) return ErrNone;

    DisplayLine* lastDisplay = nullptr;
    RealLine* lastReal = nullptr;
    std::uint32_t count = 0;
    bool endedWithBreak = false;
    const WCHAR* p = text;
    for (;;) {
        const WCHAR* q = p;
        while (*q != 0 && *q != CR && *q != LF)
            ++q;
        std::uint32_t length = static_cast<std::uint32_t>(q - p);
        // Both records come first so that a failure has nothing half-linked to undo.
        RealLine* r = NewRealLineWithText(p, length);
        DisplayLine* dl = r ? AllocDisplayLine() : nullptr;
        if (!dl) {
            // r is not linked to the chain yet, so freeing the chain would not reach it.
            FreeRealLine(r);
            FreeDisplayLines(*firstDisplay);
            FreeRealLines(*firstReal);
            *firstDisplay = nullptr;
            *firstReal = nullptr;
            return ErrNoMemory;
        }
        dl->line = r;
        dl->end = length;
        dl->prev = lastDisplay;
        if (lastDisplay) {
            lastDisplay->next = dl;
            lastReal->next = r;
        } else {
            *firstDisplay = dl;
            *firstReal = r;
        }
        lastDisplay = dl;
        lastReal = r;
        ++count;

        if (endedWithBreak || *q == 0) break;
        WCHAR brk = *q++;
        // Two different break characters in a row form one break, while two equal ones are two
        // breaks with an empty line between them.
        if ((*q == CR || *q == LF) && *q != brk) ++q;
        // A text that ends with a line break ends with an empty line: one more pass builds it.
        if (*q == 0) endedWithBreak = true;
        p = q;
    }
    *lines = count;
    return ErrNone;
}

void FreeRealLines(RealLine* r) {
    while (r) {
        // Read before the record that holds it is freed.
        RealLine* next = r->next;
        FreeRealLine(r);
        r = next;
    }
}

void FreeDisplayLines(DisplayLine* dl) {
    while (dl) {
        DisplayLine* next = dl->next;
        FreeDisplayLine(dl);
        dl = next;
    }
}

// Row offsets count from the start of the RealLine, so the end of its last row is the line's
// length. dl may be any row of the line.
std::uint32_t RealLineLength(const DisplayLine* dl) {
    while (dl->next && dl->next->line == dl->line)
        dl = dl->next;
    return dl->end;
}

// If b does not follow a, the walk stops at the last row and returns the steps taken to get there.
std::uint32_t CountDisplayLines(const DisplayLine* a, const DisplayLine* b) {
    std::uint32_t n = 0;
    while (a != b && a->next) {
        a = a->next;
        ++n;
    }
    return n;
}

DisplayLine* SkipRealLines(DisplayLine* dl, std::uint32_t n, std::uint32_t offset,
                           std::uint32_t* steps) {
    std::uint32_t moved = 0;
    while (n > 0 && dl->next) {
        if (dl->next->line != dl->line) --n;
        dl = dl->next;
        ++moved;
    }
    // The index starts at the rows already passed, so after LocateOffset it is the total distance
    // from the row given. If the list ended early, the search is made in the last RealLine.
    LinePosition at{dl, moved, 0};
    OffsetAnchor anchor{&at, offset, 0};
    LocateOffset(&anchor);
    if (steps) *steps = at.lineIndex;
    return at.line;
}

std::uint32_t RewindToRealLineStart(OffsetAnchor* anchor) {
    LinePosition* t = anchor->target;
    // Records that the offset sat at the end of its row, so that a later LocateOffset does not
    // move it to the start of the next one. realLineIndex needs no change, as the walk stays
    // within one RealLine.
    if (anchor->offset == t->line->end) anchor->atEnd = 1;
    std::uint32_t steps = 0;
    while (IsContinuation(t->line)) {
        t->line = t->line->prev;
        --t->lineIndex;
        ++steps;
    }
    return steps;
}

int LocateOffset(OffsetAnchor* anchor) {
    LinePosition* t = anchor->target;
    DisplayLine* dl = t->line;
    std::uint32_t o = anchor->offset;
    std::uint32_t index = t->lineIndex;
    // Never leaves the RealLine: an offset past its end stays on its last row, so callers can
    // tell from the result that it no longer fits.
    while (dl->start > o && IsContinuation(dl)) {
        dl = dl->prev;
        --index;
    }
    while (dl->end < o && dl->next && dl->next->line == dl->line) {
        dl = dl->next;
        ++index;
    }
    // An offset at a wrap belongs to two rows. With rows 0 to 10 and 10 to 18, offset 10 goes to
    // the second row, unless atEnd is set and the search comes from the first. An empty row at the
    // offset is kept.
    if (!anchor->atEnd && o != dl->start && o == dl->end && dl->next &&
        dl->next->line == dl->line) {
        dl = dl->next;
        ++index;
    }
    t->line = dl;
    t->lineIndex = index;
    return o <= dl->end ? 1 : 0;
}

// b must be a or a row after it, as reaching b is what ends the loop. From offset 4 of a row
// ending at 10 to offset 3 of the next RealLine is 6 + 2 + 3 = 11.
std::uint32_t RangeLength(const DisplayLine* a, std::uint32_t i, const DisplayLine* b,
                          std::uint32_t j) {
    if (a == b) return j - i;
    std::uint32_t total = a->end - i;
    for (const DisplayLine* d = a->next;; d = d->next) {
        if (d->line != d->prev->line) total += 2;
        if (d == b) return total + (j - d->start);
        total += d->end - d->start;
    }
}

// Walks the range exactly as RangeLength does; the two must change together, or the destination
// will be too small.
void CopyRange(const DisplayLine* a, std::uint32_t i, const DisplayLine* b, std::uint32_t j,
               WCHAR* destination) {
    WCHAR* out = destination;
    bool restore = editorState.hideSpaceSymbols != 0;
    auto copy = [&](const DisplayLine* d, std::uint32_t from, std::uint32_t to) {
        // An empty piece must leave early, because the restoring step below would otherwise look
        // at a unit that was not written.
        if (to <= from) return;
        const WCHAR* text = d->line->text;
        std::memcpy(out, text + from, static_cast<std::size_t>(to - from) * sizeof(WCHAR));
        // Hidden blanks stand at the start of continuation rows, so a piece that begins further
        // into its row has none to restore.
        if (restore && from == d->start && IsContinuation(d)) *out = RestoredBlank(*out);
        out += to - from;
    };
    if (a == b) {
        copy(a, i, j);
    } else {
        copy(a, i, a->end);
        for (const DisplayLine* d = a->next;; d = d->next) {
            if (d->line != d->prev->line) {
                *out++ = u'\r';
                *out++ = u'\n';
            }
            if (d == b) {
                copy(d, d->start, j);
                break;
            }
            copy(d, d->start, d->end);
        }
    }
    *out = 0;
}

void HideLeadingBlanks(DisplayLine* dl) {
    SetLeadingBlanks(dl, true);
}

// Looks for the blanks at the current row starts, so it has to run before those bounds change, and
// while hideSpaceSymbols is still set.
void RestoreLeadingBlanks(DisplayLine* dl) {
    SetLeadingBlanks(dl, false);
}

bool CreateDocumentLines(Document* d) {
    DisplayLine* head = AllocDisplayLine();
    RealLine* realHead = AllocRealLine();
    RealLine* r = realHead ? NewRealLineAfter(realHead) : nullptr;
    DisplayLine* first = (head && r) ? NewDisplayLineAfter(head) : nullptr;
    // Each allocation is skipped when one it depends on failed, so this single test covers them
    // all. d has not been written to yet. Freeing from realHead also frees r, which is linked
    // behind it.
    if (!first) {
        FreeDisplayLine(head);
        FreeRealLines(realHead);
        return false;
    }
    first->line = r;
    d->displayHead = head;
    d->realHead = realHead;
    d->displayLineCount = 1;
    d->caret.at = LinePosition{first, 0, 0};
    d->caret.offset = 0;
    d->caret.realLineLength = 0;
    d->top = LinePosition{first, 0, 0};
    return true;
}

// The wrap plan is dropped first, while displayHead still points to a live row. caret and top are
// not reset, so they must not be followed until new lines have been created.
void DestroyDocumentLines(Document* d) {
    ForgetWrapPlan(d->displayHead);
    FreeDisplayLines(d->displayHead);
    FreeRealLines(d->realHead);
    d->displayHead = nullptr;
    d->realHead = nullptr;
    d->displayLineCount = 0;
}

} // namespace wf
