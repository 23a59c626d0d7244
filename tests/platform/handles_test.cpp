// Stale handles: a window, DC, GDI object, menu, icon or accelerator table that has been freed
// keeps failing after new ones of its kind have taken its place; a handle of one kind is no other.
#include "platform/internal/icon.h"
#include "platform/internal/wm_state.h"
#include "support/device_fixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wf::test {
namespace {

// Checks that a freed handle stays invalid while new objects of its kind are made. Most of the
// tests repeat one cycle: free an object, keep its handle in a growing list, make a successor at
// once, try every kept handle, then confirm that the successor is unchanged. Successors carry some
// state of their own, such as a colour, a text or a command id, that a misdirected call would
// disturb. Window tests also read the fixture's message log, which must be cleared after the
// successor is made and before the stale calls. The last test passes live handles to functions of
// other kinds.
class StaleHandles : public DeviceTest {};

// Freeing and making objects in turn: the new one is made right after the old one is freed,
// where a freed record's memory or slot is the likeliest to be taken again.
constexpr int kRounds = 40;

// A call given a stale window handle and whether it reported the failure.
struct WindowCall {
    const char* name;
    std::function<bool(HWND stale)> fails;
};

// Some failure values are also ordinary answers: EnableWindow gives 0 for a window that was
// enabled, and SetWindowLongW gives the previous value, here 0. For those the return value alone
// proves little, so the test that uses this list also inspects the successor window.
const std::vector<WindowCall>& WindowCalls() {
    static const std::vector<WindowCall> calls = {
        {"IsWindow", [](HWND s) { return !IsWindow(s); }},
        {"IsWindowVisible", [](HWND s) { return !IsWindowVisible(s); }},
        {"IsWindowEnabled", [](HWND s) { return !IsWindowEnabled(s); }},
        {"SendMessageW", [](HWND s) { return SendMessageW(s, WM_USER, 1, 2) == 0; }},
        {"SendMessageW WM_SETTEXT",
         [](HWND s) { return SendMessageW(s, WM_SETTEXT, 0, (LPARAM)u"stale") == 0; }},
        {"PostMessageW", [](HWND s) { return !PostMessageW(s, WM_USER, 1, 2); }},
        {"ShowWindow", [](HWND s) { return !ShowWindow(s, SW_HIDE); }},
        {"MoveWindow", [](HWND s) { return !MoveWindow(s, 1, 1, 5, 5, TRUE); }},
        {"SetWindowPos", [](HWND s) { return !SetWindowPos(s, nullptr, 1, 1, 5, 5, 0); }},
        {"GetClientRect",
         [](HWND s) {
             // Left unset because the call is expected to fail and only its result is read.
             RECT r;
             return !GetClientRect(s, &r);
         }},
        {"GetWindowRect",
         [](HWND s) {
             RECT r;
             return !GetWindowRect(s, &r);
         }},
        {"GetParent", [](HWND s) { return GetParent(s) == nullptr; }},
        {"SetWindowTextW", [](HWND s) { return !SetWindowTextW(s, u"stale"); }},
        {"GetWindowTextLengthW", [](HWND s) { return GetWindowTextLengthW(s) == 0; }},
        {"GetWindowLongW", [](HWND s) { return GetWindowLongW(s, GWL_STYLE) == 0; }},
        {"SetWindowLongW", [](HWND s) { return SetWindowLongW(s, GWL_USERDATA, 7) == 0; }},
        {"EnableWindow", [](HWND s) { return !EnableWindow(s, FALSE); }},
        {"SetFocus", [](HWND s) { return SetFocus(s) == nullptr && GetFocus() != s; }},
        {"InvalidateRect", [](HWND s) { return !InvalidateRect(s, nullptr, TRUE); }},
        {"UpdateWindow", [](HWND s) { return !UpdateWindow(s); }},
        {"GetDC", [](HWND s) { return GetDC(s) == nullptr; }},
        {"SetTimer", [](HWND s) { return SetTimer(s, 1, 10, nullptr) == 0; }},
        {"CreateCaret", [](HWND s) { return !CreateCaret(s, nullptr, 2, 10); }},
        {"SetScrollRange", [](HWND s) { return !SetScrollRange(s, SB_VERT, 0, 10, TRUE); }},
        {"DestroyWindow", [](HWND s) { return !DestroyWindow(s); }},
    };
    return calls;
}

TEST_F(StaleHandles, AFreedWindowFailsEveryCallAndNeverReachesItsSuccessor) {
    HWND host = CreateProbe(WS_VISIBLE, {0, 0, 200, 200});
    // The probe is a child so that GetParent on a live one gives a non-null answer, unlike on a
    // stale one.
    HWND previous = CreateProbe(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, host);
    std::vector<HWND> stale;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(DestroyWindow(previous));
        Pump(); // a loop that runs dry frees destroyed windows
        // Handles are never dropped from the list, so round 0 tries one and round 39 tries forty:
        // 820 passes through the call list in all.
        stale.push_back(previous);
        const HWND fresh = CreateProbe(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, host);
        ASSERT_TRUE(IsWindow(fresh));
        // Gives the window a text, so that a length of 0 can only come from a handle that does not
        // reach it.
        SetWindowTextW(fresh, u"fresh");
        Pump();
        // Cleared after pumping, so the messages from creating the window and setting its text are
        // not taken for stray ones.
        log.clear();
        for (HWND s : stale) {
            // Stops the test here, since with equal handles the calls below would act on the live
            // window and destroy it.
            ASSERT_NE(s, fresh) << "round " << round << ": a freed handle was given out again";
            for (const WindowCall& call : WindowCalls())
                EXPECT_TRUE(call.fails(s)) << call.name << ", round " << round;
        }
        // Delivers whatever the stale calls may have queued, such as the message from
        // PostMessageW, before the log is read.
        Pump();
        // Nothing of it reached the window that took the freed one's place.
        EXPECT_TRUE(MessagesOf(fresh).empty()) << "round " << round;
        // Hiding, disabling, moving and setting user data were all tried through stale handles.
        // Any of them landing here would show as a hidden or disabled window, a width of 5 or a
        // user value of 7.
        EXPECT_TRUE(IsWindowVisible(fresh) && IsWindowEnabled(fresh));
        EXPECT_EQ(GetParent(fresh), host);
        EXPECT_EQ(GetWindowTextLengthW(fresh), 5);
        EXPECT_EQ(GetWindowLongW(fresh, GWL_USERDATA), 0);
        RECT r;
        GetWindowRect(fresh, &r);
        // The probe's rectangle is given by its edges, 10 to 50, so the width is 40.
        EXPECT_EQ(r.right - r.left, 40);
        // The successor is the next window to be freed, so each round starts from a window that
        // itself followed a freed one.
        previous = fresh;
    }
}

