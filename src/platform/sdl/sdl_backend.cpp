// SDL2 backend: a resizable desktop window presenting the device framebuffer through a
// streaming texture, with keyboard (by scancode), text input and mouse mapped to the device.
#include "platform/sdl_backend.h"

#include "platform/device.h"
#include "platform/internal/clipboard_mirror.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"
#include "platform/winuser.h"

#include <SDL.h>
#include <algorithm>
#include <clocale>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ce::sdl {
namespace {

// Presents the device framebuffer in an SDL2 window and feeds desktop input to the device. Open()
// fills the shared state g, takes over the end signals and installs the hooks; from then on the
// device calls Idle(), which paints through Show(), waits for SDL events and passes each to
// Handle(). A false result from Idle() means the session should end. The texture is rebuilt when
// the device size changes, and a shownSerial of all ones marks the window as needing a repaint.
// Close() undoes it all and also cleans up after an Open() that failed halfway.
struct Backend {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    int scale = 1;
    std::uint64_t shownSerial = ~0ull;
    bool buttonDown = false;
};
Backend g;

// Signals that ask the program to end take the close button's way; the handler only notes them.
volatile sig_atomic_t g_signalled = 0;
// Guards Close() against restoring g_savedActions before Open() has filled it.
bool g_handlersInstalled = false;
// g_savedActions runs parallel to this list, and the loops in Open() and Close() count to 3: a new
// signal means changing all of them.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_savedActions[3];

// Storing to a volatile sig_atomic_t is among the few things a signal handler may do. Idle() picks
// the flag up, so several signals before its next look count as one.
void NoteSignal(int) {
    g_signalled = 1;
}

// Maps by physical key position, not by the character the layout prints. The ranges rely on SDL
// numbering these keys consecutively: F5 is four past F1 and gives VK_F1 + 4. Zero follows nine in
// SDL's order, on the main row and the keypad alike, so both zeros need cases of their own.
// Returns 0 for a key without a mapping, which Handle() ignores.
UINT VirtualKey(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_KP_0:
        return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD:
        return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION:
        return VK_APPS;
    case SDL_SCANCODE_LCTRL:
        return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
        return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT:
        return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return VK_RSHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

// The first call measures, the second converts. Passing the length explicitly keeps the terminator
// out of the result; a count of zero or less gives an empty string.
std::u16string Utf8ToUtf16(const char* s) {
    const int len = static_cast<int>(std::strlen(s));
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, len, nullptr, 0);
    std::u16string out(static_cast<std::size_t>(std::max(0, n)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, len, out.data(), n);
    return out;
}

std::string Utf16ToUtf8(const std::u16string& s) {
    const int len = static_cast<int>(s.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), len, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(0, n)), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), len, out.data(), n, nullptr, nullptr);
    return out;
}

// The desktop clipboard mirrors the device's: text the program copies goes to the desktop, and
// desktop text is fetched just before the program looks at its clipboard.
void MirrorClipboard() {
    detail::SetClipboardChangedHook(
        [](const std::u16string& text) { SDL_SetClipboardText(Utf16ToUtf8(text).c_str()); });
    // SDL hands out a copy of the text that must be released with SDL_free, so it is converted
    // first and freed right after.
    detail::SetClipboardPullHook([] {
        if (!SDL_HasClipboardText()) return;
        char* text = SDL_GetClipboardText();
        if (!text) return;
        // The device keeps CR LF between lines; the desktop may give bare LFs.
        std::u16string t, raw = Utf8ToUtf16(text);
        SDL_free(text);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // Looks back in raw, not in t, so an existing pair is left alone: "a\nb\r\nc" becomes
            // "a\r\nb\r\nc".
            if (raw[i] == u'\n' && (i == 0 || raw[i - 1] != u'\r')) t += u'\r';
            t += raw[i];
        }
        detail::PutClipboardTextFromDesktop(t);
    });
}

// Window to device coordinates. Open() keeps the scale at 1 or more, so the division is defined;
// at scale 2 the window columns 6 and 7 both give device column 3.
void DevicePoint(int wx, int wy, int* x, int* y) {
    *x = wx / g.scale;
    *y = wy / g.scale;
}

