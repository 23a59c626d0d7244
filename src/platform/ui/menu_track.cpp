// Pop-up menus on screen: TrackPopupMenuEx's modal loop, the menu windows it opens (one per
// open level), their layout at the device's dpi, and stylus and keyboard navigation.
#include "platform/automation.h"
#include "platform/internal/menu.h"
#include "platform/internal/ui.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cstdlib>

namespace ce {
namespace detail {
namespace {

// Runs a pop-up menu in a nested message loop. TrackPopupMenuEx keeps a Tracker on its stack,
// publishes it through g_tracker and feeds stylus and key messages to OnStylus and OnKey until
// done is set or the menu is no longer valid. Open menus form a stack of Levels, root first and
// deepest submenu last. The root window holds the capture, so stylus points are converted to the
// screen and hit-tested against the levels. Painting and scrolling come in through MenuProc, which
// finds its Level by window handle. The choice is reported only after the menu windows are
// destroyed.
constexpr WCHAR kMenuClass[] = u"#32768";

// One open menu and its window. rects runs parallel to the menu's items as they were at layout
// time; the owner can change the items later, so an index has to be checked against the current
// item count too.
struct Level {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    int sel = -1;
    std::vector<RECT> rects; // item rectangles in the unscrolled client area
    int contentHeight = 0;
    int scroll = 0; // pixels scrolled
};

// State of one tracking session. chosen counts only once done is set, and 0 in it means that
// nothing was picked.
struct Tracker {
    HWND owner = nullptr;
    UINT flags = 0;
    std::vector<Level> levels;
    bool done = false;
    UINT chosen = 0;
    bool downSeen = false; // a press began inside the loop (the opening press does not count)
    // Set by a press inside a menu's client area and cleared by the release; stylus moves are
    // ignored while it is false.
    bool pressed = false;
    // The level the stylus works in: where it was pressed, or where it was dragged to. A
    // submenu that a press opens may come up under the stylus; lifting it there, without
    // moving, chooses nothing in that submenu.
    int pressLevel = -1;
    POINT pressAt{0, 0};
    HWND capture = nullptr;
};

// Non-null for as long as TrackPopupMenuEx runs. It points into that call's stack frame and also
// serves as the guard against a second menu.
Tracker* g_tracker = nullptr;

struct Metrics {
    int itemHeight, sepHeight, gutter, accelGap, minWidth;
};

Metrics MenuMetrics() {
    // The sizes follow the font but have a scaled minimum. Where Scaled returns its argument, a
    // font height of 13 gives rows of max(21, 24) = 24, and a height of 20 gives 28.
    const int fh = FontHeight(nullptr);
    return {std::max(fh + Scaled(8), Scaled(24)), Scaled(9), std::max(Scaled(22), fh + Scaled(4)),
            Scaled(18), Scaled(90)};
}

HFONT MenuFont() {
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// The label (before a tab) and the accelerator text (after it).
void SplitLabel(const std::u16string& text, std::u16string* label, std::u16string* accel) {
    // Only the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the whole
    // text is the label.
    const std::size_t tab = text.find(u'\t');
    *label = tab == std::u16string::npos ? text : text.substr(0, tab);
    *accel = tab == std::u16string::npos ? std::u16string() : text.substr(tab + 1);
}

int TextWidth(HDC dc, const std::u16string& s) {
    SIZE sz{0, 0};
    const std::u16string plain = StripMnemonic(s);
    GetTextExtentPoint32W(dc, plain.c_str(), static_cast<int>(plain.size()), &sz);
    return sz.cx;
}

// Lays the items out and returns the client size the menu wants.
SIZE Layout(Level& lv) {
    const Metrics m = MenuMetrics();
    // A memory DC is enough to measure with, and the menu's window does not exist yet at this
    // point.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    int labelW = 0, accelW = 0, y = 0;
    lv.rects.clear();
    for (const MenuItem& it : MenuOf(lv.menu)->items) {
        const int h = it.Separator() ? m.sepHeight : m.itemHeight;
        // The right edge stays 0 until the widest row is known. Separators get a rectangle as
        // well, which keeps rects and items on the same index.
        lv.rects.push_back({0, y, 0, y + h});
        y += h;
        if (it.Separator()) continue;
        std::u16string label, accel;
        SplitLabel(it.text, &label, &accel);
        labelW = std::max(labelW, TextWidth(dc, label));
        accelW = std::max(accelW, TextWidth(dc, accel));
    }
    // The old font goes back before the DC is deleted, so that no font is still selected into it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The accelerator column and its gap take room only if some item has an accelerator. With
    // gutter 22, label 60, gap 18 and accelerator 40 the width is 22 + 60 + 18 + 40 + 22 = 162.
    int w = m.gutter + labelW + (accelW ? m.accelGap + accelW : 0) + m.gutter;
    // The 2 pixels leave room for the window border. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    w = std::clamp(w, m.minWidth, std::max(m.minWidth, GetSystemMetrics(SM_CXSCREEN) - 2));
    for (RECT& r : lv.rects)
        r.right = w;
    lv.contentHeight = y;
    return {w, y};
}

void PaintLevel(HWND h, HDC dc, const Level& lv) {
    const Metrics m = MenuMetrics();
    RECT client;
    GetClientRect(h, &client);
    FillSolid(dc, client, GetSysColor(COLOR_MENU));
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    // Both bounds are needed, because the owner may have added or removed items since Layout
    // filled rects.
    for (std::size_t i = 0; i < MenuOf(lv.menu)->items.size() && i < lv.rects.size(); ++i) {
        const MenuItem& it = MenuOf(lv.menu)->items[i];
        RECT r = lv.rects[i];
        OffsetRect(&r, 0, -lv.scroll);
        if (r.bottom <= client.top || r.top >= client.bottom) continue;
        if (it.Separator()) {
            const int y = (r.top + r.bottom) / 2;
            FillSolid(dc, {r.left + Scaled(4), y, r.right - Scaled(4), y + 1},
                      GetSysColor(COLOR_BTNSHADOW));
            continue;
        }
        const bool sel = static_cast<int>(i) == lv.sel;
        COLORREF fg = GetSysColor(COLOR_MENUTEXT);
        if (sel) {
            FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        if (!it.Enabled()) fg = sel ? GetSysColor(COLOR_3DLIGHT) : GetSysColor(COLOR_GRAYTEXT);
        SetTextColor(dc, fg);
        if (it.state & MF_CHECKED) {
            // The mark takes three fifths of the smaller of gutter and row height. For a gutter of
            // 22 and a row of 24 that is 66 / 5 = 13 pixels, placed 4 from the left; a radio disc
            // then shrinks by 2 on each side to 9.
            const int s = std::min(m.gutter, r.bottom - r.top) * 3 / 5;
            RECT box{r.left + (m.gutter - s) / 2, (r.top + r.bottom - s) / 2, 0, 0};
            box.right = box.left + s;
            box.bottom = box.top + s;
            if (it.type & MFT_RADIOCHECK) {
                InflateRect(&box, -s / 5, -s / 5);
                DrawDisc(dc, box, fg);
            } else {
                DrawCheckMark(dc, box, fg);
            }
        }
        std::u16string label, accel;
        SplitLabel(it.text, &label, &accel);
        // Label and accelerator share this rectangle, one aligned left and the other right. The
        // gutters on both sides stay free for the check mark and the submenu arrow.
        RECT tr{r.left + m.gutter, r.top, r.right - m.gutter, r.bottom};
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        if (!accel.empty())
            DrawTextW(dc, accel.c_str(), static_cast<int>(accel.size()), &tr,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (it.Popup()) {
            RECT ar{r.right - m.gutter, r.top, r.right, r.bottom};
            DrawTriangle(dc, ar, 0, fg);
        }
    }
    SelectObject(dc, old);
}

// Gives null for a window that is still being created or already popped by CloseAbove, so its
// messages find no level. The pointer must not be kept across a change to levels, which can move
// the elements.
Level* LevelOf(HWND h) {
    if (!g_tracker) return nullptr;
    for (Level& lv : g_tracker->levels)
        if (lv.wnd == h) return &lv;
    return nullptr;
}

void SetScrollTo(Level& lv, int pos) {
    RECT c;
    GetClientRect(lv.wnd, &c);
    // The last position shows the end of the content at the bottom edge: content 500 in a client
    // area of 320 allows 180, so a request for 200 ends at 180.
    const int maxPos = std::max(0, lv.contentHeight - (c.bottom - c.top));
    pos = std::clamp(pos, 0, maxPos);
    if (pos == lv.scroll) return;
    lv.scroll = pos;
    SetScrollPos(lv.wnd, SB_VERT, pos, TRUE);
    InvalidateRect(lv.wnd, nullptr, TRUE);
}

LRESULT MenuProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        // The owner may have destroyed the menu while its window is still up. BeginPaint and
        // EndPaint run regardless, since otherwise the update region would stay and WM_PAINT would
        // keep coming.
        if (Level* lv = LevelOf(h); lv && LiveMenu(lv->menu)) PaintLevel(h, dc, *lv);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, because PaintLevel fills the whole client area itself.
        return 1;
    case WM_VSCROLL: {
        Level* lv = LevelOf(h);
        if (!lv) return 0;
        RECT c;
        GetClientRect(h, &c);
        const int page = c.bottom - c.top, line = MenuMetrics().itemHeight;
        switch (LOWORD(w)) {
        case SB_LINEUP:
            SetScrollTo(*lv, lv->scroll - line);
            break;
        case SB_LINEDOWN:
            SetScrollTo(*lv, lv->scroll + line);
            break;
        case SB_PAGEUP:
            SetScrollTo(*lv, lv->scroll - page);
            break;
        case SB_PAGEDOWN:
            SetScrollTo(*lv, lv->scroll + page);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetScrollTo(*lv, static_cast<SHORT>(HIWORD(w)));
            break;
        default:
            break;
        }
        return 0;
    }
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

// Scrolls by the least amount that shows the item. In a client area of 320 at scroll 0, a row from
// 336 to 360 moves the scroll to 40. An index of -1 is ignored.
void ScrollIntoView(Level& lv, int i) {
    if (i < 0 || i >= static_cast<int>(lv.rects.size())) return;
    RECT c;
    GetClientRect(lv.wnd, &c);
    const RECT& r = lv.rects[static_cast<std::size_t>(i)];
    if (r.top < lv.scroll)
        SetScrollTo(lv, r.top);
    else if (r.bottom > lv.scroll + c.bottom)
        SetScrollTo(lv, r.bottom - c.bottom);
}

void Select(Level& lv, int i) {
    if (lv.sel == i) return;
    lv.sel = i;
    ScrollIntoView(lv, i);
    InvalidateRect(lv.wnd, nullptr, FALSE);
}

// Places a menu of the given window size. anchor: the point; exclude: a screen rectangle the
// menu should not cover (empty for none); beside: for submenus, the parent's item rectangle.
POINT Place(SIZE size, POINT anchor, UINT flags, const RECT& exclude) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = anchor.x, y = anchor.y;
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    // Off the bottom: open upwards from the point instead (or above the excluded rectangle).
    if (y + size.cy > sh) {
        // On a screen 320 high, a menu of 200 opened at y 250 would end at 450; above is 50, so it
        // covers 50 to 250 instead. If there is no room above either, it is pushed up against the
        // bottom edge.
        const int above = (IsRectEmpty(&exclude) ? anchor.y : exclude.top) - size.cy;
        y = above >= 0 ? above : sh - size.cy;
    }
    // Mostly reached by bottom or centre alignment. A bottom-aligned menu of 200 at anchor 120
    // starts at -80; below is 120, and 120 + 200 still fits a screen of 320, so it opens
    // downwards.
    if (y < 0) {
        const int below = IsRectEmpty(&exclude) ? anchor.y : exclude.bottom;
        y = below + size.cy <= sh ? below : 0;
    }
    // A left-aligned menu flips to the left of the point: at x 200 with width 100 on a screen of
    // 240 it moves to 100 and ends at the anchor. Other alignments just slide back to the right
    // edge.
    if (x + size.cx > sw)
        x = (flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN))
                ? sw - size.cx
                : std::max(0, std::min(anchor.x - size.cx, sw - size.cx));
    if (x < 0) x = 0;
    return {x, std::max(0, y)};
}

// The message is sent, not posted, so the owner can fill the menu before it is laid out. Its
// handler may also destroy menus or call EndMenu, which is why callers check the state again
// afterwards.
void Notify(Tracker& t, HMENU menu, int index) {
    if (!(t.flags & TPM_NONOTIFY) && IsWindow(t.owner))
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(static_cast<WORD>(index), 0));
}

// Creates the window for a level whose menu was already announced; false when there is
// nothing to show.
bool ShowLevel(Tracker& t, HMENU menu, POINT anchor, UINT flags, const RECT& exclude, bool beside,
               const RECT& parentItem) {
    if (!LiveMenu(menu) || MenuOf(menu)->items.empty()) return false;
    Level lv;
    lv.menu = menu;
    SIZE client = Layout(lv);
    const int sh = GetSystemMetrics(SM_CYSCREEN), sw = GetSystemMetrics(SM_CXSCREEN);
    DWORD style = WS_POPUP | WS_BORDER;
    // One pixel of border on each side.
    SIZE win{client.cx + 2, client.cy + 2};
    if (win.cy > sh) {
        style |= WS_VSCROLL;
        win.cy = sh;
        // The scroll bar's width is added outside the laid-out rows, so they keep their full width
        // unless the screen is too narrow.
        win.cx = std::min(sw, win.cx + ScrollBarSize());
    }
    POINT at;
    if (beside) {
        // Moving up by the border's one pixel lines the submenu's first row up with the parent
        // item. Without room on the right the submenu goes to the left of the parent.
        at = {parentItem.right, parentItem.top - 1};
        if (at.x + win.cx > sw) at.x = std::max(0, static_cast<int>(parentItem.left) - win.cx);
        if (at.y + win.cy > sh) at.y = std::max(0, sh - win.cy);
    } else {
        at = Place(win, anchor, flags, exclude);
    }
    HWND owner = t.owner;
    lv.wnd = CreateWindowExW(WS_EX_TOPMOST, kMenuClass, nullptr, style, at.x, at.y, win.cx, win.cy,
                             owner, nullptr, nullptr, nullptr);
    if (!lv.wnd) return false;
    if (style & WS_VSCROLL) {
        RECT c;
        GetClientRect(lv.wnd, &c);
        // With a maximum of contentHeight - 1 and a page of the client height, the bar stops where
        // SetScrollTo does: for 500 and 320, 499 - 320 + 1 = 180.
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      lv.contentHeight - 1,
                      static_cast<UINT>(c.bottom),
                      0,
                      0};
        SetScrollInfo(lv.wnd, SB_VERT, &si, TRUE);
    }
    // The push may reallocate levels, so Level references taken before a call to ShowLevel are no
    // longer usable after it.
    t.levels.push_back(std::move(lv));
    // Shown without activation, so opening a menu does not take the activation from the current
    // window.
    ShowWindow(t.levels.back().wnd, SW_SHOWNA);
    return true;
}

void CloseAbove(Tracker& t, std::size_t keep) {
    while (t.levels.size() > keep) {
        // The level is removed before its window is destroyed, so messages sent during the
        // destruction no longer find it through LevelOf.
        HWND w = t.levels.back().wnd;
        t.levels.pop_back();
        DestroyWindow(w);
    }
}

RECT ItemScreenRect(const Level& lv, int i) {
    RECT r = lv.rects[static_cast<std::size_t>(i)];
    OffsetRect(&r, 0, -lv.scroll);
    POINT p{0, 0};
    ClientToScreen(lv.wnd, &p);
    OffsetRect(&r, p.x, p.y);
    RECT wr;
    GetWindowRect(lv.wnd, &wr);
    // The sides come from the window and not from the client area, so a submenu starts beyond the
    // border and any scroll bar. The caller must pass an index within rects.
    r.left = wr.left;
    r.right = wr.right;
    return r;
}

// Opens the submenu of item i of level L (closing anything deeper first).
bool OpenSub(Tracker& t, std::size_t L, int i, bool selectFirst) {
    CloseAbove(t, L + 1);
    Level& lv = t.levels[L];
    if (i < 0 || static_cast<std::size_t>(i) >= MenuOf(lv.menu)->items.size()) return false;
    const MenuItem& it = MenuOf(lv.menu)->items[static_cast<std::size_t>(i)];
    if (!it.Popup() || !it.Enabled()) return false;
    // The handle and the rectangle are copied before Notify, because the owner may change the
    // items in its handler and leave the item reference dangling.
    HMENU sub = it.sub;
    const RECT beside = ItemScreenRect(lv, i);
    Notify(t, sub, i);
    // The handler may have ended the menu, destroyed the submenu or changed the open levels; in
    // each case nothing is opened.
    if (t.done || !LiveMenu(sub) || t.levels.size() != L + 1) return false;
    if (!ShowLevel(t, sub, {0, 0}, 0, RECT{}, true, beside)) return false;
    if (selectFirst) {
        Level& nl = t.levels.back();
        for (std::size_t k = 0; k < MenuOf(nl.menu)->items.size(); ++k)
            if (!MenuOf(nl.menu)->items[k].Separator()) {
                Select(nl, static_cast<int>(k));
                break;
            }
    }
    return true;
}

int LevelAt(const Tracker& t, POINT screen) {
    // Deepest level first, so a submenu lying over its parent gets the stylus.
    for (int L = static_cast<int>(t.levels.size()) - 1; L >= 0; --L) {
        RECT wr;
        GetWindowRect(t.levels[static_cast<std::size_t>(L)].wnd, &wr);
        if (PtInRect(&wr, screen)) return L;
    }
    return -1;
}

// The item under a screen point of level L; -1 for none (or the non-client part).
int ItemAt(const Level& lv, POINT screen, bool* nonClient) {
    POINT p = screen;
    ScreenToClient(lv.wnd, &p);
    RECT c;
    GetClientRect(lv.wnd, &c);
    *nonClient = !PtInRect(&c, p);
    if (*nonClient) return -1;
    // Rows are stored unscrolled: a point at y 30 with scroll 100 looks up 130, which is item 5
    // when all rows are 24 high.
    p.y += lv.scroll;
    // The owner may have changed the menu since it was laid out; only items that still exist.
    for (std::size_t i = 0; i < lv.rects.size() && i < MenuOf(lv.menu)->items.size(); ++i)
        if (p.y >= lv.rects[i].top && p.y < lv.rects[i].bottom) return static_cast<int>(i);
    return -1;
}

// A separator, a disabled item or one with a submenu is not a choice; the call then changes
// nothing and the menu stays open.
void Choose(Tracker& t, const MenuItem& it) {
    if (it.Separator() || it.Popup() || !it.Enabled()) return;
    t.chosen = it.id;
    t.done = true;
}

// Moving onto item i of level L: select it, keep or open its submenu.
void Hover(Tracker& t, std::size_t L, int i) {
    Level& lv = t.levels[L];
    const bool subOpen = t.levels.size() > L + 1;
    // Staying on an item whose submenu is open must not close and reopen it. The same item without
    // an open submenu goes on, so pressing it again can open one.
    if (i == lv.sel && (subOpen || i < 0)) return;
    if (i >= 0 && MenuOf(lv.menu)->items[static_cast<std::size_t>(i)].Separator()) i = -1;
    if (i != lv.sel || !subOpen) CloseAbove(t, L + 1);
    Select(t.levels[L], i);
    if (i >= 0) OpenSub(t, L, i, false);
}

void OnStylus(Tracker& t, UINT msg, POINT screen) {
    const int L = LevelAt(t, screen);
    bool nonClient = false;
    const int i = L >= 0 ? ItemAt(t.levels[static_cast<std::size_t>(L)], screen, &nonClient) : -1;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        t.downSeen = true;
        if (L < 0) { // a tap outside closes the menu
            t.done = true;
            return;
        }
        if (nonClient) {
            // A press on the scroll bar or border is passed on without setting pressed, so lifting
            // the stylus afterwards chooses nothing.
            NonClientStylusDown(t.levels[static_cast<std::size_t>(L)].wnd, screen);
            return;
        }
        t.pressed = true;
        t.pressLevel = L;
        t.pressAt = screen;
        Hover(t, static_cast<std::size_t>(L), i);
        return;
    }
    if (msg == WM_MOUSEMOVE) {
        if (!t.pressed || L < 0 || nonClient) return;
        // A few pixels of wobble under a stylus are no drag.
        const int slop = Scaled(4);
        // With a slop of 4, a press at (100,100) on level 0 may open a submenu under the stylus.
        // Moving to (103,102) leaves pressLevel at 0 and a release there chooses nothing; moving
        // to (106,100) over the submenu makes it 1.
        if (L != t.pressLevel &&
            (std::abs(screen.x - t.pressAt.x) > slop || std::abs(screen.y - t.pressAt.y) > slop))
            t.pressLevel = L;
        Hover(t, static_cast<std::size_t>(L), i);
        return;
    }
    // WM_LBUTTONUP: the release of the press that opened the menu chooses nothing.
    const bool wasPressed = t.pressed;
    t.pressed = false;
    if (!t.downSeen || !wasPressed || L < 0 || i < 0 || L != t.pressLevel) return;
    Choose(t,
           MenuOf(t.levels[static_cast<std::size_t>(L)].menu)->items[static_cast<std::size_t>(i)]);
}

void MoveSelection(Level& lv, int dir) {
    const int n = static_cast<int>(MenuOf(lv.menu)->items.size());
    if (n == 0) return;
    int i = lv.sel;
    for (int step = 0; step < n; ++step) {
        // Without a selection the search enters at the near end, and then it wraps: of 3 items,
        // down from 2 gives (2 + 1 + 3) % 3 = 0 and up from 0 gives 2. At most n steps are taken,
        // so a menu made of separators leaves the selection alone.
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (!MenuOf(lv.menu)->items[static_cast<std::size_t>(i)].Separator()) {
            Select(lv, i);
            return;
        }
    }
}

// Acts on the deepest level, where the keyboard works. An item with a submenu opens it with its
// first non-separator item selected; other items go to Choose.
void Activate(Tracker& t, int i) {
    const std::size_t L = t.levels.size() - 1;
    Level& lv = t.levels[L];
    if (i < 0 || static_cast<std::size_t>(i) >= MenuOf(lv.menu)->items.size()) return;
    Select(lv, i);
    const MenuItem& it = MenuOf(lv.menu)->items[static_cast<std::size_t>(i)];
    if (it.Popup())
        OpenSub(t, L, i, true);
    else
        Choose(t, it);
}

void OnKey(Tracker& t, UINT vk, LPARAM lParam) {
    Level& lv = t.levels.back();
    switch (vk) {
    case VK_DOWN:
        MoveSelection(lv, 1);
        break;
    case VK_UP:
        MoveSelection(lv, -1);
        break;
    case VK_HOME:
        // Clearing sel directly makes MoveSelection start from the end of the list; the Select
        // inside it then repaints the window.
        lv.sel = -1, MoveSelection(lv, 1);
        break;
    case VK_END:
        lv.sel = -1, MoveSelection(lv, -1);
        break;
    case VK_RIGHT:
        if (lv.sel >= 0 && static_cast<std::size_t>(lv.sel) < MenuOf(lv.menu)->items.size() &&
            MenuOf(lv.menu)->items[static_cast<std::size_t>(lv.sel)].Popup())
            OpenSub(t, t.levels.size() - 1, lv.sel, true);
        break;
    case VK_LEFT:
        if (t.levels.size() > 1) CloseAbove(t, t.levels.size() - 1);
        break;
    case VK_ESCAPE:
        if (t.levels.size() > 1)
            CloseAbove(t, t.levels.size() - 1);
        else
            t.done = true;
        break;
    case VK_MENU:
    // This is F10, which like Alt closes the whole menu, whereas Escape goes back one level at a
    // time.
    case VK_F1 + 9:
        t.done = true;
        break;
    case VK_RETURN:
    case VK_SPACE:
        Activate(t, lv.sel);
        break;
    case VK_PACKET: {
        // For VK_PACKET the character is in the high word of lParam. It is folded for comparison
        // with the mnemonics and first letters.
        const WCHAR ch = FoldCase(static_cast<WCHAR>(HIWORD(lParam)));
        // Mnemonics first; without any, the first letter of the items.
        std::vector<int> hits;
        bool anyMnemonic = false;
        for (std::size_t k = 0; k < MenuOf(lv.menu)->items.size(); ++k) {
            const MenuItem& it = MenuOf(lv.menu)->items[k];
            if (it.Separator()) continue;
            const WCHAR mn = MnemonicOf(it.text);
            anyMnemonic |= mn != 0;
            if (mn == ch) hits.push_back(static_cast<int>(k));
        }
        if (!anyMnemonic)
            for (std::size_t k = 0; k < MenuOf(lv.menu)->items.size(); ++k) {
                const MenuItem& it = MenuOf(lv.menu)->items[k];
                const std::u16string plain = StripMnemonic(it.text);
                if (!it.Separator() && !plain.empty() && FoldCase(plain[0]) == ch)
                    hits.push_back(static_cast<int>(k));
            }
        // A single match is activated at once, while several only move the selection. hits is
        // ascending, so for items 1 and 4 repeated presses go from 1 to 4 and then wrap back to 1.
        if (hits.size() == 1) {
            Activate(t, hits[0]);
        } else if (!hits.empty()) {
            auto next = std::upper_bound(hits.begin(), hits.end(), lv.sel);
            Select(lv, next == hits.end() ? hits[0] : *next);
        }
        break;
    }
    default:
        break;
    }
}

// Checked before each wait for a message, since a handler run by the previous one may have
// destroyed the owner, a menu or one of the windows.
bool StillValid(const Tracker& t) {
    if (!IsWindow(t.owner)) return false;
    for (const Level& lv : t.levels)
        if (!LiveMenu(lv.menu) || !IsWindow(lv.wnd)) return false;
    return true;
}

} // namespace

