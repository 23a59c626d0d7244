// Relayout work done ahead: the planned narrowing after a relayout that shows the scroll bar,
// and the lines a load lays out for the relayouts after it. One record holds it all.
#include "text/wrap_plan.h"

#include "platform/kernel.h"
#include "text/editor_dc.h"
#include "text/growth.h"
#include "text/layout.h"
#include "text/line_alloc.h"
#include "text/text_model.h"

#include <cstring>

namespace wf {
namespace {

// Showing the vertical scroll bar narrows the window right after a relayout that made more rows
// than fit, and the narrowing pass that follows would walk and measure every row again. The
// relayout that expects it works out, from the edges it has just measured, which RealLines that
// pass will change and how; the pass then changes just those. Only RealLines that were one
// whole row are planned (their edges are all in the position buffer afterwards); anything else
// drops the plan and the pass goes over every row as usual.
//
// A load into a Document with word wrap lays each line out while the line is at hand: as the
// relayout after the load wraps it (WrapForward on each single-row RealLine) and, when the
// scroll bar is expected to narrow the window next, as the narrowing pass then leaves it. The
// rows it makes are those of the last pass; the relayouts, at the widths the load used and with
// the same font and settings, find their work done.
struct PlannedLine {
    DisplayLine* first;     // the RealLine's first row
    std::uint32_t existing; // the rows it has
    std::uint32_t rows;     // the rows it will have
    std::uint32_t starts;   // index of the starts of its rows but the first
    std::uint32_t length;   // its characters
};

struct LayoutSettings {
    ce::HFONT font = nullptr;
    std::uint16_t tabWidth = 0;
    std::uint8_t wrapType = 0;
    std::uint8_t hideSpaceSymbols = 0;
    std::int32_t leftIndent = 0;
    bool operator==(const LayoutSettings&) const = default;
};

LayoutSettings CurrentSettings() {
    const EditorState& e = editorState;
    return LayoutSettings{e.font, e.tabWidth, e.wrapType, e.hideSpaceSymbols, e.leftIndent};
}

struct WrapPlan {
    PlanHolds holds = PlanHolds::Nothing;
    const DisplayLine* head = nullptr; // the Document's rows it is for (none during a load)
    std::int32_t width = 0;            // the relayout's wrap width
    std::int32_t nextWidth = 0;        // the narrowing's, 0 for none
    std::uint32_t rows = 0;            // rows after the relayout
    std::uint32_t rowsAtNext = 0;      // rows after the narrowing (loads)
    LayoutSettings settings;           // those the load laid its lines out with
    PlannedLine* lines = nullptr;      // Narrowing: the RealLines it changes
    std::size_t lineCount = 0, lineCapacity = 0;
    std::uint32_t* starts = nullptr; // their new row starts; a load's scratch for one line
    std::size_t startCount = 0, startCapacity = 0;
};

WrapPlan plan;

void Clear() {
    ce::LocalFree(plan.lines);
    ce::LocalFree(plan.starts);
    plan = WrapPlan{};
}

// The first capacity of the plan's arrays, which hold an entry for every row of a load.
constexpr std::size_t PlanArrayStart = 16384;

// What the narrowing pass at maxWidth (WrapForward on every row in turn) makes of the rows of
// a RealLine of `length` characters that start at 0 and at starts[at .. at + *rows - 1), whose
// edges e[0..length] were measured in one run with every blank shown. The starts are rewritten
// in place (the array grows when rows are added) and *rows updated; returns whether anything
// changes, or false with *failed set when the array cannot grow.
// That pass measures a row it starts from as the row stands, a hidden blank at its start zero
// wide, and the rows it pushes text into with that blank shown again. The break search only
// reads differences of edges, so while the blank counts as hidden the first of e's edges moves
// onto the second. A row it starts from that is narrower than maxWidth it leaves as it is.
bool NarrowStarts(ce::HDC dc, const WCHAR* text, std::uint32_t length, std::int32_t* e,
                  std::uint32_t*& starts, std::size_t& count, std::size_t& capacity, std::size_t at,
                  std::uint32_t* rows, std::int32_t maxWidth, bool* failed) {
    auto start = [&](std::uint32_t i) { return i == 0 ? 0 : starts[at + i - 1]; };
    auto end = [&](std::uint32_t i) { return i + 1 < *rows ? starts[at + i] : length; };
    bool changes = false;
    for (std::uint32_t i = 0; i < *rows;) {
        const std::uint32_t s = start(i);
        const bool hidden = i > 0 && editorState.hideSpaceSymbols && IsBlank(text[s]);
        const std::int32_t edge = e[s];
        if (hidden) e[s] = e[s + 1];
        const bool fits = static_cast<std::int64_t>(e[end(i)]) - e[s] < maxWidth;
        std::uint32_t b = fits ? end(i) : RowBreak(dc, text, s, end(i), e + s, maxWidth);
        e[s] = edge;
        std::uint32_t cur = i;
        while (b < end(cur)) {
            if (cur + 1 == *rows) {
                if (!GrowArray(starts, capacity, count + 1, PlanArrayStart)) {
                    *failed = true;
                    return false;
                }
                ++count;
                ++*rows;
            }
            starts[at + cur] = b;
            changes = true;
            b = RowBreak(dc, text, b, end(cur + 1), e + b, maxWidth);
            ++cur;
        }
        i = cur + 1;
    }
    return changes;
}

// Plans the narrowing over the n rows from first on, which hold a whole RealLine of `length`
// characters whose edges e[0..length] the pass that made them measured. False when memory ran
// short (the plan is then gone).
bool PlanLine(ce::HDC dc, DisplayLine* first, std::uint32_t n, std::uint32_t length,
              std::int32_t* e) {
    WrapPlan& p = plan;
    const std::size_t at = p.startCount;
    if (!GrowArray(p.starts, p.startCapacity, p.startCount + n, PlanArrayStart)) return false;
    std::uint32_t rows = 0;
    for (const DisplayLine* row = first->next; ++rows < n; row = row->next)
        p.starts[p.startCount++] = row->start;
    bool failed = false;
    const bool changes = NarrowStarts(dc, first->line->text, length, e, p.starts, p.startCount,
                                      p.startCapacity, at, &rows, p.nextWidth, &failed);
    if (failed) return false;
    if (!changes) {
        p.startCount = at;
        return true;
    }
    if (!GrowArray(p.lines, p.lineCapacity, p.lineCount + 1, PlanArrayStart)) return false;
    p.lines[p.lineCount++] = PlannedLine{first, n, rows, static_cast<std::uint32_t>(at), length};
    return true;
}

// The relayout at maxWidth that was asked to plan the narrowing: WrapForward on every row, and
// for each RealLine of one row, measured whole, what the narrowing will make of it.
std::uint32_t WrapPlanning(ce::HDC dc, DisplayLine* head, std::int32_t maxWidth,
                           bool* outOfMemory) {
    bool planning = true;
    std::uint32_t rows = 0;
    for (DisplayLine* d = head->next; d;) {
        std::uint32_t n;
        if (planning && !IsContinuation(d) && (!d->next || d->next->line != d->line)) {
            DisplayLine* first = d;
            const std::uint32_t length = d->end;
            bool shortOfMemory = false;
            d = WrapForward(dc, d, maxWidth, &n, &shortOfMemory);
            rows += n;
            if (shortOfMemory && outOfMemory) *outOfMemory = true;
            planning = !shortOfMemory && PlanLine(dc, first, n, length, editorState.positionBuffer);
            continue;
        }
        planning = false;
        d = WrapForward(dc, d, maxWidth, &n, outOfMemory);
        rows += n;
    }
    if (!planning) {
        Clear();
        return rows;
    }
    plan.holds = PlanHolds::Narrowing;
    plan.rows = rows;
    return rows;
}

// Gives the planned rows to a RealLine: its `existing` rows from first on become line.rows rows,
// the first at 0, the others at starts. Shows the blanks hidden at the old row starts and hides
// those at the new ones, as WrapForward does: a new start never lies after the old one, so one
// walk that shows each old start before hiding the new one leaves every start right. False,
// with nothing changed, when a row cannot be added or the starts do not fit the line.
bool ApplyPlannedRows(const PlannedLine& line, const std::uint32_t* starts) {
    const std::uint32_t rows = line.rows, length = line.length;
    if (rows < line.existing) return false;
    for (std::uint32_t i = 0; i + 1 < rows; ++i)
        if (starts[i] == 0 || starts[i] >= length || (i > 0 && starts[i] <= starts[i - 1]))
            return false;
    // The rows to add, first, chained through `next`.
    DisplayLine* added = nullptr;
    for (std::uint32_t i = line.existing; i < rows; ++i) {
        DisplayLine* row = AllocDisplayLine();
        if (!row) {
            while (added) {
                DisplayLine* next = added->next;
                FreeDisplayLine(added);
                added = next;
            }
            return false;
        }
        row->next = added;
        added = row;
    }
    DisplayLine* row = line.first;
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (i >= line.existing) {
            DisplayLine* fresh = added;
            added = added->next;
            DisplayLine* prev = row;
            fresh->prev = prev;
            fresh->next = prev->next;
            if (prev->next) prev->next->prev = fresh;
            prev->next = fresh;
            fresh->line = line.first->line;
            row = fresh;
        } else if (i > 0) {
            row = row->next;
            RestoreBlankAt(row);
        }
        if (i > 0) {
            row->start = starts[i - 1];
            HideBlankAt(row);
        }
        row->end = i + 1 < rows ? starts[i] : length;
    }
    return true;
}

// The narrowing pass of a plan: the planned RealLines change, every other one would be left
// as it is. Returns the new number of rows.
std::uint32_t FollowPlan(ce::HDC dc, std::int32_t maxWidth, bool* outOfMemory) {
    const WrapPlan& p = plan;
    std::uint32_t rows = p.rows;
    for (std::size_t k = 0; k < p.lineCount; ++k) {
        const PlannedLine& line = p.lines[k];
        if (line.starts + std::size_t{line.rows} - 1 <= p.startCount &&
            ApplyPlannedRows(line, p.starts + line.starts)) {
            rows += line.rows - line.existing;
            continue;
        }
        // Short of memory: the pass goes through this RealLine's rows itself.
        RealLine* r = line.first->line;
        for (DisplayLine* d = line.first; d && d->line == r;) {
            std::uint32_t n;
            d = WrapForward(dc, d, maxWidth, &n, outOfMemory);
            rows += n;
        }
        rows -= line.existing;
    }
    return rows;
}

// Gives a load's rows laid out ahead the layout the passes that came would have left: one row
// per line, then the relayout's when it came. Returns the number of rows.
std::uint32_t Settle(DisplayLine* head) {
    const bool relayoutCame = plan.holds == PlanHolds::LoadedForNarrowing;
    const std::int32_t width = plan.width;
    Clear();
    std::uint32_t rows = UnwrapAll(head);
    if (relayoutCame) {
        EditorDC dc(nullptr);
        rows = 0;
        for (DisplayLine* d = head->next; d;) {
            std::uint32_t n;
            d = WrapForward(dc, d, width, &n);
            rows += n;
        }
    }
    return rows;
}

bool Loaded(PlanHolds h) {
    return h == PlanHolds::LoadedForRelayout || h == PlanHolds::LoadedForNarrowing;
}

} // namespace