void Show() {
    device::Present();
    const int w = device::ScreenWidth(), h = device::ScreenHeight();
    // Also true after a failed creation, so the next call tries again.
    if (!g.texture || g.texW != w || g.texH != h) {
        if (g.texture) SDL_DestroyTexture(g.texture);
        g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, w, h);
        g.texW = w;
        g.texH = h;
        // The new texture has no contents yet, so the current frame must be uploaded even if its
        // serial was already shown.
        g.shownSerial = ~0ull;
    }
    // Idle() comes here on each round; an unchanged frame costs no upload or redraw.
    if (!g.texture || device::FrameSerial() == g.shownSerial) return;
    g.shownSerial = device::FrameSerial();
    // The pitch is in bytes: four per ARGB pixel, with no padding between rows.
    SDL_UpdateTexture(g.texture, nullptr, device::Framebuffer(), w * 4);
    // The window need not be a multiple of the scale: 501 pixels at scale 2 hold 250 device
    // columns, and the clear paints the one left over.
    SDL_RenderClear(g.renderer);
    SDL_Rect dst{0, 0, w * g.scale, h * g.scale};
    SDL_RenderCopy(g.renderer, g.texture, nullptr, &dst);
    SDL_RenderPresent(g.renderer);
}

// Returns false when the desktop asked to quit and nobody is there to ask.
bool Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        return device::RequestClose();
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The device follows the window, but never below 120 by 160. At scale 2 a window of
            // 500 by 700 gives 250 by 350, while one 200 wide still gives 120.
            const int w = std::max(120, e.window.data1 / g.scale),
                      h = std::max(160, e.window.data2 / g.scale);
            if (w != device::ScreenWidth() || h != device::ScreenHeight())
                device::ResizeScreen(w, h);
        }
        // Reached for window events of other kinds too, such as an exposure: the window may have
        // lost its picture although the frame is unchanged, so the next Show() must paint again.
        g.shownSerial = ~0ull;
        detail::ScreenChanged();
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const UINT vk = VirtualKey(e.key.keysym.scancode);
        if (!vk) return true;
        if (e.type == SDL_KEYDOWN)
            device::KeyDown(vk);
        else
            device::KeyUp(vk);
        return true;
    }
    case SDL_TEXTINPUT: {
        // Text typed with Alt or Ctrl held is a shortcut, not text.
        const SDL_Keymod mod = SDL_GetModState();
        // KMOD_MODE is AltGr, which types real characters on many layouts, so its text passes. The
        // next check lets Ctrl through beside the right Alt for the same reason.
        if ((mod & KMOD_ALT) && !(mod & KMOD_MODE)) return true;
        if ((mod & KMOD_CTRL) && !(mod & KMOD_RALT)) return true;
        device::Text(Utf8ToUtf16(e.text.text));
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int x, y;
        DevicePoint(e.button.x, e.button.y, &x, &y);
        if (e.button.button == SDL_BUTTON_LEFT) {
            // Remembered so that motion counts as a stylus move only while the left button is
            // held; a stylus has no hover.
            g.buttonDown = e.type == SDL_MOUSEBUTTONDOWN;
            if (g.buttonDown)
                device::StylusDown(x, y);
            else
                device::StylusUp(x, y);
        } else if (e.button.button == SDL_BUTTON_RIGHT && e.type == SDL_MOUSEBUTTONDOWN) {
            device::RightClick(x, y);
        }
        return true;
    }
    case SDL_MOUSEMOTION:
        if (g.buttonDown) {
            int x, y;
            DevicePoint(e.motion.x, e.motion.y, &x, &y);
            device::StylusMove(x, y);
        }
        return true;
    case SDL_MOUSEWHEEL: {
        int mx, my;
        SDL_GetMouseState(&mx, &my);
        int x, y;
        DevicePoint(mx, my, &x, &y);
        // A flipped wheel reports the opposite sign; undoing it gives the device one direction
        // convention. Two notches up become 2 * WHEEL_DELTA.
        const int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (dy) device::Wheel(x, y, dy * WHEEL_DELTA);
        return true;
    }
    default:
        return true;
    }
}

