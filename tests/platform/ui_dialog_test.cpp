// Dialogs from templates: placement in dialog units, the modal loop and its owner, keyboard
// navigation, WM_INITDIALOG's focus rule, the dialog-item helpers.
#include "ui_support.h"

namespace wf::test {
namespace {

// Checks dialogs from the outside: tests build them from templates, drive them with simulated keys
// and stylus taps, and look at the resulting windows, return values and commands. A modal call
// blocks until its dialog ends, so its input is either queued beforehand or issued by Script steps
// that run in order inside the call. FormProc keeps no state of its own: a test fills the inputs
// in g_form before opening kForm and reads what was recorded there afterwards. Modeless dialogs
// have no loop, so their tests query or pump them directly.
class DialogTest : public DeviceTest {};

// Positions and sizes are dialog units measured from the dialog's client corner; the number before
// the class name is the ID that GetDlgItem looks up.
constexpr DLGITEMTEMPLATE kMessageItems[] = {
    {SS_CENTER, 0, 4, 4, 126, 14, 181, u"STATIC", u"text"},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 52, 26, 26, 12, IDOK, u"BUTTON", u"ОК"},
};
// The third value is the item count and must agree with the item array. The four after it are x,
// y, width and height in dialog units, where the size is that of the client area; frame and
// caption are added around it.
constexpr DLGTEMPLATE kMessage{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                               0,
                               2,
                               4,
                               16,
                               130,
                               44,
                               u"Ошибка",
                               0,
                               nullptr,
                               kMessageItems};

// An edit, a check box and two buttons; the procedure keeps what it saw.
constexpr DLGITEMTEMPLATE kFormItems[] = {
    {WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 10, 10, 60, 12, 135, u"EDIT", u""},
    {BS_CHECKBOX | WS_TABSTOP, 0, 10, 26, 60, 10, 137, u"BUTTON", u"Регистр"},
    {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 10, 40, 30, 12, IDOK, u"BUTTON", u"ОК"},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 45, 40, 30, 12, IDCANCEL, u"BUTTON", u"Отмена"},
};
// Without WS_VISIBLE a modal call still shows the form, but a modeless one stays hidden unless the
// caller adds the style.
constexpr DLGTEMPLATE kForm{
    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 4, 20, 20, 100, 60, u"Form", 0, nullptr, kFormItems};

// owner, initResult, focusOnInit and initialNumber must be set before the dialog is created,
// because WM_INITDIALOG is sent during creation. The other fields are filled in by FormProc as
// commands arrive.
struct FormLog {
    std::vector<int> commands;
    UINT number = 0;
    BOOL translated = FALSE;
    // Starts as TRUE so that a run in which no command arrives cannot pass for one with a disabled
    // owner.
    BOOL ownerEnabledInside = TRUE;
    HWND owner = nullptr;
    INT_PTR initResult = TRUE;
    int focusOnInit = 0;    // with initResult FALSE: the control the procedure focuses itself
    int initialNumber = -1; // put into the edit by WM_INITDIALOG when not -1
};
// Has to be reset before every run of FormProc, or commands and settings of the previous run would
// show up in the next.
FormLog g_form;

