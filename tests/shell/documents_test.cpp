// Document commands through the menus and accelerators: saving through the file dialog, the save
// prompt and its answers, close all, reopen, save all, the document list, and what happens when
// a file cannot be written or read (the error is shown and the text stays).
#include "shell_fixture.h"

#include "records/edm.h"
#include "resources/ids.h"
#include "shell/shell.h"

#include <filesystem>

namespace wf::test {
namespace {

namespace fs = std::filesystem;

std::u16string U(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

constexpr char16_t kCannotSave[] = u"Невозможно сохранить файл!";
constexpr char16_t kCannotOpen[] = u"Невозможно открыть файл!";

std::u16string SavePrompt(const std::u16string& title) {
    return u"Сохранить изменения в \"" + title + u"\"?";
}

class DocumentsTest : public ShellTest {
protected:
    // A file that may be read but not replaced.
    std::string ReadOnlyFile(const std::string& name, const std::string& bytes) {
        const std::string path = WriteFile(name, bytes);
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
        return path;
    }
};

TEST_F(DocumentsTest, UntitledSaveAsksForANameThenSavesInPlace) {
    Start();
    const std::string path = Folder() + "/note.txt";
    Type(u"abc");
    Expect({Choose(U(path))});
    Ctrl('S');
    EXPECT_EQ(ReadFile(path), "abc");
    EXPECT_EQ(Titles(), std::vector<std::u16string>{u"note.txt"});
    EXPECT_FALSE(Modified(0));
    Type(u"d");
    Ctrl('S'); // no dialog now
    EXPECT_EQ(ReadFile(path), "abcd");
    EXPECT_FALSE(Modified(0));
}

TEST_F(DocumentsTest, AFailedSaveIsShownAndTheDocumentStaysModified) {
    const std::string locked = ReadOnlyFile("locked.txt", "old");
    Start({U(locked)});
    Type(u"new ");
    Expect({Answer(kCannotSave, IDOK, u"Ошибка")});
    Command(res::CmdSave);
    EXPECT_TRUE(Modified(0));
    EXPECT_EQ(ReadFile(locked), "old");

    // Save all reports each failure and goes on with the other documents.
    const std::string other = WriteFile("other.txt", "x");
    FileRequest open{nullptr, 0};
    const std::u16string otherPath = U(other);
    open.path = otherPath.c_str();
    Editor(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&open));
    Type(u"y");
    Expect({Answer(kCannotSave, IDOK)});
    Command(res::CmdSaveAll);
    EXPECT_EQ(ReadFile(other), "yx");
    EXPECT_TRUE(Modified(0));

    // Save as over the locked file: agreed to replace, refused, shown; title and path stay.
    Editor(EDM_SELECT_DOCUMENT, 0);
    Expect({Choose(U(Folder() + "/other.txt")), Click(u"Да"), Answer(kCannotSave, IDOK)});
    fs::permissions(other, fs::perms::owner_read);
    Command(res::CmdSaveAs);
    EXPECT_EQ(Titles()[0], u"locked.txt");
    EXPECT_EQ(Path(0), U(locked));
    EXPECT_TRUE(Modified(0));
}

TEST_F(DocumentsTest, SavePromptAnswers) {
    struct Case {
        const char* name;
        int answer;
        bool closed;
        std::string file; // contents afterwards
    } cases[] = {
        {"yes saves and closes", IDYES, true, "edited text"},
        {"no closes without saving", IDNO, true, "text"},
        {"cancel keeps the document", IDCANCEL, false, "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile("doc.txt", "text");
        Start({U(path)});
        Type(u"edited ");
        Expect({Answer(SavePrompt(u"doc.txt"), c.answer, u"Предупреждение")});
        Ctrl('Q');
        EXPECT_EQ(Titles(), c.closed ? std::vector<std::u16string>{u"Untitled"}
                                     : std::vector<std::u16string>{u"doc.txt"});
        EXPECT_EQ(mainState.StopClosing, c.closed ? 0 : 1);
        EXPECT_EQ(ReadFile(path), c.file);
    }
}

TEST_F(DocumentsTest, YesWhoseSaveDoesNotHappenStopsTheExit) {
    const std::string locked = ReadOnlyFile("locked.txt", "old");
    Start({U(locked)});
    Type(u"keep me ");
    // "Да" and the save fails: the error is shown, nothing is closed, the program stays.
    Expect({Answer(SavePrompt(u"locked.txt"), IDYES), Answer(kCannotSave, IDOK)});
    Close();
    ASSERT_TRUE(IsWindow(mainState.mainWindow));
    EXPECT_FALSE(quit);
    EXPECT_EQ(Text(), u"keep me old");

    // "Да" for an untitled document and the file dialog cancelled: the same.
    Ctrl('N');
    Type(u"draft");
    Expect({Answer(SavePrompt(u"Untitled1"), IDYES), Cancel()});
    Ctrl('Q');
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"locked.txt", u"Untitled1"}));
    EXPECT_EQ(mainState.StopClosing, 1);
}

