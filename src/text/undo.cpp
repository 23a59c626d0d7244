// The undo ring: 21 slots, one always empty to mark where the chain of undoable edits ends.
#include "text/undo.h"

#include "platform/kernel.h"
#include "text/growth.h"
#include "text/text_model.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace wf {
namespace {

// The position array starts with 20 entries and then grows by half: 20, 30, 45, 67.
constexpr std::uint32_t FirstReplaceCapacity = 20;

// Only these two kinds own memory. The others keep plain values in the union, so freeing by the
// wrong kind would treat a number as a pointer.
void FreePayload(UndoRecord& r) {
    if (r.kind == UndoDeleteBlock) {
        ce::LocalFree(r.data.text);
    } else if (r.kind == UndoReplaceAll && r.data.replaceAll) {
        ReplaceAllRecord* ra = r.data.replaceAll;
        ce::LocalFree(ra->findText);
        ce::LocalFree(ra->replaceText);
        ce::LocalFree(ra->positions);
        ce::LocalFree(ra->originals);
        ce::LocalFree(ra);
    }
    // Emptying the kind makes a second call free nothing. The slot's position fields stay, so
    // UndoSetPosition may come before the call that sets the payload.
    r.kind = UndoEmpty;
    r.data.replaceAll = nullptr;
}

// The history that recording writes to, or none while it must not record.
UndoHistory* Recording() {
    UndoHistory* h = editorState.undo;
    return (h && h->valid && h->recording) ? h : nullptr;
}

// Until UndoCommit moves on, the recording calls all fill this same slot. After an undo it may
// still hold a redoable record, so payload setters free it first.
UndoRecord& Slot(UndoHistory* h) {
    return h->records[h->current];
}

WCHAR* CopyString(const WCHAR* s) {
    std::size_t n = std::char_traits<WCHAR>::length(s) + 1;
    auto* copy = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, n * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, s, n * sizeof(WCHAR));
    return copy;
}

} // namespace

bool InitHistory(UndoHistory* h) {
    h->current = h->end = 0;
    h->recording = 1;
    h->records = static_cast<UndoRecord*>(ce::LocalAlloc(ce::LPTR, UndoSlots * sizeof(UndoRecord)));
    h->valid = h->records ? 1 : 0;
    return h->valid;
}

// The ring stays allocated and `recording` is untouched, so new edits can be recorded straight
// away.
void ClearHistory(UndoHistory* h) {
    if (!h->valid) return;
    // Every slot, not just the undoable chain: a slot being filled may already own a payload.
    for (int i = 0; i < UndoSlots; ++i) {
        FreePayload(h->records[i]);
        h->records[i] = UndoRecord{};
    }
    h->current = h->end = 0;
}

void DestroyHistory(UndoHistory* h) {
    if (!h->valid) return;
    // The payloads can be reached only through the records, so they go first.
    ClearHistory(h);
    ce::LocalFree(h->records);
    h->records = nullptr;
    h->valid = 0;
}

bool UndoSetPosition(std::uint32_t realLineIndex, std::uint32_t offset) {
    UndoHistory* h = Recording();
    if (!h) return false;
    Slot(h).realLineIndex = realLineIndex;
    Slot(h).offset = offset;
    return true;
}

bool UndoSetChar(WCHAR c, std::uint32_t kind) {
    UndoHistory* h = Recording();
    if (!h) return false;
    UndoRecord& r = Slot(h);
    FreePayload(r);
    r.kind = kind;
    r.data.value = RestoredBlank(c);
    return true;
}

bool UndoSetRangeText(const DisplayLine* a, std::uint32_t i, const DisplayLine* b, std::uint32_t j,
                      std::uint32_t kind) {
    UndoHistory* h = Recording();
    if (!h) return false;
    std::size_t n = static_cast<std::size_t>(RangeLength(a, i, b, j)) + 1;
    auto* text = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, n * sizeof(WCHAR)));
    if (!text) {
        // With one edit unrecorded, the older records would no longer fit the text, so the whole
        // history goes.
        ClearHistory(h);
        return false;
    }
    CopyRange(a, i, b, j, text);
    UndoRecord& r = Slot(h);
    FreePayload(r);
    r.kind = kind;
    r.data.text = text;
    return true;
}

bool UndoSetEndPosition(std::uint32_t realLineIndex, std::uint32_t offset, std::uint32_t kind) {
    UndoHistory* h = Recording();
    if (!h) return false;
    UndoRecord& r = Slot(h);
    FreePayload(r);
    r.kind = kind;
    r.data.value = realLineIndex;
    r.data2 = offset;
    return true;
}

