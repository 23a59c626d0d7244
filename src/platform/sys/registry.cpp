// The registry: a tree of keys and values in memory, read lazily from `registry.dat` in the
// device's program directory and written back atomically (temporary file, fsync, rename)
// after every change.
//
// File format (UTF-8 text, one record per line; blank lines and lines starting with '#' are
// ignored):
//   wrenfold registry 2                 first record (files of version 1 are read alike)
//   key "HKEY_CLASSES_ROOT" ".txt"      a key, as its path of quoted names from a root key;
//                                       the values below belong to it
//   sub 1 "shell"                       a key by its path from the key N levels above the
//                                       previous key (0: the previous key itself), so that a
//                                       deep tree is written in a size linear in its own
//   value "name" sz "text"              REG_SZ (expand_sz: REG_EXPAND_SZ), stored with one
//                                       terminating zero; "" names the default value
//   value "name" dword 42               REG_DWORD of four bytes, decimal
//   value "name" hex 3 0a1b2c           any other type or shape: type number and data bytes
//   end                                 last record: a file without it is damaged
// Quoted text escapes '"' and '\' with a backslash, and control characters and unpaired
// surrogates as \uXXXX. Keys lie at most 512 levels below their root key. A file that does not
// follow this is damaged: the call that found it fails with ERROR_BADDB, one line on stderr says
// so, the file is renamed to `registry.dat.bad` (never overwritten), and the registry starts
// empty. Something other than a regular file in its place is never read (a pipe would block)
// nor replaced.
#include "platform/fileio.h"
#include "platform/internal/device_state.h"
#include "platform/internal/system.h"
#include "platform/kernel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce {
namespace {

constexpr const char* kFileName = "registry.dat";
constexpr const char* kHeader = "wrenfold registry 2";
constexpr const char* kOldHeader = "wrenfold registry 1";
constexpr std::size_t kMaxNameLength = 255;
// Levels of keys below a root key, as on the device; nothing deeper is read or made, so the
// tree's recursive walks stay shallow.
constexpr std::size_t kMaxDepth = 512;

struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string name;
    Key* parent = nullptr;
    std::size_t depth = 0;                                  // levels below its root key
    std::map<std::u16string, std::shared_ptr<Key>> subkeys; // by folded name
    std::vector<Value> values;                              // in the order they were made
    bool deleted = false;
};

constexpr const char16_t* kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                          u"HKEY_LOCAL_MACHINE"};
constexpr int kRootCount = 3;

struct Registry {
    bool loaded = false;
    bool persist = true;        // false when the file may not be written (kept unreadable)
    bool dirty = false;         // a change that did not reach the file
    bool reportedWrite = false; // the write failure was told on stderr
    std::string path;
    std::shared_ptr<Key> roots[kRootCount];
    std::unordered_map<std::uintptr_t, std::shared_ptr<Key>> handles;
    std::uintptr_t nextHandle = 0x10000;
};

Registry& Reg() {
    static Registry reg;
    return reg;
}

std::u16string Fold(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = detail::FoldCase(c);
    return out;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (detail::FoldCase(a[i]) != detail::FoldCase(b[i])) return false;
    return true;
}

int RootIndex(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return 0;
    if (key == HKEY_CURRENT_USER) return 1;
    if (key == HKEY_LOCAL_MACHINE) return 2;
    return -1;
}

void ClearTree(Registry& r) {
    for (int i = 0; i < kRootCount; ++i) {
        r.roots[i] = std::make_shared<Key>();
        r.roots[i]->name = kRootNames[i];
    }
}

// ---- quoted text ----

std::string Quote(std::u16string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        const bool pairStart = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() &&
                               s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF && !pairStart)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        } else {
            std::string utf8;
            detail::Utf16ToUtf8Strict(s.substr(i, pairStart ? 2 : 1), utf8);
            out += utf8;
            if (pairStart) ++i;
        }
    }
    out += '"';
    return out;
}