TEST_F(StaleHandles, WindowsOfAStoppedDeviceStayStaleAfterARestart) {
    std::vector<HWND> old;
    for (int i = 0; i < 5; ++i)
        old.push_back(CreateProbe(WS_VISIBLE, {0, 0, 50, 50}));
    Restart(TestProfile());
    // As many windows as before the restart, so that each old handle has a new window that could
    // be mistaken for its own.
    for (int i = 0; i < 5; ++i)
        CreateProbe(WS_VISIBLE, {0, 0, 50, 50});
    // Drops the messages of creating these windows; after this, any entry would mean that a stale
    // handle reached a window procedure.
    log.clear();
    for (HWND s : old) {
        EXPECT_FALSE(IsWindow(s));
        EXPECT_EQ(SendMessageW(s, WM_USER, 0, 0), 0);
    }
    EXPECT_TRUE(log.empty());
}

// A GDI object of one kind: how to make it (colour c) and the colour a live one reports.
struct GdiKindCase {
    const char* name;
    std::function<HGDIOBJ(int c)> make;
    // Tells GetCurrentObject which selected object to return, and decides which stock object is
    // put back at the end of a round.
    UINT objType;
};

TEST_F(StaleHandles, AFreedGdiObjectFailsAndLeavesItsSuccessorAlone) {
    const std::vector<GdiKindCase> kinds = {
        {"pen", [](int c) -> HGDIOBJ { return CreatePen(PS_SOLID, 1, RGB(c, 0, 0)); }, OBJ_PEN},
        {"brush", [](int c) -> HGDIOBJ { return CreateSolidBrush(RGB(0, c, 0)); }, OBJ_BRUSH},
        {"font",
         [](int c) -> HGDIOBJ {
             LOGFONTW lf{};
             // Heights run from 10 to 29 and then repeat: round 19 gives 29 and round 20 gives 10
             // again.
             lf.lfHeight = 10 + c % 20;
             return CreateFontIndirectW(&lf);
         },
         OBJ_FONT},
    };
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    HDC dc = GetDC(w);
    ASSERT_TRUE(dc);
    for (const GdiKindCase& kind : kinds) {
        std::vector<HGDIOBJ> stale;
        for (int round = 0; round < kRounds; ++round) {
            HGDIOBJ old = kind.make(round);
            ASSERT_TRUE(old);
            // Even rounds free the object directly. Odd rounds go through the delayed path, where
            // DeleteObject succeeds at once but the object lives until it is selected out; that
            // must happen before the successor is made.
            if (round % 2) {
                // Deleted while a DC holds it: freed when the DC lets go.
                HGDIOBJ before = SelectObject(dc, old);
                ASSERT_TRUE(DeleteObject(old));
                SelectObject(dc, before);
            } else {
                ASSERT_TRUE(DeleteObject(old));
            }
            stale.push_back(old);
            HGDIOBJ fresh = kind.make(round + 1);
            ASSERT_TRUE(fresh);
            // With the successor selected, a stale SelectObject that went through would displace
            // it, which the GetCurrentObject check below would show.
            ASSERT_TRUE(SelectObject(dc, fresh));
            for (HGDIOBJ s : stale) {
                ASSERT_NE(s, fresh) << kind.name << ", round " << round;
                EXPECT_FALSE(DeleteObject(s)) << kind.name << ", round " << round;
                EXPECT_EQ(SelectObject(dc, s), nullptr) << kind.name << ", round " << round;
                // With a null buffer GetObjectW returns the size it needs, so 0 means the handle
                // was refused. The live object must give more than 0.
                EXPECT_EQ(GetObjectW(s, 0, nullptr), 0) << kind.name << ", round " << round;
            }
            EXPECT_EQ(GetCurrentObject(dc, kind.objType), fresh) << kind.name;
            EXPECT_GT(GetObjectW(fresh, 0, nullptr), 0) << kind.name;
            // Puts a stock object back so that the successor is not selected when it is deleted
            // and is freed right away. It also leaves the DC with a stock object for the next
            // round.
            SelectObject(dc, GetStockObject(kind.objType == OBJ_PEN     ? BLACK_PEN
                                            : kind.objType == OBJ_BRUSH ? WHITE_BRUSH
                                                                        : SYSTEM_FONT));
            ASSERT_TRUE(DeleteObject(fresh));
        }
    }
    // A stale brush paints nothing.
    HBRUSH gone = CreateSolidBrush(RGB(255, 0, 0));
    DeleteObject(gone);
    // Made before the fill, so that the freed brush's place may already be taken when the stale
    // handle is used.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(FillRect(dc, &r, gone), 0);
    EXPECT_NE(Pixel(5, 5), 0xFF0000u);
    DeleteObject(blue);
    ReleaseDC(w, dc);
}

