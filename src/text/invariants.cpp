// Walks a Document's two lists once and checks their structure, then the recorded counts and
// positions against what the walk found.
#include "text/invariants.h"

#include "text/editor_dc.h"
#include "text/layout.h"
#include "text/text_model.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace wf {
namespace {

// Proves the lists sound first, so that later checks can follow row pointers. CheckLists records
// the indexes of each row it passes in a map, and CheckPosition looks a position's row up there
// before anything reads through it. Offsets, caret edges and widths come last, because they read
// the rows and buffers already checked. A check that fails returns its description, which callers
// hand on at once; an empty string means it passed. CheckWrapWidths and DocumentText do not check
// the lists themselves, so they need a document whose lists are sound.
struct RowInfo {
    std::uint32_t index;
    std::uint32_t realIndex;
};

std::string At(const char* what, std::uint64_t index) {
    return std::string(what) + " " + std::to_string(index) + ": ";
}

// The row is looked up by address alone and p.line is not followed, so a position left on a freed
// row is normally reported instead of read.
std::string CheckPosition(const char* name, const LinePosition& p,
                          const std::unordered_map<const DisplayLine*, RowInfo>& rows) {
    auto it = rows.find(p.line);
    if (it == rows.end()) return std::string(name) + " is not on a row of the document";
    if (p.lineIndex != it->second.index)
        return std::string(name) + " lineIndex " + std::to_string(p.lineIndex) + ", the row is " +
               std::to_string(it->second.index);
    if (p.realLineIndex != it->second.realIndex)
        return std::string(name) + " realLineIndex " + std::to_string(p.realLineIndex) +
               ", the RealLine is " + std::to_string(it->second.realIndex);
    return {};
}

// Reads through dl, so CheckPosition must have accepted the row first. The row's end is a valid
// offset too: a row from 4 to 9 accepts 4 through 9.
std::string CheckOffset(const char* name, const DisplayLine* dl, std::uint32_t offset) {
    if (offset < dl->start || offset > dl->end)
        return std::string(name) + " offset " + std::to_string(offset) + " outside its row [" +
               std::to_string(dl->start) + ", " + std::to_string(dl->end) + ")";
    return {};
}

// The lists; fills rows with the index and RealLine index of every row.
std::string CheckLists(const Document* d, std::unordered_map<const DisplayLine*, RowInfo>& rows) {
    const DisplayLine* head = d->displayHead;
    const RealLine* realHead = d->realHead;
    if (!head || !realHead) return "a sentinel is missing";
    if (head->line || head->prev) return "the row sentinel has a RealLine or a predecessor";
    if (realHead->text) return "the RealLine sentinel has a buffer";
    // Even an empty document keeps one row and one RealLine; the loop below and the callers rely
    // on a first row.
    if (!head->next || !realHead->next) return "the document has no line (invariant 1)";

    const RealLine* expected = realHead->next; // the RealLine the next new RealLine must be
    std::uint32_t realIndex = 0;
    std::uint32_t index = 0;
    const bool hide = editorState.hideSpaceSymbols != 0;
    for (const DisplayLine* dl = head->next; dl; dl = dl->next, ++index) {
        // Must come first in the loop: a row already in the map means next led back, and without
        // this the walk would not end.
        if (rows.count(dl)) return At("row", index) + "the row list has a cycle";
        if (dl->prev->next != dl) return At("row", index) + "prev does not lead back to it";
        if (!dl->line) return At("row", index) + "has no RealLine";
        const RealLine* r = dl->line;
        // For the first row prev is the sentinel, whose line was found null above, so that row
        // cannot count as a continuation.
        const bool continuation = dl->prev->line == r;
        if (!continuation) {
            // The first row keeps index 0. Rows of RealLines A, A, B get the RealLine indexes 0,
            // 0, 1.
            if (dl != head->next) ++realIndex;
            // expected moves on only at the first row of a RealLine, so a skipped RealLine fails
            // here, and so does one whose rows are split, as in A, B, A.
            if (r != expected)
                return At("row", index) + "its RealLine is not the next one in the RealLine list "
                                          "(invariant 2)";
            expected = r->next;
            if (dl->start != 0)
                return At("row", index) + "the first row of a RealLine starts at " +
                       std::to_string(dl->start) + " (invariant 3)";
            if (!r->text) return At("RealLine", realIndex) + "has no buffer";
        } else {
            if (!d->wordWrap)
                return At("row", index) + "continuation row without wrap (invariant 4)";
            // Rows of one RealLine meet without gap or overlap: after a row from 0 to 5 the next
            // must start at 5.
            if (dl->start != dl->prev->end)
                return At("row", index) + "starts at " + std::to_string(dl->start) +
                       " but the row before ends at " + std::to_string(dl->prev->end) +
                       " (invariant 3)";
        }
        // Later code subtracts start from end without a sign, and a reversed row would give a huge
        // length.
        if (dl->end < dl->start) return At("row", index) + "ends before it starts";
        rows.emplace(dl, RowInfo{index, realIndex});

        const bool last = !dl->next || dl->next->line != r;
        if (last) {
            // The last row ends where its RealLine does, so its end is the length of the whole
            // line.
            std::uint64_t length = dl->end;
            // Tested before text[length] is read below. A length of 10 with 5 free needs a
            // capacity of at least 16, the extra unit being the closing zero.
            if (static_cast<std::uint64_t>(length) + r->free + 1 > r->capacity)
                return At("RealLine", realIndex) + "length + free + 1 exceeds its buffer";
            if (r->text[length] != 0)
                return At("RealLine", realIndex) + "no 0 at its length (invariant 3)";
            // A file can bring a CR or a zero unit into a line (only line feeds end lines
            // there); no line ever holds a line feed.
            for (std::uint32_t k = 0; k < length; ++k)
                if (r->text[k] == u'\n')
                    return At("RealLine", realIndex) + "holds a LF at " + std::to_string(k);
        }
        // Hidden blanks only at the start of continuation rows, and only while they are on.
        for (std::uint32_t k = dl->start; k < dl->end; ++k) {
            if (!IsHiddenBlank(r->text[k])) continue;
            // With rows from 0 to 5 and 5 to 9, only offset 5 may hold a hidden blank; offset 0
            // may not, as the first row continues nothing.
            if (!hide || !continuation || k != dl->start)
                return At("row", index) + "hidden blank at offset " + std::to_string(k) +
                       " (invariant 5)";
        }
    }
    // Each new RealLine moved expected on to its successor, so a value left over is a RealLine
    // that no row shows.
    if (expected) return "RealLines without rows follow the last row (invariant 2)";
    if (d->displayLineCount != index)
        return "displayLineCount " + std::to_string(d->displayLineCount) + ", rows " +
               std::to_string(index);
    return {};
}

} // namespace

