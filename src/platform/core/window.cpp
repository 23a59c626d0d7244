// Window classes and windows: creation, destruction, geometry, z-order, text, window words.
#include "platform/internal/wm.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cstring>

namespace ce {
namespace {
using detail::WM;
using detail::Wnd;

// Compares names without regard to case, but only for ASCII a to z; other characters must match
// exactly. Both lengths have to agree: "Edi" against "EDIT" leaves the loop with n = 3, and 3 is
// not 4, so the result is false.
bool SameName(LPCWSTR a, const std::u16string& b) {
    std::size_t n = 0;
    for (; a[n]; ++n) {
        if (n >= b.size()) return false;
        WCHAR x = a[n], y = b[n];
        if (x >= u'a' && x <= u'z') x = static_cast<WCHAR>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<WCHAR>(y - 32);
        if (x != y) return false;
    }
    return n == b.size();
}

// Finds classes by string only; null and integer names match nothing. The classes are held through
// unique_ptr, so the returned pointer stays good while the list grows, which lets each window keep
// it in cls.
detail::ClassRec* FindClass(LPCWSTR name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (auto& c : WM().classes)
        if (SameName(name, c->name)) return c.get();
    return nullptr;
}

// A WS_CHILD window without a parent also counts as top-level, so loops that climb until this is
// true never step to a null parent.
bool IsTopLevel(HWND h) {
    detail::Window* const win = Wnd(h);
    return !(win->style & WS_CHILD) || !win->parent;
}

// Picks the list by the parent field, so it has to run before parent is changed.
void Unlink(HWND h) {
    detail::Window* const win = Wnd(h);
    auto& list = win->parent ? Wnd(win->parent)->children : WM().topLevels;
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Owned windows stay above their owner: a top-level window goes to the top of the z-order,
// its owned windows above it.
void RaiseTopLevel(HWND h) {
    auto& list = WM().topLevels;
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    std::size_t at = 0;
    // The front of the list is the top of the z-order. A window without WS_EX_TOPMOST goes in just
    // after the leading topmost ones: with T1 and T2 topmost, raising B in [T1, T2, A, B] gives at
    // = 2 and [T1, T2, B, A].
    if (!(Wnd(h)->exStyle & WS_EX_TOPMOST))
        while (at < list.size() && (Wnd(list[at])->exStyle & WS_EX_TOPMOST))
            ++at;
    list.insert(list.begin() + static_cast<long>(at), h);
    // The owned windows are gathered first because each recursive call reorders the list being
    // walked.
    std::vector<HWND> owned;
    for (HWND w : list)
        if (w != h && Wnd(w)->owner == h) owned.push_back(w);
    for (HWND w : owned)
        RaiseTopLevel(w);
}

// Only top-level windows get a surface; descendants are placed inside it by WindowRectInSurface.
// An unchanged size leaves the surface alone.
void ResizeSurface(HWND h) {
    detail::Window* const win = Wnd(h);
    if (!IsTopLevel(h)) return;
    const int w = win->rect.right - win->rect.left, ht = win->rect.bottom - win->rect.top;
    if (!win->surface) win->surface = std::make_unique<detail::Surface>();
    if (win->surface->width != w || win->surface->height != ht) win->surface->ResizeKeeping(w, ht);
}

void InvalidateAll(HWND h) {
    detail::Window* const win = Wnd(h);
    RECT c = detail::ClientRectInWindow(h);
    // The update region is kept in client coordinates, so the rectangle is moved to start at 0,0:
    // a bordered 100x50 window has the client area {1,1,99,49}, which becomes {0,0,98,48}.
    OffsetRect(&c, -c.left, -c.top);
    win->update.Clear();
    win->update.Add(c);
    win->erase = true;
    win->ncDirty = true;
    // Hidden children are skipped here; ShowWindow invalidates them when they appear.
    for (HWND ch : win->children)
        if (Wnd(ch)->style & WS_VISIBLE) InvalidateAll(ch);
}

// A child changed place or visibility: what it covered in its parent is drawn again.
void ExposeInParent(HWND h, const RECT& oldRect) {
    detail::Window* const win = Wnd(h);
    // A top-level window has its own surface, so nothing underneath has lost pixels and composing
    // the screen again is enough.
    if (IsTopLevel(h) || !win->parent) {
        detail::ScreenChanged();
        return;
    }
    HWND p = win->parent;
    RECT r = oldRect;
    InvalidateRect(p, &r, TRUE);
    for (HWND s : Wnd(p)->children) {
        if (s == h || !(Wnd(s)->style & WS_VISIBLE)) continue;
        RECT i;
        // Siblings under the old place are repaired too. The overlap is taken in the parent's
        // client coordinates, then moved to the sibling's window and then to its client area. For
        // a bordered sibling at {10,10,60,60} and r = {0,0,30,30}, i goes from {10,10,30,30} to
        // {0,0,20,20}, ci is {1,1,20,20}, and {0,0,19,19} is invalidated. An overlap that touches
        // only the frame still sets ncDirty.
        if (IntersectRect(&i, &Wnd(s)->rect, &r)) {
            OffsetRect(&i, -Wnd(s)->rect.left, -Wnd(s)->rect.top);
            RECT cl = detail::ClientRectInWindow(s);
            Wnd(s)->ncDirty = true;
            RECT ci;
            if (IntersectRect(&ci, &i, &cl)) {
                OffsetRect(&ci, -cl.left, -cl.top);
                InvalidateRect(s, &ci, TRUE);
            }
        }
    }
}

// The record is marked dead and parked, not deleted here, because callers further up the stack may
// still hold its Window pointer after a message handler destroyed the window.
void FreeWindow(HWND h) {
    Wnd(h)->dead = true;
    WM().graveyard.push_back(h);
}

void DestroyTree(HWND h) {
    // Owned top-level windows go first, as the device does.
    std::vector<HWND> owned;
    for (HWND w : WM().topLevels)
        if (Wnd(w)->owner == h) owned.push_back(w);
    for (HWND w : owned)
        if (IsWindow(w)) DestroyWindow(w);
    if (!IsWindow(h)) return;

    // The order is visible to window procedures: WM_DESTROY arrives while the children still
    // exist, WM_NCDESTROY after they are gone. A handler may destroy windows itself, hence the
    // liveness tests between the steps.
    SendMessageW(h, WM_DESTROY, 0, 0);
    // A copy again, because each child unlinks itself from this list as it dies.
    std::vector<HWND> kids = Wnd(h)->children;
    for (HWND c : kids)
        if (IsWindow(c)) DestroyTree(c);
    if (!IsWindow(h)) return;
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    detail::ForgetWindow(h);
    Unlink(h);
    FreeWindow(h);
}

} // namespace

namespace detail {

// Returns the window itself if it is top-level already, and null for null.
HWND TopLevelOf(HWND h) {
    while (h && !IsTopLevel(h))
        h = Wnd(h)->parent;
    return h;
}

// The client area relative to the window's own top left corner, frame included, so left and top
// are not zero for a framed window. GetClientRect shifts it to the origin for callers outside.
RECT ClientRectInWindow(HWND h) {
    detail::Window* const win = Wnd(h);
    RECT r{0, 0, win->rect.right - win->rect.left, win->rect.bottom - win->rect.top};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask must be compared; one
    // bit alone means just a border. With a caption height of 20, a 200x100 window gets
    // {1,21,199,99}.
    if ((win->style & WS_CAPTION) == WS_CAPTION) {
        InflateRect(&r, -1, -1);
        r.top += CaptionHeight();
    } else if (win->style & (WS_BORDER | WS_DLGFRAME)) {
        InflateRect(&r, -1, -1);
    }
    // A scroll bar takes room only when it is both shown and asked for by the style.
    if (win->bars[SB_VERT].shown && (win->style & WS_VSCROLL)) r.right -= ScrollBarSize();
    if (win->bars[SB_HORZ].shown && (win->style & WS_HSCROLL)) r.bottom -= ScrollBarSize();
    // A window smaller than its frame gets an empty client area, never one with negative size.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

RECT WindowRectInSurface(HWND h) {
    detail::Window* const win = Wnd(h);
    RECT r{0, 0, win->rect.right - win->rect.left, win->rect.bottom - win->rect.top};
    HWND w = h;
    // A child's rect is relative to its parent's client area, so each step adds the child's
    // position and then the offset of that client area within the parent. A child at 10,10 in a
    // top-level window whose client area starts at 1,21 ends up at 11,31. The top-level rect
    // itself is left out, since its surface starts at 0,0.
    while (!IsTopLevel(w)) {
        OffsetRect(&r, Wnd(w)->rect.left, Wnd(w)->rect.top);
        HWND p = Wnd(w)->parent;
        RECT pc = ClientRectInWindow(p);
        OffsetRect(&r, pc.left, pc.top);
        w = p;
    }
    return r;
}

RECT ClientRectInSurface(HWND h) {
    RECT w = WindowRectInSurface(h);
    RECT c = ClientRectInWindow(h);
    OffsetRect(&c, w.left, w.top);
    return c;
}

// The position in the surface plus the top-level window's place on the screen.
POINT WindowScreenOrigin(HWND h) {
    HWND top = TopLevelOf(h);
    RECT w = WindowRectInSurface(h);
    return {Wnd(top)->rect.left + w.left, Wnd(top)->rect.top + w.top};
}

// The part of the client area where the window may draw, in surface coordinates. It is empty as
// soon as the window or an ancestor is hidden; otherwise the client area is cut down to that of
// each ancestor, and visible children are taken out.
Region VisibleClientRegion(HWND h) {
    Region rgn;
    for (HWND w = h; w; w = IsTopLevel(w) ? nullptr : Wnd(w)->parent)
        if (!(Wnd(w)->style & WS_VISIBLE)) return rgn;
    rgn.Add(ClientRectInSurface(h));
    for (HWND w = h; !IsTopLevel(w); w = Wnd(w)->parent)
        rgn.Intersect(ClientRectInSurface(Wnd(w)->parent));
    for (HWND c : Wnd(h)->children)
        if (Wnd(c)->style & WS_VISIBLE) rgn.Subtract(WindowRectInSurface(c));
    // Siblings that ask for it are kept clear of what lies above them.
    for (HWND w = h; !IsTopLevel(w); w = Wnd(w)->parent) {
        if (!(Wnd(w)->style & WS_CLIPSIBLINGS)) continue;
        // The children list runs from top to bottom, so only siblings before w lie above it and
        // the walk stops there. Since the outer loop climbs, an ancestor with WS_CLIPSIBLINGS also
        // keeps its descendants clear of what covers the ancestor.
        for (HWND s : Wnd(Wnd(w)->parent)->children) {
            if (s == w) break;
            if (Wnd(s)->style & WS_VISIBLE) rgn.Subtract(WindowRectInSurface(s));
        }
    }
    return rgn;
}

// Walks the list backwards, because its front is the topmost window; drawn in this order, higher
// windows cover lower ones.
std::vector<HWND> TopLevelsBottomUp() {
    std::vector<HWND> out;
    for (auto it = WM().topLevels.rbegin(); it != WM().topLevels.rend(); ++it)
        if (Wnd(*it)->style & WS_VISIBLE) out.push_back(*it);
    return out;
}

} // namespace detail

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The lookup ignores ASCII case, so "edit" is refused once "EDIT" exists.
    if (FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto rec = std::make_unique<detail::ClassRec>();
    // The structure is copied, but its string pointers belong to the caller. The name is therefore
    // kept as a string of our own and both pointers are cleared, so that none is left dangling.
    rec->wc = *wc;
    rec->name = wc->lpszClassName;
    rec->wc.lpszClassName = nullptr;
    rec->wc.lpszMenuName = nullptr;
    WM().classes.push_back(std::move(rec));
    return static_cast<ATOM>(0xC000 + WM().classes.size());
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
    detail::ClassRec* c = FindClass(name);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows point straight at their class record, so it must not go while a live window uses it.
    // Dead windows do not count.
    bool used = false;
    detail::g_windows.ForEach(
        [&](std::uintptr_t, const detail::Window* w) { used = used || (!w->dead && w->cls == c); });
    if (used) return FALSE;
    auto& v = WM().classes;
    v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR name, WNDCLASSW* out) {
    detail::ClassRec* c = FindClass(name);
    if (!c || !out) return FALSE;
    *out = c->wc;
    // Points into the class record, so the name is valid only while the class stays registered.
    // lpszMenuName comes back null, as RegisterClassW clears it.
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

// Checks its arguments, fills in the record, links it into the z-order and only then sends
// WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, so handlers already find a complete window. Any of
// them may destroy it, so liveness is tested after each. Null is returned on failure or if the
// window did not survive.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    detail::ClassRec* cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* rec = new detail::Window;
    HWND h = detail::g_windows.Add<HWND>(rec);
    rec->self = h;
    Wnd(h)->cls = cls;
    // Copied from the class, so replacing it later through GWL_WNDPROC affects this window alone.
    Wnd(h)->proc = cls->wc.lpfnWndProc;
    Wnd(h)->style = style;
    Wnd(h)->exStyle = exStyle;
    Wnd(h)->instance = instance;
    Wnd(h)->extra.assign(static_cast<std::size_t>(std::max(0, cls->wc.cbWndExtra)), 0);
    if (windowName) Wnd(h)->text = windowName;
    const bool child = (style & WS_CHILD) != 0;
    if (child) {
        Wnd(h)->parent = parent;
        // For a child the menu argument carries the control id, which GetDlgCtrlID returns.
        Wnd(h)->id = reinterpret_cast<UINT_PTR>(menu);
    } else {
        // Only top-level windows can own: given a button in a dialog as parent, the dialog becomes
        // the owner.
        Wnd(h)->owner = parent ? detail::TopLevelOf(parent) : nullptr;
    }
    if (!child) {
        RECT wa = detail::WorkArea();
        // CW_USEDEFAULT in x also replaces y, and in width also replaces height; whatever was
        // passed for the second value is ignored.
        if (x == CW_USEDEFAULT) x = wa.left, y = wa.top;
        if (width == CW_USEDEFAULT) width = wa.right - wa.left, height = wa.bottom - wa.top;
    } else {
        if (x == CW_USEDEFAULT) x = 0, y = 0;
        if (width == CW_USEDEFAULT) width = 0, height = 0;
    }
    Wnd(h)->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    if (child) {
        Wnd(parent)->children.push_back(h); // later siblings lie below: z-order is creation order
    } else {
        WM().topLevels.insert(WM().topLevels.begin(), h);
        RaiseTopLevel(h);
    }
    // The window is hidden during the creation messages. Were the bit left set, ShowWindow at the
    // end would see no change and skip WM_SHOWWINDOW and the first invalidation. The style
    // argument still holds the caller's wish.
    Wnd(h)->style &= ~WS_VISIBLE;
    ResizeSurface(h);

    CREATESTRUCTW cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // A zero from WM_NCCREATE or -1 from WM_CREATE cancels the creation. WM_CREATE is not sent if
    // the first handler already destroyed the window.
    if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        (IsWindow(h) && SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)) {
        if (IsWindow(h)) DestroyWindow(h);
        return nullptr;
    }
    if (!IsWindow(h)) return nullptr;
    RECT c = detail::ClientRectInWindow(h);
    SendMessageW(
        h, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    if (!IsWindow(h)) return nullptr;
    SendMessageW(
        h, WM_MOVE, 0,
        MAKELPARAM(static_cast<WORD>(Wnd(h)->rect.left), static_cast<WORD>(Wnd(h)->rect.top)));
    if (!IsWindow(h)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND h) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // These values are read now because hiding and destroying change them or make the handle
    // invalid.
    const bool wasVisible = IsWindowVisible(h);
    const RECT oldRect = win->rect;
    const bool top = IsTopLevel(h);
    HWND parent = win->parent;
    const bool wasActive = detail::WM().active == h;
    HWND owner = win->owner;
    // Hide first so that focus, activation and the covered pixels are sorted out while the
    // window still exists.
    if (wasVisible) ShowWindow(h, SW_HIDE);
    DestroyTree(h);
    if (!top && wasVisible && IsWindow(parent)) {
        RECT r = oldRect;
        InvalidateRect(parent, &r, TRUE);
    }
    if (top) {
        detail::ScreenChanged();
        // Hiding has already passed activation on if the window was visible, so this acts only
        // when the recorded active window is no longer live.
        if (wasActive && !IsWindow(detail::WM().active)) detail::ActivateNext(owner);
    }
    return TRUE;
}

BOOL IsWindow(HWND h) {
    return detail::IsLive(h) ? TRUE : FALSE;
}

// Every window up to the top-level one must be visible; one hidden ancestor is enough for FALSE.
BOOL IsWindowVisible(HWND h) {
    for (HWND w = h; w; w = IsTopLevel(w) ? nullptr : Wnd(w)->parent) {
        if (!IsWindow(w) || !(Wnd(w)->style & WS_VISIBLE)) return FALSE;
    }
    return h ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND h) {
    return IsWindow(h) && !(Wnd(h)->style & WS_DISABLED);
}

// True at any depth, but a window is not its own child. The climb ends at the top-level window, so
// owned windows do not count.
BOOL IsChild(HWND parent, HWND h) {
    if (!IsWindow(parent) || !IsWindow(h)) return FALSE;
    for (HWND w = h; w && !IsTopLevel(w); w = Wnd(w)->parent)
        if (Wnd(w)->parent == parent) return TRUE;
    return FALSE;
}

// Returns whether the window was visible before, not whether the call worked. SW_MINIMIZE is
// handled as hiding.
BOOL ShowWindow(HWND h, int cmd) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return FALSE;
    const bool was = (win->style & WS_VISIBLE) != 0;
    const bool show = cmd != SW_HIDE && cmd != SW_MINIMIZE;
    // Without a change no message is sent, but showing a visible top-level window still activates
    // it unless SW_SHOWNA is given.
    if (was == show) {
        if (show && IsTopLevel(h) && cmd != SW_SHOWNA) SetActiveWindow(h);
        return was;
    }
    SendMessageW(h, WM_SHOWWINDOW, show, 0);
    if (!IsWindow(h)) return was;
    if (show) {
        win->style |= WS_VISIBLE;
        InvalidateAll(h);
        if (IsTopLevel(h)) {
            RaiseTopLevel(h);
            detail::ScreenChanged();
            if (cmd != SW_SHOWNA) SetActiveWindow(h);
        }
    } else {
        HWND focus = GetFocus();
        // Focus must not stay inside a hidden window. A child hands it to its parent; a top-level
        // window just drops it, and ActivateNext follows below if the window was active.
        if (focus && (focus == h || IsChild(h, focus))) {
            if (IsTopLevel(h)) {
                detail::SetFocusRaw(nullptr);
            } else {
                SetFocus(win->parent);
            }
        }
        if (GetCapture() == h) ReleaseCapture();
        win->style &= ~WS_VISIBLE;
        ExposeInParent(h, win->rect);
        if (IsTopLevel(h) && detail::WM().active == h) detail::ActivateNext(win->owner);
    }
    return was;
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return FALSE;
    RECT old = win->rect;
    RECT nr = old;
    // The move comes first and the new size is measured from the moved corner, so both combine.
    // From {10,10,110,60} with x = 20, y = 10, cx = 50, cy = 50, nr becomes {20,10,120,60} and
    // then {20,10,70,60}.
    if (!(flags & SWP_NOMOVE)) OffsetRect(&nr, x - old.left, y - old.top);
    if (!(flags & SWP_NOSIZE)) {
        nr.right = nr.left + std::max(0, cx);
        nr.bottom = nr.top + std::max(0, cy);
    }
    if (!(flags & SWP_NOZORDER) && IsTopLevel(h)) {
        // The style bit is set before raising, because RaiseTopLevel reads it to choose the place
        // in the list.
        if (after == HWND_TOPMOST) win->exStyle |= WS_EX_TOPMOST;
        if (after == HWND_NOTOPMOST) win->exStyle &= ~WS_EX_TOPMOST;
        if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) RaiseTopLevel(h);
        detail::ScreenChanged();
    }
    const bool moved = nr.left != old.left || nr.top != old.top;
    const bool sized = (nr.right - nr.left) != (old.right - old.left) ||
                       (nr.bottom - nr.top) != (old.bottom - old.top);
    if (moved || sized) {
        // Must be read before rect changes, as the client area is computed from it.
        RECT oldClient = detail::ClientRectInWindow(h);
        win->rect = nr;
        ResizeSurface(h);
        if (IsWindowVisible(h) && !(flags & SWP_NOREDRAW)) {
            if (!IsTopLevel(h)) ExposeInParent(h, old);
            // The whole window is drawn again when a top-level window is resized, when the class
            // asks for it with CS_HREDRAW or CS_VREDRAW, or, below, when a child moves.
            if (sized && (IsTopLevel(h) || (win->cls->wc.style & (CS_HREDRAW | CS_VREDRAW)))) {
                InvalidateAll(h);
            } else if (sized || moved) {
                if (moved && !IsTopLevel(h)) {
                    InvalidateAll(h);
                } else {
                    // Only what the new size uncovered needs painting.
                    RECT nc = detail::ClientRectInWindow(h);
                    RECT all{0, 0, nc.right - nc.left, nc.bottom - nc.top};
                    win->update.Add(all);
                    // When the client area grows from 100x50 to 120x50, this adds {0,0,120,50} and
                    // removes {0,0,100,50}, which leaves the strip {100,0,120,50}.
                    win->update.Subtract(
                        {0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top});
                    win->erase = true;
                    win->ncDirty = true;
                }
            }
            detail::ScreenChanged();
        }
        // WM_MOVE and WM_SIZE are sent for hidden windows and with SWP_NOREDRAW too; those
        // conditions only hold back painting. The WM_MOVE handler may destroy the window, so it is
        // tested again before WM_SIZE.
        if (moved)
            SendMessageW(h, WM_MOVE, 0,
                         MAKELPARAM(static_cast<WORD>(nr.left), static_cast<WORD>(nr.top)));
        if (sized && IsWindow(h)) {
            RECT c = detail::ClientRectInWindow(h);
            SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(c.right - c.left),
                                    static_cast<WORD>(c.bottom - c.top)));
        }
    }
    if (!IsWindow(h)) return FALSE;
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    // A changed frame style can alter the client area without altering rect, so WM_SIZE is sent
    // even if the outer size is the same.
    if (flags & SWP_FRAMECHANGED) {
        InvalidateAll(h);
        RECT c = detail::ClientRectInWindow(h);
        SendMessageW(
            h, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    }
    return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int w, int ht, BOOL repaint) {
    return SetWindowPos(h, nullptr, x, y, w, ht,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND h) {
    if (!IsWindow(h)) return FALSE;
    if (IsTopLevel(h)) {
        RaiseTopLevel(h);
        detail::ScreenChanged();
    } else {
        auto& v = Wnd(Wnd(h)->parent)->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
        // The front of the children list is the top, so this places the child above its siblings.
        v.insert(v.begin(), h);
        InvalidateAll(h);
    }
    return TRUE;
}

BOOL GetClientRect(HWND h, LPRECT r) {
    if (!IsWindow(h) || !r) return FALSE;
    RECT c = detail::ClientRectInWindow(h);
    *r = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL GetWindowRect(HWND h, LPRECT r) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h) || !r) return FALSE;
    POINT o = detail::WindowScreenOrigin(h);
    *r = {o.x, o.y, o.x + (win->rect.right - win->rect.left),
          o.y + (win->rect.bottom - win->rect.top)};
    return TRUE;
}

