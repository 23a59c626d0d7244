// Measuring text in the editor font and cutting RealLines into rows that fit the wrap width.
// A tab is always one tab width wide; hidden blanks are zero wide. Every function that takes a
// device context accepts none and then uses the editor window's, with the editor font.
// Positions arrays hold the left edge of each character of a run (entry 0 is the run's start)
// and, last, the right edge of the run.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// Fills p[0..n] with the corrected character edges of text[0..n); returns the run's width.
std::int32_t MeasurePositions(ce::HDC dc, const WCHAR* text, std::uint32_t n, std::int32_t* p);
// Makes editorState.positionBuffer hold n + 1 entries. ErrNoMemory when it cannot grow (it is
// then freed and its capacity is 0).
[[nodiscard]] ErrorCode EnsurePositionBuffer(std::uint32_t n);
// Width of text[start, end); with p (entry k the edge of start + k) nothing is measured.
std::int32_t TextWidth(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                       const std::int32_t* p);
// The largest k in [start, end] with [start, k) at most maxWidth wide; its width in *width.
std::uint32_t FitChars(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                       std::uint32_t hint, std::int32_t maxWidth, const std::int32_t* positions,
                       std::int32_t* width);
// Where a row starting at start ends when wrapping by words; start when no boundary fits.
std::uint32_t FindWordBreak(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                            const std::int32_t* positions, std::int32_t maxWidth);
// Where the row [start, end) ends at maxWidth with the editor's wrap type, always after at
// least one character (a whole surrogate pair) so that wrapping makes progress even when
// nothing fits; p holds the row's edges from start on.
std::uint32_t RowBreak(ce::HDC dc, const WCHAR* text, std::uint32_t start, std::uint32_t end,
                       const std::int32_t* p, std::int32_t maxWidth);
// With hideSpaceSymbols, a continuation row's leading blank is stored hidden. Wrapping shows it
// again only when it reaches that row and hides row starts only over the rows it went through:
// a row it does not reach keeps its start and its hidden blank, so a wrap costs the rows it
// changes, not all rows of a long RealLine.
void RestoreBlankAt(DisplayLine* row);
void HideBlankAt(DisplayLine* row);

// The wrapping operations below never write past the position buffer. When memory runs
// short they stop early and leave the rest of the RealLine in the last row they reached
// (the layout stays consistent, only too wide there) and set *outOfMemory when given.

// Whether a wrap stopped early for memory since the last call, which clears it: some row may
// then be wider than the wrap width until the Document is wrapped again.
bool TakeWrapShortfall();

// Re-breaks dl and pushes its overflow into the following rows of its RealLine. Returns the
// row after the last one processed; *count gets the rows from dl to that one inclusive.
DisplayLine* WrapForward(ce::HDC dc, DisplayLine* dl, std::int32_t maxWidth, std::uint32_t* count,
                         bool* outOfMemory = nullptr);
// Pulls text from the following rows of dl's RealLine into dl while it fits, freeing emptied
// rows. Returns the row where reflow continues; *removed gets the rows freed.
DisplayLine* ReflowBackward(ce::HDC dc, DisplayLine* dl, std::int32_t maxWidth,
                            std::uint32_t* removed);
// Folds dl's RealLine from dl on into dl and wraps it again; returns new rows - old rows.
std::int32_t RewrapRealLine(DisplayLine* dl, std::int32_t maxWidth, bool* outOfMemory = nullptr);
// Which way the wrap width went for a pass over every row.
enum class WidthChange : std::uint8_t {
    Narrower, // WrapForward on every row
    Wider,    // ReflowBackward
};
// Wraps every row again for the new width: the new number of rows (0 for a change that is
// neither). Work planned ahead for this pass (text/wrap_plan.h) is taken instead of the plain
// pass when there is some.
std::uint32_t RewrapAll(DisplayLine* head, WidthChange change, std::int32_t maxWidth,
                        bool* outOfMemory = nullptr);
// Width of the widest row from first on and its index (from first). Warns once per new maximum
// beyond what the platform can handle.
std::uint32_t FindWidestLine(DisplayLine* first, std::int32_t* index);
// Appends to the word-delimiter table; 1 if everything fitted, else 0.
int SetWordDelimiters(const WCHAR* chars, std::uint32_t count);

// Rows whose width exceeds this can overflow the platform's coordinates.
inline constexpr std::uint32_t VeryLongLineWidth = 1789569705;

} // namespace wf
