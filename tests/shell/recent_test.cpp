// Recent files: the ring and its order, recent.rct written and read back, every kind of damage
// in it, a write that fails, and the open documents remembered at exit and reopened.
#include "shell/recent.h"

#include "platform/controls.h"
#include "platform/faults.h"
#include "support/editor_fixture.h"
#include "support/test_files.h"

#include <filesystem>

namespace wf::test {
namespace {

using namespace std::string_literals;

// Gives each test a list, a set of remembered documents and the path of a recent.rct, all shared
// by the helpers: Save writes list and docs to the file, Load replaces both from it. Tests that
// need real documents open them in the editor of EditorTest and move them into docs with
// CollectActiveDocuments.
class RecentTest : public EditorTest {
public:
    void SetUp() override {
        EditorTest::SetUp();
        // The ring tests and the damaged-file cases count on this capacity of 10.
        InitRecentList(&list, 10);
        dir = TempDir();
        file = dir + "/recent.rct";
    }
    void TearDown() override {
        ClearRecent(&list);
        // Runs even if the test never filled docs, so a null array with count 0 has to be
        // accepted.
        FreeActiveDocuments(&docs);
        EditorTest::TearDown();
    }

    // The list newest first.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        // Index 0 is the newest path, wherever the ring has its head.
        for (int k = 0; k < RecentCount(&list); ++k)
            out.push_back(Narrow(RecentPathAt(&list, k)));
        return out;
    }
    void Add(const std::string& path, bool update = false) {
        // A fatal failure in a helper returns from the helper alone; the test that called it goes
        // on.
        ASSERT_EQ(AddRecent(&list, Widen(path).c_str(), update), 0);
    }
    void Load(bool activeList = true) {
        // The entries of an earlier Load are freed before docs is overwritten, or they would leak.
        FreeActiveDocuments(&docs);
        docs = LoadRecentFile(&list, Widen(file).c_str(), activeList);
    }
    int Save(bool activeList = true) {
        // Hands the result back unchecked, because some tests expect the write to fail.
        return SaveRecentFile(&list, Widen(file).c_str(), docs, activeList);
    }
    std::string MakeFile(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        WriteFile(path, text);
        return path;
    }
    void Open(const std::string& path, int encoding = EncodingAuto) {
        // The request is given a pointer into this string, so the string needs a name and has to
        // live until Send returns.
        const std::u16string p = Widen(path);
        FileRequest r{p.c_str(), encoding};
        ASSERT_EQ(Send(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&r), 0), 0);
    }

    RecentList list;
    // A current of -1 means that no remembered document is the current one.
    ActiveDocuments docs{nullptr, 0, -1};
    std::string dir, file;
};

TEST_F(RecentTest, RingKeepsTheNewestAndMovesReopenedPathsOnlyWhenAsked) {
    // Eleven paths into ten places: f0 falls out and f1 becomes the oldest.
    for (int i = 0; i < 11; ++i)
        Add("/d/f" + std::to_string(i));
    ASSERT_EQ(RecentCount(&list), 10);
    EXPECT_EQ(Paths().front(), "/d/f10");
    EXPECT_EQ(Paths().back(), "/d/f1");

    Add("/d/f1"); // already listed, positions kept
    EXPECT_EQ(Paths().back(), "/d/f1");
    // With update set the path moves to the front and the others keep their order, so f2 is now
    // the oldest.
    Add("/d/f1", true);
    EXPECT_EQ(Paths().front(), "/d/f1");
    EXPECT_EQ(Paths()[1], "/d/f10");
    EXPECT_EQ(Paths().back(), "/d/f2");

    Add("/d/F1"); // another letter case is another file
    EXPECT_EQ(Paths().front(), "/d/F1");
    EXPECT_EQ(AddRecent(&list, nullptr, false), ErrNoArgument);

    // Setting the capacity it already has returns 0 and keeps the paths. A real change returns 1
    // and empties the list.
    EXPECT_EQ(SetRecentCapacity(&list, 10), 0);
    EXPECT_EQ(RecentCount(&list), 10);
    // Zero is raised to 1, and 99 below is cut to 35.
    EXPECT_EQ(SetRecentCapacity(&list, 0), 1);
    EXPECT_EQ(list.capacity, 1);
    EXPECT_EQ(RecentCount(&list), 0);
    EXPECT_EQ(SetRecentCapacity(&list, 99), 1);
    EXPECT_EQ(list.capacity, 35);
}