// Splits a record into words and quoted texts. False when a quote is not closed or an escape
// is malformed.
struct Token {
    bool quoted;
    std::u16string text;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Tokenize(const std::string& line, std::vector<Token>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] != '"') {
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            out.push_back({false, detail::Utf8ToUtf16(line.substr(start, i - start))});
            continue;
        }
        ++i;
        std::u16string text;
        std::string run; // UTF-8 between escapes
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c != '\\') {
                run += c;
                ++i;
                continue;
            }
            text += detail::Utf8ToUtf16(run);
            run.clear();
            if (i + 1 >= line.size()) return false;
            const char e = line[i + 1];
            if (e == '"' || e == '\\') {
                text += static_cast<char16_t>(e);
                i += 2;
            } else if (e == 'u' && i + 6 <= line.size()) {
                unsigned v = 0;
                for (int k = 0; k < 4; ++k) {
                    const int d = HexDigit(line[i + 2 + static_cast<std::size_t>(k)]);
                    if (d < 0) return false;
                    v = v * 16 + static_cast<unsigned>(d);
                }
                text += static_cast<char16_t>(v);
                i += 6;
            } else {
                return false;
            }
        }
        if (!closed) return false;
        text += detail::Utf8ToUtf16(run);
        out.push_back({true, std::move(text)});
        // A quoted text ends at a blank or the end of the record.
        if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
    }
    return true;
}

// ---- the file ----

Key* FindChild(Key* k, std::u16string_view name) {
    auto it = k->subkeys.find(Fold(name));
    return it == k->subkeys.end() ? nullptr : it->second.get();
}

Key* AddChild(Key* k, std::u16string_view name) {
    if (Key* existing = FindChild(k, name)) return existing;
    auto child = std::make_shared<Key>();
    child->name = std::u16string(name);
    child->parent = k;
    child->depth = k->depth + 1;
    Key* raw = child.get();
    k->subkeys.emplace(Fold(name), std::move(child));
    return raw;
}

Value* FindValue(Key* k, std::u16string_view name) {
    for (Value& v : k->values)
        if (SameName(v.name, name)) return &v;
    return nullptr;
}

void PutValue(Key* k, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size) {
    Value* v = FindValue(k, name);
    if (v == nullptr) {
        k->values.push_back({std::u16string(name), type, {}});
        v = &k->values.back();
    }
    v->type = type;
    v->data.assign(data, data + size);
}

bool ParseNumber(const std::u16string& s, unsigned long long max, unsigned long long* out) {
    if (s.empty() || s.size() > 20) return false;
    unsigned long long v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
        if (v > max) return false;
    }
    *out = v;
    return true;
}

