// One whole-process scenario on a headless device with the real font path: the editor laid out
// as the program lays it out on a 480x640 screen, one operation timed, its time printed.
//
//   wf_scenario OP FILE [options]
//   OP: open | find | replace | undo-replace | save | type | backspace | enter
//   --enc N         encoding of the file request when opening (0 detect, 1 ANSI, 2 UTF-8, 3 UTF-16)
//   --wrap MODE     off (default), words or chars: the Document has word wrap from the start
//   --text T        find text (UTF-8); --with W replacement text; --case: match case
//   --out PATH      save: the file written; --save-enc N its encoding; --bom: with a mark
//   --line L        type/backspace/enter: the RealLine (default: the middle one);
//   --offset K      the offset in it (default: the middle of the line); --count N keystrokes
//                   (WF_EACH=1 in the environment prints each keystroke's time to stderr)
//
// Prints "seconds=<time of the operation>" (and for keystrokes the median and the 99th
// percentile in microseconds, and the 99th percentile of the processor time), plus the lines and
// rows of the Document, and exits 0; any failure of the operation exits 1 with a message.
#include "editor/editor_api.h"
#include "platform/aygshell.h"
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string op, file, text, with, out, wrap = "off";
    int enc = 0, saveEnc = 0;
    bool matchCase = false, bom = false;
    long line = -1, offset = -1, count = 100;
};

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "wf_scenario: %s\n", why.c_str());
    std::exit(1);
}

// UTF-8 arguments to UTF-16 (the corpus markers include Cyrillic).
std::u16string Wide(const std::string& s) {
    std::u16string w;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            n = 3;
        } else {
            cp = c & 0x07;
            n = 4;
        }
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            w += static_cast<char16_t>(0xD800 + (cp >> 10));
            w += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            w += static_cast<char16_t>(cp);
        }
    }
    return w;
}

Options Parse(int argc, char** argv) {
    if (argc < 3) Fail("usage: wf_scenario OP FILE [options] (see bench/scenario.cpp)");
    Options o;
    o.op = argv[1];
    o.file = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--enc")
            o.enc = std::atoi(value().c_str());
        else if (a == "--save-enc")
            o.saveEnc = std::atoi(value().c_str());
        else if (a == "--wrap")
            o.wrap = value();
        else if (a == "--text")
            o.text = value();
        else if (a == "--with")
            o.with = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--case")
            o.matchCase = true;
        else if (a == "--bom")
            o.bom = true;
        else if (a == "--line")
            o.line = std::atol(value().c_str());
        else if (a == "--offset")
            o.offset = std::atol(value().c_str());
        else if (a == "--count")
            o.count = std::atol(value().c_str());
        else
            Fail("unknown option " + a);
    }
    if (o.wrap != "off" && o.wrap != "words" && o.wrap != "chars") Fail("--wrap off|words|chars");
    return o;
}

// The shell's progress arithmetic, so that the callbacks cost what they cost in the program.
std::uint32_t progressStep = 1, progressAccumulator = 0, progressPosition = 0;
void ProgressBeginCallback(std::uint32_t total) {
    progressStep = total > 200 ? total / 200 : 1;
    progressAccumulator = progressPosition = 0;
}
void ProgressStepCallback(std::uint32_t units, std::int32_t finish) {
    if (finish) return;
    progressAccumulator += units;
    if (progressAccumulator < progressStep) return;
    progressPosition += progressAccumulator / progressStep;
    progressAccumulator = 0;
}

ce::LRESULT MainProc(ce::HWND h, ce::UINT msg, ce::WPARAM w, ce::LPARAM l) {
    return ce::DefWindowProcW(h, msg, w, l);
}

