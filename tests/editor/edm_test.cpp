// The editor window's message interface as the shell uses it: registration and creation, the
// argument checks in their order, opening files into the right Document, saving by index, the
// view settings and wrap options with their rules, find and replace, and partial repaint.
#include "editor/editor_api.h"
#include "platform/device.h"
#include "platform/faults.h"
#include "support/editor_fixture.h"
#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// Sends the editor window its EDM messages as a host program would and checks the results, the out
// parameters, the files written and the shared editorState. Open and Save wrap a path and an
// encoding into a request, while Count, Current and Title read back which Document the message
// acted on. Messages without an index act on the current Document, so the order of creating,
// selecting and closing decides what a later step sees. Files live in the test folder, and
// injected faults make chosen allocations, GDI objects or writes fail.
class EdmTest : public EditorTest, protected TestFolder {
protected:
    // Faults are cleared before the base class tears down, since a test that stops at a failed
    // ASSERT may leave one armed, which would then strike during the clean-up.
    void TearDown() override {
        ce::faults::Reset();
        EditorTest::TearDown();
    }
    int Count() { return static_cast<int>(Send(EDM_GET_DOCUMENT_COUNT)); }
    int Current() { return static_cast<int>(Send(EDM_GET_CURRENT_DOCUMENT)); }
    // Gives the current Document's title, or "(none)" when the editor hands back a null pointer.
    // The text is copied and the pointer is not freed here.
    std::u16string Title() {
        WCHAR* t = nullptr;
        EXPECT_EQ(Send(EDM_GET_TITLE, reinterpret_cast<WPARAM>(&t), Current()), 0);
        return t ? std::u16string(t) : u"(none)";
    }
    // The request is a local that ends with this call, so the editor must be done with it when
    // Send returns. With a null title the Document is named after the file, as "a.txt" shows
    // below.
    LRESULT Open(const std::u16string& path, const WCHAR* title = nullptr,
                 std::int32_t encoding = EncodingAuto) {
        FileRequest r{path.c_str(), encoding};
        return Send(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&r), reinterpret_cast<LPARAM>(title));
    }
    // The Document is chosen by index and need not be the current one. A null path means the
    // Document's own path, and gives ErrNoArgument if it has none.
    LRESULT Save(const WCHAR* path, LPARAM index, std::int32_t encoding = EncodingAuto) {
        FileRequest r{path, encoding};
        return Send(EDM_SAVE_FILE, reinterpret_cast<WPARAM>(&r), index);
    }
};

TEST_F(EdmTest, RegistrationFailsBeforeRegisteringAndCreationFailsCleanly) {
    Restart(TestProfile());
    // The brush is the first GDI object asked for, so its failure comes before the class is
    // registered. That is why the second call can succeed and the third finds the class already
    // there.
    ce::faults::FailNth(ce::faults::Point::GdiObject, 1);
    EXPECT_EQ(RegisterEditorClass(nullptr, RGB(1, 2, 3)), ErrCreateBrush);
    EXPECT_EQ(RegisterEditorClass(nullptr, RGB(1, 2, 3)), 0); // nothing was registered before
    EXPECT_EQ(RegisterEditorClass(nullptr, RGB(1, 2, 3)), ErrRegisterClass);

    // Whatever allocation fails while Document 0 is made, there is no window and nothing left.
    parent = CreateProbe(WS_VISIBLE, {0, 0, 240, 320});
    bool failed = false;
    // Each round lets a later allocation fail. The loop ends when nth is larger than the number of
    // allocations a creation makes, because then nothing fails and a window comes back.
    for (long nth = 1;; ++nth) {
        ce::faults::Reset();
        ce::faults::FailNth(ce::faults::Point::Alloc, nth);
        editor = CreateEditorWindow(nullptr, parent, 0, 0, 240, 320);
        if (editor) break;
        failed = true;
        EXPECT_EQ(editorState.window, nullptr);
        EXPECT_EQ(editorState.documents.count, 0);
        // The parent must have no child window left from the attempt, or the next round would
        // start beside it.
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    }
    ce::faults::Reset();
    // Without this the test would also pass if the first creation had succeeded and no failure had
    // been tried.
    EXPECT_TRUE(failed);
    // Destroying and creating once more shows that neither the failed attempts nor the destroyed
    // window stand in the way of a new one.
    DestroyEditorWindow();
    editor = CreateEditorWindow(nullptr, parent, 0, 0, 240, 320);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Count(), 1);
    EXPECT_NE(editorState.contextMenu, nullptr);
    EXPECT_EQ(Check(), "");
}