TEST_F(StaleHandles, AReleasedDCFailsAndLeavesTheNextDCAlone) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    std::vector<HDC> stale;
    for (int round = 0; round < kRounds; ++round) {
        // Odd rounds use memory DCs, which DeleteDC ends, and even rounds use window DCs, which
        // ReleaseDC ends. The list holds both, and each stale handle must be refused by both
        // functions.
        const bool measuring = round % 2 != 0;
        HDC old = measuring ? CreateCompatibleDC(nullptr) : GetDC(w);
        ASSERT_TRUE(old);
        ASSERT_TRUE(measuring ? DeleteDC(old) : ReleaseDC(w, old));
        stale.push_back(old);
        HDC fresh = measuring ? CreateCompatibleDC(nullptr) : GetDC(w);
        ASSERT_TRUE(fresh);
        // Marks the live DC. A stale SetTextColor that reached it would leave RGB(1, 1, 1)
        // instead.
        SetTextColor(fresh, RGB(9, 9, 9));
        for (HDC s : stale) {
            ASSERT_NE(s, fresh) << "round " << round;
            EXPECT_EQ(ReleaseDC(w, s), 0) << "round " << round;
            EXPECT_FALSE(DeleteDC(s)) << "round " << round;
            EXPECT_EQ(SetTextColor(s, RGB(1, 1, 1)), CLR_INVALID) << "round " << round;
            EXPECT_EQ(SelectObject(s, pen), nullptr) << "round " << round;
            EXPECT_EQ(SaveDC(s), 0) << "round " << round;
            RECT r{0, 0, 10, 10};
            EXPECT_EQ(FillRect(s, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        }
        EXPECT_EQ(GetTextColor(fresh), RGB(9, 9, 9));
        // A new DC starts with the stock black pen, so finding any other here would mean that a
        // stale SelectObject had reached it.
        EXPECT_EQ(GetCurrentObject(fresh, OBJ_PEN), GetStockObject(BLACK_PEN));
        ASSERT_TRUE(measuring ? DeleteDC(fresh) : ReleaseDC(w, fresh));
    }
    EXPECT_TRUE(DeleteObject(pen)) << "no stale DC took the pen";
}

TEST_F(StaleHandles, ADestroyedMenuFailsAndLeavesTheNextMenuAlone) {
    std::vector<HMENU> stale;
    for (int round = 0; round < kRounds; ++round) {
        // A menu with a submenu: destroying it destroys both.
        HMENU old = CreatePopupMenu();
        HMENU oldSub = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(oldSub, MF_STRING, 10, u"inner"));
        ASSERT_TRUE(AppendMenuW(old, MF_POPUP, reinterpret_cast<UINT_PTR>(oldSub), u"sub"));
        ASSERT_TRUE(DestroyMenu(old));
        stale.push_back(old);
        // The submenu was never destroyed by name; its handle went stale together with its
        // parent's.
        stale.push_back(oldSub);
        HMENU fresh = CreatePopupMenu();
        // Two menus were freed, so two are made, and a stale handle must match neither.
        HMENU freshSub = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(fresh, MF_STRING, 1, u"one"));
        for (HMENU s : stale) {
            ASSERT_TRUE(s != fresh && s != freshSub) << "round " << round;
            EXPECT_FALSE(IsMenu(s));
            // Clears the last error, so the code read below must come from this DestroyMenu and
            // not from an earlier call.
            SetLastError(0);
            EXPECT_FALSE(DestroyMenu(s));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
            EXPECT_FALSE(AppendMenuW(s, MF_STRING, 2, u"two"));
            // The failure value is -1, because 0 is the valid count of an empty menu, as freshSub
            // shows below.
            EXPECT_EQ(GetMenuItemCount(s), -1);
            EXPECT_EQ(EnableMenuItem(s, 1, MF_GRAYED), static_cast<DWORD>(-1));
            EXPECT_FALSE(AppendMenuW(fresh, MF_POPUP, reinterpret_cast<UINT_PTR>(s), u"x"))
                << "a stale submenu is refused";
        }
        // Still only the item "one": neither "two" nor the stale submenu "x" was added. Its id is
        // 1, the id the stale EnableMenuItem calls tried to gray.
        EXPECT_EQ(GetMenuItemCount(fresh), 1);
        EXPECT_EQ(GetMenuItemCount(freshSub), 0);
        EXPECT_EQ(GetMenuState(fresh, 1, MF_BYCOMMAND) & MF_GRAYED, 0u);
        ASSERT_TRUE(DestroyMenu(fresh));
        // Destroyed separately because it was never attached to fresh.
        ASSERT_TRUE(DestroyMenu(freshSub));
    }
}

