// Window manager behaviour the program depends on: creation order, re-entrancy, painting,
// scrolling, the caret overlay, double taps, scroll bars, focus and capture.
#include "platform/internal/wm_state.h"
#include "support/device_fixture.h"

#include <algorithm>
#include <climits>

namespace wf::test {
namespace {

// Checks a window manager from outside: each test creates probe windows at fixed rectangles,
// drives them with API calls, taps, drags, keys or a clock moved by hand, and compares the result
// with the messages and pixels that should follow. The fixture supplies what the tests share,
// namely the message log, the record made after SpyMessages, and the colour that plain probes
// paint with. Order matters in most of them: creation and first painting leave messages behind, so
// a test clears its log or counter, or starts the spy, just before the step it measures.
class WindowManager : public DeviceTest {};

// Takes const references so that a braced list such as {10, 10, 70, 80} can stand as the expected
// value; EqualRect needs addresses, which a braced list does not have.
bool SameRect(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != 0;
}

TEST_F(WindowManager, CreationSendsCreateThenSizeAndAllowsReentrantSends) {
    SpyMessages();
    HWND child = nullptr;
    int sizeSeenInsideCreate = 0;
    HWND top = CreateProbe(WS_VISIBLE, {0, 0, 200, 150}, nullptr,
                           [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               // Returning 0 lets the creation go on. The branch uses h, not top,
                               // because top is assigned only after CreateProbe has returned.
                               if (m == WM_CREATE) {
                                   // A window may send itself messages and make children while
                                   // it is being created.
                                   SendMessageW(h, WM_USER + 7, 0, 0);
                                   child = CreateProbe(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, h);
                                   // Counted while WM_CREATE is still running, so 0 shows that
                                   // WM_SIZE is neither sent before WM_CREATE nor set off by the
                                   // nested send or the child's creation.
                                   sizeSeenInsideCreate = Count(h, WM_SIZE);
                                   return 0;
                               }
                               // There is no return here: after the nested send the WM_SIZE still
                               // reaches DefWindowProcW. The extra message marks the place between
                               // WM_SIZE and WM_MOVE.
                               if (m == WM_SIZE) SendMessageW(h, WM_USER + 8, 0, 0);
                               return DefWindowProcW(h, m, w, l);
                           });
    ASSERT_TRUE(IsWindow(top));
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(sizeSeenInsideCreate, 0);
    // The child's whole creation nests inside the parent's WM_CREATE, so its WM_SIZE and WM_MOVE
    // come before the parent's own. Queuing the sizes until later would change this order.
    EXPECT_TRUE(Sequence({{WM_NCCREATE, top},
                          {WM_CREATE, top},
                          {WM_USER + 7, top},
                          {WM_NCCREATE, child},
                          {WM_CREATE, child},
                          {WM_SIZE, child},
                          {WM_MOVE, child},
                          {WM_SIZE, top},
                          {WM_USER + 8, top},
                          {WM_MOVE, top}}));
}

TEST_F(WindowManager, CreateReturningMinusOneFailsCleanly) {
    HWND h = CreateProbe(WS_VISIBLE, {0, 0, 10, 10}, nullptr,
                         [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                             // An answer of -1 to WM_CREATE refuses the window: the manager has to
                             // undo the creation and hand back a null handle.
                             return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
                         });
    EXPECT_EQ(h, nullptr);
    // Run after the failure so that anything still queued for the refused window would show up
    // here.
    Pump();
}

TEST_F(WindowManager, DestroyReachesChildrenAndLeavesStaleHandlesSafe) {
    HWND top = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    HWND a = CreateProbe(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top);
    // The parent of b is a, not top. The chain of three levels is what lets the sequence below
    // tell a walk down and back up from a flat list of children.
    HWND b = CreateProbe(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, a);
    // The focus sits on the deepest window, so clearing it depends on the destruction reaching a
    // grandchild.
    SetFocus(b);
    EXPECT_EQ(GetFocus(), b);
    SpyMessages();
    EXPECT_TRUE(DestroyWindow(top));
    for (HWND h : {top, a, b}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_TRUE(Saw(h, WM_DESTROY));
        // A handle of a destroyed window must be refused, not followed: a send gives 0 and a post
        // reports failure.
        EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
    }
    EXPECT_EQ(GetFocus(), nullptr);
    // The parent hears of its destruction before its children do, and of its end after them.
    EXPECT_TRUE(Sequence({{WM_DESTROY, top},
                          {WM_DESTROY, a},
                          {WM_DESTROY, b},
                          {WM_NCDESTROY, b},
                          {WM_NCDESTROY, a},
                          {WM_NCDESTROY, top}}));
    Pump();
    // A pump that runs dry frees them, as a message loop does; none piles up between inputs.
    EXPECT_TRUE(detail::WM().graveyard.empty());
}

TEST_F(WindowManager, PaintsParentsBeforeChildrenAndClipsChildrenOut) {
    // Only top paints with this colour, since the child answers WM_PAINT itself. Red and blue
    // pixels therefore tell which window drew last at a point.
    probeColor = RGB(255, 0, 0);
    HWND top = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    HWND child =
        CreateProbe(WS_CHILD | WS_VISIBLE, {20, 20, 40, 40}, top,
                    [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                        if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
                        PAINTSTRUCT ps;
                        HDC dc = BeginPaint(h, &ps);
                        HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
                        RECT all{-100, -100, 500, 500}; // far beyond the child: must stay inside it
                        FillRect(dc, &all, br);
                        DeleteObject(br);
                        EndPaint(h, &ps);
                        return 0;
                    });
    SpyMessages();
    Pump();
    // Dispatched asks that WM_PAINT arrive through the message loop and not by a direct send. The
    // parent has to come first, as its background is laid down before the child's.
    EXPECT_TRUE(Sequence({{WM_PAINT, top, seq::Dispatched}, {WM_PAINT, child, seq::Dispatched}}));
    // Pixel gives red in the high byte, 0xRRGGBB, while a COLORREF from RGB holds red in the low
    // byte. RGB(255, 0, 0) is therefore read back as 0xFF0000.
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(25, 25), 0x0000FFu);
    // The right and bottom edges of a rectangle are exclusive: a child of {20, 20, 40, 40} ends at
    // pixel 39, so (40, 40) belongs to the parent.
    EXPECT_EQ(Pixel(40, 40), 0xFF0000u);

