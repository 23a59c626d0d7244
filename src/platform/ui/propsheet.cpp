// PropertySheetW in the handheld style: a full-screen sheet whose pages (child dialogs from
// templates) sit above a row of tabs along the bottom; accepted with ok or Enter, cancelled
// with the close box or Escape.
#include "platform/internal/ui.h"
#include "platform/internal/wm.h"
#include "platform/kernel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ce::detail {
namespace {

// Runs a modal property sheet. PropertySheetW keeps a Sheet on its stack and hands its address to
// the dialog, whose WM_INITDIALOG stores it in DWL_USER, creates the page dialogs hidden and shows
// the start page. From then on SelectPage makes the page changes, after asking the leaving and the
// coming page through Notify; Accept and Cancel also ask the pages before they end the dialog. Tab
// geometry is computed afresh from the titles and the client width whenever it is needed, so
// painting, hit testing and page layout agree.
struct Page {
    PROPSHEETPAGEW psp{};
    DLGTEMPLATE tmpl{}; // the page's template made a child dialog
    HWND wnd = nullptr;
    std::u16string title;
};

// Must outlive the dialog, which holds a bare pointer to it. Pages sit behind unique_ptr because
// the addresses of their psp and tmpl are handed to callbacks and dialog creation, and must not
// move when the vector grows.
struct Sheet {
    const PROPSHEETHEADERW* header = nullptr;
    std::vector<std::unique_ptr<Page>> pages;
    int current = -1;
    // Tells a sheet that could not be built from a cancelled one, since PropertySheetW turns a
    // dialog result other than 1 into 0.
    bool failed = false;
};

constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

// Null until WM_INITDIALOG has stored the pointer, so handlers for messages that can arrive
// earlier have to test it.
Sheet* SheetOf(HWND h) {
    return reinterpret_cast<Sheet*>(GetWindowLongPtrW(h, DWL_USER));
}

int TabRowHeight(HWND h) {
    return FontHeight(DialogFont(h)) + Scaled(14);
}

// The tabs in rows: as many titles on a row as fit whole, so that a narrow screen gets a
// second row rather than titles cut short. Each entry is the index of a row's first tab.
struct TabRows {
    std::vector<int> widths;
    std::vector<std::size_t> starts;
};

// Fills rows greedily. With 240 pixels available and widths 100, 90 and 80, the first two use 190
// and the third would make 270, so starts becomes {0, 2}. A title wider than the screen still gets
// a row, alone, and no row is ever empty.
TabRows LayTabRows(HWND h, const Sheet* s) {
    TabRows rows;
    if (!s) return rows;
    RECT c;
    GetClientRect(h, &c);
    const int avail = std::max<int>(1, c.right - c.left);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont(h));
    int used = 0;
    for (std::size_t i = 0; i < s->pages.size(); ++i) {
        SIZE sz{0, 0};
        // Measured without the mnemonic marks, which take no room when the title is drawn.
        const std::u16string t = StripMnemonic(s->pages[i]->title);
        GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &sz);
        const int w = sz.cx + Scaled(16);
        if (rows.starts.empty() || used + w > avail) {
            rows.starts.push_back(i);
            used = 0;
        }
        rows.widths.push_back(w);
        used += w;
    }
    // The dialog font has to be selected out before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return rows;
}

// Reserves one row even when there are no tabs yet.
int TabHeight(HWND h) {
    const std::size_t n = LayTabRows(h, SheetOf(h)).starts.size();
    return TabRowHeight(h) * static_cast<int>(std::max<std::size_t>(1, n));
}

RECT PageArea(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    // In a client area shorter than the tab strip the page area becomes empty rather than
    // inverted.
    r.bottom = std::max(r.top, r.bottom - TabHeight(h));
    return r;
}