TEST_F(StaleHandles, ADestroyedIconFailsAndLeavesTheNextIconAlone) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    HDC dc = GetDC(w);
    // Opaque pixels with alpha in the top byte. The freed icons are red and the live ones green,
    // so the colour drawn tells which image was used.
    const std::uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    std::vector<HICON> stale;
    for (int round = 0; round < kRounds; ++round) {
        HICON old = detail::CreateIconImage(1, 1, &red);
        ASSERT_TRUE(DestroyIcon(old));
        stale.push_back(old);
        HICON fresh = detail::CreateIconImage(1, 1, &green);
        for (HICON s : stale) {
            ASSERT_NE(s, fresh);
            EXPECT_FALSE(DestroyIcon(s));
            EXPECT_FALSE(DrawIconEx(dc, 0, 0, s, 8, 8, 0, nullptr, DI_NORMAL));
        }
        // The single pixel is stretched to 8 by 8, so the point (4, 4) lies inside it.
        EXPECT_TRUE(DrawIconEx(dc, 0, 0, fresh, 8, 8, 0, nullptr, DI_NORMAL));
        EXPECT_EQ(Pixel(4, 4), 0x00FF00u);
        ASSERT_TRUE(DestroyIcon(fresh));
    }
    ReleaseDC(w, dc);
}

