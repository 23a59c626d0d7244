// The whole program on the headless device: the real main window, its menus, the editor and the
// message loop's accelerators, driven by device input.
//
//   class MyTest : public wf::test::ShellTest {};
//   TEST_F(MyTest, X) {
//       Start();                                   // or Start({u"/path/file.txt"})
//       Type(u"hello");                            // reaches the editor
//       Ctrl('S');                                 // through "MainAccel"
//       EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Untitled"}));
//   }
//
// Modal dialogs (message boxes, file dialogs) wait for input: answer them with a Script
// (ui_support.h style) made of Answer(...) steps before the input that opens them.
#pragma once

#include "support/device_fixture.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace wf::test {

class ShellTest : public DeviceTest {
public:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with these command-line arguments (as the device gives them); the
    // program folder is the profile's private temporary folder.
    void Start(std::vector<std::u16string> args = {});
    // The same without the checks: StartProgram's result.
    bool Launch(std::vector<std::u16string> args = {});
    // Closes the main window as the user does (WM_CLOSE) and runs until it is gone.
    void Close();
    device::Profile profile;
    bool quit = false; // WM_QUIT was seen

    // The message loop of the program: the find dialog, the accelerators, then dispatch.
    void Pump();
    void Key(UINT vk);
    void Ctrl(UINT vk);
    void Type(const std::u16string& text);
    void Tap(int x, int y);
    void Command(UINT command); // WM_COMMAND as a menu sends it

    LRESULT Editor(UINT msg, WPARAM w = 0, LPARAM l = 0);
    std::vector<std::u16string> Titles();
    int Current();
    bool Modified(int index);
    std::u16string Path(int index);
    // The current document's text (select all and copy it, then read the clipboard).
    std::u16string Text();

    HMENU FileMenu();
    HMENU MainMenu(); // "Меню"
    // The captions of a menu's items ("-" for a separator).
    std::vector<std::u16string> Items(HMENU menu);
    UINT StateOf(HMENU menu, UINT command); // GetMenuState by command

    // ---- modal dialogs ----
    // Each step runs when a modal loop waits for input.
    using Step = std::function<void()>;
    void Expect(std::vector<Step> steps);
    // A step that checks the open message box's text (and caption) and presses its button.
    Step Answer(const std::u16string& text, int button, const std::u16string& caption = {});
    // A step that types a path into the open file dialog and accepts it (Enter).
    Step Choose(const std::u16string& path);
    // A step that cancels the open dialog (Escape).
    Step Cancel();
    // A step that presses the button with this text in the open dialog (any kind of box).
    Step Click(const std::u16string& button);
    // What the message boxes said, in order.
    std::vector<std::u16string> boxes;
    std::size_t StepsLeft() const { return steps_.size(); }

    std::string Folder() const { return profile.programDir; }
    std::string WriteFile(const std::string& name, const std::string& bytes);
    // main.ini and font.ini with the default settings, the font named `face` at `points`.
    void WriteDefaultSettings(const std::string& face = "Tahoma", int points = 10);
    std::string ReadFile(const std::string& path);

private:
    std::deque<Step> steps_;
    int overruns_ = 0;
};

// The top-level dialog that runs now (the active window when it is not the main window).
HWND ActiveDialog();
std::u16string TextOf(HWND h);

} // namespace wf::test