// Reads the file's records into the (empty) tree. Returns an empty string when the file is
// sound, else what is wrong with it.
std::string Parse(Registry& r, const std::string& content) {
    std::size_t pos = 0;
    int lineNo = 0;
    bool sawHeader = false, sawEnd = false;
    Key* current = nullptr;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        if (nl == std::string::npos) nl = content.size();
        std::string line = content.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (sawEnd) return where + "text after the end record";
        std::vector<Token> t;
        if (!Tokenize(line, t)) return where + "malformed quoted text";
        if (!sawHeader) {
            if (line.substr(first) != kHeader && line.substr(first) != kOldHeader)
                return where + "not a registry file";
            sawHeader = true;
            continue;
        }
        const std::u16string& word = t[0].text;
        if (t[0].quoted) return where + "unknown record";
        if (word == u"end" && t.size() == 1) {
            sawEnd = true;
        } else if (word == u"key" || word == u"sub") {
            std::size_t names = 2;
            if (word == u"key") {
                if (t.size() < 2) return where + "key without a path";
                current = nullptr;
                for (int i = 0; i < kRootCount; ++i)
                    if (t[1].text == kRootNames[i]) current = r.roots[i].get();
                if (current == nullptr || !t[1].quoted) return where + "unknown root key";
            } else {
                unsigned long long up;
                if (current == nullptr) return where + "sub without a key before it";
                if (t.size() < 3 || t[1].quoted || !ParseNumber(t[1].text, current->depth, &up))
                    return where + "bad level";
                for (; up > 0; --up)
                    current = current->parent;
            }
            for (std::size_t i = names; i < t.size(); ++i) {
                const std::u16string& n = t[i].text;
                if (!t[i].quoted || n.empty() || n.size() > kMaxNameLength ||
                    n.find_first_of(std::u16string_view(u"\\\0", 2)) != std::u16string::npos)
                    return where + "bad key name"; // a name the API could not ask for again
                if (current->depth == kMaxDepth) return where + "keys nested too deep";
                current = AddChild(current, n);
            }
        } else if (word == u"value") {
            if (current == nullptr) return where + "value outside a key";
            if (t.size() < 3 || !t[1].quoted || t[2].quoted) return where + "malformed value";
            if (t[1].text.find(u'\0') != std::u16string::npos) return where + "bad value name";
            const std::u16string& kind = t[2].text;
            if ((kind == u"sz" || kind == u"expand_sz") && t.size() == 4 && t[3].quoted) {
                std::u16string s = t[3].text;
                s.push_back(0);
                PutValue(current, t[1].text, kind == u"sz" ? REG_SZ : REG_EXPAND_SZ,
                         reinterpret_cast<const BYTE*>(s.data()), s.size() * sizeof(char16_t));
            } else if (kind == u"dword" && t.size() == 4 && !t[3].quoted) {
                unsigned long long v;
                if (!ParseNumber(t[3].text, 0xFFFFFFFFull, &v)) return where + "bad number";
                const DWORD d = static_cast<DWORD>(v);
                PutValue(current, t[1].text, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4);
            } else if (kind == u"hex" && (t.size() == 4 || t.size() == 5) && !t[3].quoted) {
                unsigned long long type;
                if (!ParseNumber(t[3].text, 0xFFFFFFFFull, &type)) return where + "bad type";
                std::vector<BYTE> bytes;
                if (t.size() == 5) {
                    const std::u16string& h = t[4].text;
                    if (t[4].quoted || h.size() % 2 != 0) return where + "bad data";
                    for (std::size_t i = 0; i < h.size(); i += 2) {
                        const int a = h[i] < 128 ? HexDigit(static_cast<char>(h[i])) : -1;
                        const int b = h[i + 1] < 128 ? HexDigit(static_cast<char>(h[i + 1])) : -1;
                        if (a < 0 || b < 0) return where + "bad data";
                        bytes.push_back(static_cast<BYTE>(a * 16 + b));
                    }
                }
                PutValue(current, t[1].text, static_cast<DWORD>(type), bytes.data(), bytes.size());
            } else {
                return where + "malformed value";
            }
        } else {
            return where + "unknown record";
        }
    }
    if (!sawHeader) return "empty file";
    if (!sawEnd) return "the file ends before its end record";
    return {};
}

// The shape of a REG_SZ that the file can show as text: whole units, one terminator, at the end.
bool IsPlainString(const Value& v) {
    if ((v.type != REG_SZ && v.type != REG_EXPAND_SZ) || v.data.size() < 2 ||
        v.data.size() % 2 != 0)
        return false;
    const std::size_t units = v.data.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char16_t c;
        std::memcpy(&c, v.data.data() + i * 2, 2);
        if ((c == 0) != (i + 1 == units)) return false;
    }
    return true;
}

void WriteValues(const Key& k, std::string& out) {
    for (const Value& v : k.values) {
        out += "value " + Quote(v.name);
        if (IsPlainString(v)) {
            std::u16string s(v.data.size() / 2 - 1, u'\0');
            std::memcpy(s.data(), v.data.data(), s.size() * 2);
            out += v.type == REG_SZ ? " sz " : " expand_sz ";
            out += Quote(s);
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            DWORD d;
            std::memcpy(&d, v.data.data(), 4);
            out += " dword " + std::to_string(d);
        } else {
            out += " hex " + std::to_string(v.type);
            if (!v.data.empty()) {
                out += ' ';
                static const char digits[] = "0123456789abcdef";
                for (BYTE b : v.data) {
                    out += digits[b >> 4];
                    out += digits[b & 15];
                }
            }
        }
        out += "\n";
    }
}

// Writes k and the keys below it, each by its name from the key written last (at depth
// `last`). Recursive, at most kMaxDepth deep.
void WriteKey(const Key& k, std::size_t& last, std::string& out) {
    out += "sub " + std::to_string(last + 1 - k.depth) + " " + Quote(k.name) + "\n";
    last = k.depth;
    WriteValues(k, out);
    for (const auto& [folded, child] : k.subkeys)
        WriteKey(*child, last, out);
}

