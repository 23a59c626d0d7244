// Finding text in a Document and replacing it. Matching runs Knuth-Morris-Pratt over each
// RealLine's buffer in place: forwards, or backwards with the reversed pattern, so neither
// direction copies the text. A match never spans a line break, and a search never wraps around.
// Hidden blanks match the blanks they stand for, so what is found does not depend on where the
// window wraps a line.
#pragma once

#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// Match mode bits (from FIND_MATCH_CASE and FIND_WHOLE_WORD).
using MatchMode = std::uint32_t;
inline constexpr MatchMode MatchCase = 0x1;
inline constexpr MatchMode MatchWholeWord = 0x2;
MatchMode MatchModeOf(std::uint32_t findFlags);

// The failure table of KMP: entry i is the length of the longest proper border of p[0..i],
// characters compared as the mode compares them. m entries from LocalAlloc; none when memory
// is short (or m is 0).
std::uint32_t* BuildFailureTable(const WCHAR* p, std::uint32_t m, MatchMode mode);

// A pattern made ready for matching: its characters as the mode compares them (hidden blanks
// restored, upper case without match case), reversed for searching backwards, and its table.
struct SearchPattern {
    WCHAR* text;
    std::uint32_t length;
    std::uint32_t* table;
    MatchMode mode;
    // A bit per code unit that can begin a match (after folding), so that the scan skips
    // quickly over text while the automaton is in its start state; none: no skipping.
    std::uint8_t* starts;
};
// False when memory is short (nothing is then left allocated).
bool PreparePattern(const WCHAR* p, std::uint32_t m, MatchMode mode, bool reversed,
                    SearchPattern* out);
void FreePattern(SearchPattern* p);

// The start of the first match in t[from, end), or end when there is none. With whole word a
// match counts only between word delimiters or line ends (end is the line's end).
std::uint32_t FindInLineForward(const WCHAR* t, std::uint32_t from, std::uint32_t end,
                                const SearchPattern& p);
// The start of the match that lies wholly before from and ends nearest to it, or from when
// there is none; p is a reversed pattern, length the RealLine's length.
std::uint32_t FindInLineBackward(const WCHAR* t, std::uint32_t length, std::uint32_t from,
                                 const SearchPattern& p);

// The first match at or after (from, offset), as its row and offset; false when there is none.
bool SearchForward(const LinePosition* from, std::uint32_t offset, const SearchPattern& p,
                   LinePosition* match, std::uint32_t* matchOffset);
// The nearest match that ends at or before (from, offset); p is reversed.
bool SearchBackward(const LinePosition* from, std::uint32_t offset, const SearchPattern& p,
                    LinePosition* match, std::uint32_t* matchOffset);

// Whether s is active within one RealLine and its text equals x as the search with these flags
// compares it: without FIND_MATCH_CASE a match that find selected in another case is equal, so
// replace replaces the very match the user was shown.
bool SelectionEquals(const Selection* s, const WCHAR* x, std::uint32_t findFlags);

// Finds the next match from the caret (when it moved since the last find) or from where the
// last find stopped, selects it and puts the caret at its end. 0, ErrNotFound, or ErrSearch
// when memory is short; nothing changes unless a match is found.
[[nodiscard]] ErrorCode FindNext(const FindRequest* q, Document* d, TextPosition* c,
                                 OffsetAnchor* ss, Selection* s, LinePosition* t);

// Replaces every match in the Document, from its start, as one undo step; the caret keeps its
// RealLine and offset (clamped to the line's end). Returns the number of replacements. A
// replacement text holding a line break is refused (0): a RealLine cannot hold one.
std::uint32_t ReplaceAll(const FindRequest* q, Document* d, TextPosition* c, LinePosition* t,
                         DisplayLine* head);

} // namespace wf
