// The LISTBOX control (single selection): items with data, optional sorting, a vertical
// scroll bar, stylus and keyboard selection, owner-drawn items, LBN_* notifications.
#include "platform/internal/ui.h"

#include <algorithm>
#include <vector>

namespace ce::detail {
namespace {

// One row of the list. LB_SETITEMDATA is the message that sets data; an inserted item starts with
// 0, and an owner-drawing parent receives the value in DRAWITEMSTRUCT.
struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
};

// Per-window state, attached at WM_NCCREATE and detached at WM_NCDESTROY. sel is -1 or a valid
// index into items, so code that inserts or erases items must adjust it in the same step.
struct ListState {
    std::vector<Item> items;
    int sel = -1;
    // Index of the first row drawn. UpdateBar and SetTop hold it between 0 and Count - Visible, so
    // the last page stays full when there are enough items.
    int top = 0;
    HFONT font = nullptr;
    // True between a button press and the release or loss of capture; mouse moves select items
    // only while it is set.
    bool tracking = false;
    bool focused = false;
};

DWORD Style(HWND h) {
    return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
}

int ItemHeight(const ListState* s) {
    return std::max(FontHeight(s->font) + Scaled(6), Scaled(20));
}

// Counts whole rows only: a client height of 110 with 20-pixel rows gives 5. The minimum of 1
// keeps the paging and scrolling sums meaningful in a window shorter than one row.
int Visible(HWND h, const ListState* s) {
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, static_cast<int>(r.bottom) / ItemHeight(s));
}

int Count(const ListState* s) {
    return static_cast<int>(s->items.size());
}

// Must run after the item count, the font or the window size changes, because each of them alters
// the valid range of top. With 12 items and 5 visible rows, top is limited to 7; the range 0 to 11
// with a page of 5 gives the scroll bar that same last position.
void UpdateBar(HWND h, ListState* s) {
    const int vis = Visible(h, s);
    s->top = std::clamp(s->top, 0, std::max(0, Count(s) - vis));
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, Count(s) - 1),
                  static_cast<UINT>(vis),
                  s->top,
                  0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Callers may pass values out of range, as they are clamped here. The early return avoids a
// repaint when the list is already at the requested end.
void SetTop(HWND h, ListState* s, int top) {
    top = std::clamp(top, 0, std::max(0, Count(s) - Visible(h, s)));
    if (top == s->top) return;
    s->top = top;
    UpdateBar(h, s);
    InvalidateRect(h, nullptr, TRUE);
}

// Scrolls by the least amount that shows row i. With top 0 and 5 visible rows, asking for row 7
// gives top 3, which puts it on the last whole row.
void EnsureVisible(HWND h, ListState* s, int i) {
    if (i < 0) return;
    const int vis = Visible(h, s);
    if (i < s->top)
        SetTop(h, s, i);
    else if (i >= s->top + vis)
        SetTop(h, s, i - vis + 1);
}

void Notify(HWND h, WORD code) {
    if (Style(h) & LBS_NOTIFY) NotifyParent(h, code);
}

// Changes the selection; true when it changed.
bool Select(HWND h, ListState* s, int i) {
    // An index out of range clears the selection instead of failing. This function sends no
    // notification: the mouse and keyboard paths send LBN_SELCHANGE when it returns true, while
    // LB_SETCURSEL and LB_SELECTSTRING stay silent.
    if (i < -1 || i >= Count(s)) i = -1;
    if (i == s->sel) return false;
    s->sel = i;
    EnsureVisible(h, s, i);
    InvalidateRect(h, nullptr, TRUE);
    return true;
}

// Maps a client y to the nearest existing row: with top 4 and 20-pixel rows, y 45 gives 4 + 2 = 6.
// Negative y is handled apart because integer division would round -5 / 20 to 0 and hit the top
// row. On an empty list the result is 0, which is no valid index, so callers check Count first.
int IndexAtY(HWND h, ListState* s, int y) {
    (void)h;
    const int i = s->top + (y >= 0 ? y / ItemHeight(s) : -1);
    return std::clamp(i, 0, std::max(0, Count(s) - 1));
}

