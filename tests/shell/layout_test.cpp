// The screen of the main window: status bar following the caret, progress bar during a load,
// the progress arithmetic, and full-screen mode.
#include "shell_fixture.h"

#include "records/edm.h"
#include "resources/ids.h"
#include "shell/layout.h"
#include "shell/shell.h"

namespace wf::test {
namespace {

class LayoutTest : public ShellTest {
protected:
    int EditorHeight() {
        RECT r;
        GetWindowRect(mainState.editor, &r);
        return r.bottom - r.top;
    }
    std::u16string Shown() {
        return TextOf(mainState.lineValue) + u":" + TextOf(mainState.indexValue);
    }
};

TEST_F(LayoutTest, BarsTakeTheirHeightsFromTheSystemFontAndSitAboveEachOther) {
    Start();
    const int full = EditorHeight();
    ASSERT_EQ(mainState.systemCharHeight, 16); // the synthetic system font
    SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, 1, 0);
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, 1, 0);
    EXPECT_EQ(EditorHeight(), full - 19 - 8);
    RECT status, progress, editor;
    GetWindowRect(mainState.statusContainer, &status);
    GetWindowRect(mainState.progressBar, &progress);
    GetWindowRect(mainState.editor, &editor);
    EXPECT_EQ(status.bottom - status.top, 19);
    EXPECT_EQ(progress.bottom, status.top);
    EXPECT_EQ(editor.bottom, progress.top);
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, 0, 0);
    SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, 0, 0);
    EXPECT_EQ(EditorHeight(), full);
    EXPECT_EQ(mainState.statusContainer, nullptr);
}

// A bar that goes away leaves the editor to paint its place: nothing of the bar stays on the
// screen (the editor is moved over it without repainting the rest).
TEST_F(LayoutTest, BarsLeaveNothingBehindWhenTheyGo) {
    Start();
    Type(u"text");
    RECT editor;
    GetWindowRect(mainState.editor, &editor);
    auto strip = [&] {
        std::vector<std::uint32_t> px;
        for (int y = editor.bottom - 30; y < editor.bottom; ++y)
            for (int x = editor.left; x < editor.right; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    const auto plain = strip();
    for (UINT bar : {MWM_PROGRESS_BAR, MWM_STATUS_BAR}) {
        SendMessageW(mainState.mainWindow, bar, 1, 0);
        Pump();
        EXPECT_NE(strip(), plain) << bar;
        SendMessageW(mainState.mainWindow, bar, 0, 0);
        Pump();
        EXPECT_EQ(strip(), plain) << bar;
    }
}

TEST_F(LayoutTest, StatusBarFollowsTheCaretAndShowsItAgainWhenTurnedOn) {
    Start();
    Type(u"ab\r\ncde");
    SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, 1, 0);
    EXPECT_EQ(TextOf(mainState.lineLabel), u"Строка: ");
    EXPECT_EQ(TextOf(mainState.indexLabel), u"Индекс: ");
    EXPECT_EQ(Shown(), u"1:3");
    Key(VK_LEFT);
    EXPECT_EQ(Shown(), u"1:2");
    Key(VK_UP);
    Key(VK_END);
    EXPECT_EQ(Shown(), u"0:2");
    SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, 0, 0);
    Key(VK_HOME);
    SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, 1, 0);
    EXPECT_EQ(Shown(), u"0:0");
    // A new counting mode while the bar is shown rewrites it at once.
    SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, 1, 1);
    EXPECT_EQ(Shown(), u"0:0");
}

TEST(Progress, StepsAndRangeFollowTheTotal) {
    struct Case {
        std::uint32_t total;
        std::vector<std::uint32_t> steps;
        std::uint32_t range, step, position;
    } cases[] = {
        {1000, {3, 4}, 200, 5, 1},  // 7 / 5, the remainder dropped
        {1000, {3}, 200, 5, 0},     // below one step: nothing moves yet
        {50, {10, 10}, 50, 1, 20},  // small totals: one unit per position
        {1000, {5000}, 200, 5, 200} // never beyond the range
    };
    for (const Case& c : cases) {
        ResetShellState();
        mainState.progressBar = reinterpret_cast<HWND>(1); // only the arithmetic is looked at
        ProgressBeginCallback(c.total);
        for (std::uint32_t s : c.steps)
            ProgressStepCallback(s, 0);
        EXPECT_EQ(mainState.progressRange, c.range) << c.total;
        EXPECT_EQ(mainState.progressStep, c.step) << c.total;
        EXPECT_EQ(mainState.progressPosition, c.position) << c.total;
    }
    ResetShellState();
}

TEST_F(LayoutTest, ProgressBarIsDrivenByALoadAndFilledWhenItEnds) {
    std::string big;
    for (int i = 0; i < 4000; ++i)
        big += "line of text\r\n";
    const std::string path = WriteFile("big.txt", big);
    Start();
    const std::u16string wide(path.begin(), path.end());
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, 1, 0);
    FileRequest r{wide.c_str(), EncodingAuto};
    ASSERT_EQ(Editor(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&r)), 0);
    EXPECT_EQ(mainState.progressRange, 200u);
    EXPECT_EQ(SendMessageW(mainState.progressBar, PBM_GETPOS, 0, 0), 200);
    SendMessageW(mainState.mainWindow, MWM_PROGRESS_BAR, 0, 0);
    EXPECT_EQ(mainState.progressBar, nullptr);
}

// The window moves to the top of the screen and back; the document's text moves with it and
// stays on the screen (the window is moved without repainting).
TEST_F(LayoutTest, FullScreenReachesTheTopAndGivesTheTaskbarBack) {
    profile.taskbar = true;
    Start();
    Type(u"first line\r\nsecond line");
    RECT r;
    GetWindowRect(mainState.mainWindow, &r);
    const LONG top = r.top;
    EXPECT_GT(top, 0);
    auto rows = [&](int from) {
        std::vector<std::uint32_t> px;
        for (int y = from; y < from + 40; ++y)
            for (int x = 0; x < 480; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    const auto text = rows(top);
    Ctrl('B');
    GetWindowRect(mainState.mainWindow, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(mainState.FullScreen, 1);
    EXPECT_EQ(rows(0), text);
    Ctrl('B');
    GetWindowRect(mainState.mainWindow, &r);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(rows(top), text);
}

} // namespace
} // namespace wf::test
