// Text-measuring throughput: GetTextExtentExPointW over 100 MB (UTF-16) of mixed Latin and
// Cyrillic text in lines of typical length, on DejaVu Sans and on the synthetic mono face.
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Lines lie back to back in one string with no separators, so a line ends where the next one
// starts.
struct Corpus {
    std::u16string text;
    std::vector<std::size_t> lineStarts; // one past the end is text.size()
    // Length in units of the longest line, which sizes the array of extents in MeasureAll.
    int longest = 0;
};

// Lines of 10 to 110 units (60 on average) made of Latin and Cyrillic words, punctuation,
// digits and the odd tab.
const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        const std::u16string words[] = {
            u"the",       u"quick",  u"brown",  u"fox",    u"jumps",    u"over",        u"lazy",
            u"dog",       u"editor", u"window", u"file",   u"Wrenfold", u"message",     u"text",
            u"Съешь",     u"же",     u"ещё",    u"этих",   u"мягких",   u"французских", u"булок",
            u"да",        u"выпей",  u"чаю",    u"Строка", u"Индекс",   u"файл",        u"открыть",
            u"сохранить", u"правка", u"поиск",  u"2026",   u"42",       u"(x)",         u"«цитата»",
            u"—",         u"end.",   u"ok,",    u"\t",
        };
        constexpr std::size_t kBytes = 100u << 20;
        Corpus c;
        // The loop below can overshoot by one line. The spare 256 units hold it, since a line has
        // at most 109 + 1 + 11 = 121 units, so the string is never reallocated.
        c.text.reserve(kBytes / 2 + 256);
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> lineLength(10, 110);
        // Both bounds of this distribution are inclusive, hence the -1 to stay inside the array.
        std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
        while (c.text.size() * 2 < kBytes) {
            const std::size_t start = c.text.size();
            const std::size_t want = static_cast<std::size_t>(lineLength(rng));
            while (c.text.size() - start < want) {
                // The space goes between words only, so it never opens a line, although a tab can.
                if (c.text.size() > start) c.text.push_back(u' ');
                c.text += words[pick(rng)];
            }
            c.lineStarts.push_back(start);
            c.longest = std::max(c.longest, static_cast<int>(c.text.size() - start));
        }
        return c;
    }();
    return corpus;
}

void MeasureAll(benchmark::State& state, const char16_t* face, ce::LONG height) {
    // Fetched before the timed loop, so building the corpus is not measured.
    const Corpus& c = TheCorpus();
    ce::LOGFONTW lf{};
    // A negative height asks for the character height in pixels, and 0 for the face's default
    // height.
    lf.lfHeight = height;
    lf.lfWeight = ce::FW_NORMAL;
    // copy writes no terminator. The structure was zeroed and the last unit is left alone, so the
    // name ends in a null even when cut short.
    std::u16string(face).copy(lf.lfFaceName, ce::LF_FACESIZE - 1);
    ce::HDC dc = ce::CreateCompatibleDC(nullptr);
    ce::HFONT font = ce::CreateFontIndirectW(&lf);
    ce::SelectObject(dc, font);
    std::vector<int> dx(static_cast<std::size_t>(c.longest));
    for (auto _ : state) {
        long long total = 0;
        for (std::size_t i = 0; i < c.lineStarts.size(); ++i) {
            const std::size_t start = c.lineStarts[i];
            const std::size_t end =
                i + 1 < c.lineStarts.size() ? c.lineStarts[i + 1] : c.text.size();
            ce::SIZE size;
            // With a null fit pointer the maximum extent is ignored and each unit of the line gets
            // its cumulative width in dx. That is why dx needs room for the longest line.
            ce::GetTextExtentExPointW(dc, c.text.data() + start, static_cast<int>(end - start), -1,
                                      nullptr, dx.data(), &size);
            total += size.cx;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(c.text.size() * sizeof(char16_t)));
    state.counters["lines"] = static_cast<double>(c.lineStarts.size());
    // A font still selected into a device context cannot be deleted, so a stock font replaces it
    // first.
    ce::SelectObject(dc, ce::GetStockObject(ce::SYSTEM_FONT));
    ce::DeleteObject(font);
    ce::DeleteDC(dc);
}

void BM_ExtentsDejaVuSans13px(benchmark::State& state) {
    MeasureAll(state, u"DejaVu Sans", -13);
}
void BM_ExtentsSyntheticMono(benchmark::State& state) {
    MeasureAll(state, u"WF Test Mono", 0);
}

// One iteration measures the whole corpus, so the minimum time of one second asks for repeats when
// a pass is shorter than that.
BENCHMARK(BM_ExtentsDejaVuSans13px)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExtentsSyntheticMono)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