void PlanNarrowing(const DisplayLine* head, std::int32_t width, std::int32_t nextWidth) {
    if (plan.head == head && Loaded(plan.holds)) return;
    Clear();
    if (nextWidth <= 0 || nextWidth >= width) return;
    plan.holds = PlanHolds::NarrowingWanted;
    plan.head = head;
    plan.width = width;
    plan.nextWidth = nextWidth;
}

std::optional<std::uint32_t> TryWrapPlan(DisplayLine* head, WidthChange change,
                                         std::int32_t maxWidth, bool* outOfMemory) {
    WrapPlan& p = plan;
    switch (p.holds) {
    case PlanHolds::Nothing:
    case PlanHolds::LoadUnderWay:
    case PlanHolds::LoadGaveUp:
        return std::nullopt;
    case PlanHolds::NarrowingWanted:
        if (p.head == head && change == WidthChange::Narrower && maxWidth == p.width) {
            EditorDC dc(nullptr);
            return WrapPlanning(dc, head, maxWidth, outOfMemory);
        }
        break;
    case PlanHolds::Narrowing:
        if (p.head == head && change == WidthChange::Narrower && maxWidth == p.nextWidth) {
            EditorDC dc(nullptr);
            const std::uint32_t rows = FollowPlan(dc, maxWidth, outOfMemory);
            Clear();
            return rows;
        }
        break;
    case PlanHolds::LoadedForRelayout:
    case PlanHolds::LoadedForNarrowing:
        if (p.head != head) return std::nullopt;
        if (change == WidthChange::Narrower && p.settings == CurrentSettings()) {
            if (p.holds == PlanHolds::LoadedForRelayout && maxWidth == p.width) {
                // The relayout after the load: the load did its pass.
                const std::uint32_t rows = p.rows;
                if (p.nextWidth)
                    p.holds = PlanHolds::LoadedForNarrowing;
                else
                    Clear();
                return rows;
            }
            if (p.holds == PlanHolds::LoadedForNarrowing && maxWidth == p.nextWidth) {
                // The narrowing the scroll bar brought: the load did that pass too.
                const std::uint32_t rows = p.rowsAtNext;
                Clear();
                return rows;
            }
        }
        Settle(head);
        return std::nullopt;
    }
    Clear();
    return std::nullopt;
}

