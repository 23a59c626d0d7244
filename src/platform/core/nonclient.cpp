// The parts of a window the window manager draws itself: border, caption, scroll bars; and
// the stylus on them. Also system metrics and parameters.
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/internal/gdi_objects.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"

#include <algorithm>

namespace ce {
namespace detail {
namespace {

// Sizes are written for 96 dpi, and MulDiv rounds to nearest: at 120 dpi, 22 becomes 28.
int Scaled(int px96) {
    return MulDiv(px96, device::CurrentProfile().dpi, 96);
}

// FirePart uses these values as indexes into its code table, so the two must change together.
enum Part { None = 0, LineUp = 1, PageUp = 2, Thumb = 3, PageDown = 4, LineDown = 5 };

bool HasCaption(HWND h) {
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a nonzero
    // test would take a plain border for a caption.
    return (Wnd(h)->style & WS_CAPTION) == WS_CAPTION;
}

// The bar's rectangle in window coordinates; empty when the bar is not shown.
RECT BarRect(HWND h, int bar) {
    detail::Window* const win = Wnd(h);
    // The bars lie outside the client rectangle, against its right and bottom edges, and neither
    // covers the square where they would meet.
    RECT c = ClientRectInWindow(h);
    const int sz = ScrollBarSize();
    if (bar == SB_VERT) {
        if (!(win->style & WS_VSCROLL) || !win->bars[SB_VERT].shown) return {0, 0, 0, 0};
        return {c.right, c.top, c.right + sz, c.bottom};
    }
    if (!(win->style & WS_HSCROLL) || !win->bars[SB_HORZ].shown) return {0, 0, 0, 0};
    return {c.left, c.bottom, c.right, c.bottom + sz};
}

struct BarGeometry {
    int start, length; // along the bar: the track between the arrows
    int thumbStart, thumbLen;
};

// Works along the bar in window coordinates, for painting, hit testing and dragging alike. With
// 16-pixel arrows, a bar from 0 to 200, range 0..99, page 25 and position 30, the track starts at
// 16 and is 168 long, the thumb is 168*25/100 = 42 long, and its offset 30*126/75 = 50 puts it at
// 66.
BarGeometry Geometry(HWND h, int bar) {
    RECT r = BarRect(h, bar);
    const int sz = ScrollBarSize();
    const int along = bar == SB_VERT ? r.bottom - r.top : r.right - r.left;
    const int origin = bar == SB_VERT ? r.top : r.left;
    int arrow = sz;
    // A bar too short for two full arrows is split between them: 20 pixels give two arrows of 10
    // and an empty track.
    if (along < 2 * sz) arrow = along / 2;
    BarGeometry g{origin + arrow, std::max(0, along - 2 * arrow), 0, 0};
    const ScrollBarState& s = Wnd(h)->bars[bar];
    // Both ends count, hence the + 1; 64 bits keep a very wide range from overflowing.
    const long long range = static_cast<long long>(s.max) - s.min + 1;
    int thumb =
        s.page ? static_cast<int>(g.length * static_cast<long long>(s.page) / std::max(1LL, range))
               : sz;
    // The lower bound is itself cut to the track length, since std::clamp needs low <= high and a
    // track can be shorter than Scaled(10).
    thumb = std::clamp(thumb, std::min(g.length, Scaled(10)), g.length);
    // While the page fits the range, this is the distance from s.min to MaxPos, so the last
    // position puts the thumb against the end of the track. It is zero when the page fills the
    // range, and the thumb then stays at the start.
    const long long span = range - std::max<long long>(1, s.page);
    const int pos = s.pos;
    long long off =
        span > 0 ? (static_cast<long long>(pos - s.min) * (g.length - thumb)) / span : 0;
    off = std::clamp<long long>(off, 0, std::max(0, g.length - thumb));
    g.thumbStart = g.start + static_cast<int>(off);
    g.thumbLen = thumb;
    return g;
}

int MaxPos(const ScrollBarState& s) {
    // At the last position a full page ends at s.max: 99 with page 25 gives 75. Pages 0 and 1 both
    // leave s.max, and the outer max stops a large page from pushing the result below s.min.
    return std::max(s.min, s.max - std::max(0, static_cast<int>(s.page) - 1));
}

// Builds a triangle from n one-pixel strips that widen by two from the tip. With first set the tip
// points up or left, otherwise down or right; a 16-pixel box gives strips of 1, 3, 5 and 7.
void DrawArrow(HDC dc, const RECT& box, int bar, bool first) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int n = std::max(2, (box.right - box.left) / 4);
    HBRUSH fg = CreateSolidBrush(RGB(0x40, 0x40, 0x40));
    for (int i = 0; i < n; ++i) {
        RECT line;
        if (bar == SB_VERT) {
            const int y = first ? cy - n / 2 + i : cy + n / 2 - i;
            line = {cx - i, y, cx + i + 1, y + 1};
        } else {
            const int x = first ? cx - n / 2 + i : cx + n / 2 - i;
            line = {x, cy - i, x + 1, cy + i + 1};
        }
        FillRect(dc, &line, fg);
    }
    DeleteObject(fg);
}

void PaintBar(HWND h, HDC dc, int bar) {
    detail::Window* const win = Wnd(h);
    RECT r = BarRect(h, bar);
    if (IsRectEmpty(&r)) return;
    HBRUSH track = CreateSolidBrush(RGB(0xE8, 0xE8, 0xE8));
    HBRUSH face = CreateSolidBrush(RGB(0xC8, 0xC8, 0xC8));
    HBRUSH thumbBr = CreateSolidBrush(RGB(0x90, 0x90, 0x90));
    // The track fills the whole bar first, so the arrows and thumb must be painted after it.
    FillRect(dc, &r, track);
    BarGeometry g = Geometry(h, bar);
    RECT a1 = r, a2 = r, th = r;
    if (bar == SB_VERT) {
        a1.bottom = g.start;
        a2.top = g.start + g.length;
        th.top = g.thumbStart;
        th.bottom = g.thumbStart + g.thumbLen;
        // The inset changes only the picture: PartAt looks at the position along the bar, so these
        // edges still count as thumb.
        InflateRect(&th, -2, 0);
    } else {
        a1.right = g.start;
        a2.left = g.start + g.length;
        th.left = g.thumbStart;
        th.right = g.thumbStart + g.thumbLen;
        InflateRect(&th, 0, -2);
    }
    FillRect(dc, &a1, face);
    FillRect(dc, &a2, face);
    DrawArrow(dc, a1, bar, true);
    DrawArrow(dc, a2, bar, false);
    // PartAt also finds no thumb in an empty range, so what can be grabbed matches what is drawn.
    if ((win->bars[bar].max > win->bars[bar].min) && g.length > 0) FillRect(dc, &th, thumbBr);
    DeleteObject(track);
    DeleteObject(face);
    DeleteObject(thumbBr);
}

// A square in window coordinates, one pixel inside the border. A 240-pixel window with a 22-pixel
// caption gives 217 to 239 across and 1 to 23 down.
RECT CloseBox(HWND h) {
    detail::Window* const win = Wnd(h);
    const int ch = CaptionHeight();
    const int w = win->rect.right - win->rect.left;
    return {w - 1 - ch, 1, w - 1, 1 + ch};
}

RECT OkBox(HWND h) {
    const int ch = CaptionHeight();
    RECT c = CloseBox(h);
    // Without a close box the ok box moves right into its place. In a 240-pixel window with a
    // 22-pixel caption it spans 184 to 215 beside a close box, and 206 to 237 without one.
    if (!(Wnd(h)->style & WS_SYSMENU)) OffsetRect(&c, ch, 0);
    return {c.left - ch - ch / 2, 1, c.left - 2, 1 + ch};
}

// The position has 16 bits in the message, so 70000 arrives as 4464; during a thumb drag
// GetScrollInfo with SIF_TRACKPOS gives the full value. The handler runs before this returns and
// may destroy the window.
void SendScroll(HWND h, int bar, int code, int pos) {
    SendMessageW(h, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

int PartAt(HWND h, int bar, POINT local) {
    detail::Window* const win = Wnd(h);
    RECT r = BarRect(h, bar);
    if (!PtInRect(&r, local)) return None;
    BarGeometry g = Geometry(h, bar);
    const int v = bar == SB_VERT ? local.y : local.x;
    // With the numbers given at Geometry, below 16 is LineUp, 16 to 65 PageUp, 66 to 107 Thumb,
    // 108 to 183 PageDown, and LineDown follows from 184.
    if (v < g.start) return LineUp;
    if (v >= g.start + g.length) return LineDown;
    if (win->bars[bar].max <= win->bars[bar].min) return None;
    if (v < g.thumbStart) return PageUp;
    if (v >= g.thumbStart + g.thumbLen) return PageDown;
    return Thumb;
}

void FirePart(HWND h, int bar, int part) {
    // SB_LINEUP is itself 0, so without the test below None and Thumb would be sent as a line up.
    // The horizontal codes have the same values, so one table serves both bars.
    static const int codes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
    if (part != Thumb && part != None) SendScroll(h, bar, codes[part], 0);
}

POINT LocalInWindow(HWND h, POINT screen) {
    POINT o = WindowScreenOrigin(h);
    return {screen.x - o.x, screen.y - o.y};
}

} // namespace

int ScrollBarSize() {
    return Scaled(16);
}
int CaptionHeight() {
    return Scaled(22);
}

void PaintNonClient(HWND h) {
    detail::Window* const win = Wnd(h);
    RECT c = ClientRectInWindow(h);
    const int w = win->rect.right - win->rect.left, ht = win->rect.bottom - win->rect.top;
    if (c.left == 0 && c.top == 0 && c.right == w && c.bottom == ht) return;
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    // Keep inside every ancestor's client area.
    Region& clip = LiveDC(dc)->clip;
    // GetWindowDC clips to the window's own rectangle, which for a child can reach past its
    // parent. Since clip refers into the live DC, each Intersect limits the drawing calls that
    // follow.
    for (HWND p = h; (Wnd(p)->style & WS_CHILD) && Wnd(p)->parent; p = Wnd(p)->parent)
        clip.Intersect(ClientRectInSurface(Wnd(p)->parent));
    if (win->style & (WS_BORDER | WS_DLGFRAME)) {
        HBRUSH frame = CreateSolidBrush(RGB(0x60, 0x60, 0x60));
        RECT edges[4] = {{0, 0, w, 1}, {0, ht - 1, w, ht}, {0, 0, 1, ht}, {w - 1, 0, w, ht}};
        for (const RECT& e : edges)
            FillRect(dc, &e, frame);
        DeleteObject(frame);
    }
    if (HasCaption(h)) {
        const bool active = TopLevelOf(h) == WM().active;
        RECT cap{1, 1, w - 1, 1 + CaptionHeight()};
        HBRUSH bg = CreateSolidBrush(active ? RGB(0x1E, 0x4F, 0x9C) : RGB(0x70, 0x80, 0x98));
        FillRect(dc, &cap, bg);
        DeleteObject(bg);
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        RECT tr = cap;
        tr.left += Scaled(6);
        // The two boxes take about two and a half caption heights; the room is kept even when
        // neither is drawn.
        tr.right -= CaptionHeight() * 3;
        DrawTextW(dc, win->text.c_str(), static_cast<int>(win->text.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (win->style & WS_SYSMENU) {
            RECT x = CloseBox(h);
            DrawTextW(dc, u"\u00D7", 1, &x, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (win->exStyle & WS_EX_CAPTIONOKBTN) {
            RECT ok = OkBox(h);
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
            // A GDI object must not be deleted while selected, so the old pen goes back before
            // DeleteObject. The null brush leaves the caption colour inside the outline.
            HGDIOBJ op = SelectObject(dc, pen);
            HGDIOBJ ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, ok.left, ok.top + 2, ok.right, ok.bottom - 2);
            SelectObject(dc, op);
            SelectObject(dc, ob);
            DeleteObject(pen);
            DrawTextW(dc, u"ok", 2, &ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectObject(dc, old);
    }
    PaintBar(h, dc, SB_VERT);
    PaintBar(h, dc, SB_HORZ);
    if ((win->style & WS_VSCROLL) && (win->style & WS_HSCROLL) && win->bars[SB_VERT].shown &&
        win->bars[SB_HORZ].shown) {
        // Neither bar's rectangle includes this square, so PaintBar leaves it unpainted.
        RECT corner{c.right, c.bottom, c.right + ScrollBarSize(), c.bottom + ScrollBarSize()};
        HBRUSH br = CreateSolidBrush(RGB(0xE8, 0xE8, 0xE8));
        FillRect(dc, &corner, br);
        DeleteObject(br);
    }
    ReleaseDC(h, dc);
}

// Returns false for a press in the client area, which is left to the caller, and true for a press
// dealt with here, even if it started nothing.
bool NonClientStylusDown(HWND h, POINT screen) {
    detail::Window* const win = Wnd(h);
    const POINT local = LocalInWindow(h, screen);
    RECT c = ClientRectInWindow(h);
    if (PtInRect(&c, local)) return false;
    if (HasCaption(h)) {
        RECT x = CloseBox(h), ok = OkBox(h);
        if ((win->style & WS_SYSMENU) && PtInRect(&x, local)) {
            SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        if ((win->exStyle & WS_EX_CAPTIONOKBTN) && PtInRect(&ok, local)) {
            SendMessageW(h, WM_COMMAND, IDOK, 0);
            return true;
        }
    }
    for (int bar : {SB_VERT, SB_HORZ}) {
        const int part = PartAt(h, bar, local);
        if (part == None) continue;
        ScrollTrack& t = WM().track;
        // Stored before FirePart sends its message, so the handler already runs with the press on
        // record. The first repeat waits 400 ms, later ones 100 ms.
        t = ScrollTrack{h, bar, part, 0, GetTickCount() + 400};
        if (part == Thumb) {
            BarGeometry g = Geometry(h, bar);
            // Keeps the thumb from jumping to the stylus: a thumb at 66 pressed at 80 gives 14,
            // which each move subtracts again.
            t.grabOffset = (bar == SB_VERT ? local.y : local.x) - g.thumbStart;
            // A press released without moving then reports the position it started from.
            win->bars[bar].trackPos = win->bars[bar].pos;
        } else {
            FirePart(h, bar, part);
        }
        return true;
    }
    return true; // border or caption: nothing more to do
}

void NonClientStylusMove(POINT screen) {
    ScrollTrack& t = WM().track;
    HWND h = t.hwnd;
    if (!IsWindow(h) || t.part != Thumb) return;
    const POINT local = LocalInWindow(h, screen);
    BarGeometry g = Geometry(h, t.bar);
    ScrollBarState& s = Wnd(h)->bars[t.bar];
    const int v = (t.bar == SB_VERT ? local.y : local.x) - t.grabOffset;
    const int room = g.length - g.thumbLen;
    const int maxPos = MaxPos(s);
    // Reverses the mapping in Geometry: 70 pixels into the track, with 126 of room and a last
    // position of 75, gives 70*75/126 = 41. A thumb that fills the track leaves no room to divide
    // by.
    int pos = room > 0 ? s.min + static_cast<int>(static_cast<long long>(v - g.start) *
                                                  (maxPos - s.min) / room)
                       : s.min;
    pos = std::clamp(pos, s.min, maxPos);
    if (pos == s.trackPos) return;
    // s.pos is left alone. The painted thumb follows it, so the thumb moves once the handler sets
    // the new position.
    s.trackPos = pos;
    SendScroll(h, t.bar, SB_THUMBTRACK, pos);
}

void NonClientStylusUp(POINT) {
    // A copy, because the shared state is cleared before the messages go out and its values are
    // still needed.
    ScrollTrack t = WM().track;
    WM().track = ScrollTrack{};
    if (!IsWindow(t.hwnd)) return;
    if (t.part == Thumb)
        SendScroll(t.hwnd, t.bar, SB_THUMBPOSITION, Wnd(t.hwnd)->bars[t.bar].trackPos);
    // Asked again because the SB_THUMBPOSITION handler may have destroyed the window.
    if (IsWindow(t.hwnd)) SendScroll(t.hwnd, t.bar, SB_ENDSCROLL, 0);
}

void ScrollTrackTick() {
    ScrollTrack& t = WM().track;
    if (!t.hwnd || t.part == Thumb || t.part == None) return;
    if (!IsWindow(t.hwnd)) {
        t = ScrollTrack{};
        return;
    }
    const std::uint64_t now = GetTickCount();
    if (now < t.nextRepeat) return;
    // Counted from now, so a late tick gives one repeat and not a burst to catch up.
    t.nextRepeat = now + 100;
    // A page press repeats only while the thumb has not reached the stylus.
    const int part = PartAt(t.hwnd, t.bar, LocalInWindow(t.hwnd, WM().stylusPos));
    // Sliding off the pressed part pauses the repeats, and coming back resumes them.
    if (part == t.part) FirePart(t.hwnd, t.bar, t.part);
}

} // namespace detail

using detail::WM;
using detail::Wnd;

int SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h) || !si || (bar != SB_VERT && bar != SB_HORZ)) return 0;
    detail::ScrollBarState& s = win->bars[bar];
    // Range, page and position are taken in this order because each is limited by what came before
    // it.
    if (si->fMask & SIF_RANGE) {
        s.min = si->nMin;
        // A reversed range collapses to its lower end: 10..5 becomes 10..10.
        s.max = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE)
        s.page = std::min<UINT>(si->nPage, static_cast<UINT>(s.max - s.min + 1));
    if (si->fMask & SIF_POS) s.pos = si->nPos;
    // Needed even without SIF_POS, since a new range or page can strand the old position: at 75 in
    // 0..99, a page grown from 25 to 50 pulls it back to 50.
    s.pos = std::clamp(s.pos, s.min, detail::MaxPos(s));
    const bool hasStyle = (win->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    // A page that covers the whole range hides the bar: with 0..99, page 99 shows it and page 100
    // does not, unless SIF_DISABLENOSCROLL is given.
    const bool show =
        hasStyle && ((si->fMask & SIF_DISABLENOSCROLL) ||
                     (s.max > s.min && (s.page == 0 || static_cast<int>(s.page) <= s.max - s.min)));
    if (show != s.shown) {
        // Set before GetClientRect is asked, because WM_SIZE has to carry the new client size.
        s.shown = show;
        win->ncDirty = true;
        InvalidateRect(h, nullptr, TRUE);
        // The client area changed size; a window that keeps re-showing its bars from WM_SIZE
        // must not recurse without end.
        if (win->sizeDepth < 3) {
            // Counts WM_SIZE messages in progress for this window; at three deep, a further change
            // is only marked for repainting.
            ++win->sizeDepth;
            RECT c;
            GetClientRect(h, &c);
            SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
            if (IsWindow(h)) --win->sizeDepth;
        }
    } else if (redraw && s.shown) {
        win->ncDirty = true;
    }
    return IsWindow(h) ? win->bars[bar].pos : 0;
}

BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) {
    if (!IsWindow(h) || !si || (bar != SB_VERT && bar != SB_HORZ)) return FALSE;
    const detail::ScrollBarState& s = Wnd(h)->bars[bar];
    if (si->fMask & SIF_RANGE) si->nMin = s.min, si->nMax = s.max;
    if (si->fMask & SIF_PAGE) si->nPage = s.page;
    if (si->fMask & SIF_POS) si->nPos = s.pos;
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = WM().track.hwnd == h && WM().track.bar == bar ? s.trackPos : s.pos;
    return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
    if (!IsWindow(h) || (bar != SB_VERT && bar != SB_HORZ)) return 0;
    // Read first, because SetScrollInfo returns the new position and callers here get the previous
    // one.
    const int old = Wnd(h)->bars[bar].pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND h, int bar) {
    return IsWindow(h) && (bar == SB_VERT || bar == SB_HORZ) ? Wnd(h)->bars[bar].pos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw) {
    if (!IsWindow(h)) return FALSE;
    SCROLLINFO si{sizeof si, SIF_RANGE, lo, hi, 0, 0, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return FALSE;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && bar != b) continue;
        if (win->bars[b].shown != (show != 0)) {
            // Ignores the range, so the next SetScrollInfo call may decide otherwise.
            win->bars[b].shown = show != 0;
            win->ncDirty = true;
            InvalidateRect(h, nullptr, TRUE);
            RECT c;
            GetClientRect(h, &c);
            SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
        }
    }
    return TRUE;
}

int GetSystemMetrics(int index) {
    const device::Profile& p = device::CurrentProfile();
    const int dpi = p.dpi;
    switch (index) {
    case SM_CXSCREEN:
        // A framebuffer width of zero falls back to the profile's screen size.
        return WM().framebuffer.width ? WM().framebuffer.width : p.screenWidth;
    case SM_CYSCREEN:
        return WM().framebuffer.height ? WM().framebuffer.height : p.screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return detail::ScrollBarSize();
    case SM_CYCAPTION:
        return detail::CaptionHeight();
    case SM_CYMENU:
        return MulDiv(26, dpi, 96);
    case SM_CXBORDER:
    // Matches the one-pixel edges PaintNonClient draws, which do not scale with dpi.
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
        return MulDiv(32, dpi, 96);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return MulDiv(16, dpi, 96);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return MulDiv(8, dpi, 96);
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pv, UINT) {
    if (action == SPI_GETWORKAREA && pv) {
        *static_cast<RECT*>(pv) = detail::WorkArea();
        return TRUE;
    }
    return FALSE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    // The name pointer itself serves as the handle, so nothing is loaded or needs freeing.
    return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(name));
}
HCURSOR SetCursor(HCURSOR c) {
    return c;
}

} // namespace ce
