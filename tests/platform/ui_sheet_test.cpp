// The property sheet and the message box: notifications on accept and cancel, pages and
// tabs, the initialisation callback; message boxes sized to their text and their answers.
#include "ui_support.h"

namespace wf::test {
namespace {

constexpr DLGITEMTEMPLATE kCommonItems[] = {
    {BS_CHECKBOX | WS_TABSTOP, 0, 4, 4, 120, 10, 180, u"BUTTON", u"Статусная строка"},
};
// The template's title becomes the tab's text. Its 8 characters make the first tab 8 * 8 + 16 = 80
// pixels wide, which the tap on the second tab relies on.
constexpr DLGTEMPLATE kCommon{WS_CHILD, 0,           1, 0,       0,           150,
                              100,      u"Основные", 0, nullptr, kCommonItems};
constexpr DLGITEMTEMPLATE kOtherItems[] = {
    {WS_BORDER | WS_TABSTOP, 0, 4, 4, 40, 12, 135, u"EDIT", u""},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 20, 80, 12, 190, u"BUTTON", u"Очистить недавние"},
};
// Unlike the first page, this template is a captioned popup; the sheet has to accept both styles.
// Its 9-character title gives a tab of 9 * 8 + 16 = 88 pixels, with its middle at 44.
constexpr DLGTEMPLATE kOther{WS_POPUP | WS_CAPTION, 0, 2,       0,          0, 150, 100,
                             u"Остальные",          0, nullptr, kOtherItems};
constexpr DialogResource kDialogs[] = {{u"COMMONPAGE", 0, &kCommon}, {u"OTHERPAGE", 0, &kOther}};
const ResourceTable kTable{kDialogs, {}, {}, {}, {}, {}};

struct PageLog {
    std::vector<std::pair<int, UINT>> notes; // page, code
    std::vector<int> inits;                  // page (from the record's lParam)
    std::vector<int> commands;
    int applyResult = PSNRET_NOERROR;
    int initialized = 0;
    HWND sheet = nullptr;
};
// Shared by the page procedure, the sheet callback and the script steps. SetUp resets it, so a
// test must change applyResult after that and before the sheet asks for it.
PageLog g_pages;

// Serves both pages. At WM_INITDIALOG it takes the page number from the record's lParam and keeps
// it in DWL_USER, from where later messages and the tests read it back.
INT_PTR PageProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        const int page = static_cast<int>(reinterpret_cast<PROPSHEETPAGEW*>(l)->lParam);
        SetWindowLongPtrW(h, DWL_USER, page);
        g_pages.inits.push_back(page);
        return TRUE;
    }
    const int page = static_cast<int>(GetWindowLongPtrW(h, DWL_USER));
    if (msg == WM_NOTIFY) {
        const auto* n = reinterpret_cast<NMHDR*>(l);
        g_pages.notes.push_back({page, n->code});
        // A dialog procedure's return value only says that the message was handled. The answer to
        // PSN_APPLY travels in DWL_MSGRESULT and counts only because TRUE is returned afterwards.
        if (n->code == PSN_APPLY) SetWindowLongPtrW(h, DWL_MSGRESULT, g_pages.applyResult);
        return TRUE;
    }
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) g_pages.commands.push_back(LOWORD(w));
    return FALSE;
}

int SheetCallback(HWND h, UINT msg, LPARAM) {
    if (msg == PSCB_INITIALIZED) {
        ++g_pages.initialized;
        // The script steps have no other source for the sheet's handle, so this has to run before
        // the first of them.
        g_pages.sheet = h;
    }
    return 0;
}

class SheetTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        SetResourceTable(&kTable);
        owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
        g_pages = {};
        for (int i = 0; i < 2; ++i) {
            pages[i] = PROPSHEETPAGEW{};
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            // Both spellings differ in case from the names in kDialogs.
            pages[i].pszTemplate = i == 0 ? u"CommonPage" : u"otherpage";
            pages[i].pfnDlgProc = PageProc;
            pages[i].lParam = i;
        }
        header = PROPSHEETHEADERW{};
        header.dwSize = sizeof header;
        // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of page records rather than
        // handles; without PSH_USECALLBACK the callback would be ignored.
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
        header.hwndParent = owner;
        header.nPages = 2;
        // Points at the fixture's own array, so a test can still alter a page record before it
        // opens the sheet.
        header.ppsp = pages;
        header.pfnCallback = SheetCallback;
    }
    void TearDown() override {
        SetResourceTable(nullptr);
        DeviceTest::TearDown();
    }
    // Counts one notification code over both pages together, so a code sent once to each page
    // gives 2.
    int Count(UINT code) const {
        int n = 0;
        for (auto& [page, c] : g_pages.notes)
            n += c == code;
        return n;
    }
    HWND owner = nullptr;
    PROPSHEETPAGEW pages[2];
    PROPSHEETHEADERW header;
};

