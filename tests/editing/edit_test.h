// The editor test window with what the tests of typing, block editing, undo and smart input
// share: a client area a given number of characters wide, the undo ring, and the clipboard.
#pragma once

#include "platform/faults.h"
#include "platform/kernel.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace wf::test {

class EditTest : public EditorTest {
protected:
    static constexpr int CharWidth = 8; // the fixture's monospaced face
    static constexpr int RowHeight = 16;

    void TearDown() override {
        ce::faults::Reset();
        EditorTest::TearDown();
    }

    // An editor whose client area holds `columns` characters per row and `rows` rows while
    // the text needs no scroll bar (a vertical one takes its width from the rows).
    void UseColumns(int columns, int rows = 8) {
        CreateEditor(columns * CharWidth, rows * RowHeight);
    }
    void Wrapped(int columns, const std::u16string& text) {
        UseColumns(columns);
        SetWordWrap(true);
        SetText(text);
    }

    int CanUndo() { return static_cast<int>(Send(EDM_CAN_UNDO, CurrentIndex())); }
    int CanRedo() { return static_cast<int>(Send(EDM_CAN_REDO, CurrentIndex())); }
    int Undo() { return static_cast<int>(Send(EDM_UNDO)); }
    int Redo() { return static_cast<int>(Send(EDM_REDO)); }
    ce::WPARAM CurrentIndex() { return static_cast<ce::WPARAM>(Send(EDM_GET_CURRENT_DOCUMENT)); }
    // The newest undoable record of the current Document.
    const UndoRecord& Newest() const {
        const UndoHistory& h = Doc()->undo;
        return h.records[(h.current + UndoSlots - 1) % UndoSlots];
    }
    int UndoSteps() {
        int n = 0;
        while (Undo())
            ++n;
        return n;
    }

    // Moves the caret to offset `offset` of RealLine `line` without Shift.
    void CaretTo(std::uint32_t line, std::uint32_t offset) {
        DocumentPosition p{};
        p.realLine = static_cast<std::int32_t>(line);
        p.realOffset = static_cast<std::int32_t>(offset);
        Send(EDM_SET_POSITION, reinterpret_cast<ce::WPARAM>(&p), PositionByRealLine);
    }
    // Selects from (line a, offset ao) to (line b, offset bo) as Shift and the keys would.
    void SelectRange(std::uint32_t a, std::uint32_t ao, std::uint32_t b, std::uint32_t bo) {
        CaretTo(a, ao);
        ce::device::KeyDown(ce::VK_SHIFT);
        Pump();
        CaretTo(b, bo); // extends: Shift is down
        ce::device::KeyUp(ce::VK_SHIFT);
        Pump();
    }

    // The clipboard's Unicode text, or "<none>".
    std::u16string ClipboardText() {
        if (!ce::OpenClipboard(nullptr)) return u"<busy>";
        auto* p = static_cast<const char16_t*>(ce::GetClipboardData(ce::CF_UNICODETEXT));
        std::u16string s = p ? std::u16string(p) : u"<none>";
        ce::CloseClipboard();
        return s;
    }
    void SetClipboardText(const std::u16string& text) {
        ASSERT_TRUE(ce::OpenClipboard(nullptr));
        ce::EmptyClipboard();
        auto* block = static_cast<char16_t*>(
            ce::LocalAlloc(ce::LMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t)));
        std::copy(text.begin(), text.end(), block);
        block[text.size()] = 0;
        ce::SetClipboardData(ce::CF_UNICODETEXT, block);
        ce::CloseClipboard();
    }
};

} // namespace wf::test