// Adds the window's screen origin and the frame offset of its client area; ScreenToClient
// subtracts the same sum.
BOOL ClientToScreen(HWND h, LPPOINT pt) {
    if (!IsWindow(h) || !pt) return FALSE;
    POINT o = detail::WindowScreenOrigin(h);
    RECT c = detail::ClientRectInWindow(h);
    pt->x += o.x + c.left;
    pt->y += o.y + c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT pt) {
    if (!IsWindow(h) || !pt) return FALSE;
    POINT o = detail::WindowScreenOrigin(h);
    RECT c = detail::ClientRectInWindow(h);
    pt->x -= o.x + c.left;
    pt->y -= o.y + c.top;
    return TRUE;
}

// A null window stands for the screen. The shift is the distance between the two client origins:
// from 100,50 to 30,20 gives dx = 70 and dy = 30, so point 5,5 becomes 75,35. The result packs
// both shifts as 16-bit words, so a negative one has to be read back as signed.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
    POINT d{0, 0};
    if (from) ClientToScreen(from, &d);
    POINT e{0, 0};
    if (to) ClientToScreen(to, &e);
    const int dx = d.x - e.x, dy = d.y - e.y;
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND GetParent(HWND h) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return nullptr;
    return (win->style & WS_CHILD) ? win->parent : win->owner;
}

