// Painting: update regions, WM_PAINT, device contexts for windows, scrolling window contents.
#include "platform/gdi.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cstring>

namespace ce {
namespace detail {
namespace {

RECT ClientSize(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r;
}

// Windows are painted parents first, lower top-level windows first.
HWND FindDirty(HWND h, HWND filter) {
    detail::Window* const win = Wnd(h);
    // A hidden window ends the search for its whole subtree, so its children keep their pending
    // updates until it is shown.
    if (!(win->style & WS_VISIBLE)) return nullptr;
    if ((!filter || filter == h || IsChild(filter, h)) && (!win->update.Empty() || win->ncDirty))
        return h;
    for (HWND c : win->children)
        if (HWND d = FindDirty(c, filter)) return d;
    return nullptr;
}

} // namespace

// Frames are painted right here and produce no message; only a client update is returned, as
// WM_PAINT. Each pass either clears one ncDirty flag or returns, and then searches again from the
// top. The update region is left as it is, so the same window is reported again until BeginPaint
// or ValidateRect empties it.
bool NextPaintMessage(MSG* out, HWND filter) {
    for (HWND top : TopLevelsBottomUp()) {
        for (;;) {
            HWND d = FindDirty(top, filter);
            if (!d) break;
            if (Wnd(d)->ncDirty) {
                PaintNonClient(d);
                Wnd(d)->ncDirty = false;
                ScreenChanged();
            }
            if (!Wnd(d)->update.Empty()) {
                *out = MSG{d, WM_PAINT, 0, 0, GetTickCount(), WM().stylusPos};
                return true;
            }
        }
    }
    return false;
}

void ScreenChanged() {
    WM().screenDirty = true;
}

RECT& WorkArea() {
    return WM().workArea;
}
ShellHooks& Shell() {
    return WM().shell;
}
bool LastDownWasHold() {
    return WM().lastDownHold;
}

} // namespace detail

using detail::WM;
using detail::Wnd;

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
    detail::Window* const win = Wnd(h);
    // A null window stands for all top-level windows, each invalidated in full.
    if (!h) {
        for (HWND w : WM().topLevels)
            InvalidateRect(w, nullptr, erase);
        return TRUE;
    }
    if (!IsWindow(h)) return FALSE;
    RECT c = detail::ClientSize(h);
    RECT r = c;
    // Parts outside the client area are dropped; a rectangle wholly outside still counts as
    // success.
    if (rect && !IntersectRect(&r, rect, &c)) return TRUE;
    win->update.Add(r);
    // Once set, the flag stays for the whole pending region, even if later calls pass FALSE, until
    // BeginPaint or a validation that empties the region clears it.
    if (erase) win->erase = true;
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return FALSE;
    if (rect) {
        win->update.Subtract(*rect);
    } else {
        win->update.Clear();
    }
    if (win->update.Empty()) win->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT rect, BOOL) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return FALSE;
    // The bounding box can cover more than the region itself, and reading it validates nothing.
    if (rect) *rect = win->update.Bounds();
    return win->update.Empty() ? FALSE : TRUE;
}