// The tabs share each row's width in proportion to their titles, as far as it goes; the row
// that holds the current tab lies next to the page, as the tab hangs from it.
std::vector<RECT> TabRects(HWND h, const Sheet* s) {
    // The result is indexed like the pages, which lets the painter and the click handler use a
    // tab's index as its page number.
    RECT c;
    GetClientRect(h, &c);
    const TabRows rows = LayTabRows(h, s);
    const int rowH = TabRowHeight(h);
    const int top = c.bottom - rowH * static_cast<int>(rows.starts.size());
    const int avail = c.right - c.left;
    // Ends as the last row whose first tab is not beyond the current one; before a page is chosen,
    // current is -1 and counts as 0.
    std::size_t currentRow = 0;
    for (std::size_t r = 0; r < rows.starts.size(); ++r)
        if (s && static_cast<std::size_t>(std::max(0, s->current)) >= rows.starts[r])
            currentRow = r;
    std::vector<RECT> out(rows.widths.size());
    for (std::size_t r = 0; r < rows.starts.size(); ++r) {
        const std::size_t first = rows.starts[r];
        const std::size_t end =
            r + 1 < rows.starts.size() ? rows.starts[r + 1] : rows.widths.size();
        int total = 0;
        for (std::size_t i = first; i < end; ++i)
            total += rows.widths[i];
        // The current tab's row first (at the top of the strip), the others below in order.
        const std::size_t place = r == currentRow ? 0 : (r < currentRow ? r + 1 : r);
        // With three rows and the current tab in row 1, row 1 gets place 0, row 0 place 1 and row
        // 2 place 2.
        const int y = top + rowH * static_cast<int>(place);
        // A single row that fits keeps its natural widths. Otherwise widths are scaled: 100 and 50
        // in 180 pixels become 120 and 60.
        const bool spread = total > avail || rows.starts.size() > 1;
        int x = c.left;
        for (std::size_t i = first; i < end; ++i) {
            int w = spread ? static_cast<int>(static_cast<long long>(rows.widths[i]) * avail /
                                              std::max(1, total))
                           : rows.widths[i];
            // The last tab takes what integer division left over, so the row ends flush with the
            // edge.
            if (spread && i + 1 == end) w = c.right - x;
            out[i] = {x, y, x + w, y + rowH};
            x += w;
        }
    }
    return out;
}

