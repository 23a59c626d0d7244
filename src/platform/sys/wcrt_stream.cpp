// File streams of the wide runtime. _wfopen hands out the C library's own FILE, built with
// fopencookie over our descriptor: the cookie does the text-mode CR LF translation on reading,
// keeps a read-ahead buffer, and asks the FileRead and FileWrite fault points on every read and
// write. The FILE itself is unbuffered, so each write call of the program reaches the cookie
// (and the fault point) exactly once, and a failure shows in that call's result.
#include "platform/faults.h"
#include "platform/internal/file_stream.h"
#include "platform/internal/system.h"
#include "platform/internal/wide_io.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace ce {
namespace {

constexpr std::size_t kReadAhead = 64 * 1024;

struct Stream {
    std::FILE* file = nullptr;
    int fd = -1;
    bool text = false;
    bool raw = false; // wide reading in progress: no byte-level translation
    std::vector<char> buf;
    std::size_t pos = 0, len = 0; // unread read-ahead is buf[pos, len)
};

// Never destroyed: a stream may still be closed while the program's statics go away.
std::unordered_map<std::FILE*, Stream*>& Streams() {
    static auto* streams = new std::unordered_map<std::FILE*, Stream*>;
    return *streams;
}

Stream* StreamOf(std::FILE* f) {
    auto it = Streams().find(f);
    return it == Streams().end() ? nullptr : it->second;
}

// Refills the read-ahead after keeping `keep` unread bytes at its start. Returns the bytes
// read, 0 at the end of the file, -1 on error.
ssize_t Fill(Stream* s, std::size_t keep) {
    if (s->buf.empty()) s->buf.resize(kReadAhead);
    if (keep) std::memmove(s->buf.data(), s->buf.data() + s->pos, keep);
    s->pos = 0;
    s->len = keep;
    for (;;) {
        const ssize_t n = ::read(s->fd, s->buf.data() + keep, s->buf.size() - keep);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) s->len += static_cast<std::size_t>(n);
        return n;
    }
}

ssize_t ReadRaw(Stream* s, char* out, std::size_t size) {
    std::size_t done = 0;
    if (s->pos < s->len) {
        done = std::min(size, s->len - s->pos);
        std::memcpy(out, s->buf.data() + s->pos, done);
        s->pos += done;
        if (done == size) return static_cast<ssize_t>(done);
    }
    if (size - done >= kReadAhead) {
        for (;;) {
            const ssize_t n = ::read(s->fd, out + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return done ? static_cast<ssize_t>(done) : -1;
            return static_cast<ssize_t>(done + static_cast<std::size_t>(n));
        }
    }
    if (done) return static_cast<ssize_t>(done);
    const ssize_t n = Fill(s, 0);
    if (n <= 0) return n;
    const std::size_t take = std::min(size, s->len);
    std::memcpy(out, s->buf.data(), take);
    s->pos = take;
    return static_cast<ssize_t>(take);
}

// Text mode: CR LF arrives as LF; a CR followed by anything else (or by the end) stays.
ssize_t ReadText(Stream* s, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (s->pos == s->len) {
            if (done) break;
            const ssize_t n = Fill(s, 0);
            if (n <= 0) return n;
        }
        const char c = s->buf[s->pos];
        if (c == '\r') {
            if (s->pos + 1 == s->len) {
                const ssize_t n = Fill(s, 1); // is the next byte a LF?
                if (n < 0) return done ? static_cast<ssize_t>(done) : -1;
            }
            if (s->pos + 1 < s->len && s->buf[s->pos + 1] == '\n') {
                out[done++] = '\n';
                s->pos += 2;
                continue;
            }
        }
        out[done++] = c;
        ++s->pos;
    }
    return static_cast<ssize_t>(done);
}

ssize_t CookieRead(void* cookie, char* out, std::size_t size) {
    auto* s = static_cast<Stream*>(cookie);
    if (faults::Hit(faults::Point::FileRead)) {
        errno = EIO;
        SetLastError(ERROR_READ_FAULT);
        return -1;
    }
    return s->text && !s->raw ? ReadText(s, out, size) : ReadRaw(s, out, size);
}

