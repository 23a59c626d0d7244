// The editor's EDM messages in sequences, with arbitrary numbers and with pointers that are
// either valid or none, on a real editor window; now and then a character, a key, a tap, a
// resize or a new clipboard text between them. After every step the current Document passes the
// invariant checker and the editor's answers about itself agree.
//
// Input: a sequence of steps; each starts with a byte that chooses the step, followed by what
// the step reads (numbers, strings, choices of pointer). A fresh editor runs each input.
#include "fuzz_support.h"

#include "platform/device.h"
#include "platform/testfaces.h"
#include "platform/win.h"
#include "records/edm.h"
#include "text/invariants.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace wf;
using namespace wf::fuzz;
using ce::LPARAM;
using ce::WPARAM;

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }
    // A number as a caller might pass it: mostly small, sometimes negative, sometimes any
    // 32-bit pattern, zero- or sign-extended.
    std::int64_t Number() {
        const std::uint8_t c = Byte();
        switch (c & 3) {
        case 0:
            return c >> 2;
        case 1:
            return -static_cast<std::int64_t>(c >> 2) - 1;
        case 2:
            return static_cast<std::int64_t>(U32());
        default:
            return static_cast<std::int32_t>(U32());
        }
    }
    // Text of up to 63 units: ASCII letters, blanks and line breaks mostly, any unit sometimes.
    std::u16string Text() {
        const std::size_t n = Byte() & 63;
        std::u16string s;
        for (std::size_t i = 0; i < n && !Done(); ++i) {
            const std::uint8_t b = Byte();
            static const char16_t common[] = u" \t\r\nab.,!?AZ0Ъя";
            if (b < 0xC0)
                s += b < 0x80 ? static_cast<char16_t>(b % 0x5F + 0x20)
                              : common[b % (std::size(common) - 1)];
            else
                s += static_cast<char16_t>(Byte() | Byte() << 8);
        }
        // A string that crosses the interface ends at its first zero.
        return s.substr(0, s.find(u'\0'));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The strings and records that pointers point at during one step (valid until the next one).
struct Scratch {
    std::u16string a, b;
    FileRequest file{};
    ViewSettings view{};
    DocumentPosition position{};
    DocumentInfo info{};
    FindRequest find{};
    std::int32_t count = 0;
    WCHAR* out = nullptr;
    std::array<WCHAR, 80> symbols{};
};

int g_callbacks = 0;
void OnCaret(std::int32_t, std::int32_t) {
    ++g_callbacks;
}
void OnBegin(std::uint32_t) {
    ++g_callbacks;
}
void OnStep(std::uint32_t, std::int32_t) {
    ++g_callbacks;
}

constexpr char16_t kWideFace[] = u"WF Fuzz Wide";
ce::HFONT g_fonts[2];

const std::array<std::string, 4> kFileNames = {"a.txt", "b.txt", "missing/c.txt", ""};

// A path in the private folder (an existing file or not, a folder), or none.
const WCHAR* PathArg(Reader& in, std::u16string& keep) {
    const std::uint8_t c = in.Byte() % (kFileNames.size() + 1);
    if (c == kFileNames.size()) return nullptr;
    keep = PathIn(kFileNames[c]);
    return keep.c_str();
}

const WCHAR* TextArg(Reader& in, std::u16string& keep) {
    if (in.Byte() % 5 == 0) return nullptr;
    keep = in.Text();
    return keep.c_str();
}

template <class T> WPARAM Ptr(Reader& in, T* p) {
    return in.Byte() % 6 == 0 ? 0 : reinterpret_cast<WPARAM>(p);
}

ce::HFONT FontArg(Reader& in) {
    switch (in.Byte() % 4) {
    case 0:
        return nullptr;
    case 1:
        return static_cast<ce::HFONT>(ce::GetStockObject(ce::SYSTEM_FONT));
    default:
        return g_fonts[in.Byte() & 1];
    }
}

void SetClipboardText(const std::u16string& text) {
    if (!ce::OpenClipboard(nullptr)) return;
    ce::EmptyClipboard();
    auto* block = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, (text.size() + 1) * 2));
    if (block) {
        std::memcpy(block, text.c_str(), (text.size() + 1) * 2);
        if (!ce::SetClipboardData(ce::CF_UNICODETEXT, block)) ce::LocalFree(block);
    }
    ce::CloseClipboard();
}