// Writes the whole tree: a reader sees either the old file or the new one, never a mix.
bool Save(Registry& r) {
    if (!r.persist) return true;
    std::string out = "# The device registry. Written by the platform after every change.\n";
    out += kHeader;
    out += "\n";
    for (const auto& root : r.roots) {
        if (root->values.empty() && root->subkeys.empty()) continue;
        out += "key " + Quote(root->name) + "\n";
        WriteValues(*root, out);
        std::size_t last = 0;
        for (const auto& [folded, child] : root->subkeys)
            WriteKey(*child, last, out);
    }
    out += "end\n";
    // The file's own replacement: an exclusive temporary file under a fresh name, never one a
    // link planted beside it could redirect.
    const std::u16string path = detail::Utf8ToUtf16(r.path);
    const bool ok = ReplaceFileContents(path.c_str(), out.data(), out.size());
    const int err = errno;
    if (!ok) {
        if (!r.reportedWrite)
            std::fprintf(stderr, "wrenfold: cannot write the registry file %s: %s\n",
                         r.path.c_str(), std::strerror(err));
        r.reportedWrite = true;
        r.dirty = true;
        return false;
    }
    r.dirty = false;
    r.reportedWrite = false;
    return true;
}

// Reads the registry on first use after a device start. Returns ERROR_BADDB to the one call
// that found the file damaged; later calls see the (empty) registry.
LONG Ensure() {
    Registry& r = Reg();
    if (r.loaded) return ERROR_SUCCESS;
    static bool registered = false;
    if (!registered) {
        registered = true;
        detail::OnDeviceStop(&detail::ResetRegistryState);
    }
    r.loaded = true;
    r.persist = true;
    r.dirty = false;
    r.reportedWrite = false;
    ClearTree(r);
    std::string dir = detail::ProgramDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    r.path = dir + kFileName;

    std::string content;
    // Without blocking: a pipe in the file's place must not hold the caller up.
    int fd = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        std::fprintf(stderr,
                     "wrenfold: the registry file %s is not a regular file; changes stay in "
                     "memory\n",
                     r.path.c_str());
        r.persist = false;
        return ERROR_CANTREAD;
    }
    if (fd < 0) {
        if (errno == ENOENT) return ERROR_SUCCESS;
        std::fprintf(stderr,
                     "wrenfold: cannot read the registry file %s: %s; changes stay in "
                     "memory\n",
                     r.path.c_str(), std::strerror(errno));
        r.persist = false;
        return ERROR_CANTREAD;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            std::fprintf(stderr,
                         "wrenfold: cannot read the registry file %s: %s; changes stay "
                         "in memory\n",
                         r.path.c_str(), std::strerror(err));
            r.persist = false;
            return ERROR_CANTREAD;
        }
        if (n == 0) break;
        content.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);

    const std::string problem = Parse(r, content);
    if (problem.empty()) return ERROR_SUCCESS;
    ClearTree(r);
    const std::string aside = r.path + ".bad";
    if (::rename(r.path.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr,
                     "wrenfold: the registry file %s is damaged (%s); it was renamed to %s and "
                     "the registry starts empty\n",
                     r.path.c_str(), problem.c_str(), aside.c_str());
    } else {
        std::fprintf(stderr,
                     "wrenfold: the registry file %s is damaged (%s) and cannot be renamed (%s); "
                     "changes stay in memory\n",
                     r.path.c_str(), problem.c_str(), std::strerror(errno));
        r.persist = false;
    }
    return ERROR_BADDB;
}

struct Resolved {
    LONG error = ERROR_SUCCESS;
    Key* key = nullptr;
};

Resolved Resolve(HKEY h) {
    Registry& r = Reg();
    const int root = RootIndex(h);
    if (root >= 0) return {ERROR_SUCCESS, r.roots[root].get()};
    auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == r.handles.end()) return {ERROR_INVALID_HANDLE, nullptr};
    if (it->second->deleted) return {ERROR_KEY_DELETED, nullptr};
    return {ERROR_SUCCESS, it->second.get()};
}

