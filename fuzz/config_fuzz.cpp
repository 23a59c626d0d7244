// One configuration file (main.ini, font.ini or external.ini, chosen when the harness is built)
// holding arbitrary bytes, beside good copies of the other two: loading either fails with every
// default in place and both files marked for writing, or gives values within their ranges; the
// files the program then writes load again and are written back byte for byte the same. Then
// every external.ini item the settings sheet changes (colours, caret width, filters, coding
// choices) gets another value, derived from the input: after saving only external.ini, each
// reads back exactly as set, whatever the file held, and the other two files are untouched.
//
// Input: the bytes of the file named by WF_CONFIG_FILE.
#include "fuzz_support.h"

#include "config/config.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace wf::fuzz;

namespace {

const char kMainIni[] = "TabSize = 4\nWordWrap = 1\nStatBar = 1\nActiveList = 0\nSmartInput = 1\n"
                        "ProgressBar = 1\nRecentNumber = 12\nCaretPos = 1\nWordWrapType = 0";
const char kFontIni[] = "FaceName = Courier New\nCharSet = 204\nClipPrecision = 0\n"
                        "Escapement = 0\nHeight = 11\nItalic = 0\nOrientation = 0\n"
                        "OutPrecision = 0\nPitchAndFamily = 49\nQuality = 1\nStrikeOut = 0\n"
                        "Underline = 0\nWeight = 400\nWidth = 0\nLeftIndent = 4\n";
const char kExternalIni[] = "BGColor = F0F0F0\nBreakSymbols = -/\nTypeStr = a%*.a%\n";

std::string File(const char* name) {
    return PrivateDir() + "/" + name;
}

void Write(const char* name, const std::string& bytes) {
    std::ofstream(File(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const char* name) {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::u16string ModulePath() {
    ce::WCHAR buf[512];
    ce::GetModuleFileNameW(nullptr, buf, 512);
    return buf;
}

bool Terminated(const ce::WCHAR* s, std::size_t size) {
    return ce::wcsnlen(s, size) < size;
}

void CheckRanges(const wf::Configuration& c) {
    const wf::Settings& s = c.settings;
    if (s.OpenCoding < 150 || s.OpenCoding > 153) Fail("OpenCoding out of 150..153");
    if (s.SaveCoding < 154 || s.SaveCoding > 157) Fail("SaveCoding out of 154..157");
    if (s.RecentNumber < 1 || s.RecentNumber > 35) Fail("RecentNumber out of 1..35");
    if (!Terminated(s.BreakSymbols, wf::BreakSymbolsSize)) Fail("BreakSymbols unterminated");
    if (!Terminated(c.font.lfFaceName, ce::LF_FACESIZE)) Fail("the face name is unterminated");
    // The filter list ends with two zero units inside its buffer.
    bool ended = false;
    for (int i = 0; i + 1 < wf::TypeStrSize && !ended; ++i)
        ended = s.TypeStr[i] == 0 && s.TypeStr[i + 1] == 0;
    if (!ended) Fail("TypeStr has no end inside its buffer");
}

void CheckDefaults(const wf::Configuration& c, const wf::ViewSettings& v) {
    wf::Configuration d{};
    wf::ViewSettings dv{};
    wf::ApplyDefaults(96, d, dv);
    if (c.dirty != (wf::DirtyMainIni | wf::DirtyFontIni)) Fail("a failed load marks both files");
    if (std::memcmp(&c.font, &d.font, sizeof d.font) != 0) Fail("a failed load keeps a font");
    if (v.tabSize != dv.tabSize || v.leftIndent != dv.leftIndent ||
        v.backgroundColor != dv.backgroundColor || c.settings.RecentNumber != 10 ||
        std::memcmp(c.settings.TypeStr, d.settings.TypeStr, sizeof d.settings.TypeStr) != 0)
        Fail("a failed load keeps a value");
}

// Saves both files as the shell does at exit; the bytes of main.ini and font.ini.
std::string SaveAll(const std::u16string& module, wf::Configuration& c, wf::ViewSettings v) {
    v.font = nullptr;
    v.mask = 0x1FF & ~wf::ViewFont;
    Send(wf::EDM_SET_VIEW_SETTINGS, reinterpret_cast<ce::WPARAM>(&v));
    c.dirty = wf::DirtyMainIni | wf::DirtyFontIni;
    if (!wf::SaveConfiguration(module.c_str(), Editor(), 96, c))
        Fail("the loaded configuration cannot be saved");
    return Read("main.ini") + "\n----\n" + Read("font.ini");
}

// A 64-bit hash of the input, the source of the changed values.
std::uint64_t Hash(const std::string& input) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : input)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// Takes the next few bits of h.
std::uint32_t Bits(std::uint64_t& h, int bits) {
    const auto out = static_cast<std::uint32_t>(h & ((1ull << bits) - 1));
    h = h >> bits | h << (64 - bits);
    return out;
}

// A value of first..last other than old (first..last hold at least two values).
std::int32_t Other(std::uint64_t& h, std::int32_t old, std::int32_t first, std::int32_t last) {
    const std::int32_t span = last - first + 1;
    if (old < first || old > last) return first + static_cast<std::int32_t>(Bits(h, 24) % span);
    return first + (old - first + 1 + static_cast<std::int32_t>(Bits(h, 24) % (span - 1))) % span;
}

// A filter list of two name|pattern pairs as the sheet makes them (none empty, no '%', in the
// ANSI code page), up to the list's full size; input bytes pick the characters.
void Filters(std::uint64_t& h, const std::string& input, ce::WCHAR* list) {
    static const char16_t kChars[] = u"abcXYZ019*.?_-!Жжё";
    const std::size_t total = 4 + Bits(h, 8) % 248; // units of the four items together
    std::size_t sizes[4];
    std::size_t left = total - 4;
    for (int i = 0; i < 3; ++i) {
        sizes[i] = 1 + (left ? Bits(h, 8) % (left + 1) : 0);
        left -= sizes[i] - 1;
    }
    sizes[3] = 1 + left;
    std::fill(list, list + wf::TypeStrSize, u'\0');
    std::size_t at = 0, from = 0;
    for (std::size_t size : sizes) {
        for (std::size_t i = 0; i < size; ++i, ++from) {
            const unsigned char b = input.empty() ? 0 : input[from % input.size()];
            list[at++] = kChars[(b + from) % (std::size(kChars) - 1)];
        }
        list[at++] = 0;
    }
}

// Changes every external.ini item the sheet changes, saves only that file and loads again.
void CheckChangedExternalItems(const std::u16string& module, const std::string& input,
                               wf::Configuration c, wf::ViewSettings v) {
    std::uint64_t h = Hash(input);
    ce::COLORREF* colours[] = {&v.backgroundColor, &v.textColor, &v.caretLineTextColor,
                               &v.selectionColor, &v.selectedTextColor};
    for (ce::COLORREF* colour : colours)
        *colour = static_cast<ce::COLORREF>(
            Other(h, static_cast<std::int32_t>(*colour & 0x7FFFFFFF), 0, 0xFFFFFF));
    v.caretWidth = Other(h, v.caretWidth, 1, 10);
    wf::Settings& s = c.settings;
    s.OpenCoding = Other(h, s.OpenCoding, wf::IDM_OPEN_AUTO, wf::IDM_OPEN_AUTO + 3);
    s.SaveCoding = Other(h, s.SaveCoding, wf::IDM_SAVE_DEFAULT, wf::IDM_SAVE_DEFAULT + 3);
    ce::WCHAR filters[wf::TypeStrSize];
    Filters(h, input, filters);
    if (std::equal(filters, filters + wf::TypeStrSize, s.TypeStr)) filters[0] = u'q';
    std::copy(filters, filters + wf::TypeStrSize, s.TypeStr);

    const std::uint32_t viewBits = wf::ViewBackgroundColor | wf::ViewTextColor |
                                   wf::ViewCaretLineTextColor | wf::ViewSelectionColor |
                                   wf::ViewSelectedTextColor | wf::ViewCaretWidth;
    v.font = nullptr;
    v.mask = viewBits;
    Send(wf::EDM_SET_VIEW_SETTINGS, reinterpret_cast<ce::WPARAM>(&v));
    c.dirty = wf::DirtyExternalIni;
    c.externalChanged =
        viewBits | wf::ExternalTypeStr | wf::ExternalOpenCoding | wf::ExternalSaveCoding;
    const std::string others = Read("main.ini") + "\n----\n" + Read("font.ini");
    if (!wf::SaveConfiguration(module.c_str(), Editor(), 96, c))
        Fail("external.ini with the changed items cannot be saved");
    if (Read("main.ini") + "\n----\n" + Read("font.ini") != others)
        Fail("saving external.ini alone changed another file");

    wf::Configuration back{};
    wf::ViewSettings backView{};
    const std::string written = Read("external.ini");
    if (!wf::LoadConfiguration(module.c_str(), 96, back, backView))
        Fail("the files do not load after external.ini was written", written);
    const char* lost = nullptr;
    if (backView.backgroundColor != v.backgroundColor) lost = "BGColor";
    if (backView.textColor != v.textColor) lost = "TextColor";
    if (backView.caretLineTextColor != v.caretLineTextColor) lost = "CaretTextColor";
    if (backView.selectionColor != v.selectionColor) lost = "SelectionColor";
    if (backView.selectedTextColor != v.selectedTextColor) lost = "SelectedTextColor";
    if (backView.caretWidth != v.caretWidth) lost = "CaretWidth";
    if (back.settings.OpenCoding != s.OpenCoding) lost = "OpenCoding";
    if (back.settings.SaveCoding != s.SaveCoding) lost = "SaveCoding";
    if (!std::equal(filters, filters + wf::TypeStrSize, back.settings.TypeStr)) lost = "TypeStr";
    if (lost) {
        std::string what = "a changed item does not read back from external.ini: ";
        Fail((what + lost).c_str(), written);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartDevice();
    CreateEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Write("main.ini", kMainIni);
    Write("font.ini", kFontIni);
    Write("external.ini", kExternalIni);
    Write(WF_CONFIG_FILE, input);
    const std::u16string module = ModulePath();

    wf::Configuration c{};
    wf::ViewSettings v{};
    if (!wf::LoadConfiguration(module.c_str(), 96, c, v)) {
        if (std::strcmp(WF_CONFIG_FILE, "external.ini") == 0)
            Fail("external.ini alone never makes the load fail");
        CheckDefaults(c, v);
        return 0;
    }
    CheckRanges(c);
    if (c.dirty != 0) Fail("a good load marks a file");

    const std::string first = SaveAll(module, c, v);
    wf::Configuration again{};
    wf::ViewSettings againView{};
    if (!wf::LoadConfiguration(module.c_str(), 96, again, againView))
        Fail("the files the program wrote do not load", first);
    const std::string second = SaveAll(module, again, againView);
    if (second != first)
        Fail("the files written change when read and written again", first + "\n====\n" + second);
    CheckChangedExternalItems(module, input, again, againView);
    return 0;
}
