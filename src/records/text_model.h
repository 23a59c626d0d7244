// The records of a Document's text: real lines, display rows, and the positions that point
// into them. Every offset and count is in UTF-16 code units.
#pragma once

#include "platform/types.h"

#include <cstdint>

namespace wf {

using ce::WCHAR;

// A blank that starts a continuation row is stored as one of these while hidden blanks are on,
// so that the blank a row was wrapped at neither shows nor indents the row.
inline constexpr WCHAR HiddenSpace = 0xFFFF;
inline constexpr WCHAR HiddenTab = 0xFFFE;

// One logical line of the file; never holds CR or LF. Its length lives in its last DisplayLine.
// Buffers and records come from text/line_alloc.h: free them only through its functions.
struct RealLine {
    WCHAR* text;            // length characters, a 0, then `free` spare ones (or more)
    std::uint32_t free;     // spare characters beyond the terminator; 32 bits so it never wraps
    std::uint32_t capacity; // characters the block at `text` really holds (allocator's own)
    RealLine* next;
};

// One row on the screen: the slice [start, end) of `line`.
struct DisplayLine {
    RealLine* line; // none in the head sentinel
    std::uint32_t start;
    std::uint32_t end;
    DisplayLine* next;
    DisplayLine* prev; // the head sentinel for the first row; none in the sentinel
};

struct LinePosition {
    DisplayLine* line;
    std::uint32_t lineIndex;     // index among all DisplayLines
    std::uint32_t realLineIndex; // index of line's RealLine among all RealLines
};

// TextPosition flags.
inline constexpr std::uint8_t CaretExists = 0x1;   // the system caret exists (focus)
inline constexpr std::uint8_t CaretInView = 0x2;   // the caret lies in the visible area
inline constexpr std::uint8_t CaretWasMoved = 0x4; // moved since find and replace last looked

struct TextPosition {
    LinePosition at;
    std::uint32_t offset;    // in the RealLine's text
    std::int32_t preferredX; // where vertical moves aim, from the row's left edge
    std::int32_t x;          // caret x from the row's left edge
    std::int32_t screenX;
    std::int32_t screenY;
    std::uint32_t realLineLength;
    std::int32_t lineWidth;
    std::uint32_t positionsCapacity;
    std::int32_t* positions; // left edge of each character of the caret's row, then its right end
    std::uint8_t flags;
};

// Keeps a place in a RealLine across a relayout.
struct OffsetAnchor {
    LinePosition* target;
    std::uint32_t offset;
    std::uint8_t atEnd; // an offset on a wrap boundary belongs to the end of the earlier row
};

} // namespace wf
