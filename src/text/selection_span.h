// The two ends of a Selection in text order, and the part of one row that a Selection covers.
// Painting needs both; the selection operations of the editing layer build on them.
#pragma once

#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// The Selection's ends in text order (by row, then by offset on one row).
void OrderSelection(const Selection* s, LinePosition* first, LinePosition* last,
                    std::uint32_t* firstOffset, std::uint32_t* lastOffset);

// Clips an active Selection to [rowStart, rowEnd) of the row at `row`: 1 with the selected
// part in [*spanStart, *spanEnd), or 0 when none of that part is selected.
int SelectionSpanInLine(const Selection* s, const LinePosition* row, std::uint32_t rowStart,
                        std::uint32_t rowEnd, std::uint32_t* spanStart, std::uint32_t* spanEnd);

} // namespace wf