    // Repainting the parent leaves the child's pixels alone.
    probeColor = RGB(0, 255, 0);
    // Only the parent is invalidated. The child must get no WM_PAINT, and its blue must survive
    // because the parent's painting is clipped around it.
    InvalidateRect(top, nullptr, TRUE);
    log.clear();
    Pump();
    EXPECT_EQ(Count(child, WM_PAINT), 0);
    EXPECT_EQ(Pixel(10, 10), 0x00FF00u);
    EXPECT_EQ(Pixel(25, 25), 0x0000FFu);
}

TEST_F(WindowManager, InvalidationAccumulatesIntoOnePaintAndValidateRemovesParts) {
    RECT painted{};
    int paints = 0;
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 200, 200}, nullptr,
                         [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                             if (m != WM_PAINT) return DefWindowProcW(h, m, wp, lp);
                             PAINTSTRUCT ps;
                             // BeginPaint hands over the bounds of the update region in rcPaint
                             // and marks the region valid, which ends the request for painting.
                             // Without it the window would still count as dirty.
                             BeginPaint(h, &ps);
                             painted = ps.rcPaint;
                             ++paints;
                             EndPaint(h, &ps);
                             return 0;
                         });
    Pump();
    // The first pump paints the whole new window; that paint must not be counted with the ones
    // under test.
    paints = 0;
    RECT a{10, 10, 20, 20}, b{50, 60, 70, 80}, c{0, 0, 200, 30};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    Pump();
    EXPECT_EQ(paints, 1);
    // The two rectangles are joined into their bounding box: left min(10, 50) = 10, top min(10,
    // 60) = 10, right max(20, 70) = 70, bottom max(20, 80) = 80.
    EXPECT_TRUE(SameRect(painted, {10, 10, 70, 80}));
    paints = 0;
    InvalidateRect(w, &c, FALSE);
    // Validating the same rectangle empties the update region before the loop sees it, so no
    // WM_PAINT is made at all.
    ValidateRect(w, &c);
    Pump();
    EXPECT_EQ(paints, 0);
    // A window that never validates is not asked again forever.
    HWND lazy = CreateProbe(WS_VISIBLE, {0, 0, 50, 50}, nullptr,
                            [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                // Returning 0 without BeginPaint leaves the update region as it
                                // was. If the pump kept asking for as long as the region is dirty,
                                // it would not end.
                                return m == WM_PAINT ? 0 : DefWindowProcW(h, m, wp, lp);
                            });
    Pump();
    EXPECT_EQ(Count(lazy, WM_PAINT), 1);
}

