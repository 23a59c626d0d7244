// The STATIC control: text (left, centred, right; wrapped unless told not to), icons, and
// filled or framed rectangles.
#include "platform/internal/icon.h"
#include "platform/internal/ui.h"

namespace ce::detail {
namespace {

// Both handles are borrowed: the procedure stores them and hands them back, and frees neither.
struct StaticState {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

// The masked bits hold one number and not separate flags, so callers compare the result with ==.
DWORD Kind(HWND h) {
    return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & SS_TYPEMASK;
}

// Without SS_CENTERIMAGE the control takes the icon's size, as on the device.
void FitIcon(HWND h, HICON hicon) {
    const detail::Icon* icon = detail::IconOf(hicon);
    // A handle that IconOf can't resolve leaves the window at its present size.
    if (!icon || (GetWindowLongW(h, GWL_STYLE) & SS_CENTERIMAGE)) return;
    SetWindowPos(h, nullptr, 0, 0, icon->width, icon->height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND h, StaticState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
    const DWORD kind = style & SS_TYPEMASK;
    // This runs before the kind is checked, so rectangles ask for colours too, though their fill
    // ignores bg.
    HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
    if (kind == SS_BLACKRECT || kind == SS_GRAYRECT || kind == SS_WHITERECT) {
        const int idx = kind == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                        : kind == SS_GRAYRECT ? COLOR_BTNSHADOW
                                              : COLOR_WINDOW;
        FillRect(dc, &r, GetSysColorBrush(idx));
        // This early exit needs its own EndPaint, and it also bypasses the SS_SUNKEN frame below.
        EndPaint(h, &ps);
        return;
    }
    // WM_ERASEBKGND paints nothing, so the background must be filled here; with a null brush the
    // old pixels stay.
    if (bg) FillRect(dc, &r, bg);
    if (kind == SS_ICON) {
        if (const detail::Icon* icon = detail::IconOf(s->icon)) {
            int x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                // A client rectangle starts at 0,0, so right and bottom are its size. A 32-wide
                // icon in a 40-wide control gets x = 4; a 48-wide one gets x = -4 and is cut on
                // both sides.
                x = (r.right - icon->width) / 2;
                y = (r.bottom - icon->height) / 2;
            }
            DrawIconEx(dc, x, y, s->icon, 0, 0, 0, nullptr, DI_NORMAL);
        }
    } else {
        const std::u16string text = WindowText(h);
        UINT fmt = DT_EXPANDTABS;
        if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
        switch (kind) {
        case SS_CENTER:
            fmt |= DT_CENTER | DT_WORDBREAK;
            break;
        case SS_RIGHT:
            fmt |= DT_RIGHT | DT_WORDBREAK;
            break;
        case SS_LEFTNOWORDWRAP:
            fmt |= DT_LEFT | DT_SINGLELINE;
            break;
        // SS_LEFT lands here, as does every other kind not handled above.
        default:
            fmt |= DT_LEFT | DT_WORDBREAK;
            break;
        }
        // DT_VCENTER works only together with DT_SINGLELINE, so wrapping is dropped; the
        // horizontal alignment chosen above is kept.
        if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        HGDIOBJ old = SelectObject(dc, ControlFont(s->font));
        SetBkMode(dc, TRANSPARENT);
        // Set after ParentColors, so that grey wins over a text colour the parent chose.
        if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
        SelectObject(dc, old);
    }
    if (style & SS_SUNKEN) FrameSolid(dc, r, GetSysColor(COLOR_BTNSHADOW));
    EndPaint(h, &ps);
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Fetched before the switch, so in WM_NCCREATE it predates AttachState and must not be used
    // there.
    StaticState* s = StateOf<StaticState>(h);
    switch (msg) {
    case WM_NCCREATE:
        AttachState<StaticState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        if (Kind(h) == SS_ICON && cs->lpszName && cs->lpszName[0]) {
            s->icon = LoadIconW(cs->hInstance, cs->lpszName);
            FitIcon(h, s->icon);
        }
        return 0;
    }
    case WM_NCDESTROY:
        DetachState<StaticState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_PAINT:
        Paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT: {
        // The default procedure runs first to store the text, which Paint later reads back through
        // WindowText.
        const LRESULT r = DefWindowProcW(h, msg, w, l);
        if (Kind(h) == SS_ICON && l) {
            s->icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(l));
            FitIcon(h, s->icon);
        }
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(w);
        // The low word of lParam is the sender's redraw flag; without it the new font shows at the
        // next repaint.
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case STM_SETICON: {
        // The previous handle goes back to the sender undestroyed, so it must be saved before the
        // field is overwritten.
        HICON old = s->icon;
        s->icon = reinterpret_cast<HICON>(w);
        FitIcon(h, s->icon);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s->icon);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
        return 0;
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

// Must run before the first window of class WC_STATIC is created.
void RegisterStaticClass() {
    RegisterControlClass(WC_STATIC, StaticProc, CS_PARENTDC);
}

} // namespace ce::detail