// The class has to be registered before ShowLevel can create a menu window.
void RegisterMenuClass() {
    RegisterControlClass(kMenuClass, MenuProc, 0, 0);
}

} // namespace detail

// Blocks until the menu closes. With TPM_RETURNCMD the result is the chosen id, or 0 for none;
// without it a valid call returns TRUE even when nothing was chosen or shown.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
    using namespace detail;
    if (!LiveMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (g_tracker) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    Tracker t;
    t.owner = owner;
    t.flags = flags;
    // Set before Notify, so that EndMenu called from the owner's handler reaches this session and
    // a nested TrackPopupMenuEx is refused.
    g_tracker = &t;
    const RECT exclude = params ? params->rcExclude : RECT{0, 0, 0, 0};
    Notify(t, menu, 0);
    const bool shown = !t.done && ShowLevel(t, menu, {x, y}, flags, exclude, false, RECT{});
    if (shown) {
        t.capture = t.levels[0].wnd;
        SetCapture(t.capture);
    }
    while (shown && !t.done) {
        // Losing the capture closes the menu, except while WM().track.hwnd is set.
        if (!StillValid(t) || (GetCapture() != t.capture && !WM().track.hwnd)) break;
        MSG m;
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            // WM_QUIT is posted again so that the message loop outside this one sees it too.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        switch (m.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            if (m.hwnd != t.capture) {
                DispatchMessageW(&m);
                break;
            }
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            // The captured messages carry client coordinates of the root window, but OnStylus
            // compares against several windows and needs screen coordinates.
            ClientToScreen(t.capture, &p);
            OnStylus(t, m.message, p);
            break;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            OnKey(t, static_cast<UINT>(m.wParam), m.lParam);
            break;
        // These are swallowed, so keys and right clicks meant for the menu do not reach the window
        // behind it.
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            break;
        default:
            DispatchMessageW(&m);
            break;
        }
    }
    const UINT chosen = t.done ? t.chosen : 0;
    // Deepest first, skipping windows that are already gone, for example because the owner
    // destroyed them.
    for (auto it = t.levels.rbegin(); it != t.levels.rend(); ++it)
        if (IsWindow(it->wnd)) DestroyWindow(it->wnd);
    if (GetCapture() == t.capture && t.capture) ReleaseCapture();
    g_tracker = nullptr;
    // Posted after g_tracker is cleared, so the owner handles the command later and may open
    // another menu from there.
    if (chosen && !(flags & TPM_RETURNCMD) && IsWindow(owner))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(chosen) : TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
    if (!detail::g_tracker) return FALSE;
    detail::g_tracker->done = true;
    detail::g_tracker->chosen = 0;
    // Wakes the loop, which may be waiting in GetMessageW and would otherwise not look at done
    // until some other message came.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    return TRUE;
}

