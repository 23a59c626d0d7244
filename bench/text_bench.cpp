// The text engine on large documents: building lines from 100 MB of text, measuring every line,
// rewrapping all of it at a narrow width, typing into a heavily wrapped line, and the memory a
// line costs.
#include "platform/device.h"
#include "platform/testfaces.h"
#include "platform/win.h"
#include "records/editor_state.h"
#include "support/headless_device.h"
#include "text/layout.h"
#include "text/line_alloc.h"
#include "text/text_model.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace wf;

constexpr std::size_t HundredMegabytes = 100u * 1024 * 1024;
constexpr std::int32_t NarrowWidth = 120; // 15 characters of the 8-pixel face

// Starts the headless device once, with a window and the synthetic monospaced face (8 pixels a
// character) as the editor font.
void StartDevice() {
    static bool started = false;
    if (started) return;
    started = true;
    support::StartDeviceOnce(support::HeadlessProfile(
        (std::filesystem::temp_directory_path() / "wf-text-bench").string()));
    support::PlainWindowWithMonoFont(u"WFTextBench", 240, 320);
}

// Pseudo-random words of 1 to 10 letters, lines of 0 to 120 characters (about 60 on average),
// CR LF line ends: 100 MB of characters, the same on every run.
const std::u16string& HundredMegabyteText() {
    static std::u16string text = [] {
        std::u16string t;
        t.reserve(HundredMegabytes + 256);
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        while (t.size() < HundredMegabytes) {
            std::size_t lineLength = next() % 121;
            std::size_t start = t.size();
            while (t.size() - start < lineLength) {
                std::size_t word = 1 + next() % 10;
                for (std::size_t k = 0; k < word; ++k)
                    t += static_cast<char16_t>(u'a' + next() % 26);
                t += (next() % 16 == 0) ? u'\t' : u' ';
            }
            t += u"\r\n";
        }
        return t;
    }();
    return text;
}

// A Document-like pair of sentinels around a chain of lines.
struct Lines {
    DisplayLine head{};
    RealLine realHead{};
    std::uint32_t rows = 0;

    explicit Lines(const std::u16string& text) {
        DisplayLine* first;
        RealLine* firstReal;
        std::uint32_t n = 0;
        if (BuildLinesFromText(text.c_str(), &first, &firstReal, &n) != ErrNone) return;
        head.next = first;
        first->prev = &head;
        realHead.next = firstReal;
        rows = n;
    }
    ~Lines() {
        FreeDisplayLines(head.next);
        FreeRealLines(realHead.next);
    }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
};

std::unique_ptr<Lines> shared100MB;

Lines& Document100MB() {
    if (!shared100MB) shared100MB = std::make_unique<Lines>(HundredMegabyteText());
    return *shared100MB;
}

void DropDocument100MB() {
    shared100MB.reset();
}

// Resident memory of the process in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// The memory figures come first, while the heap has not yet held and freed a 100 MB document,
// and what they build stays until the 100 MB benchmarks start, so that the growth of the
// resident size is what the lines really take.
std::vector<std::unique_ptr<Lines>> keptLines;
std::vector<std::u16string> keptTexts;

// What one line of state.range(0) characters costs: its RealLine, its DisplayLine and its
// buffer, allocator and heap overhead included.
void BM_MemoryPerLine(benchmark::State& state) {
    StartDevice();
    DropDocument100MB();
    const std::size_t count = 2'000'000;
    const std::size_t chars = static_cast<std::size_t>(state.range(0));
    std::u16string& text = keptTexts.emplace_back();
    text.reserve(count * (chars + 1));
    for (std::size_t i = 0; i < count; ++i) {
        text.append(chars, u'a');
        text += u'\n';
    }
    for (auto _ : state) {
        LineAllocStats before = GetLineAllocStats();
        std::size_t rssBefore = ResidentBytes();
        auto& lines = keptLines.emplace_back(std::make_unique<Lines>(text));
        LineAllocStats after = GetLineAllocStats();
        std::size_t rssAfter = ResidentBytes();
        double held = static_cast<double>((after.slabBytes + after.largeBytes) -
                                          (before.slabBytes + before.largeBytes));
        state.counters["bytes/line"] = held / lines->rows;
        state.counters["rss/line"] =
            static_cast<double>(rssAfter - rssBefore) / static_cast<double>(lines->rows);
    }
}
BENCHMARK(BM_MemoryPerLine)
    ->Arg(0)
    ->Arg(7)
    ->Arg(8)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// What each further row of a wrapped RealLine costs: one line of 4 million characters cut into
