// The undo history of a Document: a ring of 21 records holding at most 20 edits.
#pragma once

#include "platform/types.h"

#include <cstdint>

namespace wf {

using ce::WCHAR;

inline constexpr int UndoSlots = 21;

enum UndoKind : std::uint32_t {
    UndoEmpty = 0,
    UndoInsertChar = 1,
    UndoDeleteChar = 2,
    UndoInsertBlock = 3,
    UndoDeleteBlock = 4,
    UndoInsertBreak = 5,
    UndoDeleteBreak = 6,
    UndoReplaceAll = 7,
};

struct ReplacePosition {
    std::uint32_t offset;
    std::uint32_t realLineIndex;
};

struct ReplaceAllRecord {
    WCHAR* findText;            // owned, 0-terminated
    WCHAR* replaceText;         // owned, 0-terminated
    ReplacePosition* positions; // owned; capacity and count live in the UndoRecord
    // Owned; none while every match equalled findText exactly. Otherwise the text each
    // replacement replaced (a case-insensitive match keeps the user's case), findText's length
    // per position, with the capacity of positions.
    WCHAR* originals;
};

// The findLength units that replacement i replaced.
inline const WCHAR* ReplacedText(const ReplaceAllRecord* ra, std::uint32_t i,
                                 std::uint32_t findLength) {
    return ra->originals ? ra->originals + std::size_t{i} * findLength : ra->findText;
}

// What `data` holds depends on the kind; the pointers are owned by the record.
union UndoData {
    // UndoInsertChar, UndoDeleteChar, UndoInsertBreak, UndoDeleteBreak: a character;
    // UndoInsertBlock: the RealLine index of the block's end.
    std::uint32_t value;
    WCHAR* text;                  // UndoDeleteBlock: the removed text, "\r\n" between RealLines
    ReplaceAllRecord* replaceAll; // UndoReplaceAll
};

// The place of an edit is (realLineIndex, offset), except for UndoReplaceAll, whose places are
// in its record and which uses the two fields for its position array.
struct UndoRecord {
    std::uint32_t kind; // an UndoKind
    UndoData data;
    std::uint32_t data2;         // UndoInsertBlock: offset of the block's end
    std::uint32_t realLineIndex; // UndoReplaceAll: capacity of the position array
    std::uint32_t offset;        // UndoReplaceAll: number of positions stored
};

struct UndoHistory {
    UndoRecord* records;  // UndoSlots entries
    std::int32_t current; // the slot the next edit goes to
    std::int32_t end;     // one past the newest redoable edit
    std::uint8_t recording;
    std::uint8_t valid;
};

} // namespace wf
