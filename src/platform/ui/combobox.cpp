// The COMBOBOX control as a drop-down list: a box showing the chosen item and a list that
// drops down (or up, when there is no room below) in a pop-up LISTBOX while the combo box
// holds the stylus capture.
#include "platform/internal/ui.h"
#include "platform/internal/wm_state.h"

#include <algorithm>

namespace ce::detail {
namespace {

// The items and the selection live in the list window alone. This state holds only what the box
// needs to open, close and restore it.
struct ComboState {
    HWND list = nullptr;
    HFONT font = nullptr;
    int dropHeight = 0; // the height the template gave: the box and its list
    bool dropped = false;
    // The selection at the moment of opening, -1 for none. CloseUp puts it back on cancel and
    // compares with it on accept.
    int selBeforeDrop = -1;
    // Tells a press that began inside the list from one that began on the box; DroppedStylus uses
    // it to let moves change the selection.
    bool pressedInList = false;
};

int BoxHeight(const ComboState* s) {
    return FontHeight(s->font) + Scaled(10);
}

LRESULT List(ComboState* s, UINT msg, WPARAM w = 0, LPARAM l = 0) {
    // Once WM_DESTROY has cleared the handle, calls give CB_ERR, which is -1 and reads as no
    // selection to the callers.
    return s->list ? SendMessageW(s->list, msg, w, l) : CB_ERR;
}

void CloseUp(HWND h, ComboState* s, bool accept) {
    if (!s->dropped) return;
    // Cleared before anything else: ReleaseCapture below brings WM_CAPTURECHANGED back into
    // ComboProc, and a nested CloseUp must find the list already closed and return at once.
    s->dropped = false;
    s->pressedInList = false;
    ShowWindow(s->list, SW_HIDE);
    if (GetCapture() == h) ReleaseCapture();
    // Read before a cancel restores the old selection. Index -1 passed to LB_SETCURSEL clears the
    // selection again when there was none before.
    const int sel = static_cast<int>(List(s, LB_GETCURSEL));
    if (!accept && sel != s->selBeforeDrop)
        List(s, LB_SETCURSEL, static_cast<WPARAM>(s->selBeforeDrop));
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, CBN_CLOSEUP);
    // A parent may destroy the combo box inside any notification, and s goes with it. The window
    // is therefore tested again before the next use.
    if (!IsWindow(h)) return;
    if (accept) {
        NotifyParent(h, CBN_SELENDOK);
        // Choosing the item that was already selected reports CBN_SELENDOK but no CBN_SELCHANGE.
        if (IsWindow(h) && sel != s->selBeforeDrop) NotifyParent(h, CBN_SELCHANGE);
    } else {
        NotifyParent(h, CBN_SELENDCANCEL);
    }
}

void DropDown(HWND h, ComboState* s) {
    if (s->dropped || !s->list) return;
    // Sent before the items are counted, so a parent that fills the list in its handler gets a
    // list of the right height.
    NotifyParent(h, CBN_DROPDOWN);
    if (!IsWindow(h)) return;
    RECT wr;
    GetWindowRect(h, &wr);
    const int n = static_cast<int>(List(s, LB_GETCOUNT));
    const int ih = static_cast<int>(List(s, LB_GETITEMHEIGHT));
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    // The rows that fit in dropHeight, at least 3, but no more than there are items and never
    // fewer than 1; the 2 extra pixels are for the border. With dropHeight 120, a box of 24 and
    // rows of 16, (120 - 24) / 16 gives 6 rows, so 10 items need 6 * 16 + 2 = 98 pixels and 2
    // items need 34.
    int want =
        std::max(1, std::min(n, std::max(3, (s->dropHeight - BoxHeight(s)) / std::max(1, ih)))) *
            ih +
        2;
    // Room below the box or, failing that, above it; the larger when neither is enough.
    const int below = sh - wr.bottom, above = wr.top;
    int y = wr.bottom;
    // On a screen 320 high with the box from 260 to 284, 36 pixels remain below and 260 above. A
    // list of 98 therefore opens upwards, at 260 - 98 = 162.
    if (want > below && above > below) {
        want = std::min(want, above);
        y = wr.top - want;
    } else {
        want = std::min(want, below);
    }
    SetWindowPos(s->list, HWND_TOPMOST, wr.left, y, wr.right - wr.left, want, SWP_NOACTIVATE);
    // Taken after CBN_DROPDOWN, so a selection the parent makes in that handler counts as the
    // starting point.
    s->selBeforeDrop = static_cast<int>(List(s, LB_GETCURSEL));
    if (s->selBeforeDrop >= 0) List(s, LB_SETTOPINDEX, static_cast<WPARAM>(s->selBeforeDrop));
    // Shown without being activated: the focus stays with the box, whose OnKey passes keys on to
    // the list.
    ShowWindow(s->list, SW_SHOWNA);
    s->dropped = true;
    s->pressedInList = false;
    // The list may be opened by message while the focus is elsewhere. The box needs the focus to
    // receive keys, and WM_KILLFOCUS is what closes the list when the user moves on.
    if (GetFocus() != h) SetFocus(h);
    SetCapture(h);
    InvalidateRect(h, nullptr, TRUE);
}

// While dropped every stylus event comes to the box; what lies under it decides.
void DroppedStylus(HWND h, ComboState* s, UINT msg, LPARAM l) {
    // The point comes relative to the box. It goes to screen coordinates to be compared with both
    // windows, then to the list's own for the item test. It can be negative when the list opened
    // upwards.
    POINT screen{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ClientToScreen(h, &screen);
    RECT lr, br;
    GetWindowRect(s->list, &lr);
    GetWindowRect(h, &br);
    POINT local = screen;
    ScreenToClient(s->list, &local);
    RECT lc;
    GetClientRect(s->list, &lc);
    // The window rectangle includes the border and the scroll bar, the client rectangle only the
    // items; the difference is how a press on the scroll bar is recognised.
    const bool inList = PtInRect(&lr, screen) != 0;
    const bool inListClient = inList && PtInRect(&lc, local);
    const LRESULT hit =
        inListClient ? List(s, LB_ITEMFROMPOINT, 0,
                            MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)))
                     : 0;
    // LB_ITEMFROMPOINT puts the nearest item in the low word and a non-zero high word when the
    // point lies on no item, such as the empty space below the last row.
    const bool onItem = inListClient && HIWORD(hit) == 0;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        if (inList && !inListClient) {
            // The box holds the capture, so the list never gets this press itself and it has to be
            // handed over.
            NonClientStylusDown(s->list, screen); // the list's scroll bar
            return;
        }
        if (PtInRect(&br, screen) || !inList) { // the box again, or anywhere else: close
            CloseUp(h, s, false);
            return;
        }
        s->pressedInList = true;
        // Only moves the highlight. The choice is made on release, so the user can still slide to
        // another item.
        if (onItem) List(s, LB_SETCURSEL, LOWORD(hit));
        return;
    }
    if (msg == WM_MOUSEMOVE) {
        // The key test covers a drag that began on the box: pressedInList is false then, but the
        // stylus is down.
        if ((s->pressedInList || GetKeyState(VK_LBUTTON) < 0) && onItem)
            List(s, LB_SETCURSEL, LOWORD(hit));
        return;
    }
    // Up: on an item after a press in the list (or a drag from the box) chooses it.
    if (onItem) {
        List(s, LB_SETCURSEL, LOWORD(hit));
        CloseUp(h, s, true);
    }
    s->pressedInList = false;
}

