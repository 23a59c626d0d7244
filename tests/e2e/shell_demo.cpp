// A program window with the device shell around it, for checking the shell in a real X server:
// it reports on stdout what reaches it (characters, commands, gestures, input-panel changes).
//   wf_shell_demo <instance dir>
#include "platform/device.h"
#include "platform/sdl_backend.h"
#include "platform/win.h"

#include <cstdio>

using namespace ce;

namespace {

// Flushes after every line, since stdout to a pipe is fully buffered and a reader would otherwise
// see nothing until exit. The arguments go to printf unconverted, so callers cast each to the type
// its format names.
void Report(const char* format, auto... args) {
    std::printf(format, args...);
    std::fflush(stdout);
}

LRESULT DemoProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_CREATE: {
        SHMENUBARINFO mb{};
        mb.cbSize = sizeof mb;
        mb.hwndParent = h;
        mb.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&mb);
        SHDoneButton(h, SHDB_SHOW);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // SHRG_RETURNCMD asks for the gesture as the return value, which is what gets printed. The
        // signed coordinate macros keep positions left of or above the window negative.
        SHRGINFO rg{SHRGINFO_DEVICE_SIZE, h, {GET_X_LPARAM(l), GET_Y_LPARAM(l)}, SHRG_RETURNCMD};
        const auto start = device::Now();
        const DWORD r = SHRecognizeGesture(&rg);
        Report("gesture %lu after %lu ms\n", static_cast<unsigned long>(r),
               static_cast<unsigned long>(device::Now() - start));
        return 0;
    }
    case WM_CHAR:
        Report("char %lu\n", static_cast<unsigned long>(w));
        return 0;
    case WM_COMMAND:
        Report("command %lu\n", static_cast<unsigned long>(LOWORD(w)));
        return 0;
    // The parameters are not examined, so any settings change prints a sip line, even when the
    // panel has not moved.
    case WM_SETTINGCHANGE: {
        SIPINFO si{};
        si.cbSize = SIPINFO_DEVICE_SIZE;
        SHSipInfo(SPI_GETSIPINFO, 0, &si, 0);
        const RECT& r = si.rcSipRect;
        Report("sip %lu at %ld,%ld,%ld,%ld\n", static_cast<unsigned long>(si.fdwFlags & SIPF_ON),
               static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
               static_cast<long>(r.bottom));
        return 0;
    }
    case WM_KEYDOWN:
        // Closing goes through the default handler, which destroys the window; WM_DESTROY then
        // posts the quit message that ends the loop in main.
        if (w == VK_ESCAPE) PostMessageW(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

} // namespace

int main(int argc, char** argv) {
    device::Profile p;
    p.virtualClock = false;
    if (argc > 1) p.instanceDir = argv[1];
    device::Start(p);
    // The device is already running here, so a failed open must stop it before leaving.
    if (!sdl::Open({})) {
        device::Stop();
        return 1;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = DemoProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"WFShellDemo";
    RegisterClassW(&wc);
    // WM_CREATE arrives during this call, so DemoProc makes the menu bar before the handle is
    // returned.
    HWND h =
        CreateWindowExW(0, u"WFShellDemo", u"Wrenfold", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    SetFocus(h);
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    sdl::Close();
    device::Stop();
    // GetMessageW returned 0 for WM_QUIT, whose wParam is the code given to PostQuitMessage.
    return static_cast<int>(m.wParam);
}
