// The Document checker must notice each kind of damage the editing code could do.
#include "text_device_test.h"

#include <functional>

namespace wf::test {
namespace {

class InvariantsTest : public TextDeviceTest {};

// Each case builds a fresh document, proves it passes Check, applies one kind of damage and looks
// for that damage's words in the new report.
TEST_F(InvariantsTest, EveryKindOfDamageIsReported) {
    struct Case {
        const char* name;
        bool wrap;
        std::function<void(TestDoc&)> damage;
        const char* mentions;
    } cases[] = {
        {"row count", true, [](TestDoc& t) { ++t.d.displayLineCount; }, "displayLineCount"},
        {"row gap", true, [](TestDoc& t) { ++t.Row(3)->start; }, "invariant 3"},
        {"first row start", true, [](TestDoc& t) { t.Row(4)->start = 1; }, "invariant 3"},
        {"missing terminator", true, [](TestDoc& t) { --t.Row(3)->end; }, "no 0"},
        {"line break in text", false, [](TestDoc& t) { t.Real(1)->text[0] = u'\n'; }, "holds a LF"},
        {"wrap off with continuation rows", true, [](TestDoc& t) { t.d.wordWrap = 0; },
         "invariant 4"},
        {"hidden blank mid-row", false, [](TestDoc& t) { t.Real(0)->text[1] = HiddenSpace; },
         "invariant 5"},
        {"hidden blank while off", true, [](TestDoc&) { editorState.hideSpaceSymbols = 0; },
         "invariant 5"},
        {"broken prev link", true, [](TestDoc& t) { t.Row(2)->prev = t.Row(0); }, "prev"},
        {"RealLine order", false, [](TestDoc& t) { std::swap(t.Row(1)->line, t.Row(2)->line); },
         "invariant 2"},
        {"caret index", true, [](TestDoc& t) { ++t.d.caret.at.lineIndex; }, "caret lineIndex"},
        {"caret real index", true, [](TestDoc& t) { t.d.caret.at.realLineIndex = 0; },
         "realLineIndex"},
        {"caret offset", true, [](TestDoc& t) { t.d.caret.offset = 0; }, "caret offset"},
        {"top index", true, [](TestDoc& t) { t.d.top.lineIndex = 3; }, "top lineIndex"},
        {"selection end", true,
         [](TestDoc& t) {
             // Both ends begin as copies of the caret's position, whose row index is 2, so setting
             // only the extent's index to 0 makes that end disagree with its row.
             t.d.selection = Selection{t.d.caret.at, t.d.caret.at, 7, 8, 1};
             t.d.selection.extent.lineIndex = 0;
         },
         "selection extent"},
        {"stale caret positions", true,
         [](TestDoc& t) {
             // Inserting a tab at offset 7 makes the 14 characters of "please wrap me" 15.
             ASSERT_EQ(InsertChars(t.d.caret.at.line, 14, 7, u"\t", 1), ErrNone);
             // The stored length is brought up to 15 so that the caret's positions are the stale
             // part left to report.
             t.d.caret.realLineLength = 15;
         },
         "caret positions"},
        {"stale realLineLength", true, [](TestDoc& t) { ++t.d.caret.realLineLength; },
         "realLineLength"},
        {"widest line too small", false, [](TestDoc& t) { t.d.widestWidth = 8; }, "widestWidth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One case sets this global to 0, so it must be set again before each layout.
        editorState.hideSpaceSymbols = 1;
        TestDoc doc("a b\nplease wrap me\nend", c.wrap);
        Show(doc, 48, 160);
        DisplayLine* caretRow = doc.Row(c.wrap ? 2 : 1);
        // When wrapped, row 2 belongs to RealLine 1, so the two indexes differ and a mix-up would
        // show. Unwrapped, both are 1.
        doc.d.caret.at = LinePosition{caretRow, c.wrap ? 2u : 1u, 1};
        // In the wrapped layout the row starts at 6, which puts the caret at 7; the case that sets
        // the offset to 0 thus moves it out of the row.
        doc.d.caret.offset = caretRow->start + 1;
        UpdateCaretX(&doc.d, &doc.d.caret);
        // Without a clean report here, a later match could come from the setup instead of the
        // damage.
        ASSERT_EQ(Check(doc), "") << doc.Layout();
        if (c.wrap) {
            // At 8 pixels a character, 48 pixels hold six: "please" fills its row and the blank
            // after it begins the next one as a hidden blank.
            ASSERT_EQ(doc.Layout(), "a b/please|~wrap |me/end");
        }
        c.damage(doc);
        std::string found = Check(doc);
        // A substring is enough, since one damage may break several rules.
        EXPECT_NE(found.find(c.mentions), std::string::npos) << found;
        // Undo what would break freeing the document.
        if (std::string(c.name) == "broken prev link") doc.Row(0)->next->next->prev = doc.Row(1);
    }
}

} // namespace
} // namespace wf::test
