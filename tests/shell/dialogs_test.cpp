// The dialogs through the real program on the headless device: the modeless find and replace
// dialogs, go to line, About, the settings sheet with each page, and the recent files and quick
// insert as the user reaches them. Fields are typed into and buttons tapped as a user does.
#include "config/associations.h"
#include "platform/automation.h"
#include "platform/faults.h"
#include "records/edm.h"
#include "resources/feature_ids.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/recent.h"
#include "shell/shell.h"
#include "shell_fixture.h"
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wf::test {
namespace {

namespace fs = std::filesystem;

class DialogsTest : public ShellTest {
public:
    // Taps the middle of a control.
    void TapControl(HWND dialog, int id) {
        HWND c = GetDlgItem(dialog, id);
        ASSERT_TRUE(c) << "no control " << id;
        RECT r;
        GetWindowRect(c, &r);
        device::StylusDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        device::StylusUp((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Taps an edit, selects what it holds and types over it.
    void TypeInto(HWND dialog, int id, const std::u16string& text) {
        TapControl(dialog, id);
        device::KeyDown(VK_CONTROL);
        device::Key('A');
        device::KeyUp(VK_CONTROL);
        if (text.empty())
            device::Key(VK_DELETE);
        else
            device::Text(text);
    }
    std::u16string FieldText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
    // Taps the soft key with this caption.
    void TapSoftKey(const std::u16string& caption) {
        for (const automation::ScreenItem& b : automation::MenuBarButtons())
            if (b.text == caption) {
                const int x = (b.rect.left + b.rect.right) / 2,
                          y = (b.rect.top + b.rect.bottom) / 2;
                device::StylusDown(x, y);
                device::StylusUp(x, y);
                return;
            }
        ADD_FAILURE() << "no soft key " << Narrow(caption);
    }
    std::u16string Selected() {
        WCHAR* text = nullptr;
        Editor(EDM_GET_SELECTED_TEXT, reinterpret_cast<WPARAM>(&text));
        std::u16string out = text ? text : u"";
        ce::free(text); // the message hands out the runtime heap's memory
        return out;
    }
    void TypeText(const std::u16string& text) {
        SetFocus(mainState.editor);
        Type(text);
    }
    DocumentPosition Position() {
        DocumentPosition p{};
        Editor(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&p), Current());
        return p;
    }
};

// ---------------------------------------------------------------- find and replace

TEST_F(DialogsTest, FindStepsThroughTheMatchesWhileTheDialogStaysOpen) {
    Start();
    TypeText(u"Hello hello HELLO");
    Command(res::CmdGoToStart);
    Ctrl('F');
    HWND find = mainState.findDialog;
    ASSERT_TRUE(find);
    EXPECT_EQ(TextOf(find), u"Поиск");
    EXPECT_EQ(IsDlgButtonChecked(find, res::IdDown), BST_CHECKED);
    TypeInto(find, res::IdEdit1, u"hello");
    Pump();
    Key(VK_RETURN);
    EXPECT_EQ(Selected(), u"Hello");
    TapControl(find, res::IdFindNext);
    Pump();
    EXPECT_EQ(Selected(), u"hello");
    TapControl(find, res::IdMatchCase);
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(find, res::IdMatchCase), BST_CHECKED);
    Expect({Answer(u"Текст не найден", IDOK, u"Предупреждение")});
    TapControl(find, res::IdFindNext);
    Pump();
    EXPECT_EQ(Selected(), u"hello"); // with match case HELLO is not one
    // Upwards, case-insensitive again.
    TapControl(find, res::IdMatchCase);
    TapControl(find, res::IdUp);
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(find, res::IdDown), 0u);
    TapControl(find, res::IdFindNext);
    Pump();
    EXPECT_EQ(Selected(), u"Hello");

    // Another find command while the dialog is open does nothing; typing goes on in the text.
    Ctrl('H');
    EXPECT_EQ(mainState.findDialog, find);
    SetFocus(mainState.editor);
    Type(u"X");
    EXPECT_TRUE(IsWindow(find));
    EXPECT_EQ(Text(), u"X hello HELLO");

    // An empty find text sends nothing and the dialog stays.
    TypeInto(find, res::IdEdit1, u"");
    Pump();
    TapControl(find, res::IdFindNext);
    Pump();
    EXPECT_TRUE(IsWindow(find));
    // The field takes exactly as many characters as are searched.
    TypeInto(find, res::IdEdit1, std::u16string(200, u'z'));
    Pump();
    EXPECT_EQ(FieldText(find, res::IdEdit1).size(), 127u);

    // "Отмена" closes it; the next find command opens a new one with the last text searched for
    // (without a selection).
    TypeInto(find, res::IdEdit1, u"HELLO");
    TapControl(find, res::IdDown);
    TapControl(find, res::IdFindNext);
    Pump();
    EXPECT_EQ(Selected(), u"hello");
    TypeInto(find, res::IdEdit1, u"not searched");
    TapControl(find, res::IdFindCancel);
    Pump();
    EXPECT_FALSE(IsWindow(find));
    EXPECT_EQ(mainState.findDialog, nullptr);
    DocumentPosition start{};
    Editor(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&start), PositionByRealLine);
    Ctrl('F');
    find = mainState.findDialog;
    ASSERT_TRUE(find);
    EXPECT_EQ(FieldText(find, res::IdEdit1), u"HELLO");
    // Escape closes it too.
    SetFocus(GetDlgItem(find, res::IdEdit1));
    Key(VK_ESCAPE);
    EXPECT_EQ(mainState.findDialog, nullptr);

    // A selection fills the field when it is one line; two lines leave it empty.
    Editor(EDM_SELECT_ALL);
    Command(res::CmdFind);
    EXPECT_EQ(FieldText(mainState.findDialog, res::IdEdit1), u"X hello HELLO");
    SendMessageW(mainState.findDialog, WM_CLOSE, 0, 0);
    Pump();
    Command(res::CmdGoToEnd);
    TypeText(u"\r2");
    Editor(EDM_SELECT_ALL);
    Command(res::CmdFind);
    EXPECT_EQ(FieldText(mainState.findDialog, res::IdEdit1), u"");
}

// The dialog never hides the match it has just selected: each find moves it off the caret's row
// when it covers it (the caret as the editor shows it once it has the focus again).
TEST_F(DialogsTest, TheFindDialogKeepsTheMatchInSight) {
    Start();
    for (int i = 0; i < 60; ++i)
        TypeText(i ? u"\rline cat" : u"line cat");
    Command(res::CmdGoToStart);
    auto hidden = [&](HWND dialog) {
        SetFocus(mainState.editor);
        Pump();
        POINT caret{};
        GetCaretPos(&caret);
        ClientToScreen(mainState.editor, &caret);
        RECT d;
        GetWindowRect(dialog, &d);
        return caret.y + 2 >= d.top && caret.y + 2 < d.bottom;
    };
    for (const UINT command : {res::CmdFind, res::CmdReplace}) {
        Command(command);
        HWND dlg = mainState.findDialog;
        ASSERT_TRUE(dlg);
        TypeInto(dlg, res::IdEdit1, u"cat");
        std::set<LONG> tops;
        for (int i = 0; i < 60; ++i) {
            SCOPED_TRACE(i);
            TapControl(dlg, res::IdFindNext);
            Pump();
            ASSERT_EQ(Selected(), u"cat");
            EXPECT_FALSE(hidden(dlg));
            RECT d;
            GetWindowRect(dlg, &d);
            tops.insert(d.top);
        }
        EXPECT_EQ(tops.size(), 2u); // where it opened, and the bottom of the text
        SendMessageW(dlg, WM_CLOSE, 0, 0);
        Pump();
        // Opened again on a selection that it would cover, it opens out of its way.
        DocumentPosition p{};
        p.realLine = 1;
        p.realOffset = 5;
        Editor(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByRealLine);
        SetFocus(mainState.editor);
        device::KeyDown(VK_SHIFT);
        device::Key(VK_END);
        device::KeyUp(VK_SHIFT);
        Pump();
        Command(command);
        ASSERT_TRUE(mainState.findDialog);
        EXPECT_EQ(FieldText(mainState.findDialog, res::IdEdit1), u"cat");
        EXPECT_FALSE(hidden(mainState.findDialog));
        SendMessageW(mainState.findDialog, WM_CLOSE, 0, 0);
        Pump();
        Command(res::CmdGoToStart);
    }
}

TEST_F(DialogsTest, ReplaceTakesTheMatchShownAndReplaceAllCounts) {
    Start();
    TypeText(u"Cat cat CAT dog");
    Command(res::CmdGoToStart);
    Ctrl('H');
    HWND dlg = mainState.findDialog;
    ASSERT_TRUE(dlg);
    EXPECT_EQ(TextOf(dlg), u"Замена");
    TypeInto(dlg, res::IdEdit1, u"cat");
    TypeInto(dlg, res::IdEdit2, u"пёс");
    Pump();
    TapControl(dlg, res::IdFindNext);
    Pump();
    EXPECT_EQ(Selected(), u"Cat");
    TapControl(dlg, res::IdReplace); // the match shown, in another case, is replaced
    Pump();
    EXPECT_EQ(Text().substr(0, 7), u"пёс cat");
    Command(res::CmdGoToStart);
    Expect({Answer(u"Всего заменено: 2", IDOK, u"Информация")});
    TapControl(dlg, res::IdReplaceAll);
    Pump();
    EXPECT_EQ(Text(), u"пёс пёс пёс dog");
    Expect({Answer(u"Всего заменено: 0", IDOK, u"Информация")});
    TapControl(dlg, res::IdReplaceAll);
    Pump();
    EXPECT_EQ(StepsLeft(), 0u);
}

// ---------------------------------------------------------------- go to line, About

TEST_F(DialogsTest, GoToLineCountsTheLinesTheSettingSaysAndMovesTheCaret) {
    Start();
    for (int i = 0; i < 42; ++i)
        TypeText(i ? u"\rline" : u"line");
    settings.CaretPos = 1;
    std::u16string prompt, shown;
    RECT placed{};
    // The dialog as it opens; then the text typed over the number (none: left as it is) and the
    // button tapped.
    auto dialog = [&](const char16_t* typed, bool cancel) {
        return Step([&, typed, cancel] {
            HWND d = ActiveDialog();
            ASSERT_TRUE(d);
            prompt = TextOf(GetDlgItem(d, res::IdGotoPrompt));
            shown = TextOf(GetDlgItem(d, res::IdEdit1));
            GetWindowRect(d, &placed);
            if (typed) TypeInto(d, res::IdEdit1, typed);
            TapControl(d, cancel ? IDCANCEL : IDOK);
        });
    };
    Expect({dialog(u"7", false)});
    Ctrl('G');
    EXPECT_EQ(prompt, u"Введите номер строки(0 - 41):");
    EXPECT_EQ(shown, u"41");
    EXPECT_EQ(Position().realLine, 7);
    EXPECT_EQ(Position().realOffset, 0);
    // Centred on the main window's size (its own position not added).
    RECT owner;
    GetWindowRect(mainState.mainWindow, &owner);
    const int w = placed.right - placed.left, h = placed.bottom - placed.top;
    EXPECT_EQ(placed.left, (owner.right - owner.left - w) / 2);
    EXPECT_EQ(placed.top, (owner.bottom - owner.top - h) / 2);

    // "Перейти" with the number offered keeps the line and goes to its start.
    DocumentPosition p{};
    p.realLine = 7;
    p.realOffset = 3;
    Editor(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByRealLine);
    Expect({dialog(nullptr, false)});
    Command(res::CmdGoToLine);
    EXPECT_EQ(shown, u"7");
    EXPECT_EQ(Position().realLine, 7);
    EXPECT_EQ(Position().realOffset, 0);

    Expect({dialog(u"abc", false)}); // not a number: line 0
    Command(res::CmdGoToLine);
    EXPECT_EQ(Position().realLine, 0);
    Expect({dialog(u"30", true)});
    Command(res::CmdGoToLine);
    EXPECT_EQ(Position().realLine, 0);

    // Counting displayed lines: a first line that wraps into several rows raises the count.
    settings.CaretPos = 0;
    Command(res::CmdWordWrap);
    Command(res::CmdGoToStart);
    TypeText(std::u16string(300, u'w') + u" ");
    const DocumentPosition before = Position();
    ASSERT_GT(before.displayLine, 0);
    DocumentInfo info{};
    info.mask = InfoDisplayLineCount;
    Editor(EDM_GET_DOCUMENT_INFO, reinterpret_cast<WPARAM>(&info), Current());
    ASSERT_GT(info.displayLineCount, 42u);
    Expect({dialog(u"2", false)});
    Command(res::CmdGoToLine);
    EXPECT_EQ(prompt, u"Введите номер строки(0 - " +
                          Widen(std::to_string(info.displayLineCount - 1)) + u"):");
    EXPECT_EQ(shown, Widen(std::to_string(before.displayLine)));
    EXPECT_EQ(Position().displayLine, 2);
    EXPECT_EQ(Position().displayOffset, 0);
    EXPECT_EQ(Position().realLine, 0);
}

TEST_F(DialogsTest, AboutFillsTheScreenAndClosesWithItsOkButton) {
    Start();
    Command(res::CmdFullScreen);
    ASSERT_TRUE(mainState.FullScreen);
    bool fullScreenDuring = true;
    std::vector<automation::ScreenItem> keys{{u"x"}};
    RECT r{};
    Expect({[&] {
        HWND d = ActiveDialog();
        ASSERT_TRUE(d);
        fullScreenDuring = mainState.FullScreen != 0;
        keys = automation::MenuBarButtons();
        GetWindowRect(d, &r);
        TapControl(d, IDOK);
    }});
    Command(res::CmdAbout);
    EXPECT_FALSE(fullScreenDuring);
    EXPECT_TRUE(keys.empty()); // an empty menu bar
    EXPECT_EQ(r.right - r.left, device::ScreenWidth());
    EXPECT_TRUE(mainState.FullScreen);
}

// ---------------------------------------------------------------- the settings sheet

class SheetTest : public DialogsTest {
public:
    // The page the sheet shows.
    static HWND Page() {
        return reinterpret_cast<HWND>(SendMessageW(ActiveDialog(), PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    static void Turn(int page) { SendMessageW(ActiveDialog(), PSM_SETCURSEL, page, 0); }
    ViewSettings View() {
        ViewSettings v{};
        Editor(EDM_GET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&v));
        return v;
    }
};

TEST_F(SheetTest, EveryPageAppliesOnAcceptAndNothingOnCancel) {
    Start();
    settings.CaretPos = 0;
    const ViewSettings before = View();
    const std::u16string face(mainState.config.font.lfFaceName);
    mainState.config.dirty = 0;
    AddRecent(&ProgramRecentList(), u"/d/a.txt", false);
    std::vector<std::u16string> faces;
    Expect({
        [&] {
            HWND p = Page();
            EXPECT_EQ(IsDlgButtonChecked(p, res::IdStatusBar), 0u);
            TapControl(p, res::IdStatusBar);
            TapControl(p, res::IdWrapByChars);
        },
        [&] {
            Turn(1);
            HWND p = Page();
            HWND list = GetDlgItem(p, res::IdFontList);
            for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
                WCHAR name[64] = {};
                SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
                faces.push_back(name);
            }
            EXPECT_EQ(FieldText(p, res::IdEdit2), Widen(std::to_string(before.tabSize)));
            TypeInto(p, res::IdEdit2, u"5");
        },
        [&] {
            Turn(3);
            HWND p = Page();
            TypeInto(p, res::IdEdit1, u"0"); // becomes 1
            TypeInto(p, res::IdEdit2, u"12");
            TapControl(p, res::IdCaretReal);
        },
        [&] { TapSoftKey(u"Применить"); },
    });
    Command(res::CmdSettings);
    EXPECT_FALSE(faces.empty());
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_TRUE(settings.StatBar);
    EXPECT_TRUE(mainState.statusContainer);
    EXPECT_TRUE(settings.WordWrapType);
    EXPECT_EQ(View().tabSize, 5);
    EXPECT_EQ(View().leftIndent, 12);
    EXPECT_EQ(settings.CaretPos, 1);
    EXPECT_EQ(settings.RecentNumber, 1);
    EXPECT_EQ(RecentCount(&ProgramRecentList()), 0); // a new capacity empties the list
    EXPECT_EQ(mainState.config.dirty, DirtyMainIni | DirtyFontIni);
    EXPECT_EQ(std::u16string(mainState.config.font.lfFaceName), face);

    // Cancelled: nothing changes, except that "Очистить недавние" has acted at once.
    mainState.config.dirty = 0;
    AddRecent(&ProgramRecentList(), u"/d/b.txt", false);
    Expect({
        [&] {
            Turn(3);
            TapControl(Page(), res::IdClearRecent);
            TypeInto(Page(), res::IdEdit2, u"40");
        },
        [&] { TapSoftKey(u"Отмена"); },
    });
    Command(res::CmdSettings);
    EXPECT_EQ(View().leftIndent, 12);
    EXPECT_EQ(RecentCount(&ProgramRecentList()), 0);
    EXPECT_EQ(mainState.config.dirty, 0u);

    // Accepted without a change: nothing marked for saving. In full screen the sheet comes with
    // the taskbar and the soft keys, and full screen is back after it.
    Command(res::CmdFullScreen);
    ASSERT_TRUE(mainState.FullScreen);
    bool fullScreenDuring = true;
    Expect({[&] {
        fullScreenDuring = mainState.FullScreen != 0;
        TapSoftKey(u"Применить");
    }});
    Command(res::CmdSettings);
    EXPECT_FALSE(fullScreenDuring);
    EXPECT_TRUE(mainState.FullScreen);
    EXPECT_EQ(mainState.config.dirty, 0u);
}

// font.ini may name a face that is not installed (the platform stands another in for it): the
// font page offers it first and selected, so that accepting the sheet keeps it.
TEST_F(SheetTest, AFaceNotInTheListIsOfferedAndKept) {
    Start();
    wcscpy(mainState.config.font.lfFaceName, u"Not Installed Sans");
    mainState.config.dirty = 0;
    std::u16string first, selected;
    Expect({
        [&] {
            Turn(1);
            HWND list = GetDlgItem(Page(), res::IdFontList);
            WCHAR name[64] = {};
            SendMessageW(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(name));
            first = name;
            SendMessageW(list, CB_GETLBTEXT, SendMessageW(list, CB_GETCURSEL, 0, 0),
                         reinterpret_cast<LPARAM>(name));
            selected = name;
        },
        [&] { TapSoftKey(u"Применить"); },
    });
    Command(res::CmdSettings);
    EXPECT_EQ(first, u"Not Installed Sans");
    EXPECT_EQ(selected, u"Not Installed Sans");
    EXPECT_EQ(std::u16string(mainState.config.font.lfFaceName), u"Not Installed Sans");
    EXPECT_EQ(mainState.config.dirty & DirtyFontIni, 0u);
}

TEST_F(SheetTest, BadNumbersAreRefusedWithAClearMessage) {
    Start();
    mainState.config.dirty = 0;
    const ViewSettings before = View();
    struct Case {
        int page, id;
        std::u16string typed, message;
    };
    const Case cases[] = {
        {1, res::IdEdit1, u"0", u"Размер шрифта: введите число от 1 до 200."},
        {1, res::IdEdit1, u"", u"Размер шрифта: введите число от 1 до 200."},
        {1, res::IdEdit2, u"33", u"Табуляция: введите число от 1 до 32."},
        {3, res::IdEdit1, u"", u"Количество недавних: введите число от 1 до 35."},
        {3, res::IdEdit2, u"1000", u"Отступ слева: введите число от 0 до 999."},
        {4, res::IdColorFirst + 1, u"12345",
         u"Фон: введите цвет шестью шестнадцатеричными цифрами RRGGBB, например FF0000 "
         u"(красный)."},
        {4, res::IdColorFirst + 4, u"#12345G",
         u"Строка курсора: введите цвет шестью шестнадцатеричными цифрами RRGGBB, например "
         u"FF0000 (красный)."},
        {4, res::IdCaretWidth, u"11", u"Ширина курсора: введите число от 1 до 10."},
        {5, res::IdFilters, u"text|*.txt|ini",
         u"Фильтры файлов: введите пары название|шаблон через |, например text|*.txt|all|*.*"},
        {5, res::IdFilters, u"text||all|*.*",
         u"Фильтры файлов: введите пары название|шаблон через |, например text|*.txt|all|*.*"},
        {5, res::IdFilters, u"100%|*.txt",
         u"Фильтры файлов: введите пары название|шаблон через |, например text|*.txt|all|*.*"},
        {5, res::IdFilters, u"文本|*.txt",
         u"Фильтры файлов: этих букв нет в кодовой странице, в которой они хранятся."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.message));
        Expect({
            [&] {
                Turn(c.page);
                TypeInto(Page(), c.id, c.typed);
            },
            [&] { TapSoftKey(u"Применить"); },
            Answer(c.message, IDOK),
            [&] {
                EXPECT_TRUE(ActiveDialog());
                TapSoftKey(u"Отмена");
            },
        });
        Command(res::CmdSettings);
        EXPECT_EQ(StepsLeft(), 0u);
    }
    EXPECT_EQ(View().tabSize, before.tabSize);
    EXPECT_EQ(mainState.config.dirty & DirtyFontIni, 0u);
}

// The view page: the colours typed as RRGGBB and the caret width reach the editor at once and
// are marked for external.ini; a cancelled page changes nothing.
TEST_F(SheetTest, TheViewPageSetsTheColoursAndTheCaretWidth) {
    Start();
    mainState.config.dirty = 0;
    const ViewSettings before = View();
    std::u16string shown;
    Expect({
        [&] {
            Turn(4);
            shown = FieldText(Page(), res::IdColorFirst + 2);
            TypeInto(Page(), res::IdColorFirst + 2, u"40e0d0");
            TypeInto(Page(), res::IdColorFirst + 1, u" #1E1E1E ");
            TypeInto(Page(), res::IdCaretWidth, u"4");
        },
        [&] { TapSoftKey(u"Отмена"); },
    });
    Command(res::CmdSettings);
    EXPECT_EQ(shown, u"0032FF"); // the selection colour 0x00FF3200: red 00, green 32, blue FF
    EXPECT_EQ(View().selectionColor, before.selectionColor);
    EXPECT_EQ(mainState.config.dirty, 0u);

    Expect({
        [&] {
            Turn(4);
            TypeInto(Page(), res::IdColorFirst + 2, u"40e0d0");
            TypeInto(Page(), res::IdColorFirst + 1, u" #1E1E1E ");
            TypeInto(Page(), res::IdCaretWidth, u"4");
        },
        [&] { TapSoftKey(u"Применить"); },
    });
    Command(res::CmdSettings);
    EXPECT_EQ(View().selectionColor, 0x00D0E040u);
    EXPECT_EQ(View().backgroundColor, 0x001E1E1Eu);
    EXPECT_EQ(View().caretWidth, 4);
    EXPECT_EQ(View().textColor, before.textColor);
    EXPECT_EQ(mainState.config.dirty, DirtyExternalIni);
    EXPECT_EQ(mainState.config.externalChanged,
              ViewSelectionColor | ViewBackgroundColor | ViewCaretWidth);
}

// The files page: the coding choices take effect as the menu items do, the filters reach the
// file dialogs, and both are marked for external.ini.
TEST_F(SheetTest, TheFilesPageSetsTheCodingsAndTheFilters) {
    Start();
    mainState.config.dirty = 0;
    std::u16string filters, open;
    Expect({
        [&] {
            Turn(5);
            filters = FieldText(Page(), res::IdFilters);
            open = TextOf(GetDlgItem(Page(), res::IdOpenCoding));
            SendDlgItemMessageW(Page(), res::IdOpenCoding, CB_SETCURSEL, 2, 0);
            TypeInto(Page(), res::IdFilters, u"код|*.c;*.h|all|*.*");
        },
        [&] { TapSoftKey(u"Применить"); },
    });
    Command(res::CmdSettings);
    EXPECT_EQ(filters, u"text|*.txt|ini|*.ini|all|*.*");
    EXPECT_EQ(open, u"Auto");
    EXPECT_EQ(settings.OpenCoding, IDM_OPEN_AUTO + 2);
    EXPECT_TRUE(StateOf(MainMenu(), IDM_OPEN_AUTO + 2) & MF_CHECKED);
    EXPECT_EQ(settings.SaveCoding, IDM_SAVE_DEFAULT);
    const char16_t expected[] = u"код\0*.c;*.h\0all\0*.*\0";
    EXPECT_EQ(std::u16string(settings.TypeStr, std::size(expected)),
              std::u16string(expected, std::size(expected)));
    EXPECT_EQ(mainState.config.dirty, DirtyExternalIni);
    EXPECT_EQ(mainState.config.externalChanged, ExternalOpenCoding | ExternalTypeStr);
}

TEST_F(SheetTest, AFontThePlatformCannotMakeIsNeitherUsedNorKept) {
    Start();
    const LOGFONTW before = mainState.config.font;
    const HFONT font = mainState.editorFont;
    mainState.config.dirty = 0;
    Expect({
        [&] {
            Turn(1);
            TypeInto(Page(), res::IdEdit1, u"31");
        },
        [&] {
            // The font is the first GDI object made after the sheet is accepted.
            faults::FailNth(faults::Point::GdiObject, 1);
            PostMessageW(ActiveDialog(), WM_COMMAND, IDOK, 0);
        },
        Answer(u"Невозможно применить шрифт!", IDOK),
    });
    Command(res::CmdSettings);
    faults::Reset();
    EXPECT_EQ(mainState.editorFont, font);
    EXPECT_EQ(View().font, font);
    EXPECT_EQ(mainState.config.font.lfHeight, before.lfHeight);
    EXPECT_EQ(mainState.config.dirty & DirtyFontIni, 0u);
}

// The desktop's configuration in dir and no MIME database, for the life of the object; the
// variables are put back as they were.
class PrivateXdg {
public:
    explicit PrivateXdg(const std::string& dir) {
        Set("XDG_CONFIG_HOME", dir);
        Set("XDG_DATA_DIRS", dir + "/none");
        Set("XDG_DATA_HOME", dir + "/none");
    }
    ~PrivateXdg() {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    PrivateXdg(const PrivateXdg&) = delete;
    PrivateXdg& operator=(const PrivateXdg&) = delete;

private:
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SheetTest, TickedExtensionsAreAssociatedInTheRegistryAndOnTheDesktop) {
    const std::string xdg = TempDir();
    const PrivateXdg privateXdg(xdg);
    Start();
    Expect({
        [&] {
            Turn(2);
            TapControl(Page(), res::IdExtFirst + 0); // .txt
        },
        [&] { TapSoftKey(u"Применить"); },
    });
    Command(res::CmdSettings);
    AssociationState state;
    ASSERT_EQ(ReadAssociation(u".txt", &state), 0);
    EXPECT_TRUE(state.associated);
    EXPECT_TRUE(IsDesktopDefault(xdg + "/mimeapps.list", "text/plain"));

    bool ticked = false;
    Expect({
        [&] {
            Turn(2);
            ticked = IsDlgButtonChecked(Page(), res::IdExtFirst) == BST_CHECKED;
            TapControl(Page(), res::IdExtFirst);
        },
        [&] { TapSoftKey(u"Применить"); },
    });
    Command(res::CmdSettings);
    EXPECT_TRUE(ticked);
    ASSERT_EQ(ReadAssociation(u".txt", &state), 0);
    EXPECT_FALSE(state.associated);
    EXPECT_FALSE(state.keyExisted);
    EXPECT_FALSE(IsDesktopDefault(xdg + "/mimeapps.list", "text/plain"));
}

// Each extension that cannot be associated or given back is reported on its own, and the others
// are still done; a desktop defaults file that cannot be written is reported too.
TEST_F(SheetTest, AssociationFailuresAreReportedAndTheOtherExtensionsGoOn) {
    const std::string xdg = TempDir();
    const PrivateXdg privateXdg(xdg);
    Start();
    auto associated = [](const char16_t* extension) {
        AssociationState state;
        return ReadAssociation(extension, &state) == 0 && state.associated;
    };
    // The registry cannot write .txt's new default (the disk is full); .ini is associated.
    Expect({
        [&] {
            Turn(2);
            TapControl(Page(), res::IdExtFirst + 0);
            TapControl(Page(), res::IdExtFirst + 1);
        },
        [&] {
            faults::FailFrom(faults::Point::FileWrite, 1);
            TapSoftKey(u"Применить");
        },
        [&, answer = Answer(u"Невозможно ассоциировать расширение!", IDOK)] {
            faults::Reset(); // the disk has room again for the next extension
            answer();
        },
    });
    Command(res::CmdSettings);
    faults::Reset();
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_TRUE(associated(u".ini"));
    EXPECT_TRUE(IsDesktopDefault(xdg + "/mimeapps.list", "text/plain"));

    // .ini's key went away behind the open page: it cannot be given back, .c is still associated.
    Expect({
        [&] {
            Turn(2);
            EXPECT_EQ(IsDlgButtonChecked(Page(), res::IdExtFirst + 1), BST_CHECKED);
            ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".ini"), 0);
            TapControl(Page(), res::IdExtFirst + 1);
            TapControl(Page(), res::IdExtFirst + 2);
        },
        [&] { TapSoftKey(u"Применить"); },
        Answer(u"Невозможно деассоциировать расширение!", IDOK),
    });
    Command(res::CmdSettings);
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_TRUE(associated(u".c"));

    // The desktop's defaults cannot be written: the registry is changed, the failure reported.
    std::filesystem::remove(xdg + "/mimeapps.list");
    std::filesystem::create_directory(xdg + "/mimeapps.list");
    Expect({
        [&] {
            Turn(2);
            TapControl(Page(), res::IdExtFirst + 3);
        },
        [&] { TapSoftKey(u"Применить"); },
        Answer(u"Невозможно ассоциировать расширение!", IDOK),
    });
    Command(res::CmdSettings);
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_TRUE(associated(u".cpp"));
}