// Splits "a\b\c" into names. A trailing backslash is allowed; empty names elsewhere are not.
LONG SplitPath(LPCWSTR subKey, std::vector<std::u16string_view>& names) {
    if (subKey == nullptr) return ERROR_SUCCESS;
    std::u16string_view s(subKey);
    if (!s.empty() && s.back() == u'\\') s.remove_suffix(1);
    if (s.empty()) return ERROR_SUCCESS;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bs = s.find(u'\\', start);
        const std::u16string_view name = s.substr(
            start, bs == std::u16string_view::npos ? std::u16string_view::npos : bs - start);
        if (name.empty()) return ERROR_BAD_PATHNAME;
        if (name.size() > kMaxNameLength) return ERROR_INVALID_PARAMETER;
        names.push_back(name);
        if (bs == std::u16string_view::npos) break;
        start = bs + 1;
    }
    return ERROR_SUCCESS;
}

std::shared_ptr<Key> SharedOf(Key* k) {
    if (k->parent == nullptr) {
        for (auto& root : Reg().roots)
            if (root.get() == k) return root;
        return nullptr;
    }
    return k->parent->subkeys.at(Fold(k->name));
}

HKEY NewHandle(Key* k) {
    Registry& r = Reg();
    const std::uintptr_t id = r.nextHandle;
    r.nextHandle += 4;
    r.handles.emplace(id, SharedOf(k));
    return reinterpret_cast<HKEY>(id);
}

// Copies stored bytes to a caller's buffer with the size rules of the real API.
LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type) *type = v.type;
    const DWORD need = static_cast<DWORD>(v.data.size());
    if (data == nullptr) {
        if (size) *size = need;
        return ERROR_SUCCESS;
    }
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    if (*size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(data, v.data.data(), need);
    *size = need;
    return ERROR_SUCCESS;
}

LONG Result(LONG code) {
    if (code != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(code));
    return code;
}

LONG OpenOrCreate(HKEY key, LPCWSTR subKey, PHKEY result, bool create, LPDWORD disposition) {
    if (result == nullptr) return Result(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    const LONG loaded = Ensure();
    if (loaded != ERROR_SUCCESS) return Result(loaded);
    Resolved base = Resolve(key);
    if (base.error != ERROR_SUCCESS) return Result(base.error);
    std::vector<std::u16string_view> names;
    if (const LONG e = SplitPath(subKey, names); e != ERROR_SUCCESS) return Result(e);
    Key* k = base.key;
    if (create && k->depth + names.size() > kMaxDepth) return Result(ERROR_BADKEY);
    bool made = false;
    for (std::u16string_view n : names) {
        Key* next = FindChild(k, n);
        if (next == nullptr) {
            if (!create) return Result(ERROR_FILE_NOT_FOUND);
            next = AddChild(k, n);
            made = true;
        }
        k = next;
    }
    if (disposition) *disposition = made ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(k);
    // A new key that cannot be written still exists; stderr told why, RegFlushKey retries.
    if (made) Save(Reg());
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM /*sam*/, PHKEY result) {
    return OpenOrCreate(key, subKey, result, false, nullptr);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*cls*/,
                     DWORD /*options*/, REGSAM /*sam*/, void* /*security*/, PHKEY result,
                     LPDWORD disposition) {
    return OpenOrCreate(key, subKey, result, true, disposition);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
    if (const LONG e = Ensure(); e != ERROR_SUCCESS) return Result(e);
    Resolved k = Resolve(key);
    if (k.error != ERROR_SUCCESS) return Result(k.error);
    const Value* v = FindValue(k.key, name ? name : u"");
    if (v == nullptr) return Result(ERROR_FILE_NOT_FOUND);
    return Result(CopyData(*v, type, data, size));
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD size) {
    if (const LONG e = Ensure(); e != ERROR_SUCCESS) return Result(e);
    Resolved k = Resolve(key);
    if (k.error != ERROR_SUCCESS) return Result(k.error);
    if (data == nullptr && size != 0) return Result(ERROR_INVALID_PARAMETER);
    std::u16string_view n = name ? name : u"";
    if (n.size() > 16383) return Result(ERROR_INVALID_PARAMETER);
    PutValue(k.key, n, type, data, size);
    return Save(Reg()) ? ERROR_SUCCESS : Result(ERROR_CANTWRITE);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD /*reserved*/,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (const LONG e = Ensure(); e != ERROR_SUCCESS) return Result(e);
    Resolved k = Resolve(key);
    if (k.error != ERROR_SUCCESS) return Result(k.error);
    if (name == nullptr || nameSize == nullptr) return Result(ERROR_INVALID_PARAMETER);
    if (index >= k.key->values.size()) return Result(ERROR_NO_MORE_ITEMS);
    const Value& v = k.key->values[index];
    if (*nameSize < v.name.size() + 1) return Result(ERROR_MORE_DATA);
    std::memcpy(name, v.name.data(), v.name.size() * sizeof(WCHAR));
    name[v.name.size()] = 0;
    *nameSize = static_cast<DWORD>(v.name.size());
    return Result(CopyData(v, type, data, dataSize));
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD /*reserved*/,
                   LPWSTR cls, LPDWORD clsSize, void* /*lastWrite*/) {
    if (const LONG e = Ensure(); e != ERROR_SUCCESS) return Result(e);
    Resolved k = Resolve(key);
    if (k.error != ERROR_SUCCESS) return Result(k.error);
    if (name == nullptr || nameSize == nullptr) return Result(ERROR_INVALID_PARAMETER);
    if (index >= k.key->subkeys.size()) return Result(ERROR_NO_MORE_ITEMS);
    auto it = k.key->subkeys.begin();
    std::advance(it, index);
    const std::u16string& n = it->second->name;
    if (*nameSize < n.size() + 1) return Result(ERROR_MORE_DATA);
    std::memcpy(name, n.data(), n.size() * sizeof(WCHAR));
    name[n.size()] = 0;
    *nameSize = static_cast<DWORD>(n.size());
    if (cls && clsSize && *clsSize > 0) cls[0] = 0;
    if (clsSize) *clsSize = 0;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    if (const LONG e = Ensure(); e != ERROR_SUCCESS) return Result(e);
    Resolved k = Resolve(key);
    if (k.error != ERROR_SUCCESS) return Result(k.error);
    auto& values = k.key->values;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (SameName(it->name, name ? name : u"")) {
            values.erase(it);
            return Save(Reg()) ? ERROR_SUCCESS : Result(ERROR_CANTWRITE);
        }
    }
    return Result(ERROR_FILE_NOT_FOUND);
}

