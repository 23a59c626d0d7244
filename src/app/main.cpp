// Entry point of the desktop program: reads the options, starts the device, opens the desktop
// window and runs the program's message loop.
#include "app/options.h"
#include "platform/device.h"
#include "platform/sdl_backend.h"
#include "platform/win.h"

#include <cstdio>
#include <string>

using namespace ce;

namespace {

// Until the editor's shell is in place the program shows a small typing window.
std::u16string g_typed = u"Wrenfold — наберите текст (Type here)\r";

LRESULT CALLBACK_DemoProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    static HFONT font;
    switch (msg) {
    case WM_CREATE: {
        LOGFONTW lf{};
        lf.lfHeight = -MulDiv(11, GetDeviceCaps(nullptr, LOGPIXELSY), 72);
        lf.lfWeight = FW_NORMAL;
        const char16_t face[] = u"DejaVu Sans";
        for (int i = 0; face[i]; ++i)
            lf.lfFaceName[i] = face[i];
        font = CreateFontIndirectW(&lf);
        return 0;
    }
    case WM_CHAR:
        if (w == 0x08) {
            if (!g_typed.empty()) g_typed.pop_back();
        } else if (w == 0x1B) {
            PostMessageW(h, WM_CLOSE, 0, 0);
        } else {
            g_typed += static_cast<char16_t>(w);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HGDIOBJ old = SelectObject(dc, font);
        RECT r;
        GetClientRect(h, &r);
        InflateRect(&r, -8, -8);
        std::u16string shown;
        for (char16_t c : g_typed)
            shown += c == u'\r' ? u'\n' : c;
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r,
                  DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_DESTROY:
        DeleteObject(font);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, msg, w, l);
    }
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
    device::Start(options.profile);
    if (!sdl::Open(options.display)) {
        device::Stop();
        return 1;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = CALLBACK_DemoProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"WFMainWindow";
    RegisterClassW(&wc);
    HWND main =
        CreateWindowExW(0, u"WFMainWindow", u"Wrenfold", WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    int code = 1;
    if (main) {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        code = static_cast<int>(msg.wParam);
    }
    sdl::Close();
    device::Stop();
    return code;
}