TEST_F(EdmTest, ArgumentChecksComeInTheStatedOrder) {
    DocumentInfo info{};
    DocumentPosition pos{};
    WCHAR* out = nullptr;
    FileRequest noPath{nullptr, 0};
    const auto w = [](const void* p) { return reinterpret_cast<WPARAM>(p); };
    // As a WPARAM this is the largest unsigned value, so an index check must refuse it as well as
    // a small index that is too high.
    const WPARAM minusOne = static_cast<WPARAM>(-1);
    // One message with its arguments and the result it must give. Rows with two bad arguments fix
    // which check comes first: saving without a request to index 5 gives ErrNoArgument, but a
    // request without a path to index -1 gives ErrBadIndex. There is one Document, so 0 is the
    // sole valid index and 1 is already too high.
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    } cases[] = {
        {"open without request", EDM_OPEN_FILE, 0, 0, ErrNoArgument},
        {"open without path", EDM_OPEN_FILE, w(&noPath), 0, ErrNoArgument},
        {"save without request, bad index", EDM_SAVE_FILE, 0, 5, ErrNoArgument},
        {"save, negative index", EDM_SAVE_FILE, w(&noPath), -1, ErrBadIndex},
        {"save untitled", EDM_SAVE_FILE, w(&noPath), 0, ErrNoArgument},
        {"title, bad index", EDM_SET_TITLE, w(u"x"), 1, ErrBadIndex},
        {"view settings", EDM_SET_VIEW_SETTINGS, 0, 0, ErrNoArgument},
        {"select -1 unsigned", EDM_SELECT_DOCUMENT, minusOne, 0, ErrBadIndex},
        {"position", EDM_SET_POSITION, 0, 2, ErrNoArgument},
        {"wrap type 2", EDM_SET_WRAP_OPTIONS, 2, 1, ErrBadValue},
        {"wrap type -1 unsigned", EDM_SET_WRAP_OPTIONS, minusOne, 1, ErrBadValue},
        {"break symbols", EDM_SET_BREAK_SYMBOLS, 0, 3, ErrNoArgument},
        {"find without request", EDM_FIND_REPLACE, 0, 0, ErrNoArgument},
        {"path, index first", EDM_GET_PATH, 0, -1, ErrBadIndex},
        {"path, then pointer", EDM_GET_PATH, 0, 0, ErrNoArgument},
        {"title, index first", EDM_GET_TITLE, 0, 1, ErrBadIndex},
        {"word wrap -1", EDM_GET_WORD_WRAP, minusOne, 0, ErrBadIndex},
        {"smart input", EDM_GET_SMART_INPUT, 1, 0, ErrBadIndex},
        {"modified", EDM_GET_MODIFIED, 1, 0, ErrBadIndex},
        {"has selection", EDM_HAS_SELECTION, 1, 0, ErrBadIndex},
        {"can undo", EDM_CAN_UNDO, 1, 0, ErrBadIndex},
        {"can redo", EDM_CAN_REDO, minusOne, 0, ErrBadIndex},
        {"info, pointer first", EDM_GET_DOCUMENT_INFO, 0, 7, ErrNoArgument},
        {"info, then index", EDM_GET_DOCUMENT_INFO, w(&info), -1, ErrBadIndex},
        {"get view settings", EDM_GET_VIEW_SETTINGS, 0, 0, ErrNoArgument},
        {"position, index first", EDM_GET_POSITION, 0, 1, ErrBadIndex},
        {"position, then pointer", EDM_GET_POSITION, 0, 0, ErrNoArgument},
        {"selected text", EDM_GET_SELECTED_TEXT, 0, 0, ErrNoArgument},
        {"insert text", EDM_INSERT_TEXT, 0, 0, ErrNoArgument},
        {"path ok", EDM_GET_PATH, w(&out), 0, 0},
        {"info ok", EDM_GET_DOCUMENT_INFO, w(&info), 0, 0},
        {"position ok", EDM_GET_POSITION, w(&pos), 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(c.msg, c.wParam, c.lParam), c.result) << c.what;
    // Not the editor's messages: what DefWindowProcW says.
    for (UINT msg : {1026u, 1030u, 1033u, 1038u, 1039u})
        EXPECT_EQ(Send(msg, 1, 1), ce::DefWindowProcW(editor, msg, 1, 1)) << msg;
    // The refused opens must not have left a new Document behind.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Check(), "");
}

