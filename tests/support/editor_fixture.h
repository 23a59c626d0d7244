// An editor window on the headless device, for tests that drive the editor as a user does:
// keys, characters and the stylus through the device, editor messages through Send.
//
// Shared by the editing and editor tests (navigation, selection, rendering, documents, input,
// typing, clipboard, undo, smart input, files, search, the EDM protocol). The window is the real
// editor window of class "WrenfoldEditor" (editor/editor_api.h), registered and created as the
// shell does it.
//
//   class MyTest : public wf::test::EditorTest {};
//   TEST_F(MyTest, X) {
//       SetText(u"hello\r\nworld");          // as if a file was loaded
//       Key(VK_END);                          // device input reaches the editor (it has focus)
//       EXPECT_EQ(Caret().offset, 5u);
//       EXPECT_EQ(Check(), "");              // the Document's invariants
//   }
//
// The editor is a child window at the top left of a full-screen parent, so client, window and
// screen coordinates of the editor are the same. Its font is the synthetic monospaced face
// (8 x 16 pixels unless SetFont says otherwise); colours and sizes as the editor's defaults.
#pragma once

#include "platform/testfaces.h"
#include "records/editor_state.h"
#include "records/edm.h"
#include "support/device_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace wf::test {

class EditorTest : public DeviceTest {
public:
    // The editor window's size (scroll bars included) made by SetUp.
    static constexpr int DefaultWidth = 240;
    static constexpr int DefaultHeight = 320;

    void SetUp() override;
    void TearDown() override;

    // Destroys the editor and makes a new one of this window size (all Documents are lost).
    void CreateEditor(int width, int height);
    void DestroyEditor();
    // Moves or resizes the editor window (the Documents stay).
    void ResizeEditor(int width, int height);

    ce::LRESULT Send(ce::UINT msg, ce::WPARAM wParam = 0, ce::LPARAM lParam = 0);
    // Puts the caret at `offset` of RealLine `realLine` as go-to-line does (EDM_SET_POSITION);
    // with Shift held this extends the Selection.
    void PutCaret(int realLine, int offset);

    // The current Document and its parts.
    Document* Doc() const;
    TextPosition& Caret() const;
    Selection& Sel() const;
    LinePosition& Top() const;

    // Replaces the current Document's text as loading a file does: CR, LF, CR LF and LF CR end
    // lines; caret and view at the start, history empty, laid out for the window.
    void SetText(const std::u16string& text);
    // The text as a user would copy it: RealLines joined with "\r\n", hidden blanks restored.
    std::u16string Text() const;
    // The rows: those of one RealLine joined by '|', RealLines by '/', hidden blanks shown as
    // '~' (space) and '^' (tab); characters outside ASCII as '?'.
    std::string Layout() const;
    // Empty when every invariant of the current Document holds (lists, positions, caret
    // measures, Selection), else what is broken.
    std::string Check() const;
    // The pixels of the current Document's client area as shown, row by row.
    std::vector<std::uint32_t> ClientPixels() const;

    // Makes the editor font a synthetic monospaced face with these metrics (through
    // EDM_SET_VIEW_SETTINGS, so the layout follows).
    void SetFont(const ce::testfaces::MonoMetrics& metrics);
    // EDM_SET_VIEW_SETTINGS with the given mask; the other fields of `settings` are ignored.
    void SetView(ViewSettings settings, ce::UINT mask);
    void SetWordWrap(bool on);
    // The word delimiters for word selection (EDM_SET_BREAK_SYMBOLS appends to them).
    void SetBreakSymbols(const std::u16string& symbols);

    // Client (= screen) point of the left edge of the character at `offset` on visible row
    // `row` (counted from the top of the view), vertically in the middle of the row.
    ce::POINT PointAt(std::uint32_t row, std::uint32_t offset) const;

    // The stylus as separate steps. A stylus-down that is not followed at once by a release or
    // by a move of more than 5 pixels is a tap-and-hold: StylusDown only queues, and the next
    // StylusMove or StylusUp delivers it together with itself.
    void StylusDown(ce::POINT p);
    void StylusMove(ce::POINT p);
    void StylusUp(ce::POINT p);
    // A drag in `steps` moves, delivered at once (DeviceTest's Drag delivers the stylus-down
    // alone, which the editor takes for a tap-and-hold).
    void Drag(ce::POINT from, ce::POINT to, int steps = 4);
    // A completed tap-and-hold at p; `menuKeys` are pressed in the context menu it opens (a
    // menu left open waits for input for ever).
    void TapAndHold(ce::POINT p, std::initializer_list<ce::UINT> menuKeys);

    // The texts of the message boxes the editor has shown itself (each answered with OK).
    std::vector<std::u16string> messageBoxes;

    ce::HWND editor = nullptr;
    ce::HWND parent = nullptr;

protected:
    ce::HFONT font_ = nullptr;
};

} // namespace wf::test
