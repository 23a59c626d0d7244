// The primitives through which everything reads and changes a Document's text: the RealLine
// and DisplayLine lists, hidden blanks, and positions in them.
// Positions are (DisplayLine, offset in its RealLine); a length argument is the RealLine's
// length before the call. Primitives that allocate leave everything unchanged when memory is
// short and say so in their result.
#pragma once

#include "records/editor_state.h"
#include "records/text_model.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wf {

// Steps in which a RealLine's spare room grows.
inline constexpr std::uint32_t LineGrowthStep = 24;

inline bool IsContinuation(const DisplayLine* dl) {
    return dl->prev && dl->prev->line == dl->line;
}
inline bool IsHiddenBlank(WCHAR c) {
    return c == HiddenSpace || c == HiddenTab;
}
inline bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t' || IsHiddenBlank(c);
}
// The two halves of a character beyond the BMP. A half drawn or measured without the other
// is another glyph of another width.
inline bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
inline WCHAR RestoredBlank(WCHAR c) {
    return c == HiddenSpace ? u' ' : c == HiddenTab ? u'\t' : c;
}
// The code units that stand for hidden blanks can arrive from outside (a file, a clipboard,
// typing); in a RealLine they would be taken for wrapped blanks, so they come in as U+FFFD.
inline constexpr WCHAR ReplacementCharacter = 0xFFFD;
// The first offset in [from, end) that holds a tab, a HiddenSpace or a HiddenTab (the
// characters that measuring corrects), or end. Many characters at a time, since most text
// holds none: eight in a vector register where there is one, else four in a 64-bit word.
inline std::uint32_t FindTabOrHiddenBlank(const WCHAR* t, std::uint32_t from, std::uint32_t end) {
    std::uint32_t k = from;
#if defined(__SSE2__)
    {
        const __m128i tab = _mm_set1_epi16(u'\t');
        const __m128i one = _mm_set1_epi16(1);
        const __m128i all = _mm_set1_epi16(-1);
        for (; k + 8 <= end; k += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k));
            // HiddenTab and HiddenSpace are 0xFFFE and 0xFFFF: the two lanes that become all
            // ones with the low bit set.
            const __m128i isHidden = _mm_cmpeq_epi16(_mm_or_si128(v, one), all);
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, tab), isHidden))) break;
        }
    }
#endif
    constexpr std::uint64_t ones = 0x0001000100010001ULL, highs = 0x8000800080008000ULL;
    constexpr std::uint64_t tabs = 0x0009000900090009ULL;
    auto hasZeroLane = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    for (; k + 4 <= end; k += 4) {
        std::uint64_t w;
        std::memcpy(&w, t + k, sizeof w);
        // A lane of 0xFFFE or 0xFFFF becomes 0xFFFF with its low bit set, then 0 inverted.
        if (hasZeroLane(w ^ tabs) || hasZeroLane(~(w | ones))) break;
    }
    while (k < end && t[k] != u'\t' && t[k] < HiddenTab)
        ++k;
    return k;
}

inline WCHAR AdmittedChar(WCHAR c) {
    return IsHiddenBlank(c) ? ReplacementCharacter : c;
}

// Grows r's spare room as inserting count characters would (whole LineGrowthStep steps, only
// when it is short), so that the insertion that follows cannot fail. False when memory is
// short (r unchanged).
bool GrowForInsert(RealLine* r, std::uint32_t length, std::uint32_t count);
// A RealLine's buffer does not shrink while its text does, so that typing and deleting back and
// forth never reallocates; but once its unused room exceeds both its text and this many
// characters (an Enter or a deletion that left a fraction of a long line), it gives the room
// back, keeping at most one growth step spare. A failure to shrink keeps the buffer as it was.
inline constexpr std::uint32_t SpareRoomLimit = 32 * 1024;
void GiveBackSpareRoom(RealLine* r, std::uint32_t length);
// Inserts count characters at offset into room that GrowForInsert made; shifts the later rows
// of the RealLine. Returns the number of rows adjusted (1 + the later ones).
std::uint32_t InsertCharsInRoom(DisplayLine* dl, std::uint32_t length, std::uint32_t offset,
                                const WCHAR* source, std::uint32_t count);