// The way to change the selection while the list is closed: it tells the parent at once, whereas
// an open list reports on closing.
void SelectAndNotify(HWND h, ComboState* s, int i) {
    const int n = static_cast<int>(List(s, LB_GETCOUNT));
    if (n <= 0) return;
    // With 4 items, Page Down from item 3 asks for 8 and is held at 3. That equals the current
    // selection, so the parent hears nothing.
    i = std::clamp(i, 0, n - 1);
    if (i == static_cast<int>(List(s, LB_GETCURSEL))) return;
    List(s, LB_SETCURSEL, static_cast<WPARAM>(i));
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, CBN_SELCHANGE);
}

void OnKey(HWND h, ComboState* s, UINT vk) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    // The same keys open and close, and closing this way accepts the highlighted item.
    if (vk == VK_F1 + 3 || (alt && (vk == VK_DOWN || vk == VK_UP))) { // F4, Alt+arrows
        if (s->dropped)
            CloseUp(h, s, true);
        else
            DropDown(h, s);
        return;
    }
    // Keys other than Enter and Escape go to the list, which moves its own highlight.
    // CBN_SELCHANGE waits until CloseUp accepts.
    if (s->dropped) {
        if (vk == VK_RETURN)
            CloseUp(h, s, true);
        else if (vk == VK_ESCAPE)
            CloseUp(h, s, false);
        else
            SendMessageW(s->list, WM_KEYDOWN, vk, 0);
        return;
    }
    const int sel = static_cast<int>(List(s, LB_GETCURSEL));
    const int n = static_cast<int>(List(s, LB_GETCOUNT));
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        SelectAndNotify(h, s, sel < 0 ? 0 : sel - 1);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        // With nothing selected sel is -1, so this picks item 0. On the last item the clamp leaves
        // the selection as it is.
        SelectAndNotify(h, s, sel + 1);
        break;
    case VK_PRIOR:
        SelectAndNotify(h, s, sel - 5);
        break;
    case VK_NEXT:
        SelectAndNotify(h, s, sel + 5);
        break;
    case VK_HOME:
        SelectAndNotify(h, s, 0);
        break;
    case VK_END:
        SelectAndNotify(h, s, n - 1);
        break;
    default:
        break;
    }
}