// Records the ID of every command except the edit's, in order of arrival, and closes the form on
// IDOK or IDCANCEL. The value given to EndDialog becomes the result of the modal call.
INT_PTR FormProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
        if (g_form.initialNumber >= 0)
            SetDlgItemInt(h, 135, static_cast<UINT>(g_form.initialNumber), FALSE);
        // Goes together with initResult FALSE. After TRUE the dialog manager would set the default
        // focus itself and override this choice.
        if (g_form.focusOnInit) SetFocus(GetDlgItem(h, g_form.focusOnInit));
        return g_form.initResult;
    }
    // An edit sends WM_COMMAND when its text or focus changes; recording those would put 135
    // between the IDs the tests compare.
    if (msg != WM_COMMAND || LOWORD(w) == 135) return FALSE; // not the edit's notifications
    g_form.commands.push_back(LOWORD(w));
    // Has to be sampled while the dialog is open, since the owner is enabled again when the modal
    // call returns.
    g_form.ownerEnabledInside = IsWindowEnabled(g_form.owner);
    if (LOWORD(w) == IDOK) {
        g_form.number = GetDlgItemInt(h, 135, &g_form.translated, FALSE);
        // The offset keeps a typed number apart from plain IDs: 345 comes back as 445, and an edit
        // without a valid number gives 100.
        EndDialog(h, 100 + static_cast<INT_PTR>(g_form.number));
    } else if (LOWORD(w) == IDCANCEL) {
        EndDialog(h, IDCANCEL);
    } else if (LOWORD(w) == 137) {
        // A BS_CHECKBOX button does not toggle itself, so the procedure flips the mark on each
        // click.
        CheckDlgButton(h, 137, IsDlgButtonChecked(h, 137) ? BST_UNCHECKED : BST_CHECKED);
    }
    return TRUE;
}

// TRUE for WM_INITDIALOG accepts the default focus, and FALSE for the rest leaves default handling
// in place. It never calls EndDialog, so a modal dialog using it would have no way to finish by
// command.
INT_PTR PlainProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(DialogTest, TemplateBecomesWindowsAtDialogUnitRectangles) {
    // The test system font is 8 x 16, so a dialog unit is 2 pixels across and 2 down.
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    HWND dlg = CreateDialogIndirectParamW(nullptr, &kMessage, owner, PlainProc, 0);
    ASSERT_TRUE(dlg);
    const SIZE base{LOWORD(GetDialogBaseUnits()), HIWORD(GetDialogBaseUnits())};
    EXPECT_EQ(base.cx, 8);
    EXPECT_EQ(base.cy, 16);
    // 130 by 44 units at 2 pixels each make 260 by 88, with no part of the frame counted.
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, 260);
    EXPECT_EQ(client.bottom, 88);
    POINT origin{0, 0};
    // The template's x and y place the client corner, not the frame: 4 and 16 units from the
    // owner's corner are 8 and 32 pixels.
    ClientToScreen(dlg, &origin);
    EXPECT_EQ(origin.x, 8);
    EXPECT_EQ(origin.y, 32);
    // Left is 8 + 4 * 2 = 16 and top is 32 + 4 * 2 = 40; the size of 126 by 14 units adds 252 and
    // 28.
    const RECT text = ScreenRect(GetDlgItem(dlg, 181));
    EXPECT_EQ(text.left, 16);
    EXPECT_EQ(text.top, 40);
    EXPECT_EQ(text.right, 268);
    EXPECT_EQ(text.bottom, 68);
    const RECT ok = ScreenRect(GetDlgItem(dlg, IDOK));
    EXPECT_EQ(ok.left, 112);
    EXPECT_EQ(ok.top, 84);
    EXPECT_EQ(ok.right, 164);
    EXPECT_EQ(ok.bottom, 108);
    EXPECT_TRUE(IsWindowVisible(dlg));
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, so 4 by 8 units is exactly one 8 by 16 character cell.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    EXPECT_EQ(unit.right, 8);
    EXPECT_EQ(unit.bottom, 16);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ATemplateThatWouldLeaveTheScreenIsMovedOnto) {
    DLGTEMPLATE t = kMessage;
    t.x = 200; // 400 pixels from the owner's left: the 262-pixel dialog would stick out
    // 300 units put the client 600 pixels down, and its 88 rows would pass the bottom edge at 640.
    t.y = 300;
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    HWND dlg = CreateDialogIndirectParamW(nullptr, &t, owner, PlainProc, 0);
    const RECT r = ScreenRect(dlg);
    // The dialog moves only as far as it must, ending flush with the right edge. The unchanged
    // width, 260 plus a one-pixel border on each side, shows it was not shrunk to fit.
    EXPECT_EQ(r.right, 480);
    EXPECT_LE(r.bottom, 640);
    EXPECT_EQ(r.right - r.left, 262);
}

