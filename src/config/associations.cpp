// File associations in the registry (the extension's key, its Backup, the ProgID WrenfoldFile
// with its open commands and icon) and on the desktop (the default application of the
// extension's MIME type in mimeapps.list).
#include "config/associations.h"

#include "config/file_bytes.h"

#include "platform/fileio.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wf {
namespace {

using ce::BYTE;
using ce::DWORD;
using ce::HKEY;
using ce::LONG;
using ce::WCHAR;

// Ties a file extension to the program in two independent places: the registry and the desktop's
// mimeapps.list. In the registry, ReadAssociation reports whether the extension's key exists and
// whether its default value is ours; Associate and Deassociate take that existence as an argument,
// the first saving a foreign default under Backup and the second putting it back or removing what
// is left. On the desktop, an extension is mapped to a MIME type, and that type's line in the
// defaults section is edited as text while other lines are kept. The registry functions return 0
// or an error code, and the desktop ones that edit or query the list return a bool.
constexpr WCHAR BackupName[] = u"Backup";
constexpr WCHAR OpenCommandKey[] = u"WrenfoldFile\\Shell\\Open\\Command";
constexpr WCHAR OpenDocCommandKey[] = u"WrenfoldFile\\Shell\\OpenDoc\\Command";
constexpr WCHAR IconKey[] = u"WrenfoldFile\\DefaultIcon";

// A value's type and data.
struct Value {
    // The data stays as raw bytes beside its type, so that a default moved to Backup and back
    // returns exactly as it was.
    DWORD type = ce::REG_NONE;
    std::vector<BYTE> data;
};

// Reads the value whatever its size. ERROR_FILE_NOT_FOUND when there is none.
LONG ReadValue(HKEY key, const WCHAR* name, Value* v) {
    // The first call, without a buffer, only asks for the size; the second fetches the data. The
    // last resize keeps just the bytes that the second call reported.
    DWORD size = 0;
    LONG e = ce::RegQueryValueExW(key, name, nullptr, &v->type, nullptr, &size);
    if (e != 0) return e;
    v->data.resize(size);
    e = ce::RegQueryValueExW(key, name, nullptr, &v->type, v->data.data(), &size);
    v->data.resize(size);
    return e;
}

LONG WriteValue(HKEY key, const WCHAR* name, const Value& v) {
    return ce::RegSetValueExW(key, name, 0, v.type, v.data.data(),
                              static_cast<DWORD>(v.data.size()));
}

LONG WriteText(HKEY key, const WCHAR* name, const std::u16string& text) {
    // The size is in bytes and includes the terminating null: a text of 3 characters passes 8.
    return ce::RegSetValueExW(key, name, 0, ce::REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

// The value names a text that begins with the ProgID.
bool NamesProgId(const Value& v) {
    if (v.type != ce::REG_SZ && v.type != ce::REG_EXPAND_SZ) return false;
    // Leaves out the terminating null, so this is a prefix test: a longer text that begins with
    // ProgId also counts. The length check that follows keeps memcmp from reading past short data.
    const std::size_t n = sizeof(ProgId) / sizeof(WCHAR) - 1;
    if (v.data.size() < n * sizeof(WCHAR)) return false;
    return std::memcmp(v.data.data(), ProgId, n * sizeof(WCHAR)) == 0;
}

// Creates key (under HKEY_CLASSES_ROOT), sets its default value to text and closes it.
bool CreateWithDefault(const WCHAR* key, const std::u16string& text) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    if (ce::RegCreateKeyExW(ce::HKEY_CLASSES_ROOT, key, 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr,
                            &k, &disposition) != 0)
        return false;
    const bool set = WriteText(k, u"", text) == 0;
    // The close stands first in the condition so that it runs even when setting the value failed.
    return ce::RegCloseKey(k) == 0 && set;
}

// ---- desktop files ----

std::u16string HostPath(const std::string& path) {
    const int n = ce::MultiByteToWideChar(ce::CP_UTF8, 0, path.data(),
                                          static_cast<int>(path.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (n)
        ce::MultiByteToWideChar(ce::CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                out.data(), n);
    return out;
}

// The file's bytes; false when it exists and cannot be read (a missing file is empty).
bool ReadBytes(const std::string& path, std::string* out, bool* exists) {
    return ReadFileBytes(HostPath(path).c_str(), out, exists);
}

bool ReplaceBytes(const std::string& path, const std::string& bytes) {
    const std::u16string host = HostPath(path);
    return ce::ReplaceFileContents(host.c_str(), bytes.data(), bytes.size()) != 0;
}

std::string Trim(const std::string& s) {
    // The carriage return counts as blank, so lines ending in CR LF compare like those ending in
    // LF, and a lone one reads as empty.
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Lines lose their LF but keep a CR. A final LF starts no extra line: "a\nb\n" and "a\nb" both
// give two lines, so SetDesktopDefaults has to remember the difference itself.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    return lines;
}

std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> ids;
    std::size_t at = 0;
    // The end position is allowed so that a last item without a semicolon is handled like the
    // rest. Empty items are dropped: "a;;b;" gives a and b.
    while (at <= value.size()) {
        std::size_t semi = value.find(';', at);
        if (semi == std::string::npos) semi = value.size();
        const std::string id = Trim(value.substr(at, semi - at));
        if (!id.empty()) ids.push_back(id);
        at = semi + 1;
    }
    return ids;
}

const char DefaultsSection[] = "[Default Applications]";

bool IsSection(const std::string& line) {
    return !Trim(line).empty() && Trim(line)[0] == '[';
}

// The key of a "key=value" line inside a section, or empty.
std::string KeyOf(const std::string& line) {
    const std::size_t eq = line.find('=');
    // A commented line such as "#a=b" is not singled out; its key is "#a", which does not equal
    // the type asked for.
    if (eq == std::string::npos || IsSection(line)) return {};
    return Trim(line.substr(0, eq));
}

// Meant for lines where KeyOf found a key; without '=' it would return the whole line.
std::string ValueOf(const std::string& line) {
    return line.substr(line.find('=') + 1);
}

// Lines [first, end) of the defaults section; false when the file has none.
bool FindDefaults(const std::vector<std::string>& lines, std::size_t* first, std::size_t* end) {
    *first = *end = lines.size();
    // Only the first such section counts. Without one, both positions are the number of lines, so
    // a loop over the range does nothing.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]) != DefaultsSection) continue;
        *first = i + 1;
        std::size_t j = i + 1;
        while (j < lines.size() && !IsSection(lines[j]))
            ++j;
        *end = j;
        return true;
    }
    return false;
}

} // namespace

int ReadAssociation(const WCHAR* extension, AssociationState* state) {
    *state = {};
    HKEY k = nullptr;
    // A key that cannot be opened is reported as absent, with success and both flags false.
    if (ce::RegOpenKeyExW(ce::HKEY_CLASSES_ROOT, extension, 0, ce::KEY_READ, &k) != 0) return 0;
    state->keyExisted = true;
    Value v;
    const LONG e = ReadValue(k, u"", &v);
    // Closed before any result is looked at, so that no return below leaves the key open.
    const bool closed = ce::RegCloseKey(k) == 0;
    // A key without a default value (only other values, or subkeys) is simply not ours.
    if (e == static_cast<LONG>(ce::ERROR_FILE_NOT_FOUND)) return closed ? 0 : ErrAssociate;
    if (e != 0 || !closed) return ErrAssociate;
    state->associated = NamesProgId(v);
    return 0;
}

int Associate(const WCHAR* extension, bool keyExisted, const WCHAR* modulePath) {
    HKEY k = nullptr;
    if (keyExisted) {
        if (ce::RegOpenKeyExW(ce::HKEY_CLASSES_ROOT, extension, 0, ce::KEY_ALL_ACCESS, &k) != 0)
            return ErrAssociate;
        Value previous;
        const LONG e = ReadValue(k, u"", &previous);
        // Without a default value there is nothing to keep; a default that is already ours is
        // not kept either, or taking ours away would give it back.
        const bool keep = e == 0 && !NamesProgId(previous);
        // Having no default value is fine; any other read error stops here, before the old default
        // could be overwritten unsaved.
        if ((e != 0 && e != static_cast<LONG>(ce::ERROR_FILE_NOT_FOUND)) ||
            (keep && WriteValue(k, BackupName, previous) != 0)) {
            ce::RegCloseKey(k);
            return ErrAssociate;
        }
    } else {
        DWORD disposition = 0;
        if (ce::RegCreateKeyExW(ce::HKEY_CLASSES_ROOT, extension, 0, nullptr, 0, ce::KEY_ALL_ACCESS,
                                nullptr, &k, &disposition) != 0)
            return ErrAssociate;
    }
    // This must come after the backup, since it replaces the value that the backup copies.
    const bool set = WriteText(k, u"", ProgId) == 0;
    if (ce::RegCloseKey(k) != 0 || !set) return ErrAssociate;

    HKEY command = nullptr;
    // The ProgID's keys are shared by all extensions. Once the open command exists they are left
    // as they are, so modulePath matters only when it is missing.
    if (ce::RegOpenKeyExW(ce::HKEY_CLASSES_ROOT, OpenCommandKey, 0, ce::KEY_READ, &command) == 0)
        return ce::RegCloseKey(command) == 0 ? 0 : ErrAssociate;
    const std::u16string path = modulePath ? modulePath : u"";
    // Quotes around both parts keep a path with blanks together: /opt/my app gives "/opt/my app"
    // "%1".
    const std::u16string open = u"\"" + path + u"\" \"%1\"";
    if (!CreateWithDefault(OpenCommandKey, open) || !CreateWithDefault(OpenDocCommandKey, open) ||
        !CreateWithDefault(IconKey, path + u",0"))
        return ErrAssociate;
    return 0;
}

int Deassociate(const WCHAR* extension, bool keyExisted) {
    // Without a key there is nothing to take back, which counts as success.
    if (!keyExisted) return 0;
    HKEY k = nullptr;
    if (ce::RegOpenKeyExW(ce::HKEY_CLASSES_ROOT, extension, 0, ce::KEY_ALL_ACCESS, &k) != 0)
        return ErrDeassociate;
    bool hasBackup = false, hasOthers = false;
    // Looks through the values to learn what else the key holds. The default value has an empty
    // name and is not counted as another; Backup is matched without regard to case, as registry
    // names are.
    for (DWORD i = 0;; ++i) {
        WCHAR name[512];
        // Each call replaces this with the name's length, so it starts at full capacity in every
        // round.
        DWORD nameSize = 512;
        const LONG e = ce::RegEnumValueW(k, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (e == static_cast<LONG>(ce::ERROR_NO_MORE_ITEMS)) break;
        if (e != 0) {
            ce::RegCloseKey(k);
            return ErrDeassociate;
        }
        if (ce::_wcsicmp(name, BackupName) == 0)
            hasBackup = true;
        else if (nameSize > 0)
            hasOthers = true;
    }
    WCHAR sub[256];
    DWORD subSize = 256;
    const bool hasSubkeys =
        ce::RegEnumKeyExW(k, 0, sub, &subSize, nullptr, nullptr, nullptr, nullptr) == 0;

    if (hasBackup) {
        Value previous;
        // The order protects the saved value: Backup is deleted only after it was read and written
        // back as the default. If a step fails, the later ones are skipped and Backup stays.
        const bool ok = ReadValue(k, BackupName, &previous) == 0 &&
                        WriteValue(k, u"", previous) == 0 &&
                        ce::RegDeleteValueW(k, BackupName) == 0;
        return ce::RegCloseKey(k) == 0 && ok ? 0 : ErrDeassociate;
    }
    if (hasOthers || hasSubkeys) {
        // The key holds more than the association: only the association goes.
        const LONG e = ce::RegDeleteValueW(k, u"");
        // A default value that is already gone is the wanted result, not an error.
        const bool ok = e == 0 || e == static_cast<LONG>(ce::ERROR_FILE_NOT_FOUND);
        return ce::RegCloseKey(k) == 0 && ok ? 0 : ErrDeassociate;
    }
    // At this point the key holds at most its default value, so it can go as a whole, after its
    // handle is closed.
    if (ce::RegCloseKey(k) != 0) return ErrDeassociate;
    return ce::RegDeleteKeyW(ce::HKEY_CLASSES_ROOT, extension) == 0 ? 0 : ErrDeassociate;
}

std::string MimeTypeOf(const WCHAR* extension) {
    // The extension must bring its own dot: ".TXT" becomes "*.txt". The result is compared with
    // the patterns as text, not expanded.
    std::string glob = "*";
    for (const WCHAR* p = extension; *p; ++p)
        glob += static_cast<char>(*p < 0x80 ? ce::towlower(*p) : u'?');
    std::vector<std::string> dirs;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The user's folder comes before the system's, which decides between types of equal weight
    // further down.
    if (dataHome && *dataHome)
        dirs.push_back(dataHome);
    else if (home && *home)
        dirs.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t colon = list.find(':', at);
        if (colon == std::string::npos) colon = list.size();
        // Empty entries, as in "/a::/b", are skipped.
        if (colon > at) dirs.push_back(list.substr(at, colon - at));
        at = colon + 1;
    }
    std::string best;
    int bestWeight = -1;
    for (const std::string& dir : dirs) {
        std::string text;
        bool exists = false;
        if (!ReadBytes(dir + "/mime/globs2", &text, &exists) || !exists) continue;
        for (const std::string& line : SplitLines(text)) {
            // weight:type:glob[:flags]
            const std::size_t a = line.find(':');
            const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
            // Two colons were found if the second test is reached, so the line is not empty and
            // line[0] exists. In "50:text/plain:*.txt" the colons are at 2 and 13, which gives
            // weight 50 and type text/plain.
            if (b == std::string::npos || line[0] == '#') continue;
            std::size_t c = line.find(':', b + 1);
            if (c == std::string::npos) c = line.size();
            std::string pattern = Trim(line.substr(b + 1, c - b - 1));
            for (char& ch : pattern)
                ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
            if (pattern != glob) continue;
            const int weight = std::atoi(line.substr(0, a).c_str());
            // Only a greater weight replaces the choice, so the first folder and line win a tie.
            // Starting from -1 lets a weight of 0 count.
            if (weight > bestWeight) {
                bestWeight = weight;
                best = line.substr(a + 1, b - a - 1);
            }
        }
    }
    return best.empty() ? "text/plain" : best;
}

std::string DesktopDefaultsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME. If neither serves, the path is
    // empty, which SetDesktopDefaults refuses.
    if (config && *config == '/') return std::string(config) + "/mimeapps.list";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/mimeapps.list";
    return {};
}

