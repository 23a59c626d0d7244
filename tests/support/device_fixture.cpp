// The headless device fixture.
#include "support/device_fixture.h"
#include "support/headless_device.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

namespace wf::test {
namespace {

// Runs each test against a headless device. Restart stops the old device, starts a new one and
// registers the probe class; the input helpers queue events and pump until idle. ProbeProc is a
// plain function, so it reaches the running test through g_current, logs the message there and
// looks up the window's handler in this map. The message spy keeps a separate record, which
// Sequence matches and then clears.
std::map<HWND, DeviceTest::Handler>& Handlers() {
    static std::map<HWND, DeviceTest::Handler> h;
    return h;
}
// Set by Restart before the device starts and cleared at the end of TearDown, so it is null
// between tests.
DeviceTest* g_current = nullptr;

struct TempRoot {
    std::filesystem::path root;
    TempRoot() {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("wf-test-" + std::to_string(rd()));
        std::filesystem::create_directories(root);
    }
    ~TempRoot() {
        // The error code keeps a failed removal from throwing out of the destructor, which would
        // end the process.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

LRESULT ProbeProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (g_current) g_current->log.push_back({h, msg, w, l});
    auto it = Handlers().find(h);
    // The handler is copied on the window's first WM_NCCREATE, and the lookup is repeated so that
    // it receives this message too. Anything that arrives earlier goes to the default handling.
    if (msg == WM_NCCREATE && it == Handlers().end()) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        if (cs->lpCreateParams)
            Handlers()[h] = *static_cast<DeviceTest::Handler*>(cs->lpCreateParams);
        it = Handlers().find(h);
    }
    // The last message of a window drops its entry, so a reused handle cannot inherit the handler.
    // The handler does not see this message, but the log does.
    if (msg == WM_NCDESTROY) {
        Handlers().erase(h);
        return DefWindowProcW(h, msg, w, l);
    }
    if (it != Handlers().end() && it->second) return it->second(h, msg, w, l);
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH br = CreateSolidBrush(g_current ? g_current->probeColor : RGB(255, 255, 255));
        FillRect(dc, &ps.rcPaint, br);
        DeleteObject(br);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

} // namespace

std::string TempDir() {
    // Made on the first call and removed at exit. The counter keeps the folders apart: the first
    // TestProfile uses folder 1 for the program and 2/instances for the instances.
    static TempRoot root;
    static int n = 0;
    auto p = root.root / std::to_string(++n);
    std::filesystem::create_directories(p);
    return p.string();
}

device::Profile TestProfile() {
    device::Profile p = support::HeadlessProfile(TempDir());
    // No taskbar unless a test asks for it; other test processes stay out of sight.
    p.taskbar = false;
    p.instanceDir = TempDir() + "/instances";
    return p;
}

void DeviceTest::SetUp() {
    Restart(TestProfile());
}

void DeviceTest::TearDown() {
    // Cleared with the spy, whose callback captures this fixture. g_current is reset only after
    // the device has stopped, as probe windows may still get messages until then.
    spying_ = false;
    device::SetMessageSpy(nullptr);
    device::Stop();
    Handlers().clear();
    g_current = nullptr;
}

void DeviceTest::Restart(const device::Profile& profile) {
    device::Stop();
    Handlers().clear();
    // Cleared after Stop, so nothing the old windows logged while closing is counted for the new
    // device.
    log.clear();
    g_current = this;
    device::Start(profile);
    // Installs the spy again on the new device. The messages in spied are kept, so one recording
    // can span a restart.
    if (spying_)
        device::SetMessageSpy([this](const device::SpiedMessage& m) { spied.push_back(m); });
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ProbeProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"WFProbe";
    RegisterClassW(&wc);
}

HWND DeviceTest::CreateProbe(DWORD style, RECT r, HWND parent, Handler handler, DWORD exStyle) {
    // Points at this function's own parameter, which is enough because ProbeProc copies the
    // handler while CreateWindowExW is still running.
    Handler* hp = handler ? &handler : nullptr;
    return CreateWindowExW(exStyle, u"WFProbe", u"probe", style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, nullptr, hp);
}

bool DeviceTest::Saw(HWND h, UINT msg) const {
    return Count(h, msg) > 0;
}

int DeviceTest::Count(HWND h, UINT msg) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const LoggedMessage& m) {
        return m.hwnd == h && m.msg == msg;
    }));
}