// Paints at once by sending WM_PAINT directly, without waiting for NextPaintMessage.
BOOL UpdateWindow(HWND h) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h) || !IsWindowVisible(h)) return FALSE;
    if (win->ncDirty) {
        detail::PaintNonClient(h);
        win->ncDirty = false;
        detail::ScreenChanged();
    }
    if (!win->update.Empty()) {
        SendMessageW(h, WM_PAINT, 0, 0);
        // A handler that skipped BeginPaint leaves the region filled, and the window would be
        // asked to paint again and again. The handler may also have destroyed the window, hence
        // the check first.
        if (IsWindow(h) && !win->update.Empty()) ValidateRect(h, nullptr);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN, UINT flags) {
    if (flags & RDW_INVALIDATE) InvalidateRect(h, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    // Walks a copy of the child list, because with RDW_UPDATENOW paint handlers run inside the
    // loop and may add or remove children. Each child is invalidated in full, whatever rect was.
    if (flags & RDW_ALLCHILDREN && IsWindow(h))
        for (HWND c : std::vector<HWND>(Wnd(h)->children))
            RedrawWindow(c, nullptr, nullptr, flags);
    if (flags & RDW_UPDATENOW) UpdateWindow(h);
    return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h) || !ps) return nullptr;
    std::memset(ps, 0, sizeof *ps);
    HWND top = detail::TopLevelOf(h);
    RECT cs = detail::ClientRectInSurface(h);
    detail::Region clip = win->update;
    // The update region is in client coordinates, while the DC clips in those of the top-level
    // window's surface.
    clip.Offset(cs.left, cs.top);
    detail::Region visible = detail::VisibleClientRegion(h);
    // clip = update ∩ visible
    detail::Region both;
    // Both lists hold disjoint rectangles, so their pairwise overlaps are disjoint too and can be
    // appended directly. Region::Add would merge more than 64 pieces into one bounding box and let
    // drawing spill outside the clip.
    for (const RECT& v : visible.rects) {
        detail::Region part = clip;
        part.Intersect(v);
        for (const RECT& r : part.rects)
            both.rects.push_back(r);
    }
    ps->rcPaint = win->update.Bounds();
    const bool erase = win->erase;
    // Cleared before WM_ERASEBKGND is sent, so anything the handlers invalidate from here on
    // remains pending and brings another paint.
    win->update.Clear();
    win->erase = false;
    HDC dc = detail::CreateSurfaceDC(Wnd(top)->surface.get(), {cs.left, cs.top}, both, h, true);
    ps->hdc = dc;
    if (erase && dc) {
        // A zero answer means the background was not erased, and fErase passes that job on to the
        // painter.
        ps->fErase = SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    detail::ScreenChanged();
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) detail::DestroySurfaceDC(ps->hdc);
    detail::ScreenChanged();
    return TRUE;
}

// Unlike BeginPaint, this clips to the whole visible client area and leaves the update region
// untouched.
HDC GetDC(HWND h) {
    if (!h) return nullptr;
    if (!IsWindow(h)) return nullptr;
    HWND top = detail::TopLevelOf(h);
    RECT cs = detail::ClientRectInSurface(h);
    detail::ScreenChanged();
    return detail::CreateSurfaceDC(Wnd(top)->surface.get(), {cs.left, cs.top},
                                   detail::VisibleClientRegion(h), h, true);
}

HDC GetWindowDC(HWND h) {
    if (!IsWindow(h)) return nullptr;
    HWND top = detail::TopLevelOf(h);
    // The origin is the window's corner, so frame drawing starts at 0, 0 and the client area is
    // not cut out.
    RECT ws = detail::WindowRectInSurface(h);
    detail::Region clip;
    clip.Add(ws);
    detail::ScreenChanged();
    return detail::CreateSurfaceDC(Wnd(top)->surface.get(), {ws.left, ws.top}, clip, h, true);
}

