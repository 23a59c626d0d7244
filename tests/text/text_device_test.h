// A headless device with a window that stands in for the editor window and a synthetic
// monospaced font whose widths the test chooses, so that pixel figures are exact.
#pragma once

#include "platform/testfaces.h"
#include "support/device_fixture.h"
#include "text/layout.h"
#include "text/view.h"
#include "text_test_util.h"

namespace wf::test {

class TextDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ResetEditorState();
        window = CreateProbe(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, {0, 0, 240, 320});
        editorState.window = window;
        UseMono({});
    }
    void TearDown() override {
        ResetEditorState();
        if (font) ce::DeleteObject(font);
        ce::testfaces::ResetFaces();
        DeviceTest::TearDown();
    }
    // Makes the editor font a monospaced face with these metrics; tab width follows tabSize.
    void UseMono(const ce::testfaces::MonoMetrics& m, int tabSize = 2) {
        ASSERT_TRUE(ce::testfaces::RegisterMonoFace(ce::testfaces::kMonoFace, m));
        SelectFace(ce::testfaces::kMonoFace);
        editorState.tabSize = tabSize;
        editorState.lineHeight = m.height;
        editorState.averageCharWidth = m.charWidth;
        editorState.spaceWidth = static_cast<std::uint16_t>(m.spaceWidth);
        editorState.tabWidth = static_cast<std::uint16_t>(m.spaceWidth * tabSize);
    }
    // Makes the editor font the proportional test face (a space 4 wide, a tab two spaces).
    void UseSans() {
        SelectFace(ce::testfaces::kSansFace);
        editorState.tabSize = 2;
        editorState.lineHeight = 16;
        editorState.averageCharWidth = 7;
        editorState.spaceWidth = 4;
        editorState.tabWidth = 8;
    }
    // Makes a font of the named face the editor font.
    void SelectFace(const std::u16string& face) {
        ce::LOGFONTW lf{};
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        ce::HFONT made = ce::CreateFontIndirectW(&lf);
        ASSERT_NE(made, nullptr);
        if (font) ce::DeleteObject(font);
        font = made;
        editorState.font = font;
    }
    // Lays a test document out for a client area of width x height, as the editor does when
    // a Document is shown: view fields, wrap, caret measured.
    void Show(TestDoc& doc, int width, int height) {
        // A stored width one larger makes the size handler wrap every row.
        doc.d.clientWidth = width + 1;
        doc.d.clientHeight = height;
        if (!doc.d.wordWrap) doc.d.widestWidth = FindWidestLine(doc.Row(0), &doc.d.widestIndex);
        HandleSize(&doc.d, width, height, nullptr);
    }
    std::string Check(const TestDoc& doc) { return CheckDocument(&doc.d); }
    ce::SCROLLINFO Bar(int bar) {
        ce::SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = ce::SIF_ALL;
        ce::GetScrollInfo(window, bar, &si);
        return si;
    }

    ce::HWND window = nullptr;
    ce::HFONT font = nullptr;
};

} // namespace wf::test
