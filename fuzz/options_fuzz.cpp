// The desktop program's command line and environment: any arguments give the options within
// their ranges and the rest as the device's command line, or an error message; never a crash.
//
// Input: byte 0 says which of WF_SCALE, WF_SIZE, WF_DPI and WF_CODEPAGE (bits 0-3) take the
// next pieces; the rest, cut at zero bytes, are the arguments after the program name.
#include "fuzz_support.h"

#include "app/options.h"
#include "platform/kernel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace wf::fuzz;

namespace {

const char* const kEnv[] = {"WF_SCALE", "WF_SIZE", "WF_DPI", "WF_CODEPAGE"};

bool Within(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::string> pieces(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    std::size_t next = 0;
    for (int i = 0; i < 4; ++i) {
        if ((data[0] >> i & 1) && next < pieces.size())
            setenv(kEnv[i], pieces[next++].c_str(), 1);
        else
            unsetenv(kEnv[i]);
    }
    std::vector<char*> argv{const_cast<char*>("wrenfold")};
    for (std::size_t i = next; i < pieces.size(); ++i)
        argv.push_back(pieces[i].data());
    argv.push_back(nullptr);

    const wf::app::Options o =
        wf::app::ParseOptions(static_cast<int>(argv.size() - 1), argv.data());
    if (!o.error.empty()) return 0;
    const auto& p = o.profile;
    if (!Within(o.display.scale, 1, 8) || !Within(p.screenWidth, 120, 8192) ||
        !Within(p.screenHeight, 160, 8192) || !Within(p.dpi, 48, 480))
        Fail("an option was taken outside its range");
    if (!ce::IsValidCodePage(p.ansiCodePage)) Fail("an invalid code page was taken");
    if (p.args.size() > argv.size()) Fail("more program arguments than were given");
    return 0;
}
