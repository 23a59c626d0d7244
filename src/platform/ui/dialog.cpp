// The dialog manager: dialogs from templates in dialog units, the default dialog procedure,
// modal loops, keyboard navigation (IsDialogMessageW) and the dialog-item helpers.
#include "platform/internal/device_state.h"
#include "platform/internal/ui.h"
#include "platform/internal/wm.h"
#include "platform/kernel.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

namespace ce {
namespace detail {
namespace {

// Builds dialogs, runs them and routes their messages. CreateDialogFromTemplate makes a hidden
// window, records a DialogInfo for it, adds the controls and sends WM_INITDIALOG; RunModalDialog
// then shows a modal one and pumps messages through IsDialogMessageW until EndDialog marks its
// frame. DefDlgProcW offers a message to the dialog procedure first and passes what that leaves to
// DialogDefault. The records sit in one shared map and go at WM_NCDESTROY, so a pointer from Info
// has to be fetched again after any call that can run the dialog procedure.
struct DialogInfo {
    bool modal = false;
    bool ended = false; // EndDialog before the modal loop began (in WM_INITDIALOG)
    INT_PTR result = IDCANCEL;
    // May be a font made for this dialog or the stock system font; ownFont tells which, and so
    // whether WM_NCDESTROY deletes it.
    HFONT font = nullptr;
    bool ownFont = false;
    // Pixel size of the font's average character: 4 horizontal dialog units span base.cx and 8
    // vertical ones span base.cy.
    SIZE base{8, 16};
    int defId = 0; // set by DM_SETDEFID; 0 = the template's default push button
    // A plain handle that may outlive its control, so it is tested with IsWindow before use.
    HWND initialFocus = nullptr;
    // Set when WM_INITDIALOG returns nonzero for a dialog that is not a child.
    bool wantsInitialFocus = false;
};

// A modal loop running for a dialog; EndDialog reaches it even after the window is gone.
struct ModalFrame {
    HWND dialog;
    bool ended = false;
    // Stays IDCANCEL when the window is destroyed without a call to EndDialog.
    INT_PTR result = IDCANCEL;
};

struct DialogState {
    std::unordered_map<HWND, DialogInfo> dialogs;
    // Points at locals of the RunModalDialog calls in progress, so a frame has to leave the list
    // before its call returns.
    std::vector<ModalFrame*> frames;
};

DialogState& DS() {
    static DialogState s;
    return s;
}

// The pointer survives the adding of other dialogs, since the map keeps its elements in place, but
// it dangles once this dialog's entry is erased.
DialogInfo* Info(HWND h) {
    auto it = DS().dialogs.find(h);
    return it == DS().dialogs.end() ? nullptr : &it->second;
}

// Gives null for a modal dialog still being created, because RunModalDialog adds the frame later.
// EndDialog relies on that difference.
ModalFrame* FrameOf(HWND h) {
    for (ModalFrame* f : DS().frames)
        if (f->dialog == h) return f;
    return nullptr;
}

// Real class names pass through unchanged. An atom without a case gives null, which the template
// code treats as a control that could not be created.
LPCWSTR ClassForAtom(LPCWSTR cls) {
    if (!cls || !IS_INTRESOURCE(cls)) return cls;
    switch (reinterpret_cast<std::uintptr_t>(cls)) {
    case 0x0080:
        return WC_BUTTON;
    case 0x0081:
        return WC_EDIT;
    case 0x0082:
        return WC_STATIC;
    case 0x0083:
        return WC_LISTBOX;
    case 0x0085:
        return WC_COMBOBOX;
    default:
        return nullptr;
    }
}

// With a message, the control can answer for that very key; without one, it is asked about its
// general behaviour.
LRESULT DlgCode(HWND h, const MSG* m = nullptr) {
    return SendMessageW(h, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m));
}

// A control takes part in navigation by its own styles, as the dialog manager has it: a modal
// dialog is still hidden when its first control is chosen for the focus.
bool Usable(HWND h) {
    // One masked comparison checks that the visible bit is set and the disabled bit clear, without
    // looking at the parents.
    return (GetWindowLongW(h, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

bool IsControlParent(HWND h) {
    return (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
}

// The dialog's controls in tab order, child dialogs (WS_EX_CONTROLPARENT) entered.
void CollectControls(HWND parent, std::vector<HWND>& out, int depth = 0) {
    // Child dialogs nested more than eight deep are left out, which bounds the recursion.
    if (depth > 8) return;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsControlParent(c)) {
            // A child dialog stands for its contents and isn't listed itself. While it is hidden
            // its controls are left out, so Tab can't land on a page that isn't shown.
            if (IsWindowVisible(c)) CollectControls(c, out, depth + 1);
        } else {
            out.push_back(c);
        }
    }
}

// The control itself when it is one of the dialog's, else its ancestor that is.
HWND ControlOf(HWND dlg, HWND h) {
    while (h && h != dlg) {
        if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) return nullptr;
        HWND p = GetParent(h);
        // The edit field inside a combo box shows the climb: its parent, the combo box, is no
        // control parent, so the loop moves up to the combo box, whose parent is the dialog, and
        // returns that.
        if (p == dlg || (p && IsControlParent(p) && IsChild(dlg, p))) return h;
        h = p;
    }
    return nullptr;
}

HWND CheckedRadioInGroup(HWND dlg, HWND radio) {
    HWND c = radio;
    // The walk normally ends on coming back to the start. If the start itself can't be used, the
    // group search may pass over it for ever, and the count stops that.
    for (int n = 0; n < 256; ++n) {
        if (Usable(c) && (DlgCode(c) & DLGC_RADIOBUTTON) &&
            SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return c;
        c = GetNextDlgGroupItem(dlg, c, FALSE);
        if (!c || c == radio) break;
    }
    // With nothing checked in the group, the radio button first reached keeps the focus.
    return radio;
}

void MoveFocus(HWND h) {
    if (!h) return;
    // An edit field gets its whole text selected before it takes the focus, so typing replaces the
    // old contents.
    if (DlgCode(h) & DLGC_HASSETSEL) SendMessageW(h, EM_SETSEL, 0, -1);
    SetFocus(h);
}

SIZE MeasureBase(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(font));
    static constexpr WCHAR kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz{0, 0};
    GetTextExtentPoint32W(dc, kAlphabet, 52, &sz);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Averages the width over 52 letters, rounded to nearest: a total of 390 gives 390 / 26 = 15,
    // then (15 + 1) / 2 = 8. The lower limit of 1 keeps a failed measurement from shrinking the
    // whole layout to nothing.
    return {std::max<LONG>(1, (sz.cx / 26 + 1) / 2), std::max<LONG>(1, tm.tmHeight)};
}

// With a base of 8 by 16, the units (10, 10, 50, 14) become the rectangle 20, 20, 120, 48. The
// size is converted apart from the position, so controls of equal size in units stay equal in
// pixels wherever they stand.
RECT ToPixels(SIZE base, int x, int y, int cx, int cy) {
    const int l = MulDiv(x, base.cx, 4), t = MulDiv(y, base.cy, 8);
    return {l, t, l + MulDiv(cx, base.cx, 4), t + MulDiv(cy, base.cy, 8)};
}

// Keeps a top-level dialog inside the work area (its top-left corner when it is too big).
void KeepOnScreen(RECT& r) {
    const RECT wa = WorkArea();
    // Right and bottom come first so that left and top have the last word. With a work area of 0
    // to 800, a dialog from 100 to 1000 moves to -100 to 800 and then to 0 to 900.
    if (r.right > wa.right) OffsetRect(&r, wa.right - r.right, 0);
    if (r.bottom > wa.bottom) OffsetRect(&r, 0, wa.bottom - r.bottom);
    if (r.left < wa.left) OffsetRect(&r, wa.left - r.left, 0);
    if (r.top < wa.top) OffsetRect(&r, 0, wa.top - r.top);
}

void ResetDialogs() {
    DS().dialogs.clear();
    DS().frames.clear();
}

LRESULT DialogDefault(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // May be null, since CreateWindowExW sends messages before the record is made; the cases below
    // have to allow for that.
    DialogInfo* info = Info(h);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(w);
        // The dialog asks itself for its brush, so a dialog procedure that answers WM_CTLCOLORDLG
        // also decides the background. Returning 1 reports the background as erased.
        auto br = reinterpret_cast<HBRUSH>(
            SendMessageW(h, WM_CTLCOLORDLG, w, reinterpret_cast<LPARAM>(h)));
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, br ? br : GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX:
        SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
        // A shared system brush, which the receiver must not delete.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(h, IDCANCEL);
        // A disabled Cancel button blocks closing as well. Without such a button the command still
        // goes out, with a null control handle.
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        // Posted, not sent, so the close message is finished before the command can end the
        // dialog.
        PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE) {
            HWND f = Wnd(h)->lastFocus;
            // The remembered control may have been destroyed, moved elsewhere, hidden or disabled
            // since. The first tab stop takes its place then, and failing that the dialog itself.
            if (!IsWindow(f) || !IsChild(h, f) || !Usable(f))
                f = GetNextDlgTabItem(h, nullptr, FALSE);
            SetFocus(f ? f : h);
        }
        return 0;
    case WM_SETFOCUS: {
        // The dialog window passes the focus on to its first tab stop and keeps it when there is
        // none.
        HWND f = GetNextDlgTabItem(h, nullptr, FALSE);
        if (f) SetFocus(f);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target =
            LOWORD(l) ? reinterpret_cast<HWND>(w) : GetNextDlgTabItem(h, GetFocus(), w != 0);
        if (target && (IsChild(h, target))) MoveFocus(target);
        return 0;
    }
    case DM_GETDEFID: {
        // An id set by DM_SETDEFID wins over the search. The high word marks a real answer, so a
        // return of 0 means that no default was found.
        if (info && info->defId) return MAKELONG(static_cast<WORD>(info->defId), DC_HASDEFID);
        std::vector<HWND> all;
        CollectControls(h, all);
        for (HWND c : all)
            if (DlgCode(c) & DLGC_DEFPUSHBUTTON)
                return MAKELONG(static_cast<WORD>(GetDlgCtrlID(c)), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        // Has to be read before defId changes, or the query would give the new id and the old
        // button would keep its default look.
        const int old = DefaultId(h);
        if (info) info->defId = static_cast<int>(w);
        // The old button is made plain before the new one is made default, so setting the same id
        // again still ends with the default style.
        if (HWND o = GetDlgItem(h, old); o && IsPushButton(o))
            SendMessageW(o, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND n = GetDlgItem(h, static_cast<int>(w)); n && IsPushButton(n))
            SendMessageW(n, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info ? info->font : nullptr);
    case WM_NCDESTROY:
        if (info) {
            // A font shared with the system must survive the dialog. After the erase below, info
            // no longer points at anything.
            if (info->ownFont && info->font) DeleteObject(info->font);
            DS().dialogs.erase(h);
        }
        return DefWindowProcW(h, msg, w, l);
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

HFONT DialogFont(HWND h) {
    DialogInfo* info = Info(h);
    // A window without a dialog record gets the system font, so CreateChild can be given any
    // parent.
    return info ? info->font : ControlFont(nullptr);
}

bool IsPushButton(HWND h) {
    return (DlgCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Asks by message, so the dialog procedure can answer in place of the default handling. IDOK is
// assumed when no default is reported.
int DefaultId(HWND dlg) {
    const LRESULT r = SendMessageW(dlg, DM_GETDEFID, 0, 0);
    return HIWORD(r) == DC_HASDEFID ? static_cast<int>(LOWORD(r)) : IDOK;
}

// Returns null when the template is refused, a control fails or the dialog is destroyed on the
// way. A modal dialog comes back hidden and waits for RunModalDialog. Until the record exists this
// function must delete a font it made; from then on WM_NCDESTROY does.
HWND CreateDialogFromTemplate(HINSTANCE inst, const DLGTEMPLATE* t, HWND owner, DLGPROC proc,
                              LPARAM param, bool modal) {
    if (!t || (t->cdit && !t->items)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    OnDeviceStop(ResetDialogs);
    HFONT font = nullptr;
    bool ownFont = false;
    if ((t->style & DS_SETFONT) && t->typeface && t->typeface[0]) {
        LOGFONTW lf{};
        // The negative sign asks for character height instead of cell height. At 96 dpi 9 points
        // give -12, and a missing size counts as 8 points and gives -11.
        lf.lfHeight =
            -MulDiv(t->pointSize ? t->pointSize : 8, GetDeviceCaps(nullptr, LOGPIXELSY), 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // Stops one short of the array, so a long name is cut and the zero already in the last
        // place ends it.
        for (int i = 0; i < LF_FACESIZE - 1 && t->typeface[i]; ++i)
            lf.lfFaceName[i] = t->typeface[i];
        font = CreateFontIndirectW(&lf);
        ownFont = font != nullptr;
    }
    if (!font) font = ControlFont(nullptr);
    // Measured with the font the controls will use, so the layout grows and shrinks with their
    // text.
    const SIZE base = MeasureBase(font);

    // Kept hidden so that the user doesn't watch the controls being added. The template's own
    // style is tested for WS_VISIBLE later, because the bit is lost here.
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD ex = t->dwExtendedStyle;
    const bool child = (style & WS_CHILD) != 0;
    // Lets CollectControls enter this dialog when it sits inside another, so that Tab runs through
    // both.
    if (style & DS_CONTROL) ex |= WS_EX_CONTROLPARENT;
    // Must come before AdjustWindowRectEx, which needs the final style to leave room for the
    // frame.
    if ((style & DS_MODALFRAME) && !(style & (WS_BORDER | WS_DLGFRAME))) style |= WS_DLGFRAME;
    if (child && !owner) {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (ownFont) DeleteObject(font);
        return nullptr;
    }
    RECT r = ToPixels(base, t->x, t->y, t->cx, t->cy);
    // The template measures the client area, so the rectangle is widened here to hold the border
    // and caption.
    AdjustWindowRectEx(&r, style, FALSE, ex);
    if (!child) {
        // Taken before the position changes, because moving left and top alone would alter the
        // size; right and bottom are rebuilt from these below.
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (style & DS_CENTER) {
            const RECT wa = WorkArea();
            r.left = wa.left + (wa.right - wa.left - w) / 2;
            r.top = wa.top + (wa.bottom - wa.top - h) / 2;
        } else if (!(style & DS_ABSALIGN) && owner) {
            // Without DS_ABSALIGN the template position counts from the top-left corner of the
            // owner's client area.
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            OffsetRect(&r, o.x, o.y);
        }
        r.right = r.left + w;
        r.bottom = r.top + h;
        KeepOnScreen(r);
    }
    HWND dlg = CreateWindowExW(ex, WC_DIALOG, t->caption ? t->caption : u"", style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, owner, nullptr, inst, nullptr);
    if (!dlg) {
        // There is no record yet that would let WM_NCDESTROY free the font.
        if (ownFont) DeleteObject(font);
        return nullptr;
    }
    // The record and the dialog procedure go in before the controls are made, since those can
    // already send messages to the dialog. The messages of CreateWindowExW itself came too early
    // for both.
    DialogInfo& info = DS().dialogs[dlg];
    info.modal = modal;
    info.font = font;
    info.ownFont = ownFont;
    info.base = base;
    SetWindowLongPtrW(dlg, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (t->style & DS_SETFONT) SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // Creating a control can run the dialog procedure, which may destroy the dialog, so the window
    // is tested on each round.
    for (WORD i = 0; i < t->cdit && IsWindow(dlg); ++i) {
        const DLGITEMTEMPLATE& it = t->items[i];
        const RECT cr = ToPixels(base, it.x, it.y, it.cx, it.cy);
        LPCWSTR cls = ClassForAtom(it.windowClass);
        // WS_POPUP is taken out because it can't be combined with WS_CHILD. For a child window the
        // menu argument carries the control id.
        HWND c = cls ? CreateWindowExW(it.dwExtendedStyle | 0, cls, it.title,
                                       (it.style | WS_CHILD | WS_VISIBLE) & ~WS_POPUP, cr.left,
                                       cr.top, cr.right - cr.left, cr.bottom - cr.top, dlg,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), inst,
                                       nullptr)
                     : nullptr;
        // One failed control takes the whole dialog down unless DS_NOFAILCREATE is set. The error
        // code is set after DestroyWindow, which could otherwise overwrite it.
        if (!c) {
            if (t->style & DS_NOFAILCREATE) continue;
            if (IsWindow(dlg)) DestroyWindow(dlg);
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (!IsWindow(dlg)) return nullptr;
    // Works although the dialog is still hidden, because Usable reads the control's own style
    // bits.
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    // The answer arrives unchanged because DefDlgProcW returns the procedure's value directly for
    // this message.
    const INT_PTR focus = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg)) return nullptr;
    // Looked up afresh, since the reference taken above can't be trusted to outlive the messages
    // sent in between.
    if (DialogInfo* di = Info(dlg)) {
        // The dialog procedure may have moved the focus itself (and returned FALSE).
        di->wantsInitialFocus = focus != 0 && !child;
        di->initialFocus = first;
    }
    if (!modal && (t->style & WS_VISIBLE)) {
        // A child dialog is shown without being activated, which leaves the active window alone.
        ShowWindow(dlg, child ? SW_SHOWNA : SW_SHOW);
        if (DialogInfo* di = Info(dlg); di && di->wantsInitialFocus && IsWindow(di->initialFocus))
            MoveFocus(di->initialFocus);
    }
    return dlg;
}

// Returns the value given to EndDialog, or IDCANCEL when the window vanished or the program is
// quitting. The filter, if given, sees each message first and returns true to swallow it.
INT_PTR RunModalDialog(HWND dlg, HWND owner, bool (*filter)(HWND, MSG&)) {
    ModalFrame frame{dlg};
    // EndDialog called during WM_INITDIALOG found no frame and left its result in the record. It
    // is taken over here, and the dialog is then not shown at all.
    if (DialogInfo* di = Info(dlg); di && di->ended) {
        frame.ended = true;
        frame.result = di->result;
    }
    DS().frames.push_back(&frame);
    // Input is blocked on the whole top-level window, even when the owner passed in is a control
    // within it.
    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    // An owner that was disabled beforehand, say by an outer modal dialog, must stay disabled
    // afterwards.
    const bool reenable = ownerTop && IsWindowEnabled(ownerTop);
    if (reenable) EnableWindow(ownerTop, FALSE);
    if (!frame.ended && IsWindow(dlg)) {
        ShowWindow(dlg, SW_SHOW);
        // Fetched after ShowWindow, whose messages may have led the dialog procedure to destroy
        // the dialog.
        DialogInfo* di = Info(dlg);
        if (di && di->wantsInitialFocus && IsWindow(di->initialFocus) &&
            IsChild(dlg, di->initialFocus))
            MoveFocus(di->initialFocus);
        else if (!GetFocus() || (GetFocus() != dlg && !IsChild(dlg, GetFocus())))
            SetFocus(dlg);
    }
    // Covers both ways out: EndDialog setting the flag, and the window being destroyed directly.
    while (!frame.ended && IsWindow(dlg)) {
        MSG m;
        // No window is given, so messages for the thread's other windows come through here too and
        // those keep painting.
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            // The outer loop must see the quit request too.
            PostQuitMessage(static_cast<int>(m.wParam));
            frame.result = IDCANCEL;
            break;
        }
        if (filter && filter(dlg, m)) continue;
        // FALSE means that the message belongs to some window outside the dialog; TRUE means that
        // it has already been dealt with and must not be dispatched twice.
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    DS().frames.erase(std::find(DS().frames.begin(), DS().frames.end(), &frame));
    // The owner comes back before the dialog goes, so that activation returns to it.
    if (reenable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return frame.result;
}

// Makes an empty dialog of zero client size from a blank template. It is marked modal, so it stays
// hidden until RunModalDialog shows it; DS_ABSALIGN keeps the owner's position out of its
// coordinates.
HWND CreatePlainDialog(HWND owner, DWORD style, DWORD exStyle, LPCWSTR caption, DLGPROC proc,
                       LPARAM param) {
    DLGTEMPLATE t{};
    t.style = (style & ~WS_VISIBLE) | DS_ABSALIGN;
    t.dwExtendedStyle = exStyle;
    t.caption = caption;
    return CreateDialogFromTemplate(nullptr, &t, owner, proc, param, true);
}

// Takes r in pixels, not dialog units, and gives the control the parent dialog's font.
HWND CreateChild(HWND parent, LPCWSTR cls, LPCWSTR text, DWORD style, const RECT& r, int id,
                 DWORD exStyle) {
    HWND c = CreateWindowExW(exStyle, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont(parent)), FALSE);
    return c;
}

void RegisterDialogClass() {
    // The extra bytes hold the DWL_DLGPROC and DWL_MSGRESULT slots that DefDlgProcW reads. The
    // class has to be registered before the first dialog is created.
    RegisterControlClass(WC_DIALOG, DefDlgProcW, 0, DLGWINDOWEXTRA);
}

} // namespace detail

using detail::DlgCode;
using detail::Info;

BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL, DWORD) {
    if (!r) return FALSE;
    // WS_CAPTION consists of two bits, so the whole mask is compared; one bit alone means just a
    // border. With a caption 20 high, 0, 0, 100, 50 becomes -1, -21, 101, 51.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        InflateRect(r, 1, 1);
        r->top -= detail::CaptionHeight();
    } else if (style & (WS_BORDER | WS_DLGFRAME)) {
        InflateRect(r, 1, 1);
    }
    return TRUE;
}

LRESULT DefDlgProcW(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWL_DLGPROC));
    const INT_PTR r = proc ? proc(h, msg, w, l) : 0;
    // The procedure may have destroyed the window, which leaves nothing to read a result from or
    // to pass on.
    if (!IsWindow(h)) return r;
    if (r) {
        // For these messages the procedure's return value is itself the answer, such as a brush.
        // For the others nonzero just says "handled", and the answer is what the procedure stored
        // in DWL_MSGRESULT.
        switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG:
            return r;
        default:
            return GetWindowLongPtrW(h, DWL_MSGRESULT);
        }
    }
    return detail::DialogDefault(h, msg, w, l);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW t, HWND owner, DLGPROC proc,
                                LPARAM param) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // A modal child makes no sense here: disabling the owner's top-level window would shut off the
    // dialog inside it as well.
    if (t && (t->style & WS_CHILD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HWND dlg = detail::CreateDialogFromTemplate(inst, t, owner, proc, param, true);
    // -1 stands for a dialog that could not be created, including one whose procedure destroyed it
    // during setup.
    if (!dlg) return -1;
    return detail::RunModalDialog(dlg, owner);
}

INT_PTR DialogBoxParamW(HINSTANCE inst, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    HRSRC res = FindResourceW(inst, name, RT_DIALOG);
    if (!res) return -1;
    // The resource data is read in place as a DLGTEMPLATE. A null pointer is let through here and
    // refused by CreateDialogFromTemplate.
    auto* t = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(inst, res)));
    return DialogBoxIndirectParamW(inst, t, owner, proc, param);
}

HWND CreateDialogIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW t, HWND owner, DLGPROC proc,
                                LPARAM param) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The call returns at once, so the caller's own message loop has to use IsDialogMessageW if
    // the keyboard is to work.
    return detail::CreateDialogFromTemplate(inst, t, owner, proc, param, false);
}

