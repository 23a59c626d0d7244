// Find and replace: the KMP automaton over RealLine buffers in both directions, FindNext with
// the Document's search state, and replace all as one undo step with one repaint.
#include "editing/search.h"

#include "editing/edit_support.h"
#include "editing/navigation.h"
#include "editing/selection.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/win.h"
#include "text/editor_dc.h"
#include "text/growth.h"
#include "text/layout.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <algorithm>

namespace wf {
namespace {

// A character as matching compares it: hidden blanks are the blanks they stand for, and
// without match case letters compare by their upper case.
inline WCHAR Fold(WCHAR c, bool matchCase) {
    c = RestoredBlank(c);
    return matchCase ? c : ce::towupper(c);
}

inline bool IsDelimiter(WCHAR c) {
    return IsWordDelimiter(RestoredBlank(c));
}

// The KMP step shared by both directions: advances q over the folded character c.
inline std::uint32_t Advance(std::uint32_t q, WCHAR c, const SearchPattern& p) {
    while (q > 0 && c != p.text[q])
        q = p.table[q - 1];
    return c == p.text[q] ? q + 1 : 0;
}

inline bool IsStart(WCHAR c, const std::uint8_t* starts) {
    return (starts[c >> 3] >> (c & 7)) & 1;
}

std::uint32_t PatternLength(const WCHAR* text) {
    return text ? static_cast<std::uint32_t>(ce::wcslen(text)) : 0;
}

// The first row of the RealLine after dl's, or none; *lineIndex, when given, counts the rows
// passed.
DisplayLine* NextRealLineRow(DisplayLine* dl, std::uint32_t* lineIndex = nullptr) {
    do {
        dl = dl->next;
        if (lineIndex) ++*lineIndex;
    } while (dl && IsContinuation(dl));
    return dl;
}

// (row, offset) moved to the row of its RealLine that holds offset (at a wrap boundary: the
// later row).
LinePosition RowHolding(LinePosition at, std::uint32_t offset) {
    OffsetAnchor anchor{&at, offset, 0};
    LocateOffset(&anchor);
    return at;
}

} // namespace

MatchMode MatchModeOf(std::uint32_t findFlags) {
    return ((findFlags & FIND_MATCH_CASE) ? MatchCase : 0) |
           ((findFlags & FIND_WHOLE_WORD) ? MatchWholeWord : 0);
}

std::uint32_t* BuildFailureTable(const WCHAR* p, std::uint32_t m, MatchMode mode) {
    if (m == 0) return nullptr;
    auto* f = static_cast<std::uint32_t*>(
        ce::LocalAlloc(ce::LMEM_FIXED, std::size_t{m} * sizeof(std::uint32_t)));
    if (!f) return nullptr;
    const bool matchCase = mode & MatchCase;
    f[0] = 0;
    for (std::uint32_t i = 1; i < m; ++i) {
        const WCHAR c = Fold(p[i], matchCase);
        std::uint32_t j = f[i - 1];
        while (j > 0 && c != Fold(p[j], matchCase))
            j = f[j - 1];
        f[i] = c == Fold(p[j], matchCase) ? j + 1 : 0;
    }
    return f;
}

bool PreparePattern(const WCHAR* p, std::uint32_t m, MatchMode mode, bool reversed,
                    SearchPattern* out) {
    *out = SearchPattern{nullptr, m, nullptr, mode, nullptr};
    if (m == 0) return false;
    out->text = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, std::size_t{m} * sizeof(WCHAR)));
    if (!out->text) return false;
    for (std::uint32_t i = 0; i < m; ++i)
        out->text[i] = Fold(p[reversed ? m - 1 - i : i], mode & MatchCase);
    out->table = BuildFailureTable(out->text, m, mode);
    if (!out->table) {
        FreePattern(out);
        return false;
    }
    // Only a help for speed: without it the scan reads every character through the automaton.
    out->starts = static_cast<std::uint8_t*>(ce::LocalAlloc(ce::LPTR, 0x10000 / 8));
    if (out->starts) {
        const bool matchCase = mode & MatchCase;
        const WCHAR first = out->text[0];
        for (std::uint32_t c = 0; c < 0x10000; ++c)
            if (Fold(static_cast<WCHAR>(c), matchCase) == first)
                out->starts[c >> 3] =
                    static_cast<std::uint8_t>(out->starts[c >> 3] | 1u << (c & 7));
    }
    return true;
}

void FreePattern(SearchPattern* p) {
    ce::LocalFree(p->text);
    ce::LocalFree(p->table);
    ce::LocalFree(p->starts);
    p->text = nullptr;
    p->table = nullptr;
    p->starts = nullptr;
}