bool WrapPlanAhead(const DisplayLine* head) {
    return head && plan.head == head && Loaded(plan.holds);
}

std::optional<std::uint32_t> DropWrapPlan(DisplayLine* head) {
    if (WrapPlanAhead(head)) return Settle(head);
    Clear();
    return std::nullopt;
}

void ForgetWrapPlan(const DisplayLine* head) {
    if (plan.head == head) Clear();
}

void BeginLoadWrap(std::int32_t width, std::int32_t nextWidth) {
    Clear();
    if (width <= 0) return;
    plan.holds = PlanHolds::LoadUnderWay;
    plan.width = width;
    plan.nextWidth = nextWidth > 0 && nextWidth < width ? nextWidth : 0;
    plan.settings = CurrentSettings();
}

DisplayLine* WrapLoadedLine(ce::HDC dc, DisplayLine* row) {
    WrapPlan& p = plan;
    if (p.holds != PlanHolds::LoadUnderWay) return row;
    const std::uint32_t length = row->end;
    if (!(p.settings == CurrentSettings()) || EnsurePositionBuffer(length) != ErrNone) {
        p.holds = PlanHolds::LoadGaveUp;
        return row;
    }
    const WCHAR* text = row->line->text;
    std::int32_t* e = editorState.positionBuffer;
    MeasurePositions(dc, text, length, e);
    // The rows WrapForward makes of the line at the relayout's width.
    std::size_t count = 0;
    for (std::uint32_t b = RowBreak(dc, text, 0, length, e, p.width); b < length;
         b = RowBreak(dc, text, b, length, e + b, p.width)) {
        if (!GrowArray(p.starts, p.startCapacity, count + 1, PlanArrayStart)) {
            p.holds = PlanHolds::LoadGaveUp;
            return row;
        }
        p.starts[count++] = b;
    }
    std::uint32_t rows = static_cast<std::uint32_t>(count) + 1;
    p.rows += rows;
    bool failed = false;
    if (p.nextWidth)
        NarrowStarts(dc, text, length, e, p.starts, count, p.startCapacity, 0, &rows, p.nextWidth,
                     &failed);
    p.rowsAtNext += rows;
    DisplayLine* last = row;
    for (std::uint32_t i = 0; !failed && i + 1 < rows; ++i) {
        DisplayLine* next = NewDisplayLineAfter(last);
        if (!next) {
            failed = true;
            break;
        }
        next->line = row->line;
        next->start = last->end = p.starts[i];
        next->end = length;
        HideBlankAt(next);
        last = next;
    }
    if (failed) {
        // Back to the one row; the passes go the usual way.
        MergeDisplayLines(row);
        p.holds = PlanHolds::LoadGaveUp;
        return row;
    }
    return last;
}

void EndLoadWrap(DisplayLine* head) {
    WrapPlan& p = plan;
    const bool laidOut = p.holds == PlanHolds::LoadUnderWay;
    if (!head || (!laidOut && p.holds != PlanHolds::LoadGaveUp)) {
        // The load failed (its rows are gone), or it laid nothing out.
        Clear();
        return;
    }
    ce::LocalFree(p.starts);
    p.starts = nullptr;
    p.startCapacity = 0;
    p.head = head;
    p.holds = PlanHolds::LoadedForRelayout;
    if (!laidOut || !(p.settings == CurrentSettings())) Settle(head);
}

} // namespace wf