HWND CreateDialogParamW(HINSTANCE inst, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    HRSRC res = FindResourceW(inst, name, RT_DIALOG);
    if (!res) return nullptr;
    auto* t = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(inst, res)));
    return CreateDialogIndirectParamW(inst, t, owner, proc, param);
}

BOOL EndDialog(HWND dlg, INT_PTR result) {
    if (!IsWindow(dlg)) return FALSE;
    // Just marks the frame. RunModalDialog destroys the window once the current message is done,
    // so the dialog procedure may go on using it after this call.
    if (detail::ModalFrame* f = detail::FrameOf(dlg)) {
        f->ended = true;
        f->result = result;
        // Wake the loop even when nothing else is queued.
        PostMessageW(dlg, WM_NULL, 0, 0);
        return TRUE;
    }
    // A modal dialog without a frame is still being set up, so the result is parked in the record
    // for RunModalDialog to collect.
    if (detail::DialogInfo* info = Info(dlg); info && info->modal) {
        info->ended = true;
        info->result = result;
        return TRUE;
    }
    // A modeless dialog is hidden but not destroyed; that is left to its creator.
    ShowWindow(dlg, SW_HIDE);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    if (!IsWindow(dlg)) return nullptr;
    std::vector<HWND> all;
    detail::CollectControls(dlg, all);
    std::vector<HWND> stops;
    for (HWND c : all)
        if (detail::Usable(c) && (GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP)) stops.push_back(c);
    if (stops.empty()) return nullptr;
    ctl = ctl ? detail::ControlOf(dlg, ctl) : nullptr;
    auto at = std::find(all.begin(), all.end(), ctl);
    // Without a starting control, or with one outside the dialog, the search begins at the first
    // stop, or at the last when going backwards.
    if (at == all.end()) return previous ? stops.back() : stops.front();
    // From the control's place in the full order, the next (or previous) stop, wrapping.
    const long n = static_cast<long>(all.size()), start = at - all.begin();
    for (long k = 1; k <= n; ++k) {
        // Adding n keeps the index positive: with five controls, one step back from 0 gives -1 and
        // then 4, one step on from 4 gives 0. At k = n the starting control itself is tried.
        const long i = ((previous ? start - k : start + k) % n + n) % n;
        HWND c = all[static_cast<std::size_t>(i)];
        if (detail::Usable(c) && (GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP)) return c;
    }
    return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    if (!IsWindow(dlg)) return nullptr;
    std::vector<HWND> all;
    detail::CollectControls(dlg, all);
    ctl = ctl ? detail::ControlOf(dlg, ctl) : nullptr;
    auto at = std::find(all.begin(), all.end(), ctl);
    if (at == all.end()) return nullptr;
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    const long pos = at - all.begin();
    long first = pos;
    // Without any WS_GROUP before the control, the group reaches back to the first control of the
    // dialog.
    while (first > 0 &&
           !(GetWindowLongW(all[static_cast<std::size_t>(first)], GWL_STYLE) & WS_GROUP))
        --first;
    long last = pos;
    while (last + 1 < static_cast<long>(all.size()) &&
           !(GetWindowLongW(all[static_cast<std::size_t>(last + 1)], GWL_STYLE) & WS_GROUP))
        ++last;
    const long n = last - first + 1;
    for (long k = 1; k <= n; ++k) {
        // Wraps inside the group: with members 2 to 5, a step on from 5 gives 2 + 4 % 4 = 2, and a
        // step back from 2 gives 5.
        const long i = first + (((pos - first) + (previous ? -k : k)) % n + n) % n;
        HWND c = all[static_cast<std::size_t>(i)];
        if (detail::Usable(c)) return c;
    }
    return ctl;
}

