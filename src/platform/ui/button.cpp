// The BUTTON control: push and default push buttons, check boxes, radio buttons (automatic or
// not) and group boxes; pressed by the stylus or by Space, reported as BN_CLICKED.
#include "platform/internal/ui.h"

#include <algorithm>

namespace ce::detail {
namespace {

// One per window, attached in WM_NCCREATE and detached in WM_NCDESTROY. While the stylus is held,
// tracking stays true and pushed follows whether it is over the button.
struct ButtonState {
    HFONT font = nullptr;
    // Holds 0, 1 or 2. BM_SETCHECK is the one place that changes it, and it enforces which types
    // may hold BST_INDETERMINATE.
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed
    bool tracking = false; // the stylus is down on it
    // Set by Space going down here, so that a key-up counts as a click only when its key-down was
    // seen too.
    bool spaceDown = false;
};

// Read afresh at each use because BM_SETSTYLE can change the type. The masked bits form one
// number, not separate flags, so compare them with == only.
DWORD Type(HWND h) {
    return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsPush(DWORD t) {
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW;
}
bool IsCheck(DWORD t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadio(DWORD t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// A push button shows itself as the default while it has the focus, or while it is the
// dialog's default and no other push button has the focus.
bool ShowsDefault(HWND h) {
    HWND f = GetFocus();
    if (f == h) return true;
    // Only a focused push button under the same parent takes the default look away. Focus in an
    // edit field or check box leaves it with the BS_DEFPUSHBUTTON button.
    if (f && IsWindow(f) && f != h && GetParent(f) == GetParent(h) && IsPushButton(f)) return false;
    return Type(h) == BS_DEFPUSHBUTTON;
}

// A focus change alters what ShowsDefault answers for the siblings although nothing in their own
// state changed, so they must be told to repaint.
void RepaintPushSiblings(HWND h) {
    HWND parent = GetParent(h);
    if (!parent) return;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != h && IsPushButton(c)) InvalidateRect(c, nullptr, TRUE);
}

void SetPushed(HWND h, ButtonState* s, bool pushed) {
    // WM_MOUSEMOVE calls this for each move while tracking, and so does key repeat on Space.
    // Returning early avoids a repaint each time.
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    InvalidateRect(h, nullptr, TRUE);
}

// What a click does: automatic kinds change their own state first.
void Click(HWND h, ButtonState* s) {
    const DWORD t = Type(h);
    // State changes go through BM_SETCHECK, which checks the range and repaints. The three-state
    // kind cycles 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
    if (t == BS_AUTOCHECKBOX)
        SendMessageW(h, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (t == BS_AUTO3STATE)
        SendMessageW(h, BM_SETCHECK, (s->check + 1) % 3, 0);
    else if (t == BS_AUTORADIOBUTTON) {
        // The walk starts after this button and ends when it comes round to it again or finds
        // nothing. Without a parent there is no group, and only this button is set.
        HWND parent = GetParent(h);
        // The other automatic radio buttons of the group go off.
        if (parent)
            for (HWND c = GetNextDlgGroupItem(parent, h, FALSE); c && c != h;
                 c = GetNextDlgGroupItem(parent, c, FALSE))
                if (Type(c) == BS_AUTORADIOBUTTON) SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    }
    // The notification comes last, so a parent that asks for BM_GETCHECK in its handler sees the
    // new state. The window is tested first because the messages sent above may have run other
    // code.
    if (IsWindow(h)) NotifyParent(h, BN_CLICKED);
}

void PaintPush(HWND h, HDC dc, ButtonState* s, const RECT& r, const std::u16string& text,
               DWORD style) {
    const bool enabled = IsWindowEnabled(h);
    const bool def = ShowsDefault(h);
    // The default button gets a frame at least 2 pixels thick, more when Scaled(2) is larger. The
    // text and focus rectangles below are inset by the same amount.
    const int edge = def ? std::max(2, Scaled(2)) : 1;
    COLORREF face = s->pushed ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
    COLORREF fg = s->pushed ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_BTNTEXT);
    // Comes after the pressed colours so that grey text wins for a disabled button, even one set
    // pushed through BM_SETSTATE.
    if (!enabled) fg = GetSysColor(COLOR_GRAYTEXT);
    FillSolid(dc, r, face);
    FrameSolid(dc, r, enabled ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_BTNSHADOW), edge);
    RECT tr = r;
    InflateRect(&tr, -edge - Scaled(2), -edge);
    SetTextColor(dc, fg);
    UINT fmt = DT_CENTER | DT_VCENTER;
    fmt |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, fmt);
    if (GetFocus() == h && !s->pushed) {
        RECT fr = r;
        InflateRect(&fr, -edge - 2, -edge - 2);
        DrawFocus(dc, fr);
    }
}

void PaintMark(HWND h, HDC dc, ButtonState* s, const RECT& r, const std::u16string& text,
               DWORD style) {
    const DWORD t = style & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(h);
    const int fh = FontHeight(s->font);
    // Three quarters of the font height, at least Scaled(13), but never taller than the control.
    // With a font height of 24 and Scaled(13) equal to 13 the mark is 18, or 16 in a control 16
    // high.
    const int box = std::min<int>(r.bottom - r.top, std::max(Scaled(13), fh * 3 / 4));
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    RECT b{0, (r.top + r.bottom - box) / 2, 0, 0};
    b.left = leftText ? r.right - box : r.left;
    b.right = b.left + box;
    b.bottom = b.top + box;
    const COLORREF line = enabled ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_BTNSHADOW);
    const COLORREF inside = s->pushed ? GetSysColor(COLOR_3DLIGHT) : GetSysColor(COLOR_WINDOW);
    if (IsRadio(t)) {
        // The ring is two filled discs: one in the line colour, then one a pixel smaller on each
        // side in the inner colour. The order matters, as the second covers the first.
        DrawDisc(dc, b, line);
        RECT in = b;
        InflateRect(&in, -1, -1);
        DrawDisc(dc, in, inside);
        if (s->check == BST_CHECKED) {
            RECT dot = b;
            // For a box of 16 the inset is 5 on each side, which leaves a dot 6 wide.
            InflateRect(&dot, -box / 4 - 1, -box / 4 - 1);
            DrawDisc(dc, dot, line);
        }
    } else {
        FillSolid(dc, b, inside);
        FrameSolid(dc, b, line);
        if (s->check == BST_CHECKED) {
            RECT m = b;
            InflateRect(&m, -1, -1);
            DrawCheckMark(dc, m, line);
        } else if (s->check == BST_INDETERMINATE) {
            RECT m = b;
            // For a box of 16 the inset is 4 on each side, giving a filled square 8 wide for the
            // third state.
            InflateRect(&m, -box / 4, -box / 4);
            FillSolid(dc, m, GetSysColor(COLOR_BTNSHADOW));
        }
    }
    const int gap = Scaled(5);
    RECT tr = r;
    if (leftText)
        tr.right = b.left - gap;
    else
        tr.left = b.right + gap;
    SetTextColor(dc, enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    UINT fmt = DT_LEFT | DT_VCENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    // DT_CALCRECT only measures and draws nothing. It works on a copy because it rewrites the
    // rectangle, and tr is still needed whole for the real drawing.
    RECT calc = tr;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc, fmt | DT_CALCRECT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, fmt);
    if (GetFocus() == h && !text.empty()) {
        const int th = calc.bottom - calc.top;
        // The focus rectangle is centred by hand to match DT_VCENTER, one pixel outside the text.
        // In a control 20 high with text 12 high it runs from 3 to 17.
        RECT fr{tr.left - 1, (r.top + r.bottom - th) / 2 - 1, std::min(tr.right, calc.right) + 1,
                0};
        fr.bottom = fr.top + th + 2;
        DrawFocus(dc, fr);
    }
}

void PaintGroup(HWND h, HDC dc, ButtonState* s, const RECT& r, const std::u16string& text) {
    const int fh = FontHeight(s->font);
    // The frame starts half a line down so that its top edge passes behind the middle of the
    // caption: with a font height of 16 it starts 8 below the top.
    RECT frame{r.left, r.top + fh / 2, r.right, r.bottom};
    FrameSolid(dc, frame, GetSysColor(COLOR_BTNSHADOW));
    if (text.empty()) return;
    RECT tr{r.left + Scaled(6), r.top, r.right - Scaled(6), r.top + fh};
    RECT calc = tr;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc,
              DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    // The measured caption, widened a little on both sides, is filled with the parent's brush to
    // cut a gap in the frame line. This must come after the frame and before the text.
    calc.left -= Scaled(2);
    calc.right = std::min(calc.right + Scaled(2), tr.right);
    HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
    if (bg) FillRect(dc, &calc, bg);
    SetTextColor(dc, IsWindowEnabled(h) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_LEFT | DT_SINGLELINE);
}

void Paint(HWND h, ButtonState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
    const DWORD t = style & BS_TYPEMASK;
    HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORBTN);
    // WM_ERASEBKGND paints nothing, so the background is filled here before the rest is drawn.
    if (bg) FillRect(dc, &r, bg);
    HGDIOBJ old = SelectObject(dc, ControlFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    const std::u16string text = WindowText(h);
    if (IsPush(t))
        PaintPush(h, dc, s, r, text, style);
    else if (t == BS_GROUPBOX)
        PaintGroup(h, dc, s, r, text);
    else
        PaintMark(h, dc, s, r, text, style);
    // The earlier font goes back before EndPaint, so the dc is not returned with the control's
    // font still selected.
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    ButtonState* s = StateOf<ButtonState>(h);
    switch (msg) {
    case WM_NCCREATE:
        // s was fetched before this call attached the state, so this case must not use it.
        AttachState<ButtonState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_NCDESTROY:
        DetachState<ButtonState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_PAINT:
        Paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done. Paint fills the background itself, which avoids a flash
        // between the two steps.
        return 1;
    case WM_GETDLGCODE: {
        const DWORD t = Type(h);
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (IsCheck(t)) return DLGC_BUTTON;
        // These two codes tell the dialog code which push button is the default and which could
        // become it.
        return DLGC_BUTTON | (t == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    case WM_SETTEXT: {
        // The default procedure stores the text first; Paint then reads it back through
        // WindowText.
        const LRESULT r = DefWindowProcW(h, msg, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        // Only the handle is kept. Nothing here deletes the font, so it must outlive its use by
        // the control.
        s->font = reinterpret_cast<HFONT>(w);
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_GETCHECK:
        return IsCheck(Type(h)) || IsRadio(Type(h)) ? s->check : 0;
    case BM_SETCHECK: {
        const DWORD t = Type(h);
        if (!IsCheck(t) && !IsRadio(t)) return 0;
        UINT v = static_cast<UINT>(w);
        // A value above 2 becomes checked for all types, and 2 itself becomes checked unless the
        // type has three states.
        if (v > BST_INDETERMINATE ||
            (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE))
            v = v ? BST_CHECKED : BST_UNCHECKED;
        if (v != s->check) {
            s->check = v;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    case BM_GETSTATE:
        return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(h, s, w != 0);
        return 0;
    case BM_SETSTYLE: {
        const DWORD old = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
        // Only the type bits are replaced, so visibility, BS_NOTIFY and the other style bits
        // survive a switch between default and plain push button.
        SetWindowLongW(h, GWL_STYLE, static_cast<LONG>((old & ~BS_TYPEMASK) | (w & BS_TYPEMASK)));
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(h)) Click(h, s);
        return 0;
    case WM_LBUTTONDOWN:
    // A quick second tap arrives as a double click; handling it as a press keeps it from being
    // lost.
    case WM_LBUTTONDBLCLK:
        if (Type(h) == BS_GROUPBOX) return 0;
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs other windows' focus handlers, which may destroy this one. The state would
        // then be gone, so s must not be touched.
        if (!IsWindow(h)) return 0;
        // With the capture, the moves and the release reach this window even when the stylus has
        // left it.
        SetCapture(h);
        s->tracking = true;
        SetPushed(h, s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) {
            RECT r;
            GetClientRect(h, &r);
            SetPushed(h, s, PtInRect(&r, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}));
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking) return 0;
        // Cleared before ReleaseCapture, because the WM_CAPTURECHANGED that follows would
        // otherwise take the release for a cancelled press.
        s->tracking = false;
        // Must be read before SetPushed clears it. It tells whether the stylus was over the button
        // at the last move, and a release outside makes no click.
        const bool inside = s->pushed;
        SetPushed(h, s, false);
        if (GetCapture() == h) ReleaseCapture();
        if (inside && IsWindow(h)) Click(h, s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture in mid-press: the button springs back and no click is
        // reported.
        if (s->tracking) {
            s->tracking = false;
            SetPushed(h, s, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (w == VK_SPACE && Type(h) != BS_GROUPBOX) {
            s->spaceDown = true;
            SetPushed(h, s, true);
            return 0;
        }
        return DefWindowProcW(h, msg, w, l);
    case WM_KEYUP:
        if (w == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            SetPushed(h, s, false);
            Click(h, s);
            return 0;
        }
        return DefWindowProcW(h, msg, w, l);
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        if (IsPush(Type(h))) RepaintPushSiblings(h);
        if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Forgetting the key here means that a Space released after the focus has gone and come
        // back does not click.
        s->spaceDown = false;
        SetPushed(h, s, false);
        InvalidateRect(h, nullptr, TRUE);
        if (IsPush(Type(h))) RepaintPushSiblings(h);
        if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

// Must run before the first BUTTON window is created, since creation looks the class up by name.
void RegisterButtonClass() {
    RegisterControlClass(WC_BUTTON, ButtonProc, CS_PARENTDC);
}

} // namespace ce::detail
