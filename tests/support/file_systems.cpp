// Small real file systems and a second user for the file tests.
#include "support/file_systems.h"

#include "support/device_fixture.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wf::test {
namespace {

// Moves this process into a mount namespace of its own, once; what it mounts there never
// reaches the machine's.
std::string PrivateMounts() {
    // The static runs the set-up once and keeps its outcome, so later callers get the same answer
    // without a second unshare. An empty string means success.
    static const std::string why = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of our own: ") + std::strerror(errno);
        // A new namespace starts as a copy whose mounts may still propagate to the original.
        // Making the whole tree private stops that, and it must follow unshare or it would change
        // the machine's own mounts.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

} // namespace

SmallFs::SmallFs(std::size_t bytes, std::size_t inodes) : dir_(TempDir() + "/fs") {
    why_ = PrivateMounts();
    if (!why_.empty()) return;
    ::mkdir(dir_.c_str(), 0755);
    const std::string options =
        "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=0755";
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0)
        why_ = std::string("cannot mount a small file system: ") + std::strerror(errno);
}

SmallFs::~SmallFs() {
    // Only a mount the constructor really made is undone. MNT_DETACH lets it go even while files
    // on it are open.
    if (why_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
}

bool BindFile(const std::string& from, const std::string& onto) {
    // The check comes first so that nothing is bound outside the private namespace.
    return PrivateMounts().empty() &&
           ::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

void Unbind(const std::string& onto) {
    ::umount2(onto.c_str(), MNT_DETACH);
}

void FillFs(const std::string& dir, bool inodes) {
    if (inodes) {
        for (int i = 0;; ++i) {
            const int fd = ::open((dir + "/inode-" + std::to_string(i)).c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // A refused file is the only way out of this loop, so "filler" is not written in this
            // mode.
            if (fd < 0) return;
            ::close(fd);
        }
    }
    const int fd =
        ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    static const char block[4096] = {};
    // A partial write is followed by another try; the loop ends when a write fails or stores
    // nothing.
    while (::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
}

bool CanRunAsOtherUser() {
    return RunAsOtherUser([] { return 0; }) == 0;
}

int RunAsOtherUser(const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        // The order matters: after setuid the process no longer has the privilege to change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(OtherGroup) != 0 || ::setuid(OtherUser) != 0)
            ::_exit(127);
        ::_exit(static_cast<unsigned char>(fn())); // _exit: the parent's clean-up is not ours
    }
    int status = 0;
    // A signal may interrupt the wait, which is then repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return 127;
    // An exit status carries 8 bits: -1 leaves the child as 255 and the signed cast turns it back
    // into -1.
    return static_cast<signed char>(WEXITSTATUS(status));
}

} // namespace wf::test