TEST_F(SheetTest, AFontThatCannotBeMadeAtStartGivesTheDefaultFont) {
    // font.ini names a face the platform cannot make (the first GDI object the program makes).
    WriteDefaultSettings("Courier", 12);
    Restart(profile);
    res::InstallProgramResources();
    faults::FailNth(faults::Point::GdiObject, 1);
    ASSERT_TRUE(StartProgram(GetModuleHandleW(nullptr), SW_SHOW));
    EXPECT_GE(faults::Calls(faults::Point::GdiObject), 1);
    faults::Reset();
    Pump();
    ASSERT_TRUE(mainState.editor);
    EXPECT_TRUE(mainState.editorFont);
    EXPECT_EQ(std::u16string(mainState.config.font.lfFaceName), u"Tahoma");
    EXPECT_EQ(mainState.config.dirty, DirtyFontIni); // main.ini was read as it was
}

// ---------------------------------------------------------------- recent files, quick insert

TEST_F(DialogsTest, OpenDocumentsComeBackAfterARestart) {
    const std::string a = WriteFile("a.txt", "one\r\ntwo\r\nthree\r\n");
    const std::string b = WriteFile("b.txt", "alpha beta\r\n");
    Start({Widen(a)});
    settings.ActiveList = 1;
    mainState.config.dirty |= DirtyMainIni;
    DocumentPosition p{};
    p.realLine = 2;
    p.realOffset = 3;
    Editor(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByRealLine);
    Expect({Choose(Widen(b))});
    Command(res::CmdOpen);
    p.realLine = 0;
    p.realOffset = 6;
    Editor(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByRealLine);
    Command(res::CmdWordWrap);
    Command(res::CmdDocumentFirst); // a.txt current at exit
    Close();
    ASSERT_TRUE(quit);

    Start();
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(Position().realLine, 2);
    EXPECT_EQ(Position().realOffset, 3);
    EXPECT_EQ(StateOf(MainMenu(), res::CmdWordWrap) & MF_CHECKED, 0u);
    Command(res::CmdDocumentFirst + 1);
    EXPECT_EQ(Position().realOffset, 6);
    EXPECT_EQ(Editor(EDM_GET_WORD_WRAP, 1), 1);

    // The recent submenu lists both, newest first, and opens them.
    SendMessageW(mainState.mainWindow, WM_INITMENUPOPUP,
                 reinterpret_cast<WPARAM>(mainState.recentSubmenu), res::PosRecent);
    EXPECT_EQ(Items(mainState.recentSubmenu), (std::vector<std::u16string>{u"b.txt", u"a.txt"}));
}