TEST_F(WindowManager, ScrollWindowExMovesPixelsAndInvalidatesOnlyTheUncoveredStrip) {
    // Rows are painted in stripes 10 px high with distinct colours.
    std::vector<RECT> paints;
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100}, nullptr,
                         [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                             if (m != WM_PAINT) return DefWindowProcW(h, m, wp, lp);
                             PAINTSTRUCT ps;
                             HDC dc = BeginPaint(h, &ps);
                             paints.push_back(ps.rcPaint);
                             // The red value of each stripe equals its top row, so a pixel's
                             // colour tells which row it came from: row 25 lies in stripe 20 and
                             // is painted 0x140000.
                             for (int y = 0; y < 100; y += 10) {
                                 RECT r{0, y, 100, y + 10};
                                 HBRUSH br = CreateSolidBrush(RGB(static_cast<BYTE>(y), 0, 0));
                                 FillRect(dc, &r, br);
                                 DeleteObject(br);
                             }
                             EndPaint(h, &ps);
                             return 0;
                         });
    Pump();
    paints.clear();
    RECT upd{};
    ScrollWindowEx(w, 0, -20, nullptr, nullptr, nullptr, &upd, SW_INVALIDATE);
    // Moving the content up by 20 leaves the last 20 of 100 rows without pixels, hence {0, 80,
    // 100, 100}. The pixel check that follows is made before any pump, so it sees moved pixels and
    // not repainted ones.
    EXPECT_TRUE(SameRect(upd, {0, 80, 100, 100}));
    // Moved pixels: what was at y=25 (stripe 20) is now at y=5.
    EXPECT_EQ(Pixel(50, 5), 0x140000u);
    Pump();
    ASSERT_EQ(paints.size(), 1u);
    // The probe draws all ten stripes each time, but rcPaint must name only the strip, which shows
    // that the rest was kept and not invalidated.
    EXPECT_TRUE(SameRect(paints[0], {0, 80, 100, 100}));
    // Sideways too.
    paints.clear();
    ScrollWindowEx(w, 8, 0, nullptr, nullptr, nullptr, &upd, SW_INVALIDATE | SW_ERASE);
    // A positive dx moves the content right and uncovers the first 8 columns. SW_ERASE asks for
    // the background to be erased as well; the uncovered area is the same.
    EXPECT_TRUE(SameRect(upd, {0, 0, 8, 100}));
    Pump();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_TRUE(SameRect(paints[0], {0, 0, 8, 100}));
}