HWND SetParent(HWND h, HWND np) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h) || !(win->style & WS_CHILD) || !IsWindow(np)) return nullptr;
    HWND old = win->parent;
    // The order matters: exposing and unlinking both go through win->parent and so need the old
    // parent. The window keeps its rect, which from now on is relative to the new parent, and goes
    // on top of its new siblings.
    ExposeInParent(h, win->rect);
    Unlink(h);
    win->parent = np;
    Wnd(np)->children.insert(Wnd(np)->children.begin(), h);
    InvalidateAll(h);
    return old;
}

HWND GetWindow(HWND h, UINT cmd) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return nullptr;
    if (cmd == GW_CHILD) return win->children.empty() ? nullptr : win->children.front();
    if (cmd == GW_OWNER) return win->owner;
    // Siblings for a child, all top-level windows otherwise. The list runs from top to bottom, so
    // GW_HWNDNEXT gives the window just below and GW_HWNDPREV the one just above.
    auto& list = IsTopLevel(h) ? WM().topLevels : Wnd(win->parent)->children;
    auto it = std::find(list.begin(), list.end(), h);
    switch (cmd) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return (it + 1) == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDesktopWindow() {
    return nullptr;
}

// Takes pt in the parent's client coordinates and looks at direct children only. The first hit is
// the topmost; the parent itself is returned if only its client area is hit.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    if (!IsWindow(parent)) return nullptr;
    for (HWND c : Wnd(parent)->children)
        if ((Wnd(c)->style & WS_VISIBLE) && PtInRect(&Wnd(c)->rect, pt)) return c;
    RECT cl;
    GetClientRect(parent, &cl);
    return PtInRect(&cl, pt) ? parent : nullptr;
}