TEST_F(DialogsTest, QuickInsertMenuInsertsItsSnippets) {
    WriteFile("qinsert.txt", "\xFF\xFE" + Utf16le(u"Теги\r\n\tЖирный|<b>%!</b>\r\nДата|%Y\r\n"));
    Start();
    EXPECT_EQ(Items(mainState.quickInsertMenu), (std::vector<std::u16string>{u"Теги", u"Дата"}));
    TypeText(u"word");
    Editor(EDM_SELECT_ALL);
    Command(res::CmdQuickInsertFirst);
    EXPECT_EQ(Text(), u"<b>word</b>");
    SetFocus(mainState.editor);
    Key(VK_END);
    Command(res::CmdQuickInsertFirst + 1);
    EXPECT_EQ(Text(), u"<b>word</b>2026");

    // Ctrl+I opens the menu at the point its placement code names (here the point 100,200).
    settings.QinsertMenuPos = -(100 + 200 * 65536);
    std::vector<std::vector<automation::ScreenItem>> menus;
    Expect({[&] {
        menus = automation::OpenMenus();
        device::Key(VK_ESCAPE);
    }});
    Ctrl('I');
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 2u);
    EXPECT_EQ(menus[0][0].text, u"Теги");
    EXPECT_GE(menus[0][0].rect.left, 100);
    EXPECT_LT(menus[0][0].rect.left, 105);
    EXPECT_GE(menus[0][0].rect.top, 200);
    EXPECT_LT(menus[0][0].rect.top, 205);
}

TEST_F(DialogsTest, ADamagedSnippetFileGivesItsErrorBoxAndGreysTheItem) {
    WriteFile("qinsert.txt", "\xFF\xFE" + Utf16le(std::u16string(u"A|a\r\nB\0|b\r\n", 12)));
    Expect({Answer(u"Были ошибки во время сохдания меню вставки", IDOK, u"Ошибка")});
    Start();
    EXPECT_EQ(mainState.quickInsertMenu, nullptr);
    EXPECT_TRUE(StateOf(FileMenu(), res::CmdQuickInsert) & MF_GRAYED);
}

} // namespace
} // namespace wf::test