int ReleaseDC(HWND, HDC dc) {
    if (!detail::DestroySurfaceDC(dc)) return 0;
    detail::ScreenChanged();
    return 1;
}

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN,
                   LPRECT updateOut, UINT flags) {
    if (!IsWindow(h)) return 0;
    RECT area = detail::ClientSize(h);
    if (scroll) IntersectRect(&area, &area, scroll);
    // The area is what moves; the clip is the part of it where pixels may change.
    RECT clip = area;
    if (clipRect) IntersectRect(&clip, &clip, clipRect);
    RECT uncovered{0, 0, 0, 0};
    HWND top = detail::TopLevelOf(h);
    detail::Surface* s = Wnd(top)->surface.get();
    RECT cs = detail::ClientRectInSurface(h);
    // Pixels move only where the window is visible; everything else is repainted.
    if (IsWindowVisible(h) && s && (dx || dy)) {
        RECT src = area;
        OffsetRect(&src, cs.left, cs.top);
        RECT lim{0, 0, s->width, s->height};
        // Source rows outside the surface have no memory behind them. Since dst is later cut to
        // src as well, both ends of each copy stay within the surface.
        IntersectRect(&src, &src, &lim);
        RECT dst = src;
        OffsetRect(&dst, dx, dy);
        RECT clipS = clip;
        OffsetRect(&clipS, cs.left, cs.top);
        IntersectRect(&dst, &dst, &clipS);
        IntersectRect(&dst, &dst, &src);
        const int w = dst.right - dst.left;
        if (w > 0 && dst.bottom > dst.top) {
            // With dy zero, source and target overlap in the same row, which memmove allows and
            // memcpy does not.
            auto copyRow = [&](int y) {
                std::memmove(s->Row(y) + dst.left, s->Row(y - dy) + dst.left - dx,
                             static_cast<std::size_t>(w) * sizeof(std::uint32_t));
            };
            // Rows are copied in the order that reads each one before it is overwritten. Moving
            // down by 10, row 50 takes row 40, so row 40 must not have been replaced yet.
            if (dy > 0) {
                for (int y = dst.bottom - 1; y >= dst.top; --y)
                    copyRow(y);
            } else {
                for (int y = dst.top; y < dst.bottom; ++y)
                    copyRow(y);
            }
        }
        detail::ScreenChanged();
    }
    // What was not covered by moved pixels: the strip the scroll uncovered.
    detail::Region exposed;
    exposed.Add(clip);
    // In client coordinates: a 100 by 100 area moved up by 10 still covers rows 0 to 89, which
    // leaves 90 to 99 exposed.
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    IntersectRect(&moved, &moved, &area);
    exposed.Subtract(moved);
    // Pending invalid parts move with the contents.
    if (!Wnd(h)->update.Empty()) {
        // An invalid strip at rows 50 to 60 scrolled up by 10 now shows its stale pixels at 40 to
        // 50, so the region has to follow. Parts outside the scrolled area stay where they are.
        detail::Region inside = Wnd(h)->update;
        inside.Intersect(area);
        detail::Region outside = Wnd(h)->update;
        outside.Subtract(area);
        inside.Offset(dx, dy);
        inside.Intersect(clip);
        for (const RECT& r : inside.rects)
            outside.Add(r);
        Wnd(h)->update = outside;
    }
    // A diagonal scroll exposes an L shape whose bounding box can be the entire area, so the
    // invalidation below goes rectangle by rectangle.
    uncovered = exposed.Bounds();
    if (flags & (SW_INVALIDATE | SW_ERASE)) {
        for (const RECT& r : exposed.rects)
            InvalidateRect(h, &r, (flags & SW_ERASE) ? TRUE : FALSE);
    }
    // Children would be drawn over: let them repaint.
    for (HWND c : Wnd(h)->children)
        if (Wnd(c)->style & WS_VISIBLE) InvalidateRect(c, nullptr, TRUE), Wnd(c)->ncDirty = true;
    if (updateOut) *updateOut = uncovered;
    return exposed.Empty() ? 1 /* NULLREGION */ : 2 /* SIMPLEREGION */;
}

// ---- rectangles ----
BOOL SetRect(LPRECT r, int l, int t, int rt, int b) {
    if (!r) return FALSE;
    *r = {l, t, rt, b};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) {
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT d, const RECT* s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}
// The right and bottom edges are outside, so a point on the border of two touching rectangles
// belongs to just one.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // Built in a local first, so d may be the same rectangle as a or b, as in ScrollWindowEx.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        *d = {0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // An empty rectangle adds nothing, so its coordinates must not stretch the result. If both are
    // empty, the answer is FALSE.
    if (IsRectEmpty(a)) return CopyRect(d, b), !IsRectEmpty(b);
    if (IsRectEmpty(b)) return CopyRect(d, a), TRUE;
    *d = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

} // namespace ce