TEST_F(EdmTest, OpenFileReusesOnlyAnUntitledUnchangedDocument) {
    WriteBytes("a.txt", "alpha\r\nbeta");
    WriteBytes("b.txt", "b");
    // A file that cannot be opened into the only Document: it is reset, without its title.
    Send(EDM_SET_TITLE, reinterpret_cast<WPARAM>(u"Новый"), 0);
    EXPECT_EQ(Open(Path("missing.txt")), ErrOpenFile);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Title(), u"(none)");
    // The failed open left one Document without path or changes, so this open loads into it.
    ASSERT_EQ(Open(Path("a.txt")), 0);
    EXPECT_EQ(Count(), 1); // the untitled, unchanged Document took it
    EXPECT_EQ(Text(), u"alpha\r\nbeta");
    EXPECT_EQ(Title(), u"a.txt");
    EXPECT_EQ(reinterpret_cast<const WCHAR*>(Send(EDM_GET_CURRENT_PATH)), Path("a.txt"));
    EXPECT_EQ(Check(), "");

    WriteBytes("файл.txt", "ф");
    ASSERT_EQ(Open(Path("файл.txt")), 0); // a Document with a path: a new one
    EXPECT_EQ(Title(), u"файл.txt");
    // Closes the second Document, which leaves a.txt alone. The next open therefore brings the
    // count to 2.
    Send(EDM_CLOSE_DOCUMENT);
    ASSERT_EQ(Open(Path("b.txt"), u"given"), 0);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Title(), u"given");
    Send(EDM_NEW_DOCUMENT, reinterpret_cast<WPARAM>(u"new"));
    Send(EDM_INSERT_TEXT, reinterpret_cast<WPARAM>(u"typed"));
    // "Untitled" means without a path here; the title "new" does not count. The four Documents are
    // then a.txt, the one titled "given", the changed one and this second b.txt.
    ASSERT_EQ(Open(Path("b.txt")), 0); // untitled but changed: a new one too
    EXPECT_EQ(Count(), 4);

    // A file that cannot be opened: the Document made for it goes again.
    EXPECT_EQ(Open(Path("missing.txt")), ErrOpenFile);
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(Check(), "");
    // Into an untitled unchanged Document: it is closed as well.
    Send(EDM_NEW_DOCUMENT, reinterpret_cast<WPARAM>(u"empty"));
    // The new Document made five. The failed open closes it, and the loop below proves that it was
    // this one that went and not a neighbour.
    EXPECT_EQ(Open(Path("missing.txt")), ErrOpenFile);
    EXPECT_EQ(Count(), 4);
    for (int i = 0; i < Count(); ++i) {
        WCHAR* t = nullptr;
        Send(EDM_GET_TITLE, reinterpret_cast<WPARAM>(&t), i);
        EXPECT_NE(t ? std::u16string(t) : u"", u"empty");
    }
    EXPECT_EQ(Check(), "");

    // Ten open and the current one changed: -7, nothing loaded.
    while (Count() < 10)
        Send(EDM_NEW_DOCUMENT);
    // Without this change the current Document could take the file, and the limit of ten would not
    // be reached.
    Send(EDM_INSERT_TEXT, reinterpret_cast<WPARAM>(u"x"));
    EXPECT_EQ(Open(Path("a.txt")), ErrTooManyDocuments);
    EXPECT_EQ(Count(), 10);
    EXPECT_EQ(Text(), u"x");
}

