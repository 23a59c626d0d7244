// Font matches remembered across starts. The file is text, one record a line, fields apart by
// tabs:
//   wrenfold font matches 1
//   env NAME VALUE | noenv NAME     the steering variables as they were
//   file PATH STAMP                 each dependency and matched font ("-": did not exist)
//   match KEY FILE INDEX FIXED FAMILY   (KEY in hex: it holds the user's face name)
// It is only a cache: anything unexpected empties it, and it is rebuilt by the next match.
#include "platform/internal/font_memo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ce::detail {
namespace {

constexpr std::string_view kHeader = "wrenfold font matches 1";
constexpr std::size_t kMaxFile = 256 * 1024;

// What a path is now: kind, size, inode, and change and modification times to the
// nanosecond ("-" when it does not exist). A folder's times move when an entry is added,
// removed or renamed in it.
std::string StampOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return "-";
    char buf[160];
    std::snprintf(buf, sizeof buf, "%o:%lld:%llu:%lld.%09ld:%lld.%09ld",
                  static_cast<unsigned>(st.st_mode & S_IFMT), static_cast<long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_ino),
                  static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                  static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
    return buf;
}

// A field may hold neither the separator nor the end of a record.
bool Plain(std::string_view s) {
    return s.find_first_of("\t\n\r") == std::string_view::npos;
}

std::string Hex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool Unhex(std::string_view s, std::string* out) {
    if (s.size() % 2) return false;
    out->clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        for (char c : s.substr(i, 2)) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        *out += static_cast<char>(v);
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

// The file's bytes, or false when it is missing, not a regular file or absurdly large.
bool ReadSmallFile(const std::string& path, std::string* out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::size_t>(st.st_size) <= kMaxFile;
    if (ok) {
        out->resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < out->size()) {
            const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out->resize(got);
    }
    ::close(fd);
    return ok;
}

// Makes the folders down to path's own (the last one private), as a cache folder is made.
void MakeFoldersFor(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

} // namespace

const std::vector<const char*>& FontMatchMemo::SteeringVariables() {
    static const std::vector<const char*> names = {
        "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",     "LANG",
        "LANGUAGE",        "LC_ALL",          "LC_CTYPE",           "LC_MESSAGES", "HOME",
        "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME"};
    return names;
}

void FontMatchMemo::Open(const std::string& path) {
    path_ = path;
    stamps_.clear();
    matches_.clear();
    std::string text;
    if (path.empty() || !ReadSmallFile(path, &text)) return;

    auto damaged = [this] {
        stamps_.clear();
        matches_.clear();
    };
    std::size_t envSeen = 0;
    bool first = true;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) return damaged(); // a cut record
        const std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        if (first) {
            if (line != kHeader) return damaged();
            first = false;
            continue;
        }
        const std::vector<std::string_view> f = Fields(line);
        if (f[0] == "env" || f[0] == "noenv") {
            if (f.size() != (f[0] == "env" ? 3u : 2u)) return damaged();
            const std::string name(f[1]);
            const char* now = std::getenv(name.c_str());
            const bool same = f[0] == "env" ? now && f[2] == now : now == nullptr;
            if (!same) return damaged(); // the environment moved: stale
            ++envSeen;
        } else if (f[0] == "file") {
            if (f.size() != 3) return damaged();
            const std::string file(f[1]);
            if (StampOf(file) != f[2]) return damaged(); // changed since: stale
            stamps_[file] = std::string(f[2]);
        } else if (f[0] == "match") {
            FontMatch m;
            std::string key;
            if (f.size() != 6 || !Unhex(f[1], &key) || (f[4] != "0" && f[4] != "1"))
                return damaged();
            m.file = std::string(f[2]);
            char* end = nullptr;
            const std::string index(f[3]);
            const long v = std::strtol(index.c_str(), &end, 10);
            if (index.empty() || *end != '\0' || v < 0 || v > 0xFFFF) return damaged();
            m.index = static_cast<int>(v);
            m.fixedPitch = f[4] == "1";
            m.family = std::string(f[5]);
            if (!stamps_.count(m.file)) return damaged(); // every face is a dependency
            matches_[key] = m;
        } else {
            return damaged();
        }
    }
    if (first || envSeen != SteeringVariables().size()) damaged();
}

bool FontMatchMemo::Find(const std::string& key, FontMatch* out) const {
    auto it = matches_.find(key);
    if (it == matches_.end()) return false;
    *out = it->second;
    return true;
}

void FontMatchMemo::Depend(const std::vector<std::string>& paths) {
    for (const std::string& p : paths)
        if (!p.empty()) stamps_.emplace(p, StampOf(p));
}

void FontMatchMemo::Add(const std::string& key, const FontMatch& m) {
    if (!Plain(m.file) || !Plain(m.family) || m.file.empty()) return;
    for (const auto& [p, stamp] : stamps_)
        if (!Plain(p)) return; // a path the file cannot hold: keep nothing
    stamps_.emplace(m.file, StampOf(m.file));
    matches_[key] = m;
    Write();
}

bool FontMatchMemo::Write() const {
    std::string out(kHeader);
    out += '\n';
    for (const char* name : SteeringVariables()) {
        const char* v = std::getenv(name);
        if (v && !Plain(v)) return false;
        out += v ? std::string("env\t") + name + "\t" + v : std::string("noenv\t") + name;
        out += '\n';
    }
    for (const auto& [p, stamp] : stamps_)
        out += "file\t" + p + "\t" + stamp + "\n";
    for (const auto& [key, m] : matches_)
        out += "match\t" + Hex(key) + "\t" + m.file + "\t" + std::to_string(m.index) + "\t" +
               (m.fixedPitch ? "1" : "0") + "\t" + m.family + "\n";

    MakeFoldersFor(path_);
    std::string temp = path_ + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    std::size_t put = 0;
    while (put < out.size()) {
        const ssize_t n = ::write(fd, out.data() + put, out.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
    }
    const bool ok =
        ::close(fd) == 0 && put == out.size() && ::rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace ce::detail