// Drops the read-ahead and puts the descriptor where the reader was.
bool SyncPosition(Stream* s) {
    if (s->pos == s->len) {
        s->pos = s->len = 0;
        return true;
    }
    const off_t back = static_cast<off_t>(s->len - s->pos);
    s->pos = s->len = 0;
    return ::lseek(s->fd, -back, SEEK_CUR) >= 0;
}

// Returns the bytes written; fewer than asked (with errno set) makes the C library mark the
// stream's error flag.
ssize_t CookieWrite(void* cookie, const char* data, std::size_t size) {
    auto* s = static_cast<Stream*>(cookie);
    if (faults::Hit(faults::Point::FileWrite)) {
        errno = ENOSPC;
        SetLastError(ERROR_HANDLE_DISK_FULL);
        return 0;
    }
    if (!SyncPosition(s)) return 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(s->fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetLastError(errno == ENOSPC ? ERROR_HANDLE_DISK_FULL : ERROR_WRITE_FAULT);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int CookieSeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<Stream*>(cookie);
    off64_t target = *offset;
    if (whence == SEEK_CUR) {
        const off64_t here = ::lseek(s->fd, 0, SEEK_CUR);
        if (here < 0) return -1;
        target += here - static_cast<off64_t>(s->len - s->pos);
        whence = SEEK_SET;
    }
    s->pos = s->len = 0;
    const off64_t r = ::lseek(s->fd, target, whence);
    if (r < 0) return -1;
    *offset = r;
    return 0;
}

int CookieClose(void* cookie) {
    auto* s = static_cast<Stream*>(cookie);
    const int r = ::close(s->fd);
    Streams().erase(s->file);
    delete s;
    return r == 0 ? 0 : -1;
}

std::FILE* FailOpen(int e) {
    errno = e;
    SetLastError(detail::ErrorFromErrno(e));
    return nullptr;
}

// RAII: wide reads see the bytes as they are in the file.
struct RawScope {
    Stream* s;
    bool was;
    explicit RawScope(Stream* stream) : s(stream), was(stream && stream->raw) {
        if (s) s->raw = true;
    }
    ~RawScope() {
        if (s) s->raw = was;
    }
};

// One UTF-16LE unit, or -1 at the end (half a unit at the end counts as the end) or on error.
int GetUnit(std::FILE* f) {
    const int lo = getc_unlocked(f);
    if (lo == EOF) return -1;
    const int hi = getc_unlocked(f);
    if (hi == EOF) return -1;
    return lo | (hi << 8);
}

void UngetUnit(std::FILE* f, int unit) {
    ungetc((unit >> 8) & 0xFF, f);
    ungetc(unit & 0xFF, f);
}

bool WriteUnits(std::FILE* f, const char16_t* s, std::size_t n) {
    if (n == 0) return !ferror(f);
    if constexpr (std::endian::native == std::endian::little) {
        return std::fwrite(s, sizeof(char16_t), n, f) == n;
    } else {
        std::vector<unsigned char> bytes(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(s[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(s[i] >> 8);
        }
        return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
}

// Scanning from a stream: units with the text-mode CR LF rule; what is pushed back returns to
// the stream when scanning ends.
class StreamSource : public detail::UnitSource {
public:
    StreamSource(std::FILE* f, Stream* s) : f_(f), raw_(s), text_(s && s->text) {}
    ~StreamSource() override {
        for (int unit : pushed_)
            UngetUnit(f_, unit); // bottom first: the top is read first
    }
    int Get() override {
        if (!pushed_.empty()) {
            const int c = pushed_.back();
            pushed_.pop_back();
            return c;
        }
        int c = GetUnit(f_);
        if (text_ && c == u'\r') {
            const int next = GetUnit(f_);
            if (next == u'\n')
                c = u'\n';
            else if (next >= 0)
                UngetUnit(f_, next);
        }
        return c;
    }
    void Unget(int unit) override { pushed_.push_back(unit); }

private:
    std::FILE* f_;
    RawScope raw_;
    bool text_;
    std::vector<int> pushed_;
};

} // namespace

namespace detail {

DWORD ErrorFromErrno(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
    case EILSEQ:
        return ERROR_INVALID_NAME;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
        return ERROR_HANDLE_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

std::FILE* StreamOnDescriptor(int fd, bool text, const char* cmode, bool buffered) {
    auto* s = new Stream;
    s->fd = fd;
    s->text = text;
    const cookie_io_functions_t io{CookieRead, CookieWrite, CookieSeek, CookieClose};
    std::FILE* f = fopencookie(s, cmode, io);
    if (f == nullptr) {
        delete s;
        return nullptr;
    }
    if (!buffered) std::setvbuf(f, nullptr, _IONBF, 0);
    s->file = f;
    Streams()[f] = s;
    return f;
}

} // namespace detail

std::FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    if (path == nullptr || mode == nullptr) return FailOpen(EINVAL);
    if (faults::Hit(faults::Point::FileOpen)) return FailOpen(EACCES);
    int flags = 0;
    bool text = true;
    std::string cmode;
    switch (mode[0]) {
    case u'r':
        flags = O_RDONLY;
        cmode = "r";
        break;
    case u'w':
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        cmode = "w";
        break;
    case u'a':
        flags = O_WRONLY | O_CREAT | O_APPEND;
        cmode = "a";
        break;
    default:
        return FailOpen(EINVAL);
    }
    bool plus = false;
    for (const WCHAR* m = mode + 1; *m && *m != u','; ++m) {
        switch (*m) {
        case u'+':
            plus = true;
            break;
        case u'b':
            text = false;
            break;
        case u't':
            text = true;
            break;
        case u'x':
            flags |= O_EXCL;
            break;
        case u'c': // commit and cache hints of the desktop library: nothing to do here
        case u'n':
        case u'N':
        case u'S':
        case u'R':
        case u'T':
        case u'D':
            break;
        default:
            return FailOpen(EINVAL);
        }
    }
    if (plus) {
        flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
        cmode += '+';
    }
    std::string host;
    if (!detail::Utf16ToUtf8Strict(path, host)) return FailOpen(EILSEQ);
    if (host.empty()) return FailOpen(ENOENT);
    const int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return FailOpen(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return FailOpen(EISDIR);
    }
    std::FILE* f = detail::StreamOnDescriptor(fd, text, cmode.c_str());
    if (f == nullptr) {
        const int e = errno;
        ::close(fd);
        return FailOpen(e);
    }
    return f;
}

WCHAR* fgetws(WCHAR* buf, int n, std::FILE* f) {
    if (buf == nullptr || n <= 0 || f == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    Stream* s = StreamOf(f);
    RawScope raw(s);
    const bool text = s && s->text;
    int i = 0;
    while (i < n - 1) {
        int u = GetUnit(f);
        if (u < 0) break;
        if (text && u == u'\r') {
            const int next = GetUnit(f);
            if (next == u'\n')
                u = u'\n';
            else if (next >= 0)
                UngetUnit(f, next);
        }
        buf[i++] = static_cast<WCHAR>(u);
        if (u == u'\n') break;
    }
    if (ferror(f) || (i == 0 && n > 1)) return nullptr;
    buf[i] = 0;
    return buf;
}

int fputws(const WCHAR* str, std::FILE* f) {
    if (str == nullptr || f == nullptr) {
        errno = EINVAL;
        return EOF;
    }
    return WriteUnits(f, str, wcslen(str)) ? 0 : EOF;
}

int vfwprintf(std::FILE* f, const WCHAR* format, std::va_list args) {
    if (f == nullptr || format == nullptr) {
        errno = EINVAL;
        return -1;
    }
    std::u16string out;
    detail::FormatWide(out, format, args);
    if (!WriteUnits(f, out.data(), out.size())) return -1;
    return static_cast<int>(out.size());
}

int fwprintf(std::FILE* f, const WCHAR* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = vfwprintf(f, format, args);
    va_end(args);
    return n;
}

int vfwscanf(std::FILE* f, const WCHAR* format, std::va_list args) {
    if (f == nullptr || format == nullptr) {
        errno = EINVAL;
        return -1;
    }
    StreamSource in(f, StreamOf(f));
    return detail::ScanWide(in, format, args);
}

int fwscanf(std::FILE* f, const WCHAR* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = vfwscanf(f, format, args);
    va_end(args);
    return n;
}

} // namespace ce