TEST_F(EdmTest, OpenFileReportsProgressAndSetsTheEncoding) {
    // The callbacks are plain function pointers, so their lambdas cannot capture locals; statics
    // can be used without a capture. They outlive the test, which is why steps is cleared before
    // use.
    static std::vector<std::uint32_t> steps;
    static std::uint32_t total = 0;
    steps.clear();
    const ProgressBegin begin = [](std::uint32_t t) { total = t; };
    // A call with a nonzero second argument is stored as ~0u, which tells it apart from an
    // ordinary step.
    const ProgressStep step = [](std::uint32_t a, std::int32_t f) { steps.push_back(f ? ~0u : a); };
    Send(EDM_SET_PROGRESS_CALLBACKS, reinterpret_cast<WPARAM>(begin),
         reinterpret_cast<LPARAM>(step));
    WriteBytes("u.txt", "\xEF\xBB\xBF\xD0\x96\n");
    ASSERT_EQ(Open(Path("u.txt")), 0);
    // Three bytes of UTF-8 mark, two for the letter and one for the line break make 6.
    EXPECT_EQ(total, 6u);
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{3, ~0u}));
    // The last value is the mask that names the fields wanted.
    DocumentInfo info{0, 0, 0, InfoDisplayLineCount | InfoRealLineCount | InfoEncoding};
    ASSERT_EQ(Send(EDM_GET_DOCUMENT_INFO, reinterpret_cast<WPARAM>(&info), 0), 0);
    EXPECT_EQ(info.encoding, EncodingUtf8);
    // The break at the end of the file opens a second, empty line.
    EXPECT_EQ(info.realLineCount, 2u);
    EXPECT_EQ(info.displayLineCount, 2u);
    // Loading a file counts neither as a change nor as a step to undo.
    EXPECT_EQ(Send(EDM_GET_MODIFIED, 0), 0);
    EXPECT_EQ(Send(EDM_CAN_UNDO, 0), 0);
}