std::string CheckDocumentLines(const Document* d) {
    // The map is dropped afterwards, but CheckLists still needs it to notice a cycle.
    std::unordered_map<const DisplayLine*, RowInfo> rows;
    return CheckLists(d, rows);
}

std::string CheckDocument(const Document* d, ce::HDC dc) {
    std::unordered_map<const DisplayLine*, RowInfo> rows;
    if (auto e = CheckLists(d, rows); !e.empty()) return e;
    const DisplayLine* head = d->displayHead;
    const TextPosition& c = d->caret;
    if (auto e = CheckPosition("caret", c.at, rows); !e.empty()) return e;
    if (auto e = CheckOffset("caret", c.at.line, c.offset); !e.empty()) return e;
    if (auto e = CheckPosition("top", d->top, rows); !e.empty()) return e;
    // The anchor and extent are looked at only while the selection is active, so an inactive one
    // may hold outdated rows.
    if (d->selection.active) {
        const Selection& s = d->selection;
        if (auto e = CheckPosition("selection anchor", s.anchor, rows); !e.empty()) return e;
        if (auto e = CheckOffset("selection anchor", s.anchor.line, s.anchorOffset); !e.empty())
            return e;
        if (auto e = CheckPosition("selection extent", s.extent, rows); !e.empty()) return e;
        if (auto e = CheckOffset("selection extent", s.extent.line, s.extentOffset); !e.empty())
            return e;
    }

    EditorDC edc(dc);
    const DisplayLine* cl = c.at.line;
    if (c.realLineLength != RealLineLength(cl))
        return "caret realLineLength " + std::to_string(c.realLineLength) + ", the RealLine has " +
               std::to_string(RealLineLength(cl));
    std::uint32_t n = cl->end - cl->start;
    // A row of n units has n + 1 edges, counting the one at its start: a row from 5 to 9 needs 5
    // positions.
    if (!c.positions || c.positionsCapacity < n + 1) return "caret positions do not cover its row";
    // A separate vector keeps the measuring from overwriting the edges it is compared with.
    std::vector<std::int32_t> p(n + 1);
    MeasurePositions(edc, cl->line->text + cl->start, n, p.data());
    for (std::uint32_t k = 0; k <= n; ++k)
        if (c.positions[k] != p[k])
            return "caret positions[" + std::to_string(k) + "] is " +
                   std::to_string(c.positions[k]) + ", measured " + std::to_string(p[k]);

    // Without wrap each row is a whole RealLine, as the list check has shown. Only a row wider
    // than widestWidth fails; a recorded width larger than every row passes.
    if (!d->wordWrap) {
        std::uint32_t row = 0;
        for (const DisplayLine* dl = head->next; dl; dl = dl->next, ++row) {
            auto w = static_cast<std::uint32_t>(
                TextWidth(edc, dl->line->text, dl->start, dl->end, nullptr));
            if (w > d->widestWidth)
                return At("row", row) + "is " + std::to_string(w) + " wide, widestWidth is " +
                       std::to_string(d->widestWidth);
        }
    } else {
        // No row continues its RealLine empty: every way of wrapping puts something on a row.
        std::uint32_t row = 0;
        // The first row of a RealLine may be empty, since an empty line still has its row.
        for (const DisplayLine* dl = head->next; dl; dl = dl->next, ++row)
            if (IsContinuation(dl) && dl->start == dl->end)
                return At("row", row) + "continues its RealLine and is empty";
    }
    return {};
}