HWND WindowFromPoint(POINT pt) {
    for (HWND top : WM().topLevels) {
        if (!(Wnd(top)->style & WS_VISIBLE) || !PtInRect(&Wnd(top)->rect, pt)) continue;
        HWND w = top;
        for (;;) {
            // Each level converts the original screen point afresh, since child rects are relative
            // to the client area of w. The descent ends at the deepest visible window under the
            // point; disabled windows are not passed over.
            POINT local = pt;
            ScreenToClient(w, &local);
            HWND next = nullptr;
            for (HWND c : Wnd(w)->children)
                if ((Wnd(c)->style & WS_VISIBLE) && PtInRect(&Wnd(c)->rect, local)) {
                    next = c;
                    break;
                }
            if (!next) return w;
            w = next;
        }
    }
    return nullptr;
}

// A null argument matches everything. The class name ignores ASCII case, while the title must
// match exactly; the topmost match wins.
HWND detail::FindLocalWindow(LPCWSTR className, LPCWSTR windowName) {
    for (HWND w : WM().topLevels) {
        if (className && !SameName(className, Wnd(w)->cls->name)) continue;
        if (windowName && Wnd(w)->text != std::u16string(windowName)) continue;
        return w;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    if (HWND w = detail::FindLocalWindow(className, windowName)) return w;
    return detail::FindRemoteWindow(className, windowName);
}

LONG_PTR GetWindowLongPtrW(HWND h, int index) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(win->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(win->exStyle);
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(win->proc);
    case GWL_USERDATA:
        return win->userData;
    case GWL_ID:
        return static_cast<LONG_PTR>(win->id);
    default:
        break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > win->extra.size()) {
        // Non-negative indexes are byte offsets into the extra bytes. If a LONG_PTR does not fit
        // but a LONG does, the LONG is read: with 12 extra bytes, 8-byte pointers and index 8, 8 +
        // 8 exceeds 12 but 8 + 4 does not. memcpy is used because the offset need not be aligned.
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= win->extra.size()) {
            LONG v;
            std::memcpy(&v, win->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR v;
    std::memcpy(&v, win->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtrW(HWND h, int index, LONG_PTR value) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return 0;
    LONG_PTR old = GetWindowLongPtrW(h, index);
    switch (index) {
    case GWL_STYLE: {
        const DWORD was = win->style;
        win->style = static_cast<DWORD>(value);
        if ((was ^ win->style) & WS_VISIBLE) {
            // ShowWindow compares against the current visibility bit, so the old style is put back
            // for the call; otherwise it would see no change and do nothing. The complete new
            // style is stored afterwards.
            win->style = was;
            ShowWindow(h, (value & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
            win->style = static_cast<DWORD>(value);
        }
        return old;
    }
    case GWL_EXSTYLE:
        win->exStyle = static_cast<DWORD>(value);
        return old;
    case GWL_WNDPROC:
        win->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_USERDATA:
        win->userData = value;
        return old;
    case GWL_ID:
        win->id = static_cast<UINT_PTR>(value);
        return old;
    default:
        break;
    }
    // Chooses the width by the same rule as GetWindowLongPtrW, so a value is read back at the size
    // it was written.
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= win->extra.size()) {
        std::memcpy(win->extra.data() + index, &value, sizeof value);
    } else if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= win->extra.size()) {
        LONG v = static_cast<LONG>(value);
        std::memcpy(win->extra.data() + index, &v, sizeof v);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return old;
}

// Cuts the value to a LONG, so anything as wide as a pointer needs GetWindowLongPtrW.
LONG GetWindowLongW(HWND h, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(h, index));
}
LONG SetWindowLongW(HWND h, int index, LONG v) {
    return static_cast<LONG>(SetWindowLongPtrW(h, index, v));
}

int GetDlgCtrlID(HWND h) {
    return IsWindow(h) ? static_cast<int>(Wnd(h)->id) : 0;
}

int GetClassNameW(HWND h, LPWSTR buf, int size) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h) || !buf || size <= 0) return 0;
    // size includes the terminating zero: "ListBox" with size 5 copies "List" and returns 4.
    const int n = std::min<int>(size - 1, static_cast<int>(win->cls->name.size()));
    std::copy_n(win->cls->name.data(), n, buf);
    buf[n] = 0;
    return n;
}