// Opening a file into a wrapped Document lays it out as the relayout after the load (and the
// narrowing a scroll bar that appears brings) would lay out the same lines given as text: the
// same rows, hidden blanks, row count and scroll bar, with the scroll bar appearing or not.
TEST_F(EdmTest, OpeningAFileInAWrappedDocumentLaysItOutAsTheRelayoutWould) {
    // Joins the rows of the current Document with a bar after each, so a break at another place
    // gives another string. The walk starts behind displayHead, which is not a row itself.
    auto rows = [this] {
        std::u16string out;
        for (const DisplayLine* dl = Doc()->displayHead->next; dl; dl = dl->next)
            out.append(dl->line->text + dl->start, dl->end - dl->start).append(u"|");
        return out;
    };
    // Range, page and position of the vertical scroll bar. GetScrollInfo needs cbSize set before
    // the call.
    auto bar = [this] {
        ce::SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = ce::SIF_ALL;
        ce::GetScrollInfo(editor, ce::SB_VERT, &si);
        return std::vector<int>{si.nMin, si.nMax, static_cast<int>(si.nPage), si.nPos};
    };
    // The fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 random(23);
    SetWordWrap(true);
    for (int round = 0; round < 24; ++round) {
        // The wrap type follows round % 3 and the line count round % 4, so 24 rounds meet each
        // pairing: round 2 has type 1 with 60 lines, round 8 type 1 with 3 lines.
        Send(EDM_SET_WRAP_OPTIONS, round % 3 == 2 ? 1 : 0, 1);
        std::u16string text;
        const int lines = round % 4 == 0 ? 3 : 60; // the scroll bar stays hidden, or appears
        for (int line = 0; line < lines; ++line) {
            if (line) text += u"\n";
            // Lengths run from 0 to 89, so empty lines occur as well as lines of several rows.
            for (int k = static_cast<int>(random() % 90); k > 0; --k) {
                const unsigned r = random() % 12;
                // One in twelve each is a space, a tab or a Cyrillic letter; the rest are the
                // letters c to l. The bar used by rows() does not occur.
                text += r == 0 ? u' ' : r == 1 ? u'\t' : r == 2 ? u'\u0436' : char16_t(u'a' + r);
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Both ways start from an empty text, so neither inherits rows or a scroll bar from what
        // was shown before.
        SetText(u"");
        SetText(text);
        const std::u16string expected = rows();
        const std::uint32_t count = Doc()->displayLineCount;
        const std::vector<int> expectedBar = bar();
        const std::int32_t width = Doc()->clientWidth;

        SetText(u"");
        // The file is UTF-16 with its mark, low byte first: U+0436 is written as 36 04.
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text)
            bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        WriteBytes("wrapped.txt", bytes);
        ASSERT_EQ(Open(Path("wrapped.txt")), 0);
        ASSERT_EQ(Send(EDM_GET_DOCUMENT_COUNT), 1);
        EXPECT_TRUE(rows() == expected);
        EXPECT_EQ(Doc()->displayLineCount, count);
        EXPECT_EQ(bar(), expectedBar);
        // A scroll bar that appears takes its width from the client area, so equal widths mean
        // that both ways wrapped to the same edge.
        EXPECT_EQ(Doc()->clientWidth, width);
        EXPECT_EQ(Check(), "");
        ce::LocalFree(Doc()->path); // so that the next open loads into this Document again
        // The freed pointer must not stay in the Document, which would go on using it.
        Doc()->path = nullptr;
        Doc()->modified = 0;
    }
}

TEST_F(EdmTest, SaveFileWritesTheIndexedDocumentWithTheBomSetting) {
    SetText(u"one\r\nдва");
    // The new Document becomes current at index 1, so the saves to index 0 below act on one that
    // is not current.
    Send(EDM_NEW_DOCUMENT);
    SetText(u"second");
    EXPECT_EQ(Save(nullptr, 0), ErrNoArgument); // untitled: the shell asks for a name
    EXPECT_EQ(Save(Path("first.txt").c_str(), 0, EncodingUtf8), 0);
    EXPECT_EQ(ReadBytes("first.txt"), "\xEF\xBB\xBFone\r\n\xD0\xB4\xD0\xB2\xD0\xB0");
    WCHAR* path = nullptr;
    Send(EDM_GET_PATH, reinterpret_cast<WPARAM>(&path), 0);
    EXPECT_EQ(path, Path("first.txt"));
    EXPECT_EQ(Current(), 1); // saving another Document does not select it

    Send(EDM_SET_SAVE_BOM, 0);
    EXPECT_EQ(Send(EDM_GET_SAVE_BOM), 0);
    EXPECT_EQ(Save(nullptr, 0), 0); // its own path and encoding, now without the mark
    EXPECT_EQ(ReadBytes("first.txt"), "one\r\n\xD0\xB4\xD0\xB2\xD0\xB0");

    // This goes into the current Document, index 1, and marks it as changed.
    Send(EDM_INSERT_TEXT, reinterpret_cast<WPARAM>(u"!"));
    ce::faults::FailNth(ce::faults::Point::FileWrite, 1);
    // The first write fails. The Document has to stay marked as changed, and no file may remain
    // under the new name.
    EXPECT_EQ(Save(Path("second.txt").c_str(), 1), ErrSaveFile);
    EXPECT_EQ(Send(EDM_GET_MODIFIED, 1), 1);
    EXPECT_FALSE(fs::exists(dir + "/second.txt"));
}

TEST_F(EdmTest, ViewSettingsClampAndWriteBackWhatTheyApplied) {
    ViewSettings s{};
    // Tab sizes are held to 1 to 32. -1 ends at 32 and not at 1, as a very large unsigned value
    // would.
    for (auto [asked, applied] : {std::pair{0, 1}, {40, 32}, {-1, 32}, {5, 5}}) {
        s.tabSize = asked;
        // The mask names the fields to apply. The editor writes the value it really used back into
        // the same structure.
        s.mask = ViewTabSize;
        ASSERT_EQ(Send(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&s)), 0);
        EXPECT_EQ(s.tabSize, applied);
        EXPECT_EQ(editorState.tabSize, applied);
        // The tab width in pixels has to follow the size that was applied, not the one asked for.
        EXPECT_EQ(editorState.tabWidth, editorState.spaceWidth * applied);
    }
    // The indent is held to half of the client width.
    s.leftIndent = 1000;
    s.mask = ViewLeftIndent | ViewTextColor;
    s.textColor = RGB(1, 2, 3);
    ASSERT_EQ(Send(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&s)), 0);
    EXPECT_EQ(s.leftIndent, Doc()->clientWidth / 2);

    ViewSettings got{};
    // Reading fills the fields whatever the mask says and leaves the mask as it was.
    got.mask = 0x1234;
    ASSERT_EQ(Send(EDM_GET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&got)), 0);
    EXPECT_EQ(got.tabSize, 5);
    EXPECT_EQ(got.leftIndent, s.leftIndent);
    EXPECT_EQ(got.textColor, RGB(1, 2, 3));
    EXPECT_EQ(got.font, editorState.font);
    EXPECT_EQ(got.mask, 0x1234u);
    EXPECT_EQ(Check(), "");
}