std::string CheckWrapWidths(const Document* d, ce::HDC dc) {
    if (!d->wordWrap) return {};
    EditorDC edc(dc);
    // Signed 64-bit arithmetic lets a window narrower than the indent give a negative width: 5
    // less an indent of 10 is -5, not a huge number.
    const std::int64_t width = static_cast<std::int64_t>(d->clientWidth) - editorState.leftIndent;
    std::uint32_t row = 0;
    for (const DisplayLine* dl = d->displayHead->next; dl; dl = dl->next, ++row) {
        const WCHAR* text = dl->line->text;
        const std::int64_t w = TextWidth(edc, text, dl->start, dl->end, nullptr);
        if (w <= width) continue;
        // One character may be wider than the row (the blank hidden at the row's start aside).
        std::uint32_t first = dl->start;
        // The hidden blank has no width, so it is not counted. A row from 5 to 7 with one at 5
        // leaves a single unit and may be too wide.
        if (first < dl->end && IsHiddenBlank(text[first])) ++first;
        const std::uint32_t units = dl->end - first;
        if (units <= 1 ||
            (units == 2 && IsHighSurrogate(text[first]) && IsLowSurrogate(text[first + 1])))
            continue;
        return At("row", row) + "is " + std::to_string(w) + " wide, the wrap width is " +
               std::to_string(width);
    }
    return {};
}

std::u16string DocumentText(const Document* d) {
    const DisplayLine* first = d->displayHead->next;
    const DisplayLine* last = first;
    while (last->next)
        last = last->next;
    // One unit more than the range is allocated for the copy and removed again by pop_back, so the
    // result holds exactly RangeLength units.
    std::u16string out(RangeLength(first, 0, last, last->end) + 1, u'\0');
    CopyRange(first, 0, last, last->end, out.data());
    out.pop_back();
    return out;
}

} // namespace wf