namespace {

constexpr std::int32_t LineStart = -1;

// FindInLineForward, with what lies left of `from` as the text reads now given apart (the start
// of the line, or a character): replace all scans the text as it was and knows what its
// replacements put there.
std::uint32_t ScanForward(const WCHAR* t, std::uint32_t from, std::uint32_t end,
                          const SearchPattern& p, std::int32_t before) {
    const std::uint32_t m = p.length;
    if (from >= end || m == 0) return end;
    const bool matchCase = p.mode & MatchCase;
    const bool wholeWord = p.mode & MatchWholeWord;
    std::uint32_t q = 0;
    for (std::uint32_t i = from; i < end; ++i) {
        if (q == 0 && p.starts) {
            // In the start state only a character that begins the pattern moves the automaton.
            while (i < end && !IsStart(t[i], p.starts))
                ++i;
            if (i == end) break;
        }
        q = Advance(q, Fold(t[i], matchCase), p);
        if (q != m) continue;
        const std::uint32_t start = i + 1 - m;
        const bool left = start > from ? IsDelimiter(t[start - 1])
                          : before < 0 ? true
                                       : IsDelimiter(static_cast<WCHAR>(before));
        if (!wholeWord || (left && (i + 1 == end || IsDelimiter(t[i + 1])))) return start;
        q = p.table[m - 1];
    }
    return end;
}

} // namespace

std::uint32_t FindInLineForward(const WCHAR* t, std::uint32_t from, std::uint32_t end,
                                const SearchPattern& p) {
    return ScanForward(t, from, end, p, from == 0 ? LineStart : t[from - 1]);
}

std::uint32_t FindInLineBackward(const WCHAR* t, std::uint32_t length, std::uint32_t from,
                                 const SearchPattern& p) {
    const std::uint32_t m = p.length;
    if (from == 0 || m == 0) return from;
    const bool matchCase = p.mode & MatchCase;
    const bool wholeWord = p.mode & MatchWholeWord;
    std::uint32_t q = 0;
    for (std::uint32_t i = from; i-- > 0;) {
        if (q == 0 && p.starts) {
            while (i > 0 && !IsStart(t[i], p.starts))
                --i;
            if (!IsStart(t[i], p.starts)) break;
        }
        q = Advance(q, Fold(t[i], matchCase), p);
        if (q != m) continue;
        if (!wholeWord ||
            ((i + m == length || IsDelimiter(t[i + m])) && (i == 0 || IsDelimiter(t[i - 1]))))
            return i;
        q = p.table[m - 1];
    }
    return from;
}

bool SearchForward(const LinePosition* from, std::uint32_t offset, const SearchPattern& p,
                   LinePosition* match, std::uint32_t* matchOffset) {
    DisplayLine* row = from->line;
    std::uint32_t lineIndex = from->lineIndex;
    std::uint32_t realLineIndex = from->realLineIndex;
    // Any row of the RealLine will do: start from its first.
    while (IsContinuation(row)) {
        row = row->prev;
        --lineIndex;
    }
    for (std::uint32_t start = offset;; start = 0) {
        const std::uint32_t length = RealLineLength(row);
        const std::uint32_t k = FindInLineForward(row->line->text, start, length, p);
        if (k != length) {
            *match = RowHolding(LinePosition{row, lineIndex, realLineIndex}, k);
            *matchOffset = k;
            return true;
        }
        row = NextRealLineRow(row, &lineIndex);
        if (!row) return false;
        ++realLineIndex;
    }
}

bool SearchBackward(const LinePosition* from, std::uint32_t offset, const SearchPattern& p,
                    LinePosition* match, std::uint32_t* matchOffset) {
    DisplayLine* row = from->line;
    std::uint32_t lineIndex = from->lineIndex;
    std::uint32_t realLineIndex = from->realLineIndex;
    for (std::uint32_t start = offset;;) {
        const std::uint32_t length = RealLineLength(row);
        const std::uint32_t k = FindInLineBackward(row->line->text, length, start, p);
        if (k != start) {
            *match = RowHolding(LinePosition{row, lineIndex, realLineIndex}, k);
            *matchOffset = k;
            return true;
        }
        while (IsContinuation(row)) {
            row = row->prev;
            --lineIndex;
        }
        if (lineIndex == 0) return false;
        row = row->prev; // the last row of the RealLine before
        --lineIndex;
        --realLineIndex;
        start = RealLineLength(row);
    }
}

bool SelectionEquals(const Selection* s, const WCHAR* x, std::uint32_t findFlags) {
    const bool matchCase = findFlags & FIND_MATCH_CASE;
    if (!s->active || !x || s->anchor.line->line != s->extent.line->line) return false;
    const std::uint32_t n = PatternLength(x);
    const std::uint32_t first = std::min(s->anchorOffset, s->extentOffset);
    const std::uint32_t last = std::max(s->anchorOffset, s->extentOffset);
    if (last - first != n) return false;
    const WCHAR* text = s->anchor.line->line->text + first;
    for (std::uint32_t i = 0; i < n; ++i)
        if (Fold(text[i], matchCase) != Fold(x[i], matchCase)) return false;
    return true;
}