TEST_F(WindowManager, CaretIsAnOverlayThatBlinksAndLeavesNoPixels) {
    probeColor = RGB(255, 255, 255);
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    SetFocus(w);
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 16));
    SetCaretPos(10, 10);
    EXPECT_EQ(Pixel(11, 15), 0xFFFFFFu); // created hidden
    ShowCaret(w);
    // At (10, 10) and 2 by 16 px the caret covers columns 10 and 11 and rows 10 to 25, so (11, 15)
    // is inside and (12, 15) just outside.
    EXPECT_EQ(Pixel(11, 15), 0x000000u); // inverted white
    EXPECT_EQ(Pixel(12, 15), 0xFFFFFFu); // 2 px wide
    Advance(GetCaretBlinkTime());
    EXPECT_EQ(Pixel(11, 15), 0xFFFFFFu); // blinked off
    Advance(GetCaretBlinkTime());
    EXPECT_EQ(Pixel(11, 15), 0x000000u);
    // Moving a shown caret must restore the pixels at the old place and draw at the new one at
    // once, without waiting for a blink; there is no Advance before the next checks.
    SetCaretPos(40, 40);
    EXPECT_EQ(Pixel(11, 15), 0xFFFFFFu); // nothing left behind
    EXPECT_EQ(Pixel(41, 45), 0x000000u);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 40);
    HideCaret(w);
    EXPECT_EQ(Pixel(41, 45), 0xFFFFFFu);
    DestroyCaret();
    // With the caret destroyed there is nothing to show, and the call must say so.
    EXPECT_FALSE(ShowCaret(w));
    // A caret of any size (a width from a setting) is cut at the client area's edge.
    ASSERT_TRUE(CreateCaret(w, nullptr, INT_MAX, INT_MAX));
    SetCaretPos(10, 10);
    ShowCaret(w);
    // Position plus size, 10 + INT_MAX, does not fit an int, so the far edge has to be worked out
    // without that sum. The caret then fills from (10, 10) to the last client pixel, (99, 99).
    EXPECT_EQ(Pixel(99, 99), 0x000000u);
    EXPECT_EQ(Pixel(9, 9), 0xFFFFFFu);
}

TEST_F(WindowManager, DoubleTapNeedsTheClassStyleAndFallsWithinTimeAndDistance) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 200, 200});
    struct Case {
        int gapMs, dx;
        // Both sides of the limits are tried: 499 ms still pairs the taps and 501 ms does not; a
        // shift of 3 px is accepted and one of 9 px is too far.
        bool doubled;
    } cases[] = {{100, 0, true}, {100, 3, true}, {499, 0, true}, {501, 0, false}, {100, 9, false}};
    for (const Case& c : cases) {
        // A long pause first, so that the last tap of the case before cannot pair with the first
        // tap of this one.
        Advance(2000);
        log.clear();
        Tap(50, 50);
        Advance(static_cast<std::uint64_t>(c.gapMs));
        Tap(50 + c.dx, 50);
        EXPECT_EQ(Count(w, WM_LBUTTONDBLCLK), c.doubled ? 1 : 0)
            << c.gapMs << " ms, " << c.dx << " px";
        // A double click replaces the second button-down message and does not follow it. A pair
        // therefore gives one WM_LBUTTONDOWN, and two separate taps give two.
        EXPECT_EQ(Count(w, WM_LBUTTONDOWN), c.doubled ? 1 : 2);
    }
    // A third tap after a double starts over.
    Advance(2000);
    log.clear();
    Tap(50, 50);
    Tap(50, 50);
    Tap(50, 50);
    EXPECT_EQ(Count(w, WM_LBUTTONDBLCLK), 1);
    // The three taps arrive as down, double, down. If the third paired with the second, there
    // would be two doubles and one down.
    EXPECT_EQ(Count(w, WM_LBUTTONDOWN), 2);
}