TEST_F(EdmTest, HiddenBlanksChangeOnlyWhileNoDocumentIsWrapped) {
    // The wrap type is checked before anything is stored, so the valid second argument is not
    // applied either.
    EXPECT_EQ(Send(EDM_SET_WRAP_OPTIONS, 2, 0), ErrBadValue);
    EXPECT_EQ(editorState.hideSpaceSymbols, 1); // nothing changed
    EXPECT_EQ(Send(EDM_SET_WRAP_OPTIONS, 0, 0), 0);
    EXPECT_EQ(editorState.hideSpaceSymbols, 0);
    // Blanks are set to hidden again while no Document is wrapped yet; after the next steps this
    // could no longer be changed.
    Send(EDM_SET_WRAP_OPTIONS, 0, 1);
    Send(EDM_NEW_DOCUMENT);
    SetWordWrap(true);
    Send(EDM_SELECT_DOCUMENT, 0);
    // The call succeeds and takes the new wrap type, but the request to show blanks is ignored.
    // The wrapped Document counts although it is not the current one.
    EXPECT_EQ(Send(EDM_SET_WRAP_OPTIONS, 1, 0), 0); // one Document is wrapped
    EXPECT_EQ(editorState.hideSpaceSymbols, 1);
    EXPECT_EQ(editorState.wrapType, 1);
    // Document 1 is not current, so it is marked for a later relayout.
    EXPECT_EQ(editorState.documents.slots[1]->relayout & RelayoutWrapType, RelayoutWrapType);
    EXPECT_EQ(Send(EDM_GET_WORD_WRAP, 1), 1);
    EXPECT_EQ(Send(EDM_GET_WORD_WRAP, 0), 0);
}

TEST_F(EdmTest, FindAndReplaceThroughTheMessage) {
    SetText(u"one two one\r\none");
    std::u16string find = u"one", with = u"1";
    // One request serves the whole test and just its flags change between the calls.
    FindRequest q{28, nullptr, find.data(), 256, with.data(), 256, FIND_NEXT | FIND_DOWN};
    ASSERT_EQ(Send(EDM_FIND_REPLACE, reinterpret_cast<WPARAM>(&q)), 0);
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    // The search above selected the first "one", and this replaces it.
    q.flags = FIND_REPLACE | FIND_DOWN;
    ASSERT_EQ(Send(EDM_FIND_REPLACE, reinterpret_cast<WPARAM>(&q)), 0);
    EXPECT_EQ(Text(), u"1 two one\r\none");
    q.flags = FIND_REPLACE_ALL;
    // Starts at -1 so that a count the editor failed to write would show.
    std::int32_t count = -1;
    ASSERT_EQ(
        Send(EDM_FIND_REPLACE, reinterpret_cast<WPARAM>(&q), reinterpret_cast<LPARAM>(&count)), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Text(), u"1 two 1\r\n1");
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 0);
    q.flags = FIND_CLOSING;
    EXPECT_EQ(Send(EDM_FIND_REPLACE, reinterpret_cast<WPARAM>(&q)), 0);
    // No "one" is left in the text by now, so the same search that worked at the start finds
    // nothing.
    q.flags = FIND_NEXT | FIND_DOWN;
    EXPECT_EQ(Send(EDM_FIND_REPLACE, reinterpret_cast<WPARAM>(&q)), ErrNotFound);
    EXPECT_EQ(Check(), "");
}