TEST_F(StaleHandles, ADestroyedAcceleratorTableFailsAndLeavesTheNextOneAlone) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    // Both tables bind the same key but send different commands, so the id in WM_COMMAND tells
    // which table translated it.
    ACCEL one{FVIRTKEY, 'A', 100}, two{FVIRTKEY, 'A', 200};
    MSG key{w, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    std::vector<HACCEL> stale;
    for (int round = 0; round < kRounds; ++round) {
        HACCEL old = CreateAcceleratorTableW(&one, 1);
        ASSERT_TRUE(DestroyAcceleratorTable(old));
        stale.push_back(old);
        HACCEL fresh = CreateAcceleratorTableW(&two, 1);
        log.clear();
        for (HACCEL s : stale) {
            ASSERT_NE(s, fresh);
            EXPECT_FALSE(DestroyAcceleratorTable(s));
            // With a null buffer the call returns the number of entries, which would be 1 for a
            // live table of this size.
            EXPECT_EQ(CopyAcceleratorTableW(s, nullptr, 0), 0);
            EXPECT_EQ(TranslateAcceleratorW(w, s, &key), 0);
        }
        // Must be checked before the live table is used, since that one does send WM_COMMAND.
        EXPECT_FALSE(Saw(w, WM_COMMAND));
        EXPECT_EQ(TranslateAcceleratorW(w, fresh, &key), 1);
        ASSERT_TRUE(Saw(w, WM_COMMAND));
        // The low word of wParam is the command id: 200 belongs to the live table, 100 to the
        // freed ones.
        EXPECT_EQ(LOWORD(log.back().wParam), 200);
        ASSERT_TRUE(DestroyAcceleratorTable(fresh));
    }
}

TEST_F(StaleHandles, AHandleOfOneKindIsNoOther) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    HMENU menu = CreatePopupMenu();
    HDC dc = GetDC(w);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HICON icon = detail::CreateIconImage(1, 1, nullptr);
    // Turns any handle into a plain number, so that it can be cast to a handle type it does not
    // belong to. Each loop below leaves out the one handle that its function would accept.
    auto as = [](auto h) { return reinterpret_cast<std::uintptr_t>(h); };
    for (std::uintptr_t h : {as(menu), as(dc), as(pen), as(icon)})
        EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(h)));
    for (std::uintptr_t h : {as(w), as(dc), as(pen), as(icon)}) {
        EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(h)));
        EXPECT_FALSE(DestroyMenu(reinterpret_cast<HMENU>(h)));
    }
    for (std::uintptr_t h : {as(w), as(menu), as(pen), as(icon)})
        EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(h)));
    for (std::uintptr_t h : {as(w), as(menu), as(dc), as(icon)})
        EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(h)));
    for (std::uintptr_t h : {as(w), as(menu), as(dc), as(pen)})
        EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(h)));
    // Every one of them still works.
    EXPECT_TRUE(IsWindow(w));
    // Each object is released through its own function, which would fail if one of the mismatched
    // calls above had already freed it.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_TRUE(ReleaseDC(w, dc));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DestroyIcon(icon));
}

} // namespace
} // namespace wf::test