TEST_F(DialogTest, ModalLoopTypesTabsAndEntersWithTheOwnerDisabled) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    g_form = {};
    g_form.owner = owner;
    // The edit has the focus first (WM_INITDIALOG returned TRUE); Tab, Space toggles the
    // check box, Shift+Tab goes back, typing replaces the selected text, Enter is IDOK.
    device::Text(u"12");
    device::Key(VK_TAB);
    device::Key(VK_SPACE);
    device::KeyDown(VK_SHIFT);
    device::Key(VK_TAB);
    device::KeyUp(VK_SHIFT);
    device::Text(u"345");
    device::Key(VK_RETURN);
    // Reads the input queued above. The result is 100 + 345; any digit left over from "12" would
    // change it.
    const INT_PTR r = DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0);
    EXPECT_EQ(r, 445);
    EXPECT_TRUE(g_form.translated);
    EXPECT_EQ(g_form.commands, (std::vector<int>{137, IDOK}));
    EXPECT_FALSE(g_form.ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_FALSE(FindWindowW(WC_DIALOG, u"Form"));
}

// An edit that gets the first focus has its text selected, so that what the user types
// replaces the number the dialog proposed.
TEST_F(DialogTest, TheFirstFocusSelectsTheProposedText) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    g_form = {};
    g_form.owner = owner;
    // Were the 7 not selected, typing 12 would leave a number such as 712 instead of 12, and the
    // result would not be 112.
    g_form.initialNumber = 7;
    device::Text(u"12");
    device::Key(VK_RETURN);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0), 112);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCancel) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    g_form = {};
    g_form.owner = owner;
    device::Key(VK_ESCAPE);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0), IDCANCEL);

    // Drops the IDCANCEL recorded for Escape, so the list checked at the end belongs to the close
    // box alone.
    g_form = {};
    g_form.owner = owner;
    Script script({[] {
        HWND dlg = FindWindowW(WC_DIALOG, u"Form");
        // The extra 1 steps over the border, and half a caption height further in is the middle of
        // a square box as tall as the caption.
        const RECT r = ScreenRect(dlg);
        // The close box sits at the right end of the caption.
        TapAt({r.right - 1 - GetSystemMetrics(SM_CYCAPTION) / 2,
               r.top + 1 + GetSystemMetrics(SM_CYCAPTION) / 2});
    }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0), IDCANCEL);
    EXPECT_EQ(g_form.commands, (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogTest, StylusOnTheOwnerIsRefusedWhileTheDialogRuns) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    g_form = {};
    g_form.owner = owner;
    // The first tap lands on the owner, well clear of the form near its top left corner. The
    // second presses the OK button, without which the modal call would not return.
    Script script({[] {
                       TapAt({470, 630});
                   },
                   [] { TapAt(Center(GetDlgItem(FindWindowW(WC_DIALOG, u"Form"), IDOK))); }});
    DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0);
    EXPECT_FALSE(Saw(owner, WM_LBUTTONDOWN));
    EXPECT_EQ(g_form.commands, (std::vector<int>{IDOK}));
}