// The shell arms partial repaint before it re-lays out its windows for the input panel: only the
// strip that the resize uncovers is painted.
TEST_F(EdmTest, PartialRepaintPaintsOnlyTheUncoveredStrip) {
    SetText(u"text");
    ResizeEditor(240, 200);
    Send(EDM_SET_PARTIAL_REPAINT, 1);
    MoveWindow(editor, 0, 0, 240, 300, TRUE);
    RECT r{};
    // Read before Pump, since painting empties the update region. FALSE leaves the background
    // unerased.
    ASSERT_TRUE(GetUpdateRect(editor, &r, FALSE));
    RECT client{};
    GetClientRect(editor, &client);
    // The old height was 200, so the strip may begin at 183 at the earliest.
    EXPECT_GE(r.top, 200 - 16 - 1); // at most the old scroll-bar strip above the new area
    EXPECT_EQ(r.bottom, client.bottom);
    Pump();
    EXPECT_EQ(editorState.partialRepaint, PartialRepaintArmed); // painting armed it again

    Send(EDM_SET_PARTIAL_REPAINT, 0);
    EXPECT_EQ(editorState.partialRepaint, PartialRepaintOff);
    // Shrinking first makes the next call the same growth from 200 to 300 as above, now with
    // partial repaint off, and the whole height is due for painting.
    MoveWindow(editor, 0, 0, 240, 200, TRUE);
    MoveWindow(editor, 0, 0, 240, 300, TRUE);
    ASSERT_TRUE(GetUpdateRect(editor, &r, FALSE));
    EXPECT_EQ(r.top, 0);
}

// The window's text is the current Document's whole text as a user would copy it (wrapped rows
// joined, hidden blanks restored); reading it, whole or cut to a short buffer, changes nothing.
TEST_F(EdmTest, TheWindowTextIsTheDocumentText) {
    const std::u16string text = u"first line that is long enough to wrap at the edge\r\n\r\nласт";
    SetText(text);
    SetWordWrap(true);
    // Shift+Right from offset 3 selects one character and leaves the caret at 4. Selection and
    // layout are compared again after the reads.
    PutCaret(0, 3);
    KeyWith(VK_SHIFT, VK_RIGHT);
    const std::string layout = Layout();
    ASSERT_EQ(Send(EDM_HAS_SELECTION, 0), 1);

    // Each line break counts as two characters, and the places where a row wraps add none.
    EXPECT_EQ(GetWindowTextLengthW(editor), static_cast<int>(text.size()));
    // One more than the text for the closing null. The question marks make a missing null visible,
    // because the comparison below reads up to the first one.
    std::u16string all(text.size() + 1, u'?');
    EXPECT_EQ(GetWindowTextW(editor, all.data(), static_cast<int>(all.size())),
              static_cast<int>(text.size()));
    EXPECT_EQ(all.c_str(), text);
    WCHAR cut[6] = {u'?', u'?', u'?', u'?', u'?', u'?'};
    // Six places hold five characters and the null; the result does not count the null.
    EXPECT_EQ(GetWindowTextW(editor, cut, 6), 5);
    EXPECT_EQ(std::u16string(cut), u"first");
    // With room for no characters at all, not even the null, the answer is 0.
    EXPECT_EQ(SendMessageW(editor, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(cut)), 0);

    EXPECT_EQ(Layout(), layout);
    EXPECT_EQ(Send(EDM_HAS_SELECTION, 0), 1);
    EXPECT_EQ(Caret().offset, 4u);
    EXPECT_EQ(Check(), "");

    SetText(u"");
    EXPECT_EQ(GetWindowTextLengthW(editor), 0);
}

} // namespace
} // namespace wf::test
