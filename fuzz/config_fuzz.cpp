// One configuration file (main.ini, font.ini or external.ini, chosen when the harness is built)
// holding arbitrary bytes, beside good copies of the other two: loading either fails with every
// default in place and both files marked for writing, or gives values within their ranges; the
// files the program then writes load again and are written back byte for byte the same.
//
// Input: the bytes of the file named by WF_CONFIG_FILE.
#include "fuzz_support.h"

#include "config/config.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/winuser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    return 0;
}
