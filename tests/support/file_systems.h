// Real file systems for the file tests: small ones that run out of room or inodes, and another
// user who saves. Both need privileges that a test machine may not give; tests skip then.
#pragma once

#include <functional>
#include <string>

namespace wf::test {

// A tmpfs of `bytes` and `inodes` mounted on a new folder, seen by this test process alone (it
// lives in a mount namespace of its own, so a crash leaves nothing mounted on the machine).
// Unmounted when it goes. Ok() is false, with Why() saying so, where mounting is not allowed.
class SmallFs {
public:
    SmallFs(std::size_t bytes, std::size_t inodes);
    ~SmallFs();
    SmallFs(const SmallFs&) = delete;
    SmallFs& operator=(const SmallFs&) = delete;

    bool Ok() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::string why_;
};

// Binds the file at `from` over the file at `onto` in this process's mount namespace (see
// SmallFs); false when that is not allowed. Undone by Unbind or when the process ends.
bool BindFile(const std::string& from, const std::string& onto);
void Unbind(const std::string& onto);

// Fills the file system that holds dir until it takes no further block (a file "filler") or,
// with inodes set, no further file (files "inode-N").
void FillFs(const std::string& dir, bool inodes);

// The user and group ids of an unprivileged user ("nobody"), and whether this process may run
// code as it (only a privileged process may).
constexpr unsigned OtherUser = 65534;
constexpr unsigned OtherGroup = 65534;
bool CanRunAsOtherUser();
// Runs fn in a child process as OtherUser with OtherGroup and no other groups, and gives back
// what it returned (-128..127); 127 when the child could not become that user or died.
int RunAsOtherUser(const std::function<int()>& fn);

} // namespace wf::test