TEST_F(WindowManager, StylusCoordinatesAreClientRelativeAndCaptureRedirects) {
    HWND top = CreateProbe(WS_VISIBLE, {0, 0, 200, 200});
    HWND a = CreateProbe(WS_CHILD | WS_VISIBLE, {100, 100, 150, 150}, top);
    Tap(110, 120);
    auto it = std::find_if(log.begin(), log.end(),
                           [&](auto& m) { return m.hwnd == a && m.msg == WM_LBUTTONDOWN; });
    ASSERT_NE(it, log.end());
    // The tap is given in screen coordinates and the message in the child's: 110 - 100 = 10 across
    // and 120 - 100 = 20 down.
    EXPECT_EQ(GET_X_LPARAM(it->lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(it->lParam), 20);
    EXPECT_EQ(it->wParam & MK_LBUTTON, MK_LBUTTON);
    SetCapture(a);
    log.clear();
    // The whole path runs through top's area, outside a. Capture sends both of the two moves and
    // the release to a, and top sees no move.
    Drag({10, 10}, {20, 20}, 2);
    EXPECT_EQ(Count(top, WM_MOUSEMOVE), 0);
    EXPECT_EQ(Count(a, WM_MOUSEMOVE), 2);
    EXPECT_TRUE(Saw(a, WM_LBUTTONUP));
    ReleaseCapture();
}

TEST_F(WindowManager, ScrollBarPartsSendTheirCodes) {
    HWND w = CreateProbe(WS_VISIBLE | WS_VSCROLL, {0, 0, 200, 200});
    // After the size and mask come minimum 0, maximum 99, page 10 and position 0. The maximum is
    // inclusive, so the bar covers 100 units.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    RECT c;
    GetClientRect(w, &c);
    ASSERT_EQ(c.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    // The bar lies just right of the client area, so x is 4 px inside it. The width sb also serves
    // as the height of an arrow button in the points below.
    const int x = c.right + 4, sb = GetSystemMetrics(SM_CXVSCROLL);
    auto codes = [&]() {
        std::vector<int> v;
        for (auto& m : log)
            if (m.hwnd == w && m.msg == WM_VSCROLL) v.push_back(LOWORD(m.wParam));
        return v;
    };
    struct Case {
        int y;
        // With the position at 0 the thumb is at the top: half a button from either end hits an
        // arrow, and y=150 hits the track below the thumb. Each tap must close with SB_ENDSCROLL.
        std::vector<int> expect;
    } cases[] = {
        {sb / 2, {SB_LINEUP, SB_ENDSCROLL}},
        {200 - sb / 2, {SB_LINEDOWN, SB_ENDSCROLL}},
        {150, {SB_PAGEDOWN, SB_ENDSCROLL}},
    };
    for (const Case& cs : cases) {
        log.clear();
        Tap(x, cs.y);
        EXPECT_EQ(codes(), cs.expect) << "y=" << cs.y;
    }
    // With the thumb further down, a tap above it pages up.
    SetScrollPos(w, SB_VERT, 80, TRUE);
    log.clear();
    // This is 5 px below the upper arrow, in the track that opened when the thumb moved down to
    // 80.
    Tap(x, sb + 5);
    EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEUP, SB_ENDSCROLL}));
    // Dragging the thumb tracks, then gives its final position.
    SetScrollPos(w, SB_VERT, 0, TRUE);
    log.clear();
    // Starts 3 px below the upper arrow, which is on the thumb at position 0, and ends at the
    // lower arrow, far enough to push the thumb to its limit.
    Drag({x, sb + 3}, {x, 200 - sb - 1}, 3);
    auto got = codes();
    // Needed before indexing from the end: one track, the final position and the end of scrolling
    // are the least a drag can give.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], SB_THUMBTRACK);
    EXPECT_EQ(got[got.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(got.back(), SB_ENDSCROLL);
    auto last = std::find_if(log.rbegin(), log.rend(), [&](auto& m) {
        return m.msg == WM_VSCROLL && LOWORD(m.wParam) == SB_THUMBPOSITION;
    });
    // The position travels in the high word. With maximum 99 and page 10 the last page shows units
    // 90 to 99, so 90 is the furthest the thumb may report.
    EXPECT_EQ(HIWORD(last->wParam), 90); // max - page + 1
}

TEST_F(WindowManager, ScrollBarHidesWhenThePageCoversTheRange) {
    HWND w = CreateProbe(WS_VISIBLE | WS_VSCROLL, {0, 0, 200, 200});
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 24, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    RECT c;
    GetClientRect(w, &c);
    EXPECT_LT(c.right, 200);
    log.clear();
    // A range of 0 to 24 holds 25 units against a page of 10, so the bar was shown. A range of 0
    // to 9 holds exactly 10 and leaves nothing to scroll.
    si.nMax = 9;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 200);
    // Hiding the bar gives its width back to the client area, and the window has to be told so
    // that it can lay itself out again.
    EXPECT_TRUE(Saw(w, WM_SIZE));
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &out);
    // A hidden bar keeps its range and page; they are still to be read back while it is not shown.
    EXPECT_EQ(out.nMax, 9);
    EXPECT_EQ(out.nPage, 10u);
}

