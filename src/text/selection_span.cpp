// Ordering a Selection's ends and clipping it to a row.
#include "text/selection_span.h"

#include <utility>

namespace wf {

// Brings the two ends of a selection into text order, whichever way it was made, and uses that
// order to cut one row's bounds down to the selected part.
void OrderSelection(const Selection* s, LinePosition* first, LinePosition* last,
                    std::uint32_t* firstOffset, std::uint32_t* lastOffset) {
    const bool anchorFirst = s->anchor.lineIndex <= s->extent.lineIndex;
    *first = anchorFirst ? s->anchor : s->extent;
    *last = anchorFirst ? s->extent : s->anchor;
    *firstOffset = anchorFirst ? s->anchorOffset : s->extentOffset;
    *lastOffset = anchorFirst ? s->extentOffset : s->anchorOffset;
    // Both ends are on the same row here, so swapping the offsets is enough: 9 and 4 become 4 and
    // 9.
    if (first->lineIndex == last->lineIndex && *firstOffset > *lastOffset)
        std::swap(*firstOffset, *lastOffset);
}

int SelectionSpanInLine(const Selection* s, const LinePosition* row, std::uint32_t rowStart,
                        std::uint32_t rowEnd, std::uint32_t* spanStart, std::uint32_t* spanEnd) {
    *spanStart = rowStart;
    *spanEnd = rowEnd;
    if (!s->active) return 0;
    LinePosition first, last;
    std::uint32_t firstOffset, lastOffset;
    OrderSelection(s, &first, &last, &firstOffset, &lastOffset);
    if (row->lineIndex < first.lineIndex || row->lineIndex > last.lineIndex) return 0;
    // A row strictly between the ends keeps its full bounds. For bounds 10 to 20, a selection from
    // 14 into a later row gives 14 to 20; when both ends are on this row, both cuts apply.
    if (row->lineIndex == first.lineIndex) {
        if (firstOffset > rowEnd) return 0;
        if (firstOffset > rowStart) *spanStart = firstOffset;
    }
    if (row->lineIndex == last.lineIndex) {
        if (lastOffset < rowStart) return 0;
        if (lastOffset < rowEnd) *spanEnd = lastOffset;
    }
    return 1;
}

} // namespace wf