void Paint(HWND h, ComboState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    const bool enabled = IsWindowEnabled(h);
    HBRUSH bg = ParentColors(h, dc, WM_CTLCOLOREDIT);
    // Picks up the text colour the dc holds after ParentColors, and must be read before
    // SetTextColor below replaces it.
    const COLORREF fg = GetTextColor(dc);
    FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
    const int bw = ScrollBarSize();
    RECT button{r.right - bw, r.top, r.right, r.bottom};
    FillSolid(dc, button, s->dropped ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNFACE));
    FillSolid(dc, {button.left, r.top, button.left + 1, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
    DrawTriangle(dc, button, 1, enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    // Drawn after the fills, which reach to the edges and would cover it.
    FrameSolid(dc, r, enabled ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_BTNSHADOW));
    RECT tr{r.left + 2, r.top + 2, button.left - 2, r.bottom - 2};
    // While the list is open it shows the highlight, so the box does not show a second one.
    const bool focused = GetFocus() == h && !s->dropped;
    if (focused) FillSolid(dc, tr, GetSysColor(COLOR_HIGHLIGHT));
    const int sel = static_cast<int>(List(s, LB_GETCURSEL));
    if (sel >= 0) {
        // LB_GETTEXT writes a terminating zero, hence one more character than the length; the
        // resize below drops it. A negative length, meaning an error, is taken as 0.
        std::u16string text(static_cast<std::size_t>(std::max<LRESULT>(
                                0, List(s, LB_GETTEXTLEN, static_cast<WPARAM>(sel)))) +
                                1,
                            u'\0');
        List(s, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
        HGDIOBJ old = SelectObject(dc, ControlFont(s->font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, !enabled  ? GetSysColor(COLOR_GRAYTEXT)
                         : focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                   : fg);
        RECT t = tr;
        t.left += Scaled(2);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
    }
    EndPaint(h, &ps);
}

LRESULT ComboProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    ComboState* s = StateOf<ComboState>(h);
    switch (msg) {
    case WM_NCCREATE:
        AttachState<ComboState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        // The height asked for covers box and list together. It is kept for DropDown before the
        // window shrinks to the box alone.
        s->dropHeight = cs->cy;
        DWORD ls = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
        if (cs->style & CBS_SORT) ls |= LBS_SORT;
        s->list = CreateWindowExW(WS_EX_TOPMOST, WC_LISTBOX, nullptr, ls, 0, 0, cs->cx, 10, h,
                                  nullptr, cs->hInstance, nullptr);
        // Returning -1 makes the creation fail, since the control has nowhere to keep items
        // without its list.
        if (!s->list) return -1;
        SetWindowPos(h, nullptr, 0, 0, cs->cx, BoxHeight(s),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        // Released while the list still exists, because the WM_CAPTURECHANGED this causes can run
        // CloseUp, which hides the list and reads its selection.
        if (s->dropped && GetCapture() == h) ReleaseCapture();
        if (IsWindow(s->list)) DestroyWindow(s->list);
        s->list = nullptr;
        return 0;
    case WM_NCDESTROY:
        DetachState<ComboState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_SIZE: {
        // A combo box sized taller is told how far its list may drop; the box keeps its height.
        RECT r;
        GetWindowRect(h, &r);
        const int height = r.bottom - r.top;
        // The SetWindowPos below sends WM_SIZE again; by then the height matches and the recursion
        // ends. Resizing to 150 with a box of 24 sets dropHeight to 150 and returns the window to
        // 24. A size below the box height leaves dropHeight alone.
        if (height != BoxHeight(s) && s->list) {
            if (height > BoxHeight(s)) s->dropHeight = height;
            SetWindowPos(h, nullptr, 0, 0, r.right - r.left, BoxHeight(s),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_PAINT:
        Paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        // An open list asks for all keys, so that Enter and Escape reach OnKey instead of working
        // the dialog's default and cancel buttons.
        return s->dropped ? DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS
                          : DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT: {
        s->font = reinterpret_cast<HFONT>(w);
        // The list gets the same font, which the row height and the box height both depend on; the
        // box is resized to fit below.
        List(s, WM_SETFONT, w, 0);
        RECT r;
        GetWindowRect(h, &r);
        SetWindowPos(h, nullptr, 0, 0, r.right - r.left, BoxHeight(s),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        if (!w) CloseUp(h, s, false);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Leaving the control cancels: the selection from before the drop comes back. The
        // notifications in CloseUp may destroy the window, hence the test that follows.
        CloseUp(h, s, false);
        if (!IsWindow(h)) return 0;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_KILLFOCUS);
        return 0;
    case WM_CAPTURECHANGED:
        // l names the window that gains the capture. When CloseUp itself releases it, dropped is
        // already false and nothing more happens.
        if (s->dropped && reinterpret_cast<HWND>(l) != h) CloseUp(h, s, false);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s->dropped) {
            DroppedStylus(h, s, msg, l);
            return 0;
        }
        if (GetFocus() != h) SetFocus(h);
        if (IsWindow(h)) DropDown(h, s);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // The release of the tap that opened the list comes here too, as the list opens on the
        // press.
        if (s->dropped) DroppedStylus(h, s, msg, l);
        return 0;
    case WM_KEYDOWN:
        OnKey(h, s, static_cast<UINT>(w));
        return 0;
    case WM_CHAR: {
        // Control characters such as Enter, Escape and Backspace are not text to search for; OnKey
        // has already seen their key-down.
        if (w < 0x20) return 0;
        const WCHAR c[2] = {static_cast<WCHAR>(w), 0};
        // The search for an item starting with this character begins after the current selection
        // and wraps round. In Mon, Tue, Wed, Thu, pressing T repeatedly moves between Tue and Thu.
        const int i =
            static_cast<int>(List(s, LB_FINDSTRING, static_cast<WPARAM>(List(s, LB_GETCURSEL)),
                                  reinterpret_cast<LPARAM>(c)));
        if (i >= 0) {
            if (s->dropped)
                List(s, LB_SETCURSEL, static_cast<WPARAM>(i));
            else
                SelectAndNotify(h, s, i);
        }
        return 0;
    }
    case WM_GETTEXT: {
        // w counts the buffer in characters, including the terminator. A size of 0 has no room
        // even for that and would make n below -1.
        if (!w || !l) return 0;
        auto* buf = reinterpret_cast<LPWSTR>(l);
        buf[0] = 0;
        const int sel = static_cast<int>(List(s, LB_GETCURSEL));
        if (sel < 0) return 0;
        const int len = static_cast<int>(List(s, LB_GETTEXTLEN, static_cast<WPARAM>(sel)));
        // LB_GETTEXT takes no size limit, so the text goes into a buffer of full length first and
        // only what fits is copied on. For Monday and a caller's size of 4, n is 3 and the result
        // is Mon.
        std::u16string t(static_cast<std::size_t>(len) + 1, u'\0');
        List(s, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(t.data()));
        const int n = std::min<int>(len, static_cast<int>(w) - 1);
        std::copy_n(t.data(), n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: {
        const int sel = static_cast<int>(List(s, LB_GETCURSEL));
        return sel < 0 ? 0 : List(s, LB_GETTEXTLEN, static_cast<WPARAM>(sel));
    }
    case CB_ADDSTRING:
        // Item messages pass straight to the list, and its result is returned unchanged because
        // LB_ERR and CB_ERR are both -1.
        return List(s, LB_ADDSTRING, w, l);
    case CB_INSERTSTRING:
        return List(s, LB_INSERTSTRING, w, l);
    case CB_DELETESTRING: {
        const LRESULT r = List(s, LB_DELETESTRING, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case CB_RESETCONTENT:
        // Closed before the items go, so that the cancel restores an index that still refers to
        // them.
        CloseUp(h, s, false);
        List(s, LB_RESETCONTENT);
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return List(s, LB_GETCOUNT);
    case CB_GETCURSEL:
        return List(s, LB_GETCURSEL);
    case CB_SETCURSEL: {
        // A selection made by the program repaints the box but sends no CBN_SELCHANGE; that is
        // kept for the user's own choices.
        const LRESULT r = List(s, LB_SETCURSEL, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case CB_GETLBTEXT:
        return List(s, LB_GETTEXT, w, l);
    case CB_GETLBTEXTLEN:
        return List(s, LB_GETTEXTLEN, w, l);
    case CB_FINDSTRING:
        return List(s, LB_FINDSTRING, w, l);
    case CB_FINDSTRINGEXACT:
        return List(s, LB_FINDSTRINGEXACT, w, l);
    case CB_SELECTSTRING: {
        const LRESULT r = List(s, LB_SELECTSTRING, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case CB_GETITEMDATA:
        return List(s, LB_GETITEMDATA, w, l);
    case CB_SETITEMDATA:
        return List(s, LB_SETITEMDATA, w, l);
    case CB_SHOWDROPDOWN:
        if (w)
            DropDown(h, s);
        else
            CloseUp(h, s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        if (auto* r = reinterpret_cast<RECT*>(l)) {
            GetWindowRect(h, r);
            // Reports the box with its full drop height, whether or not the list is open: a box
            // from 100 to 124 with dropHeight 120 gives a bottom of 220.
            r->bottom = r->top + std::max<LONG>(s->dropHeight, r->bottom - r->top);
        }
        return CB_OKAY;
    }
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

// Must run before the first COMBOBOX window is created. The LISTBOX class must be registered by
// then as well, because WM_CREATE makes one.
void RegisterComboBoxClass() {
    RegisterControlClass(WC_COMBOBOX, ComboProc, 0);
}

} // namespace ce::detail
