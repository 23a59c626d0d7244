// Stand-in for the configuration files until their code lands: the defaults only; nothing is
// read or written. Goes as a whole when config/ implements these.
#include "shell/config_link.h"

#include "platform/win.h"

namespace wf {

// Finds file names in paths, builds paths beside the program's module and fills the configuration
// with fixed defaults. A path without a separator is returned whole, and one ending in a separator
// gives an empty name. LoadConfiguration applies the defaults, marks both ini files dirty and
// returns false.
const ce::WCHAR* FileNamePart(const ce::WCHAR* path) {
    const ce::WCHAR* part = path;
    for (const ce::WCHAR* p = path; *p; ++p)
        if (*p == u'\\' || *p == u'/') part = p + 1;
    return part;
}

// Keeps the module's folder with its separator and appends the name: "\Program\a.exe" and "b.ini"
// give "\Program\b.ini", 9 + 5 units and a terminator. The caller releases the result with
// LocalFree; null means a null argument or no memory.
ce::WCHAR* ProgramFilePath(const ce::WCHAR* modulePath, const ce::WCHAR* name) {
    if (!modulePath || !name) return nullptr;
    const std::size_t cut = static_cast<std::size_t>(FileNamePart(modulePath) - modulePath);
    const std::size_t len = ce::wcslen(name);
    auto* out = static_cast<ce::WCHAR*>(ce::LocalAlloc(ce::LPTR, (cut + len + 1) * 2));
    if (!out) return nullptr;
    for (std::size_t i = 0; i < cut; ++i)
        out[i] = modulePath[i];
    for (std::size_t i = 0; i <= len; ++i)
        out[cut + i] = name[i];
    return out;
}

void ApplyDefaults(int logPixelsY, Configuration& c, ViewSettings& v) {
    Settings& s = c.settings;
    s = Settings{};
    s.HideSpaceSymbols = 1;
    s.ProgressBar = 1;
    s.DocMenuPos = 3;
    s.QinsertMenuPos = 2;
    s.DefaultExt = 3;
    s.RecentNumber = 10;
    // The list contains zeros and ends in two of them, so it is copied by array size, not up to
    // the first zero.
    static const ce::WCHAR types[] = u"text\0*.txt\0ini\0*.ini\0all\0*.*\0";
    for (std::size_t i = 0; i < sizeof types / 2; ++i)
        s.TypeStr[i] = types[i];
    s.OpenCoding = IDM_OPEN_AUTO;
    s.SaveCoding = IDM_SAVE_DEFAULT;
    s.DetectUtf8 = 1;
    v.tabSize = 2;
    v.caretWidth = 2;
    v.leftIndent = 0;
    v.selectionColor = 0x00FF3200;
    v.selectedTextColor = 0x00FFFFFF;
    v.backgroundColor = 0x00FFFFFF;
    v.textColor = 0;
    v.caretLineTextColor = 0;
    c.font = ce::LOGFONTW{};
    // A negative height asks for the character height: 10 points at 96 pixels per inch give -13.
    c.font.lfHeight = -ce::MulDiv(10, logPixelsY, 72);
    c.font.lfWeight = 300;
    c.font.lfQuality = 1;
    c.font.lfPitchAndFamily = 2;
    const ce::WCHAR face[] = u"Tahoma";
    // The loop leaves out the terminator; the zeroed LOGFONTW supplies it.
    for (int i = 0; face[i]; ++i)
        c.font.lfFaceName[i] = face[i];
}

bool LoadConfiguration(const WCHAR*, int logPixelsY, Configuration& c, ViewSettings& view) {
    ApplyDefaults(logPixelsY, c, view);
    c.dirty = DirtyMainIni | DirtyFontIni;
    return false;
}

bool SaveConfiguration(const WCHAR*, ce::HWND, int, const Configuration&) {
    return true;
}

} // namespace wf
