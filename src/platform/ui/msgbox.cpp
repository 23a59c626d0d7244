// MessageBoxW: a modal box sized to its text (wrapped to fit the screen), with an optional
// icon and a row of buttons, centred in the work area.
#include "platform/internal/icon.h"
#include "platform/internal/ui.h"
#include "platform/internal/wm.h"
#include "platform/kernel.h"

#include <algorithm>
#include <vector>

namespace ce::detail {
namespace {

// Shows a modal message box whose layout is computed from its text. MessageBoxW turns the type
// flags into buttons, an icon and a cancel id, and BoxProc sizes the dialog and creates its
// controls on WM_INITDIALOG. Both share a BoxData on the caller's stack, passed as the init
// parameter and then kept in DWL_USER; it stays alive because MessageBoxW waits for the modal loop
// to finish. A click on a button ends the dialog with that button's id.
struct BoxButton {
    int id;
    const char16_t* text;
};

struct BoxData {
    std::u16string text;
    UINT type = 0;
    std::vector<BoxButton> buttons;
    LPCWSTR icon = nullptr;
    int cancelId = 0; // what Escape and the close box give; 0 = they do nothing
};

// The order is both the left-to-right order and the numbering used for the default button. An
// unknown kind gives an empty list, which MessageBoxW reports as an invalid parameter.
std::vector<BoxButton> ButtonsFor(UINT kind) {
    switch (kind) {
    case MB_OK:
        return {{IDOK, u"ОК"}};
    case MB_OKCANCEL:
        return {{IDOK, u"ОК"}, {IDCANCEL, u"Отмена"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"Прервать"}, {IDRETRY, u"Повтор"}, {IDIGNORE, u"Пропустить"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"Да"}, {IDNO, u"Нет"}, {IDCANCEL, u"Отмена"}};
    case MB_YESNO:
        return {{IDYES, u"Да"}, {IDNO, u"Нет"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"Повтор"}, {IDCANCEL, u"Отмена"}};
    default:
        return {};
    }
}

LPCWSTR IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

SIZE Measure(HFONT font, const std::u16string& text, int maxWidth, UINT fmt) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, maxWidth, 0};
    if (!text.empty())
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    return {r.right - r.left, text.empty() ? 0 : r.bottom - r.top};
}

