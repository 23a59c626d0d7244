// Quick insert: qinsert.txt into menus (depths, separators, empty lines, line ends, byte-order
// marks, encodings), snippets with their escapes, the insertion into the editor with the date and
// the caret mark, and damaged files that give the build error with nothing left behind.
#include "shell/quick_insert.h"

#include "platform/controls.h"
#include "platform/faults.h"
#include "platform/kernel.h"
#include "support/editor_fixture.h"
#include "support/test_files.h"

namespace wf::test {
namespace {

using namespace std::string_literals;

// The menu as text: items "caption=command", separators "-", submenus "caption{...}".
std::string Dump(HMENU menu) {
    // Walks the entries by position and calls itself for each submenu, so the braces nest as deep
    // as the menu does.
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (i) out += ",";
        // GetMenuStringW cuts the caption to fit, leaving at most 599 characters and the
        // terminator. The long-caption check below counts on that.
        WCHAR text[600] = {};
        GetMenuStringW(menu, i, text, 600, MF_BYPOSITION);
        // Submenus are sorted out before the separator test, because for them GetMenuState returns
        // the number of entries in the high byte. Eight entries would give 0x0800, the same bit as
        // MF_SEPARATOR.
        if (HMENU sub = GetSubMenu(menu, i)) {
            out += Narrow(text) + "{" + Dump(sub) + "}";
        } else if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) {
            out += "-";
        } else {
            out += Narrow(text) + "=" + std::to_string(GetMenuItemID(menu, i));
        }
    }
    return out;
}

// Holds one built menu and the snippets that belong to it. Build fills qi, menu and last together
// and drops the previous build first, so a test can build as often as it likes. TearDown releases
// whatever the last build left.
class QuickInsertTest : public EditorTest {
public:
    void TearDown() override {
        // Also runs after a test has freed qi itself, so FreeQuickInsert has to leave the
        // structure empty and accept an empty one.
        FreeQuickInsert(&qi);
        if (menu) DestroyMenu(menu);
        EditorTest::TearDown();
    }
    // Builds from the bytes; the result, and the menu as text.
    int Build(const std::string& bytes, UINT firstCommand = QuickInsertFirstCommand) {
        FreeQuickInsert(&qi);
        if (menu) DestroyMenu(menu);
        menu = CreatePopupMenu();
        // Cleared so that a number from the previous build cannot pass for the result of this one.
        last = 0;
        return BuildQuickInsert(&qi, menu, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                bytes.size(), firstCommand, &last);
    }
    static std::string Bom(const std::u16string& text) { return "\xFF\xFE" + Utf16le(text); }

    QuickInsert qi{};
    HMENU menu = nullptr;
    UINT last = 0;
};

TEST_F(QuickInsertTest, LinesBecomeMenusItemsAndSeparators) {
    struct Case {
        const char* what;
        std::string file;
        std::string menu;
        // The highest command number given out; with no items it is one below the first, 399 for a
        // start at 400.
        UINT last;
        std::string snippets; // the items' texts in file order, date cells as zeros
    };
    const Case cases[] = {
        {"one item", Bom(u"Date|%D.%M.%Y\r\n"), "Date=400", 400, "00.00.0000"},
        {"a submenu of two", Bom(u"Tags\r\n\tBold|<b>%!</b>\r\n\tItalic|<i>%!</i>\r\nEnd|e\r\n"),
         "Tags{Bold=400,Italic=401},End=402", 402, "<b></b>,<i></i>,e"},
        {"separators at every depth take no number",
         Bom(u"A|a\r\n%SEPARATOR%\r\nSub\r\n\tB|b\r\n\t%SEPARATOR% tail\r\n\tC|c\r\n"),
         "A=400,-,Sub{B=401,-,C=402}", 402, "a,b,c"},
        {"an empty line ends the menu", Bom(u"A|a\r\n\r\nB|b\r\n"), "A=400", 400, "a"},
        {"a line of tabs ends only its submenu", Bom(u"S\r\n\tA|a\r\n\t\r\nB|b\r\n"),
         "S{A=400},B=401", 401, "a,b"},
        {"spaces do not count towards the depth", Bom(u"S\r\n    A|a\r\n"), "S{},A=400", 400, "a"},
        {"a bare line feed loses only itself", Bom(u"Ab|xy\nCd|zw\n"), "Ab=400,Cd=401", 401,
         "xy,zw"},
        {"no line end at the end", Bom(u"Ab|xy"), "Ab=400", 400, "xy"},
        {"without a byte-order mark nothing is skipped", Utf16le(u"Ab|x\r\n"), "Ab=400", 400, "x"},
        {"UTF-8, the way editors here write it", "\xEF\xBB\xBF\xD0\x94\xD0\xB0|x\nB|y\n",
         "?"
         "?=400,B=401",
         401, "x,y"},
        {"the first bar divides", Bom(u"A|b|c\r\n"), "A=400", 400, "b|c"},
        {"no items", Bom(u"\r\n"), "", 399, ""},
        {"an empty file", "", "", 399, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Build(c.file), 0);
        EXPECT_EQ(Dump(menu), c.menu);
        EXPECT_EQ(last, c.last);
        std::string snippets;
        // The items are linked in file order, straight through the submenus, so the snippets can
        // be gathered without walking the menu.
        for (const QuickInsertItem* item = qi.first; item; item = item->next)
            snippets += (snippets.empty() ? "" : ",") + Narrow(item->text);
        EXPECT_EQ(snippets, c.snippets);
    }

    // A line longer than the pieces it is read in is taken whole.
    const std::u16string caption(700, u'x');
    // The line is 700 + 1 + 2000 characters and its line end.
    ASSERT_EQ(Build(Bom(caption + u"|" + std::u16string(2000, u'y') + u"\r\n")), 0);
    // 599 is the limit of the buffer in Dump, not a limit on the caption.
    EXPECT_EQ(Dump(menu), std::string(599, 'x') + "=400");
    // ExpandSnippet finds the item by its command number; all 2000 characters have to be there.
    EXPECT_EQ(std::u16string(ExpandSnippet(&qi, 400)->text), std::u16string(2000, u'y'));
}