ErrorCode FindNext(const FindRequest* q, Document* d, TextPosition* c, OffsetAnchor* ss,
                   Selection* s, LinePosition* t) {
    const LinePosition caretWas = c->at;
    const std::uint32_t m = PatternLength(q->findText);
    if (m == 0) return ErrNone;
    LinePosition* start = ss->target;
    if (c->flags & CaretWasMoved) {
        *start = c->at;
        ss->offset = c->offset;
    }
    const bool down = q->flags & FIND_DOWN;
    SearchPattern pattern;
    if (!PreparePattern(q->findText, m, MatchModeOf(q->flags), !down, &pattern)) return ErrSearch;
    LinePosition found;
    std::uint32_t k;
    const bool hit = down ? SearchForward(start, ss->offset, pattern, &found, &k)
                          : SearchBackward(start, ss->offset, pattern, &found, &k);
    FreePattern(&pattern);
    if (!hit) return ErrNotFound;

    *start = found;
    ss->offset = down ? k + 1 : k;
    const LinePosition end = RowHolding(found, k + m);

    SaveSelection(s);
    if (s->active) {
        SetSelectionExtent(s, &c->at, c->offset, 0);
        RedrawSelectionChange(editorState.window, d, t, s, nullptr);
        editorState.previousSelection = Selection{};
    }
    c->at = end;
    c->offset = k + m;
    UpdateCaretX(d, c);
    EnsureCaretVisible(d, c, t);
    c->flags &= static_cast<std::uint8_t>(~CaretWasMoved);
    if (caretWas.realLineIndex != c->at.realLineIndex) {
        InvalidateRealLine(d, t, &caretWas);
        InvalidateRealLine(d, t, &c->at);
    }
    s->anchor = found;
    s->anchorOffset = k;
    SetSelectionExtent(s, &end, k + m, 1);
    RedrawSelectionChange(editorState.window, d, t, s, nullptr);
    return ErrNone;
}

std::uint32_t ReplaceAll(const FindRequest* q, Document* d, TextPosition* c, LinePosition* t,
                         DisplayLine* head) {
    const std::uint32_t fl = PatternLength(q->findText);
    const std::uint32_t rl = PatternLength(q->replaceText);
    const WCHAR* replacement = q->replaceText ? q->replaceText : u"";
    if (fl == 0) return 0;
    for (std::uint32_t i = 0; i < rl; ++i)
        if (replacement[i] == u'\r' || replacement[i] == u'\n') return 0;
    SearchPattern pattern;
    if (!PreparePattern(q->findText, fl, MatchModeOf(q->flags), false, &pattern)) return 0;
    const bool matchCase = (q->flags & FIND_MATCH_CASE) != 0;

    LineRewrite rewrite(d, c, t);
    UndoBeginReplaceAll(q->findText, replacement);

    std::uint32_t count = 0;
    {
        EditorDC dc(nullptr);
        bool outOfMemory = false;
        std::uint32_t realIndex = 0;
        // The matches of one RealLine, found in its text as it was and then replaced in one
        // pass: a match-by-match edit would move the rest of a long line once per match.
        std::uint32_t* found = nullptr;
        std::uint32_t foundCapacity = 0;
        for (DisplayLine* row = head->next; row && !outOfMemory; ++realIndex) {
            std::uint32_t length = RealLineLength(row);
            const WCHAR* text = row->line->text;
            std::uint32_t n = 0;
            std::int32_t before = LineStart;
            for (std::uint32_t from = 0;;) {
                const std::uint32_t k = ScanForward(text, from, length, pattern, before);
                if (k == length) break;
                if (n == foundCapacity && !GrowArray(found, foundCapacity, n + 1, 64)) {
                    outOfMemory = true;
                    break;
                }
                found[n++] = k;
                // The replacement is not searched again; what now stands left of the rest of the
                // line is the replacement's last character (or, for an empty one, what stood
                // before the match).
                before = rl > 0 ? replacement[rl - 1] : k > from ? text[k - 1] : before;
                from = k + fl;
            }
            if (n == 0 || outOfMemory) {
                row = NextRealLineRow(row);
                continue;
            }
            rewrite.Open(row);
            // Room first, so that a replacement never stops halfway.
            if (rl > fl && !ReserveRoom(row->line, length,
                                        static_cast<std::uint32_t>(std::uint64_t{n} * (rl - fl)))) {
                outOfMemory = true;
            } else {
                // Recorded before the text goes: a match that ignored case keeps the user's own
                // text for undo.
                const WCHAR* merged = row->line->text;
                for (std::uint32_t j = 0; j < n; ++j)
                    UndoAddReplacePosition(
                        realIndex,
                        static_cast<std::uint32_t>(found[j] + std::int64_t{j} * (rl - fl)),
                        matchCase ? nullptr : merged + found[j]);
                length = ReplaceRuns(row, length, found, n, fl, replacement, rl, 0);
                count += n;
            }
            row = rewrite.Close(dc, row, length, realIndex);
        }
        ce::LocalFree(found);
    }
    FreePattern(&pattern);

    rewrite.Finish(head);
    const std::uint32_t offset = c->offset;
    UpdateScrollBars(d, c, t);
    HoldCaretAt(d, c, offset);
    UndoCommit();
    ce::InvalidateRect(editorState.window, nullptr, ce::FALSE);
    ce::UpdateWindow(editorState.window);
    if (count > 0) d->modified = 1;
    CaretMoved(d, c, t, MovedRight);
    return count;
}

} // namespace wf
