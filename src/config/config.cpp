// Reading and writing main.ini, font.ini and external.ini: fixed line order in the first two,
// key names in the third, defaults for anything missing or damaged, whole-file replacement on
// saving.
#include "config/config.h"

#include "config/file_bytes.h"
#include "config/paths.h"
#include "platform/fileio.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/winuser.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace wf {

namespace {

using ce::BYTE;
using ce::LONG;

// The device reads a line with a limit of 512 bytes, terminator included; a longer line comes
// in parts, each taken as a line of its own.
constexpr int kLineLimit = 512;

// Takes the next line from bytes[0, size) as the device's text-mode fgets reads it: through the
// first LF, or kLineLimit - 1 bytes when none comes before (the rest is the next line), or to
// the end. line gets the text, ended by a zero (a zero byte in the line ends its text early),
// with a CR LF at its end made an LF. The number of bytes taken: 0 at the end, and one more
// than the part when a CR LF is split between two parts, as the LF then goes with the CR.
std::size_t SplitLine(const char* bytes, std::size_t size, char (&line)[kLineLimit]) {
    std::size_t taken = 0;
    while (taken < size && taken < kLineLimit - 1)
        if (bytes[taken++] == '\n') break;
    std::memcpy(line, bytes, taken);
    line[taken] = 0;
    const std::size_t n = std::strlen(line);
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
        line[n - 2] = '\n';
        line[n - 1] = 0;
    } else if (n == kLineLimit - 1 && line[n - 1] == '\r' && taken < size && bytes[taken] == '\n') {
        line[n - 1] = '\n';
        ++taken;
    }
    return taken;
}