TEST_F(QuickInsertTest, SnippetsExpandTheirEscapes) {
    struct Case {
        std::u16string snippet;
        std::u16string text; // cells shown as zeros
        // Caret steps from the end of the text back to the mark, with a line end counted as one
        // step.
        int caretBack;
        bool mark;
        std::vector<int> slots; // position * 10 + kind
    };
    // In the date case the year takes four cells, so the hour starts at position 11 and its slot
    // reads 11 * 10 + 6 = 116. After the mark in a%Lb%!c%Ld come c, a line end and d: four
    // characters but three steps back. Of two marks the last one counts, and unknown escapes
    // vanish.
    const Case cases[] = {
        {u"plain", u"plain", 0, false, {}},
        {u"100%% %L%", u"100% \r\n", 0, false, {}},
        {u"%D.%M.%Y %h:%m:%s", u"00.00.0000 00:00:00", 0, false, {1, 32, 63, 116, 145, 174}},
        {u"a%Lb%!c%Ld", u"a\r\nbc\r\nd", 3, true, {}},
        {u"%!x%!y", u"xy", 1, true, {}},
        {u"%q%Z", u"", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.snippet));
        QuickInsertItem* item = ParseSnippet(c.snippet.data(), c.snippet.size());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(std::u16string(item->text), c.text);
        EXPECT_EQ(item->caretBack, c.caretBack);
        EXPECT_EQ(item->hasCaretMark != 0, c.mark);
        std::vector<int> slots;
        // Packs each slot into one number, so that a whole list compares in a single check.
        for (int i = 0; i < item->slotCount; ++i)
            slots.push_back(item->slots[i].position * 10 + item->slots[i].kind);
        EXPECT_EQ(slots, c.slots);
        // Wraps the lone item in a list of one, so that FreeQuickInsert can release it.
        QuickInsert one{item, item, 0, false};
        FreeQuickInsert(&one);
    }
}

TEST_F(QuickInsertTest, InsertingFillsTheDateAndWrapsTheSelectionAtTheMark) {
    // From 16.12.2026 10:00:00 to 05.01.2027 09:07:03: every cell needs its leading zero.
    // The editor's caret blinks on a timer, which the clock would run at every step.
    DestroyEditor();
    // 19 days and 23 hours lead from 16 December 10:00 to 5 January 09:00; 7 minutes and 3 seconds
    // follow. Day, month, hour, minute and second all end up below ten.
    device::AdvanceClock((((19 * 24 + 23) * 60 + 7) * 60 + 3) * 1000ull);
    CreateEditor(DefaultWidth, DefaultHeight);
    // The items get 400, 401 and 402; the line that opens the submenu takes no number.
    ASSERT_EQ(Build(Bom(u"D|%D.%M.%Y %h:%m:%s\r\nTags\r\n\tB|<b>%!</b>\r\nL|a%Lb%!c%Ld\r\n")), 0);

    SetText(u"");
    RunQuickInsert(&qi, editor, 400);
    EXPECT_EQ(Text(), u"05.01.2027 09:07:03");

    SetText(u"one word here");
    PutCaret(0, 4);
    // This step and the three in the loop select the four letters of "word".
    KeyWith(VK_SHIFT, VK_RIGHT);
    for (int i = 0; i < 3; ++i)
        KeyWith(VK_SHIFT, VK_RIGHT);
    // The selected text is kept and ends up where the mark stands, between the two tags.
    RunQuickInsert(&qi, editor, 401);
    EXPECT_EQ(Text(), u"one <b>word</b> here");

    SetText(u"");
    RunQuickInsert(&qi, editor, 401);
    EXPECT_EQ(Text(), u"<b></b>");
    // With nothing selected the caret itself goes to the mark, behind the three characters of the
    // opening tag.
    EXPECT_EQ(Caret().offset, 3u);

    SetText(u"");
    RunQuickInsert(&qi, editor, 402);
    EXPECT_EQ(Text(), u"a\r\nbc\r\nd");
    DocumentPosition pos{};
    Send(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&pos), 0);
    // Three steps back from the end pass d, the line end and c, so the caret stands between b and
    // c on the second line. Counting the line end as two would leave it one character too far
    // right.
    EXPECT_EQ(pos.realLine, 1);
    EXPECT_EQ(pos.realOffset, 1);

    RunQuickInsert(&qi, editor, 999); // not an item: nothing happens
    EXPECT_EQ(Text(), u"a\r\nbc\r\nd");
    EXPECT_EQ(Check(), "");
}

