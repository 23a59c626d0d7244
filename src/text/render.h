// Painting the current Document on WM_PAINT: the rows in the invalid rectangle with tabs as
// spaces, hidden blanks as nothing, the selection and the caret's RealLine in their own colours,
// and the background around and below the text.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// The paint handler of the editor window for Document d. A failure (ErrCreatePen,
// ErrCreateBrush, or ErrNoMemory when a row could not be painted: the rest is painted as
// background and the text is kept) is shown in the editor's error box unless one was shown
// already and no pass has succeeded since; the invalid area is validated in every case, so a
// failure does not make the window ask to be painted again.
void PaintEditor(Document* d);

// Paints row dl (display line number r) from client x `left` over `width` pixels at row y.
// *hint carries the first offset drawn in the previous row. ErrNoMemory when the segment array
// or the position buffer cannot grow (nothing of the row is drawn then).
[[nodiscard]] ErrorCode PaintRow(ce::HDC dc, Document* d, const TextPosition* c,
                                 const DisplayLine* dl, std::uint32_t r, const Selection* s,
                                 std::int32_t left, std::int32_t y, std::int32_t width,
                                 std::uint32_t* hint);

// Writes a SegmentSpecial entry for every tab and hidden blank of text[from, to) into
// *segments from index 0, growing it by 10 entries when full; *found gets the number written.
// ErrNoMemory when the array cannot grow (it is then freed and left empty).
[[nodiscard]] ErrorCode CollectSpecials(DrawSegment** segments, std::uint32_t* capacity,
                                        const WCHAR* text, std::uint32_t from, std::uint32_t to,
                                        std::uint32_t* found);

} // namespace wf