TEST_F(DialogTest, InitDialogResultDecidesTheFirstFocus) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    struct Case {
        INT_PTR result;
        int focusOnInit;
        int expected;
    } cases[] = {{TRUE, 0, 135}, {FALSE, IDCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        g_form = {};
        g_form.owner = owner;
        g_form.initResult = c.result;
        g_form.focusOnInit = c.focusOnInit;
        // No control has this ID, so a step that never ran cannot match an expected one.
        int focused = -1;
        Script script({[&] {
            // The focus must be read while the dialog is up; the Escape queued next ends the loop.
            focused = GetDlgCtrlID(GetFocus());
            device::Key(VK_ESCAPE);
        }});
        DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0);
        EXPECT_EQ(focused, c.expected) << "WM_INITDIALOG returned " << c.result;
    }
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonAndIgnoresADisabledDefault) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    g_form = {};
    g_form.owner = owner;
    // Two steps are needed because keys are only queued here: if the focus moved to IDCANCEL in
    // the first step, the first Enter would press that button too.
    Script script({[] {
                       HWND dlg = FindWindowW(WC_DIALOG, u"Form");
                       EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
                       device::Key(VK_RETURN); // nothing: the default button is disabled
                   },
                   [] {
                       HWND dlg = FindWindowW(WC_DIALOG, u"Form");
                       SetFocus(GetDlgItem(dlg, IDCANCEL));
                       device::Key(VK_RETURN);
                   }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0), IDCANCEL);
    EXPECT_EQ(g_form.commands, (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogTest, QuitInsideTheModalLoopEndsItAndReachesTheOuterLoop) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    g_form = {};
    g_form.owner = owner;
    Script script({[] { PostQuitMessage(7); }});
    // The loop gives up with IDCANCEL although no button was pressed, and puts WM_QUIT back. If it
    // swallowed the message, the program's outer loop would never learn that it has to stop.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, owner, FormProc, 0), IDCANCEL);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, EndDialogInsideInitDialogNeverShowsTheDialog) {
    // A lambda without captures converts to a plain function pointer, which is what a dialog
    // procedure has to be.
    auto proc = [](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) EndDialog(h, 55);
        return FALSE;
    };
    // No input is queued, so the call can return only because the dialog was already ended during
    // WM_INITDIALOG.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, nullptr, proc, 0), 55);
}

TEST_F(DialogTest, BadTemplatesFail) {
    constexpr DLGITEMTEMPLATE bad[] = {{0, 0, 0, 0, 10, 10, 1, u"NoSuchClass", u""}};
    // Only const, not constexpr, because it refers to the local array bad, whose address is not a
    // constant expression.
    const DLGTEMPLATE t{WS_POPUP, 0, 1, 0, 0, 50, 50, nullptr, 0, nullptr, bad};
    // Failure is -1 for the modal call and a null handle for the modeless one; -1 cannot be
    // confused with a button ID.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, PlainProc, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, nullptr, PlainProc, 0), -1);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, &t, nullptr, PlainProc, 0), nullptr);
    // A failed item must also take down the dialog window that was created before it.
    EXPECT_TRUE(FindWindowW(WC_DIALOG, nullptr) == nullptr);
}