TEST_F(WindowManager, FocusMovesWithKillThenSetAndKeysGoToTheFocus) {
    HWND top = CreateProbe(WS_VISIBLE, {0, 0, 200, 200});
    HWND a = CreateProbe(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top);
    HWND b = CreateProbe(WS_CHILD | WS_VISIBLE, {60, 0, 110, 50}, top);
    SetFocus(a);
    SpyMessages();
    SetFocus(b);
    // Each message names the other window: WM_KILLFOCUS carries the one that gains the focus,
    // WM_SETFOCUS the one that lost it.
    EXPECT_TRUE(Sequence({{WM_KILLFOCUS, a, seq::Sent | seq::WParam, reinterpret_cast<WPARAM>(b)},
                          {WM_SETFOCUS, b, seq::Sent | seq::WParam, reinterpret_cast<WPARAM>(a)}},
                         Among::AllOfTheseWindows));
    EXPECT_TRUE(spied.empty());
    log.clear();
    KeyWith(VK_CONTROL, 'C');
    EXPECT_TRUE(Saw(b, WM_KEYDOWN));
    auto ch = std::find_if(log.begin(), log.end(), [&](auto& m) { return m.msg == WM_CHAR; });
    ASSERT_NE(ch, log.end());
    // With Ctrl held a letter becomes its control character: 'C' is 0x43 and its low five bits are
    // 0x03. The high bit of the key state, checked next, must be clear again after the chord.
    EXPECT_EQ(ch->wParam, 0x03u);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
    log.clear();
    Type(u"Жx");
    std::u16string got;
    for (auto& m : log)
        if (m.msg == WM_CHAR) got += static_cast<char16_t>(m.wParam);
    EXPECT_EQ(got, u"Жx");
    SpyMessages();
    Key(VK_BACK);
    Key(VK_RETURN);
    Key(VK_LEFT);
    // Backspace and Enter give the characters 0x08 and 0x0D. The left arrow gives none, so the
    // list ends there.
    EXPECT_TRUE(Sequence({{WM_CHAR, b, seq::Dispatched | seq::WParam, 0x08},
                          {WM_CHAR, b, seq::Dispatched | seq::WParam, 0x0D}}));
    // A modifier key arrives under its generic code; the key state knows the side.
    log.clear();
    SpyMessages();
    device::KeyDown(VK_RSHIFT);
    Pump();
    ASSERT_TRUE(Saw(b, WM_KEYDOWN));
    EXPECT_EQ(log.back().wParam, static_cast<WPARAM>(VK_SHIFT));
    EXPECT_NE(GetKeyState(VK_RSHIFT) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // The right Shift was left down on purpose for the state checks; it is released before Ctrl so
    // that its WM_KEYUP comes first in the sequence.
    device::KeyUp(VK_RSHIFT);
    device::Key(VK_LCONTROL);
    Pump();
    EXPECT_TRUE(Sequence({{WM_KEYDOWN, b, seq::WParam, VK_SHIFT},
                          {WM_KEYUP, b, seq::WParam, VK_SHIFT},
                          {WM_KEYDOWN, b, seq::WParam, VK_CONTROL},
                          {WM_KEYUP, b, seq::WParam, VK_CONTROL}}));
}

TEST_F(WindowManager, TimersFireOnTheVirtualClock) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 10, 10});
    SetTimer(w, 5, 100, nullptr);
    Advance(99);
    EXPECT_EQ(Count(w, WM_TIMER), 0);
    Advance(1);
    EXPECT_EQ(Count(w, WM_TIMER), 1);
    Advance(250);
    // Due times are multiples of 100 ms. The clock stood at 100 and now reaches 350, which adds
    // the ticks at 200 and 300 to the first one.
    EXPECT_EQ(Count(w, WM_TIMER), 3);
    KillTimer(w, 5);
    Advance(1000);
    EXPECT_EQ(Count(w, WM_TIMER), 3);
}

TEST_F(WindowManager, DisabledOwnerIgnoresTheStylus) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 200, 200});
    EnableWindow(owner, FALSE);
    log.clear();
    Tap(50, 50);
    // The disabled window must miss the tap altogether; the same tap after enabling shows that the
    // point itself was right.
    EXPECT_FALSE(Saw(owner, WM_LBUTTONDOWN));
    EnableWindow(owner, TRUE);
    Tap(50, 50);
    EXPECT_TRUE(Saw(owner, WM_LBUTTONDOWN));
}

} // namespace
} // namespace wf::test