// Reads a file line by line (SplitLine). Reaching the end of the file (or a read error) while a
// line is expected sets the error flag.
class LineReader {
public:
    explicit LineReader(const WCHAR* path) : file_(path ? ce::OpenRegularFile(path) : nullptr) {}
    ~LineReader() {
        if (file_) ce::fclose(file_);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool Opened() const { return file_ != nullptr; }
    bool error = false;

    // The next line with its LF (if it had one), or an empty line and the error flag at the end.
    const char* Next() {
        if (error || !ReadPart()) {
            error = true;
            line_[0] = 0;
        }
        return line_;
    }

    // The next line, or null at the end of the file (no error: the caller reads to the end).
    const char* NextOrEnd() { return ReadPart() ? line_ : nullptr; }

private:
    bool ReadPart() {
        if (!file_) return false;
        // A line and the byte after it (for a split CR LF) are in the buffer unless the file
        // ends first.
        if (end_ - at_ < kLineLimit && !ended_) {
            std::memmove(buffer_, buffer_ + at_, end_ - at_);
            end_ -= at_;
            at_ = 0;
            while (end_ < sizeof buffer_) {
                const std::size_t got = ce::fread(buffer_ + end_, 1, sizeof buffer_ - end_, file_);
                if (got == 0) {
                    ended_ = true;
                    break;
                }
                end_ += got;
            }
        }
        const std::size_t taken = SplitLine(buffer_ + at_, end_ - at_, line_);
        at_ += taken;
        return taken > 0;
    }

    std::FILE* file_;
    char buffer_[2 * kLineLimit];
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    char line_[kLineLimit];
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

enum class Conversion { Decimal, Hex };

// The integer after the line's first '='. False (the error flag) when there is no '=', no
// value after it, or the value is not a number.
bool IntegerValue(const char* line, Conversion conversion, LONG* out) {
    const char* p = std::strchr(line, '=');
    if (!p) return false;
    ++p;
    while (*p == ' ' || *p == '\t' || *p == '\n')
        ++p;
    if (!*p) return false;
    // Numbers are ASCII; every other byte only has to stop the conversion, so the bytes are
    // taken as units one by one rather than through a code page.
    WCHAR wide[kLineLimit];
    std::size_t n = 0;
    for (; p[n] && n < kLineLimit - 1; ++n)
        wide[n] = static_cast<unsigned char>(p[n]);
    wide[n] = 0;
    if (conversion == Conversion::Hex) {
        ce::UINT v = 0;
        if (ce::swscanf(wide, u"%x", &v) != 1) return false;
        *out = static_cast<LONG>(v);
    } else {
        int v = 0;
        if (ce::swscanf(wide, u"%i", &v) != 1) return false;
        *out = v;
    }
    return true;
}

// Widens n narrow bytes of the ANSI code page.
std::u16string Widen(const char* s, std::size_t n) {
    if (n == 0) return {};
    const int count =
        ce::MultiByteToWideChar(ce::CP_ACP, ce::MB_PRECOMPOSED, s, static_cast<int>(n), nullptr, 0);
    if (count <= 0) return {};
    std::u16string out(static_cast<std::size_t>(count), u'\0');
    ce::MultiByteToWideChar(ce::CP_ACP, ce::MB_PRECOMPOSED, s, static_cast<int>(n), out.data(),
                            count);
    return out;
}

// The text after the line's first '=', without its line end, widened; skipBlanks skips the
// blanks right after the '='. False when there is no '='.
bool TextValue(const char* line, bool skipBlanks, std::u16string* out) {
    const char* p = std::strchr(line, '=');
    if (!p) return false;
    ++p;
    if (skipBlanks)
        while (IsBlank(*p))
            ++p;
    std::size_t n = std::strlen(p);
    if (n > 0 && p[n - 1] == '\n') --n;
    // Carriage returns before the line feed are left over from line ends, not text: a name
    // ending in one would not read back as written.
    while (n > 0 && p[n - 1] == '\r')
        --n;
    *out = Widen(p, n);
    return true;
}

// Copies at most max units of text and a terminator, never ending between the halves of a
// surrogate pair.
void CopyCut(const std::u16string& text, WCHAR* dst, std::size_t max) {
    std::size_t n = text.size() < max ? text.size() : max;
    if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = text[i];
    dst[n] = 0;
}

// Filter list "name%pattern%name%pattern%" into name, 0, pattern, 0, ..., 0, the rest of the
// buffer zero too. A value that does not fit the buffer with the list's two terminators (a last
// '%' being the first of them) leaves the list as it was.
void SetTypeStr(const std::u16string& value, WCHAR* list) {
    const std::size_t units = value.size() + (!value.empty() && value.back() == u'%' ? 1 : 2);
    if (units > static_cast<std::size_t>(TypeStrSize)) return;
    for (std::size_t i = 0; i < value.size(); ++i)
        list[i] = value[i] == u'%' ? u'\0' : value[i];
    std::fill(list + value.size(), list + TypeStrSize, u'\0');
}

std::int32_t ClampCoding(LONG n, std::int32_t first) {
    if (n <= 0) return first;
    if (n >= 3) return first + 3;
    return first + n;
}

LONG PointsToHeight(LONG points, int logPixelsY) {
    const long long h = -static_cast<long long>(ce::MulDiv(points, logPixelsY, 72));
    return h > INT_MAX ? INT_MAX : static_cast<LONG>(h);
}

LONG HeightToPoints(LONG height, int logPixelsY) {
    const long long p = -static_cast<long long>(ce::MulDiv(height, 72, logPixelsY));
    return p > INT_MAX ? INT_MAX : static_cast<LONG>(p);
}

const WCHAR kDefaultTypeStr[] = u"text\0*.txt\0ini\0*.ini\0all\0*.*\0";

void ApplyExternalDefaults(Configuration& c, ViewSettings& v) {
    Settings& s = c.settings;
    v.backgroundColor = 0x00FFFFFF;
    v.textColor = 0x00000000;
    v.caretLineTextColor = 0x00000000;
    v.selectionColor = 0x00FF3200;
    v.selectedTextColor = 0x00FFFFFF;
    v.caretWidth = 2;
    s.OkButton = 0;
    s.DocMenuPos = 3;
    s.QinsertMenuPos = 2;
    s.HideSpaceSymbols = 1;
    s.UpdateRecentPositions = 0;
    std::memset(s.BreakSymbols, 0, sizeof s.BreakSymbols);
    std::memset(s.TypeStr, 0, sizeof s.TypeStr);
    std::memcpy(s.TypeStr, kDefaultTypeStr, sizeof kDefaultTypeStr);
    s.DefaultExt = 3;
    s.OpenCoding = IDM_OPEN_AUTO;
    s.SaveCoding = IDM_SAVE_DEFAULT;
    s.DetectUtf8 = 1;
    s.KeepLineEnds = 0;
}

// external.ini: each line is matched against the key names in this order; the first name
// that the line begins with (after blanks) wins.
enum class Key {
    BGColor,
    TextColor,
    CaretTextColor,
    SelectionColor,
    SelectedTextColor,
    CaretWidth,
    OkButton,
    DocMenuPos,
    QinsertMenuPos,
    HideSpaceSymbols,
    UpdateRecentPositions,
    BreakSymbols,
    TypeStr,
    DefaultExt,
    OpenCoding,
    SaveCoding,
    DetectUtf8,
    KeepLineEnds,
};

struct ExternalKey {
    const char* name;
    Key key;
};

constexpr ExternalKey kExternalKeys[] = {
    {"BGColor", Key::BGColor},
    {"TextColor", Key::TextColor},
    {"CaretTextColor", Key::CaretTextColor},
    {"SelectionColor", Key::SelectionColor},
    {"SelectedTextColor", Key::SelectedTextColor},
    {"CaretWidth", Key::CaretWidth},
    {"OkButton", Key::OkButton},
    {"DocMenuPos", Key::DocMenuPos},
    {"QinsertMenuPos", Key::QinsertMenuPos},
    {"HideSpaceSymbols", Key::HideSpaceSymbols},
    {"UpdateRecentPositions", Key::UpdateRecentPositions},
    {"BreakSymbols", Key::BreakSymbols},
    {"TypeStr", Key::TypeStr},
    {"DefaultExt", Key::DefaultExt},
    {"OpenCoding", Key::OpenCoding},
    {"SaveCoding", Key::SaveCoding},
    {"DetectUtf8", Key::DetectUtf8},
    {"KeepLineEnds", Key::KeepLineEnds},
};

const ExternalKey* MatchKey(const char* line) {
    for (int i = 0; i < 256 && IsBlank(*line); ++i)
        ++line;
    for (const ExternalKey& k : kExternalKeys)
        if (std::strncmp(line, k.name, std::strlen(k.name)) == 0) return &k;
    return nullptr;
}

// Applies one known external.ini line; false when its value cannot be read.
bool ApplyExternal(Key key, const char* line, Configuration& c, ViewSettings& v) {
    Settings& s = c.settings;
    LONG n = 0;
    switch (key) {
    case Key::BreakSymbols: {
        std::u16string text;
        if (!TextValue(line, false, &text)) return false;
        CopyCut(text, s.BreakSymbols, BreakSymbolsSize - 1);
        return true;
    }
    case Key::TypeStr: {
        std::u16string text;
        if (!TextValue(line, true, &text)) return false;
        SetTypeStr(text, s.TypeStr);
        return true;
    }
    case Key::BGColor:
    case Key::TextColor:
    case Key::CaretTextColor:
    case Key::SelectionColor:
    case Key::SelectedTextColor:
    case Key::DocMenuPos:
    case Key::QinsertMenuPos:
        if (!IntegerValue(line, Conversion::Hex, &n)) return false;
        break;
    default:
        if (!IntegerValue(line, Conversion::Decimal, &n)) return false;
        break;
    }
    const auto colour = static_cast<ce::COLORREF>(n);
    switch (key) {
    case Key::BGColor:
        v.backgroundColor = colour;
        break;
    case Key::TextColor:
        v.textColor = colour;
        break;
    case Key::CaretTextColor:
        v.caretLineTextColor = colour;
        break;
    case Key::SelectionColor:
        v.selectionColor = colour;
        break;
    case Key::SelectedTextColor:
        v.selectedTextColor = colour;
        break;
    case Key::CaretWidth:
        v.caretWidth = n;
        break;
    case Key::OkButton:
        s.OkButton = static_cast<BYTE>(n);
        break;
    case Key::DocMenuPos:
        s.DocMenuPos = n;
        break;
    case Key::QinsertMenuPos:
        s.QinsertMenuPos = n;
        break;
    case Key::HideSpaceSymbols:
        s.HideSpaceSymbols = static_cast<BYTE>(n);
        break;
    case Key::UpdateRecentPositions:
        s.UpdateRecentPositions = static_cast<BYTE>(n);
        break;
    case Key::DefaultExt:
        s.DefaultExt = n;
        break;
    case Key::OpenCoding:
        s.OpenCoding = ClampCoding(n, IDM_OPEN_AUTO);
        break;
    case Key::SaveCoding:
        s.SaveCoding = ClampCoding(n, IDM_SAVE_DEFAULT);
        break;
    case Key::DetectUtf8:
        s.DetectUtf8 = static_cast<BYTE>(n);
        break;
    case Key::KeepLineEnds:
        s.KeepLineEnds = static_cast<BYTE>(n);
        break;
    case Key::BreakSymbols:
    case Key::TypeStr:
        break;
    }
    return true;
}

void ReadExternal(const WCHAR* modulePath, Configuration& c, ViewSettings& v) {
    WCHAR* path = ProgramFilePath(modulePath, u"external.ini");
    LineReader in(path);
    ce::LocalFree(path);
    while (const char* line = in.NextOrEnd()) {
        const ExternalKey* k = MatchKey(line);
        if (k && !ApplyExternal(k->key, line, c, v)) return;
    }
}

// The next line's integer, or 0 and the error flag.
LONG ReadInteger(LineReader& in) {
    LONG n = 0;
    const char* line = in.Next();
    if (in.error) return 0;
    if (!IntegerValue(line, Conversion::Decimal, &n)) {
        in.error = true;
        return 0;
    }
    return n;
}

BYTE ReadByte(LineReader& in) {
    return static_cast<BYTE>(ReadInteger(in));
}

bool ReadMain(const WCHAR* modulePath, Configuration& c, ViewSettings& v) {
    WCHAR* path = ProgramFilePath(modulePath, u"main.ini");
    LineReader in(path);
    ce::LocalFree(path);
    if (!in.Opened()) return false;
    Settings& s = c.settings;
    v.tabSize = ReadInteger(in);
    s.WordWrap = ReadByte(in);
    s.StatBar = ReadByte(in);
    s.ActiveList = ReadByte(in);
    s.SmartInput = ReadByte(in);
    s.ProgressBar = ReadByte(in);
    s.RecentNumber = ReadInteger(in);
    if (s.RecentNumber < 1 || s.RecentNumber > 35) in.error = true;
    s.CaretPos = ReadByte(in);
    s.WordWrapType = ReadByte(in);
    return !in.error;
}

bool ReadFont(const WCHAR* modulePath, int logPixelsY, Configuration& c, ViewSettings& v) {
    WCHAR* path = ProgramFilePath(modulePath, u"font.ini");
    LineReader in(path);
    ce::LocalFree(path);
    if (!in.Opened()) return false;
    ce::LOGFONTW& f = c.font;
    std::u16string face;
    if (!TextValue(in.Next(), true, &face)) in.error = true;
    // A longer name cannot be a face's; it is cut to what the description holds.
    CopyCut(face, f.lfFaceName, ce::LF_FACESIZE - 1);
    f.lfCharSet = ReadByte(in);
    f.lfClipPrecision = ReadByte(in);
    f.lfEscapement = ReadInteger(in);
    f.lfHeight = PointsToHeight(ReadInteger(in), logPixelsY);
    f.lfItalic = ReadByte(in);
    f.lfOrientation = ReadInteger(in);
    f.lfOutPrecision = ReadByte(in);
    f.lfPitchAndFamily = ReadByte(in);
    f.lfQuality = ReadByte(in);
    f.lfStrikeOut = ReadByte(in);
    f.lfUnderline = ReadByte(in);
    f.lfWeight = ReadInteger(in);
    f.lfWidth = ReadInteger(in);
    v.leftIndent = ReadInteger(in);
    return !in.error;
}

// Replaces the file at path with text; false, and the old file untouched, on any failure.
bool WriteWhole(const WCHAR* path, const std::string& text) {
    return ce::ReplaceFileContents(path, text.data(), text.size()) != 0;
}

void AppendLine(std::string& out, const char* format, long long value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

// The TypeStr list (items ended by zero units, then a second zero) as external.ini writes it:
// every item followed by '%', in the ANSI code page.
std::string TypeStrLine(const WCHAR* list) {
    std::u16string value;
    const WCHAR* end = list + TypeStrSize;
    for (const WCHAR* item = list; item < end && *item;) {
        const std::size_t n = ce::wcsnlen(item, static_cast<std::size_t>(end - item));
        value.append(item, n);
        value += u'%';
        item += n + 1;
    }
    char narrow[TypeStrSize * 4] = {};
    ce::WideCharToMultiByte(ce::CP_ACP, 0, value.c_str(), static_cast<int>(value.size()), narrow,
                            sizeof narrow - 1, nullptr, nullptr);
    return std::string("TypeStr = ") + narrow;
}

// external.ini with the lines of the settings the sheet changed (`c.externalChanged`: ViewSettings
// mask bits of the colours and the caret width, and the External* bits) set to their values, so
// that the reader gets exactly those values back. The file is taken in the reader's lines
// (SplitLine): each line the reader takes for one of those keys is replaced by the key's line; a
// key without such a line before the place where reading stops (the first other known key with
// a value that cannot be read) gets one just before that place, or at the end when reading does
// not stop; every other byte stays as it was.
std::string UpdatedExternal(const std::string& old, const ViewSettings& v, const Configuration& c) {
    struct Line {
        std::uint32_t bit;
        Key key;
        std::string text;
    };
    auto line = [](const char* format, long long value) {
        std::string out;
        AppendLine(out, format, value);
        return out;
    };
    const Settings& s = c.settings;
    const Line all[] = {
        {ViewBackgroundColor, Key::BGColor, line("BGColor = 0x%06llX", v.backgroundColor)},
        {ViewTextColor, Key::TextColor, line("TextColor = 0x%06llX", v.textColor)},
        {ViewCaretLineTextColor, Key::CaretTextColor,
         line("CaretTextColor = 0x%06llX", v.caretLineTextColor)},
        {ViewSelectionColor, Key::SelectionColor,
         line("SelectionColor = 0x%06llX", v.selectionColor)},
        {ViewSelectedTextColor, Key::SelectedTextColor,
         line("SelectedTextColor = 0x%06llX", v.selectedTextColor)},
        {ViewCaretWidth, Key::CaretWidth, line("CaretWidth = %lli", v.caretWidth)},
        {ExternalTypeStr, Key::TypeStr, TypeStrLine(s.TypeStr)},
        {ExternalOpenCoding, Key::OpenCoding,
         line("OpenCoding = %lli", s.OpenCoding - IDM_OPEN_AUTO)},
        {ExternalSaveCoding, Key::SaveCoding,
         line("SaveCoding = %lli", s.SaveCoding - IDM_SAVE_DEFAULT)},
    };
    std::vector<const Line*> lines;
    for (const Line& l : all)
        if (c.externalChanged & l.bit) lines.push_back(&l);
    const std::string lineEnd = old.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<bool> written(lines.size());
    auto addMissing = [&](std::string& out) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!written[i]) out += lines[i]->text + lineEnd;
    };
    // Values of the lines kept are applied to these only to see whether they can be read.
    Configuration scratch = c;
    ViewSettings scratchView = v;
    bool stopped = false;
    std::string out;
    char text[kLineLimit];
    for (std::size_t at = 0; at < old.size();) {
        const std::size_t size = SplitLine(old.data() + at, old.size() - at, text);
        const std::string bytes = old.substr(at, size);
        at += size;
        const ExternalKey* k = MatchKey(text);
        std::size_t i = 0;
        while (k && i < lines.size() && lines[i]->key != k->key)
            ++i;
        if (k && i < lines.size()) {
            out += lines[i]->text + lineEnd;
            if (!stopped) written[i] = true;
            continue;
        }
        if (!stopped && k && !ApplyExternal(k->key, text, scratch, scratchView)) {
            stopped = true;
            addMissing(out);
        }
        out += bytes;
        // A last line without a line feed gets one when lines are added after it; a line cut at
        // the limit needs none, the next line starts after it as it is.
        const bool adding =
            !stopped && std::find(written.begin(), written.end(), false) != written.end();
        if (at == old.size() && adding && bytes.back() != '\n' && size < kLineLimit - 1)
            out += bytes.back() == '\r' ? "\n" : lineEnd;
    }
    if (!stopped) addMissing(out);
    return out;
}

} // namespace

