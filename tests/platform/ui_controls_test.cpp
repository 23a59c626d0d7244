// The standard controls: edit, buttons, static, list box, combo box and progress bar, driven
// by messages, keys and the stylus.
#include "ui_support.h"

namespace wf::test {
namespace {

// Creates controls as children of a probe window, drives them with messages, keys and stylus
// input, and checks both the state they report and the notifications that reach the parent. Make
// builds a control, while Notes and NoteCount filter the shared message log by control id. Tests
// clear that log once their controls are ready, so that counts cover only the input that follows.
// Tests that read pixels or take a screenshot call Pump first, so that pending painting is done.
class ControlsTest : public DeviceTest {
protected:
    // The parent starts at the screen's origin, so the rectangles given to Make can be used
    // directly as stylus and pixel coordinates.
    void SetUp() override {
        DeviceTest::SetUp();
        parent = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    }
    // Here r holds edges, not a size, so {10, 10, 210, 34} makes a control 200 by 24. For a child
    // window the menu argument carries the control id, and going through INT_PTR widens the int to
    // pointer size before the cast.
    HWND Make(LPCWSTR cls, DWORD style, RECT r, int id, LPCWSTR text = u"") {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // Notifications the parent got from control id, in order.
    std::vector<WORD> Notes(int id) const {
        std::vector<WORD> out;
        // WM_COMMAND packs the control id in the low word of wParam and the notification code in
        // the high word. The low word is unsigned, so a control made with id -1 can't be found
        // this way.
        for (const LoggedMessage& m : log)
            if (m.hwnd == parent && m.msg == WM_COMMAND && LOWORD(m.wParam) == id)
                out.push_back(HIWORD(m.wParam));
        return out;
    }
    // Counts a single code, so a test need not know which other notifications the control sends
    // along with it.
    int NoteCount(int id, WORD code) const {
        int n = 0;
        for (WORD c : Notes(id))
            n += c == code;
        return n;
    }
    // Copies the text before closing, because the data belongs to the clipboard and must not be
    // used afterwards. A clipboard that can't be opened and one without Unicode text both give an
    // empty string.
    std::u16string Clipboard() {
        std::u16string s;
        if (!OpenClipboard(parent)) return s;
        if (HANDLE d = GetClipboardData(CF_UNICODETEXT))
            for (auto* p = static_cast<const WCHAR*>(d); *p; ++p)
                s += *p;
        CloseClipboard();
        return s;
    }
    HWND parent = nullptr;
};

TEST_F(ControlsTest, EditTypesDeletesAndReportsChanges) {
    HWND e = Make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, {10, 10, 210, 34}, 135);
    SetFocus(e);
    log.clear();
    Type(u"Привет, world");
    EXPECT_EQ(TextOf(e), u"Привет, world");
    // One change for each of the 13 units typed, the comma and the blank included.
    EXPECT_EQ(NoteCount(135, EN_CHANGE), 13);
    Key(VK_HOME);
    Key(VK_DELETE);
    KeyWith(VK_SHIFT, VK_END); // select to the end
    Key(VK_LEFT);              // collapses to the selection's start
    Key(VK_BACK);              // nothing before the caret at 0
    EXPECT_EQ(TextOf(e), u"ривет, world");
    Key(VK_END);
    Key(VK_BACK);
    DWORD a = 0, b = 0;
    // The selection's ends come back through the two pointers; equal ends mean a bare caret, here
    // after the 11 units left.
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 11u);
    EXPECT_EQ(b, 11u);
    EXPECT_EQ(TextOf(e), u"ривет, worl");
    // Ctrl+Left jumps a word; Shift+Home selects back to the start; typing replaces it.
    KeyWith(VK_CONTROL, VK_LEFT);
    // The caret was at 7, before "worl", so this selects the seven units "ривет, " that the typing
    // then replaces.
    KeyWith(VK_SHIFT, VK_HOME);
    Type(u"Hi ");
    EXPECT_EQ(TextOf(e), u"Hi worl");
    // The undo must also bring back the selection that the first typed character replaced.
    SendMessageW(e, EM_UNDO, 0, 0); // typing in a row is one step
    EXPECT_EQ(TextOf(e), u"ривет, worl");
    EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlsTest, EditLimitCutsTypingAndPasting) {
    HWND e = Make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, {10, 10, 210, 34}, 135);
    SendMessageW(e, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 5);
    SetFocus(e);
    log.clear();
    Type(u"1234567");
    EXPECT_EQ(TextOf(e), u"12345");
    // Five of the seven characters fit, and each of the two refused ones is reported.
    EXPECT_EQ(NoteCount(135, EN_MAXTEXT), 2);
    // WM_SETTEXT is not limited; the limit only holds typing back.
    SetWindowTextW(e, u"abcdefgh");
    EXPECT_EQ(TextOf(e), u"abcdefgh");
    // EM_REPLACESEL obeys the limit too. Putting XY in place of the a makes four units, which
    // leaves room for one more under the limit of 5, so only the 1 of "123" goes in.
    SetWindowTextW(e, u"abc");
    SendMessageW(e, EM_SETSEL, 0, 1);
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"XY"));
    SendMessageW(e, EM_SETSEL, 4, 4);
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"123"));
    EXPECT_EQ(TextOf(e), u"XYbc1");
    // Without ES_AUTOHSCROLL the text stops at the control's width (8 pixels a character).
    HWND narrow = Make(WC_EDIT, WS_BORDER, {10, 50, 60, 74}, 136);
    SetFocus(narrow);
    Type(u"0123456789");
    // The control is 50 pixels wide. Five characters take 40; a sixth would take 48 and leave just
    // two pixels for border and margins together.
    EXPECT_EQ(TextOf(narrow), u"01234");
}