TEST_F(RecentTest, AFailedAllocationLeavesTheListUsable) {
    faults::FailNth(faults::Point::Alloc, 1);
    EXPECT_EQ(AddRecent(&list, u"/d/a", false), ErrNoMemory);
    faults::Reset();
    EXPECT_EQ(RecentCount(&list), 0);
    // The same path again: the failed attempt must not have left a half-made entry that would
    // count as already listed.
    Add("/d/a");
    EXPECT_EQ(Paths(), std::vector<std::string>{"/d/a"});
}

TEST_F(RecentTest, WrittenAndReadBackWithDocumentsWhosePathsHoldBlanks) {
    for (int i = 0; i < 12; ++i) // the ring wrapped: written oldest first from the head
        Add("/d/f" + std::to_string(i));
    // On the heap, like the paths in it, because FreeActiveDocuments releases them later.
    docs.entries =
        static_cast<ActiveDocumentEntry*>(LocalAlloc(LPTR, 2 * sizeof(ActiveDocumentEntry)));
    // After the path come wordWrap, smartInput, encoding, hScroll, topLine, realOffset and
    // realLine. The first three are written as single digits right behind the path, giving "102",
    // and the other four follow with blanks: "0 12 5 40".
    docs.entries[0] = {_wcsdup(u"/d/a b.txt"), 1, 0, 2, 0, 12, 5, 40};
    // The path itself ends in blanks and digits, so the line reads "/d/x 1 2 3 4013 7 0 0
    // 2147483647". It can be split correctly only by counting the numbers from the end. The last
    // one is the largest 32-bit signed value.
    docs.entries[1] = {_wcsdup(u"/d/x 1 2 3 4"), 0, 1, 3, 7, 0, 0, 2147483647};
    docs.count = 2;
    docs.current = 1;
    ASSERT_EQ(Save(), 0);
    const std::u16string written = FromUtf16le(ReadFile(file));
    // The header holds the magic 104, the number of paths, the number of documents and the index
    // of the current one.
    EXPECT_EQ(written.substr(0, written.find(u'\n') + 1), u"104 10 2 1\n");
    EXPECT_NE(written.find(u"/d/a b.txt102 0 12 5 40\n"), std::u16string::npos);

    const auto before = Paths();
    Load();
    EXPECT_EQ(Paths(), before);
    // Reading an intact file leaves nothing to write back.
    EXPECT_FALSE(list.changed);
    ASSERT_EQ(docs.count, 2);
    EXPECT_EQ(docs.current, 1);
    EXPECT_EQ(Narrow(docs.entries[0].path), "/d/a b.txt");
    EXPECT_EQ(docs.entries[0].wordWrap, 1);
    EXPECT_EQ(docs.entries[0].encoding, 2);
    EXPECT_EQ(docs.entries[0].topLine, 12);
    EXPECT_EQ(docs.entries[0].realOffset, 5);
    EXPECT_EQ(docs.entries[0].realLine, 40);
    EXPECT_EQ(Narrow(docs.entries[1].path), "/d/x 1 2 3 4");
    EXPECT_EQ(docs.entries[1].smartInput, 1);
    EXPECT_EQ(docs.entries[1].hScroll, 7);
    EXPECT_EQ(docs.entries[1].realLine, 2147483647);

    Load(false); // without ActiveList only the paths are taken
    EXPECT_EQ(docs.count, 0);
    EXPECT_EQ(Paths(), before);
}