void ApplyDefaults(int logPixelsY, Configuration& c, ViewSettings& view) {
    Settings& s = c.settings;
    ApplyExternalDefaults(c, view);
    s.WordWrap = 0;
    s.WordWrapType = 0;
    s.StatBar = 0;
    s.SmartInput = 0;
    s.ProgressBar = 1;
    s.CaretPos = 0;
    s.RecentNumber = 10;
    s.ActiveList = 0;
    view.tabSize = 2;
    view.leftIndent = 0;
    ce::LOGFONTW& f = c.font;
    std::memset(&f, 0, sizeof f);
    f.lfHeight = PointsToHeight(10, logPixelsY);
    f.lfWeight = 300;
    f.lfQuality = 1;
    f.lfPitchAndFamily = 2;
    CopyCut(u"Tahoma", f.lfFaceName, ce::LF_FACESIZE - 1);
}

bool LoadConfiguration(const WCHAR* modulePath, int logPixelsY, Configuration& c,
                       ViewSettings& view) {
    // Read into copies, so that a file that fails half-way leaves nothing of itself behind.
    Configuration next = c;
    ViewSettings nextView = view;
    ApplyDefaults(logPixelsY, next, nextView);
    bool ok = modulePath != nullptr;
    if (ok) {
        ReadExternal(modulePath, next, nextView);
        ok = ReadMain(modulePath, next, nextView) &&
             ReadFont(modulePath, logPixelsY, next, nextView);
    }
    if (!ok) {
        ApplyDefaults(logPixelsY, c, view);
        c.dirty = DirtyMainIni | DirtyFontIni;
        return false;
    }
    next.dirty = c.dirty;
    c = next;
    const ce::HFONT font = view.font;
    const std::uint32_t mask = view.mask;
    view = nextView;
    view.font = font;
    view.mask = mask;
    return true;
}