TEST_F(ControlsTest, EditClipboardCommands) {
    HWND e = Make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, {10, 10, 210, 34}, 135);
    SetFocus(e);
    Type(u"один два");
    KeyWith(VK_CONTROL, 'A');
    KeyWith(VK_CONTROL, 'C');
    EXPECT_EQ(Clipboard(), u"один два");
    // End drops the selection, and three steps left with Shift then select "два", so the cut
    // leaves the blank before it.
    Key(VK_END);
    KeyWith(VK_SHIFT, VK_LEFT);
    KeyWith(VK_SHIFT, VK_LEFT);
    KeyWith(VK_SHIFT, VK_LEFT);
    KeyWith(VK_CONTROL, 'X');
    EXPECT_EQ(Clipboard(), u"два");
    EXPECT_EQ(TextOf(e), u"один ");
    Key(VK_HOME);
    KeyWith(VK_CONTROL, 'V');
    EXPECT_EQ(TextOf(e), u"дваодин ");
    // A single-line edit pastes only the first line.
    if (OpenClipboard(parent)) {
        // The clipboard must be emptied before new data is set. If it could not be opened, "два"
        // would still be on it and the final check would fail.
        EmptyClipboard();
        const std::u16string two = u"first\r\nsecond";
        // The size is in bytes: 13 units and the terminator take 28.
        HLOCAL mem = LocalAlloc(LMEM_FIXED, (two.size() + 1) * 2);
        std::copy(two.c_str(), two.c_str() + two.size() + 1, static_cast<WCHAR*>(mem));
        // From here the clipboard owns the memory, so the test must not free it.
        SetClipboardData(CF_UNICODETEXT, mem);
        CloseClipboard();
    }
    SetWindowTextW(e, u"");
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(e), u"first");
}

TEST_F(ControlsTest, EditSelectsWithTheStylus) {
    HWND e = Make(WC_EDIT, ES_AUTOHSCROLL, {10, 10, 210, 34}, 135);
    SetWindowTextW(e, u"abcdefgh");
    // Text starts 3 pixels in; characters are 8 wide: x = 10 + 3 + 8 * i.
    Drag({13 + 8 * 2, 20}, {13 + 8 * 5, 20});
    // The press also moves the focus to the edit, which the Ctrl+C below relies on.
    EXPECT_EQ(GetFocus(), e);
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // The drag goes from x = 29 to x = 53, the left edges of characters 2 and 5. The end is
    // exclusive, so c, d and e are selected.
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 5u);
    KeyWith(VK_CONTROL, 'C');
    EXPECT_EQ(Clipboard(), u"cde");
}