// The main window fitted to the work area above the menu bar, and the editor filling its
// client area, with the settings the program sends at start-up (defaults of the configuration).
ce::HWND StartProgram(const Options& o) {
    ce::device::Profile profile;
    profile.programDir = (std::filesystem::temp_directory_path() / "wf-scenario").string();
    profile.instanceDir = "-";
    std::filesystem::create_directories(profile.programDir);
    ce::device::Start(profile);

    ce::WNDCLASSW wc{};
    wc.style = ce::CS_HREDRAW | ce::CS_VREDRAW;
    wc.lpfnWndProc = MainProc;
    wc.hbrBackground = static_cast<ce::HBRUSH>(ce::GetStockObject(ce::WHITE_BRUSH));
    wc.lpszClassName = u"WFMainWindow";
    ce::RegisterClassW(&wc);
    ce::HWND main = ce::CreateWindowExW(0, u"WFMainWindow", u"Wrenfold", ce::WS_VISIBLE,
                                        ce::CW_USEDEFAULT, ce::CW_USEDEFAULT, ce::CW_USEDEFAULT,
                                        ce::CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!main) Fail("no main window");
    ce::SHMENUBARINFO mb{};
    mb.cbSize = sizeof mb;
    mb.hwndParent = main;
    mb.dwFlags = ce::SHCMBF_EMPTYBAR;
    if (!ce::SHCreateMenuBar(&mb)) Fail("no menu bar");
    ce::RECT work{}, bar{};
    ce::SystemParametersInfoW(ce::SPI_GETWORKAREA, 0, &work, 0);
    ce::GetWindowRect(ce::SHFindMenuBar(main), &bar);
    ce::MoveWindow(main, work.left, work.top, work.right - work.left,
                   work.bottom - (bar.bottom - bar.top) - work.top, ce::FALSE);
    ce::RECT client{};
    ce::GetClientRect(main, &client);

    if (wf::RegisterEditorClass(nullptr, ce::RGB(0xFF, 0xFF, 0xFF)) != 0) Fail("editor class");
    ce::HWND editor = wf::CreateEditorWindow(nullptr, main, 0, 0, client.right, client.bottom);
    if (!editor) Fail("no editor");

    ce::LOGFONTW lf{};
    lf.lfHeight = -ce::MulDiv(10, ce::GetDeviceCaps(nullptr, ce::LOGPIXELSY), 72);
    lf.lfWeight = 300;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 2;
    std::memcpy(lf.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    wf::ViewSettings vs{};
    vs.font = ce::CreateFontIndirectW(&lf);
    vs.tabSize = 2;
    vs.caretWidth = 1;
    vs.leftIndent = 0;
    vs.selectionColor = ce::RGB(0, 50, 255);
    vs.selectedTextColor = ce::RGB(255, 255, 255);
    vs.backgroundColor = ce::RGB(255, 255, 255);
    vs.textColor = ce::RGB(0, 0, 0);
    vs.caretLineTextColor = ce::RGB(0, 0, 0);
    vs.mask = 0x1FF;
    ce::SendMessageW(editor, wf::EDM_SET_VIEW_SETTINGS, reinterpret_cast<ce::WPARAM>(&vs), 0);
    ce::SendMessageW(editor, wf::EDM_SET_WRAP_OPTIONS, o.wrap == "chars" ? 1 : 0, 1);
    ce::SendMessageW(editor, wf::EDM_SET_PROGRESS_CALLBACKS,
                     reinterpret_cast<ce::WPARAM>(&ProgressBeginCallback),
                     reinterpret_cast<ce::LPARAM>(&ProgressStepCallback));
    ce::SendMessageW(editor, wf::EDM_SET_SAVE_BOM, o.bom ? 1 : 0, 0);
    if (o.wrap != "off") ce::SendMessageW(editor, wf::EDM_SET_WORD_WRAP, 1, 0);
    ce::SetFocus(editor);
    ce::device::PumpUntilIdle();
    return editor;
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void Report(ce::HWND editor, double seconds) {
    wf::DocumentInfo info{};
    info.mask = wf::InfoDisplayLineCount | wf::InfoRealLineCount;
    ce::SendMessageW(editor, wf::EDM_GET_DOCUMENT_INFO, reinterpret_cast<ce::WPARAM>(&info),
                     ce::SendMessageW(editor, wf::EDM_GET_CURRENT_DOCUMENT, 0, 0));
    std::printf("seconds=%.6f lines=%u rows=%u\n", seconds, info.realLineCount,
                info.displayLineCount);
}

wf::DocumentPosition Position(ce::HWND editor) {
    wf::DocumentPosition p{};
    ce::SendMessageW(editor, wf::EDM_GET_POSITION, reinterpret_cast<ce::WPARAM>(&p),
                     ce::SendMessageW(editor, wf::EDM_GET_CURRENT_DOCUMENT, 0, 0));
    return p;
}

void PutCaret(ce::HWND editor, long line, long offset) {
    wf::DocumentPosition p{};
    p.realLine = static_cast<std::int32_t>(line);
    p.realOffset = static_cast<std::int32_t>(offset);
    ce::SendMessageW(editor, wf::EDM_SET_POSITION, reinterpret_cast<ce::WPARAM>(&p),
                     wf::PositionByRealLine | wf::PositionSetView);
}

// N keystrokes at the place asked for, each timed from its message to the end of its repaint.
void Keystrokes(ce::HWND editor, const Options& o) {
    wf::DocumentInfo info{};
    info.mask = wf::InfoRealLineCount;
    ce::SendMessageW(editor, wf::EDM_GET_DOCUMENT_INFO, reinterpret_cast<ce::WPARAM>(&info), 0);
    const long line = o.line >= 0 ? o.line : static_cast<long>(info.realLineCount / 2);
    PutCaret(editor, line, 0x7FFFFFFF);
    const long length = Position(editor).realOffset;
    long offset = o.offset >= 0 ? std::min(o.offset, length) : length / 2;
    if (o.op == "backspace") offset = std::max(offset, std::min(o.count, length));
    PutCaret(editor, line, offset);
    // As go-to-line does: the view follows the caret before the user types.
    ce::SendMessageW(editor, wf::EDM_SHOW_CARET, 0, 0);
    ce::device::PumpUntilIdle();
    const ce::WPARAM ch = o.op == "type" ? u'a' : o.op == "backspace" ? 0x08 : 0x0D;
    // Wall time, and the processor time the process was given: on a loaded machine a keystroke
    // that loses the processor shows as a slow one in the first only.
    std::vector<double> us, cpuUs;
    us.reserve(static_cast<std::size_t>(o.count));
    cpuUs.reserve(static_cast<std::size_t>(o.count));
    const Clock::time_point all = Clock::now();
    for (long i = 0; i < o.count; ++i) {
        // Typing a word and a space now and then, so that rows rewrap as they do when writing.
        const ce::WPARAM c = o.op == "type" && i % 6 == 5 ? u' ' : ch;
        const std::clock_t cpu = std::clock();
        const Clock::time_point t = Clock::now();
        ce::SendMessageW(editor, ce::WM_CHAR, c, 1);
        us.push_back(Seconds(t) * 1e6);
        cpuUs.push_back(static_cast<double>(std::clock() - cpu) * 1e6 / CLOCKS_PER_SEC);
        if (std::getenv("WF_EACH"))
            std::fprintf(stderr, "%ld %.1f cpu %.1f\n", i, us.back(), cpuUs.back());
    }
    const double total = Seconds(all);
    auto percentile = [](std::vector<double>& v, std::size_t per100) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * per100 / 100)];
    };
    const double median = percentile(us, 50), p99 = percentile(us, 99);
    std::printf("median_us=%.2f p99_us=%.2f p99_cpu_us=%.2f ", median, p99, percentile(cpuUs, 99));
    Report(editor, total);
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    ce::HWND editor = StartProgram(o);
    const std::u16string path = std::filesystem::absolute(o.file).u16string();
    wf::FileRequest open{path.c_str(), o.enc};

    Clock::time_point t = Clock::now();
    const ce::LRESULT opened =
        ce::SendMessageW(editor, wf::EDM_OPEN_FILE, reinterpret_cast<ce::WPARAM>(&open), 0);
    const double openSeconds = Seconds(t);
    if (opened != 0) Fail("open failed: " + std::to_string(opened));
    if (o.op == "open") {
        Report(editor, openSeconds);
        return 0;
    }
    ce::device::PumpUntilIdle();

    std::u16string find = Wide(o.text), with = Wide(o.with);
    if (o.op == "find") {
        if (find.empty()) Fail("--text is needed");
        wf::FindRequest q{28,
                          nullptr,
                          find.data(),
                          256,
                          nullptr,
                          0,
                          wf::FIND_NEXT | wf::FIND_DOWN | (o.matchCase ? wf::FIND_MATCH_CASE : 0)};
        t = Clock::now();
        const ce::LRESULT r =
            ce::SendMessageW(editor, wf::EDM_FIND_REPLACE, reinterpret_cast<ce::WPARAM>(&q), 0);
        const double s = Seconds(t);
        if (r != 0) Fail("not found: " + std::to_string(r));
        std::printf("line=%d ", Position(editor).realLine);
        Report(editor, s);
    } else if (o.op == "replace" || o.op == "undo-replace") {
        if (find.empty()) Fail("--text is needed");
        wf::FindRequest q{28,
                          nullptr,
                          find.data(),
                          256,
                          with.data(),
                          256,
                          wf::FIND_REPLACE_ALL | (o.matchCase ? wf::FIND_MATCH_CASE : 0)};
        std::int32_t count = 0;
        t = Clock::now();
        ce::SendMessageW(editor, wf::EDM_FIND_REPLACE, reinterpret_cast<ce::WPARAM>(&q),
                         reinterpret_cast<ce::LPARAM>(&count));
        double s = Seconds(t);
        if (o.op == "undo-replace") {
            ce::device::PumpUntilIdle();
            t = Clock::now();
            if (ce::SendMessageW(editor, wf::EDM_UNDO, 0, 0) != 1) Fail("nothing undone");
            s = Seconds(t);
        }
        std::printf("replaced=%d ", count);
        Report(editor, s);
    } else if (o.op == "save") {
        if (o.out.empty()) Fail("--out is needed");
        const std::u16string out = std::filesystem::absolute(o.out).u16string();
        wf::FileRequest save{out.c_str(), o.saveEnc};
        t = Clock::now();
        const ce::LRESULT r =
            ce::SendMessageW(editor, wf::EDM_SAVE_FILE, reinterpret_cast<ce::WPARAM>(&save), 0);
        const double s = Seconds(t);
        if (r != 0) Fail("save failed: " + std::to_string(r));
        Report(editor, s);
    } else if (o.op == "type" || o.op == "backspace" || o.op == "enter") {
        Keystrokes(editor, o);
    } else {
        Fail("unknown operation " + o.op);
    }
    return 0;
}
