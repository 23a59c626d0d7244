// The single-line EDIT control: caret, selection by keys and stylus, typing, deletion,
// clipboard commands, one level of undo, a length limit, and horizontal scrolling.
#include "platform/internal/ui.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <algorithm>
#include <vector>

namespace ce::detail {
namespace {

// Stands for no limit: EM_LIMITTEXT stores it for a request of 0 and for requests above it.
constexpr int kDefaultLimit = 0x7FFFFFFE;

// State of one control, attached at WM_NCCREATE and fetched again by EditProc for later messages.
// anchor and caret are boundaries between UTF-16 units, from 0 to text.size(), and either may be
// the larger. Typing, pasting and deleting go through ReplaceSelection, moves go through
// SetSelection, and both finish in ScrollToCaret, so the scroll offset and the system caret follow
// the text.
struct EditState {
    std::u16string text;
    int anchor = 0; // the selection runs from anchor to caret
    int caret = 0;
    int scroll = 0; // pixels of text hidden on the left
    // Counted in UTF-16 units. ReplaceSelection applies it to inserted text; SetText does not look
    // at it.
    int limit = kDefaultLimit;
    HFONT font = nullptr;
    bool focused = false;
    bool modified = false;
    // True while the stylus is held down for a selection; key and character messages are ignored
    // meanwhile.
    bool tracking = false;
    // Zero shows the text itself; another value is drawn in place of each unit.
    WCHAR password = 0;
    bool canUndo = false;
    bool typing = false; // the last change was typed here: more typing joins its undo step
    // The text before the last undo step. Undo swaps it with the current text, so afterwards it
    // holds what was taken back.
    std::u16string undoText;
    int undoAnchor = 0, undoCaret = 0;
};

DWORD Style(HWND h) {
    return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
}
// After selecting leftwards the anchor is above the caret, so code that cuts text uses this and
// SelEnd instead of the two raw fields.
int SelStart(const EditState* s) {
    return std::min(s->anchor, s->caret);
}
int SelEnd(const EditState* s) {
    return std::max(s->anchor, s->caret);
}
// The second half of a surrogate pair. A caret must not stop in front of it when its first half
// precedes it.
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// Masking keeps the length, so an index into text is also valid in the shown string and in
// Extents. A surrogate pair therefore shows as two mask characters.
std::u16string Shown(const EditState* s) {
    return s->password ? std::u16string(s->text.size(), s->password) : s->text;
}

int Margin() {
    return Scaled(3);
}

// Cumulative advance of every unit of the shown text.
std::vector<int> Extents(const EditState* s) {
    // dx[i] is the width of units 0 to i, so advances of 6, 6 and 8 give 6, 12, 20. Empty text
    // gives an empty vector, and callers check for that before they use back().
    const std::u16string t = Shown(s);
    std::vector<int> dx(t.size());
    if (t.empty()) return dx;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(s->font));
    SIZE sz;
    // With a null fit count GDI ignores the maximum width, so dx is filled for the full string
    // however narrow the control is.
    GetTextExtentExPointW(dc, t.c_str(), static_cast<int>(t.size()), 0, nullptr, dx.data(), &sz);
    // The font must be out of the DC before the DC is deleted, so the previous object goes back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    return dx;
}

// Offset of boundary i from the start of the text: with widths 6, 12, 20 boundary 2 lies at 12. i
// must not exceed dx.size().
int XOf(const std::vector<int>& dx, int i) {
    return i <= 0 ? 0 : dx[static_cast<std::size_t>(i - 1)];
}

int TextWidth(const EditState* s) {
    const std::vector<int> dx = Extents(s);
    return dx.empty() ? 0 : dx.back();
}

// Width left for text between the two margins, held at 0 for a control narrower than both.
int ViewWidth(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return std::max(0, static_cast<int>(r.right) - 2 * Margin());
}

// Where the text starts in the client area (alignment applies while it fits).
int TextOrigin(HWND h, const EditState* s, int width) {
    // With a view of 100 and text 40 wide, centred text starts 30 past the margin and
    // right-aligned text 60 past it. Text that fills or exceeds the view starts at the margin less
    // the scroll offset, whatever the alignment.
    const int view = ViewWidth(h);
    const DWORD align = Style(h) & (ES_CENTER | ES_RIGHT);
    if (width < view && align == ES_CENTER) return Margin() + (view - width) / 2;
    if (width < view && align == ES_RIGHT) return Margin() + view - width;
    return Margin() - s->scroll;
}

// Centres one line vertically. A font taller than the control starts at 0, so the top of the
// letters stays visible.
int TextTop(HWND h, const EditState* s) {
    RECT r;
    GetClientRect(h, &r);
    return std::max(0, (static_cast<int>(r.bottom) - FontHeight(s->font)) / 2);
}

// The boundary nearest to client x (never inside a surrogate pair).
int IndexAt(HWND h, const EditState* s, int x) {
    // Measures the distance from x to each permitted boundary. x left of the text gives 0 and x
    // past its end gives the text length, so callers may pass points outside the control.
    const std::vector<int> dx = Extents(s);
    const int origin = TextOrigin(h, s, dx.empty() ? 0 : dx.back());
    const int n = static_cast<int>(s->text.size());
    int best = 0, bestDist = 1 << 30;
    for (int i = 0; i <= n; ++i) {
        // A boundary just before a low surrogate is passed over, so a tap cannot put the caret
        // between the halves of a pair.
        if (i < n && i > 0 && IsLow(s->text[static_cast<std::size_t>(i)])) continue;
        const int d = std::abs(origin + XOf(dx, i) - x);
        // The strict comparison lets the left boundary win when x is exactly midway between two.
        if (d < bestDist) best = i, bestDist = d;
    }
    return best;
}

void UpdateCaret(HWND h, EditState* s) {
    // The system caret is shared between windows, so a control without focus must not move it.
    if (!s->focused) return;
    const std::vector<int> dx = Extents(s);
    const int origin = TextOrigin(h, s, dx.empty() ? 0 : dx.back());
    SetCaretPos(origin + XOf(dx, s->caret), TextTop(h, s));
}

void ScrollToCaret(HWND h, EditState* s) {
    // Keeps the caret inside the view and shows a quarter of the view beyond it, so that further
    // moves do not scroll at once. With a view of 100, text of 300 and scroll 0, a caret at 150
    // gives 150 - 100 + 25 = 75. Going back to 50 then gives 50 - 25 = 25.
    const std::vector<int> dx = Extents(s);
    const int width = dx.empty() ? 0 : dx.back();
    const int view = ViewWidth(h);
    const int x = XOf(dx, s->caret);
    int scroll = s->scroll;
    if (width <= view)
        scroll = 0;
    else if (x < scroll)
        scroll = std::max(0, x - view / 4);
    else if (x > scroll + view)
        scroll = std::min(width - view, x - view + view / 4);
    // Also needed when the caret is already visible: after a deletion or a resize the old offset
    // could leave empty space behind the end of the text.
    scroll = std::clamp(scroll, 0, std::max(0, width - view));
    if (scroll != s->scroll) {
        s->scroll = scroll;
        InvalidateRect(h, nullptr, TRUE);
    }
    // Runs even when the offset is unchanged, because the caret or the alignment origin may have
    // moved.
    UpdateCaret(h, s);
}

void SetSelection(HWND h, EditState* s, int anchor, int caret) {
    // Out-of-range positions are clamped, so callers may pass indices that have not been checked
    // against the text.
    const int n = static_cast<int>(s->text.size());
    anchor = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    if (anchor != s->anchor || caret != s->caret) {
        InvalidateRect(h, nullptr, TRUE);
        // Moving the caret ends the run of typing, so the next character starts a new undo step. A
        // call that changes nothing leaves the run open.
        s->typing = false;
    }
    s->anchor = anchor;
    s->caret = caret;
    ScrollToCaret(h, s);
}

// The parent may destroy the control while it handles EN_UPDATE, hence the IsWindow test before
// the second notification. Code that runs after this call must not assume that the state still
// exists.
void Changed(HWND h) {
    NotifyParent(h, EN_UPDATE);
    if (IsWindow(h)) NotifyParent(h, EN_CHANGE);
}

// Must run before the text changes. There is one slot, so this overwrites the previous step.
void SaveUndo(EditState* s) {
    s->undoText = s->text;
    s->undoAnchor = s->anchor;
    s->undoCaret = s->caret;
    s->canUndo = true;
}

// Replaces the selection with the insertion as typing or pasting would: line breaks end it,
// the limit and (without ES_AUTOHSCROLL) the control's width cut it short.
void ReplaceSelection(HWND h, EditState* s, std::u16string ins, bool undoable) {
    // Does not test ES_READONLY; Paste, DeleteRange and OnChar do that before calling, while
    // EM_REPLACESEL comes here directly. An empty insertion deletes the selection. Text after the
    // first line break is dropped, so "ab\r\ncd" inserts "ab".
    const std::size_t brk = ins.find_first_of(u"\r\n");
    if (brk != std::u16string::npos) ins.resize(brk);
    const DWORD style = Style(h);
    if (style & ES_NUMBER) {
        for (WCHAR c : ins)
            if (c < u'0' || c > u'9') {
                // One character that is not a digit rejects the whole insertion and leaves the
                // selection in place.
                MessageBeep(0);
                return;
            }
    }
    if (style & (ES_UPPERCASE | ES_LOWERCASE))
        for (WCHAR& c : ins) {
            c = (style & ES_LOWERCASE) ? towlower(c) : towupper(c);
        }
    const int start = SelStart(s), end = SelEnd(s);
    // The selected text is about to go, so it does not count against the limit: limit 10, 8 units
    // of text and 3 of them selected leave room for 5. The result is negative when SetText stored
    // more than the limit, hence the signed type and the max with 0 below.
    const long long room =
        static_cast<long long>(s->limit) - (static_cast<long long>(s->text.size()) - (end - start));
    bool cut = false;
    if (static_cast<long long>(ins.size()) > room) {
        ins.resize(static_cast<std::size_t>(std::max(0LL, room)));
        cut = true;
    }
    // The cut may have fallen inside a surrogate pair, so a leftover first half goes too. Without
    // a cut it is kept, because OnChar passes one unit at a time and the second half may come with
    // the next message.
    if (!ins.empty() && IsHigh(ins.back()) && cut) ins.pop_back();
    std::u16string next = s->text.substr(0, static_cast<std::size_t>(start)) + ins +
                          s->text.substr(static_cast<std::size_t>(end));
    if (!(style & ES_AUTOHSCROLL)) {
        // The candidate is measured on a copy, which carries the same font and mask character, so
        // the real state stays untouched until the final length is known.
        EditState probe = *s;
        while (!ins.empty()) {
            probe.text = next;
            // Units are removed from the end of the insertion, not from the text around it, until
            // the line fits. If nothing of the insertion is left, the loop ends even though the
            // rest may still be too wide.
            if (TextWidth(&probe) <= ViewWidth(h)) break;
            ins.pop_back();
            cut = true;
            next = s->text.substr(0, static_cast<std::size_t>(start)) + ins +
                   s->text.substr(static_cast<std::size_t>(end));
        }
    }
    // Nothing to insert and nothing selected means no change: the undo slot and the modified flag
    // stay as they are, and the parent hears at most EN_MAXTEXT.
    if (ins.empty() && start == end) {
        if (cut) NotifyParent(h, EN_MAXTEXT);
        return;
    }
    // OnChar passes false because it saves the step itself, once for a run of characters.
    if (undoable) SaveUndo(s), s->typing = false;
    s->text = std::move(next);
    // The caret is set directly and not through SetSelection, which would end the run of typing.
    s->anchor = s->caret = start + static_cast<int>(ins.size());
    s->modified = true;
    InvalidateRect(h, nullptr, TRUE);
    ScrollToCaret(h, s);
    Changed(h);
    // The parent may have destroyed the window during the notifications from Changed.
    if (cut && IsWindow(h)) NotifyParent(h, EN_MAXTEXT);
}

// Steps back over one character: when boundary 3 follows a pair in units 1 and 2, the result is 1.
// A lone surrogate counts as a character of its own.
int PrevBoundary(const EditState* s, int i) {
    if (i <= 0) return 0;
    --i;
    if (i > 0 && IsLow(s->text[static_cast<std::size_t>(i)]) &&
        IsHigh(s->text[static_cast<std::size_t>(i - 1)]))
        --i;
    return i;
}

// Mirror of PrevBoundary; at the end of the text it stays there.
int NextBoundary(const EditState* s, int i) {
    const int n = static_cast<int>(s->text.size());
    if (i >= n) return n;
    ++i;
    if (i < n && IsLow(s->text[static_cast<std::size_t>(i)]) &&
        IsHigh(s->text[static_cast<std::size_t>(i - 1)]))
        ++i;
    return i;
}

bool IsWordChar(WCHAR c) {
    // Only ASCII punctuation, space and tab separate words. Cyrillic and other letters above 0x7F
    // count as word characters, as do digits and the underscore.
    return c != u' ' && c != u'\t' &&
           !(c < 0x80 && std::u16string_view(u".,;:!?()[]{}<>\"'/\\|-+=*&^%$#@~`").find(c) !=
                             std::u16string_view::npos);
}

int WordLeft(const EditState* s, int i) {
    // Separators first, then the word before them: in "foo, bar" position 5 goes back over the
    // space and the comma to 3 and then to 0.
    while (i > 0 && !IsWordChar(s->text[static_cast<std::size_t>(i - 1)]))
        --i;
    while (i > 0 && IsWordChar(s->text[static_cast<std::size_t>(i - 1)]))
        --i;
    return i;
}

int WordRight(const EditState* s, int i) {
    const int n = static_cast<int>(s->text.size());
    // Goes over the rest of the word and then the separators, so it stops at the start of the next
    // word: in "foo, bar" position 1 gives 5.
    while (i < n && IsWordChar(s->text[static_cast<std::size_t>(i)]))
        ++i;
    while (i < n && !IsWordChar(s->text[static_cast<std::size_t>(i)]))
        ++i;
    return i;
}

bool CopySelection(HWND h, EditState* s) {
    // Masked text never reaches the clipboard. The result tells the cut commands whether the text
    // may be deleted, so a failed copy loses nothing.
    if (s->password || SelStart(s) == SelEnd(s)) return false;
    const std::u16string part = s->text.substr(static_cast<std::size_t>(SelStart(s)),
                                               static_cast<std::size_t>(SelEnd(s) - SelStart(s)));
    if (!OpenClipboard(h)) return false;
    EmptyClipboard();
    // LMEM_FIXED makes the handle itself the pointer to the memory, so no lock is needed. The
    // extra unit holds the terminating zero.
    HLOCAL mem = LocalAlloc(LMEM_FIXED, (part.size() + 1) * sizeof(WCHAR));
    bool ok = false;
    if (mem) {
        std::copy(part.begin(), part.end(), static_cast<WCHAR*>(mem));
        static_cast<WCHAR*>(mem)[part.size()] = 0;
        ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
        // After success the clipboard owns the block; it must be freed here only when
        // SetClipboardData refused it.
        if (!ok) LocalFree(mem);
    }
    CloseClipboard();
    return ok;
}

void Paste(HWND h, EditState* s) {
    if (Style(h) & ES_READONLY) return;
    if (!OpenClipboard(h)) return;
    std::u16string text;
    if (HANDLE d = GetClipboardData(CF_UNICODETEXT)) {
        const auto* p = static_cast<const WCHAR*>(d);
        // Reading stops at the zero or at the end of the block, whichever comes first, in case the
        // data has no terminator.
        const std::size_t max = LocalSize(d) / sizeof(WCHAR);
        for (std::size_t i = 0; i < max && p[i]; ++i)
            text += p[i];
    }
    // The text has been copied out by now, and the clipboard is closed before ReplaceSelection
    // notifies the parent, which might want to open it.
    CloseClipboard();
    if (!text.empty()) ReplaceSelection(h, s, text, true);
}

void DeleteRange(HWND h, EditState* s, int from, int to) {
    if (Style(h) & ES_READONLY) return;
    // Turns the range into the selection so that ReplaceSelection can remove it. The undo step
    // records that selection, so Undo brings the deleted text back selected. An empty range
    // changes nothing.
    s->anchor = from;
    s->caret = to;
    ReplaceSelection(h, s, u"", true);
}

void Undo(HWND h, EditState* s) {
    if (!s->canUndo || (Style(h) & ES_READONLY)) return;
    // Swapping instead of copying makes a second Undo restore the undone change, and canUndo
    // therefore stays set.
    std::swap(s->text, s->undoText);
    std::swap(s->anchor, s->undoAnchor);
    std::swap(s->caret, s->undoCaret);
    s->modified = true;
    s->typing = false;
    InvalidateRect(h, nullptr, TRUE);
    ScrollToCaret(h, s);
    Changed(h);
}

void OnKey(HWND h, EditState* s, UINT vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool hasSel = s->anchor != s->caret;
    // Shift keeps the anchor and so extends the selection; without it both ends move to the same
    // place.
    auto move = [&](int to) { SetSelection(h, s, shift ? s->anchor : to, to); };
    switch (vk) {
    case VK_LEFT:
        if (ctrl)
            move(WordLeft(s, s->caret));
        else if (hasSel && !shift)
            move(SelStart(s));
        else
            move(PrevBoundary(s, s->caret));
        break;
    case VK_RIGHT:
        if (ctrl)
            move(WordRight(s, s->caret));
        else if (hasSel && !shift)
            move(SelEnd(s));
        else
            move(NextBoundary(s, s->caret));
        break;
    case VK_HOME:
        move(0);
        break;
    case VK_END:
        move(static_cast<int>(s->text.size()));
        break;
    case VK_DELETE:
        if (shift) {
            // Shift+Delete cuts. In a read-only control the copy still happens and DeleteRange
            // then refuses the removal.
            if (CopySelection(h, s)) DeleteRange(h, s, SelStart(s), SelEnd(s));
        } else if (hasSel) {
            DeleteRange(h, s, SelStart(s), SelEnd(s));
        } else if (s->caret < static_cast<int>(s->text.size())) {
            DeleteRange(h, s, s->caret, ctrl ? WordRight(s, s->caret) : NextBoundary(s, s->caret));
        }
        break;
    case VK_INSERT:
        if (ctrl)
            CopySelection(h, s);
        else if (shift)
            Paste(h, s);
        break;
    default:
        break;
    }
}

void OnChar(HWND h, EditState* s, WCHAR ch) {
    const bool readOnly = (Style(h) & ES_READONLY) != 0;
    switch (ch) {
    case 0x01:
        SetSelection(h, s, 0, static_cast<int>(s->text.size()));
        return; // Ctrl+A
    case 0x03:
        CopySelection(h, s);
        return; // Ctrl+C
    case 0x16:
        Paste(h, s);
        return; // Ctrl+V
    case 0x18:  // Ctrl+X
        if (!readOnly && CopySelection(h, s)) DeleteRange(h, s, SelStart(s), SelEnd(s));
        return;
    case 0x1A:
        Undo(h, s);
        return; // Ctrl+Z
    case 0x08:
        // Backspace removes the selection if there is one, otherwise the whole character before
        // the caret, including both halves of a pair.
        if (s->anchor != s->caret)
            DeleteRange(h, s, SelStart(s), SelEnd(s));
        else if (s->caret > 0)
            DeleteRange(h, s, PrevBoundary(s, s->caret), s->caret);
        return;
    case 0x7F: // Ctrl+Backspace
        if (s->anchor != s->caret)
            DeleteRange(h, s, SelStart(s), SelEnd(s));
        else
            DeleteRange(h, s, WordLeft(s, s->caret), s->caret);
        return;
    default:
        break;
    }
    // Remaining control characters, such as Enter, Tab and Escape, are not inserted.
    if (ch < 0x20 || readOnly) return;
    // Typing in a row is one undo step, as on the device.
    if (!(s->typing && s->anchor == s->caret)) SaveUndo(s);
    ReplaceSelection(h, s, std::u16string(1, ch), false);
    s->typing = true;
}

void Paint(HWND h, EditState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    const bool enabled = IsWindowEnabled(h);
    // Disabled and read-only controls ask the parent for static colours, the others for edit
    // colours.
    const bool plain = !enabled || (Style(h) & ES_READONLY);
    HBRUSH bg = ParentColors(h, dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    // Read after ParentColors, so a text colour set on dc by that call is used; a disabled control
    // is grey regardless.
    const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    const COLORREF bkColor = GetBkColor(dc);
    FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, ControlFont(s->font));
    const std::u16string t = Shown(s);
    const std::vector<int> dx = Extents(s);
    const int origin = TextOrigin(h, s, dx.empty() ? 0 : dx.back());
    const int top = TextTop(h, s);
    RECT clip{Scaled(1), 0, r.right - Scaled(1), r.bottom};
    SetBkMode(dc, TRANSPARENT);
    const bool showSel = (s->focused || (Style(h) & ES_NOHIDESEL)) && s->anchor != s->caret;
    // Without a visible selection a and b are both 0, the first two runs are empty and the third
    // draws the full text.
    const int a = showSel ? SelStart(s) : 0, b = showSel ? SelEnd(s) : 0;
    // Draws units from..to at the offsets that Extents measured, so splitting the text at the
    // selection does not shift it and the caret lines up. The highlight is cut to the clip
    // rectangle by hand; the letters are cut by ETO_CLIPPED.
    auto run = [&](int from, int to, bool selected) {
        if (to <= from) return;
        const int x0 = origin + XOf(dx, from), x1 = origin + XOf(dx, to);
        if (selected) {
            RECT hl{std::max<LONG>(x0, clip.left), top, std::min<LONG>(x1, clip.right),
                    top + FontHeight(s->font)};
            if (hl.right > hl.left) FillSolid(dc, hl, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, textColor);
        }
        ExtTextOutW(dc, x0, top, ETO_CLIPPED, &clip, t.c_str() + from, static_cast<UINT>(to - from),
                    nullptr);
    };
    const int n = static_cast<int>(t.size());
    run(0, a, false);
    run(a, b, true);
    run(b, n, false);
    (void)bkColor;
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

void SetText(HWND h, EditState* s, LPCWSTR text) {
    // Stores the text as given, without the filters and limits of ReplaceSelection, and null means
    // empty. The parent is not told here; WM_SETTEXT calls Changed itself.
    s->text = text ? text : u"";
    s->anchor = s->caret = 0;
    s->scroll = 0;
    s->canUndo = false;
    s->modified = false;
    InvalidateRect(h, nullptr, TRUE);
    ScrollToCaret(h, s);
}

LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    EditState* s = StateOf<EditState>(h);
    switch (msg) {
    case WM_NCCREATE: {
        // s was fetched before the state was attached, so this case works with n. The window name
        // becomes the first text without notifying the parent.
        EditState* n = AttachState<EditState>(h);
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        if (cs->lpszName) n->text = cs->lpszName;
        if (cs->style & ES_PASSWORD) n->password = u'*';
        return TRUE;
    }
    case WM_NCDESTROY:
        DetachState<EditState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_PAINT:
        Paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so a separate erase would just add flicker.
        return 1;
    case WM_GETDLGCODE:
        // Asks the dialog manager to leave characters and arrows to this control and to select its
        // text when Tab moves the focus here.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT:
        SetText(h, s, reinterpret_cast<LPCWSTR>(l));
        Changed(h);
        return TRUE;
    case WM_GETTEXT: {
        if (w == 0 || !l) return 0;
        auto* buf = reinterpret_cast<LPWSTR>(l);
        // w counts the terminating zero: a buffer of 4 receives "hel" from "hello", and 3 is
        // returned.
        const std::size_t n = std::min<std::size_t>(w - 1, s->text.size());
        std::copy_n(s->text.data(), n, buf);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(w);
        if (s->focused) {
            // The caret's height comes from the font, so a new one is made. A new caret starts
            // hidden and needs ShowCaret.
            CreateCaret(h, nullptr, std::max(1, Scaled(1)), FontHeight(s->font));
            ShowCaret(h);
        }
        ScrollToCaret(h, s);
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
        // A new width changes both the alignment origin and the largest useful scroll offset.
        ScrollToCaret(h, s);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // Must be set before UpdateCaret, which does nothing for a control without focus.
        s->focused = true;
        CreateCaret(h, nullptr, std::max(1, Scaled(1)), FontHeight(s->font));
        UpdateCaret(h, s);
        ShowCaret(h);
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        s->tracking = false;
        DestroyCaret();
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        if (s->tracking) return 0;
        OnKey(h, s, static_cast<UINT>(w));
        return 0;
    case WM_CHAR:
        if (s->tracking) return 0;
        OnChar(h, s, static_cast<WCHAR>(w));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) SetFocus(h);
        // Taking the focus notifies the parent, which may destroy this control; s must not be used
        // after that.
        if (!IsWindow(h)) return 0;
        SetCapture(h);
        s->tracking = true;
        const int i = IndexAt(h, s, GET_X_LPARAM(l));
        SetSelection(h, s, (w & MK_SHIFT) ? s->anchor : i, i);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking) {
            int x = GET_X_LPARAM(l);
            RECT r;
            GetClientRect(h, &r);
            // Dragging past an edge scrolls the text along.
            if (x < 0)
                x -= Scaled(8);
            else if (x > r.right)
                x += Scaled(8);
            // The moved point picks a boundary beyond the edge, and SetSelection then scrolls that
            // boundary into view.
            SetSelection(h, s, s->anchor, IndexAt(h, s, x));
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            // Cleared before the capture is released, so the selection is already finished when
            // WM_CAPTURECHANGED arrives.
            s->tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const int i = IndexAt(h, s, GET_X_LPARAM(l));
        // Starting WordLeft one unit further right keeps a tap at a word's start on that word. In
        // "foo bar" i = 4 gives WordLeft(5) = 4, where WordLeft(4) would go back to 0. The right
        // end includes the separators that follow the word.
        SetSelection(h, s, WordLeft(s, std::min<int>(i + 1, static_cast<int>(s->text.size()))),
                     WordRight(s, i));
        return 0;
    }
    case WM_CAPTURECHANGED:
        s->tracking = false;
        return 0;
    case EM_GETSEL: {
        const DWORD a = static_cast<DWORD>(SelStart(s)), b = static_cast<DWORD>(SelEnd(s));
        if (w) *reinterpret_cast<DWORD*>(w) = a;
        if (l) *reinterpret_cast<DWORD*>(l) = b;
        // The packed result has 16 bits for each end, so larger positions are reported as 65535;
        // the pointers receive the full values.
        return MAKELONG(static_cast<WORD>(std::min<DWORD>(a, 0xFFFF)),
                        static_cast<WORD>(std::min<DWORD>(b, 0xFFFF)));
    }
    case EM_SETSEL: {
        const int n = static_cast<int>(s->text.size());
        // The casts keep the low 32 bits, so -1 is recognised even if the caller passed it as an
        // unsigned value. A start of -1 drops the selection at the caret, and a negative end means
        // the end of the text, so 0 and -1 select everything.
        long long a = static_cast<int>(w), b = static_cast<int>(l);
        if (a == -1) {
            SetSelection(h, s, s->caret, s->caret);
            return 0;
        }
        if (a < 0) a = n;
        if (b < 0) b = n;
        SetSelection(h, s, static_cast<int>(std::min<long long>(a, n)),
                     static_cast<int>(std::min<long long>(b, n)));
        return 0;
    }
    case EM_REPLACESEL:
        if (l) ReplaceSelection(h, s, reinterpret_cast<LPCWSTR>(l), w != 0);
        return 0;
    case EM_LIMITTEXT:
        s->limit =
            w == 0 || w > static_cast<WPARAM>(kDefaultLimit) ? kDefaultLimit : static_cast<int>(w);
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_GETMODIFY:
        return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s->modified = w != 0;
        return 0;
    case EM_CANUNDO:
        return s->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        Undo(h, s);
        return s->canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        s->canUndo = false;
        return 0;
    case EM_SETREADONLY: {
        const DWORD st = Style(h);
        // The flag lives in the window style, which Style reads afresh for each edit, so it takes
        // effect at once.
        SetWindowLongW(h, GWL_STYLE,
                       static_cast<LONG>(w ? (st | ES_READONLY) : (st & ~ES_READONLY)));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        s->password = static_cast<WCHAR>(w);
        InvalidateRect(h, nullptr, TRUE);
        // Masked and plain text differ in width, so the scroll offset and the caret have to be
        // worked out again.
        ScrollToCaret(h, s);
        return 0;
    case WM_COPY:
        CopySelection(h, s);
        return 0;
    case WM_CUT:
        if (!(Style(h) & ES_READONLY) && CopySelection(h, s))
            DeleteRange(h, s, SelStart(s), SelEnd(s));
        return 0;
    case WM_PASTE:
        Paste(h, s);
        return 0;
    case WM_CLEAR:
        if (s->anchor != s->caret) DeleteRange(h, s, SelStart(s), SelEnd(s));
        return 0;
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

void RegisterEditClass() {
    // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK, on which word selection depends.
    RegisterControlClass(WC_EDIT, EditProc, CS_DBLCLKS);
}

} // namespace ce::detail