int Insert(HWND h, ListState* s, int at, LPCWSTR text, bool sorted) {
    Item it{text ? text : u"", 0};
    if (sorted) {
        // upper_bound puts a new item after those that compare equal, so duplicates keep their
        // order of arrival. It relies on the existing items already being in this case-folded
        // order, where a shorter text precedes a longer one that begins with it.
        auto pos = std::upper_bound(
            s->items.begin(), s->items.end(), it, [](const Item& a, const Item& b) {
                const std::size_t n = std::min(a.text.size(), b.text.size());
                for (std::size_t k = 0; k < n; ++k) {
                    const WCHAR x = FoldCase(a.text[k]), y = FoldCase(b.text[k]);
                    if (x != y) return x < y;
                }
                return a.text.size() < b.text.size();
            });
        at = static_cast<int>(pos - s->items.begin());
    } else if (at < 0 || at > Count(s)) {
        // A negative or too large index appends; LB_ADDSTRING without LBS_SORT passes -1 for this.
        at = Count(s);
    }
    s->items.insert(s->items.begin() + at, std::move(it));
    // Keeps the selection on the same item: with sel 2, an insertion at 2 moves it to 3. No
    // selection (-1) is unaffected, since at is never negative here.
    if (s->sel >= at) ++s->sel;
    UpdateBar(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return at;
}

// Searches circularly from the item behind after, and tests after itself last. With 5 items and
// after 3 the order is 4, 0, 1, 2, 3; with after -1 it is 0 to 4. An empty list skips the loop, so
// the modulo never sees zero.
int Find(const ListState* s, int after, LPCWSTR text, bool exact) {
    if (!text) return LB_ERR;
    const std::u16string t = text;
    const int n = Count(s);
    for (int k = 1; k <= n; ++k) {
        const int i = ((after < 0 ? -1 : after) + k) % n;
        const std::u16string& it = s->items[static_cast<std::size_t>(i)].text;
        if (exact ? EqualNoCase(it, t) : StartsWithNoCase(it, t)) return i;
    }
    return LB_ERR;
}

void Paint(HWND h, ListState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORLISTBOX);
    // Read after ParentColors, so that a text colour the parent sets on the DC while handling
    // WM_CTLCOLORLISTBOX takes effect. A disabled list ignores it and uses grey.
    const COLORREF fg = IsWindowEnabled(h) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, ControlFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    const int ih = ItemHeight(s);
    const bool ownerDraw = (Style(h) & LBS_OWNERDRAWFIXED) != 0;
    // Runs until y passes the client bottom, so a partly visible last row is drawn too, although
    // Visible does not count it.
    for (int i = s->top, y = 0; i < Count(s) && y < r.bottom; ++i, y += ih) {
        RECT ir{0, y, r.right, y + ih};
        const bool sel = i == s->sel;
        if (ownerDraw) {
            DRAWITEMSTRUCT dis{ODT_LISTBOX,
                               static_cast<UINT>(GetDlgCtrlID(h)),
                               static_cast<UINT>(i),
                               ODA_DRAWENTIRE,
                               (sel ? ODS_SELECTED : 0u) | (sel && s->focused ? ODS_FOCUS : 0u) |
                                   (IsWindowEnabled(h) ? 0u : ODS_DISABLED),
                               h,
                               dc,
                               ir,
                               s->items[static_cast<std::size_t>(i)].data};
            // Sent synchronously, so dis can live on the stack. The parent draws the whole row,
            // including highlight and focus; the text drawing below is skipped.
            SendMessageW(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID),
                         reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (sel) FillSolid(dc, ir, GetSysColor(COLOR_HIGHLIGHT));
        // Set for each row, because the row before may have been the selected one and left the
        // highlight colour in the DC.
        SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
        RECT tr = ir;
        tr.left += Scaled(4);
        tr.right -= Scaled(2);
        const std::u16string& t = s->items[static_cast<std::size_t>(i)].text;
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS |
                      DT_EXPANDTABS);
        if (sel && s->focused) DrawFocus(dc, ir);
    }
    // The list's font must not remain selected in the DC when painting ends.
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

void OnKey(HWND h, ListState* s, UINT vk) {
    const int n = Count(s), vis = Visible(h, s);
    if (n == 0) return;
    // Without a selection, Up and Down both pick item 0, and the paging keys count from it.
    int i = s->sel < 0 ? 0 : s->sel;
    switch (vk) {
    case VK_UP:
        i = s->sel < 0 ? 0 : i - 1;
        break;
    case VK_DOWN:
        i = s->sel < 0 ? 0 : i + 1;
        break;
    case VK_PRIOR:
        // Paging moves one row less than a page, so that a row of context remains: with 5 visible
        // rows, Page Down from item 3 goes to 7.
        i -= vis - 1;
        break;
    case VK_NEXT:
        i += vis - 1;
        break;
    case VK_HOME:
        i = 0;
        break;
    case VK_END:
        i = n - 1;
        break;
    default:
        return;
    }
    // The clamp makes Up on the first item and Down on the last select the same item again, so
    // Select returns false and no notification goes out.
    if (Select(h, s, std::clamp(i, 0, n - 1))) Notify(h, LBN_SELCHANGE);
}

// Serves both LB_GETTEXT and LB_GETTEXTLEN; the latter passes a null buffer and gets only the
// length. The buffer's size is not known here: the caller must provide the length plus one for the
// terminator.
LRESULT GetText(const ListState* s, WPARAM w, LPARAM l) {
    if (static_cast<int>(w) < 0 || static_cast<int>(w) >= Count(s)) return LB_ERR;
    const std::u16string& t = s->items[w].text;
    if (auto* buf = reinterpret_cast<LPWSTR>(l)) {
        std::copy(t.begin(), t.end(), buf);
        buf[t.size()] = 0;
    }
    return static_cast<LRESULT>(t.size());
}

LRESULT ListProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    ListState* s = StateOf<ListState>(h);
    switch (msg) {
    case WM_NCCREATE:
        AttachState<ListState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_NCDESTROY:
        DetachState<ListState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_PAINT:
        Paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        UpdateBar(h, s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(w);
        // Row height follows the font, so the number of visible rows and the scroll range change
        // with it.
        UpdateBar(h, s);
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, LBN_KILLFOCUS);
        return 0;
    case WM_VSCROLL: {
        const int vis = Visible(h, s);
        switch (LOWORD(w)) {
        case SB_LINEUP:
            SetTop(h, s, s->top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(h, s, s->top + 1);
            break;
        case SB_PAGEUP:
            SetTop(h, s, s->top - vis);
            break;
        case SB_PAGEDOWN:
            SetTop(h, s, s->top + vis);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetTop(h, s, static_cast<SHORT>(HIWORD(w)));
            break;
        case SB_TOP:
            SetTop(h, s, 0);
            break;
        case SB_BOTTOM:
            SetTop(h, s, Count(s));
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) SetFocus(h);
        // SetFocus notifies the parent before it returns, and the parent may destroy the list in
        // response. The state must not be touched after that.
        if (!IsWindow(h)) return 0;
        SetCapture(h);
        s->tracking = true;
        // IndexAtY clamps, so a press below the last row selects the last item.
        if (Count(s) && Select(h, s, IndexAtY(h, s, GET_Y_LPARAM(l)))) Notify(h, LBN_SELCHANGE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking && Count(s)) {
            const int y = GET_Y_LPARAM(l);
            RECT r;
            GetClientRect(h, &r);
            int i = IndexAtY(h, s, y);
            // Dragging past an edge advances one row per move message, and Select scrolls it into
            // view. With top 4 and 5 visible rows, a point below the window picks item 9 and top
            // becomes 5.
            if (y < 0)
                i = std::max(0, s->top - 1);
            else if (y >= r.bottom)
                i = std::min(Count(s) - 1, s->top + Visible(h, s));
            if (Select(h, s, i)) Notify(h, LBN_SELCHANGE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // Unlike a single press, a double click below the last item is ignored: with 3 rows of 20
        // pixels from top 0, y must be under 60.
        if (Count(s) && GET_Y_LPARAM(l) < (Count(s) - s->top) * ItemHeight(s)) {
            if (Select(h, s, IndexAtY(h, s, GET_Y_LPARAM(l)))) Notify(h, LBN_SELCHANGE);
            Notify(h, LBN_DBLCLK);
        }
        return 0;
    // Ends the drag when another window takes the capture and no button-up arrives here.
    case WM_CAPTURECHANGED:
        s->tracking = false;
        return 0;
    case WM_KEYDOWN:
        OnKey(h, s, static_cast<UINT>(w));
        return 0;
    case WM_CHAR: {
        if (w < 0x20) return 0;
        const WCHAR c[2] = {static_cast<WCHAR>(w), 0};
        // Starting behind the selection makes repeated presses of one letter step through the
        // items that begin with it, wrapping at the end.
        const int i = Find(s, s->sel, c, false);
        if (i != LB_ERR && Select(h, s, i)) Notify(h, LBN_SELCHANGE);
        return 0;
    }
    case LB_ADDSTRING:
        return Insert(h, s, -1, reinterpret_cast<LPCWSTR>(l), (Style(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return Insert(h, s, static_cast<int>(w), reinterpret_cast<LPCWSTR>(l), false);
    case LB_DELETESTRING: {
        const int i = static_cast<int>(w);
        if (i < 0 || i >= Count(s)) return LB_ERR;
        s->items.erase(s->items.begin() + i);
        // Deleting the selected item leaves no selection; deleting one above it shifts the index
        // so that the same item stays selected. Neither case sends LBN_SELCHANGE.
        if (s->sel == i)
            s->sel = -1;
        else if (s->sel > i)
            --s->sel;
        UpdateBar(h, s);
        InvalidateRect(h, nullptr, TRUE);
        return Count(s);
    }
    case LB_RESETCONTENT:
        s->items.clear();
        s->sel = -1;
        s->top = 0;
        UpdateBar(h, s);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_SETCURSEL: {
        const int i = static_cast<int>(w);
        Select(h, s, i);
        // An index out of range, -1 included, still clears the selection, but the reply is LB_ERR.
        return i >= 0 && i < Count(s) ? i : LB_ERR;
    }
    case LB_GETCURSEL:
        return s->sel;
    case LB_GETTEXT:
        return GetText(s, w, l);
    case LB_GETTEXTLEN:
        return GetText(s, w, 0);
    case LB_GETCOUNT:
        return Count(s);
    case LB_FINDSTRING:
        return Find(s, static_cast<int>(w), reinterpret_cast<LPCWSTR>(l), false);
    case LB_FINDSTRINGEXACT:
        return Find(s, static_cast<int>(w), reinterpret_cast<LPCWSTR>(l), true);
    case LB_SELECTSTRING: {
        const int i = Find(s, static_cast<int>(w), reinterpret_cast<LPCWSTR>(l), false);
        if (i != LB_ERR) Select(h, s, i);
        return i;
    }
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        // The minimum of 1 lets index 0 succeed on an empty list. Indexes in the last page are
        // accepted, though SetTop may stop at a smaller one.
        if (static_cast<int>(w) < 0 || static_cast<int>(w) >= std::max(1, Count(s))) return LB_ERR;
        SetTop(h, s, static_cast<int>(w));
        return 0;
    case LB_GETITEMDATA:
        if (static_cast<int>(w) < 0 || static_cast<int>(w) >= Count(s)) return LB_ERR;
        return static_cast<LRESULT>(s->items[w].data);
    case LB_SETITEMDATA:
        if (static_cast<int>(w) < 0 || static_cast<int>(w) >= Count(s)) return LB_ERR;
        s->items[w].data = static_cast<ULONG_PTR>(l);
        return 0;
    case LB_GETITEMHEIGHT:
        return ItemHeight(s);
    case LB_GETITEMRECT: {
        const int i = static_cast<int>(w);
        auto* r = reinterpret_cast<RECT*>(l);
        // Rows scrolled out of view succeed as well and get coordinates outside the client area:
        // with top 3 and 20-pixel rows, item 1 spans -40 to -20.
        if (i < 0 || i >= Count(s) || !r) return LB_ERR;
        RECT c;
        GetClientRect(h, &c);
        *r = {0, (i - s->top) * ItemHeight(s), c.right, (i - s->top + 1) * ItemHeight(s)};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        RECT c;
        GetClientRect(h, &c);
        // The high word of the reply is 1 when the point is outside the client area or below the
        // last item; the low word still names the nearest item, or 0 if the list is empty.
        const bool outside = !PtInRect(&c, POINT{x, y}) || y >= (Count(s) - s->top) * ItemHeight(s);
        return MAKELONG(static_cast<WORD>(Count(s) ? IndexAtY(h, s, y) : 0), outside ? 1 : 0);
    }
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

void RegisterListBoxClass() {
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all, and LBN_DBLCLK depends on it.
    RegisterControlClass(WC_LISTBOX, ListProc, CS_DBLCLKS);
}

} // namespace ce::detail