bool SetDesktopDefaults(const std::string& path, const std::vector<std::string>& ours,
                        const std::vector<std::string>& notOurs) {
    if (path.empty()) return false;
    std::string text;
    bool exists = false;
    // A file that exists but cannot be read must stop the work here; going on with empty text
    // would replace its contents. A missing file goes on as empty.
    if (!ReadBytes(path, &text, &exists)) return false;
    std::vector<std::string> lines = SplitLines(text);
    const bool endsWithLf = text.empty() || text.back() == '\n';
    // Lines we write end as the file's own lines do.
    const std::string cr = text.find("\r\n") != std::string::npos ? "\r" : "";
    auto wanted = [&](const std::string& type) {
        return std::find(ours.begin(), ours.end(), type) != ours.end();
    };
    auto unwanted = [&](const std::string& type) {
        return std::find(notOurs.begin(), notOurs.end(), type) != notOurs.end();
    };
    bool changed = false;
    std::size_t first, end;
    const bool hasSection = FindDefaults(lines, &first, &end);
    std::vector<std::string> placed;
    for (std::size_t i = first; i < end; ++i) {
        const std::string type = KeyOf(lines[i]);
        if (type.empty() || (!wanted(type) && !unwanted(type))) continue;
        std::vector<std::string> ids = SplitList(ValueOf(lines[i]));
        const std::vector<std::string> before = ids;
        // Removing every mention of our entry first and then inserting it in front both moves it
        // and drops duplicates: "a;ours;b" becomes "ours;a;b" for a wanted type and "a;b" for an
        // unwanted one.
        ids.erase(std::remove(ids.begin(), ids.end(), DesktopEntryName), ids.end());
        // When a type has several lines, only the first gets our entry, and it is taken out of the
        // later ones. A type in both lists is treated as wanted.
        const bool firstLine = std::find(placed.begin(), placed.end(), type) == placed.end();
        if (wanted(type) && firstLine) {
            ids.insert(ids.begin(), DesktopEntryName);
            placed.push_back(type);
        }
        // A line whose list did not change keeps its exact text, spacing included.
        if (ids == before) continue;
        changed = true;
        if (ids.empty()) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            // The next line has moved into this position, so the index steps back to visit it. It
            // cannot go below zero, as the section's header stands before the first line of the
            // range.
            --i;
            --end;
            continue;
        }
        std::string value;
        for (const std::string& id : ids)
            value += id + ";";
        // The rebuilt line has lost its carriage return, so cr puts it back where the file uses
        // them.
        lines[i] = type + "=" + value + cr;
    }
    std::vector<std::string> added;
    for (const std::string& type : ours)
        if (std::find(placed.begin(), placed.end(), type) == placed.end() &&
            std::find(added.begin(), added.end(), type) == added.end())
            added.push_back(type + "=" + DesktopEntryName + ";" + cr);
    if (!added.empty()) {
        changed = true;
        if (!hasSection) {
            // Keeps a blank line between the old content and the new section, unless one is there
            // already.
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back(cr);
            lines.push_back(DefaultsSection + cr);
            // An empty range just after the new header, so the step back over blank lines below
            // stops at once.
            first = end = lines.size();
        }
        // After the section's last line that is not blank.
        std::size_t at = end;
        while (at > first && Trim(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }
    // Nothing to do counts as success, and the file is not touched or created.
    if (!changed) return true;
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        // A last line without a line feed stays that way if lines were only edited; once lines
        // were added, the text ends with one.
        if (i + 1 < lines.size() || endsWithLf || !added.empty()) out += "\n";
    }
    return ReplaceBytes(path, out);
}

bool IsDesktopDefault(const std::string& path, const std::string& mimeType) {
    std::string text;
    bool exists = false;
    if (!ReadBytes(path, &text, &exists) || !exists) return false;
    const std::vector<std::string> lines = SplitLines(text);
    std::size_t first, end;
    // The result is not needed: without the section the range is empty and the answer is false.
    FindDefaults(lines, &first, &end);
    for (std::size_t i = first; i < end; ++i) {
        if (KeyOf(lines[i]) != mimeType) continue;
        const std::vector<std::string> ids = SplitList(ValueOf(lines[i]));
        // The type's first line decides, and only its first entry counts; being further down the
        // list is not being the default.
        return !ids.empty() && ids.front() == DesktopEntryName;
    }
    return false;
}

} // namespace wf