// Gives one list per open level, root first. Separators are left out, so a position in a list is
// not the item's index in the menu.
std::vector<std::vector<automation::ScreenItem>> automation::OpenMenus() {
    std::vector<std::vector<ScreenItem>> out;
    if (!detail::g_tracker || detail::g_tracker->done) return out;
    for (const detail::Level& lv : detail::g_tracker->levels) {
        if (!IsWindow(lv.wnd) || !detail::LiveMenu(lv.menu)) continue;
        RECT client;
        GetClientRect(lv.wnd, &client);
        POINT origin{0, 0};
        ClientToScreen(lv.wnd, &origin);
        std::vector<ScreenItem> items;
        for (std::size_t i = 0; i < detail::MenuOf(lv.menu)->items.size() && i < lv.rects.size();
             ++i) {
            const detail::MenuItem& it = detail::MenuOf(lv.menu)->items[i];
            if (it.Separator()) continue;
            ScreenItem si;
            std::u16string accel;
            detail::SplitLabel(it.text, &si.text, &accel);
            si.text = detail::StripMnemonic(si.text);
            RECT r = lv.rects[i];
            OffsetRect(&r, 0, -lv.scroll);
            // Only a row that fits entirely counts as visible. This has to be tested before the
            // shift to screen coordinates, since client is in client coordinates.
            si.visible = r.top >= client.top && r.bottom <= client.bottom;
            OffsetRect(&r, origin.x, origin.y);
            si.rect = r;
            si.enabled = it.Enabled();
            si.checked = (it.state & MF_CHECKED) != 0;
            si.submenu = it.Popup();
            items.push_back(std::move(si));
        }
        out.push_back(std::move(items));
    }
    return out;
}

} // namespace ce
