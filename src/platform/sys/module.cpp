// The module (the program's one executable) and its command line, both drawn from the device
// profile; and the program directory that other services (the registry) keep their files in.
#include "platform/internal/device_state.h"
#include "platform/internal/system.h"
#include "platform/kernel.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace ce {
namespace {

HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x00400000));

std::string ExecutableDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool IsBlankOrTab(char16_t c) {
    return c == u' ' || c == u'\t';
}

bool EqualNoCaseAscii(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

namespace detail {
std::string ProgramDir() {
    const std::string& dir = Dev().profile.programDir;
    return dir.empty() ? ExecutableDir() : dir;
}
} // namespace detail

HINSTANCE GetModuleHandleW(LPCWSTR name) {
    if (name == nullptr) return kModule;
    std::u16string_view want(name);
    const std::u16string exe = detail::Utf8ToUtf16(detail::Dev().profile.exeName);
    std::u16string_view stem(exe);
    if (stem.size() > 4 && EqualNoCaseAscii(stem.substr(stem.size() - 4), u".exe"))
        stem.remove_suffix(4);
    if (EqualNoCaseAscii(want, exe) || EqualNoCaseAscii(want, stem)) return kModule;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// As the real API: a short buffer gets as much as fits and a terminator, the result is the
// buffer's size and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    if (module != nullptr && module != kModule) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path = detail::ProgramDir();
    if (path.empty() || path.back() != '/') path += '/';
    path += detail::Dev().profile.exeName;
    const std::u16string wide = detail::Utf8ToUtf16(path);
    if (wide.size() + 1 > size) {
        std::memcpy(buffer, wide.data(), (size - 1) * sizeof(WCHAR));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, wide.data(), wide.size() * sizeof(WCHAR));
    buffer[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}

// The device hands over the arguments alone: joined by single blanks, an argument that is empty
// or holds a blank or tab wrapped in double quotes (quotes inside an argument pass unchanged).
// The pointer stays the same for as long as the profile's arguments do.
LPWSTR GetCommandLineW() {
    static std::u16string line;
    std::u16string fresh;
    const auto& args = detail::Dev().profile.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) fresh += u' ';
        const std::u16string& a = args[i];
        bool quote = a.empty();
        for (char16_t c : a)
            if (IsBlankOrTab(c)) quote = true;
        if (quote) fresh += u'"';
        fresh += a;
        if (quote) fresh += u'"';
    }
    if (fresh != line) line = fresh;
    return line.data();
}

} // namespace ce