std::vector<UINT> DeviceTest::MessagesOf(HWND h) const {
    std::vector<UINT> out;
    for (const LoggedMessage& m : log)
        if (m.hwnd == h) out.push_back(m.msg);
    return out;
}

void DeviceTest::SpyMessages() {
    spied.clear();
    // Lets a later Restart reinstall the spy, so this can be called before the program is started.
    spying_ = true;
    device::SetMessageSpy([this](const device::SpiedMessage& m) { spied.push_back(m); });
}

::testing::AssertionResult DeviceTest::Sequence(const std::vector<Msg>& expected, Among among) {
    ::testing::AssertionResult r = MatchSequence(expected, spied, among);
    // Done after a mismatch as well, so the next Sequence covers only later messages.
    spied.clear();
    return r;
}

void DeviceTest::Pump() {
    device::PumpUntilIdle();
}
void DeviceTest::Key(UINT vk) {
    device::Key(vk);
    Pump();
}
void DeviceTest::KeyWith(UINT modifier, UINT vk) {
    device::KeyDown(modifier);
    device::Key(vk);
    device::KeyUp(modifier);
    Pump();
}
void DeviceTest::Type(const std::u16string& text) {
    device::Text(text);
    Pump();
}
void DeviceTest::Tap(int x, int y) {
    device::StylusDown(x, y);
    device::StylusUp(x, y);
    Pump();
}
void DeviceTest::DoubleTap(int x, int y) {
    Tap(x, y);
    // The clock moves only when told to; 100 ms separates the taps yet stays within the usual
    // double-click time.
    Advance(100);
    Tap(x, y);
}
void DeviceTest::Drag(POINT from, POINT to, int steps) {
    device::StylusDown(from.x, from.y);
    Pump();
    // Multiplying before dividing makes the last step land exactly on the end point: from 0 to 10
    // in 4 steps gives 2, 5, 7, 10. Pumping after each move delivers them one by one.
    for (int i = 1; i <= steps; ++i) {
        device::StylusMove(from.x + (to.x - from.x) * i / steps,
                           from.y + (to.y - from.y) * i / steps);
        Pump();
    }
    device::StylusUp(to.x, to.y);
    Pump();
}
void DeviceTest::Advance(std::uint64_t ms) {
    device::AdvanceClock(ms);
}

std::uint32_t DeviceTest::Pixel(int x, int y) {
    // Brings the framebuffer up to date; otherwise the pixel could predate the latest painting.
    device::Present();
    return device::PixelAt(x, y);
}

std::string DeviceTest::Screenshot(const std::string& name) {
    auto dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    std::string path = (dir / (name + ".png")).string();
    device::SaveScreenshot(path);
    return path;
}

::testing::AssertionResult ScreenMatches(const std::string& fixtureName) {
    const std::string expected = std::string(WF_TEST_DATA_DIR) + "/" + fixtureName + ".png";
    auto dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string actual = (dir / (fixtureName + ".actual.png")).string();
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    if (!device::LoadPng(expected, &w, &h, &px)) {
        device::SaveScreenshot(actual);
        return ::testing::AssertionFailure()
               << "no fixture " << expected << "; screen saved as " << actual;
    }
    device::Present();
    // Must precede the loop, which uses one index for both pictures.
    if (w != device::ScreenWidth() || h != device::ScreenHeight())
        return ::testing::AssertionFailure() << "fixture size " << w << "x" << h << " differs";
    const std::uint32_t* fb = device::Framebuffer();
    // Rows follow one another, so at width 480 index 1000 is reported as (40,2). Pixels must be
    // equal in all 32 bits, and the first difference ends the comparison.
    for (int i = 0; i < w * h; ++i) {
        if (fb[i] != px[static_cast<std::size_t>(i)]) {
            device::SaveScreenshot(actual);
            return ::testing::AssertionFailure() << "first difference at (" << i % w << "," << i / w
                                                 << "); screen saved as " << actual;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace wf::test