LRESULT Notify(HWND page, HWND sheet, UINT code, LPARAM param) {
    // A page without a window counts as agreeing, since 0 is the answer callers take as consent.
    if (!IsWindow(page)) return 0;
    PSHNOTIFY n{{sheet, 0, code}, param};
    // Cleared first so that an answer left by an earlier notification is not taken for the answer
    // to this one.
    SetWindowLongPtrW(page, DWL_MSGRESULT, 0);
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void Layout(HWND h, Sheet* s) {
    // Hidden pages are sized too, so turning to one needs no further layout.
    const RECT a = PageArea(h);
    for (const auto& p : s->pages)
        if (IsWindow(p->wnd))
            MoveWindow(p->wnd, a.left, a.top, a.right - a.left, a.bottom - a.top, TRUE);
    InvalidateRect(h, nullptr, TRUE);
}

// Shows page i; false when the page that is leaving or the one coming refuses.
bool SelectPage(HWND h, Sheet* s, int i) {
    // Also false for the page already shown, which is why PSM_SETCURSEL compares the current index
    // as well.
    if (i < 0 || i >= static_cast<int>(s->pages.size()) || i == s->current) return false;
    if (s->current >= 0) {
        HWND old = s->pages[static_cast<std::size_t>(s->current)]->wnd;
        if (Notify(old, h, PSN_KILLACTIVE, 0)) return false;
    }
    HWND next = s->pages[static_cast<std::size_t>(i)]->wnd;
    // Asked before anything is hidden, so on refusal the old page is still visible and current.
    if (Notify(next, h, PSN_SETACTIVE, 0) == -1) return false;
    if (s->current >= 0) ShowWindow(s->pages[static_cast<std::size_t>(s->current)]->wnd, SW_HIDE);
    s->current = i;
    ShowWindow(next, SW_SHOWNA);
    if (HWND f = GetNextDlgTabItem(next, nullptr, FALSE)) {
        // Edit-like controls get their whole text selected, as when a dialog is tabbed through.
        if (SendMessageW(f, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageW(f, EM_SETSEL, 0, -1);
        SetFocus(f);
    }
    InvalidateRect(h, nullptr, TRUE);
    return true;
}

// The current page may veto through PSN_KILLACTIVE; then the pages apply in order. The first
// refusal keeps the sheet open, but pages before it have already applied their changes.
void Accept(HWND h, Sheet* s) {
    if (s->current >= 0 &&
        Notify(s->pages[static_cast<std::size_t>(s->current)]->wnd, h, PSN_KILLACTIVE, 0))
        return;
    for (std::size_t i = 0; i < s->pages.size(); ++i) {
        const LRESULT r = Notify(s->pages[i]->wnd, h, PSN_APPLY, TRUE);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            // PSNRET_INVALID brings the refusing page forward; the other refusal leaves the
            // current page in view.
            if (r == PSNRET_INVALID) SelectPage(h, s, static_cast<int>(i));
            return;
        }
        // A page's handler may have destroyed the sheet while applying.
        if (!IsWindow(h)) return;
    }
    EndDialog(h, 1);
}

// Only the current page is asked whether cancelling is allowed; once it agrees, all pages are told
// to reset and none can stop it.
void Cancel(HWND h, Sheet* s) {
    if (s->current >= 0 &&
        Notify(s->pages[static_cast<std::size_t>(s->current)]->wnd, h, PSN_QUERYCANCEL, 0))
        return;
    for (const auto& p : s->pages)
        Notify(p->wnd, h, PSN_RESET, 0);
    EndDialog(h, 0);
}

void PaintTabs(HWND h, HDC dc, Sheet* s) {
    RECT c;
    GetClientRect(h, &c);
    const RECT strip{c.left, c.bottom - TabHeight(h), c.right, c.bottom};
    FillSolid(dc, strip, GetSysColor(COLOR_BTNFACE));
    FillSolid(dc, {strip.left, strip.top, strip.right, strip.top + 1},
              GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, DialogFont(h));
    SetBkMode(dc, TRANSPARENT);
    const std::vector<RECT> tabs = TabRects(h, s);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        RECT t = tabs[i];
        const bool cur = static_cast<int>(i) == s->current;
        if (cur) {
            // The current tab hangs from the page: open at the top, framed below.
            FillSolid(dc, {t.left, t.top, t.right, t.bottom - Scaled(2)},
                      GetSysColor(COLOR_WINDOW));
            FillSolid(dc, {t.left, t.top, t.left + 1, t.bottom - Scaled(2)},
                      GetSysColor(COLOR_BTNSHADOW));
            FillSolid(dc, {t.right - 1, t.top, t.right, t.bottom - Scaled(2)},
                      GetSysColor(COLOR_BTNSHADOW));
            FillSolid(dc, {t.left, t.bottom - Scaled(2) - 1, t.right, t.bottom - Scaled(2)},
                      GetSysColor(COLOR_BTNSHADOW));
        } else if (i + 1 < tabs.size() && static_cast<int>(i + 1) != s->current) {
            // A divider is drawn only between two tabs that are both not current, because the
            // current tab brings its own side lines.
            FillSolid(dc, {t.right - 1, t.top + Scaled(4), t.right, t.bottom - Scaled(4)},
                      GetSysColor(COLOR_BTNSHADOW));
        }
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        RECT tr = t;
        tr.bottom -= Scaled(2);
        const std::u16string& title = s->pages[i]->title;
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &tr,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        if (cur && GetFocus() == h) {
            InflateRect(&tr, -Scaled(3), -Scaled(3));
            DrawFocus(dc, tr);
        }
    }
    SelectObject(dc, old);
}

// Fails on a missing template, a page window that cannot be created, a sheet destroyed meanwhile,
// or when no page remains. Pages added before a failure stay in the list, so their release
// callbacks still run.
bool CreatePages(HWND h, Sheet* s) {
    const PROPSHEETHEADERW* hd = s->header;
    for (UINT i = 0; i < hd->nPages; ++i) {
        auto p = std::make_unique<Page>();
        p->psp = hd->ppsp[i];
        const DLGTEMPLATE* t = nullptr;
        if (p->psp.dwFlags & PSP_DLGINDIRECT) {
            t = p->psp.pResource;
        } else if (HRSRC res = FindResourceW(p->psp.hInstance, p->psp.pszTemplate, RT_DIALOG)) {
            t = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(p->psp.hInstance, res)));
        }
        if (!t) return false;
        // Copied so that the style can be changed without touching the caller's template or the
        // shared resource.
        p->tmpl = *t;
        // Frame and placement styles go because the page lives inside the sheet, and WS_VISIBLE
        // goes so that pages stay hidden until SelectPage shows them.
        p->tmpl.style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_DLGFRAME |
                                      DS_MODALFRAME | WS_VISIBLE | DS_CENTER | DS_ABSALIGN)) |
                        WS_CHILD | DS_CONTROL;
        p->tmpl.x = p->tmpl.y = 0;
        p->title = (p->psp.dwFlags & PSP_USETITLE) && p->psp.pszTitle ? p->psp.pszTitle
                   : t->caption                                       ? t->caption
                                                                      : u"";
        // A callback that returns 0 drops its page without failing the sheet; such a page is never
        // listed and gets no release call.
        if ((p->psp.dwFlags & PSP_USECALLBACK) && p->psp.pfnCallback &&
            !p->psp.pfnCallback(nullptr, PSPCB_CREATE, &p->psp))
            continue;
        Page* raw = p.get();
        s->pages.push_back(std::move(p));
        raw->wnd = CreateDialogFromTemplate(raw->psp.hInstance, &raw->tmpl, h, raw->psp.pfnDlgProc,
                                            reinterpret_cast<LPARAM>(&raw->psp), false);
        if (!raw->wnd || !IsWindow(h)) return false;
    }
    return !s->pages.empty();
}

