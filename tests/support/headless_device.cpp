// The shared headless start-up.
#include "support/headless_device.h"

#include "platform/gdi.h"
#include "platform/testfaces.h"
#include "platform/win.h"
#include "records/editor_state.h"

#include <algorithm>
#include <filesystem>

namespace wf::support {

// Sets up what headless runs share: a profile with its folder, a single device start per process,
// and a bare window whose font and measures go into the global editorState. The profile is built
// first and handed to StartDeviceOnce; the window needs the started device.
ce::device::Profile HeadlessProfile(const std::string& folder) {
    std::filesystem::create_directories(folder);
    ce::device::Profile p;
    p.useSyntheticSystemFont = true;
    p.programDir = folder;
    p.instanceDir = folder + "/instances";
    return p;
}

void StartDeviceOnce(const ce::device::Profile& profile) {
    // The first profile wins: a later call with a different one changes nothing.
    static bool started = false;
    if (started) return;
    started = true;
    ce::device::Start(profile);
}

void PlainWindowWithMonoFont(const char16_t* className, int width, int height) {
    ce::WNDCLASSW wc{};
    wc.lpfnWndProc = ce::DefWindowProcW;
    wc.lpszClassName = className;
    ce::RegisterClassW(&wc);
    editorState.window = ce::CreateWindowExW(0, className, u"", ce::WS_POPUP | ce::WS_VISIBLE, 0, 0,
                                             width, height, nullptr, nullptr, nullptr, nullptr);
    ce::LOGFONTW lf{};
    const std::u16string face = ce::testfaces::kMonoFace;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    editorState.font = ce::CreateFontIndirectW(&lf);
    // Set by hand to suit the 8 x 16 face, with a tab two characters wide; they must change
    // together with the face.
    editorState.spaceWidth = 8;
    editorState.tabWidth = 16;
    editorState.lineHeight = 16;
}

} // namespace wf::support