TEST_F(RecentTest, NothingIsWrittenWhenNothingChangedAndNoDocumentsAreKept) {
    // The list is untouched and no documents are to be kept, so success is returned without
    // creating a file. One added path is enough to get it written.
    EXPECT_EQ(Save(false), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    Add("/d/a");
    EXPECT_EQ(Save(false), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Damaged files never stop the start: what can be read is used, the rest dropped, and the file
// is marked for writing again.
TEST_F(RecentTest, DamagedFilesGiveWhatCanBeRead) {
    const std::string entry = "/d/e.txt100 0 0 0 3\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool utf16;                     // the bytes are ASCII text to be written as UTF-16
        std::vector<std::string> paths; // newest first
        int entries;
        // -1 when no entry could be read or the stored index points at none of them.
        int current;
        // Whether loading has marked the list for writing again.
        bool changed;
    };
    // The header is checked first: if it is bad, nothing is taken from the file. The path count
    // may be too high or too low, with the newest ten kept, but a wrong one marks the list as
    // changed. The document count is just an upper limit: two billion with two entries behind it
    // gives two and no mark. An entry that cannot be parsed ends the entries, so a good one after
    // it is lost too. An index outside the entries becomes -1 without a mark.
    const Case cases[] = {
        {"intact", "104 2 1 0\n/d/a\n/d/b\n" + entry, true, {"/d/b", "/d/a"}, 1, 0, false},
        {"empty file", "", false, {}, 0, -1, true},
        {"wrong magic", "105 1 0 0\n/d/a\n", true, {}, 0, -1, true},
        {"header without counts", "104\n/d/a\n", true, {}, 0, -1, true},
        {"header of letters", "104 x y z\n", true, {}, 0, -1, true},
        {"a last line without a line feed keeps its last character",
         "104 2 0 -1\n/d/a\n/d/bc",
         true,
         {"/d/bc", "/d/a"},
         0,
         -1,
         false},
        {"fewer paths than counted",
         "104 5 0 0\n/d/a\n/d/b\n",
         true,
         {"/d/b", "/d/a"},
         0,
         -1,
         true},
        {"more paths than the list holds keeps the newest",
         "104 12 1 0\n/0\n/1\n/2\n/3\n/4\n/5\n/6\n/7\n/8\n/9\n/10\n/11\n" + entry,
         true,
         {"/11", "/10", "/9", "/8", "/7", "/6", "/5", "/4", "/3", "/2"},
         1,
         0,
         true},
        {"empty path lines are dropped",
         "104 3 0 0\n/d/a\n\n/d/b\n",
         true,
         {"/d/b", "/d/a"},
         0,
         -1,
         true},
        {"an absurd count of documents",
         "104 0 2000000000 1\n" + entry + entry,
         true,
         {},
         2,
         1,
         false},
        {"a bad entry ends the entries",
         "104 0 3 0\n" + entry + "/d/f.txt1x0 0 0 0 3\n" + entry,
         true,
         {},
         1,
         0,
         true},
        {"an encoding out of range", "104 0 1 0\n/d/f.txt109 0 0 0 3\n", true, {}, 0, -1, true},
        {"numbers missing", "104 0 1 0\n/d/f.txt100 0 0 3\n", true, {}, 0, -1, true},
        {"a negative number", "104 0 1 0\n/d/f.txt100 0 0 -1 3\n", true, {}, 0, -1, true},
        {"no path before the digits", "104 0 1 0\n100 0 0 0 3\n", true, {}, 0, -1, true},
        {"current index past the entries", "104 0 1 4\n" + entry, true, {}, 1, -1, false},
        {"current index of none", "104 0 1 -1\n" + entry, true, {}, 1, -1, false},
        {"an odd number of bytes", "104 1 0 0\n/d/a\n", true, {"/d/a"}, 0, -1, false},
        {"random bytes", std::string("\xFF\xFE\x00\xD8\x41", 5), false, {}, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.utf16 ? Utf16le(Widen(c.bytes)) : c.bytes;
        // Added after the conversion, so it is half a UTF-16 unit at the end of the file; the
        // reader ignores it.
        if (std::string(c.what) == "an odd number of bytes") bytes += '\x07';
        WriteFile(file, bytes);
        // Cleared for each case, so the flag checked below was set by this load.
        list.changed = false;
        Load();
        EXPECT_EQ(Paths(), c.paths);
        EXPECT_EQ(docs.count, c.entries);
        EXPECT_EQ(docs.current, c.current);
        EXPECT_EQ(list.changed, c.changed);
    }

    // A path holding a NUL cannot name a file.
    WriteFile(file, Utf16le(u"104 2 0 0\n/d/a\0b\n/d/c\n"s));
    Load();
    EXPECT_EQ(Paths(), std::vector<std::string>{"/d/c"});

    // Without a file the list is emptied but not marked, unlike with an empty file, which counts
    // as damaged.
    std::filesystem::remove(file);
    list.changed = false;
    Load();
    EXPECT_EQ(RecentCount(&list), 0);
    EXPECT_FALSE(list.changed);
}

TEST_F(RecentTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    Add("/d/a");
    ASSERT_EQ(Save(), 0);
    // The bytes of a good save, to be compared after each failed one.
    const std::string old = ReadFile(file);
    Add("/d/b");
    faults::FailNth(faults::Point::FileWrite, 1);
    EXPECT_EQ(Save(), ErrSaveRecent);
    faults::Reset();
    EXPECT_EQ(ReadFile(file), old);
    // Saving needs memory as well; running out of it gives the same code and leaves the file
    // alone.
    faults::FailNth(faults::Point::Alloc, 1);
    EXPECT_EQ(Save(), ErrSaveRecent);
    faults::Reset();
    EXPECT_EQ(ReadFile(file), old);
    // The mark survives the failures, so a later save still writes /d/b.
    EXPECT_TRUE(list.changed);

    const std::string missing = dir + "/no such folder/recent.rct";
    EXPECT_EQ(SaveRecentFile(&list, Widen(missing).c_str(), docs, true), ErrSaveRecent);
    EXPECT_EQ(SaveRecentFile(&list, nullptr, docs, true), ErrSaveRecent);
}

TEST_F(RecentTest, OpenDocumentsComeBackWhereTheyWereAndTheCurrentOneStaysCurrent) {
    std::string many;
    for (int i = 0; i < 60; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    const std::string a = MakeFile("a.txt", many);
    const std::string b = MakeFile("b b.txt", "one\r\ntwo\r\nthree\r\n");
    const std::string gone = MakeFile("gone.txt", "x\r\n");

    Open(a);
    PutCaret(45, 3);
    // Scrolls the caret into view; the top line checked later comes from this.
    Send(EDM_SHOW_CARET);
    Open(gone);
    // Untitled documents are not remembered; one that comes before the current document does
    // not shift which one is current after the restart.
    Send(EDM_NEW_DOCUMENT, 0, 0);
    Send(EDM_INSERT_TEXT, reinterpret_cast<WPARAM>(u"changed"), 0);
    Open(b, EncodingUtf8); // ASCII: opened by itself it would be ANSI
    PutCaret(2, 4);
    Send(EDM_SET_WORD_WRAP, 1, 0);
    Send(EDM_SET_SMART_INPUT, 1, 0);
    Send(EDM_NEW_DOCUMENT, 0, 0);
    // The documents are now a, gone, an untitled one, b and another untitled one, so b has index
    // 3.
    Send(EDM_SELECT_DOCUMENT, 3, 0);
    ASSERT_EQ(Narrow(reinterpret_cast<const WCHAR*>(Send(EDM_GET_CURRENT_PATH))), b);
    docs = CollectActiveDocuments(editor, true);
    ASSERT_EQ(docs.count, 3);
    // Without the untitled document ahead of it, b is third among the remembered ones: 3 becomes
    // 2.
    EXPECT_EQ(docs.current, 2);
    // Kept here because docs is freed before the restored editor can be compared with it.
    const std::int32_t top = docs.entries[0].topLine;
    EXPECT_GT(top, 0);
    ASSERT_EQ(Save(), 0);

    FreeActiveDocuments(&docs);
    // A new editor plays the part of the restart, so whatever comes back has to come from
    // recent.rct.
    DestroyEditor();
    CreateEditor(DefaultWidth, DefaultHeight);
    // Removed after the save: the file still lists three documents, but one can no longer be
    // opened.
    std::filesystem::remove(gone);
    Load();
    ASSERT_EQ(docs.count, 3);
    const RestoredDocuments restored = RestoreActiveDocuments(editor, docs);
    EXPECT_EQ(restored.opened, 2);
    // Both settings were switched on in b, the current document; a comes back without word wrap,
    // as the last check of this part shows.
    EXPECT_TRUE(restored.wordWrap);
    EXPECT_TRUE(restored.smartInput);
    EXPECT_EQ(Send(EDM_GET_DOCUMENT_COUNT), 2);
    // The remembered index 2 turns into 1, because gone was skipped and b moved up.
    EXPECT_EQ(Send(EDM_GET_CURRENT_DOCUMENT), 1);
    const auto* path = reinterpret_cast<const WCHAR*>(Send(EDM_GET_CURRENT_PATH));
    EXPECT_EQ(Narrow(path), b);
    DocumentPosition pos{};
    Send(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&pos), 1);
    EXPECT_EQ(pos.realLine, 2);
    EXPECT_EQ(pos.realOffset, 4);
    DocumentInfo info{};
    info.mask = InfoEncoding;
    Send(EDM_GET_DOCUMENT_INFO, reinterpret_cast<WPARAM>(&info), 1);
    // The stored encoding is used for reopening; detection would have taken the plain ASCII text
    // for ANSI.
    EXPECT_EQ(info.encoding, EncodingUtf8);
    Send(EDM_GET_DOCUMENT_INFO, reinterpret_cast<WPARAM>(&info), 0);
    EXPECT_EQ(info.encoding, EncodingAnsi);
    Send(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&pos), 0);
    EXPECT_EQ(pos.realLine, 45);
    EXPECT_EQ(pos.realOffset, 3);
    // The view comes back as well as the caret, with the same line at the top.
    EXPECT_EQ(pos.topLine, top);
    EXPECT_EQ(Send(EDM_GET_WORD_WRAP, 0), 0);

    // The current document untitled at exit: the last restored stays current.
    FreeActiveDocuments(&docs);
    // The new untitled document becomes the current one. It is not collected, so there is no index
    // to remember and current is -1.
    Send(EDM_NEW_DOCUMENT, 0, 0);
    docs = CollectActiveDocuments(editor, true);
    EXPECT_EQ(docs.count, 2);
    EXPECT_EQ(docs.current, -1);
    FreeActiveDocuments(&docs);
    // With the option off nothing is collected, although two files are open.
    docs = CollectActiveDocuments(editor, false);
    EXPECT_EQ(docs.count, 0);
}

TEST_F(RecentTest, TheSubmenuListsFileNamesNewestFirst) {
    HMENU menu = CreatePopupMenu();
    // An empty list still gives one entry, the placeholder checked below.
    ASSERT_EQ(FillRecentMenu(menu, &list, RecentFirstCommand), 0);
    auto item = [&](int pos) {
        WCHAR text[64] = {};
        GetMenuStringW(menu, pos, text, 64, MF_BYPOSITION);
        return Narrow(text) + "=" + std::to_string(GetMenuItemID(menu, pos));
    };
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    WCHAR text[64] = {};
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), u"<Пусто>");
    Add("/d/one.txt");
    Add("/e/two.txt");
    // Filling the same menu again replaces its contents: the count is 2, so the placeholder is
    // gone.
    ASSERT_EQ(FillRecentMenu(menu, &list, RecentFirstCommand), 0);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    // The command is RecentFirstCommand plus the position, so 350 stands for the newest path.
    EXPECT_EQ(item(0), "two.txt=350");
    EXPECT_EQ(item(1), "one.txt=351");
    // The handle is dead from here on, and the call below uses it to make the fill fail.
    DestroyMenu(menu);
    // A menu that cannot take the items is reported (the shell shows the system's reason).
    EXPECT_EQ(FillRecentMenu(menu, &list, RecentFirstCommand), ErrExtendMenu);
    // The error code has to survive the return from FillRecentMenu, or the caller would have no
    // reason to show.
    EXPECT_NE(GetLastError(), 0u);
}

} // namespace
} // namespace wf::test