std::size_t Length(const WCHAR* s) {
    std::size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

constexpr ce::UINT kKeys[] = {ce::VK_LEFT, ce::VK_RIGHT,  ce::VK_UP,     ce::VK_DOWN,
                              ce::VK_HOME, ce::VK_END,    ce::VK_PRIOR,  ce::VK_NEXT,
                              ce::VK_BACK, ce::VK_DELETE, ce::VK_RETURN, ce::VK_TAB};

// One step; returns a description of it for failure reports.
std::string Step(Reader& in, Scratch& s) {
    const std::uint8_t op = in.Byte();
    if (op >= 0xF0) {
        switch (op & 7) {
        case 0: {
            const auto c = static_cast<WPARAM>(in.Number() & 0xFFFF);
            Send(ce::WM_CHAR, c, 1);
            return "WM_CHAR " + std::to_string(c);
        }
        case 1: {
            const std::uint8_t k = in.Byte();
            const ce::UINT vk = kKeys[(k & 0x3F) % std::size(kKeys)];
            if (k & 0x40) ce::device::KeyDown(ce::VK_SHIFT);
            if (k & 0x80) ce::device::KeyDown(ce::VK_CONTROL);
            ce::device::Key(vk);
            if (k & 0x80) ce::device::KeyUp(ce::VK_CONTROL);
            if (k & 0x40) ce::device::KeyUp(ce::VK_SHIFT);
            ce::device::PumpUntilIdle();
            return "key " + std::to_string(vk) + " modifiers " + std::to_string(k >> 6);
        }
        case 2: {
            const int w = in.Byte() % 241, h = in.Byte() % 321;
            ce::MoveWindow(Editor(), 0, 0, w, h, ce::TRUE);
            ce::device::PumpUntilIdle();
            return "resize " + std::to_string(w) + "x" + std::to_string(h);
        }
        case 3: {
            s.a = in.Text();
            SetClipboardText(s.a);
            return "clipboard " + Show(s.a);
        }
        case 4: {
            const int x = in.Byte() % 240, y = in.Byte() % 320;
            const bool drag = in.Byte() & 1;
            ce::device::StylusDown(x, y);
            if (drag) ce::device::StylusMove(in.Byte() % 240, in.Byte() % 320);
            ce::device::StylusUp(x, y);
            ce::device::PumpUntilIdle();
            ce::device::AdvanceClock(600);
            return "tap " + std::to_string(x) + "," + std::to_string(y);
        }
        default:
            break;
        }
    }
    // 1025 and 1034..1081 (including the numbers that are not the editor's).
    const ce::UINT msg = op % 49 == 0 ? EDM_REFRESH_METRICS : 1033 + op % 49;
    WPARAM w = static_cast<WPARAM>(in.Number());
    LPARAM l = static_cast<LPARAM>(in.Number());
    switch (msg) {
    case EDM_NEW_DOCUMENT:
    case EDM_SET_TITLE:
    case EDM_INSERT_TEXT:
        w = reinterpret_cast<WPARAM>(TextArg(in, s.a));
        break;
    case EDM_OPEN_FILE:
    case EDM_SAVE_FILE:
        s.file.path = PathArg(in, s.b);
        s.file.encoding = static_cast<std::int32_t>(in.Number());
        w = Ptr(in, &s.file);
        if (msg == EDM_OPEN_FILE) l = reinterpret_cast<LPARAM>(TextArg(in, s.a));
        break;
    case EDM_SET_VIEW_SETTINGS:
    case EDM_GET_VIEW_SETTINGS:
        s.view.font = FontArg(in);
        s.view.tabSize = static_cast<std::int32_t>(in.Number());
        s.view.caretWidth = static_cast<std::int32_t>(in.Number() % 64);
        s.view.leftIndent = static_cast<std::int32_t>(in.Number());
        s.view.selectionColor = in.U32();
        s.view.textColor = in.U32();
        s.view.mask = static_cast<std::uint32_t>(in.Number());
        w = Ptr(in, &s.view);
        break;
    case EDM_SET_POSITION:
    case EDM_GET_POSITION:
        s.position = {
            static_cast<std::int32_t>(in.Number()), static_cast<std::int32_t>(in.Number()),
            static_cast<std::int32_t>(in.Number()), static_cast<std::int32_t>(in.Number()),
            static_cast<std::int32_t>(in.Number()), static_cast<std::int32_t>(in.Number())};
        w = Ptr(in, &s.position);
        break;
    case EDM_SET_CARET_CALLBACK:
        w = in.Byte() & 1 ? reinterpret_cast<WPARAM>(&OnCaret) : 0;
        break;
    case EDM_SET_PROGRESS_CALLBACKS: {
        const std::uint8_t c = in.Byte();
        w = c & 1 ? reinterpret_cast<WPARAM>(&OnBegin) : 0;
        l = c & 2 ? reinterpret_cast<LPARAM>(&OnStep) : 0;
        break;
    }
    case EDM_SET_BREAK_SYMBOLS: {
        s.a = in.Text();
        s.symbols.fill(u'x');
        std::copy(s.a.begin(), s.a.end(), s.symbols.begin());
        // The count says how many units the pointer holds: never more than it does.
        l = static_cast<LPARAM>(static_cast<std::uint64_t>(l) % (s.symbols.size() + 1));
        w = Ptr(in, s.symbols.data());
        break;
    }
    case EDM_FIND_REPLACE:
        s.find.findText = const_cast<WCHAR*>(TextArg(in, s.a));
        s.find.replaceText = const_cast<WCHAR*>(TextArg(in, s.b));
        s.find.flags = static_cast<std::uint32_t>(in.Number());
        w = Ptr(in, &s.find);
        l = in.Byte() & 1 ? reinterpret_cast<LPARAM>(&s.count) : 0;
        break;
    case EDM_GET_PATH:
    case EDM_GET_TITLE:
    case EDM_GET_SELECTED_TEXT:
        s.out = nullptr;
        w = Ptr(in, &s.out);
        break;
    case EDM_GET_DOCUMENT_INFO:
        s.info = {};
        s.info.mask = static_cast<std::uint32_t>(in.Number());
        w = Ptr(in, &s.info);
        break;
    default:
        break;
    }
    const ce::LRESULT r = Send(msg, w, l);
    // What the editor handed out must be readable; the selected text is the caller's to free.
    if (r == 0 && w && (msg == EDM_GET_PATH || msg == EDM_GET_TITLE) && s.out) Length(s.out);
    if (msg == EDM_GET_SELECTED_TEXT && w && s.out) {
        Length(s.out);
        std::free(s.out);
        s.out = nullptr;
    }
    if (msg == EDM_GET_CURRENT_PATH && r) Length(reinterpret_cast<const WCHAR*>(r));
    return "message " + std::to_string(msg) + " w " + std::to_string(static_cast<std::int64_t>(w)) +
           " l " + std::to_string(l) + " -> " + std::to_string(r);
}

void CheckEditor(const std::string& step, const std::string& log) {
    const auto& t = editorState.documents;
    if (t.count < 1 || t.count > 10 || t.currentIndex >= t.count)
        Fail("the document table is broken", log + step);
    if (editorState.document != t.slots[t.currentIndex])
        Fail("the current Document is not the current slot", log + step);
    if (auto e = CheckDocument(editorState.document); !e.empty())
        Fail("invariants after a step", log + step + "\n" + e);
    if (Send(EDM_GET_DOCUMENT_COUNT) != static_cast<ce::LRESULT>(t.count))
        Fail("EDM_GET_DOCUMENT_COUNT disagrees", log + step);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartDevice();
    ce::testfaces::MonoMetrics wide;
    wide.charWidth = 21;
    wide.spaceWidth = 5;
    wide.tabWidth = 40;
    wide.height = 33;
    wide.ascent = 25;
    if (!ce::testfaces::RegisterMonoFace(kWideFace, wide)) Fail("cannot register a face");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& name : kFileNames)
        if (!name.empty()) std::filesystem::remove(PrivateDir() + "/" + name);
    ce::LOGFONTW lf{};
    std::memcpy(lf.lfFaceName, ce::testfaces::kSansFace, sizeof ce::testfaces::kSansFace);
    g_fonts[0] = ce::CreateFontIndirectW(&lf);
    std::memcpy(lf.lfFaceName, kWideFace, sizeof kWideFace);
    g_fonts[1] = ce::CreateFontIndirectW(&lf);
    CreateEditor();
    Reader in(data, size);
    Scratch scratch;
    std::string log;
    static const bool trace = std::getenv("WF_FUZZ_TRACE") != nullptr;
    for (int steps = 0; !in.Done() && steps < 200; ++steps) {
        const std::string step = Step(in, scratch);
        if (trace) std::fprintf(stderr, "step: %s\n", step.c_str());
        CheckEditor(step, log);
        log += step + "\n";
    }
    // The editor deletes the font it holds when it goes; the others are ours.
    const ce::HFONT held = editorState.font;
    DestroyEditor();
    for (ce::HFONT& f : g_fonts) {
        if (f != held) ce::DeleteObject(f);
        f = nullptr;
    }
    return 0;
}
