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
    if (!(h->style & WS_VISIBLE)) return nullptr;
    if ((!filter || filter == h || IsChild(filter, h)) && (!h->update.Empty() || h->ncDirty))
        return h;
    for (HWND c : h->children)
        if (HWND d = FindDirty(c, filter)) return d;
    return nullptr;
}

} // namespace

bool NextPaintMessage(MSG* out, HWND filter) {
    for (HWND top : TopLevelsBottomUp()) {
        for (;;) {
            HWND d = FindDirty(top, filter);
            if (!d) break;
            if (d->ncDirty) {
                PaintNonClient(d);
                d->ncDirty = false;
                ScreenChanged();
            }
            if (!d->update.Empty()) {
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

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
    if (!h) {
        for (HWND w : WM().topLevels)
            InvalidateRect(w, nullptr, erase);
        return TRUE;
    }
    if (!IsWindow(h)) return FALSE;
    RECT c = detail::ClientSize(h);
    RECT r = c;
    if (rect && !IntersectRect(&r, rect, &c)) return TRUE;
    h->update.Add(r);
    if (erase) h->erase = true;
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
    if (!IsWindow(h)) return FALSE;
    if (rect) {
        h->update.Subtract(*rect);
    } else {
        h->update.Clear();
    }
    if (h->update.Empty()) h->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT rect, BOOL) {
    if (!IsWindow(h)) return FALSE;
    if (rect) *rect = h->update.Bounds();
    return h->update.Empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND h) {
    if (!IsWindow(h) || !IsWindowVisible(h)) return FALSE;
    if (h->ncDirty) {
        detail::PaintNonClient(h);
        h->ncDirty = false;
        detail::ScreenChanged();
    }
    if (!h->update.Empty()) {
        SendMessageW(h, WM_PAINT, 0, 0);
        if (IsWindow(h) && !h->update.Empty()) ValidateRect(h, nullptr);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN, UINT flags) {
    if (flags & RDW_INVALIDATE) InvalidateRect(h, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_ALLCHILDREN && IsWindow(h))
        for (HWND c : std::vector<HWND>(h->children))
            RedrawWindow(c, nullptr, nullptr, flags);
    if (flags & RDW_UPDATENOW) UpdateWindow(h);
    return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    if (!IsWindow(h) || !ps) return nullptr;
    std::memset(ps, 0, sizeof *ps);
    HWND top = detail::TopLevelOf(h);
    RECT cs = detail::ClientRectInSurface(h);
    detail::Region clip = h->update;
    clip.Offset(cs.left, cs.top);
    detail::Region visible = detail::VisibleClientRegion(h);
    // clip = update ∩ visible
    detail::Region both;
    for (const RECT& v : visible.rects) {
        detail::Region part = clip;
        part.Intersect(v);
        for (const RECT& r : part.rects)
            both.rects.push_back(r);
    }
    ps->rcPaint = h->update.Bounds();
    const bool erase = h->erase;
    h->update.Clear();
    h->erase = false;
    HDC dc = detail::CreateSurfaceDC(top->surface.get(), {cs.left, cs.top}, both, h);
    if (dc) dc->owned = true;
    ps->hdc = dc;
    if (erase && dc) {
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

HDC GetDC(HWND h) {
    if (!h) return nullptr;
    if (!IsWindow(h)) return nullptr;
    HWND top = detail::TopLevelOf(h);
    RECT cs = detail::ClientRectInSurface(h);
    detail::ScreenChanged();
    HDC dc = detail::CreateSurfaceDC(top->surface.get(), {cs.left, cs.top},
                                     detail::VisibleClientRegion(h), h);
    if (dc) dc->owned = true;
    return dc;
}

HDC GetWindowDC(HWND h) {
    if (!IsWindow(h)) return nullptr;
    HWND top = detail::TopLevelOf(h);
    RECT ws = detail::WindowRectInSurface(h);
    detail::Region clip;
    clip.Add(ws);
    detail::ScreenChanged();
    HDC dc = detail::CreateSurfaceDC(top->surface.get(), {ws.left, ws.top}, clip, h);
    if (dc) dc->owned = true;
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    detail::DestroySurfaceDC(dc);
    detail::ScreenChanged();
    return 1;
}

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN,
                   LPRECT updateOut, UINT flags) {
    if (!IsWindow(h)) return 0;
    RECT area = detail::ClientSize(h);
    if (scroll) IntersectRect(&area, &area, scroll);
    RECT clip = area;
    if (clipRect) IntersectRect(&clip, &clip, clipRect);
    RECT uncovered{0, 0, 0, 0};
    HWND top = detail::TopLevelOf(h);
    detail::Surface* s = top->surface.get();
    RECT cs = detail::ClientRectInSurface(h);
    // Pixels move only where the window is visible; everything else is repainted.
    if (IsWindowVisible(h) && s && (dx || dy)) {
        RECT src = area;
        OffsetRect(&src, cs.left, cs.top);
        RECT lim{0, 0, s->width, s->height};
        IntersectRect(&src, &src, &lim);
        RECT dst = src;
        OffsetRect(&dst, dx, dy);
        RECT clipS = clip;
        OffsetRect(&clipS, cs.left, cs.top);
        IntersectRect(&dst, &dst, &clipS);
        IntersectRect(&dst, &dst, &src);
        const int w = dst.right - dst.left;
        if (w > 0 && dst.bottom > dst.top) {
            auto copyRow = [&](int y) {
                std::memmove(s->Row(y) + dst.left, s->Row(y - dy) + dst.left - dx,
                             static_cast<std::size_t>(w) * sizeof(std::uint32_t));
            };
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
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    IntersectRect(&moved, &moved, &area);
    exposed.Subtract(moved);
    // Pending invalid parts move with the contents.
    if (!h->update.Empty()) {
        detail::Region inside = h->update;
        inside.Intersect(area);
        detail::Region outside = h->update;
        outside.Subtract(area);
        inside.Offset(dx, dy);
        inside.Intersect(clip);
        for (const RECT& r : inside.rects)
            outside.Add(r);
        h->update = outside;
    }
    uncovered = exposed.Bounds();
    if (flags & (SW_INVALIDATE | SW_ERASE)) {
        for (const RECT& r : exposed.rects)
            InvalidateRect(h, &r, (flags & SW_ERASE) ? TRUE : FALSE);
    }
    // Children would be drawn over: let them repaint.
    for (HWND c : h->children)
        if (c->style & WS_VISIBLE) InvalidateRect(c, nullptr, TRUE), c->ncDirty = true;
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