// Returns TRUE when the message was for the dialog or something in it, and has then either acted
// on the key or dispatched the message itself.
BOOL IsDialogMessageW(HWND dlg, LPMSG m) {
    if (!m || !IsWindow(dlg) || !m->hwnd || (m->hwnd != dlg && !IsChild(dlg, m->hwnd)))
        return FALSE;
    if (m->message == WM_KEYDOWN) {
        const UINT vk = static_cast<UINT>(m->wParam);
        // The window receiving the key says which keys it wants. A break in the cases below leaves
        // the switch and has the key dispatched to that window.
        const LRESULT code = DlgCode(m->hwnd, m);
        const bool all = (code & DLGC_WANTALLKEYS) != 0;
        switch (vk) {
        case VK_TAB:
            if (all || (code & DLGC_WANTTAB) || GetKeyState(VK_CONTROL) < 0) break;
            {
                HWND next = GetNextDlgTabItem(dlg, GetFocus(), GetKeyState(VK_SHIFT) < 0);
                // Tabbing into a radio group lands on its checked button, not on whichever one
                // comes first.
                if (next && (DlgCode(next) & DLGC_RADIOBUTTON))
                    next = detail::CheckedRadioInGroup(dlg, next);
                detail::MoveFocus(next);
            }
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (all || (code & DLGC_WANTARROWS)) break;
            {
                HWND focus = GetFocus();
                HWND next = GetNextDlgGroupItem(dlg, focus, vk == VK_LEFT || vk == VK_UP);
                // In a group with one usable control the search returns to the start, and nothing
                // should be clicked then.
                if (next && next != focus) {
                    detail::MoveFocus(next);
                    if (DlgCode(next) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
                }
            }
            return TRUE;
        case VK_RETURN: {
            if (all) break;
            HWND focus = GetFocus();
            int id = 0;
            HWND ctl = nullptr;
            // A focused push button takes Enter ahead of the default button. Any other control
            // hands it to the default id, and the command goes out even if no control has that id.
            if (focus && IsChild(dlg, focus) && detail::IsPushButton(focus)) {
                ctl = focus;
                id = GetDlgCtrlID(focus);
            } else {
                id = detail::DefaultId(dlg);
                ctl = GetDlgItem(dlg, id);
            }
            // Enter is used up with a beep, so it can't get round a disabled button.
            if (ctl && !IsWindowEnabled(ctl)) {
                MessageBeep(0);
                return TRUE;
            }
            // A button inside a child dialog (a property page) reports to its own dialog.
            HWND target = ctl == focus && ctl ? GetParent(ctl) : dlg;
            SendMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(ctl));
            return TRUE;
        }
        case VK_ESCAPE: {
            if (all) break;
            HWND ctl = GetDlgItem(dlg, IDCANCEL);
            // As with WM_CLOSE, a disabled Cancel button stops Escape. If there is none, IDCANCEL
            // is still sent.
            if (ctl && !IsWindowEnabled(ctl)) return TRUE;
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(ctl));
            return TRUE;
        }
        default:
            break;
        }
    }
    if (m->message == WM_CHAR) {
        const WPARAM ch = m->wParam;
        const LRESULT code = DlgCode(m->hwnd, m);
        // Tab, Enter and Escape as characters are dropped unless the control asked for all keys or
        // for characters.
        if ((ch == 0x09 || ch == 0x0D || ch == 0x1B) &&
            !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS)))
            return TRUE;
    }
    TranslateMessage(m);
    DispatchMessageW(m);
    return TRUE;
}