bool UndoBeginReplaceAll(const WCHAR* findText, const WCHAR* replaceText) {
    UndoHistory* h = Recording();
    if (!h) return false;
    auto* ra = static_cast<ReplaceAllRecord*>(ce::LocalAlloc(ce::LPTR, sizeof(ReplaceAllRecord)));
    if (ra) ra->findText = CopyString(findText);
    if (ra && ra->findText) ra->replaceText = CopyString(replaceText);
    // The record is zero-filled, so a failed first copy leaves replaceText null too, and this test
    // covers all three allocations.
    if (!ra || !ra->replaceText) {
        if (ra) ce::LocalFree(ra->findText);
        ce::LocalFree(ra);
        ClearHistory(h);
        return false;
    }
    UndoRecord& r = Slot(h);
    FreePayload(r);
    r.kind = UndoReplaceAll;
    r.data.replaceAll = ra;
    // A replace-all record reuses the position fields as counters, so UndoSetPosition must not be
    // called on this slot until the commit.
    r.realLineIndex = 0; // capacity of the position array
    r.offset = 0;        // positions stored
    return true;
}

bool UndoAddReplacePosition(std::uint32_t realLineIndex, std::uint32_t offset,
                            const WCHAR* matched) {
    UndoHistory* h = editorState.undo;
    if (!h || !h->valid) return false;
    UndoRecord& r = Slot(h);
    if (r.kind != UndoReplaceAll) return false;
    ReplaceAllRecord* ra = r.data.replaceAll;
    // The matched texts are looked at only when a case-insensitive match gives them.
    const bool keepsTexts = matched || ra->originals;
    // The originals are packed fl units apiece without terminators: with fl 3, match 2 starts at
    // unit 6.
    const std::size_t fl = keepsTexts ? std::char_traits<WCHAR>::length(ra->findText) : 0;
    // This also holds at 0 == 0, so the first match allocates the array.
    if (r.offset == r.realLineIndex) {
        std::uint32_t capacity = r.realLineIndex ? r.realLineIndex * 3 / 2 : FirstReplaceCapacity;
        if (!ResizeArray(ra->positions, capacity) ||
            (ra->originals && !ResizeArray(ra->originals, std::uint64_t{capacity} * fl))) {
            ClearHistory(h);
            return false;
        }
        // Raised only once both arrays have grown, since it bounds them both.
        r.realLineIndex = capacity;
    }
    // Finding "abc" in "abc", "abc", "ABC" allocates nothing for the first two. The third makes
    // room for 20 * 3 units, fills in "abc" twice, then stores "ABC" at unit 6.
    if (matched && !ra->originals && !std::equal(matched, matched + fl, ra->findText)) {
        // The first match that differs from the find text: every earlier one equalled it.
        auto* texts = static_cast<WCHAR*>(
            ce::LocalAlloc(ce::LMEM_FIXED, std::size_t{r.realLineIndex} * fl * sizeof(WCHAR)));
        if (!texts) {
            ClearHistory(h);
            return false;
        }
        for (std::uint32_t i = 0; i < r.offset; ++i)
            std::memcpy(texts + i * fl, ra->findText, fl * sizeof(WCHAR));
        ra->originals = texts;
    }
    // Once the array exists every match needs an entry, or later texts would slip out of step with
    // their positions.
    if (ra->originals)
        std::memcpy(ra->originals + r.offset * fl, matched ? matched : ra->findText,
                    fl * sizeof(WCHAR));
    ra->positions[r.offset++] = ReplacePosition{offset, realLineIndex};
    return true;
}

bool UndoCommit() {
    UndoHistory* h = Recording();
    if (!h) return false;
    // A new edit ends the redo chain. With current 3 and end 6, slots 4 and 5 are freed, slot 3
    // keeps the new record, and both indexes become 4.
    if (h->current != h->end) {
        for (int i = (h->current + 1) % UndoSlots; i != h->end; i = (i + 1) % UndoSlots)
            FreePayload(h->records[i]);
    }
    h->current = h->end = (h->current + 1) % UndoSlots;
    // In a full ring this slot holds the oldest edit. Dropping it keeps one slot empty, so at most
    // 20 edits can be undone.
    FreePayload(h->records[h->current]);
    h->records[h->current] = UndoRecord{};
    return true;
}

bool CanUndo(const UndoHistory* h) {
    if (!h || !h->valid) return false;
    // Adding UndoSlots keeps the index from going negative: from slot 0 the one before is 20.
    // Reaching the empty slot means nothing is left to undo.
    return h->records[(h->current + UndoSlots - 1) % UndoSlots].kind != UndoEmpty;
}

bool CanRedo(const UndoHistory* h) {
    if (!h || !h->valid) return false;
    // Undone records lie from `current` up to `end`, so equal indexes mean there are none.
    return h->current != h->end;
}

} // namespace wf
