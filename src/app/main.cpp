// Entry point of the desktop program: reads the options, prepares the program folder, hands the
// file to a running instance or starts the device, the desktop window and Wrenfold itself.
#include "app/options.h"
#include "config/program_folder.h"
#include "platform/device.h"
#include "platform/sdl_backend.h"
#include "platform/win.h"
#include "resources/resources.h"
#include "script/script.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ce;

namespace {

std::string Utf8(const std::u16string& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

// Font matches are a cache of the user's ($XDG_CACHE_HOME/wrenfold, or ~/.cache/wrenfold): a
// start on an unchanged system finds its fonts without loading fontconfig's configuration.
std::string FontMatchMemoPath() {
    if (const char* v = std::getenv("XDG_CACHE_HOME"); v && v[0] == '/')
        return std::string(v) + "/wrenfold/font-matches";
    if (const char* v = std::getenv("HOME"); v && v[0] == '/')
        return std::string(v) + "/.cache/wrenfold/font-matches";
    return "";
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
    device::Profile& profile = options.profile;
    const wf::ProgramFolder folder = wf::PrepareProgramFolder(options.home, profile.exeName);
    if (!folder.error.empty()) {
        std::fprintf(stderr, "wrenfold: %s\n", folder.error.c_str());
        return 1;
    }
    profile.programDir = folder.path;
    profile.fontMatchMemo = FontMatchMemoPath();
    profile.instanceGroup = wf::app::InstanceGroupOf(folder.path);
    std::string error;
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
