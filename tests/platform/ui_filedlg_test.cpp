// The open and save file dialogs: filters, navigation, typed names, where they start, and
// what they write back.
#include "ui_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// Runs the open and save dialogs against a small folder tree made afresh for each test. The
// fixture prepares one OPENFILENAMEW whose pointers refer to other fixture members; a test adjusts
// it, sets up Script steps and makes the blocking call. The steps work the dialog's own controls
// from inside that call and copy what they see into local variables, which are checked after it
// returns. A key or tap only takes effect once its step is over, so the outcome is read in the
// next step.
constexpr WCHAR kFilters[] = u"text\0*.txt\0ini\0*.ini\0all\0*.*\0";

class FileDialogTest : public DeviceTest {
protected:
    // The base class must be set up before the owner window is created. The tree covers an
    // upper-case extension, a name without one, a hidden file and two levels of folders.
    void SetUp() override {
        DeviceTest::SetUp();
        dir = TempDir();
        for (const char* f : {"a.txt", "c.TXT", "b.ini", "noext", ".hidden.txt", "sub/inner.txt",
                              "sub/deeper/x.txt"}) {
            // The stream below does not create folders, so the parent has to exist first.
            fs::create_directories((fs::path(dir) / f).parent_path());
            std::ofstream(fs::path(dir) / f) << "x";
        }
        // Widens byte by byte, which is right only for an ASCII path.
        udir = std::u16string(dir.begin(), dir.end());
        owner = CreateProbe(WS_VISIBLE, {0, 0, 480, 640});
        ofn = OPENFILENAMEW{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        // The list is pairs of label and pattern, ended by an empty string: the last written \0
        // plus the literal's own terminator.
        ofn.lpstrFilter = kFilters;
        // Counts from 1, so this is *.txt, 2 is *.ini and 3 is *.*.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        // Capacity in characters, to be kept equal to the length of file.
        ofn.nMaxFile = 512;
        // Points into udir, which must not change while ofn is in use.
        ofn.lpstrInitialDir = udir.c_str();
        ofn.Flags = OFN_EXPLORER;
        // An empty name means that the dialog proposes nothing.
        file[0] = 0;
    }
    // Finds the dialog only while it is the active window, so this and the helpers built on it
    // belong inside Script steps.
    static HWND Dialog() { return GetActiveWindow(); }
    static HWND List() { return ChildOfClass(Dialog(), u"LISTBOX"); }
    static std::vector<std::u16string> Items() {
        std::vector<std::u16string> out;
        HWND l = List();
        const int n = static_cast<int>(SendMessageW(l, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // LB_GETTEXT is not told the size of the buffer, so names in the test tree must stay
            // below 256 characters.
            WCHAR buf[256];
            SendMessageW(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    // Taps item i of the list.
    static void TapItem(int i) {
        HWND l = List();
        RECT r;
        // The rectangle is in the list's client coordinates, while TapAt needs screen ones. The
        // item must be in the visible part of the list.
        SendMessageW(l, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(l, &p);
        TapAt(p);
    }
    static HWND NameEdit() { return ChildOfClass(Dialog(), u"EDIT"); }
    // The first STATIC child, which shows the path of the current folder.
    static HWND FolderLabel() { return ChildOfClass(Dialog(), u"STATIC"); }

    std::string dir;
    std::u16string udir;
    HWND owner = nullptr;
    OPENFILENAMEW ofn;
    WCHAR file[512];
};

TEST_F(FileDialogTest, FiltersListFoldersFirstAndTheChosenPathComesBack) {
    std::vector<std::u16string> text, ini, all;
    Script script({[&] {
                       text = Items();
                       SetFocus(ChildOfClass(Dialog(), u"COMBOBOX"));
                       device::Key(VK_DOWN); // "ini"
                   },
                   [&] {
                       ini = Items();
                       // Index 0 is the folder "sub", which the filter does not remove.
                       TapItem(1); // b.ini
                   },
                   [&] {
                       EXPECT_EQ(TextOf(NameEdit()), u"b.ini");
                       device::Key(VK_RETURN);
                   }});
    EXPECT_TRUE(GetOpenFileNameW(&ofn));
    // "noext" does not match *.txt and ".hidden.txt" is left out, while "c.TXT" shows that case is
    // ignored.
    EXPECT_EQ(text, (std::vector<std::u16string>{u"sub", u"a.txt", u"c.TXT"}));
    EXPECT_EQ(ini, (std::vector<std::u16string>{u"sub", u"b.ini"}));
    EXPECT_EQ(std::u16string(file), udir + u"/b.ini");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // Both offsets count characters from the start of the path: one past the slash for the name,
    // and two more, past "b.", for the extension.
    EXPECT_EQ(ofn.nFileOffset, udir.size() + 1);
    EXPECT_EQ(ofn.nFileExtension, udir.size() + 3);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(FileDialogTest, FoldersOpenWithATapAndUpGoesBack) {
    std::vector<std::u16string> inside, back;
    std::u16string label;
    int selectedAfterUp = -1;
    Script script({[&] { TapItem(0); }, // "sub"
                   [&] {
                       inside = Items();
                       label = TextOf(FolderLabel());
                       TapAt(Center(ChildWithText(Dialog(), u"Вверх")));
                   },
                   [&] {
                       back = Items();
                       selectedAfterUp = static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0));
                       // Keys: Down from "sub" and Enter picks the file under the selection.
                       SetFocus(List());
                       device::Key(VK_DOWN);
                       device::Key(VK_RETURN);
                   }});
    EXPECT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(inside, (std::vector<std::u16string>{u"deeper", u"inner.txt"}));
    // Only the tail is compared because the temporary folder's path varies.
    EXPECT_EQ(label.substr(label.size() - 4), u"/sub");
    EXPECT_EQ(back.size(), 3u);
    // Index 0 is "sub", so the Down queued above moves to index 1, a.txt, and Enter accepts it.
    EXPECT_EQ(selectedAfterUp, 0); // the folder we came from
    EXPECT_EQ(std::u16string(file), udir + u"/a.txt");
}

TEST_F(FileDialogTest, TypedNamesAndPaths) {
    struct Case {
        std::u16string typed;
        std::u16string expected;
    } cases[] = {
        {u"new.txt", udir + u"/new.txt"},
        {u"sub/../other", udir + u"/other"},
        {udir + u"/sub/inner.txt", udir + u"/sub/inner.txt"},
    };
    // Neither "new.txt" nor "other" exists, which the save dialog allows. Relative parts such as
    // "sub/.." are resolved in the path written back.
    for (const Case& c : cases) {
        Script script({[&] {
            SetFocus(NameEdit());
            device::Text(c.typed);
            device::Key(VK_RETURN);
        }});
        EXPECT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(std::u16string(file), c.expected);
        // Otherwise the accepted path would be the proposed name of the next dialog.
        file[0] = 0;
    }
    // A folder typed as the name is entered; a wildcard filters the list.
    std::vector<std::u16string> filtered;
    // The third case accepted a file inside "sub", yet typing "sub" works here because
    // lpstrInitialDir takes precedence over the last folder used.
    Script script({[&] {
                       SetFocus(NameEdit());
                       device::Text(u"sub");
                       device::Key(VK_RETURN);
                   },
                   [&] {
                       SetFocus(NameEdit());
                       device::Text(u"*.txt");
                       device::Key(VK_RETURN);
                   },
                   [&] {
                       filtered = Items();
                       device::Key(VK_ESCAPE);
                   }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(filtered, (std::vector<std::u16string>{u"deeper", u"inner.txt"}));
}

TEST_F(FileDialogTest, SaveProposesTheGivenNameAndAddsNoExtension) {
    std::u16string proposed;
    const std::u16string title = u"Untitled1";
    std::copy(title.begin(), title.end() + 1, file);
    Script script({[&] {
        proposed = TextOf(NameEdit());
        EXPECT_EQ(GetFocus(), NameEdit());
        device::Key(VK_RETURN);
    }});
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(proposed, u"Untitled1");
    // The active filter is *.txt, and still no ".txt" is appended.
    EXPECT_EQ(std::u16string(file), udir + u"/Untitled1");
}

TEST_F(FileDialogTest, APathLongerThanTheBufferFails) {
    ofn.nMaxFile = 5;
    Script script({[&] {
        TapItem(1); // a.txt
        device::Key(VK_RETURN);
    }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The first character holds the needed size as a number: "/a.txt" adds 6 to the folder's
    // length and the terminator 1.
    EXPECT_EQ(file[0], static_cast<WCHAR>(udir.size() + 7)); // the path and its terminator
}

TEST_F(FileDialogTest, CancelWritesNothingBack) {
    ofn.nFilterIndex = 3;
    device::Key(VK_ESCAPE);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // Zero is what tells a cancelled dialog from a failed one, since both return FALSE.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(ofn.nFilterIndex, 3u);
    // Rejected before any dialog opens, so no key is queued to close one.
    ofn.lStructSize = 10;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(FileDialogTest, StartsInTheFolderOfTheLastAcceptedFile) {
    Script first({[&] {
                      TapItem(0); // sub
                  },
                  [&] {
                      TapItem(1); // inner.txt
                      device::Key(VK_RETURN);
                  }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // With neither a start folder nor a file name given, the folder of the accepted inner.txt is
    // what remains to start from.
    ofn.lpstrInitialDir = nullptr;
    file[0] = 0;
    std::u16string label;
    Script second({[&] {
        label = TextOf(FolderLabel());
        device::Key(VK_ESCAPE);
    }});
    GetOpenFileNameW(&ofn);
    EXPECT_EQ(label.substr(label.size() - 4), u"/sub");
}

// Holds only if the folder remembered by an earlier test does not carry over into this one.
TEST_F(FileDialogTest, WithoutAnythingElseItStartsAtHome) {
    ofn.lpstrInitialDir = nullptr;
    const char* home = std::getenv("HOME");
    if (!home || !fs::is_directory(home)) GTEST_SKIP() << "no home folder";
    std::u16string label;
    Script script({[&] {
        label = TextOf(FolderLabel());
        device::Key(VK_ESCAPE);
    }});
    GetOpenFileNameW(&ofn);
    const std::string last = fs::path(home).lexically_normal().filename().string();
    const std::u16string tail(last.begin(), last.end());
    EXPECT_EQ(label.substr(label.size() - tail.size()), tail);
}

TEST_F(FileDialogTest, AMissingFolderIsReportedAndTheDialogStays) {
    std::u16string boxText;
    Script script({[&] {
                       SetFocus(NameEdit());
                       device::Text(u"/no/such/folder/x.txt");
                       device::Key(VK_RETURN);
                   },
                   [&] {
                       // The message box is the active window now, so the search starts there and
                       // not in the file dialog.
                       boxText =
                           TextOf(ChildOfClass(GetActiveWindow(), u"STATIC", 1)); // after the icon
                       device::Key(VK_RETURN);                                    // closes the box
                   },
                   [&] { device::Key(VK_ESCAPE); }});
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(boxText.substr(0, 16), u"Папка не найдена");
    // All three steps ran, so the file dialog was still open for the last Escape after the box had
    // closed.
    EXPECT_EQ(script.Left(), 0u);
}

TEST_F(FileDialogTest, ScreenshotOfTheOpenDialog) {
    // The folder's name differs from run to run; a fixed one is shown instead.
    bool matched = false;
    Script script({[&] {
                       // Set one step before the comparison so that the label is repainted by
                       // then.
                       SetWindowTextW(FolderLabel(), u"/home/user/docs");
                       TapItem(1);
                   },
                   [&] {
                       matched = ScreenMatches("ui_file_dialog");
                       device::Key(VK_ESCAPE);
                   }});
    GetOpenFileNameW(&ofn);
    EXPECT_TRUE(matched);
}

} // namespace
} // namespace wf::test