bool SaveConfiguration(const WCHAR* modulePath, ce::HWND editor, int logPixelsY,
                       const Configuration& c) {
    if (c.dirty == 0) return true;
    const ce::LOGFONTW& f = c.font;
    if (ce::wcsnlen(f.lfFaceName, ce::LF_FACESIZE) >= static_cast<std::size_t>(ce::LF_FACESIZE))
        return false;
    WCHAR* mainPath = ProgramFilePath(modulePath, u"main.ini");
    WCHAR* fontPath = ProgramFilePath(modulePath, u"font.ini");
    bool ok = mainPath && fontPath;
    // TabSize and LeftIndent as the editor applied them (it limits both).
    ViewSettings applied{};
    applied.tabSize = -1;
    if (ok) {
        ce::SendMessageW(editor, EDM_GET_VIEW_SETTINGS, reinterpret_cast<ce::WPARAM>(&applied), 0);
        ok = applied.tabSize >= 1; // an editor that did not answer leaves nothing to write
    }
    if (ok && (c.dirty & DirtyMainIni)) {
        const Settings& s = c.settings;
        std::string text;
        AppendLine(text, "TabSize = %lli\n", applied.tabSize);
        AppendLine(text, "WordWrap = %lli\n", s.WordWrap);
        AppendLine(text, "StatBar = %lli\n", s.StatBar);
        AppendLine(text, "ActiveList = %lli\n", s.ActiveList);
        AppendLine(text, "SmartInput = %lli\n", s.SmartInput);
        AppendLine(text, "ProgressBar = %lli\n", s.ProgressBar);
        AppendLine(text, "RecentNumber = %lli\n", s.RecentNumber);
        AppendLine(text, "CaretPos = %lli\n", s.CaretPos);
        AppendLine(text, "WordWrapType = %lli", s.WordWrapType);
        ok = WriteWhole(mainPath, text);
    }
    if (ok && (c.dirty & DirtyFontIni)) {
        // Wide enough for any face of 31 units in any code page, so no name is cut.
        char face[ce::LF_FACESIZE * 4] = {};
        ce::WideCharToMultiByte(ce::CP_ACP, 0, f.lfFaceName, -1, face, sizeof face - 1, nullptr,
                                nullptr);
        std::string text = "FaceName = ";
        text += face;
        text += '\n';
        AppendLine(text, "CharSet = %lli\n", f.lfCharSet);
        AppendLine(text, "ClipPrecision = %lli\n", f.lfClipPrecision);
        AppendLine(text, "Escapement = %lli\n", f.lfEscapement);
        AppendLine(text, "Height = %lli\n", HeightToPoints(f.lfHeight, logPixelsY));
        AppendLine(text, "Italic = %lli\n", f.lfItalic);
        AppendLine(text, "Orientation = %lli\n", f.lfOrientation);
        AppendLine(text, "OutPrecision = %lli\n", f.lfOutPrecision);
        AppendLine(text, "PitchAndFamily = %lli\n", f.lfPitchAndFamily);
        AppendLine(text, "Quality = %lli\n", f.lfQuality);
        AppendLine(text, "StrikeOut = %lli\n", f.lfStrikeOut);
        AppendLine(text, "Underline = %lli\n", f.lfUnderline);
        AppendLine(text, "Weight = %lli\n", f.lfWeight);
        AppendLine(text, "Width = %lli\n", f.lfWidth);
        AppendLine(text, "LeftIndent = %lli\n", static_cast<ce::UINT>(applied.leftIndent));
        ok = WriteWhole(fontPath, text);
    }
    if (ok && (c.dirty & DirtyExternalIni)) {
        WCHAR* externalPath = ProgramFilePath(modulePath, u"external.ini");
        std::string old;
        ok = externalPath && ReadFileBytes(externalPath, &old) &&
             WriteWhole(externalPath, UpdatedExternal(old, applied, c));
        ce::LocalFree(externalPath);
    }
    ce::LocalFree(mainPath);
    ce::LocalFree(fontPath);
    return ok;
}

ce::WPARAM FileOptionsOf(const Settings& s) {
    return (s.DetectUtf8 ? FileDetectUtf8 : 0) | (s.KeepLineEnds ? FileKeepLineEnds : 0);
}

} // namespace wf
