// Code-page conversion and case mapping throughput: what loading and saving a file (one
// conversion per line) and a case-insensitive search cost per byte of text.
#include "platform/win.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace ce;

// 8 MiB of UTF-16 text in lines of 10 to 110 units, two thirds Cyrillic words.
const std::vector<std::u16string>& Lines() {
    // The text is built on the first call and then shared by the benchmarks, so they convert the
    // same lines and later calls only return a reference.
    static const std::vector<std::u16string> lines = [] {
        const std::u16string words[] = {u"the",    u"quick",   u"file",      u"Wrenfold",
                                        u"42",     u"end.",    u"Съешь",     u"же",
                                        u"ещё",    u"этих",    u"мягких",    u"булок",
                                        u"Строка", u"открыть", u"сохранить", u"«поиск»"};
        std::vector<std::u16string> out;
        // The fixed seed and plain remainders give the same text on every run; a standard
        // distribution could differ between libraries.
        std::mt19937 rng(7);
        std::size_t units = 0;
        // 4u << 20 is 4,194,304 units of two bytes each, which makes the 8 MiB; the last line may
        // run a little past it.
        while (units < (4u << 20)) {
            std::u16string line;
            // The target is 10 to 109 units, and a line ends with the first word that reaches it.
            // At 108 units with a target of 109, a space and a nine-letter word still go in,
            // giving 118.
            const std::size_t want = 10 + rng() % 100;
            while (line.size() < want) {
                if (!line.empty()) line += u' ';
                line += words[rng() % std::size(words)];
            }
            units += line.size();
            out.push_back(std::move(line));
        }
        return out;
    }();
    return lines;
}

std::vector<std::string> Encoded(UINT cp) {
    std::vector<std::string> out;
    for (const auto& l : Lines()) {
        // A length of -1 makes the call count the terminating null as well, so "42" in code page
        // 1251 needs n = 3. The null stays inside the string, and Decode relies on it to find the
        // end.
        const int n = WideCharToMultiByte(cp, 0, l.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(cp, 0, l.c_str(), -1, s.data(), n, nullptr, nullptr);
        out.push_back(std::move(s));
    }
    return out;
}

void Decode(benchmark::State& state, UINT cp) {
    const auto lines = Encoded(cp);
    std::vector<WCHAR> buf(4096);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& l : lines) {
            benchmark::DoNotOptimize(
                MultiByteToWideChar(cp, 0, l.data(), -1, buf.data(), static_cast<int>(buf.size())));
            // Counts encoded bytes, null included. A Cyrillic letter is one byte in 1251 and two
            // in UTF-8, so equal rates do not mean equal characters per second.
            bytes += l.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void Encode(benchmark::State& state, UINT cp) {
    std::vector<char> buf(8192);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& l : Lines()) {
            benchmark::DoNotOptimize(WideCharToMultiByte(
                cp, 0, l.c_str(), -1, buf.data(), static_cast<int>(buf.size()), nullptr, nullptr));
            // Counts the UTF-16 input, with one unit added for the null that -1 includes, whereas
            // Decode counts encoded bytes.
            bytes += (l.size() + 1) * 2;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_DecodeCp1251(benchmark::State& s) {
    Decode(s, 1251);
}
void BM_DecodeUtf8(benchmark::State& s) {
    Decode(s, CP_UTF8);
}
void BM_EncodeCp1251(benchmark::State& s) {
    Encode(s, 1251);
}
void BM_EncodeUtf8(benchmark::State& s) {
    Encode(s, CP_UTF8);
}

// What a case-insensitive search does to every character of the text.
void BM_CaseFoldCompare(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& l : Lines()) {
            int hits = 0;
            for (WCHAR c : l)
                hits += towupper(c) == u'Ё';
            // Using the count keeps the compiler from dropping the loop that produces it.
            benchmark::DoNotOptimize(hits);
            // No unit is added here, because the range loop stops before the terminating null.
            bytes += l.size() * 2;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_DecodeCp1251)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeCp1251)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseFoldCompare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
