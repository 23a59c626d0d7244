// The headless device: start and stop, injected input, the clock, running the queue, and
// composing the screen from the top-level windows' surfaces.
#include "platform/device.h"
#include "platform/internal/device_state.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cstdio>
#include <png.h>

namespace ce {
namespace detail {
namespace {
// The list is built on first use, so it is ready even when OnDeviceStop is called during static
// initialisation.
std::vector<void (*)()>& StopHandlers() {
    static std::vector<void (*)()> handlers;
    return handlers;
}
constexpr std::uint32_t kDesktop = 0x303438;
} // namespace

// Registering a function again has no effect, so callers need not remember whether they did. Stop
// leaves the list as it is: a handler runs at the end of each later run too, in the order of
// registration.
void OnDeviceStop(void (*fn)()) {
    auto& v = StopHandlers();
    if (std::find(v.begin(), v.end(), fn) == v.end()) v.push_back(fn);
}

void ResetWM() {
    // Every window goes, the destroyed and the live (a device stopped with windows open):
    // their handles stay stale for good, as the table's generations go on.
    WMState& s = WM();
    for (Window* w : g_windows.Records())
        delete g_windows.Remove(w->self);
    // The records behind these handles were deleted just above, so the list only has to be
    // emptied.
    s.graveyard.clear();
    // Destroyed and built again in place, at the same address: references from WM() stay valid,
    // while the queues, the timers and the hooks kept in it are dropped.
    s.~WMState();
    new (&s) WMState();
}

} // namespace detail

namespace device {
using detail::WM;
using detail::Wnd;

namespace {
// Kept outside WMState, so ResetWM does not touch it: a handler set before the first Start
// survives, and Stop has to clear it by hand.
std::function<void()> g_closeHandler;
} // namespace

// The spy lives in WMState, so Start and Stop both drop it; set it after Start. Deliver calls it
// just before the window procedure runs.
void SetMessageSpy(std::function<void(const SpiedMessage&)> spy) {
    WM().spy = std::move(spy);
}

void SetCloseHandler(std::function<void()> handler) {
    g_closeHandler = std::move(handler);
}

// A close handler takes the whole request. Without one the active window gets a posted WM_CLOSE,
// which acts only when the queue is next pumped; with no active window the result is false.
bool RequestClose() {
    if (g_closeHandler) {
        g_closeHandler();
        return true;
    }
    HWND active = GetActiveWindow();
    if (!active) return false;
    PostMessageW(active, WM_CLOSE, 0, 0);
    return true;
}

// ResetWM rebuilds WMState, so the framebuffer and the work area must be set after it. Hooks
// stored in WMState before this call are lost.
void Start(const Profile& profile) {
    if (detail::Dev().running) Stop();
    detail::DeviceState& d = detail::Dev();
    d.profile = profile;
    d.virtualNow = profile.startTimeMs;
    d.realClockBase = 0;
    detail::ResetWM();
    WM().framebuffer.Resize(profile.screenWidth, profile.screenHeight, detail::kDesktop);
    WM().workArea = {0, 0, profile.screenWidth, profile.screenHeight};
    d.running = true;
    detail::RegisterSystemClasses();
}

void Stop() {
    detail::DeviceState& d = detail::Dev();
    if (!d.running) return;
    // Windows go first (their WM_DESTROY may still use the platform), then everything else.
    while (!WM().topLevels.empty()) {
        // Destroying one window may take others with it, so the front is read afresh on each turn.
        // If DestroyWindow refuses, the handle is taken out by hand, or the loop would never end.
        HWND h = WM().topLevels.front();
        if (!DestroyWindow(h)) {
            auto& v = WM().topLevels;
            v.erase(std::remove(v.begin(), v.end(), h), v.end());
        }
    }
    // The handlers run with no top-level window left but before ResetWM, so WMState is still there
    // for them.
    for (auto fn : detail::StopHandlers())
        fn();
    g_closeHandler = nullptr;
    detail::ResetWM();
    d.running = false;
}

void ResizeScreen(int width, int height) {
    Profile& p = detail::Dev().profile;
    const RECT oldWork = WM().workArea;
    // The work area follows the screen only if it covered all of it. On a 240x320 screen a work
    // area of 240x294 is left alone here, and the screenResized hook can then adjust it, as it
    // runs after the new sizes are in place.
    const bool fullWork = oldWork.left == 0 && oldWork.top == 0 && oldWork.right == p.screenWidth &&
                          oldWork.bottom == p.screenHeight;
    p.screenWidth = std::max(1, width);
    p.screenHeight = std::max(1, height);
    WM().framebuffer.Resize(p.screenWidth, p.screenHeight, detail::kDesktop);
    if (fullWork) WM().workArea = {0, 0, p.screenWidth, p.screenHeight};
    if (WM().shell.screenResized) WM().shell.screenResized();
    detail::ScreenChanged();
}

// Moves the virtual clock in steps, from one due time to the next, so each timer is handled at its
// own time. From 1000 with ms = 100 and a timer due at 1030, the clock stops at 1030, pumps, and
// goes on to 1100. With the real clock it does nothing.
void AdvanceClock(std::uint64_t ms) {
    detail::DeviceState& d = detail::Dev();
    if (!d.profile.virtualClock) return;
    const std::uint64_t target = d.virtualNow + ms;
    for (;;) {
        const int wait = MsUntilNextTimer();
        if (wait < 0 || d.virtualNow + static_cast<std::uint64_t>(wait) > target) break;
        d.virtualNow += static_cast<std::uint64_t>(wait);
        PumpUntilIdle();
        if (wait == 0 && MsUntilNextTimer() == 0) {
            // Something stays due without being consumed (a filtered loop): move on.
            ++d.virtualNow;
        }
    }
    d.virtualNow = target;
    PumpUntilIdle();
}

// Milliseconds until the earliest timer, scroll repeat or caret blink; -1 when nothing is pending
// and 0 when something is overdue. At 1000, due times of 1040 and 1200 give 40. The cap of 1 << 30
// keeps the result within an int.
int MsUntilNextTimer() {
    const std::uint64_t now = Now();
    long long best = -1;
    auto consider = [&](std::uint64_t due) {
        const long long w = due > now ? static_cast<long long>(due - now) : 0;
        if (best < 0 || w < best) best = w;
    };
    for (const detail::Timer& t : WM().timers)
        consider(t.due);
    if (WM().track.hwnd) consider(WM().track.nextRepeat);
    if (WM().caret.owner && WM().caret.hideCount == 0) consider(WM().caret.nextBlink);
    return best < 0 ? -1 : static_cast<int>(std::min<long long>(best, 1 << 30));
}

namespace {
// Only queues the event. Key state, stylus position and target window are settled later, when
// ReadQueue translates it.
void Push(detail::InputEvent e) {
    WM().input.push_back(e);
}
} // namespace

void KeyDown(UINT vk) {
    Push({detail::InputEvent::KeyDown, vk, 0, 0, 0, 0, false});
}
void KeyUp(UINT vk) {
    Push({detail::InputEvent::KeyUp, vk, 0, 0, 0, 0, false});
}
void Key(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}
// Each UTF-16 unit becomes a VK_PACKET press and release, and TranslateMessage turns the press
// into WM_CHAR. A character outside the BMP therefore arrives as two WM_CHAR messages.
void Text(const std::u16string& text) {
    for (char16_t c : text) {
        Push({detail::InputEvent::KeyDown, VK_PACKET, c, 0, 0, 0, false});
        Push({detail::InputEvent::KeyUp, VK_PACKET, c, 0, 0, 0, false});
    }
}
void StylusDown(int x, int y) {
    Push({detail::InputEvent::StylusDown, 0, 0, x, y, 0, false});
}
void StylusMove(int x, int y) {
    Push({detail::InputEvent::StylusMove, 0, 0, x, y, 0, false});
}
void StylusUp(int x, int y) {
    Push({detail::InputEvent::StylusUp, 0, 0, x, y, 0, false});
}
// The hold flag on the press is what marks a right click; TranslateInput keeps it in lastDownHold.
void RightClick(int x, int y) {
    Push({detail::InputEvent::StylusDown, 0, 0, x, y, 0, true});
    Push({detail::InputEvent::StylusUp, 0, 0, x, y, 0, false});
}
void Wheel(int x, int y, int delta) {
    Push({detail::InputEvent::Wheel, 0, 0, x, y, delta, false});
}

// Returns false only when WM_QUIT was taken, and only then writes exitCode. Both an empty queue
// and the message limit return true.
bool PumpUntilIdle(int* exitCode) {
    // A runaway (a window invalidating itself from WM_PAINT) must not hang a test.
    for (long n = 0; n < 1'000'000; ++n) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // As GetMessageW does: windows destroyed meanwhile must not pile up.
            detail::FreeGraveyard();
            Present();
            return true;
        }
        if (m.message == WM_QUIT) {
            if (exitCode) *exitCode = static_cast<int>(m.wParam);
            Present();
            return false;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    std::fprintf(stderr, "device: the queue did not run dry after a million messages\n");
    Present();
    return true;
}

void SetIdleHook(std::function<bool(int)> hook) {
    WM().idleHook = std::move(hook);
}

// The caret and the beforePresent hook come before the dirty test, as they may change what is to
// be shown. A clean screen is not composed again and keeps its frame number.
void Present() {
    detail::WMState& s = WM();
    detail::CaretTick();
    if (s.shell.beforePresent) s.shell.beforePresent();
    if (!s.screenDirty) return;
    s.screenDirty = false;
    detail::Surface& fb = s.framebuffer;
    std::fill(fb.px.begin(), fb.px.end(), detail::kDesktop);
    // Painted from the bottom up, so higher windows overwrite lower ones.
    for (HWND top : detail::TopLevelsBottomUp()) {
        const detail::Window* w = detail::Wnd(top);
        const detail::Surface* src = w->surface.get();
        if (!src) continue;
        const RECT& r = w->rect;
        // Clips the window to the screen. With left = -10 and a surface 100 wide on a 240 wide
        // screen, x0 is 0 and x1 is 90: 90 pixels are copied, starting at source column 10.
        const int x0 = std::max(0, static_cast<int>(r.left));
        const int x1 = std::min(fb.width, static_cast<int>(r.left) + src->width);
        const int y0 = std::max(0, static_cast<int>(r.top));
        const int y1 = std::min(fb.height, static_cast<int>(r.top) + src->height);
        if (x1 <= x0) continue;
        for (int y = y0; y < y1; ++y)
            std::copy_n(src->Row(y - r.top) + (x0 - r.left), x1 - x0, fb.Row(y) + x0);
    }
    if (s.shell.overlay) s.shell.overlay(fb);
    detail::DrawCaretOverlay(fb);
    ++s.frameSerial;
}

// Shows the screen as of the last Present. Do not keep the pointer across ResizeScreen, Start or
// Stop, which resize or rebuild the buffer.
const std::uint32_t* Framebuffer() {
    return WM().framebuffer.px.data();
}
int ScreenWidth() {
    return WM().framebuffer.width;
}
int ScreenHeight() {
    return WM().framebuffer.height;
}
std::uint64_t FrameSerial() {
    return WM().frameSerial;
}

// A point off the screen gives 0, the same value as a black pixel.
std::uint32_t PixelAt(int x, int y) {
    const detail::Surface& fb = WM().framebuffer;
    if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return 0;
    return fb.Row(y)[x];
}

bool SaveScreenshot(const std::string& path) {
    Present();
    const detail::Surface& fb = WM().framebuffer;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in a later png call also
    // ends in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(fb.width) * 3);
    for (int y = 0; y < fb.height; ++y) {
        const std::uint32_t* p = fb.Row(y);
        for (int x = 0; x < fb.width; ++x) {
            // Pixels are 0xRRGGBB: 0x303438 is written as the bytes 0x30, 0x34, 0x38.
            row[3 * x] = static_cast<png_byte>(p[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(p[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(p[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(f) == 0;
}

} // namespace device
} // namespace ce

namespace ce::device {

// The three outputs must not be null, and they are written only on success. libpng converts the
// image to 8-bit RGB, and the pixels are packed as 0xRRGGBB with the top byte 0, so they compare
// directly with the framebuffer.
bool LoadPng(const std::string& path, int* width, int* height, std::vector<std::uint32_t>* pixels) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    *width = static_cast<int>(img.width);
    *height = static_cast<int>(img.height);
    pixels->resize(static_cast<std::size_t>(img.width) * img.height);
    for (std::size_t i = 0; i < pixels->size(); ++i)
        (*pixels)[i] =
            (static_cast<std::uint32_t>(buf[3 * i]) << 16) | (buf[3 * i + 1] << 8) | buf[3 * i + 2];
    return true;
}

} // namespace ce::device
