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
// Makes editorState.positionBuffer hold n + 1 entries: 0, or -1 when it cannot grow (it is then
// freed and its capacity is 0).
int EnsurePositionBuffer(std::uint32_t n);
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
// Direction 0: the window got narrower (WrapForward on every row); 1: wider (ReflowBackward).
// Returns the new number of rows, 0 for any other direction.
// nextMaxWidth, when below maxWidth, is the wrap width of a narrowing pass expected right after
// this one (the vertical scroll bar about to appear): this pass then works out what that one
// will do, so that it need not walk and measure every row again. It uses the plan only while a
// NarrowingPlanArmed lives; arm it only where nothing can change the text or the rows between
// the two passes. Every RewrapAll drops the plan it was given, and Forget drops it at once.
std::uint32_t RewrapAll(DisplayLine* head, int direction, std::int32_t maxWidth,
                        bool* outOfMemory = nullptr, std::int32_t nextMaxWidth = 0);
void ForgetNarrowingPlan();
// A load into a Document with word wrap may lay each line out as it reads it, as the relayout
// after the load and the narrowing the scroll bar then brings will: Begin with the relayout's
// wrap width and the narrowing's (0 for none), WrapLoadedLine for each line's single row (it
// returns the line's last row), and End with the Document's head sentinel once the rows are in
// place, or with none when the load failed. Those passes (armed, at those widths, with the same
// font and settings) then find their work done. Any other RewrapAll over the rows first settles
// them: SettleLoadWrap gives them the layout the passes that came would have left and returns
// the number of rows, or -1 when no load's rows are pending there. Settle after the narrowing
// was due, so that a narrowing that did not come is undone.
void BeginLoadWrap(std::int32_t maxWidth, std::int32_t nextMaxWidth);
DisplayLine* WrapLoadedLine(ce::HDC dc, DisplayLine* row);
void EndLoadWrap(DisplayLine* head);
std::int64_t SettleLoadWrap(DisplayLine* head);
bool LoadWrapPending(const DisplayLine* head);
struct NarrowingPlanArmed {
    NarrowingPlanArmed();
    ~NarrowingPlanArmed();
    NarrowingPlanArmed(const NarrowingPlanArmed&) = delete;
    NarrowingPlanArmed& operator=(const NarrowingPlanArmed&) = delete;
};
// Width of the widest row from first on and its index (from first). Warns once per new maximum
// beyond what the platform can handle.
std::uint32_t FindWidestLine(DisplayLine* first, std::int32_t* index);
// Appends to the word-delimiter table; 1 if everything fitted, else 0.
int SetWordDelimiters(const WCHAR* chars, std::uint32_t count);

// Rows whose width exceeds this can overflow the platform's coordinates.
inline constexpr std::uint32_t VeryLongLineWidth = 1789569705;

} // namespace wf