HWND GetDlgItem(HWND dlg, int id) {
    if (!IsWindow(dlg)) return nullptr;
    // Looks at direct children alone, and the first one in window order wins if an id occurs
    // twice. Controls inside a nested child dialog aren't found, though Tab reaches them.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == id) return c;
    return nullptr;
}

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM w, LPARAM l) {
    HWND c = GetDlgItem(dlg, id);
    // A result of 0 can also mean that there is no such control.
    return c ? SendMessageW(c, msg, w, l) : 0;
}

BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR buffer, int size) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) {
        // The caller gets an empty string, not old buffer contents, when the control is missing.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    WCHAR buf[16];
    int n = 0;
    unsigned long long v = value;
    const bool negative = isSigned && static_cast<int>(value) < 0;
    if (negative)
        v = static_cast<unsigned long long>(-static_cast<long long>(static_cast<int>(value)));
    WCHAR rev[16];
    // Digits come out last first and are copied back in reverse. The body runs at least once, so
    // zero gives "0"; the longest text, "-2147483648", needs 12 places with its terminator.
    do {
        rev[n++] = static_cast<WCHAR>(u'0' + v % 10);
        v /= 10;
    } while (v);
    int k = 0;
    if (negative) buf[k++] = u'-';
    while (n)
        buf[k++] = rev[--n];
    buf[k] = 0;
    return SetDlgItemTextW(dlg, id, buf);
}

