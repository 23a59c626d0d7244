// The input panel: an on-screen keyboard above the menu bar with Latin and Russian letters,
// digits and punctuation. Its keys reach the focus window as a hardware key would.
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell/shell_internal.h"

#include <string_view>

namespace ce {
namespace detail::shell {
namespace {

// Lays out, paints and runs a tap keyboard whose keys come from two static layout tables. KeyRect
// is the one place that turns a table position into pixels, and both Paint and KeyAt use it, so
// what is drawn and what is hit agree. SipProc records a press in g_panel and calls Fire when the
// pointer is released over the same key; Fire either changes g_panel or puts events at the front
// of the input queue. ShowInputPanel creates the window when it is first needed, so
// RegisterSipClass has to run before it.
enum class Kind { Char, Back, Enter, Shift, Space, Layout, Gap };

struct Key {
    Kind kind;
    char16_t lower = 0;
    char16_t upper = 0;
    int width = 2; // in half keys; every row is 28 half keys wide
};
using Row = std::vector<Key>;

constexpr int kRows = 5;
constexpr int kRowWidth = 28;

// Pairs lower[i] with upper[i]. Only the length of lower bounds the loop, so upper must be at
// least as long.
Row Chars(std::u16string_view lower, std::u16string_view upper) {
    Row r;
    for (std::size_t i = 0; i < lower.size(); ++i)
        r.push_back({Kind::Char, lower[i], upper[i], 2});
    return r;
}

Row Join(std::initializer_list<Row> parts) {
    Row r;
    for (const Row& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// A row of one key that carries no characters, so that Join can mix special keys and gaps with
// runs of letters.
Row One(Kind k, int width) {
    return {Key{k, 0, 0, width}};
}

struct Layout {
    Row rows[kRows];
    const char16_t* switchLabel; // names the layout the switch key goes to
};

// The tables are built on the first call and live on, so references to their rows and keys stay
// valid when the layout changes. The widths in a row must add up to kRowWidth, because KeyRect
// scales by it: the first row has 13 characters of 2 and a Back of 2, which makes 28. Index 0 is
// Latin and any other value gives Russian.
const Layout& LayoutAt(int index) {
    static const Layout latin{
        {Join({Chars(u"`1234567890-=", u"~!@#$%^&*()_+"), One(Kind::Back, 2)}),
         Join({One(Kind::Gap, 1), Chars(u"qwertyuiop[]\\", u"QWERTYUIOP{}|"), One(Kind::Gap, 1)}),
         Join({One(Kind::Gap, 2), Chars(u"asdfghjkl;'", u"ASDFGHJKL:\""), One(Kind::Enter, 4)}),
         Join({One(Kind::Shift, 4), Chars(u"zxcvbnm,./", u"ZXCVBNM<>?"), One(Kind::Shift, 4)}),
         Join({One(Kind::Layout, 4), One(Kind::Space, 24)})},
        u"РУС"};
    static const Layout russian{
        {Join({Chars(u"ё1234567890-=", u"Ё!\"№;%:?*()_+"), One(Kind::Back, 2)}),
         Join({One(Kind::Gap, 2), Chars(u"йцукенгшщзхъ", u"ЙЦУКЕНГШЩЗХЪ"), One(Kind::Gap, 2)}),
         Join({One(Kind::Gap, 2), Chars(u"фывапролджэ", u"ФЫВАПРОЛДЖЭ"), One(Kind::Enter, 4)}),
         Join({One(Kind::Shift, 4), Chars(u"ячсмитьбю.", u"ЯЧСМИТЬБЮ,"), One(Kind::Shift, 4)}),
         Join({One(Kind::Layout, 4), One(Kind::Space, 24)})},
        u"ENG"};
    return index == 0 ? latin : russian;
}

struct Panel {
    int layout = 0;
    bool shift = false; // applies to the next character only
    // -1 means that no key is held; the mouse handlers test pressedRow for this.
    int pressedRow = -1, pressedCol = -1;
    // Drives the highlight only. The release works out for itself whether the pointer is still on
    // the key.
    bool pressedInside = false;
};
Panel g_panel;

constexpr COLORREF kBack = RGB(0xC8, 0xCE, 0xD8);
constexpr COLORREF kFace = RGB(0xFC, 0xFC, 0xFC);
constexpr COLORREF kSpecialFace = RGB(0xE4, 0xE8, 0xEE);
constexpr COLORREF kEdge = RGB(0x8C, 0x94, 0xA4);
constexpr COLORREF kInk = RGB(0x10, 0x10, 0x10);
constexpr COLORREF kPressed = RGB(0x3C, 0x6E, 0xC8);
constexpr COLORREF kLatched = RGB(0xB4, 0xCC, 0xF0);

// Rounds each edge from its distance to the row's start instead of adding up rounded widths, so
// neighbours share an edge and no error builds up. With a client width of 240 and a pad of 2, a
// unit is 236 / 28 = 8.43 pixels; the second key of the first row starts at 2 + 17 = 19 and ends
// at 2 + 34 = 36, then shrinks to 20..35.
RECT KeyRect(const RECT& c, int row, int col) {
    const int pad = Scaled(2);
    const double unit = static_cast<double>(c.right - 2 * pad) / kRowWidth;
    const double rowH = static_cast<double>(c.bottom - 2 * pad) / kRows;
    const Row& keys = LayoutAt(g_panel.layout).rows[row];
    int before = 0;
    for (int i = 0; i < col; ++i)
        before += keys[i].width;
    RECT r{pad + static_cast<LONG>(before * unit + 0.5), pad + static_cast<LONG>(row * rowH + 0.5),
           pad + static_cast<LONG>((before + keys[col].width) * unit + 0.5),
           pad + static_cast<LONG>((row + 1) * rowH + 0.5)};
    // Leaves a strip of background between neighbouring keys. A tap on that strip hits no key.
    InflateRect(&r, -1, -1);
    return r;
}

// Tries the keys of the current layout one by one. On a miss, which includes gaps and the space
// between keys, row and col are left untouched, so callers may read them only after a true result.
bool KeyAt(HWND h, POINT pt, int* row, int* col) {
    RECT c;
    GetClientRect(h, &c);
    for (int r = 0; r < kRows; ++r) {
        const Row& keys = LayoutAt(g_panel.layout).rows[r];
        for (int k = 0; k < static_cast<int>(keys.size()); ++k) {
            if (keys[k].kind == Kind::Gap) continue;
            const RECT kr = KeyRect(c, r, k);
            if (PtInRect(&kr, pt)) {
                *row = r;
                *col = k;
                return true;
            }
        }
    }
    return false;
}

// Simple glyphs for the keys that have no letter, drawn from filled strips.
void DrawGlyph(HDC dc, Kind kind, const RECT& r, COLORREF ink) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The stroke is at least one pixel thick, or the strips would vanish at a small scale.
    const int s = Scaled(7), t = std::max(1, Scaled(2));
    auto strip = [&](int l, int tp, int rt, int b) { FillSolid(dc, {l, tp, rt, b}, ink); };
    auto leftHead = [&](int x) { // an arrow head pointing left with its tip at x
        // Each column further right is one pixel taller at both ends, which gives the slanted
        // sides.
        for (int i = 0; i <= s / 2 + 1; ++i)
            strip(x + i, cy - i, x + i + 1, cy + i + t);
    };
    switch (kind) {
    case Kind::Back:
        strip(cx - s + 2, cy, cx + s, cy + t);
        leftHead(cx - s);
        break;
    case Kind::Enter:
        strip(cx + s - t, cy - s, cx + s, cy + t);
        strip(cx - s + 2, cy, cx + s, cy + t);
        leftHead(cx - s);
        break;
    case Kind::Shift:
        // The arrow head, row by row from its tip: row i is 2 * i + 1 pixels wide.
        for (int i = 0; i <= s; ++i)
            strip(cx - i, cy - s + i, cx + i + 1, cy - s + i + 1);
        strip(cx - s / 2, cy, cx + s / 2 + 1, cy + s);
        break;
    // The space bar ends up here and keeps a blank face.
    default:
        break;
    }
}

void Paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    FillSolid(dc, c, kBack);
    const Layout& layout = LayoutAt(g_panel.layout);
    for (int r = 0; r < kRows; ++r) {
        for (int k = 0; k < static_cast<int>(layout.rows[r].size()); ++k) {
            const Key& key = layout.rows[r][k];
            if (key.kind == Kind::Gap) continue;
            const RECT kr = KeyRect(c, r, k);
            const bool pressed =
                g_panel.pressedRow == r && g_panel.pressedCol == k && g_panel.pressedInside;
            COLORREF face =
                key.kind == Kind::Char || key.kind == Kind::Space ? kFace : kSpecialFace;
            // The order matters: a held Shift key shows the pressed colour even while it is
            // latched.
            if (key.kind == Kind::Shift && g_panel.shift) face = kLatched;
            if (pressed) face = kPressed;
            const COLORREF ink = pressed ? RGB(0xFF, 0xFF, 0xFF) : kInk;
            FillSolid(dc, kr, face);
            FrameSolid(dc, kr, kEdge);
            if (key.kind == Kind::Char) {
                // Picks the character by the same test as Fire, so the label is what a tap will
                // send.
                DrawLabel(dc, std::u16string(1, g_panel.shift ? key.upper : key.lower), kr, ink,
                          DT_CENTER);
            } else if (key.kind == Kind::Layout) {
                DrawLabel(dc, layout.switchLabel, kr, ink, DT_CENTER);
            } else {
                DrawGlyph(dc, key.kind, kr, ink);
            }
        }
    }
    EndPaint(h, &ps);
}

// Queues a key as the keyboard would deliver it, ahead of any input still waiting, so that
// it reaches the window that has the focus when it is read.
void Send(std::initializer_list<InputEvent> events) {
    auto& q = WM().input;
    // Inserting the list as one range keeps its order, so the key-down is read before its key-up.
    q.insert(q.begin(), events.begin(), events.end());
}

void SendChar(char16_t ch) {
    // VK_PACKET stands for a character rather than a physical key, so Cyrillic letters and
    // punctuation need no key code of their own; the character travels in the event.
    Send({{InputEvent::KeyDown, VK_PACKET, ch}, {InputEvent::KeyUp, VK_PACKET, ch}});
}

void SendVirtualKey(UINT vk) {
    Send({{InputEvent::KeyDown, vk}, {InputEvent::KeyUp, vk}});
}

void Fire(HWND h, const Key& key) {
    switch (key.kind) {
    case Kind::Char:
        SendChar(g_panel.shift ? key.upper : key.lower);
        // Cleared only after the character was chosen. Space does not come through here, so Shift,
        // Space, "a" sends a space and then "A".
        g_panel.shift = false;
        break;
    case Kind::Space:
        SendChar(u' ');
        break;
    case Kind::Back:
        SendVirtualKey(VK_BACK);
        break;
    case Kind::Enter:
        SendVirtualKey(VK_RETURN);
        break;
    case Kind::Shift:
        g_panel.shift = !g_panel.shift;
        break;
    case Kind::Layout:
        // Switches between 0 and 1. The key reference held by the caller stays valid, since both
        // tables are static.
        g_panel.layout = 1 - g_panel.layout;
        g_panel.shift = false;
        break;
    case Kind::Gap:
        break;
    }
    // Shift and layout changes alter many labels, so the whole panel is redrawn.
    InvalidateRect(h, nullptr, FALSE);
}

LRESULT SipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_PAINT:
        Paint(h);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is done, because Paint fills the whole client area; erasing first
        // would only flicker.
        return 1;
    case WM_LBUTTONDOWN:
    // A double-click message counts as one more press, so that quick taps on the same key are not
    // lost.
    case WM_LBUTTONDBLCLK: {
        int r, k;
        if (!KeyAt(h, pt, &r, &k)) return 0;
        g_panel.pressedRow = r;
        g_panel.pressedCol = k;
        g_panel.pressedInside = true;
        // With the capture, the move and the release arrive here even when the pointer has left
        // the panel.
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (g_panel.pressedRow < 0) return 0;
        int r = -1, k = -1;
        // r and k are compared only if KeyAt found a key. Sliding off the key removes the
        // highlight and sliding back restores it.
        const bool inside =
            KeyAt(h, pt, &r, &k) && r == g_panel.pressedRow && k == g_panel.pressedCol;
        if (inside != g_panel.pressedInside) {
            g_panel.pressedInside = inside;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (g_panel.pressedRow < 0) return 0;
        int r = -1, k = -1;
        // Decided before the capture is released, because WM_CAPTURECHANGED resets pressedRow and
        // pressedCol.
        const bool fire =
            KeyAt(h, pt, &r, &k) && r == g_panel.pressedRow && k == g_panel.pressedCol;
        ReleaseCapture();
        if (fire) Fire(h, LayoutAt(g_panel.layout).rows[r][k]);
        return 0;
    }
    // The one place where a press ends. If the capture is lost without a release, the key is
    // dropped and nothing is sent.
    case WM_CAPTURECHANGED:
        g_panel.pressedRow = g_panel.pressedCol = -1;
        g_panel.pressedInside = false;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

void RegisterSipClass() {
    g_panel = Panel{};
    WNDCLASSW wc{};
    wc.lpfnWndProc = SipProc;
    wc.lpszClassName = kSipClass;
    RegisterClassW(&wc);
}

void LayoutSip() {
    const RECT r = SipRect();
    // Does nothing until the panel has been opened once, as its window does not exist before that.
    if (IsWindow(S().sip))
        MoveWindow(S().sip, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void ShowInputPanel(bool on) {
    State& s = S();
    // Repeated requests stop here, so the repaint and the notification below run only on a real
    // change.
    if (on == s.sipOn) return;
    if (on && !IsWindow(s.sip)) {
        const RECT r = SipRect();
        // WS_EX_NOACTIVATE here and SW_SHOWNA below keep the activation where it is. If the panel
        // took the focus, its keys would no longer reach the window being typed in.
        s.sip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kSipClass, u"", WS_POPUP, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                nullptr, nullptr);
        // sipOn is still false at this point, so a later call tries again.
        if (!s.sip) return;
    }
    s.sipOn = on;
    // A latched Shift does not survive showing or hiding, while the chosen layout does.
    g_panel.shift = false;
    ShowWindow(s.sip, on ? SW_SHOWNA : SW_HIDE);
    RepaintMenuBars();
    FitScreenDialogs();
    TellInputPanelChanged();
}

} // namespace detail::shell

using namespace detail::shell;

BOOL SHSipInfo(UINT action, UINT, void* info, UINT) {
    auto* si = static_cast<SIPINFO*>(info);
    // Two structure sizes are accepted: the full one and the device's own, which is handled below
    // as having no pvImData.
    if ((action != SPI_GETSIPINFO && action != SPI_SETSIPINFO) || !si ||
        (si->cbSize != SIPINFO_DEVICE_SIZE && si->cbSize != sizeof(SIPINFO))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (action == SPI_SETSIPINFO) {
        // Only the SIPF_ON bit is used; a rectangle passed in by the caller is ignored.
        ShowInputPanel((si->fdwFlags & SIPF_ON) != 0);
        return TRUE;
    }
    const bool on = S().sipOn;
    si->fdwFlags = on ? SIPF_ON : SIPF_OFF;
    si->rcSipRect = SipRect();
    si->rcVisibleDesktop = detail::WorkArea();
    // The visible desktop ends where the panel begins, or at the panel's lower edge when it is
    // hidden. For a panel from y = 214 to 294 the bottom is 214 when on and 294 when off.
    si->rcVisibleDesktop.bottom = on ? si->rcSipRect.top : si->rcSipRect.bottom;
    si->dwImDataSize = 0;
    // Written only for the full size; with the shorter structure this would write past the
    // caller's block.
    if (si->cbSize == sizeof(SIPINFO)) si->pvImData = nullptr;
    return TRUE;
}

BOOL SipShowIM(DWORD flags) {
    // Any value without SIPF_ON hides the panel.
    ShowInputPanel((flags & SIPF_ON) != 0);
    return TRUE;
}

} // namespace ce