TEST_F(QuickInsertTest, DamagedFilesGiveTheBuildErrorAndLeaveNothing) {
    std::u16string deep;
    // Line i has i tabs, so each S opens a submenu inside the one before it, 40 levels down.
    for (int i = 0; i < 40; ++i)
        deep += std::u16string(i, u'\t') + u"S\r\n";
    std::u16string many;
    // From 0xFFF0 there are 16 numbers left up to 0xFFFF, so the 17th of these 20 items no longer
    // fits into 16 bits.
    for (int i = 0; i < 20; ++i)
        many += u"i|x\r\n";
    // Taken before the first build; the count after the last free has to match it.
    const long blocks = faults::LiveBlocks();
    const std::pair<std::string, UINT> damaged[] = {
        {Bom(u"A|a\r\nB\0|b\r\n"s), 400}, // binary, or the wrong encoding
        {Bom(deep), 400},                 // submenus nested beyond use
        {Bom(many), 0xFFF0},              // more items than there are command numbers
    };
    for (const auto& [bytes, first] : damaged) {
        EXPECT_EQ(Build(bytes, first), ErrQuickInsertMenu);
        // Nothing stays in the menu, although the first file has a good line ahead of the damaged
        // one.
        EXPECT_EQ(GetMenuItemCount(menu), 0);
        EXPECT_EQ(qi.first, nullptr);
    }
    // Memory running short at every step of a build.
    const std::string file = Bom(u"A|%D\r\nS\r\n\tB|b%!\r\n%SEPARATOR%\r\nC|c\r\n");
    // Fails the first allocation, then the second, and so on. No upper limit is needed: the loop
    // ends with the first build that makes fewer than n allocations.
    for (long n = 1;; ++n) {
        faults::FailNth(faults::Point::Alloc, n);
        const int r = Build(file);
        // Asked before Reset, while the counter still belongs to this build.
        const bool hit = faults::Calls(faults::Point::Alloc) >= n;
        faults::Reset();
        // The fault did not strike, so this build ran undisturbed and has to succeed.
        if (!hit) {
            EXPECT_EQ(r, 0);
            break;
        }
        EXPECT_EQ(r, ErrQuickInsertMenu) << n;
        EXPECT_EQ(GetMenuItemCount(menu), 0) << n;
    }
    // The last build of the loop succeeded and still holds its items, which would otherwise count
    // as live blocks.
    FreeQuickInsert(&qi);
    EXPECT_EQ(faults::LiveBlocks(), blocks);

    // Files on disk: missing, too large, a folder.
    const std::string dir = TempDir();
    UINT lastUsed = 0;
    // A menu of its own, shared by all the loads below, so anything a failed load left in it would
    // show in the final Dump.
    HMENU m = CreatePopupMenu();
    EXPECT_EQ(LoadQuickInsert(&qi, m, Widen(dir + "/none.txt").c_str(), 400, &lastUsed),
              ErrQuickInsertFile);
    EXPECT_EQ(LoadQuickInsert(&qi, m, Widen(dir).c_str(), 400, &lastUsed), ErrQuickInsertFile);
    // One byte over 1 MiB. The size is reported as a menu error, while a path that cannot be read
    // as a file gives the file error.
    WriteFile(dir + "/big.txt", std::string((1 << 20) + 1, 'x'));
    EXPECT_EQ(LoadQuickInsert(&qi, m, Widen(dir + "/big.txt").c_str(), 400, &lastUsed),
              ErrQuickInsertMenu);
    WriteFile(dir + "/q.txt", Bom(u"A|a\r\n"));
    EXPECT_EQ(LoadQuickInsert(&qi, m, Widen(dir + "/q.txt").c_str(), 400, &lastUsed), 0);
    EXPECT_EQ(Dump(m), "A=400");
    DestroyMenu(m);
}

} // namespace
} // namespace wf::test