// rows of one character.
void BM_MemoryPerExtraRow(benchmark::State& state) {
    StartDevice();
    DropDocument100MB();
    std::u16string& text = keptTexts.emplace_back(4'000'000, u'a');
    for (auto _ : state) {
        Lines& lines = *keptLines.emplace_back(std::make_unique<Lines>(text));
        // Not a cost of rows.
        if (EnsurePositionBuffer(static_cast<std::uint32_t>(text.size())) != ErrNone) std::abort();
        LineAllocStats before = GetLineAllocStats();
        std::size_t rssBefore = ResidentBytes();
        std::uint32_t rows = RewrapAll(&lines.head, WidthChange::Narrower, 1);
        lines.rows = rows;
        LineAllocStats after = GetLineAllocStats();
        std::size_t rssAfter = ResidentBytes();
        state.counters["bytes/row"] =
            static_cast<double>(after.slabBytes - before.slabBytes) / (rows - 1);
        state.counters["rss/row"] = static_cast<double>(rssAfter - rssBefore) / (rows - 1);
    }
}
BENCHMARK(BM_MemoryPerExtraRow)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildLinesFrom100MB(benchmark::State& state) {
    const std::u16string& text = HundredMegabyteText();
    DropDocument100MB(); // the shared document must not count twice
    keptLines.clear();
    keptTexts.clear();
    for (auto _ : state) {
        Lines lines(text);
        benchmark::DoNotOptimize(lines.rows);
        state.counters["lines"] = lines.rows;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_BuildLinesFrom100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeasureEveryLineOf100MB(benchmark::State& state) {
    StartDevice();
    Lines& lines = Document100MB();
    for (auto _ : state) {
        std::int32_t index;
        benchmark::DoNotOptimize(FindWidestLine(lines.head.next, &index));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(HundredMegabyteText().size()));
}
BENCHMARK(BM_MeasureEveryLineOf100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void RewrapWhole(benchmark::State& state, std::uint8_t wrapType) {
    StartDevice();
    editorState.wrapType = wrapType;
    Lines& lines = Document100MB();
    std::uint32_t rows = 0;
    for (auto _ : state) {
        rows = RewrapAll(&lines.head, WidthChange::Narrower, NarrowWidth);
        state.PauseTiming();
        UnwrapAll(&lines.head);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(HundredMegabyteText().size()));
    editorState.wrapType = WrapByWords;
}

void BM_RewrapByWords100MB(benchmark::State& state) {
    RewrapWhole(state, WrapByWords);
}
BENCHMARK(BM_RewrapByWords100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RewrapByCharacters100MB(benchmark::State& state) {
    RewrapWhole(state, WrapByCharacters);
}
BENCHMARK(BM_RewrapByCharacters100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Widening the window back: every row of the narrowly wrapped 100 MB pulls text up again.
void BM_WidenWrapped100MB(benchmark::State& state) {
    StartDevice();
    Lines& lines = Document100MB();
    std::uint32_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RewrapAll(&lines.head, WidthChange::Narrower, NarrowWidth);
        state.ResumeTiming();
        rows = RewrapAll(&lines.head, WidthChange::Wider, 1000);
    }
    state.counters["rows"] = rows;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(HundredMegabyteText().size()));
    UnwrapAll(&lines.head);
}
BENCHMARK(BM_WidenWrapped100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typing one character into a row in the middle of one RealLine of state.range(0) characters
// wrapped into rows of 15: the insertion, then WrapForward from the row on, as typing does,
// until the overflow has settled. Every other iteration takes the character out again.
void BM_InsertIntoHeavilyWrappedLine(benchmark::State& state) {
    StartDevice();
    DropDocument100MB();
    std::u16string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += u"lorem ipsum dolor ";
    Lines lines(text);
    lines.rows = RewrapAll(&lines.head, WidthChange::Narrower, NarrowWidth);
    DisplayLine* row = lines.head.next;
    for (std::uint32_t k = 0; k < lines.rows / 2; ++k)
        row = row->next;
    std::uint32_t length = RealLineLength(row);
    bool insert = true;
    for (auto _ : state) {
        if (insert) {
            if (InsertChars(row, length, row->start + 1, u"x", 1) != ErrNone) std::abort();
            ++length;
        } else {
            DeleteChars(row, length, row->start + 1, 1);
            --length;
        }
        insert = !insert;
        std::uint32_t count;
        DisplayLine* next = WrapForward(nullptr, row, NarrowWidth, &count);
        benchmark::DoNotOptimize(next);
    }
    state.counters["rows"] = lines.rows;
}
BENCHMARK(BM_InsertIntoHeavilyWrappedLine)
    ->Arg(100'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
