// Smart input's decisions after each typed character, and the typing of its corrections.
#include "editing/smart_input.h"

#include "platform/wcrt.h"
#include "platform/win.h"
#include "records/undo.h"

#include <algorithm>
#include <string>

namespace wf {
namespace {

// Busy counts as off because the corrections come back through WM_CHAR: the calls
// InsertCharAtCaret makes for each of them return here, so a correction never triggers another.
bool Active(const Document* d) {
    return (d->smartInput & SmartInputOn) && !(d->smartInput & SmartInputBusy);
}

// Copies the terminator too. SmartInputFlush takes four units, so text may hold at most three
// characters.
void SetText(Document* d, const char16_t* text, std::uint8_t bits) {
    std::size_t n = std::char_traits<char16_t>::length(text);
    std::copy(text, text + n + 1, d->smartText);
    d->smartInput |= bits;
}

// The character typed is a third one after "x " on the same row: x is one of `marks`.
bool AfterMarkAndSpace(const WCHAR* t, std::uint32_t o, std::uint32_t s, const char16_t* marks) {
    // The first test keeps t[o - 3] inside the row. In "? !" with s = 0 and o = 3, t[1] is the
    // blank and t[0] the mark looked up.
    if (o <= s + 2 || t[o - 2] != u' ') return false;
    return std::char_traits<char16_t>::find(marks, std::char_traits<char16_t>::length(marks),
                                            t[o - 3]) != nullptr;
}

void TypeChar(WCHAR ch) {
    ce::SendMessageW(editorState.window, ce::WM_CHAR, ch, 0);
}

} // namespace

void SmartInputAfterChar(Document* d, const TextPosition* c) {
    if (!Active(d)) return;
    const std::uint32_t o = c->offset;
    const std::uint32_t s = c->at.line->start;
    // At a row start the typed character is not in this row, so nothing is decided.
    if (o == s) return;
    const WCHAR* t = c->at.line->line->text;
    constexpr std::uint8_t Space = SmartTextPending;
    constexpr std::uint8_t SentenceEnd = SmartCapitalPending | SmartTextPending;
    constexpr std::uint8_t Pull = SentenceEnd | SmartEraseTwoPending;
    switch (t[o - 1]) {
    case u'!':
        if (AfterMarkAndSpace(t, o, s, u"?!"))
            SetText(d, u"! ", Pull);
        else
            SetText(d, u" ", SentenceEnd);
        break;
    case u'?':
        if (AfterMarkAndSpace(t, o, s, u"!?"))
            SetText(d, u"? ", Pull);
        else
            SetText(d, u" ", SentenceEnd);
        break;
    case u'.':
        // After "Hi. ." the two Backspaces leave "Hi." and the text ".. " makes it "Hi... ".
        if (AfterMarkAndSpace(t, o, s, u"."))
            SetText(d, u".. ", Pull);
        else
            SetText(d, u" ", SentenceEnd);
        break;
    case u',':
    case u':':
    case u';':
        SetText(d, u" ", Space);
        break;
    case u'-':
        // "a -" gets a blank after the hyphen, "a-" does not.
        if (o > s + 1 && t[o - 2] == u' ') SetText(d, u" ", Space);
        break;
    default:
        break;
    }
}

void SmartInputFlush(Document* d, const TextPosition*, WCHAR* ch) {
    if (!Active(d)) return;
    d->smartInput |= SmartInputBusy;
    if (d->smartInput & SmartEraseTwoPending) {
        d->smartInput &= static_cast<std::uint8_t>(~SmartEraseTwoPending);
        // These remove the mark just typed and the blank before it; smartText then types the mark
        // again.
        TypeChar(u'\b');
        TypeChar(u'\b');
    }
    if (d->smartInput & SmartTextPending) {
        d->smartInput &= static_cast<std::uint8_t>(~SmartTextPending);
        // A copy: the messages below run the whole editor, which must not see a half-typed text.
        WCHAR text[4];
        std::copy(d->smartText, d->smartText + 4, text);
        text[3] = 0;
        for (const WCHAR* p = text; *p; ++p)
            TypeChar(*p);
    }
    // Enter and a null ch leave the capital pending, so it carries over to the next line. Any
    // other character uses it up, even one without an upper case.
    if ((d->smartInput & SmartCapitalPending) && ch && *ch != u'\r') {
        d->smartInput &= static_cast<std::uint8_t>(~SmartCapitalPending);
        *ch = ce::towupper(*ch);
    }
    d->smartInput &= static_cast<std::uint8_t>(~SmartInputBusy);
}

void CancelPendingCapital(Document* d) {
    if (!Active(d) || !(d->smartInput & SmartCapitalPending)) return;
    const UndoHistory* h = editorState.undo;
    if (!h || !h->valid || !h->records) return;
    // The slot before current in the ring; adding UndoSlots first makes current 0 wrap to the last
    // slot.
    const UndoRecord& newest = h->records[(h->current + UndoSlots - 1) % UndoSlots];
    // SplitLineAtCaret commits its record before it moves the caret, so that move already finds
    // the break here.
    if (newest.kind == UndoInsertBreak) return;
    d->smartInput &= static_cast<std::uint8_t>(~SmartCapitalPending);
}

} // namespace wf
