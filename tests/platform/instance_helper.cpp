// A second device process for the single-instance tests.
//   instance_helper serve <instance dir> <class>
//       shows a window of the class (behind another one), prints "ready", then prints what
//       reaches it from other processes ("activated", "copydata <dwData> <cbData> <text>")
//       and ends after the first WM_COPYDATA (or after 20 seconds).
//   instance_helper send <instance dir> <class> <text>
//       finds the window of the class, brings it to the front and hands it the text with
//       WM_COPYDATA; prints "foreground <result> result <result>", or "none".
#include "platform/device.h"
#include "platform/win.h"

#include <cstdio>
#include <string>

using namespace ce;

namespace {

bool g_ready = false;

std::string ToUtf8(const WCHAR* text, int units) {
    std::string out(static_cast<std::size_t>(units) * 3 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(),
                                      static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::u16string FromUtf8(const char* text) {
    std::u16string out(std::char_traits<char>::length(text) + 1, u'\0');
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return out;
}

LRESULT TargetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COPYDATA: {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* text = static_cast<const WCHAR*>(cds->lpData);
        int units = 0;
        while (text && static_cast<DWORD>(units) < cds->cbData / 2 && text[units])
            ++units;
        std::printf("copydata %lu %lu %s\n", static_cast<unsigned long>(cds->dwData),
                    static_cast<unsigned long>(cds->cbData), ToUtf8(text, units).c_str());
        std::fflush(stdout);
        PostQuitMessage(0);
        return 4242;
    }
    case WM_ACTIVATE:
        if (g_ready && LOWORD(wParam) != WA_INACTIVE) {
            std::printf("activated\n");
            std::fflush(stdout);
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_TIMER:
        PostQuitMessage(3);
        return 0;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

int Serve(const std::u16string& cls) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TargetProc;
    wc.lpszClassName = cls.c_str();
    RegisterClassW(&wc);
    wc.lpszClassName = u"HelperOther";
    wc.lpfnWndProc = DefWindowProcW;
    RegisterClassW(&wc);
    HWND target = CreateWindowExW(0, cls.c_str(), u"target", WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"HelperOther", u"other", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                    nullptr, nullptr);
    SetTimer(target, 1, 20000, nullptr);
    g_ready = true;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return static_cast<int>(m.wParam);
}

int Send(const std::u16string& cls, const std::u16string& text) {
    HWND w = FindWindowW(cls.c_str(), nullptr);
    if (!w) {
        std::printf("none\n");
        return 2;
    }
    const BOOL fg = SetForegroundWindow(w);
    COPYDATASTRUCT cds{0, static_cast<DWORD>((text.size() + 1) * 2),
                       const_cast<WCHAR*>(text.c_str())};
    const LRESULT r = SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    std::printf("foreground %d result %ld\n", fg, static_cast<long>(r));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 64;
    const std::string mode = argv[1];
    device::Profile p;
    p.virtualClock = false;
    p.useSyntheticSystemFont = true;
    p.taskbar = false;
    p.instanceDir = argv[2];
    p.programDir = argv[2];
    device::Start(p);
    int rc = 64;
    if (mode == "serve") rc = Serve(FromUtf8(argv[3]));
    if (mode == "send" && argc >= 5) rc = Send(FromUtf8(argv[3]), FromUtf8(argv[4]));
    device::Stop();
    return rc;
}
