// Opening regular files for reading and replacing files through a temporary file beside them.
#include "platform/fileio.h"

#include "platform/faults.h"
#include "platform/internal/file_stream.h"
#include "platform/internal/system.h"
#include "platform/kernel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace ce {

struct FileReplace {
    std::FILE* stream = nullptr;
    int fd = -1;        // the stream's descriptor, for fsync (the stream closes it)
    std::string target; // the file replaced, symbolic links resolved
    std::string temp;   // empty when writing in place
};

namespace {

void FailWith(int e) {
    errno = e;
    SetLastError(detail::ErrorFromErrno(e));
}

bool HostPath(const WCHAR* path, std::string& host) {
    if (path == nullptr) {
        FailWith(EINVAL);
        return false;
    }
    if (!detail::Utf16ToUtf8Strict(path, host)) {
        FailWith(EILSEQ);
        return false;
    }
    if (host.empty()) {
        FailWith(ENOENT);
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file gets what open(..., 0666) would give it.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the temporary file beside target: ".name.XXXXXX" in target's folder.
int MakeTemp(const std::string& target, std::string& temp) {
    if (faults::Hit(faults::Point::FileOpen)) {
        errno = EACCES;
        return -1;
    }
    const std::size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > 200) name.resize(200); // room for the dot and the suffix in NAME_MAX
    temp = FolderOf(target) + "/." + name + ".XXXXXX";
    return ::mkostemp(temp.data(), O_CLOEXEC);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: the new contents are already in place under the old name
    ::close(fd);
}

} // namespace

FILE* OpenRegularFile(const WCHAR* path) {
    std::string host;
    if (!HostPath(path, host)) return nullptr;
    if (faults::Hit(faults::Point::FileOpen)) {
        FailWith(EACCES);
        return nullptr;
    }
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        FailWith(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        FailWith(EACCES);
        return nullptr;
    }
    // Non-blocking, in case a pipe took the file's place since stat.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        FailWith(errno);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        FailWith(EACCES);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Nothing is written to it, so it can be buffered: large freads then move whole blocks
    // instead of going through the stream byte by byte.
    std::FILE* f = detail::StreamOnDescriptor(fd, false, "r", true);
    if (f == nullptr) {
        const int e = errno;
        ::close(fd);
        FailWith(e);
    }
    return f;
}

FileReplace* BeginFileReplace(const WCHAR* path) {
    std::string host;
    if (!HostPath(path, host)) return nullptr;

    struct stat st {};
    bool exists = ::stat(host.c_str(), &st) == 0;
    bool throughDanglingLink = false;
    std::string target = host;
    if (exists) {
        if (!S_ISREG(st.st_mode) || ::access(host.c_str(), W_OK) != 0 ||
            (st.st_mode & S_IWUSR) == 0) {
            FailWith(EACCES);
            return nullptr;
        }
        char resolved[PATH_MAX];
        if (::realpath(host.c_str(), resolved) == nullptr) {
            FailWith(errno);
            return nullptr;
        }
        target = resolved;
    } else if (errno != ENOENT) {
        FailWith(errno);
        return nullptr;
    } else {
        struct stat link {};
        // A link to a file not yet made: writing through it makes the file and keeps the link.
        throughDanglingLink = ::lstat(host.c_str(), &link) == 0;
    }

    auto* r = new FileReplace;
    r->target = target;
    int fd = throughDanglingLink ? -1 : MakeTemp(target, r->temp);
    if (fd >= 0) {
        if (exists) {
            // The owner can only be kept where the system allows; the group often can.
            [[maybe_unused]] const int ignored = ::fchown(fd, st.st_uid, st.st_gid);
        }
        if (::fchmod(fd, exists ? st.st_mode & 07777 : NewFileMode()) != 0) {
            const int e = errno;
            ::close(fd);
            ::unlink(r->temp.c_str());
            delete r;
            FailWith(e);
            return nullptr;
        }
    } else {
        const int tempError = errno;
        r->temp.clear();
        if (!exists && !throughDanglingLink) {
            delete r;
            FailWith(tempError);
            return nullptr;
        }
        if (faults::Hit(faults::Point::FileOpen)) {
            errno = EACCES;
        } else {
            const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY;
            fd = ::open(host.c_str(), throughDanglingLink ? flags | O_CREAT : flags, NewFileMode());
        }
        if (fd < 0) {
            const int e = errno;
            delete r;
            FailWith(e);
            return nullptr;
        }
    }
    r->fd = fd;
    r->stream = detail::StreamOnDescriptor(fd, false, "w");
    if (r->stream == nullptr) {
        const int e = errno;
        ::close(fd);
        if (!r->temp.empty()) ::unlink(r->temp.c_str());
        delete r;
        FailWith(e);
        return nullptr;
    }
    return r;
}

FILE* FileReplaceStream(FileReplace* r) {
    return r ? r->stream : nullptr;
}

BOOL CommitFileReplace(FileReplace* r) {
    if (r == nullptr) {
        FailWith(EINVAL);
        return FALSE;
    }
    // A failed write has set the last error already (disk full or write fault).
    bool ok = std::fflush(r->stream) == 0 && !std::ferror(r->stream);
    int e = 0;
    if (ok && ::fsync(r->fd) != 0) {
        ok = false;
        e = errno;
    }
    if (std::fclose(r->stream) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!r->temp.empty()) {
        if (ok && ::rename(r->temp.c_str(), r->target.c_str()) != 0) {
            ok = false;
            e = errno;
        }
        if (ok)
            SyncFolder(FolderOf(r->target));
        else
            ::unlink(r->temp.c_str());
    }
    if (e != 0) FailWith(e);
    delete r;
    return ok ? TRUE : FALSE;
}

void AbortFileReplace(FileReplace* r) {
    if (r == nullptr) return;
    std::fclose(r->stream);
    if (!r->temp.empty()) ::unlink(r->temp.c_str());
    delete r;
}

} // namespace ce
