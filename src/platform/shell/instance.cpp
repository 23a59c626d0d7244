// Single instance across processes: every device listens on a Unix-domain socket in a private
// per-user directory; FindWindowW asks the other processes' sockets for a window, and
// SetForegroundWindow and WM_COPYDATA reach it there. Requests are served from the message
// loop (no threads): when the queue is read, and while it waits.
#include "platform/internal/device_state.h"
#include "platform/kernel.h"
#include "platform/shell/instance_wire.h"
#include "platform/shell/shell_internal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ce::detail {

namespace wire {
namespace {

template <typename T> void Put(Bytes& b, T v) {
    const std::size_t at = b.size();
    b.resize(at + sizeof v);
    std::memcpy(b.data() + at, &v, sizeof v);
}
void Put32(Bytes& b, std::uint32_t v) {
    Put(b, v);
}
void Put64(Bytes& b, std::uint64_t v) {
    Put(b, v);
}
std::size_t Units(LPCWSTR s) {
    std::size_t n = 0;
    while (s && s[n])
        ++n;
    return n;
}

} // namespace

Bytes Frame(Kind kind, const Bytes& payload) {
    Bytes b;
    b.reserve(kHeaderSize + payload.size());
    Put32(b, kMagic);
    Put32(b, kind);
    Put32(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

bool FindPayload(LPCWSTR className, LPCWSTR windowName, Bytes* out) {
    const std::size_t c = Units(className), t = Units(windowName);
    if (c > kMaxNameUnits || t > kMaxNameUnits) return false;
    out->clear();
    Put32(*out, (className ? 1u : 0u) | (windowName ? 2u : 0u));
    Put32(*out, static_cast<std::uint32_t>(c));
    Put32(*out, static_cast<std::uint32_t>(t));
    const auto* cp = reinterpret_cast<const std::uint8_t*>(className);
    const auto* tp = reinterpret_cast<const std::uint8_t*>(windowName);
    if (c) out->insert(out->end(), cp, cp + 2 * c);
    if (t) out->insert(out->end(), tp, tp + 2 * t);
    return true;
}

Bytes WindowPayload(std::uint64_t window) {
    Bytes b;
    Put64(b, window);
    return b;
}

bool CopyDataPayload(std::uint64_t window, std::uint64_t dwData, const void* data,
                     std::uint32_t size, Bytes* out) {
    if (size > kMaxPayload - 20 || (size && !data)) return false;
    out->clear();
    Put64(*out, window);
    Put64(*out, dwData);
    Put32(*out, size);
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (size) out->insert(out->end(), p, p + size);
    return true;
}

bool ParseHeader(const std::uint8_t* p, Header* h) {
    std::memcpy(h, p, kHeaderSize);
    return h->magic == kMagic && h->kind >= kFind && h->kind <= kResult && h->length <= kMaxPayload;
}

} // namespace wire

namespace shell {
namespace {

constexpr int kMaxConnections = 8;
constexpr int kRequestTimeoutMs = 2000; // a peer must have sent its whole request by then
constexpr int kFindTimeoutMs = 2000;
constexpr int kSendTimeoutMs = 10000; // the other window procedure may take its time

std::uint64_t Clock() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Connection {
    int fd;
    wire::Bytes buf;
    std::uint64_t deadline;
};

struct Server {
    std::string dir;  // empty: single instance is off
    std::string name; // our socket's file name in dir
    int fd = -1;
    std::vector<Connection> connections;
    bool busy = false; // a request is being served: nothing nested
    unsigned reads = 0;
    std::uint64_t lastLook = 0;
};
Server g_server;

// Windows of other processes, as FindWindowW handed them out. Their handles are of a kind of
// their own that the window table never holds, so IsWindow says no; the count goes on across
// restarts, so a handle from before one never names another process's window.
struct Remote {
    std::string path;
    std::uint64_t window;
};
std::uint32_t g_lastProxy = 0;
std::map<HWND, Remote> g_remotes;

void Complain(const std::string& what) {
    std::fprintf(stderr, "wrenfold: other instances cannot be found: %s\n", what.c_str());
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == geteuid();
}

bool Address(const std::string& path, sockaddr_un* a) {
    std::memset(a, 0, sizeof *a);
    a->sun_family = AF_UNIX;
    if (path.size() >= sizeof a->sun_path) return false;
    std::memcpy(a->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The directory must be ours and private; it is made when missing.
bool PrivateDir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        Complain(dir + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        Complain(dir + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        Complain(dir + " is not a private directory of this user");
        return false;
    }
    return true;
}

std::string InstanceDir() {
    const std::string& given = Dev().profile.instanceDir;
    if (given == "-") return {};
    if (!given.empty()) return given;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/wrenfold";
    return "/tmp/wrenfold-" + std::to_string(geteuid());
}

bool IsSocketName(const char* n) {
    std::size_t digits = 0;
    while (n[digits] >= '0' && n[digits] <= '9')
        ++digits;
    return digits > 0 && digits < 12 && std::strcmp(n + digits, ".sock") == 0;
}

void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Waits until fd is ready for `events` or the deadline passes.
bool Ready(int fd, short events, std::uint64_t deadline) {
    for (;;) {
        const std::uint64_t now = Clock();
        if (now >= deadline) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(deadline - now));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

bool SendAll(int fd, const wire::Bytes& b, std::uint64_t deadline) {
    std::size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::send(fd, b.data() + done, b.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Ready(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool RecvAll(int fd, std::uint8_t* p, std::size_t size, std::uint64_t deadline) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, p + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Ready(fd, POLLIN, deadline)) return false;
        } else {
            return false; // closed by the peer: refused or malformed
        }
    }
    return true;
}

// One request to another process and its reply. *stale is set when nobody listens on the
// socket any more (its process ended without removing it).
bool Request(const std::string& path, wire::Kind kind, const wire::Bytes& payload,
             wire::Kind replyKind, wire::Bytes* reply, int timeoutMs, bool* stale = nullptr) {
    if (stale) *stale = false;
    sockaddr_un addr;
    if (!Address(path, &addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (stale) *stale = errno == ECONNREFUSED;
        Close(fd);
        return false;
    }
    const std::uint64_t deadline = Clock() + static_cast<std::uint64_t>(timeoutMs);
    wire::Header h{};
    std::uint8_t head[wire::kHeaderSize];
    bool ok = PeerIsUs(fd) && SendAll(fd, wire::Frame(kind, payload), deadline) &&
              RecvAll(fd, head, sizeof head, deadline) && wire::ParseHeader(head, &h) &&
              h.kind == replyKind;
    if (ok) {
        reply->assign(h.length, 0);
        ok = RecvAll(fd, reply->data(), reply->size(), deadline);
    }
    Close(fd);
    return ok;
}

std::uint64_t Read64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
std::uint32_t Read32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

HWND LocalTopLevel(std::uint64_t id) {
    HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
    return IsWindow(h) && TopLevelOf(h) == h ? h : nullptr;
}

// Serves one complete request; false when it is malformed (the connection is then dropped).
bool Answer(std::uint32_t kind, const wire::Bytes& p, wire::Bytes* reply) {
    switch (kind) {
    case wire::kFind: {
        if (p.size() < 12) return false;
        const std::uint32_t flags = Read32(p.data()), c = Read32(p.data() + 4),
                            t = Read32(p.data() + 8);
        if (flags > 3 || c > wire::kMaxNameUnits || t > wire::kMaxNameUnits ||
            p.size() != 12 + 2 * (c + t))
            return false;
        std::u16string cls(c, 0), title(t, 0);
        std::memcpy(cls.data(), p.data() + 12, 2 * c);
        std::memcpy(title.data(), p.data() + 12 + 2 * c, 2 * t);
        HWND w = FindLocalWindow((flags & 1) ? cls.c_str() : nullptr,
                                 (flags & 2) ? title.c_str() : nullptr);
        *reply =
            wire::Frame(wire::kFound, wire::WindowPayload(reinterpret_cast<std::uintptr_t>(w)));
        return true;
    }
    case wire::kForeground: {
        if (p.size() != 8) return false;
        HWND w = LocalTopLevel(Read64(p.data()));
        const std::uint64_t r = w && SetForegroundWindow(w) ? 1 : 0;
        if (r && Shell().raised) Shell().raised();
        *reply = wire::Frame(wire::kResult, wire::WindowPayload(r));
        return true;
    }
    case wire::kCopyData: {
        if (p.size() < 20 || p.size() != 20 + std::size_t{Read32(p.data() + 16)}) return false;
        HWND w = LocalTopLevel(Read64(p.data()));
        LRESULT r = 0;
        if (w) {
            // The receiver gets its own copy, alive while its window procedure runs.
            std::vector<std::uint8_t> data(p.begin() + 20, p.end());
            COPYDATASTRUCT cds{static_cast<ULONG_PTR>(Read64(p.data() + 8)),
                               static_cast<DWORD>(data.size()),
                               data.empty() ? nullptr : data.data()};
            r = SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        }
        *reply = wire::Frame(wire::kResult, wire::WindowPayload(static_cast<std::uint64_t>(r)));
        return true;
    }
    default:
        return false; // replies are not requests
    }
}

// Reads what a connection has sent; true when it is finished with (answered or dropped).
bool Progress(Connection& c) {
    for (;;) {
        std::size_t want = wire::kHeaderSize;
        if (c.buf.size() >= wire::kHeaderSize) {
            wire::Header h{};
            if (!wire::ParseHeader(c.buf.data(), &h)) return true;
            want += h.length;
            if (c.buf.size() == want) {
                const wire::Bytes payload(c.buf.begin() + wire::kHeaderSize, c.buf.end());
                wire::Bytes reply;
                g_server.busy = true;
                const bool ok = Answer(h.kind, payload, &reply);
                g_server.busy = false;
                if (ok) SendAll(c.fd, reply, Clock() + 1000);
                return true;
            }
        }
        const std::size_t have = c.buf.size();
        c.buf.resize(want);
        const ssize_t n = ::recv(c.fd, c.buf.data() + have, want - have, 0);
        if (n <= 0) {
            c.buf.resize(have);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
            return true; // the peer went away, or broke off its request
        }
        c.buf.resize(have + static_cast<std::size_t>(n));
    }
}

void Accept() {
    for (;;) {
        int fd = ::accept4(g_server.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!PeerIsUs(fd) || static_cast<int>(g_server.connections.size()) >= kMaxConnections) {
            Close(fd);
            continue;
        }
        g_server.connections.push_back({fd, {}, Clock() + kRequestTimeoutMs});
    }
}

// Serves whatever has arrived; with `timeoutMs` > 0 waits that long for something first.
void Serve(int timeoutMs) {
    if (g_server.fd < 0 || g_server.busy) return;
    std::vector<pollfd> fds{{g_server.fd, POLLIN, 0}};
    for (const Connection& c : g_server.connections)
        fds.push_back({c.fd, POLLIN, 0});
    if (!g_server.connections.empty() && (timeoutMs < 0 || timeoutMs > 200)) timeoutMs = 200;
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0) return;
    if (fds[0].revents) Accept();
    // Answering runs window procedures, which may read the queue again: work on a copy.
    std::vector<Connection> open;
    std::vector<Connection> current;
    current.swap(g_server.connections);
    const std::uint64_t now = Clock();
    for (Connection& c : current) {
        if (Progress(c) || now >= c.deadline || g_server.fd < 0) {
            int fd = c.fd;
            Close(fd);
        } else {
            open.push_back(std::move(c));
        }
    }
    for (Connection& c : g_server.connections)
        open.push_back(std::move(c));
    g_server.connections.swap(open);
}

void PollRequests() {
    // Looking costs a system call: do it when the queue is empty, now and then otherwise, and
    // never more than once a millisecond (a loop may peek at an empty queue very often).
    const WMState& s = WM();
    if (++g_server.reads % 32 != 0 && !(s.posted.empty() && s.input.empty())) return;
    const std::uint64_t now = Clock();
    if (now == g_server.lastLook) return;
    g_server.lastLook = now;
    Serve(0);
}

bool WaitForRequests(int timeoutMs) {
    if (g_server.fd < 0) return false;
    Serve(timeoutMs < 0 ? -1 : timeoutMs);
    return true;
}

bool Listen(const std::string& dir) {
    const std::string name = std::to_string(::getpid()) + ".sock";
    const std::string path = dir + "/" + name,
                      fresh = dir + "/" + std::to_string(::getpid()) + ".new";
    sockaddr_un addr, freshAddr;
    if (!Address(path, &addr) || !Address(fresh, &freshAddr)) {
        Complain(dir + ": the path is too long for a socket");
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::unlink(fresh.c_str());
    // Bound and listening under a temporary name first, so that a socket under a final name
    // that refuses connections is always a dead one; the rename replaces a socket that a
    // crashed process of the same number left behind.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&freshAddr), sizeof freshAddr) != 0 ||
        ::listen(fd, kMaxConnections) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0) {
        Complain(path + ": " + std::strerror(errno));
        ::unlink(fresh.c_str());
        Close(fd);
        return false;
    }
    g_server.fd = fd;
    g_server.name = name;
    return true;
}

HWND Proxy(const std::string& path, std::uint64_t window) {
    for (const auto& [h, r] : g_remotes)
        if (r.path == path && r.window == window) return h;
    g_lastProxy = g_lastProxy >= 0x7FFFFFFF ? 1 : g_lastProxy + 1;
    HWND h = reinterpret_cast<HWND>(MakeHandleValue(HandleKind::RemoteWindow, 0, g_lastProxy));
    g_remotes[h] = {path, window};
    return h;
}

} // namespace

bool ValidGroup(const std::string& group) {
    if (group.empty() || group.size() > 64) return false;
    for (char c : group)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

void StartInstances() {
    g_server = Server{};
    std::string dir = InstanceDir();
    if (dir.empty() || !PrivateDir(dir)) return;
    if (const std::string& group = Dev().profile.instanceGroup; !group.empty()) {
        if (!ValidGroup(group)) {
            Complain("instance group '" + group + "' is not a plain name");
            return;
        }
        dir += "/" + group;
        if (!PrivateDir(dir)) return;
    }
    if (!Listen(dir)) return;
    g_server.dir = dir;
    Shell().poll = PollRequests;
    Shell().wait = WaitForRequests;
}

void StopInstances() {
    for (Connection& c : g_server.connections)
        Close(c.fd);
    if (g_server.fd >= 0) ::unlink((g_server.dir + "/" + g_server.name).c_str());
    Close(g_server.fd);
    g_server = Server{};
    g_remotes.clear();
}

} // namespace shell

HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName) {
    using namespace shell;
    wire::Bytes payload, reply;
    if (g_server.dir.empty() || !wire::FindPayload(className, windowName, &payload)) return nullptr;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(g_server.dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (IsSocketName(e->d_name) && g_server.name != e->d_name)
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = g_server.dir + "/" + name;
        bool stale = false;
        if (Request(path, wire::kFind, payload, wire::kFound, &reply, kFindTimeoutMs, &stale)) {
            if (reply.size() == 8 && Read64(reply.data()) != 0)
                return Proxy(path, Read64(reply.data()));
            continue;
        }
        struct stat st {};
        if (stale && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            ::unlink(path.c_str());
    }
    return nullptr;
}

bool SendToRemoteWindow(HWND h, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    using namespace shell;
    auto it = g_remotes.find(h);
    if (it == g_remotes.end()) return false;
    *result = 0;
    // Only a message whose data can be copied across can go to another process.
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    wire::Bytes payload, reply;
    if (msg != WM_COPYDATA || !cds ||
        !wire::CopyDataPayload(it->second.window, cds->dwData, cds->lpData, cds->cbData,
                               &payload)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return true;
    }
    if (Request(it->second.path, wire::kCopyData, payload, wire::kResult, &reply, kSendTimeoutMs) &&
        reply.size() == 8) {
        *result = static_cast<LRESULT>(Read64(reply.data()));
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return true;
}

bool ForegroundRemoteWindow(HWND h) {
    using namespace shell;
    auto it = g_remotes.find(h);
    if (it == g_remotes.end()) return false;
    wire::Bytes reply;
    return Request(it->second.path, wire::kForeground, wire::WindowPayload(it->second.window),
                   wire::kResult, &reply, kFindTimeoutMs) &&
           reply.size() == 8 && Read64(reply.data()) != 0;
}

} // namespace ce::detail
