// The editing operations on large text: pasting and deleting a 10 MB block of 170,000 lines,
// undoing and redoing that deletion, and typing and erasing at the start of a long wrapped line.
#include "editing/clipboard.h"
#include "editing/navigation.h"
#include "editing/typing.h"
#include "editing/undo_redo.h"
#include "platform/device.h"
#include "platform/testfaces.h"
#include "platform/win.h"
#include "records/editor_state.h"
#include "support/headless_device.h"
#include "text/layout.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace wf;

// An edit of the benchmark that fails would leave the figures meaningless.
void Must(ErrorCode e) {
    if (e != ErrNone) std::abort();
}

constexpr std::size_t TenMegabytes = 10u * 1024 * 1024;

void StartDevice() {
    static bool started = false;
    if (started) return;
    started = true;
    support::StartDeviceOnce(support::HeadlessProfile(
        (std::filesystem::temp_directory_path() / "wf-editing-bench").string()));
    support::PlainWindowWithMonoFont(u"WFEditingBench", 240, 320);
}

// Words of 1 to 10 letters in lines of up to 120 characters, CR LF between lines.
std::u16string Text(std::size_t size) {
    std::u16string t;
    t.reserve(size + 256);
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    while (t.size() < size) {
        std::size_t lineLength = next() % 121;
        std::size_t start = t.size();
        while (t.size() - start < lineLength) {
            for (std::size_t k = 1 + next() % 10; k > 0; --k)
                t += static_cast<char16_t>(u'a' + next() % 26);
            t += u' ';
        }
        t += u"\r\n";
    }
    return t;
}

// The current Document of the editor state, shown in a 240 x 320 window.
class Doc {
public:
    Doc(const std::u16string& text, bool wrap) {
        StartDevice();
        CreateDocumentLines(&d);
        InitHistory(&d.undo);
        d.wordWrap = wrap ? 1 : 0;
        editorState.document = &d;
        editorState.caret = &d.caret;
        editorState.selection = &d.selection;
        editorState.top = &d.top;
        editorState.displayHead = d.displayHead;
        editorState.realHead = d.realHead;
        editorState.undo = &d.undo;
        Must(InsertTextAtCaret(&d, &d.caret, &d.top, text.c_str()));
        ClearHistory(&d.undo);
        d.caret.at = d.top = LinePosition{d.displayHead->next, 0, 0};
        d.caret.offset = 0;
        d.clientWidth = 241; // one more than the real width: the size handler wraps everything
        d.clientHeight = 320;
        HandleSize(&d, 240, 320, CaretMoved);
    }
    ~Doc() {
        DestroyHistory(&d.undo);
        DestroyDocumentLines(&d);
        ce::LocalFree(d.caret.positions);
        editorState.document = nullptr;
        editorState.undo = nullptr;
    }
    Document d{};
};

void BM_PasteTenMegabytesOfLines(benchmark::State& state) {
    const std::u16string block = Text(TenMegabytes);
    for (auto _ : state) {
        state.PauseTiming();
        {
            Doc doc(u"first line\r\nsecond line", state.range(0) != 0);
            doc.d.caret.offset = 5;
            state.ResumeTiming();
            Must(InsertTextAtCaret(&doc.d, &doc.d.caret, &doc.d.top, block.c_str()));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size() * 2));
}
BENCHMARK(BM_PasteTenMegabytesOfLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Selects everything but the first and last characters, deletes it, undoes and redoes that.
void BM_DeleteUndoRedoTenMegabytes(benchmark::State& state) {
    const std::u16string text = Text(TenMegabytes);
    for (auto _ : state) {
        state.PauseTiming();
        {
            Doc doc(text, state.range(0) != 0);
            Document& d = doc.d;
            DisplayLine* last = d.displayHead->next;
            std::uint32_t rows = 0, lines = 0;
            for (; last->next; last = last->next, ++rows)
                if (!IsContinuation(last->next)) ++lines;
            d.selection.anchor = LinePosition{d.displayHead->next, 0, 0};
            d.selection.anchorOffset = 1;
            d.selection.extent = LinePosition{last, rows, lines};
            d.selection.extentOffset = last->end > last->start ? last->end - 1 : last->end;
            d.selection.active = 1;
            state.ResumeTiming();
            Must(DeleteSelection(&d, &d.caret, &d.selection, &d.top));
            Undo(&d, &d.caret, &d.top, &d.selection, d.displayHead);
            Redo(&d, &d.caret, &d.top, &d.selection, d.displayHead);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteUndoRedoTenMegabytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 100,000-character line wrapped into about 3,400 rows: typing at its start re-breaks the
// rows after the caret's; erasing offers the freed room to the rows after it.
void BM_TypeAndEraseAtTheStartOfAWrappedLine(benchmark::State& state) {
    std::u16string line;
    for (int k = 0; line.size() < 100000; ++k)
        line += (k % 7 == 6) ? u' ' : static_cast<char16_t>(u'a' + k % 26);
    Doc doc(line, true);
    Document& d = doc.d;
    for (auto _ : state) {
        Must(InsertCharAtCaret(&d, &d.caret, &d.top, u'x'));
        Must(BackspaceAtCaret(&d, &d.caret, &d.top));
    }
}
BENCHMARK(BM_TypeAndEraseAtTheStartOfAWrappedLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