INT_PTR SheetProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    Sheet* s = SheetOf(h);
    switch (msg) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<Sheet*>(l);
        // Stored before the window is moved or pages are made, as both can send messages whose
        // handlers look up the sheet.
        SetWindowLongPtrW(h, DWL_USER, l);
        const RECT wa = WorkArea();
        MoveWindow(h, wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top, FALSE);
        if (!CreatePages(h, s)) {
            s->failed = true;
            EndDialog(h, -1);
            return FALSE;
        }
        Layout(h, s);
        // An out-of-range start page falls back to the first, and so does a start page that
        // refuses activation.
        const UINT start = s->header->nStartPage < s->pages.size() ? s->header->nStartPage : 0;
        if (!SelectPage(h, s, static_cast<int>(start))) SelectPage(h, s, 0);
        if ((s->header->dwFlags & PSH_USECALLBACK) && s->header->pfnCallback)
            s->header->pfnCallback(h, PSCB_INITIALIZED, 0);
        // FALSE because SelectPage has already placed the focus; TRUE would let the dialog manager
        // move it.
        return FALSE;
    }
    case WM_SIZE:
        if (s) Layout(h, s);
        return TRUE;
    case WM_PAINT: {
        if (!s) return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintTabs(h, dc, s);
        EndPaint(h, &ps);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        if (!s) return FALSE;
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // Taken once, before any selection, since turning the page can reorder the rows and the
        // click belongs to the layout that was on screen.
        const std::vector<RECT> tabs = TabRects(h, s);
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (PtInRect(&tabs[i], p)) SelectPage(h, s, static_cast<int>(i));
        return TRUE;
    }
    case WM_COMMAND:
        if (!s) return FALSE;
        if (LOWORD(w) == IDOK)
            Accept(h, s);
        else if (LOWORD(w) == IDCANCEL)
            Cancel(h, s);
        return TRUE;
    case DM_GETDEFID:
        // Naming IDOK as the default button makes Enter arrive as an IDOK command, which leads to
        // Accept.
        SetWindowLongPtrW(h, DWL_MSGRESULT, MAKELONG(IDOK, DC_HASDEFID));
        return TRUE;
    case PSM_SETCURSEL:
        if (s)
            SetWindowLongPtrW(h, DWL_MSGRESULT,
                              SelectPage(h, s, static_cast<int>(w)) ||
                                  s->current == static_cast<int>(w));
        return TRUE;
    case PSM_GETCURRENTPAGEHWND:
        SetWindowLongPtrW(
            h, DWL_MSGRESULT,
            s && s->current >= 0
                ? reinterpret_cast<LONG_PTR>(s->pages[static_cast<std::size_t>(s->current)]->wnd)
                : 0);
        return TRUE;
    case PSM_PRESSBUTTON:
        if (s && w == PSBTN_OK)
            Accept(h, s);
        else if (s && w == PSBTN_CANCEL)
            Cancel(h, s);
        return TRUE;
    case PSM_CHANGED:
        return TRUE;
    default:
        return FALSE;
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages.
bool SheetKeys(HWND h, MSG& m) {
    if (m.message != WM_KEYDOWN || m.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0) return false;
    // Keys meant for windows outside the sheet pass through untouched.
    if (m.hwnd != h && !IsChild(h, m.hwnd)) return false;
    Sheet* s = SheetOf(h);
    if (!s || s->pages.empty()) return true;
    const int n = static_cast<int>(s->pages.size());
    const int dir = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    // Adding n keeps the remainder non-negative: with three pages, going back from page 0 gives
    // (-1 + 3) % 3 = 2.
    SelectPage(h, s, ((s->current + dir) % n + n) % n);
    return true;
}

} // namespace
} // namespace ce::detail

namespace ce {

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
    if (!header || header->nPages == 0 || !header->ppsp ||
        (header->hwndParent && !IsWindow(header->hwndParent))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    detail::Sheet sheet;
    sheet.header = header;
    HWND dlg = detail::CreatePlainDialog(header->hwndParent, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                         WS_EX_CAPTIONOKBTN | WS_EX_CONTROLPARENT,
                                         header->pszCaption ? header->pszCaption : u"Свойства",
                                         detail::SheetProc, reinterpret_cast<LPARAM>(&sheet));
    if (!dlg) return -1;
    const INT_PTR r = detail::RunModalDialog(dlg, header->hwndParent, detail::SheetKeys);
    // Runs after the modal loop, on failure as well as on success, while the page copies are still
    // alive.
    for (const auto& p : sheet.pages)
        if ((p->psp.dwFlags & PSP_USECALLBACK) && p->psp.pfnCallback)
            p->psp.pfnCallback(nullptr, detail::PSPCB_RELEASE, &p->psp);
    if (sheet.failed) return -1;
    return r == 1 ? 1 : 0;
}

} // namespace ce