// As on the device, a key that still has subkeys is not deleted (ERROR_ACCESS_DENIED).
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    if (const LONG e = Ensure(); e != ERROR_SUCCESS) return Result(e);
    Resolved base = Resolve(key);
    if (base.error != ERROR_SUCCESS) return Result(base.error);
    if (subKey == nullptr) return Result(ERROR_INVALID_PARAMETER);
    std::vector<std::u16string_view> names;
    if (const LONG e = SplitPath(subKey, names); e != ERROR_SUCCESS) return Result(e);
    Key* k = base.key;
    for (std::u16string_view n : names) {
        k = FindChild(k, n);
        if (k == nullptr) return Result(ERROR_FILE_NOT_FOUND);
    }
    if (k->parent == nullptr || !k->subkeys.empty()) return Result(ERROR_ACCESS_DENIED);
    k->deleted = true;
    k->parent->subkeys.erase(Fold(k->name)); // open handles keep the node alive, marked deleted
    return Save(Reg()) ? ERROR_SUCCESS : Result(ERROR_CANTWRITE);
}

LONG RegCloseKey(HKEY key) {
    if (RootIndex(key) >= 0) return ERROR_SUCCESS;
    if (Reg().handles.erase(reinterpret_cast<std::uintptr_t>(key)) == 0)
        return Result(ERROR_INVALID_HANDLE);
    return ERROR_SUCCESS;
}

// Every change is written at once; a flush retries a write that failed.
LONG RegFlushKey(HKEY key) {
    if (const LONG e = Ensure(); e != ERROR_SUCCESS) return Result(e);
    Resolved k = Resolve(key);
    if (k.error != ERROR_SUCCESS) return Result(k.error);
    Registry& r = Reg();
    if (r.dirty && !Save(r)) return Result(ERROR_CANTWRITE);
    return ERROR_SUCCESS;
}

namespace detail {
void ResetRegistryState() {
    Registry& r = Reg();
    r.handles.clear();
    for (auto& root : r.roots)
        root.reset();
    r.loaded = false;
    r.dirty = false;
}
} // namespace detail

} // namespace ce
