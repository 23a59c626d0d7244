// The harnesses' device, editor window and helpers.
#include "fuzz_support.h"

#include "editor/editor_api.h"
#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/win.h"
#include "support/headless_device.h"
#include "text/editor_message.h"
#include "text/text_model.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace wf::fuzz {
namespace {

// The parent is made once and kept for later editors; g_editor is null whenever no editor exists,
// which DestroyEditor relies on.
ce::HWND g_parent = nullptr;
ce::HWND g_editor = nullptr;

struct Folder {
    std::string path;
    Folder() {
        std::random_device rd;
        // Two random numbers in the name keep harness processes running side by side out of each
        // other's folders.
        const auto p = std::filesystem::temp_directory_path() /
                       ("wf-fuzz-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(p);
        std::filesystem::permissions(p, std::filesystem::perms::owner_all);
        path = p.string();
    }
    ~Folder() {
        // With an error code remove_all reports failure instead of throwing; an exception leaving
        // a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The editor's boxes would wait for a tap that never comes.
int NoMessageBox(ce::HWND, const ce::WCHAR*, const ce::WCHAR*, ce::UINT) {
    return ce::IDOK;
}

} // namespace

const std::string& PrivateDir() {
    // Built on the first call, so the path stays the same for the whole process.
    static Folder folder;
    return folder.path;
}

std::u16string PathIn(const std::string& name) {
    return std::filesystem::path(PrivateDir() + "/" + name).u16string();
}

void StartDevice() {
    ce::device::Profile p = support::HeadlessProfile(PrivateDir());
    // A small screen: every pump composites it.
    p.screenWidth = 240;
    p.screenHeight = 320;
    p.taskbar = false;
    support::StartDeviceOnce(p);
}

ce::HWND CreateEditor(int width, int height) {
    StartDevice();
    DestroyEditor();
    editorMessageBox = NoMessageBox;
    // A window class can be registered under one name only once, while CreateEditor runs again for
    // later inputs.
    static bool registered = false;
    if (!registered) {
        registered = true;
        ce::WNDCLASSW wc{};
        wc.lpfnWndProc = ce::DefWindowProcW;
        wc.hbrBackground = static_cast<ce::HBRUSH>(ce::GetStockObject(ce::WHITE_BRUSH));
        wc.lpszClassName = u"WFFuzzParent";
        ce::RegisterClassW(&wc);
        if (RegisterEditorClass(nullptr, ce::RGB(0xFF, 0xFF, 0xFF)) != 0)
            Fail("the editor class cannot be registered");
    }
    if (!g_parent)
        g_parent = ce::CreateWindowExW(0, u"WFFuzzParent", u"parent", ce::WS_VISIBLE, 0, 0,
                                       ce::device::ScreenWidth(), ce::device::ScreenHeight(),
                                       nullptr, nullptr, nullptr, nullptr);
    // Must come before the reset below, which overwrites the pointer and would leak the buffer.
    ce::LocalFree(editorState.positionBuffer);
    editorState = EditorState{};
    // The clipboard outlives the editor window; text left by one input would make the next run
    // depend on it.
    if (ce::OpenClipboard(nullptr)) {
        ce::EmptyClipboard();
        ce::CloseClipboard();
    }
    g_editor = CreateEditorWindow(nullptr, g_parent, 0, 0, width, height);
    if (!g_editor) Fail("the editor window cannot be created");
    ce::SetActiveWindow(g_parent);
    ce::SetFocus(g_editor);
    ce::device::PumpUntilIdle();
    return g_editor;
}

void DestroyEditor() {
    if (!g_editor) return;
    DestroyEditorWindow();
    g_editor = nullptr;
    ce::device::PumpUntilIdle();
}

ce::HWND Editor() {
    return g_editor;
}

ce::LRESULT Send(ce::UINT msg, ce::WPARAM w, ce::LPARAM l) {
    // The result is taken before pumping, so queued messages run before the caller looks at the
    // editor's state.
    const ce::LRESULT r = ce::SendMessageW(g_editor, msg, w, l);
    ce::device::PumpUntilIdle();
    return r;
}

// Joins display rows back into lines: a row showing the same line as the row before it continues
// that line. Rows [0,3) and [3,5) of one line give one string of 5 units. The walk starts after
// displayHead, which holds no text.
std::vector<std::u16string> Lines(const Document* d) {
    std::vector<std::u16string> out;
    for (const DisplayLine* dl = d->displayHead->next; dl; dl = dl->next) {
        const bool continuation = dl->prev->line == dl->line;
        if (!continuation) out.emplace_back();
        std::u16string slice(dl->line->text + dl->start, dl->end - dl->start);
        // Changes the copied slice, so the Document itself stays as it was.
        if (continuation && !slice.empty()) slice[0] = RestoredBlank(slice[0]);
        out.back() += slice;
    }
    return out;
}

// max counts units of s, not characters of the result: U+0416 is one unit but prints as six
// characters.
std::string Show(const std::u16string& s, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < max; ++i) {
        const char16_t c = s[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    if (s.size() > max) out += "...";
    return out;
}

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "FUZZ FAILURE: %s\n%s\n", what, detail.c_str());
    // abort need not flush streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

} // namespace wf::fuzz
