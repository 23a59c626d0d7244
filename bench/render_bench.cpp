// Painting and scrolling the editor window: a complete repaint of a full window of wrapped text
// with a selection, a one-row scroll (only the uncovered row is painted), and extending the
// selection by one character (only the changed cells are painted).
#include "editing/navigation.h"
#include "editing/selection.h"
#include "editor/documents.h"
#include "editor/input.h"
#include "platform/device.h"
#include "platform/win.h"
#include "records/editor_state.h"
#include "support/headless_device.h"
#include "text/layout.h"
#include "text/render.h"
#include "text/text_model.h"
#include "text/view.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace wf;

// Creates the editor state with the window and ends it with the window. Size and paint messages go
// straight to the document; the scroll and key messages sent by the benchmarks are offered to
// DispatchInput, and what it does not take gets default handling. Returning -1 from WM_CREATE
// makes the window creation fail.
ce::LRESULT EditorProc(ce::HWND h, ce::UINT msg, ce::WPARAM w, ce::LPARAM l) {
    if (msg == ce::WM_CREATE) return CreateEditorState(h) == 0 ? 0 : -1;
    if (msg == ce::WM_DESTROY) {
        DestroyEditorState();
        return 0;
    }
    // Windows sends some messages before WM_CREATE, when there is no document to work on yet.
    Document* d = editorState.document;
    if (!d) return ce::DefWindowProcW(h, msg, w, l);
    switch (msg) {
    case ce::WM_SIZE:
        HandleSize(d, ce::LOWORD(l), ce::HIWORD(l), CaretMoved);
        return 0;
    case ce::WM_PAINT:
        PaintEditor(d);
        return 0;
    default:
        break;
    }
    if (DispatchInput(msg, w, l)) return 0;
    return ce::DefWindowProcW(h, msg, w, l);
}

// 20,000 lines of words and tabs, wrapped in a 480 x 640 window of the 8 x 16 face (40 rows).
ce::HWND Editor() {
    // The window is built once and shared, so each benchmark starts from the scroll position,
    // caret and selection that the one before it left.
    static ce::HWND editor = [] {
        support::StartDeviceOnce(support::HeadlessProfile(
            (std::filesystem::temp_directory_path() / "wf-render-bench").string()));
        ce::WNDCLASSW wc{};
        wc.style = ce::CS_HREDRAW | ce::CS_VREDRAW | ce::CS_DBLCLKS;
        wc.lpfnWndProc = EditorProc;
        wc.lpszClassName = u"WFRenderBench";
        ce::RegisterClassW(&wc);
        ce::HWND h = ce::CreateWindowExW(0, u"WFRenderBench", u"",
                                         ce::WS_POPUP | ce::WS_VISIBLE | ce::WS_VSCROLL, 0, 0, 480,
                                         640, nullptr, nullptr, nullptr, nullptr);
        std::u16string text;
        // Each line has 79 units and the window is at most 480 / 8 = 60 columns wide, so each one
        // wraps.
        for (int i = 0; i < 20000; ++i)
            text +=
                u"\tword" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                u" a few more words of text on this line, long enough to wrap once or twice\r\n";
        Document* d = editorState.document;
        DisplayLine* first = nullptr;
        RealLine* firstReal = nullptr;
        std::uint32_t n = 0;
        if (BuildLinesFromText(text.c_str(), &first, &firstReal, &n) != ErrNone) std::abort();
        // Only the nodes after the two heads are freed. The heads stay, because
        // editorState.displayHead points to one of them, and the old chains must go before their
        // links are overwritten below.
        FreeDisplayLines(d->displayHead->next);
        FreeRealLines(d->realHead->next);
        d->displayHead->next = first;
        first->prev = d->displayHead;
        d->realHead->next = firstReal;
        // This is the count before wrapping, so wordWrap is set and the layout done after it.
        d->displayLineCount = n;
        d->wordWrap = 1;
        ResetPositions(d); // lays everything out for the window
        SelectAll(h, editorState.displayHead, editorState.selection);
        // Handles the messages and repaints left over from the setup, so that they do not land in
        // the first timed iteration.
        ce::device::PumpUntilIdle();
        return h;
    }();
    return editor;
}

void BM_PaintFullWindow(benchmark::State& state) {
    ce::HWND h = Editor();
    for (auto _ : state) {
        // UpdateWindow paints only if something is invalid, so the whole window is marked first.
        // It then sends WM_PAINT directly, which keeps the painting inside the iteration. FALSE
        // leaves out the background erase.
        ce::InvalidateRect(h, nullptr, ce::FALSE);
        ce::UpdateWindow(h);
    }
    state.counters["rows"] = static_cast<double>(editorState.document->visibleLineCount);
}
BENCHMARK(BM_PaintFullWindow)->Unit(benchmark::kMicrosecond);

void BM_ScrollOneRow(benchmark::State& state) {
    ce::HWND h = Editor();
    const Document* d = editorState.document;
    for (auto _ : state) {
        // At the end of the text a further line down would have nothing to scroll, so the view
        // returns to the top. With 100 rows and 40 visible, that happens at top row 60.
        if (d->top.lineIndex + d->visibleLineCount >= d->displayLineCount)
            ce::SendMessageW(h, ce::WM_VSCROLL, ce::SB_TOP, 0);
        ce::SendMessageW(h, ce::WM_VSCROLL, ce::SB_LINEDOWN, 0);
    }
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMicrosecond);

void BM_ExtendSelectionByOneCharacter(benchmark::State& state) {
    ce::HWND h = Editor();
    ce::SendMessageW(h, ce::WM_VSCROLL, ce::SB_TOP, 0);
    // Shift goes down once and stays down across iterations, so an iteration normally sends a
    // single Right key.
    ce::SendMessageW(h, ce::WM_KEYDOWN, ce::VK_SHIFT, 0);
    const TextPosition* c = editorState.caret;
    for (auto _ : state) {
        // Row 30 lies inside the 40 visible rows, so the caret turns back before the view has to
        // scroll. Shift is released around Page Up and Home so that they move the caret without
        // extending the selection, and is then pressed again to start a new one.
        if (c->at.lineIndex > 30) {
            ce::SendMessageW(h, ce::WM_KEYUP, ce::VK_SHIFT, 0);
            ce::SendMessageW(h, ce::WM_KEYDOWN, ce::VK_PRIOR, 0);
            ce::SendMessageW(h, ce::WM_KEYDOWN, ce::VK_HOME, 0);
            ce::SendMessageW(h, ce::WM_KEYDOWN, ce::VK_SHIFT, 0);
        }
        ce::SendMessageW(h, ce::WM_KEYDOWN, ce::VK_RIGHT, 0);
    }
    // Pairs with the key press before the loop, so the shared window is not left with Shift held.
    ce::SendMessageW(h, ce::WM_KEYUP, ce::VK_SHIFT, 0);
}
BENCHMARK(BM_ExtendSelectionByOneCharacter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
