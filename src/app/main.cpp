// Entry point of the desktop program: reads the options, prepares the program folder, hands the
// file to a running instance or starts the device, the desktop window and Wrenfold itself.
#include "app/options.h"
#include "platform/device.h"
#include "platform/sdl_backend.h"
#include "platform/win.h"
#include "resources/resources.h"
#include "script/script.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ce;

namespace {

// The per-user program folder: --home, WRENFOLD_HOME, $XDG_CONFIG_HOME/wrenfold or
// ~/.config/wrenfold; made private (0700) when missing.
std::string ProgramFolder(const std::string& home, std::string* error) {
    namespace fs = std::filesystem;
    std::string dir = home;
    if (dir.empty())
        if (const char* v = std::getenv("WRENFOLD_HOME"); v && *v) dir = v;
    if (dir.empty()) {
        if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
            dir = std::string(x) + "/wrenfold";
        else if (const char* h = std::getenv("HOME"); h && *h)
            dir = std::string(h) + "/.config/wrenfold";
        else
            dir = ".wrenfold";
    }
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(dir), ec);
    if (ec) {
        *error = dir + ": " + ec.message();
        return {};
    }
    p = p.lexically_normal();
    if (!fs::exists(p, ec)) {
        fs::create_directories(p, ec);
        if (!ec) fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (ec || !fs::is_directory(p, ec)) {
        *error = p.string() + ": not a folder the program can use" +
                 (ec ? " (" + ec.message() + ")" : std::string());
        return {};
    }
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string Utf8(const std::u16string& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    wf::app::Options options = wf::app::ParseOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "wrenfold: %s\n%s", options.error.c_str(), wf::app::kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(wf::app::kUsage, stdout);
        return 0;
    }
    std::string error;
    const std::string folder = ProgramFolder(options.home, &error);
    if (folder.empty()) {
        std::fprintf(stderr, "wrenfold: %s\n", error.c_str());
        return 1;
    }
    device::Profile& profile = options.profile;
    profile.programDir = folder;
    profile.instanceGroup = wf::app::InstanceGroupOf(folder);
    std::vector<std::u16string> args;
    if (!wf::app::ProgramArguments(profile.args, &args, &error)) {
        std::fprintf(stderr, "wrenfold: %s\n", error.c_str());
        return 2;
    }
    profile.args = args;

    device::Start(profile);
    wf::res::InstallProgramResources();
    // A second start gives its file to the running program and ends without a window.
    if (wf::HandOffToRunningInstance()) {
        device::Stop();
        return 0;
    }
    device::SetCloseHandler([] { wf::RequestClose(); });
    if (options.headless) {
        // Headless scripted runs: the driver works from the device's idle hook.
        if (!wf::script::Start(options.script, [] { device::RequestClose(); })) {
            device::Stop();
            return 2;
        }
    } else {
        if (!sdl::Open(options.display)) {
            device::Stop();
            return 1;
        }
        wf::SetDesktopTitleHook([](const std::u16string& title) { sdl::SetTitle(Utf8(title)); });
    }
    int code = 0;
    if (wf::StartProgram(GetModuleHandleW(nullptr), SW_SHOW)) code = wf::RunMessageLoop();
    wf::SetDesktopTitleHook(nullptr);
    if (options.headless)
        code = wf::script::Finish(code);
    else
        sdl::Close();
    device::Stop();
    wf::ResetShellState();
    return code;
}