TEST_F(DocumentsTest, CloseAllStopsAtACancelledPromptAndExitWaits) {
    Start();
    Type(u"one");
    Ctrl('N');
    Type(u"two");
    Ctrl('N');
    Type(u"three");
    Editor(EDM_SELECT_DOCUMENT, 0);
    // Each close asks about the document the editor made current; the second is cancelled.
    Expect({Answer(SavePrompt(u"Untitled"), IDNO), Answer(SavePrompt(u"Untitled2"), IDCANCEL)});
    Close();
    EXPECT_FALSE(quit);
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Untitled1", u"Untitled2"}));
    // Asked again, the exit goes through.
    Expect({Answer(SavePrompt(u"Untitled2"), IDNO), Answer(SavePrompt(u"Untitled1"), IDNO)});
    Close();
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(mainState.mainWindow));
}

TEST_F(DocumentsTest, ReopenKeepsTheDocumentWhenItsFileIsGone) {
    const std::string path = WriteFile("gone.txt", "\xD0\xB6\xD0\xB8\xD0\xB2");
    Start({U(path)});
    SendMessageW(mainState.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(FileMenu()), 0);
    EXPECT_FALSE(StateOf(FileMenu(), res::CmdReopen) & MF_GRAYED);
    // Reopened as UTF-8 after choosing it in "Открывать в...".
    Command(res::CmdOpenAuto + 2);
    EXPECT_TRUE(StateOf(MainMenu(), res::CmdOpenAuto + 2) & MF_CHECKED);
    EXPECT_FALSE(StateOf(MainMenu(), res::CmdOpenAuto) & MF_CHECKED);
    Command(res::CmdReopen);
    EXPECT_EQ(Text(), u"жив");
    Type(u"!");
    fs::remove(path);
    Expect({Answer(SavePrompt(u"gone.txt"), IDNO), Answer(kCannotOpen, IDOK)});
    Command(res::CmdReopen);
    EXPECT_EQ(Titles(), std::vector<std::u16string>{u"gone.txt"});
    EXPECT_TRUE(Modified(0));
}

