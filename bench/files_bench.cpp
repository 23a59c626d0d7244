// Loading and saving a 64 MB file in each encoding, and find and replace over it: the rates a
// user waits on when opening, saving or replacing in a big file.
#include "editor/editor_api.h"
#include "editor/files.h"
#include "platform/device.h"
#include "platform/win.h"
#include "records/editor_state.h"
#include "support/headless_device.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace wf;
namespace fs = std::filesystem;

constexpr std::size_t FileBytes = 64u * 1024 * 1024;

fs::path Folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "wf-files-bench";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The real editor window on a headless device, once.
void StartEditor() {
    static bool started = false;
    if (started) return;
    started = true;
    support::StartDeviceOnce(support::HeadlessProfile(Folder().string()));
    if (RegisterEditorClass(nullptr, ce::RGB(0xFF, 0xFF, 0xFF)) != ErrNone) std::abort();
    ce::HWND parent = ce::CreateWindowExW(0, u"STATIC", u"", ce::WS_POPUP | ce::WS_VISIBLE, 0, 0,
                                          240, 320, nullptr, nullptr, nullptr, nullptr);
    if (!CreateEditorWindow(nullptr, parent, 0, 0, 240, 320)) std::abort();
}

// Latin and Cyrillic words of 1 to 10 letters, lines of up to 120 characters, CR LF line
// ends, in the given encoding; the same bytes on every run.
std::u16string Text() {
    std::u16string t;
    t.reserve(FileBytes / 2 + 256);
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    std::size_t line = 0;
    while (t.size() < FileBytes / 2) {
        const std::size_t word = 1 + next() % 10;
        const bool cyrillic = next() % 3 == 0;
        for (std::size_t i = 0; i < word; ++i)
            t += cyrillic ? static_cast<char16_t>(u'а' + next() % 32)
                          : static_cast<char16_t>(u'a' + next() % 26);
        line += word + 1;
        if (line > 60 + next() % 60) {
            t += u"\r\n";
            line = 0;
        } else {
            t += u' ';
        }
    }
    return t;
}

std::string Encode(const std::u16string& t, std::int32_t encoding) {
    std::string bytes(MaxEncodedBytes(static_cast<std::uint32_t>(t.size())), '\0');
    bytes.resize(
        EncodeText(t.data(), static_cast<std::uint32_t>(t.size()), encoding, bytes.data()));
    return bytes;
}

std::u16string FileFor(std::int32_t encoding) {
    const fs::path path = Folder() / ("in" + std::to_string(encoding) + ".txt");
    if (!fs::exists(path)) {
        const char* marks[] = {"", "", "\xEF\xBB\xBF", "\xFF\xFE"};
        std::ofstream(path, std::ios::binary) << marks[encoding] << Encode(Text(), encoding);
    }
    return path.u16string();
}

void Load(benchmark::State& state) {
    StartEditor();
    const auto encoding = static_cast<std::int32_t>(state.range(0));
    const std::u16string path = FileFor(encoding);
    for (auto _ : state) {
        if (LoadFile(editorState.document, path.c_str(), encoding) != ErrNone)
            state.SkipWithError("load");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
    state.counters["lines"] = editorState.document->displayLineCount;
}
BENCHMARK(Load)
    ->Arg(EncodingAnsi)
    ->Arg(EncodingUtf8)
    ->Arg(EncodingUtf16)
    ->Unit(benchmark::kMillisecond);

// Opening with automatic encoding and UTF-8 detection on, as the desktop program does: the
// text above as UTF-8 without a mark (1; lines read as UTF-8 from the first Cyrillic one) and
// in the ANSI code page (0; its first Cyrillic line is no UTF-8, so the rest reads as ANSI).
void LoadDetected(benchmark::State& state) {
    StartEditor();
    const bool utf8 = state.range(0) == 1;
    const fs::path unmarked = Folder() / "in-unmarked.txt";
    if (utf8 && !fs::exists(unmarked))
        std::ofstream(unmarked, std::ios::binary) << Encode(Text(), EncodingUtf8);
    const std::u16string path = utf8 ? unmarked.u16string() : FileFor(EncodingAnsi);
    editorState.fileOptions = FileDetectUtf8;
    for (auto _ : state) {
        if (LoadFile(editorState.document, path.c_str(), EncodingAuto) != ErrNone)
            state.SkipWithError("load");
    }
    editorState.fileOptions = 0;
    if (editorState.document->encoding != (utf8 ? EncodingUtf8 : EncodingAnsi))
        state.SkipWithError("detected otherwise");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(LoadDetected)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state) {
    StartEditor();
    const auto encoding = static_cast<std::int32_t>(state.range(0));
    if (LoadFile(editorState.document, FileFor(encoding).c_str(), encoding) != ErrNone)
        state.SkipWithError("load"); // the loop below then does not run
    const std::u16string out = (Folder() / "out.txt").u16string();
    for (auto _ : state) {
        if (SaveFile(editorState.document, out.c_str(), encoding, true) != 0)
            state.SkipWithError("save");
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * fs::file_size(Folder() / "out.txt")));
}
BENCHMARK(Save)
    ->Arg(EncodingAnsi)
    ->Arg(EncodingUtf8)
    ->Arg(EncodingUtf16)
    ->Unit(benchmark::kMillisecond);

// Replace all of a two-letter text, with and without match case, then undo it.
void ReplaceAllAndUndo(benchmark::State& state) {
    StartEditor();
    if (LoadFile(editorState.document, FileFor(EncodingUtf16).c_str(), EncodingUtf16) != ErrNone)
        state.SkipWithError("load"); // the loop below then does not run
    std::u16string find = u"ab", with = u"xyz";
    const std::uint32_t flags = FIND_REPLACE_ALL | (state.range(0) ? FIND_MATCH_CASE : 0);
    FindRequest q{28, nullptr, find.data(), 256, with.data(), 256, flags};
    std::int32_t count = 0;
    for (auto _ : state) {
        ce::SendMessageW(editorState.window, EDM_FIND_REPLACE, reinterpret_cast<ce::WPARAM>(&q),
                         reinterpret_cast<ce::LPARAM>(&count));
        ce::SendMessageW(editorState.window, EDM_UNDO, 0, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileBytes));
    state.counters["replaced"] = count;
}
BENCHMARK(ReplaceAllAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A find that runs through the whole text without a match, down and up.
void FindThrough(benchmark::State& state) {
    StartEditor();
    if (LoadFile(editorState.document, FileFor(EncodingUtf16).c_str(), EncodingUtf16) != ErrNone)
        state.SkipWithError("load"); // the loop below then does not run
    std::u16string find = u"not there";
    const bool down = state.range(0) != 0;
    FindRequest q{28, nullptr, find.data(), 256, nullptr, 0, FIND_NEXT | (down ? FIND_DOWN : 0)};
    for (auto _ : state) {
        DocumentPosition p{};
        p.realLine = down ? 0 : 0x7FFFFFFF;
        p.realOffset = down ? 0 : 0x7FFFFFFF;
        ce::SendMessageW(editorState.window, EDM_SET_POSITION, reinterpret_cast<ce::WPARAM>(&p), 4);
        benchmark::DoNotOptimize(ce::SendMessageW(editorState.window, EDM_FIND_REPLACE,
                                                  reinterpret_cast<ce::WPARAM>(&q), 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileBytes));
}
BENCHMARK(FindThrough)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
