// The shell's configuration: the Settings record, the font description and the dirty flags, read
// from main.ini, font.ini and external.ini in the program folder and written back at exit.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"
#include "records/edm.h"

#include <cstdint>

namespace wf {

// Command numbers of the "Открывать в..." and "Сохранять в..." items.
inline constexpr std::int32_t IDM_OPEN_AUTO = 150;    // .. 153 "Unicode"
inline constexpr std::int32_t IDM_SAVE_DEFAULT = 154; // .. 157 "Unicode"

inline constexpr int BreakSymbolsSize = 64; // units, terminator included
inline constexpr int TypeStrSize = 256;     // units, the list's two terminators included

// One per program, kept by the shell for the whole run. Each field is named after its key.
struct Settings {
    ce::BYTE OkButton;         // what the title-bar OK button does (0..3)
    ce::BYTE WordWrap;         // for a document when none is restored at start
    ce::BYTE WordWrapType;     // 1: wrap by characters
    ce::BYTE HideSpaceSymbols; // second argument of EDM_SET_WRAP_OPTIONS
    ce::BYTE StatBar;
    ce::BYTE SmartInput; // for a document when none is restored at start
    ce::BYTE ProgressBar;
    ce::BYTE CaretPos; // 1: positions count real lines, 0: displayed lines
    std::int32_t DocMenuPos;
    std::int32_t QinsertMenuPos;
    std::int32_t DefaultExt; // filter index of the file dialogs
    WCHAR BreakSymbols[BreakSymbolsSize];
    std::int32_t RecentNumber; // 1..35
    ce::BYTE ActiveList;
    ce::BYTE UpdateRecentPositions;
    // Filter list of the file dialogs: name, 0, pattern, 0, ..., then a second 0.
    WCHAR TypeStr[TypeStrSize];
    std::int32_t OpenCoding; // IDM_OPEN_AUTO .. IDM_OPEN_AUTO + 3
    std::int32_t SaveCoding; // IDM_SAVE_DEFAULT .. IDM_SAVE_DEFAULT + 3
    // Linux desktop choices, external.ini only (see README): open valid UTF-8 without a mark as
    // UTF-8 (1, the default), and keep bare LF line ends when saving such files (0, the default).
    ce::BYTE DetectUtf8;
    ce::BYTE KeepLineEnds;
};

// SettingsDirty bits: the files to write at exit.
inline constexpr std::uint32_t DirtyMainIni = 0x1;
inline constexpr std::uint32_t DirtyFontIni = 0x2;
// The colours, the caret width, the file-dialog filters or the coding choices were changed in
// the settings sheet: their lines of external.ini are written (every other line stays as it was).
inline constexpr std::uint32_t DirtyExternalIni = 0x4;
// Configuration::externalChanged bits beyond the ViewSettings mask bits.
inline constexpr std::uint32_t ExternalTypeStr = 0x10000;
inline constexpr std::uint32_t ExternalOpenCoding = 0x20000;
inline constexpr std::uint32_t ExternalSaveCoding = 0x40000;

// Everything the configuration files hold except the view settings, which go to the editor.
struct Configuration {
    Settings settings;
    ce::LOGFONTW font;   // the font description; lfHeight is a negative pixel height
    std::uint32_t dirty; // SettingsDirty
    // With DirtyExternalIni: the ViewSettings mask bits of the colours and the caret width and
    // the External* bits (below) of what was changed; only their lines of external.ini are
    // written.
    std::uint32_t externalChanged;
};

// Sets every field of c and of view (but view.font and view.mask) to its default, the
// external.ini items included. logPixelsY: the main window's LOGPIXELSY. c.dirty is untouched.
void ApplyDefaults(int logPixelsY, Configuration& c, ViewSettings& view);

// Reads external.ini, main.ini and font.ini from the folder of modulePath (the executable's
// path, cut after its last '/' or '\'). True when main.ini and font.ini were read whole. False
// when either is missing or damaged: then every default is applied (external.ini's values too)
// and both dirty bits are set, so that both files are written at exit; nothing is reported.
// A missing external.ini is not a failure. view.font and view.mask are untouched; c.dirty is
// left as it was on success.
bool LoadConfiguration(const WCHAR* modulePath, int logPixelsY, Configuration& c,
                       ViewSettings& view);

// Writes the files that c.dirty names (nothing when it is 0). TabSize, LeftIndent, the colours
// and CaretWidth are taken from the editor (EDM_GET_VIEW_SETTINGS to editor), the rest from c. Each
// file is replaced whole or not at all: a failed write leaves the old file as it was. False when a
// flagged file could not be written (or a face name does not fit 31 units, or a path could not be
// built); the caller shows ErrSaveSettings. c.dirty is not changed.
bool SaveConfiguration(const WCHAR* modulePath, ce::HWND editor, int logPixelsY,
                       const Configuration& c);

// The editor's file options that follow from the settings, for EDM_SET_FILE_OPTIONS.
ce::WPARAM FileOptionsOf(const Settings& s);

} // namespace wf
