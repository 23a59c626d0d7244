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
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace ce {

struct FileReplace {
    std::FILE* stream = nullptr; // in place: made by ReserveFileReplace
    int fd = -1;                 // the stream's descriptor, for fsync (the stream closes it)
    int folder = -1;             // through a temporary file: the folder (O_PATH)
    std::string target;          // the file replaced, symbolic links resolved
    std::string name;            // its name in folder
    std::string temp;            // the temporary file's name in folder; empty when in place
    bool inPlace = false;
    off_t oldSize = 0;          // in place: the file's size before anything was done
    std::uint64_t reserved = 0; // in place: bytes reserved beyond oldSize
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

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a new temporary file ".name.XXXXXX" in folder, never one that exists or a link.
int MakeTemp(int folder, const std::string& name, std::string& temp) {
    if (faults::Hit(faults::Point::FileOpen)) {
        errno = ENOSPC; // as a disk out of room or of inodes
        return -1;
    }
    std::string base = name;
    if (base.size() > 200) { // room for the dot and the suffix in NAME_MAX
        base.resize(200);
        while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.pop_back(); // not in the middle of a UTF-8 sequence
        if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0) base.pop_back();
    }
    static std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = random();
        temp = "." + base + ".";
        for (int i = 0; i < 6; ++i, bits /= 62)
            temp += digits[bits % 62];
        const int fd =
            ::openat(folder, temp.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: the new contents are already in place under the old name
    ::close(fd);
}

// Gives back what a reservation took beyond the file's old end (best effort: the file's bytes
// are its old ones either way).
void ReleaseReserve(FileReplace* r) {
    struct stat st {};
    if (::fstat(r->fd, &st) == 0 && st.st_size != r->oldSize) {
        [[maybe_unused]] const int ignored = ::ftruncate(r->fd, r->oldSize);
    }
    if (r->reserved > 0)
        ::fallocate(r->fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, r->oldSize,
                    static_cast<off_t>(r->reserved));
}

// Whether the file is mounted on its own (a bind mount, for one), so that nothing can be
// renamed over it.
bool IsMountPoint(const std::string& file) {
    struct statx f {
    }, folder{};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_MNT_ID, &f) != 0 ||
        ::statx(AT_FDCWD, FolderOf(file).c_str(), 0, STATX_MNT_ID, &folder) != 0)
        return false;
    if ((f.stx_mask & folder.stx_mask & STATX_MNT_ID) != 0)
        return f.stx_mnt_id != folder.stx_mnt_id;
    return f.stx_dev_major != folder.stx_dev_major || f.stx_dev_minor != folder.stx_dev_minor;
}