TEST_F(SheetTest, AcceptAppliesEveryPage) {
    bool ownerDisabled = false;
    Script script({[&] {
        // Has to be sampled inside the step, while the sheet is modal; by the time PropertySheetW
        // returns the owner is enabled again.
        ownerDisabled = !IsWindowEnabled(owner);
        device::Key(VK_RETURN);
    }});
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(g_pages.inits, (std::vector<int>{0, 1}));
    EXPECT_EQ(g_pages.initialized, 1);
    std::vector<int> applied;
    for (auto& [page, c] : g_pages.notes)
        if (c == PSN_APPLY) applied.push_back(page);
    // Return is pressed on the first page, yet the second must be applied too, and in page order.
    EXPECT_EQ(applied, (std::vector<int>{0, 1}));
    EXPECT_EQ(Count(PSN_RESET), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(SheetTest, CancelAppliesNothing) {
    // The key is queued before the sheet opens and waits for its modal loop, so no script is
    // needed.
    device::Key(VK_ESCAPE);
    EXPECT_EQ(PropertySheetW(&header), 0);
    EXPECT_EQ(Count(PSN_APPLY), 0);
    EXPECT_EQ(Count(PSN_RESET), 2);
}

TEST_F(SheetTest, TheSheetFillsTheWorkAreaWithTabsAlongTheBottom) {
    RECT sheet{}, page{};
    std::u16string title;
    Script script({[&] {
                       sheet = ScreenRect(g_pages.sheet);
                       HWND p = reinterpret_cast<HWND>(
                           SendMessageW(g_pages.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                       page = ScreenRect(p);
                       title = TextOf(g_pages.sheet);
                       // The second tab, below the page: tabs are as wide as their titles
                       // (8 pixels a character) and 16 pixels more.
                       TapAt({1 + 80 + 44, static_cast<int>(page.bottom) + 10});
                   },
                   [&] {
                       // The handle is fetched again because the tap in the previous step has
                       // changed the current page.
                       HWND p = reinterpret_cast<HWND>(
                           SendMessageW(g_pages.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                       // The page's own button reports to the page.
                       TapAt(Center(GetDlgItem(p, 190)));
                   },
                   [&] {
                       // The caption's "ok" accepts.
                       const int ch = GetSystemMetrics(SM_CYCAPTION);
                       // Measured back from the right border by a caption height and two halves.
                       // If the caption were 24 high, the tap would land at x = 480 - 1 - 24 - 12
                       // - 12 = 431, y = 13.
                       TapAt({sheet.right - 1 - ch - ch / 2 - ch / 2, sheet.top + 1 + ch / 2});
                   }});
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(sheet.left, 0);
    EXPECT_EQ(sheet.top, 0);
    EXPECT_EQ(sheet.right, 480);
    EXPECT_EQ(sheet.bottom, 640);
    EXPECT_EQ(title, u"Свойства");
    EXPECT_EQ(page.left, 1);
    EXPECT_EQ(page.right, 479);
    // At least 20 pixels must remain below the page for the tabs, since the step taps 10 pixels
    // under its bottom edge.
    EXPECT_LT(page.bottom, 640 - 20);
    EXPECT_EQ(g_pages.commands, std::vector<int>{190});
    // Turning the page: the first one leaves, the second arrives.
    std::vector<std::pair<int, UINT>> turn;
    for (auto& n : g_pages.notes)
        if (n.second == PSN_KILLACTIVE || n.second == PSN_SETACTIVE) turn.push_back(n);
    // Guards the indexing below. Further entries may follow when the sheet is accepted, so the
    // total is not fixed.
    ASSERT_GE(turn.size(), 3u);
    EXPECT_EQ(turn[1], (std::pair<int, UINT>{0, PSN_KILLACTIVE}));
    EXPECT_EQ(turn[2], (std::pair<int, UINT>{1, PSN_SETACTIVE}));
    EXPECT_EQ(Count(PSN_APPLY), 2);
}

TEST_F(SheetTest, APageThatRefusesKeepsTheSheetOpen) {
    g_pages.applyResult = PSNRET_INVALID_NOCHANGEPAGE;
    // The second step runs only if the sheet is still waiting after the refusal; had it closed, a
    // single PSN_APPLY would have been counted.
    Script script({[] { device::Key(VK_RETURN); },
                   [] {
                       g_pages.applyResult = PSNRET_NOERROR;
                       device::Key(VK_RETURN);
                   }});
    EXPECT_EQ(PropertySheetW(&header), 1);
    // The refusal must also stop the round: asking the second page anyway would give 4 instead of
    // 3.
    EXPECT_EQ(Count(PSN_APPLY), 1 + 2); // the first page refused, then both applied
}

TEST_F(SheetTest, MissingPagesFail) {
    // The first page still exists, so this shows that one missing template fails the whole sheet.
    pages[1].pszTemplate = u"NoSuchPage";
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_EQ(PropertySheetW(nullptr), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(SheetTest, CtrlTabTurnsThePages) {
    // Starts at a value no page has, so the test also fails if the second step never runs.
    LONG_PTR current = -1;
    Script script({[] {
                       // Control has to be held while Tab is queued; a plain Key call would
                       // release it first.
                       device::KeyDown(VK_CONTROL);
                       device::Key(VK_TAB);
                       device::KeyUp(VK_CONTROL);
                   },
                   [&] {
                       HWND page = reinterpret_cast<HWND>(
                           SendMessageW(g_pages.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                       current = GetWindowLongPtrW(page, DWL_USER);
                       device::Key(VK_ESCAPE);
                   }});
    PropertySheetW(&header);
    EXPECT_EQ(current, 1);
}

TEST_F(SheetTest, ScreenshotOfTheSheet) {
    bool matched = false;
    Script script({[&] {
        // The comparison must happen while the sheet is on the screen, before Escape closes it.
        matched = ScreenMatches("ui_property_sheet");
        device::Key(VK_ESCAPE);
    }});
    PropertySheetW(&header);
    EXPECT_TRUE(matched);
}

class MessageBoxTest : public DeviceTest {};

TEST_F(MessageBoxTest, AnswersComeFromItsButtons) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    // Each case lists the keys to press and the expected answer. For example, Tab moves the focus
    // from Yes to No and Return then gives IDNO, while MB_DEFBUTTON3 starts on the third button,
    // so Return alone gives IDCANCEL.
    struct Case {
        UINT type;
        std::vector<UINT> keys;
        int expected;
    } cases[] = {
        {MB_OK, {VK_RETURN}, IDOK},
        {MB_OK, {VK_ESCAPE}, IDOK},
        {MB_YESNOCANCEL, {VK_RETURN}, IDYES},
        {MB_YESNOCANCEL, {VK_TAB, VK_RETURN}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_ESCAPE, VK_RIGHT, VK_SPACE}, IDNO}, // Escape does nothing here
        {MB_OKCANCEL | MB_ICONQUESTION, {VK_ESCAPE}, IDCANCEL},
    };
    for (const Case& c : cases) {
        // All keys are queued before the box opens, and its loop takes them in order. A case has
        // to use up its keys, or the rest would reach the next box.
        for (UINT k : c.keys)
            device::Key(k);
        EXPECT_EQ(MessageBoxW(owner, u"Сохранить изменения?", u"Предупреждение", c.type),
                  c.expected)
            << "type " << c.type;
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    // 0xE is not a valid set of buttons, so the call must return 0 at once; no key is queued to
    // close a box.
    EXPECT_EQ(MessageBoxW(owner, u"x", nullptr, 0xE), 0);
}

TEST_F(MessageBoxTest, SizedToItsTextWithinTheScreen) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    // Opens a box with the given text, measures it from inside its modal loop and closes it. The
    // null caption also checks the default title. The script lives only for one call, so each box
    // gets a fresh one.
    auto sizeFor = [&](const std::u16string& text) {
        RECT r{};
        std::u16string caption;
        Script script({[&] {
            HWND box = GetActiveWindow();
            r = ScreenRect(box);
            caption = TextOf(box);
            device::Key(VK_RETURN);
        }});
        MessageBoxW(owner, text.c_str(), nullptr, MB_OK);
        EXPECT_EQ(caption, u"Ошибка");
        return r;
    };
    const RECT small = sizeFor(u"Готово");
    const RECT wide = sizeFor(std::u16string(40, u'ж'));
    // Too long for one line on a 480-pixel screen, so the text must wrap: the box grows both wider
    // and taller than with 40 characters.
    const RECT tall = sizeFor(std::u16string(200, u'ж'));
    std::u16string lines;
    for (int i = 0; i < 100; ++i)
        lines += u"строка\n";
    // A hundred lines cannot fit in 640 pixels at a readable size, so the box has to stop at the
    // height of the screen.
    const RECT huge = sizeFor(lines);
    EXPECT_LT(small.right - small.left, wide.right - wide.left);
    EXPECT_GT(tall.right - tall.left, wide.right - wide.left);
    EXPECT_GT(tall.bottom - tall.top, wide.bottom - wide.top);
    for (const RECT& r : {small, wide, tall, huge}) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, 480);
        EXPECT_LE(r.bottom, 640);
        // Centred on the screen.
        EXPECT_LE(std::abs((r.left + r.right) / 2 - 240), 1);
    }
    EXPECT_EQ(huge.bottom - huge.top, 640);
}

TEST_F(MessageBoxTest, ScreenshotOfAQuestion) {
    HWND owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
    bool matched = false;
    Script script({[&] {
        matched = ScreenMatches("ui_message_box");
        device::Key(VK_ESCAPE);
    }});
    MessageBoxW(owner, u"Сохранить изменения в \"Untitled1\"?", u"Предупреждение",
                MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(matched);
}

} // namespace
} // namespace wf::test
