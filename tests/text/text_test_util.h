// Test documents for the text engine: built from a string, cut into rows by hand, and written
// back as a compact layout string: rows of a RealLine joined by '|', RealLines by '/', hidden
// blanks shown as '~' (space) and '^' (tab).
#pragma once

#include "platform/faults.h"
#include "platform/kernel.h"
#include "records/editor_state.h"
#include "text/invariants.h"
#include "text/text_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wf::test {

inline std::u16string U(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

inline std::string Ascii(const WCHAR* s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        WCHAR c = s[i];
        out += c == HiddenSpace ? '~' : c == HiddenTab ? '^' : static_cast<char>(c);
    }
    return out;
}

// A fresh editor state, with fault injection disarmed.
inline void ResetEditorState() {
    ce::faults::Reset();
    ce::LocalFree(editorState.positionBuffer);
    editorState = EditorState{};
}

// Resets the editor's global state around each test.
class EditorStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetEditorState(); }
    void TearDown() override { ResetEditorState(); }
};

// A Document holding the given text (CR, LF, CR LF end lines), one row per RealLine.
class TestDoc {
public:
    explicit TestDoc(const std::string& text, bool wrap = false) : TestDoc(U(text), wrap) {}
    explicit TestDoc(const std::u16string& t, bool wrap) {
        EXPECT_TRUE(CreateDocumentLines(&d));
        d.wordWrap = wrap ? 1 : 0;
        DisplayLine* first;
        RealLine* firstReal;
        std::uint32_t n = 0;
        EXPECT_EQ(BuildLinesFromText(t.c_str(), &first, &firstReal, &n), ErrNone);
        if (n == 0) return;
        FreeDisplayLines(d.displayHead->next);
        FreeRealLines(d.realHead->next);
        d.displayHead->next = first;
        first->prev = d.displayHead;
        d.realHead->next = firstReal;
        d.displayLineCount = n;
        d.caret.at = d.top = LinePosition{first, 0, 0};
    }
    ~TestDoc() {
        DestroyDocumentLines(&d);
        ce::LocalFree(d.caret.positions);
    }
    TestDoc(const TestDoc&) = delete;
    TestDoc& operator=(const TestDoc&) = delete;

    DisplayLine* Row(std::uint32_t i) const {
        DisplayLine* dl = d.displayHead->next;
        while (i-- && dl)
            dl = dl->next;
        return dl;
    }
    RealLine* Real(std::uint32_t i) const {
        RealLine* r = d.realHead->next;
        while (i-- && r)
            r = r->next;
        return r;
    }
    // Cuts the (only) row of RealLine `real` at the given offsets, as wrapping would, hiding
    // the blanks that start the new rows.
    void Cut(std::uint32_t real, const std::vector<std::uint32_t>& at) {
        DisplayLine* dl = d.displayHead->next;
        for (std::uint32_t k = 0; k < real; ++k) {
            RealLine* r = dl->line;
            while (dl->line == r)
                dl = dl->next;
        }
        DisplayLine* first = dl;
        for (std::uint32_t cut : at) {
            DisplayLine* n = NewDisplayLineAfter(dl);
            n->line = dl->line;
            n->start = cut;
            n->end = dl->end;
            dl->end = cut;
            dl = n;
            ++d.displayLineCount;
        }
        HideLeadingBlanks(first);
    }
    std::string Layout() const {
        std::string out;
        for (DisplayLine* dl = d.displayHead->next; dl; dl = dl->next) {
            if (dl != d.displayHead->next) out += dl->prev->line == dl->line ? "|" : "/";
            out += Ascii(dl->line->text + dl->start, dl->end - dl->start);
        }
        return out;
    }
    // Every row's characters as they are stored, hidden blanks included, '|' between rows.
    std::u16string RawRows() const {
        std::u16string out;
        for (DisplayLine* dl = d.displayHead->next; dl; dl = dl->next)
            out.append(dl->line->text + dl->start, dl->end - dl->start).append(u"|");
        return out;
    }
    std::string Lines() const { return CheckDocumentLines(&d); }

    Document d{};
};

} // namespace wf::test