// Opens the file itself for writing, not truncated: ReserveFileReplace comes first. Or, through
// a link to a file not yet made, makes that file.
bool OpenInPlace(FileReplace* r, const std::string& path, bool create) {
    if (faults::Hit(faults::Point::FileOpen)) {
        errno = EACCES;
        return false;
    }
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT | O_TRUNC : 0);
    r->fd = ::open(path.c_str(), flags, NewFileMode());
    struct stat st {};
    if (r->fd >= 0 && (::fstat(r->fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(r->fd);
        r->fd = -1;
        errno = EACCES;
    }
    if (r->fd < 0) return false;
    r->inPlace = !create;
    r->oldSize = st.st_size;
    return true;
}

// Makes the temporary file with the old file's mode, owner and group (st; none for a new file).
// False with errno set when that failed; keep is then false when the temporary file could be
// made but not owned as the old file is (the file must be written in place to keep them).
bool MakeReplacement(FileReplace* r, const struct stat* st, bool& keep) {
    keep = true;
    r->folder = ::open(FolderOf(r->target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (r->folder < 0) return false;
    r->name = NameOf(r->target);
    r->fd = MakeTemp(r->folder, r->name, r->temp);
    if (r->fd < 0) {
        r->temp.clear();
        return false;
    }
    int e = 0;
    struct stat made {};
    if (st && ::fstat(r->fd, &made) == 0 &&
        (made.st_uid != st->st_uid || made.st_gid != st->st_gid) &&
        ::fchown(r->fd, st->st_uid, st->st_gid) != 0) {
        keep = false;
        e = errno;
    } else if (::fchmod(r->fd, st ? st->st_mode & 07777 : NewFileMode()) != 0) {
        e = errno;
    }
    if (e == 0) return true;
    ::close(r->fd);
    r->fd = -1;
    ::unlinkat(r->folder, r->temp.c_str(), 0);
    r->temp.clear();
    errno = e;
    return false;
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
    const bool exists = ::stat(host.c_str(), &st) == 0;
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
    bool ok;
    if (throughDanglingLink) {
        ok = OpenInPlace(r, host, true);
    } else {
        // A new file under the old name would split the file's hard links, and a file that is
        // a mount point of its own cannot be renamed over: those are rewritten in place.
        bool inPlace = exists && (st.st_nlink > 1 || IsMountPoint(target));
        bool keep = true;
        ok = !inPlace && MakeReplacement(r, exists ? &st : nullptr, keep);
        // Only a folder that refuses new files, or a file whose owner or group a new file
        // could not have, is written in place; any other failure (no room, no inodes, ...)
        // leaves the file alone.
        if (!ok && exists && !inPlace)
            inPlace = !keep || errno == EACCES || errno == EPERM || errno == EROFS;
        if (inPlace) ok = OpenInPlace(r, target, false);
    }
    if (ok && !r->inPlace) {
        r->stream = detail::StreamOnDescriptor(r->fd, false, "w");
        ok = r->stream != nullptr;
    }
    if (!ok) {
        const int e = errno;
        AbortFileReplace(r);
        FailWith(e);
        return nullptr;
    }
    return r;
}

FILE* FileReplaceStream(FileReplace* r) {
    return r ? r->stream : nullptr;
}

BOOL FileReplaceInPlace(FileReplace* r) {
    return r && r->inPlace ? TRUE : FALSE;
}

BOOL ReserveFileReplace(FileReplace* r, std::uint64_t bytes) {
    if (r == nullptr) {
        FailWith(EINVAL);
        return FALSE;
    }
    if (!r->inPlace || r->stream) return TRUE;
    int e = 0;
    if (faults::Hit(faults::Point::FileWrite)) {
        e = ENOSPC;
    } else if (bytes > static_cast<std::uint64_t>(r->oldSize)) {
        r->reserved = bytes - static_cast<std::uint64_t>(r->oldSize);
    }
    // Blocks for all of it (the file may be sparse), kept beyond the end until written.
    if (e == 0 && bytes > 0 &&
        ::fallocate(r->fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) != 0) {
        e = errno;
        if ((e == EOPNOTSUPP || e == ENOSYS) && r->reserved > 0) {
            // A file system that cannot reserve: the file grows by zeros instead, which the
            // write then covers.
            e = ::posix_fallocate(r->fd, r->oldSize, static_cast<off_t>(r->reserved));
        } else if (e == EOPNOTSUPP || e == ENOSYS) {
            e = 0; // the new contents fit in the blocks the file has
        }
    }
    if (e == 0) {
        r->stream = detail::StreamOnDescriptor(r->fd, false, "w");
        if (r->stream == nullptr) e = errno;
    }
    if (e == 0) return TRUE;
    ReleaseReserve(r);
    FailWith(e);
    return FALSE;
}

BOOL CommitFileReplace(FileReplace* r) {
    if (r == nullptr) {
        FailWith(EINVAL);
        return FALSE;
    }
    if (r->stream == nullptr) { // in place, and never reserved
        AbortFileReplace(r);
        FailWith(EINVAL);
        return FALSE;
    }
    // A failed write has set the last error already (disk full or write fault).
    bool ok = std::fflush(r->stream) == 0 && !std::ferror(r->stream);
    int e = 0;
    if (ok && r->inPlace) {
        // Only now that every byte is there does the file lose what lay beyond them.
        const off_t end = ::lseek(r->fd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(r->fd, end) != 0) {
            ok = false;
            e = errno;
        }
    }
    if (ok && ::fsync(r->fd) != 0) {
        ok = false;
        e = errno;
    }
    if (std::fclose(r->stream) != 0 && ok) {
        ok = false;
        e = errno;
    }
    r->stream = nullptr;
    r->fd = -1;
    if (!r->temp.empty()) {
        if (ok && ::renameat(r->folder, r->temp.c_str(), r->folder, r->name.c_str()) != 0) {
            ok = false;
            e = errno;
        }
        if (ok) {
            SyncFolder(r->folder);
            r->temp.clear();
        }
    }
    AbortFileReplace(r);
    if (e != 0) FailWith(e);
    return ok ? TRUE : FALSE;
}

void AbortFileReplace(FileReplace* r) {
    if (r == nullptr) return;
    // In place, nothing written yet: the file is still what it was, apart from the room taken.
    if (r->inPlace && r->fd >= 0 && ::lseek(r->fd, 0, SEEK_CUR) == 0) ReleaseReserve(r);
    if (r->stream)
        std::fclose(r->stream);
    else if (r->fd >= 0)
        ::close(r->fd);
    if (!r->temp.empty()) ::unlinkat(r->folder, r->temp.c_str(), 0);
    if (r->folder >= 0) ::close(r->folder);
    delete r;
}

BOOL ReplaceFileContents(const WCHAR* path, const void* data, std::size_t n) {
    FileReplace* r = BeginFileReplace(path);
    if (r == nullptr) return FALSE;
    if (FileReplaceInPlace(r) && !ReserveFileReplace(r, n)) {
        const DWORD e = GetLastError();
        AbortFileReplace(r);
        SetLastError(e);
        return FALSE;
    }
    FILE* f = FileReplaceStream(r);
    if (n > 0 && std::fwrite(data, 1, n, f) != n) {
        const int e = errno ? errno : ENOSPC;
        AbortFileReplace(r);
        FailWith(e);
        return FALSE;
    }
    return CommitFileReplace(r);
}

} // namespace ce
