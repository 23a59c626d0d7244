// Relayout work done ahead: the narrowing that showing the vertical scroll bar brings, planned by
// the relayout before it, and the rows a load lays out for the relayouts that follow it.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"
#include "text/layout.h"

#include <cstdint>
#include <optional>

namespace wf {

// One plan for the editor, for the rows of one Document. Its `holds` says what is known, so
// that no reader has to work out from the order of calls whether it may be used:
enum class PlanHolds : std::uint8_t {
    Nothing,           // every relayout runs the plain pass
    NarrowingWanted,   // the relayout at `width` is to plan the narrowing to `nextWidth`
    Narrowing,         // the rows are those of the relayout at `width`; the plan says which
                       // RealLines the narrowing to `nextWidth` changes and where they break
    LoadUnderWay,      // a load lays its lines out for the relayout at `width` and, when given,
                       // the narrowing to `nextWidth`; its rows are not in the Document yet
    LoadGaveUp,        // a load under way stopped laying lines out (memory, settings)
    LoadedForRelayout, // the load's rows are what the relayout at `width` (then the narrowing to
                       // `nextWidth`, when given) will make; neither has come yet
    LoadedForNarrowing // the relayout came; the rows are what the narrowing will make
};

// The relayout at `width` over head is followed by a narrowing to `nextWidth` (the vertical
// scroll bar appearing): that relayout works out, from the edges it measures anyway, what the
// narrowing will change. A load's rows laid out for both already are kept as they are.
void PlanNarrowing(const DisplayLine* head, std::int32_t width, std::int32_t nextWidth);
// The wrap pass over head for the width change by the plan: the new number of rows
// when the plan did the pass, or nothing when the plain pass must run. A plan that is not for
// this pass goes, and a load's rows laid out ahead are first brought back to the layout of
// the passes that came.
std::optional<std::uint32_t> TryWrapPlan(DisplayLine* head, WidthChange change,
                                         std::int32_t maxWidth, bool* outOfMemory);
// Whether head's rows hold layout work of a relayout that has not come (they then differ from
// what the passes so far would have made).
bool WrapPlanAhead(const DisplayLine* head);
// Ends the plan. Rows laid out ahead get the layout of the passes that came; the new number of
// rows of head is returned then, nothing otherwise.
std::optional<std::uint32_t> DropWrapPlan(DisplayLine* head);
// head's rows are going away: a plan for them goes too, untouched.
void ForgetWrapPlan(const DisplayLine* head);

// A load into a Document with word wrap lays each line out while it is at hand, as the relayout
// after the load at `width` and the narrowing to `nextWidth` (0: none) will: Begin, then
// WrapLoadedLine for each line's single row (it returns the line's last row), then End with the
// Document's head sentinel once the rows are in place, or with none when the load failed.
void BeginLoadWrap(std::int32_t width, std::int32_t nextWidth);
DisplayLine* WrapLoadedLine(ce::HDC dc, DisplayLine* row);
void EndLoadWrap(DisplayLine* head);

} // namespace wf