INT_PTR BoxProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        auto* d = reinterpret_cast<BoxData*>(l);
        SetWindowLongPtrW(h, DWL_USER, l);
        HFONT font = DialogFont(h);
        const RECT wa = WorkArea();
        const int m = Scaled(10), gap = Scaled(8);
        const int fh = FontHeight(font);
        const int bh = std::max(fh + Scaled(10), Scaled(26));
        int bw = Scaled(64);
        // All buttons take the width of the widest label plus padding. Three buttons of 64 with
        // gaps of 8 make a row of 208.
        for (const BoxButton& b : d->buttons)
            bw = std::max<int>(bw, Measure(font, b.text, 1000, DT_SINGLELINE).cx + Scaled(16));
        const int n = static_cast<int>(d->buttons.size());
        const int row = n * bw + (n - 1) * gap;
        HICON icon = d->icon ? LoadIconW(nullptr, d->icon) : nullptr;
        const detail::Icon* rec = detail::IconOf(icon);
        const int iw = rec ? rec->width : 0, ih = rec ? rec->height : 0;
        const UINT fmt = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)), FALSE, 0);
        const int frameW = frame.right - frame.left, frameH = frame.bottom - frame.top;
        // What remains of the work area's width after an outer allowance, the frame, the margins
        // and the icon; longer lines wrap.
        const int maxText = std::max(Scaled(40), static_cast<int>(wa.right - wa.left) - Scaled(16) -
                                                     frameW - 2 * m - (icon ? iw + m : 0));
        const SIZE ts = Measure(font, d->text, maxText, fmt);
        int cw = std::max(
            {m + (icon ? iw + m : 0) + static_cast<int>(ts.cx) + m, row + 2 * m, Scaled(180)});
        const int body = std::max<int>(ts.cy, ih);
        // Margins above, between and below the text and the buttons: with a margin of 10, a body
        // of 40 and buttons of 26 the height is 96.
        int ch = m + body + m + bh + m;
        const int maxW = wa.right - wa.left - frameW, maxH = wa.bottom - wa.top - frameH;
        cw = std::min(cw, maxW);
        ch = std::min(ch, maxH);
        const int ww = cw + frameW, wh = ch + frameH;
        MoveWindow(h, wa.left + (wa.right - wa.left - ww) / 2,
                   wa.top + (wa.bottom - wa.top - wh) / 2, ww, wh, FALSE);
        // Taken from the limited height, so a text too tall for the work area is cut while the
        // button row keeps its place.
        const int bodyH = ch - 3 * m - bh;
        int x = m;
        if (icon) {
            HWND st = CreateChild(h, WC_STATIC, nullptr, SS_ICON | SS_CENTERIMAGE,
                                  {x, m, x + iw, m + std::min(ih, bodyH)}, IDC_STATIC);
            SendMessageW(st, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            x += iw + m;
        }
        // Centres a short text beside a taller icon: 16 against 32 moves it down by 8. A text
        // taller than the body starts at the top margin.
        const int ty = m + std::max(0, (std::min(body, bodyH) - static_cast<int>(ts.cy)) / 2);
        CreateChild(h, WC_STATIC, d->text.c_str(), SS_LEFT | SS_NOPREFIX,
                    {x, ty, cw - m, std::min(ty + static_cast<int>(ts.cy), m + bodyH)}, IDC_STATIC);
        // The default button's index is stored in these bits, so MB_DEFBUTTON2 (0x100) gives 1. An
        // index past the end falls back to the last button.
        const int def = std::min(n - 1, static_cast<int>((d->type & MB_DEFMASK) >> 8));
        int bx = (cw - row) / 2;
        HWND focus = nullptr;
        for (int i = 0; i < n; ++i, bx += bw + gap) {
            const DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                                (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            HWND b = CreateChild(h, WC_BUTTON, d->buttons[static_cast<std::size_t>(i)].text, style,
                                 {bx, ch - m - bh, bx + bw, ch - m},
                                 d->buttons[static_cast<std::size_t>(i)].id);
            if (i == def) focus = b;
        }
        if (!d->cancelId) {
            // Without a way to cancel, the close box would promise what it cannot do.
            SetWindowLongW(h, GWL_STYLE,
                           GetWindowLongW(h, GWL_STYLE) & ~static_cast<LONG>(WS_SYSMENU));
        }
        if (focus) SetFocus(focus);
        // FALSE tells the dialog manager to leave the focus where it was just set.
        return FALSE;
    }
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        auto* d = reinterpret_cast<BoxData*>(GetWindowLongPtrW(h, DWL_USER));
        int id = LOWORD(w);
        // IDCANCEL is mapped first, so in an OK-only box it ends as IDOK. With yes and no cancelId
        // is 0, no button matches and the box stays open.
        if (id == IDCANCEL && d) id = d->cancelId;
        for (const BoxButton& b : d ? d->buttons : std::vector<BoxButton>{})
            if (b.id == id && id) {
                EndDialog(h, id);
                return TRUE;
            }
        return TRUE;
    }
    return FALSE;
}

} // namespace
} // namespace ce::detail

namespace ce {

// Returns the id of the button pressed, or 0 if the arguments are invalid or the dialog could not
// be created.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    detail::BoxData d;
    d.text = text ? text : u"";
    d.type = type;
    d.buttons = detail::ButtonsFor(type & MB_TYPEMASK);
    if (d.buttons.empty() || (owner && !IsWindow(owner))) {
        SetLastError(owner && !IsWindow(owner) ? ERROR_INVALID_WINDOW_HANDLE
                                               : ERROR_INVALID_PARAMETER);
        return 0;
    }
    d.icon = detail::IconFor(type);
    for (const detail::BoxButton& b : d.buttons)
        if (b.id == IDCANCEL) d.cancelId = IDCANCEL;
    // An OK-only box has no cancel button, but Escape and the close box should still dismiss it,
    // with the same result as OK.
    if ((type & MB_TYPEMASK) == MB_OK) d.cancelId = IDOK;
    HWND dlg = detail::CreatePlainDialog(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                         0, caption ? caption : u"Ошибка", detail::BoxProc,
                                         reinterpret_cast<LPARAM>(&d));
    if (!dlg) return 0;
    const INT_PTR r = detail::RunModalDialog(dlg, owner);
    // If the loop ends without a positive result, the answer is that of a cancelled box, or 0
    // where it cannot be cancelled.
    return r > 0 ? static_cast<int>(r) : (d.cancelId ? d.cancelId : 0);
}

} // namespace ce