// The two choices for this platform, set in external.ini, reach the editor at start: valid
// UTF-8 without a mark opens as UTF-8 and is saved back as it was (DetectUtf8, on by default),
// or as the device's ANSI with DetectUtf8 = 0; bare line feeds are kept with KeepLineEnds = 1
// and become CR LF by default.
TEST_F(DocumentsTest, ExternalIniChoicesForThisPlatformReachTheEditor) {
    WriteDefaultSettings();
    const std::string utf8 = "\xD0\xB6\xD0\xB8\xD0\xB2\n"; // "жив" and a bare line feed
    struct Case {
        const char* external;
        std::u16string text;
        std::string saved; // after "!" typed at the start and "Сохранить"
    } cases[] = {
        {"", u"жив\r\n", "!\xD0\xB6\xD0\xB8\xD0\xB2\r\n"},
        {"DetectUtf8 = 0\n", u"", ""},
        {"KeepLineEnds = 1\n", u"жив\r\n", "!\xD0\xB6\xD0\xB8\xD0\xB2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.external);
        WriteFile("external.ini", c.external);
        const std::string path = WriteFile("utf8.txt", utf8);
        Start({U(path)});
        const std::u16string text = Text();
        if (c.saved.empty()) {
            // Read in the ANSI code page 1251: six letters, not three, and the line end.
            EXPECT_EQ(text.size(), 8u);
            EXPECT_NE(text, u"жив\r\n");
            continue;
        }
        EXPECT_EQ(text, c.text);
        Key(VK_HOME);
        Key(VK_UP);
        Type(u"!");
        Command(res::CmdSave);
        EXPECT_EQ(ReadFile(path), c.saved);
    }
}

// "Сохранить всё" asks for a name for each modified document that has none, proposing its
// title, and saves it in the "Сохранять в..." choice as "Сохранить как..." does; a document
// with a file keeps its own encoding; an unmodified one is left alone.
TEST_F(DocumentsTest, SaveAllNamesUntitledDocumentsAndSavesThemInTheChosenEncoding) {
    const std::string titled = WriteFile("titled.txt", "old");
    const std::string untouched = WriteFile("untouched.txt", "same");
    Start({U(titled)});
    Type(u"Жж");
    FileRequest open{nullptr, 0};
    const std::u16string untouchedPath = U(untouched);
    open.path = untouchedPath.c_str();
    Editor(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&open));
    Ctrl('N');
    Type(u"Жж");
    Command(res::CmdSaveDefault + 2); // "Utf8"; "BOM" is on
    const std::string named = Folder() + "/named.txt";
    std::u16string proposed;
    Expect({[&] {
                HWND dlg = ActiveDialog();
                for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                    WCHAR cls[32] = {};
                    GetClassNameW(c, cls, 32);
                    if (std::u16string(cls) == u"Edit" || std::u16string(cls) == u"EDIT")
                        proposed = TextOf(c);
                }
            },
            Choose(U(named))});
    Command(res::CmdSaveAll);
    EXPECT_EQ(proposed, u"Untitled1");
    EXPECT_EQ(ReadFile(named), "\xEF\xBB\xBF\xD0\x96\xD0\xB6");
    EXPECT_EQ(ReadFile(titled), "\xC6\xE6old"); // its own encoding, ANSI
    EXPECT_EQ(ReadFile(untouched), "same");
    EXPECT_EQ(Titles(),
              (std::vector<std::u16string>{u"titled.txt", u"untouched.txt", u"named.txt"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Modified(i)) << i;
}

// "Новый" with ten documents open does nothing and says nothing, but the number is used up; the
// file dialogs run with the taskbar shown and full screen comes back after them.
TEST_F(DocumentsTest, NewAtTheLimitUsesUpItsNumberAndDialogsLeaveFullScreen) {
    Start();
    for (int i = 0; i < 10; ++i)
        Ctrl('N');
    ASSERT_EQ(Titles().size(), 10u);
    EXPECT_EQ(Titles().back(), u"Untitled9");
    Ctrl('Q');
    Ctrl('N');
    EXPECT_EQ(Titles().back(), u"Untitled11");

    Ctrl('B');
    ASSERT_EQ(mainState.FullScreen, 1);
    int shownDuringDialog = -1;
    Expect({[&] {
        shownDuringDialog = mainState.FullScreen;
        device::Key(VK_ESCAPE);
    }});
    Ctrl('O');
    EXPECT_EQ(shownDuringDialog, 0);
    EXPECT_EQ(mainState.FullScreen, 1);
}

TEST_F(DocumentsTest, DocumentListMarksModifiedAndCurrent) {
    Start();
    Ctrl('N');
    Type(u"x");
    Ctrl('N');
    Editor(EDM_SELECT_DOCUMENT, 1);
    HMENU list = mainState.documentsSubmenu;
    SendMessageW(mainState.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(list), 0);
    EXPECT_EQ(Items(list),
              (std::vector<std::u16string>{u"Закрыть всё", u"Сохранить всё", u"-", u"Untitled",
                                           u"Untitled1 *", u"Untitled2"}));
    EXPECT_TRUE(StateOf(list, res::CmdDocumentFirst + 1) & MF_CHECKED);
    EXPECT_FALSE(StateOf(list, res::CmdDocumentFirst) & MF_CHECKED);
    Command(res::CmdDocumentFirst + 2);
    EXPECT_EQ(Current(), 2);
    // Refilled, the list follows the documents that are left.
    Command(res::CmdClose);
    SendMessageW(mainState.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(list), 0);
    EXPECT_EQ(Items(list).size(), 5u);
}

} // namespace
} // namespace wf::test
