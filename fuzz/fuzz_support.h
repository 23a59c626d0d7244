// What the harnesses share: the headless device and the real editor window, started once per
// process, a private folder for files, and reading a Document's text back.
#pragma once

#include "platform/types.h"
#include "records/editor_state.h"

#include <string>
#include <vector>

namespace wf::fuzz {

// Starts the device once: 240x320, code page 1251, virtual clock, the synthetic system font,
// no taskbar, a private program folder and instance folder. Later calls do nothing.
void StartDevice();
// The private folder of this process (the device's program folder); removed at exit.
const std::string& PrivateDir();
// A path in the private folder, as the editor takes it.
std::u16string PathIn(const std::string& name);

// Creates the editor window (destroying one made before) in a full-screen parent, with fresh
// editor state, focus and an empty clipboard. The editor's own message boxes are not shown.
ce::HWND CreateEditor(int width = 240, int height = 320);
void DestroyEditor();
ce::HWND Editor();
// Sends a message to the editor, then delivers whatever it queued.
ce::LRESULT Send(ce::UINT msg, ce::WPARAM w = 0, ce::LPARAM l = 0);

// The RealLines of d, hidden blanks restored.
std::vector<std::u16string> Lines(const Document* d);

// Reports a broken property with the harness's words and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = {});

// Printable form of a text for failure reports (\uXXXX outside ASCII).
std::string Show(const std::u16string& s, std::size_t max = 200);

} // namespace wf::fuzz
