// Single instance across processes: a second process finds a window of the first one, brings
// it forward and hands it data with WM_COPYDATA; strangers, bad frames and dead sockets.
#include "platform/shell/instance_wire.h"
#include "support/device_fixture.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wf::test {
namespace {

namespace wire = ce::detail::wire;

// A child process with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    // Output read beyond the last line handed out. One read may bring several lines or part of
    // one, and the rest waits here for the next call.
    std::string pending;
    // Stays -1 until the child has been reaped, then holds its exit code, or 128 if it did not
    // exit by itself.
    int status = -1;

    static Child Spawn(const std::vector<std::string>& args) {
        int fds[2];
        Child c;
        // Without a pipe nothing is forked: pid and out stay -1, and the destructor finds nothing
        // to do.
        if (pipe(fds) != 0) return c;
        c.pid = fork();
        if (c.pid == 0) {
            // Makes the write end the child's standard output. The two original descriptors are
            // then closed so that the started program does not inherit them.
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached when execv failed. _exit skips the exit handlers and the buffered output
            // that the fork copied from the test process.
            _exit(127);
        }
        // The parent must give up its own write end, or reading would never report the end of
        // output after the child has gone.
        close(fds[1]);
        c.out = fds[0];
        return c;
    }

    // The next line of output, or "" when none came within the time.
    std::string Line(int timeoutMs = 10000) {
        // One deadline for the whole call: output that arrives in pieces does not restart the
        // time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto nl = pending.find('\n');
            if (nl != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{out, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
            char buf[256];
            const ssize_t n = read(out, buf, sizeof buf);
            // At the end of output an unfinished last line is not returned; it stays in pending.
            if (n <= 0) return "";
            pending.append(buf, static_cast<std::size_t>(n));
        }
    }

    // Reaps the child at most once. Once status is set, waitpid is not asked again, as the system
    // may have given the pid to another process.
    bool Exited() {
        if (status >= 0) return true;
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) != pid) return false;
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
        return true;
    }

    // Ends a child that still runs, for instance after a failed assertion, and waits for it so
    // that no zombie is left.
    ~Child() {
        if (pid > 0 && !Exited()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
};

std::string Dir() {
    return device::CurrentProfile().instanceDir;
}
// The socket that this process listens on, named after its pid. It uses getpid(), so in a forked
// child it would give another name.
std::string OwnSocket() {
    return Dir() + "/" + std::to_string(getpid()) + ".sock";
}

sockaddr_un Address(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is left alone, so the path stays terminated. A
    // longer path would be cut, so it has to fit.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

// Returns a connected descriptor that the caller must close, or -1 when nobody listens there.
int Connect(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = Address(path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A socket file that nobody listens on, as a crashed process leaves it.
void MakeStaleSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = Address(path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Closing does not remove the file that bind created, and without a listener later connections
    // to it are refused.
    close(fd);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Everything the peer sends until it closes or falls silent, while the device serves.
std::string Served(int fd) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        // The device serves on this very thread, so the loop must alternate between pumping and
        // short polls. A blocking read here would wait for an answer that nobody could give.
        device::PumpUntilIdle();
        pollfd p{fd, POLLIN, 0};
        // Five silent milliseconds just start another round; the loop ends when the peer closes or
        // the two seconds are over.
        if (poll(&p, 1, 5) <= 0) continue;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// Everything the peer sends until it closes or falls silent.
std::string Drain(int fd, int timeoutMs = 2000) {
    // Unlike Served this does not pump, so it suits a peer served by another process. The timeout
    // starts anew after each piece received.
    std::string got;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return got;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

struct Handoff {
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    std::u16string text;
    int count = 0;
};

class SingleInstance : public DeviceTest {
protected:
    // Lets the device serve requests until the child has ended.
    void ServeUntilExit(Child& child) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The child's requests are answered only while this side pumps, so simply waiting for its
        // exit could block both processes.
        while (!child.Exited() && std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A failed assertion leaves just this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(child.Exited()) << "the other process did not finish";
    }

    // Makes a window that stores what WM_COPYDATA brings. The text is copied within the handler,
    // as the sender's pointer is good only during the message, and it must end with a null
    // character. The odd result 77 lets the sender prove that the answer came from here.
    HWND Receiver(Handoff* got) {
        return CreateProbe(WS_VISIBLE, {0, 0, 200, 200}, nullptr,
                           [got](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               if (m != WM_COPYDATA) return DefWindowProcW(h, m, w, l);
                               const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
                               got->dwData = cds->dwData;
                               got->cbData = cds->cbData;
                               got->text = static_cast<const WCHAR*>(cds->lpData);
                               ++got->count;
                               return 77;
                           });
    }
};

TEST_F(SingleInstance, SecondProcessFindsTheWindowBringsItForwardAndHandsItAPath) {
    Handoff got;
    HWND other = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    HWND receiver = Receiver(&got); // on top, so it is the one found
    // Activates the other window first, so that the receiver being active at the end can be
    // credited to the child's request.
    SetActiveWindow(other);
    Pump();
    ASSERT_EQ(GetActiveWindow(), other);

    Child child = Child::Spawn(
        {WF_INSTANCE_HELPER, "send", Dir(), "WFProbe", "/home/user/Мои документы/план.txt"});
    ServeUntilExit(child);

    EXPECT_EQ(child.status, 0);
    // The child has already ended, but what it wrote stays in the pipe until it is read.
    EXPECT_EQ(child.Line(), "foreground 1 result 77");
    EXPECT_EQ(GetActiveWindow(), receiver);
    EXPECT_EQ(got.count, 1);
    EXPECT_EQ(got.dwData, 0u);
    EXPECT_EQ(got.text, u"/home/user/Мои документы/план.txt");
    // The size counts bytes with the terminator: 33 characters give (33 + 1) * 2 = 68.
    EXPECT_EQ(got.cbData, (got.text.size() + 1) * 2);
}

TEST_F(SingleInstance, TheFirstProcessIsReachedFromHere) {
    Child child = Child::Spawn({WF_INSTANCE_HELPER, "serve", Dir(), "WFFirstInstance"});
    // Without waiting for this line the search could run before the child has its window and
    // socket ready.
    ASSERT_EQ(child.Line(), "ready");

    // Written in lower case on purpose: class names match without regard to case across processes
    // too.
    HWND w = FindWindowW(u"wffirstinstance", nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(IsWindow(w)); // another process's window is no window here
    EXPECT_EQ(FindWindowW(u"WFFirstInstance", u"no such title"), nullptr);
    EXPECT_EQ(FindWindowW(u"WFFirstInstance", u"target"), w);

    EXPECT_TRUE(SetForegroundWindow(w));
    EXPECT_EQ(child.Line(), "activated");

    // Data too large for one frame, and messages that cannot cross, go nowhere.
    std::vector<char> big(2u << 20, 'x');
    // 2 << 20 bytes, two mebibytes, in a single message.
    COPYDATASTRUCT tooBig{1, static_cast<DWORD>(big.size()), big.data()};
    EXPECT_EQ(SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&tooBig)), 0);
    // The child must survive this, since the hand-over below still expects an answer from the same
    // window.
    EXPECT_EQ(SendMessageW(w, WM_CLOSE, 0, 0), 0);

    std::u16string path = u"C:/файл с пробелом.txt";
    // Here (22 + 1) * 2 = 46 bytes, so the child should print "copydata 7 46" and the path.
    COPYDATASTRUCT cds{7, static_cast<DWORD>((path.size() + 1) * 2), path.data()};
    EXPECT_EQ(SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 4242);
    EXPECT_EQ(child.Line(), "copydata 7 " + std::to_string(cds.cbData) + " C:/файл с пробелом.txt");

    // Waits up to ten seconds in steps of 10 ms. No pumping is needed, as the child asks nothing
    // of this device any more.
    for (int i = 0; i < 1000 && !child.Exited(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(child.Exited());
    EXPECT_EQ(child.status, 0);
    // The process is gone, and so is its socket.
    EXPECT_EQ(SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
    EXPECT_EQ(FindWindowW(u"WFFirstInstance", nullptr), nullptr);
}

TEST_F(SingleInstance, DeadSocketsAreRemovedAndReplaced) {
    const std::string stale = Dir() + "/4000000.sock";
    MakeStaleSocket(stale);
    // The search itself clears up: it tries the sockets in the directory and removes this one, on
    // which nobody answers.
    EXPECT_EQ(FindWindowW(u"WFNothing", nullptr), nullptr);
    EXPECT_FALSE(Exists(stale));

    // A dead socket where this process will listen does not keep it from listening.
    const device::Profile profile = device::CurrentProfile();
    // The profile was copied first, so that the restart below uses the same directory and hence
    // the same socket name.
    device::Stop();
    EXPECT_FALSE(Exists(OwnSocket()));
    // A bind to an existing path fails, so the starting device has to remove this leftover before
    // it can listen.
    MakeStaleSocket(OwnSocket());
    Restart(profile);
    const int fd = Connect(OwnSocket());
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);

    device::Stop();
    EXPECT_FALSE(Exists(OwnSocket()));
}

TEST_F(SingleInstance, MalformedRequestsAreDroppedAndServingGoesOn) {
    HWND w = CreateProbe(WS_VISIBLE, {0, 0, 100, 100});
    wire::Bytes find;
    ASSERT_TRUE(wire::FindPayload(u"WFProbe", nullptr, &find));
    wire::Bytes findOther = find;
    // One byte short, so the lengths of the names no longer add up to the payload.
    findOther.pop_back();
    wire::Bytes copy;
    ASSERT_TRUE(wire::CopyDataPayload(reinterpret_cast<std::uintptr_t>(w), 0, "ab", 2, &copy));
    // One byte more than the size stated inside the payload.
    copy.push_back(0);
    wire::Bytes badMagic = wire::Frame(wire::kFind, find);
    badMagic[0] ^= 0xFF;
    wire::Bytes huge = wire::Frame(wire::kCopyData, {});
    const std::uint32_t tooLong = wire::kMaxPayload + 1;
    // The payload length is stored at offset 8 of the header. No payload follows it, so the
    // request has to be refused on the header alone.
    std::memcpy(huge.data() + 8, &tooLong, 4);

    const std::vector<std::pair<const char*, wire::Bytes>> bad = {
        {"bad magic", badMagic},
        {"a reply sent as a request", wire::Frame(wire::kFound, wire::WindowPayload(1))},
        {"unknown kind",
         [&] {
             wire::Bytes b = wire::Frame(wire::kFind, find);
             b[4] = 99;
             return b;
         }()},
        {"longer than the limit", huge},
        {"names that do not fill the payload", wire::Frame(wire::kFind, findOther)},
        {"data that does not match its size", wire::Frame(wire::kCopyData, copy)},
        {"a window handle of the wrong size", wire::Frame(wire::kForeground, {1, 2, 3})},
    };
    for (const auto& [what, frame] : bad) {
        SCOPED_TRACE(what);
        // A fresh connection for each bad frame, which also shows that the one before did not stop
        // the listener.
        const int fd = Connect(OwnSocket());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        // An empty answer means closed or silent for two seconds; either will do, as long as
        // nothing is sent back.
        EXPECT_EQ(Served(fd), "");
        close(fd);
    }
    EXPECT_FALSE(Saw(w, WM_COPYDATA));

    // A request broken off half-way is forgotten as well.
    int fd = Connect(OwnSocket());
    const wire::Bytes half = wire::Frame(wire::kFind, find);
    // Ten bytes end inside the header, in the middle of the length field at offsets 8 to 11.
    ASSERT_EQ(write(fd, half.data(), 10), 10);
    close(fd);

    fd = Connect(OwnSocket());
    const wire::Bytes good = wire::Frame(wire::kFind, find);
    ASSERT_EQ(write(fd, good.data(), good.size()), static_cast<ssize_t>(good.size()));
    const std::string reply = Served(fd);
    close(fd);
    // The reply to a find is a header followed by the window handle as eight bytes.
    ASSERT_EQ(reply.size(), wire::kHeaderSize + 8);
    std::uint64_t id;
    // Copied byte by byte, as the handle need not be aligned within the string.
    std::memcpy(&id, reply.data() + wire::kHeaderSize, 8);
    EXPECT_EQ(id, reinterpret_cast<std::uintptr_t>(w));
}

TEST_F(SingleInstance, ARequestFromAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    Handoff got;
    HWND w = Receiver(&got);
    // Let the stranger reach the socket at all: the directory is private otherwise.
    ASSERT_EQ(chmod(Dir().c_str(), 0711), 0);
    // Connecting to a socket file needs write permission on it, besides passage through the
    // directory.
    ASSERT_EQ(chmod(OwnSocket().c_str(), 0777), 0);
    wire::Bytes copy;
    // A well-formed request for a real window: four bytes, one character and its terminator. Who
    // sends it is then the sole reason to refuse it.
    ASSERT_TRUE(wire::CopyDataPayload(reinterpret_cast<std::uintptr_t>(w), 0, u"x", 4, &copy));
    const wire::Bytes frame = wire::Frame(wire::kCopyData, copy);
    // Taken before the fork, because OwnSocket() in the child would name the child's pid.
    const std::string path = OwnSocket();

    // Not made by Spawn, so there is no output pipe; the result comes back as the exit code, and
    // the destructor still cleans up.
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        const int fd = Connect(path);
        if (fd < 0) _exit(11);
        // The server may drop the stranger before the request is written: no SIGPIPE then.
        if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(frame.size()))
            _exit(0); // dropped already
        // Drain, not Served: the child holds a copy of the device and must not pump it.
        _exit(Drain(fd, 5000).empty() ? 0 : 1);
    }
    ServeUntilExit(child);
    // Makes the directory private again before the results are checked.
    chmod(Dir().c_str(), 0700);
    EXPECT_EQ(child.status, 0) << "10: cannot change user, 11: cannot connect, 1: was answered";
    EXPECT_EQ(got.count, 0);
}

} // namespace
} // namespace wf::test
