// The progress bar ("msctls_progress32"): a range, a position and a step, drawn as a filled
// share of a framed track; and InitCommonControlsEx.
#include "platform/internal/ui.h"

#include <algorithm>

namespace ce {
namespace detail {
namespace {

// Keeps a range, position and step for each progress window and draws the position as a filled
// share of the track. The state is attached at WM_NCCREATE and released at WM_NCDESTROY. In
// between, position changes go through SetPos, which clamps and invalidates, and the later
// WM_PAINT works out the fill from the stored fields.
struct ProgressState {
    int lo = 0;
    int hi = 100;
    int pos = 0;
    int step = 10;
};

// Takes 64 bits so that position plus delta cannot overflow before the clamp. The bounds are
// sorted because std::clamp needs low <= high and a range may be set reversed.
void SetPos(HWND h, ProgressState* s, long long pos) {
    const int v = static_cast<int>(
        std::clamp<long long>(pos, std::min(s->lo, s->hi), std::max(s->lo, s->hi)));
    if (v == s->pos) return;
    s->pos = v;
    InvalidateRect(h, nullptr, FALSE);
}

void Paint(HWND h, ProgressState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    const bool vertical = (GetWindowLongW(h, GWL_STYLE) & PBS_VERTICAL) != 0;
    FillSolid(dc, r, GetSysColor(COLOR_3DLIGHT));
    FrameSolid(dc, r, GetSysColor(COLOR_BTNSHADOW));
    RECT in = r;
    InflateRect(&in, -1, -1);
    // Widened because hi minus lo can exceed an int. With range 0 to 200, position 50 and inner
    // width 98, the fill is 98 * 50 / 200 = 24 pixels. An empty or reversed range shows just the
    // track.
    const long long span = static_cast<long long>(s->hi) - s->lo;
    if (span > 0 && !IsRectEmpty(&in)) {
        const long long done = static_cast<long long>(s->pos) - s->lo;
        RECT fill = in;
        if (vertical)
            fill.top = in.bottom - static_cast<LONG>((in.bottom - in.top) * done / span);
        else
            fill.right = in.left + static_cast<LONG>((in.right - in.left) * done / span);
        if (!IsRectEmpty(&fill)) FillSolid(dc, fill, GetSysColor(COLOR_HIGHLIGHT));
    }
    EndPaint(h, &ps);
}

LRESULT ProgressProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    ProgressState* s = StateOf<ProgressState>(h);
    switch (msg) {
    case WM_NCCREATE:
        AttachState<ProgressState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_NCDESTROY:
        DetachState<ProgressState>(h);
        return DefWindowProcW(h, msg, w, l);
    case WM_PAINT:
        Paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // Packed before the fields change; only the low 16 bits of each bound fit in the result.
        const LRESULT old = MAKELONG(static_cast<WORD>(s->lo), static_cast<WORD>(s->hi));
        if (msg == PBM_SETRANGE) {
            s->lo = LOWORD(l);
            s->hi = HIWORD(l);
        } else {
            s->lo = static_cast<int>(w);
            s->hi = static_cast<int>(l);
        }
        SetPos(h, s, s->pos);
        // SetPos does not invalidate when the position survives the clamp, yet its share of the
        // new range may differ.
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE: {
        if (auto* r = reinterpret_cast<PBRANGE*>(l)) *r = {s->lo, s->hi};
        return w ? s->lo : s->hi;
    }
    case PBM_SETPOS: {
        const int old = s->pos;
        SetPos(h, s, static_cast<int>(w));
        return old;
    }
    case PBM_DELTAPOS: {
        const int old = s->pos;
        SetPos(h, s, static_cast<long long>(s->pos) + static_cast<int>(w));
        return old;
    }
    case PBM_GETPOS:
        return s->pos;
    case PBM_SETSTEP: {
        const int old = s->step;
        s->step = static_cast<int>(w);
        return old;
    }
    case PBM_STEPIT: {
        const int old = s->pos;
        // With range 0 to 100, position 95 and step 10 give 105, which wraps to 0 + 5 % 100 = 5;
        // landing exactly on 100 leaves a full bar.
        long long next = static_cast<long long>(s->pos) + s->step;
        // Past the end the bar starts over from the beginning.
        if (next > s->hi && s->hi > s->lo)
            next = s->lo + (next - s->hi) % (static_cast<long long>(s->hi) - s->lo);
        SetPos(h, s, next);
        return old;
    }
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

void RegisterProgressClass() {
    RegisterControlClass(PROGRESS_CLASSW, ProgressProc, 0);
}

} // namespace detail

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init && init->dwSize >= sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

} // namespace ce