TEST_F(ControlsTest, ButtonsReportClicksAndKeepTheirChecks) {
    HWND push = Make(WC_BUTTON, BS_PUSHBUTTON, {10, 10, 90, 34}, 1, u"OK");
    HWND check = Make(WC_BUTTON, BS_CHECKBOX, {10, 40, 150, 60}, 137, u"Регистр");
    HWND autoCheck = Make(WC_BUTTON, BS_AUTOCHECKBOX, {10, 70, 150, 90}, 138, u"Слово");
    log.clear();
    Tap(50, 20);
    // Comparing the whole list also proves that nothing but the one click was reported.
    EXPECT_EQ(Notes(1), std::vector<WORD>{BN_CLICKED});
    // A press that leaves the button before it ends is no click.
    Drag({50, 20}, {200, 200});
    EXPECT_EQ(Notes(1).size(), 1u);
    // The non-automatic check box reports the click and leaves its state to its owner.
    Tap(20, 50);
    EXPECT_EQ(Notes(137), std::vector<WORD>{BN_CLICKED});
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The automatic check box switches itself, with no BM_SETCHECK from its owner.
    Tap(20, 80);
    EXPECT_EQ(SendMessageW(autoCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Space on the focused button clicks it.
    SetFocus(push);
    Key(VK_SPACE);
    EXPECT_EQ(Notes(1).size(), 2u);
    // A disabled button gets no stylus at all.
    EnableWindow(push, FALSE);
    Tap(50, 20);
    EXPECT_EQ(Notes(1).size(), 2u);
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ControlsTest, AutomaticRadioButtonsCheckOneOfTheirGroup) {
    // WS_GROUP starts a group that runs up to the next control with that style: a and b belong
    // together, and c begins another.
    HWND a = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, {10, 10, 150, 30}, 1, u"a");
    HWND b = Make(WC_BUTTON, BS_AUTORADIOBUTTON, {10, 40, 150, 60}, 2, u"b");
    HWND c = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, {10, 70, 150, 90}, 3, u"c");
    // Checked beforehand, so that a tap clearing buttons beyond its own group would show.
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
    Tap(20, 20);
    Tap(20, 50);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED); // another group
}

TEST_F(ControlsTest, ComboBoxDropsListsAndSelects) {
    HWND cb = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 210, 200}, 121);
    for (LPCWSTR s : {u"Tahoma", u"Courier New", u"Arial"})
        SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessageW(cb, CB_GETCOUNT, 0, 0), 3);
    // Adding strings selects nothing; the first selection has to be made explicitly.
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(cb, CB_SETCURSEL, 1, 0), 1);
    // Valid indexes are 0 to 2, so 7 is refused.
    EXPECT_EQ(SendMessageW(cb, CB_SETCURSEL, 7, 0), CB_ERR);
    // The length leaves out the terminator, so a caller's buffer needs one unit more than this.
    EXPECT_EQ(SendMessageW(cb, CB_GETLBTEXTLEN, 1, 0), 11);
    WCHAR buf[32];
    EXPECT_EQ(SendMessageW(cb, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buf)), 5);
    EXPECT_EQ(std::u16string(buf), u"Arial");
    EXPECT_EQ(SendMessageW(cb, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buf)), CB_ERR);
    // The closed box is one line high, whatever height the dialog gave it.
    const RECT box = ScreenRect(cb);
    // 26 pixels, although Make asked for 190.
    EXPECT_EQ(box.bottom - box.top, 16 + 10);
    log.clear();
    Tap(100, 20);
    EXPECT_TRUE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    // The list hangs below the box; its third item is "Arial".
    HWND list = FindWindowW(WC_LISTBOX, nullptr);
    ASSERT_TRUE(list);
    const RECT lr = ScreenRect(list);
    EXPECT_EQ(lr.top, box.bottom);
    const int ih = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    // Skips the one-pixel border and two whole items, then aims at the middle of the third.
    Tap(100, lr.top + 1 + 2 * ih + ih / 2);
    EXPECT_FALSE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 2);
    // The log was cleared after the CB_SETCURSEL calls, so this counts the tap alone.
    EXPECT_EQ(NoteCount(121, CBN_SELCHANGE), 1);
    EXPECT_EQ(TextOf(cb), u"Arial");
    // Keys: Up selects the item before; a tap outside a dropped list closes it unchanged.
    Key(VK_UP);
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(NoteCount(121, CBN_SELCHANGE), 2);
    Tap(100, 20);
    Tap(400, 600);
    EXPECT_FALSE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 1);
    // The tap at (400, 600) lies over the parent, but it is used up by closing the list and must
    // not reach the window beneath.
    EXPECT_FALSE(Saw(parent, WM_LBUTTONDOWN));
    SendMessageW(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(cb, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, ListBoxSortsSelectsAndScrolls) {
    HWND lb =
        Make(WC_LISTBOX, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER, {10, 10, 210, 110}, 50);
    for (LPCWSTR s : {u"delta", u"Alpha", u"charlie", u"bravo"})
        SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    WCHAR buf[16];
    SendMessageW(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(std::u16string(buf), u"Alpha");
    // A start index of -1 searches from the top. The match ignores case, and sorting has put
    // "charlie" third, after "Alpha" and "bravo".
    EXPECT_EQ(SendMessageW(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(u"CHARLIE")),
              2);
    for (int i = 0; i < 20; ++i)
        SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"zulu"));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(lb, SB_VERT, &si);
    // Four names and twenty more make 24 items, and the scroll range ends at the last index, not
    // at the count.
    EXPECT_EQ(si.nMax, 23);
    log.clear();
    SetFocus(lb);
    Key(VK_DOWN);
    Key(VK_END);
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 23);
    // At 22 pixels each, 24 items need 528 pixels in a box 100 high, so reaching the last one has
    // to scroll.
    EXPECT_GT(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(NoteCount(50, LBN_SELCHANGE), 2);
    // Scrolls back to the top, so that the row under the next tap is known.
    SendMessageW(lb, LB_SETTOPINDEX, 0, 0);
    Tap(50, 11 + 22 + 5); // the second item (22 pixels each)
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ControlsTest, ProgressBarKeepsItsPositionInRange) {
    HWND pb = Make(PROGRESS_CLASSW, 0, {10, 10, 210, 18}, 0);
    // The setters return the value they replace: here the default range 0 to 100, below the
    // default step 10 and the earlier positions.
    EXPECT_EQ(SendMessageW(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 200)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageW(pb, PBM_SETSTEP, 1, 0), 10);
    EXPECT_EQ(SendMessageW(pb, PBM_SETPOS, 150, 0), 0);
    EXPECT_EQ(SendMessageW(pb, PBM_SETPOS, 500, 0), 150);
    // 500 was cut to the upper end of the range, 200.
    EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), 200);
    EXPECT_EQ(SendMessageW(pb, PBM_STEPIT, 0, 0), 200);
    // A step of 1 from 200 reaches 201, which comes out as 1, neither held at 200 nor reset to 0.
    EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), 1); // past the end it starts again
    SendMessageW(pb, PBM_SETPOS, 100, 0);
    Pump();
    // Half the inside (198 pixels) is filled.
    EXPECT_EQ(Pixel(11 + 98, 14), 0x0066CCu);
    EXPECT_NE(Pixel(11 + 100, 14), 0x0066CCu);
}

