// Helpers the controls, menus and dialogs share: sizes at the device's dpi, fonts, simple
// shapes, parent colours, notifications and text comparison.
#include "platform/device.h"
#include "platform/internal/device_state.h"
#include "platform/internal/ui.h"

#include <algorithm>

namespace ce::detail {

// Gives controls, menus and dialogs stateless helpers for measuring, drawing, messaging and text.
// The shape helpers make a brush for the call, paint through the caller's DC and delete the brush
// again, and they draw nothing when the brush can't be made. Font queries go through ControlFont,
// so a null font means the system font throughout. ParentColors and NotifyParent send synchronous
// messages to the parent, so its handler has finished when they return. The text comparisons and
// MnemonicOf fold case with FoldCase, which makes their results comparable with each other.
void RegisterControlClass(const WCHAR* name, WNDPROC proc, UINT style, int extraBytes) {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// MulDiv rounds to the nearest pixel: 10 becomes 15 at 144 dpi, and 1 stays 1 at 120 dpi.
int Scaled(int px96) {
    return MulDiv(px96, device::CurrentProfile().dpi, 96);
}

namespace {
TEXTMETRICW MetricsOf(HFONT font) {
    TEXTMETRICW tm{};
    HDC dc = CreateCompatibleDC(nullptr);
    // The old font is selected back before the DC is deleted, so the caller's font is left free to
    // be deleted later.
    HGDIOBJ old = SelectObject(dc, ControlFont(font));
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm;
}
} // namespace

// The fallback is a stock object, so a caller must not count it among the fonts it has to delete.
HFONT ControlFont(HFONT font) {
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int FontHeight(HFONT font) {
    // The metrics start out zeroed, so a failed query gives 1 here and the height can still be
    // used as a divisor.
    return std::max<int>(1, MetricsOf(font).tmHeight);
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH br = CreateSolidBrush(color);
    if (!br) return;
    FillRect(dc, &r, br);
    DeleteObject(br);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF color, int width) {
    HBRUSH br = CreateSolidBrush(color);
    if (!br) return;
    // The four strips lie inside r. They overlap at the corners, which a solid colour doesn't
    // show.
    const RECT edges[4] = {{r.left, r.top, r.right, r.top + width},
                           {r.left, r.bottom - width, r.right, r.bottom},
                           {r.left, r.top, r.left + width, r.bottom},
                           {r.right - width, r.top, r.right, r.bottom}};
    for (const RECT& e : edges)
        FillRect(dc, &e, br);
    DeleteObject(br);
}

void DrawCheckMark(HDC dc, const RECT& box, COLORREF color) {
    HBRUSH br = CreateSolidBrush(color);
    if (!br) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // For a 24 by 24 box at the origin the stroke is 4 thick. The short part runs from (4,10) to
    // (9,16), the long part from there up to (20,4).
    const int t = std::max(2, std::min(w, h) / 6); // stroke
    // Short stroke down to the bottom point, then the long stroke up to the right.
    const int x0 = box.left + w / 6, y0 = box.top + h / 2 - t / 2;
    const int xm = box.left + w * 2 / 5, ym = box.bottom - h / 5 - t;
    const int x1 = box.right - w / 6;
    for (int x = x0; x <= xm; ++x) {
        // Each column is a one-pixel-wide bar placed by linear interpolation. The test on xm
        // avoids a division by zero in a box so narrow that both ends share a column.
        const int y = y0 + (xm > x0 ? (x - x0) * (ym - y0) / (xm - x0) : 0);
        RECT p{x, y, x + 1, y + t};
        FillRect(dc, &p, br);
    }
    const int yTop = box.top + h / 5;
    for (int x = xm; x <= x1; ++x) {
        const int y = ym - (x1 > xm ? (x - xm) * (ym - yTop) / (x1 - xm) : 0);
        RECT p{x, y, x + 1, y + t};
        FillRect(dc, &p, br);
    }
    DeleteObject(br);
}

void DrawTriangle(HDC dc, const RECT& box, int dir, COLORREF color) {
    HBRUSH br = CreateSolidBrush(color);
    if (!br) return;
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int n = std::max(2, std::min(box.right - box.left, box.bottom - box.top) / 3);
    // Draws n parallel lines, each two pixels shorter than the last: a 24-pixel box gives n = 8
    // and lengths 15 down to 1. The long side comes first, so dir 0 points right, 1 down, 2 left
    // and other values up.
    for (int i = 0; i < n; ++i) {
        RECT line{};
        switch (dir) {
        case 0:
            line = {cx - n / 2 + i, cy - (n - 1 - i), cx - n / 2 + i + 1, cy + (n - i)};
            break;
        case 2:
            line = {cx + n / 2 - i, cy - (n - 1 - i), cx + n / 2 - i + 1, cy + (n - i)};
            break;
        case 1:
            line = {cx - (n - 1 - i), cy - n / 2 + i, cx + (n - i), cy - n / 2 + i + 1};
            break;
        default:
            line = {cx - (n - 1 - i), cy + n / 2 - i, cx + (n - i), cy + n / 2 - i + 1};
            break;
        }
        FillRect(dc, &line, br);
    }
    DeleteObject(br);
}

void DrawDisc(HDC dc, const RECT& box, COLORREF color) {
    HBRUSH br = CreateSolidBrush(color);
    // Ellipse outlines with the selected pen, so the pen takes the fill colour too. Both old
    // objects are selected back before the new ones are deleted.
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    if (br && pen) {
        HGDIOBJ ob = SelectObject(dc, br);
        HGDIOBJ op = SelectObject(dc, pen);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        SelectObject(dc, ob);
        SelectObject(dc, op);
    }
    if (br) DeleteObject(br);
    if (pen) DeleteObject(pen);
}

void DrawFocus(HDC dc, const RECT& r) {
    DrawFocusRect(dc, &r);
}

HBRUSH ParentColors(HWND h, HDC dc, UINT msg) {
    HWND parent = GetParent(h);
    LRESULT r = 0;
    if (parent)
        r = SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    // A parent that answers 0, or no parent at all, leaves the choice to the default handling for
    // the control itself.
    if (!r) r = DefWindowProcW(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    return reinterpret_cast<HBRUSH>(r);
}

void NotifyParent(HWND h, WORD code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    // The parent's handler runs inside this call and may destroy h, so a caller that goes on using
    // the window must check it first.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), code),
                 reinterpret_cast<LPARAM>(h));
}

std::u16string WindowText(HWND h) {
    const int n = GetWindowTextLengthW(h);
    // One extra unit leaves room for the terminator; the string is then cut to the count really
    // copied.
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    const int got = GetWindowTextW(h, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(0, got)));
    return s;
}

std::u16string StripMnemonic(const std::u16string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The character after an ampersand is copied whatever it is: "&File" gives "File", "A &&
        // B" gives "A & B", and a lone trailing ampersand is dropped.
        if (s[i] == u'&' && i + 1 < s.size())
            ++i;
        else if (s[i] == u'&')
            continue;
        out += s[i];
    }
    return out;
}

// Skips doubled ampersands, so "Save && E&xit" yields the folded x. The result is 0 when no
// character is marked, as with a single ampersand at the end.
WCHAR MnemonicOf(const std::u16string& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != u'&') continue;
        if (s[i + 1] == u'&') {
            ++i;
            continue;
        }
        return FoldCase(s[i + 1]);
    }
    return 0;
}

// Compares one UTF-16 unit at a time; an empty prefix matches any string.
bool StartsWithNoCase(const std::u16string& s, const std::u16string& prefix) {
    if (prefix.size() > s.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (FoldCase(s[i]) != FoldCase(prefix[i])) return false;
    return true;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

} // namespace ce::detail