// Accepts spaces, an optional sign, digits and trailing spaces, and nothing else. Failure returns
// 0, so translated is what tells it from a real zero.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND c = GetDlgItem(dlg, id);
    if (!c) return 0;
    const std::u16string s = detail::WindowText(c);
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        // A plus sign is accepted in both modes, a minus sign just for signed numbers.
        if (negative && !isSigned) return 0;
        ++i;
    }
    const std::size_t digits = i;
    unsigned long long v = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        v = v * 10 + static_cast<unsigned>(s[i] - u'0');
        // Tested after each digit, so v can't overflow its 64 bits however long the text is.
        if (v > 0xFFFFFFFFull) return 0;
        ++i;
    }
    if (i == digits) return 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    if (i != s.size()) return 0;
    if (isSigned) {
        // The negative range reaches one further: 2147483648 is accepted with a minus sign and
        // refused without.
        if ((!negative && v > static_cast<unsigned long long>(INT_MAX)) ||
            (negative && v > static_cast<unsigned long long>(INT_MAX) + 1))
            return 0;
        if (translated) *translated = TRUE;
        // Negative values come back as their 32-bit pattern, so "-5" gives 0xFFFFFFFB and the
        // caller casts it to int.
        return static_cast<UINT>(negative ? -static_cast<long long>(v) : static_cast<long long>(v));
    }
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) return FALSE;
    SendMessageW(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
    if (!IsWindow(dlg)) return FALSE;
    // The children are listed first because the messages below may change the window order or
    // destroy some of them.
    std::vector<HWND> kids;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        kids.push_back(c);
    for (HWND c : kids) {
        const int id = GetDlgCtrlID(c);
        if (id >= first && id <= last && IsWindow(c))
            SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

BOOL MapDialogRect(HWND dlg, LPRECT r) {
    detail::DialogInfo* info = Info(dlg);
    // Works just for windows with a dialog record, as the base size is kept there. Edges are
    // converted one by one, so a width can differ from that of ToPixels: at base.cx 7, the edges 1
    // and 3 give 2 and 5, while a width of 2 gives 4.
    if (!info || !r) return FALSE;
    *r = {MulDiv(r->left, info->base.cx, 4), MulDiv(r->top, info->base.cy, 8),
          MulDiv(r->right, info->base.cx, 4), MulDiv(r->bottom, info->base.cy, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // Measures the system font, so dialogs with a font of their own need MapDialogRect instead.
    // The width goes in the low word, the height in the high word.
    const SIZE b = detail::MeasureBase(nullptr);
    return MAKELONG(static_cast<WORD>(b.cx), static_cast<WORD>(b.cy));
}

} // namespace ce
