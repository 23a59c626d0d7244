// ErrorCodes as message boxes: which codes show what under which caption, and how the
// Yes/No/Cancel box sizes itself to its text.
#include "shell_fixture.h"

#include "resources/ids.h"
#include "shell/messages.h"
#include "shell/shell.h"

namespace wf::test {
namespace {

// Adds nothing of its own to ShellTest. ShowMessage and ShowErrorCode return once the box has been
// closed, so each test queues its answer or callback with Expect before the call, and whatever has
// to be measured is measured inside that callback.
class MessagesTest : public ShellTest {};

TEST_F(MessagesTest, ErrorCodesShowTheirTextOrNothing) {
    Start();
    struct Case {
        int code;
        const char16_t* text; // null: nothing shown
        const char16_t* caption;
    } cases[] = {
        {0, nullptr, nullptr},
        {-20, nullptr, nullptr},
        {-22, nullptr, nullptr},
        {-23, nullptr, nullptr},
        {-37, nullptr, nullptr},
        {-15, nullptr, nullptr},
        {5, nullptr, nullptr},
        {-1, u"Ошибка выделения памяти!", u"Ошибка"},
        {-7, u"Слишком много открытых документов!", u"Ошибка"},
        {-33, u"Невозможно сохранить настройки!", u"Предупреждение"},
        {-34, u"Невозможно сохранить недавние", u"Ошибка"},
        {-36, u"Были ошибки во время сохдания меню вставки", u"Ошибка"},
    };
    for (const Case& c : cases) {
        // The silent codes queue no step, so a box opened for one of them would find no answer
        // waiting.
        if (c.text) Expect({Answer(c.text, IDOK, c.caption)});
        EXPECT_EQ(ShowErrorCode(mainState.mainWindow, c.code), c.text ? IDOK : 0) << c.code;
        // A step still queued means that an expected box did not open.
        EXPECT_EQ(StepsLeft(), 0u) << c.code;
    }
    // A kind that names no box gives 0 and opens nothing, which is why no step is queued here.
    EXPECT_EQ(ShowMessage(mainState.mainWindow, u"x", u"y", 5), 0);
}

TEST_F(MessagesTest, YesNoCancelBoxGrowsWithItsTextUpToTheOwner) {
    Start();
    RECT owner;
    GetWindowRect(mainState.mainWindow, &owner);
    const int ownerWidth = owner.right - owner.left, ownerHeight = owner.bottom - owner.top;
    // Shows a Yes/No/Cancel box with the text and returns its window rectangle.
    auto measure = [&](const std::u16string& text) {
        RECT box{};
        // The rectangle exists just while the box is open, so it is read here, before Escape
        // closes the box and makes ShowMessage return IDCANCEL.
        Expect({[&box] {
            GetWindowRect(ActiveDialog(), &box);
            device::Key(VK_ESCAPE);
        }});
        EXPECT_EQ(ShowMessage(mainState.mainWindow, text.c_str(), u"?", MessageKindYesNoCancel),
                  IDCANCEL);
        return box;
    };
    const RECT small = measure(u"Да?");
    const int width = small.right - small.left, height = small.bottom - small.top;
    // Centred over the owner. The formula leaves out owner.left, so it holds while the owner
    // starts at the left edge of the screen.
    EXPECT_EQ(small.left, (ownerWidth - width) / 2);
    // The synthetic face: 8 pixels a character, 16 a line. Three full widths add three lines.
    const RECT wide = measure(std::u16string(static_cast<std::size_t>(width * 3 / 8 + 1), u'x'));
    // For a box 240 wide the text has 240 * 3 / 8 + 1 = 91 characters, or 728 pixels: just past
    // three widths, so it needs a fourth line.
    EXPECT_EQ(wide.bottom - wide.top, height + 3 * 16);
    const RECT huge = measure(std::u16string(4000, u'x'));
    EXPECT_EQ(huge.bottom - huge.top, ownerHeight);
}

// A message that needs more lines than the box has room for makes the box taller: every line
// shows above the buttons, on the big screen and the small one.
TEST_F(MessagesTest, BoxesGrowUntilTheirWholeTextShows) {
    struct Case {
        int width, height, kind;
        std::u16string text;
    } cases[] = {
        {480, 640, MessageKindOk, u"Были ошибки во время сохдания меню вставки"},
        {240, 320, MessageKindOk, u"Слишком много открытых документов!"},
        {240, 320, MessageKindYesNoCancel,
         u"Сохранить изменения в \"очень длинное имя файла для проверки переноса строк.txt\"?"},
        {480, 640, MessageKindYesNoCancel,
         u"Сохранить изменения в \"" + std::u16string(120, u'x') + u"\"?"},
    };
    for (const Case& c : cases) {
        // Cutting each UTF-16 unit down to a char garbles Cyrillic, which does no harm in a trace
        // label.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()).substr(0, 10));
        // The screen size has to be in the profile before Start, which runs again for each case.
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        Start();
        RECT box{}, text{}, button{};
        int needed = 0;
        Expect({[&] {
            HWND dlg = ActiveDialog();
            HWND t = GetDlgItem(dlg, res::IdMessageText);
            GetWindowRect(dlg, &box);
            GetWindowRect(t, &text);
            GetWindowRect(GetDlgItem(dlg, c.kind == MessageKindOk ? IDOK : IDYES), &button);
            // Measures the text independently of the box: DT_CALCRECT draws nothing, keeps the
            // width of the text control and sets r.bottom to the height of the wrapped lines.
            HDC dc = GetDC(t);
            HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            RECT r{0, 0, text.right - text.left, 0};
            DrawTextW(dc, c.text.c_str(), -1, &r, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
            SelectObject(dc, old);
            ReleaseDC(t, dc);
            needed = r.bottom;
            device::Key(VK_ESCAPE);
        }});
        ShowMessage(mainState.mainWindow, c.text.c_str(), u"?", c.kind);
        // Guards the cases themselves: a text that fits one 16-pixel line would pass the checks
        // below without the box having grown.
        EXPECT_GT(needed, 16) << "the text takes one line only";
        EXPECT_GE(text.bottom - text.top, needed);
        // Taken from the needed height and not from the control's bottom edge, because what
        // matters is that the last line ends above the buttons.
        EXPECT_LE(text.top + needed, button.top);
        EXPECT_LE(button.bottom, box.bottom);
        EXPECT_LE(box.bottom - box.top, c.height);
    }
}

TEST_F(MessagesTest, BoxesWiderThanASmallScreenAreNarrowedToIt) {
    profile.screenWidth = 240;
    profile.screenHeight = 320;
    Start();
    RECT owner;
    GetWindowRect(mainState.mainWindow, &owner);
    for (int kind : {MessageKindOk, MessageKindYesNoCancel}) {
        RECT box{}, cancel{};
        Expect({[&] {
            GetWindowRect(ActiveDialog(), &box);
            // Works while MessageKindOk is 0. The OK box has no Cancel button, so there its OK
            // button is the one checked.
            GetWindowRect(GetDlgItem(ActiveDialog(), kind ? IDCANCEL : IDOK), &cancel);
            device::Key(VK_ESCAPE);
        }});
        ShowMessage(mainState.mainWindow, u"Сохранить изменения?", u"?", kind);
        EXPECT_GE(box.left, 0) << kind;
        EXPECT_LE(box.right - box.left, owner.right - owner.left) << kind;
        // Narrowing the box without moving its buttons would leave this one outside the frame.
        EXPECT_GE(cancel.left, box.left) << kind;
        EXPECT_LE(cancel.right, box.right) << kind;
    }
}

} // namespace
} // namespace wf::test