// One round of waiting, for at most timeoutMs; a negative value means no limit of the caller's. It
// may return early, after any event, so callers must check for themselves whether their time has
// passed.
bool Idle(int timeoutMs) {
    if (g_signalled) {
        // Cleared before asking, so a close request that is declined is not repeated until another
        // signal comes.
        g_signalled = 0;
        if (!device::RequestClose()) return false;
    }
    // Paint before sleeping, or changes made since the last round would stay unseen until the wait
    // ends.
    Show();
    SDL_Event e;
    // Wake at least at the next timer (the caret blinks through one), and often enough to see
    // a signal soon.
    const int wait = timeoutMs < 0 ? 250 : std::min(timeoutMs, 250);
    if (!SDL_WaitEventTimeout(&e, std::max(1, wait))) return true;
    if (!Handle(e)) return false;
    // Drain what else has arrived, so a burst of motion is handled before the next repaint.
    while (SDL_PollEvent(&e))
        if (!Handle(e)) return false;
    return true;
}

} // namespace

bool Open(const Options& options) {
    g.scale = std::max(1, options.scale);
    // Only real displays: SDL would otherwise settle for its invisible offscreen driver.
    // The program's own handlers turn the end signals into a close request (below).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A driver chosen in the environment wins. Hints must be set before SDL_Init to have an
    // effect.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "wrenfold: cannot open a window: no display (%s)\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL_Init can succeed with a driver that shows nothing, for instance when the environment
    // names it.
    if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) {
        std::fprintf(stderr, "wrenfold: cannot open a window: no display (video driver '%s')\n",
                     driver ? driver : "none");
        SDL_Quit();
        return false;
    }
    const int w = device::ScreenWidth() * g.scale, h = device::ScreenHeight() * g.scale;
    g.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                         h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g.window) g.renderer = SDL_CreateRenderer(g.window, -1, 0);
    if (!g.window || !g.renderer) {
        std::fprintf(stderr, "wrenfold: cannot open a window: %s\n", SDL_GetError());
        // Frees a window whose renderer failed. The signal handlers are not installed yet, so
        // Close() leaves them alone; the error was printed first because the cleanup may change
        // it.
        Close();
        return false;
    }
    // Drop a signal noted in an earlier session before the handlers go in, or it would close this
    // one at once.
    g_signalled = 0;
    for (int i = 0; i < 3; ++i) {
        struct sigaction a {};
        a.sa_handler = NoteSignal;
        sigemptyset(&a.sa_mask);
        sigaction(kEndSignals[i], &a, &g_savedActions[i]);
    }
    g_handlersInstalled = true;
    SDL_StartTextInput();
    MirrorClipboard();
    // Called when another process's request to bring a window here to the foreground has
    // succeeded.
    detail::Shell().raised = [] { SDL_RaiseWindow(g.window); };
    device::SetIdleHook(Idle);
    Show();
    return true;
}

void SetTitle(const std::string& title) {
    if (!g.window) return;
    // X converts a title through the C library's character type: a title beyond ASCII needs a
    // UTF-8 one for the moment (an ASCII title stays a plain string that every tool reads).
    const bool ascii = std::all_of(title.begin(), title.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string saved;
    if (!ascii) {
        // Copied, because the next setlocale call may overwrite the string this one returns.
        if (const char* current = std::setlocale(LC_CTYPE, nullptr)) saved = current;
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    SDL_SetWindowTitle(g.window, title.c_str());
    if (!ascii) std::setlocale(LC_CTYPE, saved.empty() ? "C" : saved.c_str());
}

void Close() {
    if (g_handlersInstalled)
        for (int i = 0; i < 3; ++i)
            sigaction(kEndSignals[i], &g_savedActions[i], nullptr);
    g_handlersInstalled = false;
    // The hooks go before the window and SDL do, so that none can run against destroyed objects.
    device::SetIdleHook(nullptr);
    detail::Shell().raised = nullptr;
    detail::SetClipboardChangedHook(nullptr);
    detail::SetClipboardPullHook(nullptr);
    // Texture, renderer, window, in that order: destroying a renderer also frees its textures, so
    // the texture's pointer would dangle afterwards.
    if (g.texture) SDL_DestroyTexture(g.texture);
    if (g.renderer) SDL_DestroyRenderer(g.renderer);
    if (g.window) SDL_DestroyWindow(g.window);
    // Null pointers make a second Close() skip the destruction and SetTitle() do nothing.
    g = Backend{};
    SDL_Quit();
}

} // namespace ce::sdl