// GrowForInsert, then InsertCharsInRoom, whose row count goes to *rows when given. ErrNoMemory
// when the buffer cannot grow (nothing changed).
[[nodiscard]] ErrorCode InsertChars(DisplayLine* dl, std::uint32_t length, std::uint32_t offset,
                                    const WCHAR* source, std::uint32_t count,
                                    std::uint32_t* rows = nullptr);
// Removes count characters at offset; the buffer keeps its size. Returns the rows adjusted.
int DeleteChars(DisplayLine* dl, std::uint32_t length, std::uint32_t offset, std::uint32_t count);
// The text that DeleteChars of `removed` characters and InsertChars of `inserted` ones at each
// of `count` offsets would leave (at: ascending offsets in the current text, runs not
// overlapping), made in one pass over the line instead of one per run. Run j inserts the
// insertedCount units at inserted + j × stride (stride 0: the same text at every run). The room
// for growth must have been reserved (free). Returns the new length; dl's end and the later
// rows of the RealLine shift as the primitives would shift them.
std::uint32_t ReplaceRuns(DisplayLine* dl, std::uint32_t length, const std::uint32_t* at,
                          std::uint32_t count, std::uint32_t removed, const WCHAR* inserted,
                          std::uint32_t insertedCount, std::uint32_t stride);
// Deletes [a:i, b:j) and joins a's and b's RealLines (giving back room, as GiveBackSpareRoom);
// the number of rows freed goes to *freed when given. ErrNoMemory when the joined line's buffer
// cannot grow (nothing changed).
[[nodiscard]] ErrorCode DeleteRange(DisplayLine* a, std::uint32_t i, DisplayLine* b,
                                    std::uint32_t j, std::uint32_t* freed = nullptr);
// An empty RealLine linked after r; none when memory is short.
RealLine* NewRealLineAfter(RealLine* r);
// A zero-filled row linked after dl; none when memory is short. The caller fills it in.
DisplayLine* NewDisplayLineAfter(DisplayLine* dl);
// Folds dl's continuation rows into dl, restoring their hidden blanks. Returns rows freed.
std::uint32_t MergeDisplayLines(DisplayLine* dl);
// One row per RealLine again; returns the number of RealLines.
std::uint32_t UnwrapAll(DisplayLine* head);
// A detached chain of RealLines with one row each from a 0-terminated text (CR, LF, CR LF and
// LF CR end a line); *lines gets the RealLines built (0 for an empty text). ErrNoMemory when
// memory is short, with nothing left allocated and no chain.
[[nodiscard]] ErrorCode BuildLinesFromText(const WCHAR* text, DisplayLine** firstDisplay,
                                           RealLine** firstReal, std::uint32_t* lines);
// Frees r and every RealLine after it, buffers included.
void FreeRealLines(RealLine* r);
// Frees dl and every row after it (the rows only).
void FreeDisplayLines(DisplayLine* dl);
std::uint32_t RealLineLength(const DisplayLine* dl);
std::uint32_t CountDisplayLines(const DisplayLine* a, const DisplayLine* b);
// Crosses n RealLine boundaries, then finds the row of that RealLine holding offset.
DisplayLine* SkipRealLines(DisplayLine* dl, std::uint32_t n, std::uint32_t offset,
                           std::uint32_t* steps);
std::uint32_t RewindToRealLineStart(OffsetAnchor* anchor);
int LocateOffset(OffsetAnchor* anchor);
// Characters between two positions, each RealLine boundary counting 2.
std::uint32_t RangeLength(const DisplayLine* a, std::uint32_t i, const DisplayLine* b,
                          std::uint32_t j);
// Copies the range with "\r\n" between RealLines and hidden blanks restored, then a 0;
// destination holds RangeLength + 1 characters.
void CopyRange(const DisplayLine* a, std::uint32_t i, const DisplayLine* b, std::uint32_t j,
               WCHAR* destination);
void HideLeadingBlanks(DisplayLine* dl);
void RestoreLeadingBlanks(DisplayLine* dl);

// A Document's lists: both sentinels and one empty line. False when memory is short (nothing
// is left allocated).
bool CreateDocumentLines(Document* d);
// Frees both lists, sentinels included.
void DestroyDocumentLines(Document* d);

} // namespace wf