BOOL SetWindowTextW(HWND h, LPCWSTR text) {
    // The text goes through WM_SETTEXT, so the window procedure decides what becomes of it, and
    // its zero result is reported as FALSE.
    return IsWindow(h) && SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextW(HWND h, LPWSTR buf, int size) {
    if (!IsWindow(h) || !buf || size <= 0) return 0;
    return static_cast<int>(
        SendMessageW(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthW(HWND h) {
    return IsWindow(h) ? static_cast<int>(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// Returns whether the window was disabled before the call, not whether it succeeded. WM_ENABLE is
// sent only on a real change.
BOOL EnableWindow(HWND h, BOOL enable) {
    detail::Window* const win = Wnd(h);
    if (!IsWindow(h)) return FALSE;
    const BOOL wasDisabled = (win->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        win->style &= ~WS_DISABLED;
        SendMessageW(h, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        win->style |= WS_DISABLED;
        HWND f = GetFocus();
        // A disabled window must not keep the keyboard or the stylus, so focus in it or its
        // children and its own capture are given up before WM_ENABLE.
        if (f == h || IsChild(h, f)) SetFocus(nullptr);
        if (GetCapture() == h) ReleaseCapture();
        SendMessageW(h, WM_ENABLE, FALSE, 0);
    }
    // True only if the state changed: disabled before and enable = TRUE compares 1 with 0 and
    // repaints, while disabled before and enable = FALSE compares 1 with 1 and does not.
    if (IsWindow(h) && wasDisabled != !enable)
        InvalidateRect(h, nullptr, TRUE), win->ncDirty = true;
    return wasDisabled;
}

} // namespace ce