TEST_F(ControlsTest, StaticShowsTextAndIcons) {
    static const std::uint32_t px[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
    static const IconResource icons[] = {{u"icon0", 0, 2, 2, px}};
    static const ResourceTable table{{}, {}, {}, {}, {}, icons};
    SetResourceTable(&table);
    // With SS_ICON the window text names the icon resource. "ICON0" finds "icon0", so the lookup
    // ignores case.
    HWND icon = CreateWindowExW(0, WC_STATIC, u"ICON0", WS_CHILD | WS_VISIBLE | SS_ICON, 20, 20, 50,
                                50, parent, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SendMessageW(icon, STM_GETICON, 0, 0));
    // The left edge is at 20 and the icon is 2 pixels wide, so the requested width of 50 is
    // dropped.
    EXPECT_EQ(ScreenRect(icon).right, 22); // takes the icon's size
    HWND text = Make(WC_STATIC, SS_CENTER, {0, 100, 480, 130}, 181, u"abc");
    Pump();
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    EXPECT_EQ(TextOf(text), u"abc");
    // Takes the table out again, so that later tests do not find this icon.
    SetResourceTable(nullptr);
}

TEST_F(ControlsTest, ScreenshotOfControls) {
    Make(WC_STATIC, SS_LEFT, {10, 10, 200, 30}, -1, u"Размер:");
    HWND e = Make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, {10, 34, 200, 60}, 135, u"Текст");
    Make(WC_BUTTON, BS_DEFPUSHBUTTON, {210, 34, 300, 60}, 1, u"Найти");
    HWND check = Make(WC_BUTTON, BS_CHECKBOX, {10, 70, 200, 92}, 137, u"Регистр");
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    Make(WC_BUTTON, BS_CHECKBOX, {10, 96, 200, 118}, 138, u"Цел. слово");
    HWND r1 = Make(WC_BUTTON, BS_RADIOBUTTON, {210, 70, 300, 92}, 139, u"Вверх");
    Make(WC_BUTTON, BS_RADIOBUTTON, {210, 96, 300, 118}, 140, u"Вниз");
    SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
    HWND cb = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, {10, 130, 200, 300}, 121);
    SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tahoma"));
    // Without a selection the closed box would have no item to show in the picture.
    SendMessageW(cb, CB_SETCURSEL, 0, 0);
    HWND pb = Make(PROGRESS_CLASSW, 0, {10, 170, 300, 180}, 0);
    SendMessageW(pb, PBM_SETPOS, 40, 0);
    HWND dis = Make(WC_BUTTON, BS_PUSHBUTTON, {210, 130, 300, 156}, 2, u"Отмена");
    EnableWindow(dis, FALSE);
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, 1, 3);
    // Painting comes after the last change of state, so the picture includes the disabled button,
    // the focus and the selected characters 1 and 2.
    Pump();
    EXPECT_TRUE(ScreenMatches("ui_controls"));
}

} // namespace
} // namespace wf::test