TEST_F(DialogTest, GetDlgItemIntReadsNumbersAndRefusesTheRest) {
    HWND dlg = CreateDialogIndirectParamW(nullptr, &kForm, nullptr, PlainProc, 0);
    // value is 0 both for a refused text and for a real zero, so only the ok flag tells them
    // apart. The limits follow isSigned: 4294967295 fits when unsigned, while 2147483648 is one
    // too many when signed.
    struct Case {
        const char16_t* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    } cases[] = {
        {u"42", FALSE, 42, TRUE},
        {u"  7 ", FALSE, 7, TRUE},
        {u"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {u"-5", FALSE, 0, FALSE},
        {u"abc", FALSE, 0, FALSE},
        {u"", TRUE, 0, FALSE},
        {u"12a", FALSE, 0, FALSE},
        {u"4294967295", FALSE, 4294967295u, TRUE},
        {u"4294967296", FALSE, 0, FALSE},
        {u"2147483648", TRUE, 0, FALSE},
        {u"-2147483648", TRUE, 0x80000000u, TRUE},
        {u"+3", TRUE, 3, TRUE},
        {u"-", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(dlg, 135, c.text);
        // Neither TRUE nor FALSE, so the check below also proves that the helper writes the flag.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 135, &ok, c.isSigned), c.value)
            << std::string(c.text, c.text + 0);
        EXPECT_EQ(ok, c.ok);
    }
    SetDlgItemInt(dlg, 135, static_cast<UINT>(-17), TRUE);
    EXPECT_EQ(TextOf(GetDlgItem(dlg, 135)), u"-17");
    // The same 32 bits read as unsigned: 4294967296 - 17 = 4294967279.
    SetDlgItemInt(dlg, 135, static_cast<UINT>(-17), FALSE);
    EXPECT_EQ(TextOf(GetDlgItem(dlg, 135)), u"4294967279");
    BOOL ok = TRUE;
    // A control that does not exist is reported like a bad number, and ok is cleared from TRUE.
    EXPECT_EQ(GetDlgItemInt(dlg, 999, &ok, FALSE), 0u);
    EXPECT_FALSE(ok);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ButtonHelpersAndRadioGroups) {
    // WS_GROUP starts a group that runs up to the next item with that style, so 139 and 140 belong
    // together and 137 ends their group.
    constexpr DLGITEMTEMPLATE items[] = {
        {BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 5, 5, 40, 10, 139, u"BUTTON", u"Вверх"},
        {BS_RADIOBUTTON, 0, 5, 17, 40, 10, 140, u"BUTTON", u"Вниз"},
        {BS_CHECKBOX | WS_GROUP | WS_TABSTOP, 0, 5, 29, 40, 10, 137, u"BUTTON", u"Регистр"},
    };
    const DLGTEMPLATE t{WS_POPUP | WS_VISIBLE, 0, 3, 0, 0, 60, 45, nullptr, 0, nullptr, items};
    HWND dlg = CreateDialogIndirectParamW(nullptr, &t, nullptr, PlainProc, 0);
    // Checks the last argument and unchecks the others in the ID range 139 to 140, since plain
    // BS_RADIOBUTTON buttons do not do this themselves.
    CheckRadioButton(dlg, 139, 140, 140);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 139), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 140), BST_CHECKED);
    CheckRadioButton(dlg, 139, 140, 139);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 139), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 140), BST_UNCHECKED);
    CheckDlgButton(dlg, 137, BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(dlg, 137, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Tab goes from group to group, to the checked radio button of a group.
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 137), FALSE), GetDlgItem(dlg, 139));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 139), FALSE), GetDlgItem(dlg, 140));
    // Wraps back to 139 instead of going on to 137, which starts another group.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 140), FALSE), GetDlgItem(dlg, 139));
    DestroyWindow(dlg);
}

// A modeless dialog gets its keys through IsDialogMessageW in the caller's loop.
TEST_F(DialogTest, ModelessDialogNavigatesThroughIsDialogMessage) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    g_form = {};
    g_form.owner = owner;
    DLGTEMPLATE t = kForm;
    t.style |= WS_VISIBLE;
    HWND dlg = CreateDialogIndirectParamW(nullptr, &t, owner, FormProc, 0);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 135));
    EXPECT_TRUE(IsWindowEnabled(owner));
    auto pump = [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A message the dialog has consumed must not be dispatched again. The IsWindow test
            // covers messages that arrive after the dialog is gone.
            if (IsWindow(dlg) && IsDialogMessageW(dlg, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    };
    device::Key(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 137));
    device::Key(VK_SPACE);
    pump();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 137), BST_CHECKED);
    // Keys for the owner are not the dialog's.
    MSG m{owner, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageW(dlg, &m));
    // WM_CLOSE turns into IDCANCEL, which this procedure answers with EndDialog: hidden.
    SendMessageW(dlg, WM_CLOSE, 0, 0);
    pump();
    // back() needs a non-empty list; the 137 from Space is already in it, so a lost cancel would
    // show up as 137.
    EXPECT_EQ(g_form.commands.back(), IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(dlg));
    // EndDialog does not destroy a modeless dialog, so its creator has to.
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ScreenshotOfAMessageDialog) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    HWND dlg = CreateDialogIndirectParamW(nullptr, &kMessage, owner, PlainProc, 0);
    SetDlgItemTextW(dlg, 181, u"Невозможно открыть файл!");
    // Lets the dialog paint before the screen is compared.
    Pump();
    EXPECT_TRUE(ScreenMatches("ui_message_dialog"));
}

} // namespace
} // namespace wf::test
