// Carrying out a script: input through the device as a user gives it, and checks of what the
// user could see, each when the program is waiting for input.
#include "script/driver.h"

#include "platform/automation.h"
#include "platform/device.h"
#include "platform/win.h"
#include "records/edm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace wf::script {
namespace {

using namespace ce;

constexpr std::uint64_t kHoldMs = 600; // longer than the tap-and-hold gesture's 500 ms
// The number of moves a drag is divided into; the last of them lies exactly on the end point.
constexpr int kDragSteps = 8;

// The buffer starts zeroed, so a failed call gives an empty name. A class name longer than 63
// characters would be cut and would not match.
std::u16string ClassOf(HWND h) {
    WCHAR buf[64] = {};
    GetClassNameW(h, buf, 64);
    return buf;
}

// The extra character makes room for the terminator that GetWindowTextW writes. For "abc" the
// buffer has 4 units, 3 are reported as copied, and the string is cut back to 3. Negative results
// count as 0.
std::u16string TextOf(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::u16string s(static_cast<std::size_t>(std::max(0, n)) + 1, u'\0');
    const int got = GetWindowTextW(h, s.data(), static_cast<int>(s.size()));
    s.resize(static_cast<std::size_t>(std::max(0, got)));
    return s;
}

// Captions as the user reads them: the mnemonic marks are not shown.
std::u16string Shown(const std::u16string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The mark is skipped and the character after it is copied unseen: "&File" gives "File"
        // and "A && B" gives "A & B". A lone mark at the very end is kept.
        if (s[i] == u'&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// GW_HWNDFIRST leads from whichever window was found to the topmost of its siblings, so the list
// runs from front to back. With no active or foreground window it is empty.
std::vector<HWND> TopLevels() {
    std::vector<HWND> out;
    HWND any = GetActiveWindow();
    if (!any) any = GetForegroundWindow();
    for (HWND w = any ? GetWindow(any, GW_HWNDFIRST) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
        out.push_back(w);
    return out;
}

// The search goes depth first: a child is compared before its own children, and these before its
// next sibling. The parent itself is not compared.
HWND FindDescendant(HWND parent, const std::u16string& cls) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassOf(c) == cls) return c;
        if (HWND d = FindDescendant(c, cls)) return d;
    }
    return nullptr;
}

// The search covers all top-level windows, not just the one in front, so checks of the document
// still work while a dialog covers it.
HWND Editor() {
    for (HWND top : TopLevels())
        if (ClassOf(top) == u"WFMainWindow")
            if (HWND e = FindDescendant(top, u"WrenfoldEditor")) return e;
    return nullptr;
}

// The window in front: the one that takes the keys.
HWND Front() {
    return GetActiveWindow();
}

// A message box or dialog in front of the program's window (it has an owner).
HWND BoxInFront() {
    HWND w = Front();
    return w && GetWindow(w, GW_OWNER) ? w : nullptr;
}

// The texts a box shows: its static texts, top to bottom.
std::u16string BoxText(HWND box) {
    // Children come in stacking order, which for a dialog is the order of its template; the result
    // reads top to bottom if the template lists its texts that way. Hidden and empty texts are
    // dropped, and the others are joined with line feeds.
    std::u16string out;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c) || ClassOf(c) != u"STATIC") continue;
        const std::u16string t = TextOf(c);
        if (t.empty()) continue;
        if (!out.empty()) out += u'\n';
        out += t;
    }
    return out;
}

// A hidden control hides its whole subtree from the list. A parent is added before its children,
// and siblings keep their order, which the Field command needs to pair labels with fields.
void CollectControls(HWND parent, std::vector<HWND>* out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        out->push_back(c);
        CollectControls(c, out);
    }
}

// Empty names are left out, so a list of nothing but empty captions also reads "nothing" in the
// message.
std::string List(const std::vector<std::u16string>& names) {
    std::string out;
    for (const std::u16string& n : names) {
        if (n.empty()) continue;
        if (!out.empty()) out += ", ";
        out += Quote(n);
    }
    return out.empty() ? "nothing" : out;
}

POINT Middle(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void TapAt(POINT p) {
    device::StylusDown(p.x, p.y);
    device::StylusUp(p.x, p.y);
}

// The last key is the one pressed and those before it are held as modifiers, so the list must not
// be empty. For Ctrl, Shift, Z and a count of 2 the device gets Ctrl down, Shift down, Z, Z, Shift
// up, Ctrl up.
void Press(const std::vector<UINT>& keys, int count) {
    const std::size_t mods = keys.size() - 1;
    for (std::size_t i = 0; i < mods; ++i)
        device::KeyDown(keys[i]);
    for (int n = 0; n < count; ++n)
        device::Key(keys.back());
    // The index is tested before it is lowered, so it reaches 0 without wrapping, as an unsigned
    // value otherwise would.
    for (std::size_t i = mods; i-- > 0;)
        device::KeyUp(keys[i]);
}

// Typed text: line ends and tabs are the keys a user presses for them.
void TypeText(const std::u16string& text) {
    // Plain characters gather here and go out in one call. The run must be flushed before a key is
    // pressed or the order would change: "ab", CR LF, "c" becomes the text "ab", Return, the text
    // "c".
    std::u16string run;
    auto flush = [&] {
        if (!run.empty()) device::Text(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair is one press of Return; a lone CR or LF is one as well.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            flush();
            device::Key(VK_RETURN);
        } else if (c == u'\t') {
            flush();
            device::Key(VK_TAB);
        } else {
            run += c;
        }
    }
    flush();
}

// A CR is dropped only when an LF follows it. A lone CR stays and will show up as a difference.
std::u16string WithoutCr(const std::u16string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')) out += s[i];
    return out;
}

// Gives the index of the first unequal element, or the shorter length when one is the start of the
// other: "ab" against "abc" gives 2.
template <class S> std::size_t FirstDifference(const S& a, const S& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparison in Check
// depends on. If the file cannot be opened, the output is left untouched.
bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Existing means that the file can be opened for reading; one that is there but cannot be opened
// counts as absent.
bool FileExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// The steady clock is not moved by changes of the system time. Its value has no meaning alone;
// only differences between two readings are used.
std::int64_t Micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Finish asks this about the commands left over when the program has ended: file checks and waits
// make sense without it, the others do not.
bool NeedsProgram(Op op) {
    return op != Op::CheckFile && op != Op::Wait;
}

} // namespace

Driver::Driver(Script script) : script_(std::move(script)) {}

Driver::~Driver() {
    // The hook holds a pointer to this object, so it has to be removed before the object goes.
    // After the device has stopped there is nothing to unhook.
    if (device::Running()) device::SetIdleHook(nullptr);
}

void Driver::Install() {
    // The hook captures this object's address, so the driver has to stay where it is and alive
    // while the hook is set. The hook's argument is not used.
    device::SetIdleHook([this](int) { return OnIdle(); });
}

// Formats a message as script name, line and text, for example "demo:12: no window is in front",
// and adds it to the sink if there is one, else to stderr. The status is kept for Finish. It
// returns Stop so that a caller can report and leave in one statement.
Driver::Result Driver::Fail(const Command& c, const std::string& what, int status) {
    const std::string line = script_.name + ":" + std::to_string(c.line) + ": " + what + "\n";
    if (sink_)
        *sink_ += line;
    else
        std::fputs(line.c_str(), stderr);
    status_ = status;
    return Result::Stop;
}

// Ends a command that has given input. The line number must be read before next_ moves on, and
// phase_ is reset so that the next command starts at its first step. The resulting Yield lets the
// program handle the input before anything is checked.
Driver::Result Driver::Input() {
    if (times_) {
        timedLine_ = script_.commands[next_].line;
        inputAt_ = Micros();
    }
    ++next_;
    phase_ = 0;
    return Result::Yield;
}

// Coordinates count from 0, so on a screen 240 wide 239 is the last column and 240 is refused. The
// failure is reported as misuse because the script is at fault, not the program.
bool Driver::OnScreen(const Command& c, long long x, long long y) {
    if (x < device::ScreenWidth() && y < device::ScreenHeight()) return true;
    Fail(c,
         "the point " + std::to_string(x) + "," + std::to_string(y) + " is off the " +
             std::to_string(device::ScreenWidth()) + "x" + std::to_string(device::ScreenHeight()) +
             " screen",
         StatusMisuse);
    return false;
}

bool Driver::OnIdle() {
    started_ = true;
    // A timedLine_ of 0 means that no input is being timed. It is cleared after the entry is
    // written, so one input gives one entry however often the program becomes idle.
    if (timedLine_ && times_) {
        // The loop presents the screen before it waits: the result is painted by now.
        *times_ += std::to_string(timedLine_) + " " + std::to_string(Micros() - inputAt_) + "\n";
        timedLine_ = 0;
    }
    // Commands that give no input follow one another within a single call and so see the same
    // state of the program. A Yield leaves the loop until the next wait. Once stopped_ is set,
    // later calls skip the loop and return false.
    while (!stopped_) {
        if (next_ >= script_.commands.size()) {
            stopped_ = true; // the script is done: the program is stopped without its close path
            break;
        }
        switch (Run(script_.commands[next_])) {
        case Result::Next:
            ++next_;
            phase_ = 0;
            break;
        case Result::Yield:
            return true;
        case Result::Stop:
            stopped_ = true;
            break;
        }
    }
    return false;
}

// There are two ways to yield. Through Input() the command is finished and the next one follows at
// the next wait; a plain Yield keeps next_, so the same command is run again and phase_ tells it
// where to go on.
Driver::Result Driver::Run(const Command& c) {
    const auto& n = c.numbers;
    switch (c.op) {
    case Op::Key:
        Press(c.keys, c.count);
        return Input();
    case Op::Type:
        TypeText(c.text);
        return Input();
    case Op::Tap:
        if (!OnScreen(c, n[0], n[1])) return Result::Stop;
        TapAt({static_cast<LONG>(n[0]), static_cast<LONG>(n[1])});
        return Input();
    case Op::Hold: {
        if (!OnScreen(c, n[0], n[1])) return Result::Stop;
        const int x = static_cast<int>(n[0]), y = static_cast<int>(n[1]);
        if (phase_ == 0) {
            // The stylus stays down; the program may watch it for the gesture meanwhile (and
            // move the clock itself). The lift comes at the next wait, once the time is up.
            device::StylusDown(x, y);
            downAt_ = device::Now();
            phase_ = 1;
            return Result::Yield;
        }
        // Only the missing time is added: if the clock has already moved 250 ms, it is advanced by
        // 350. If 600 ms or more have passed, it is left alone.
        const std::uint64_t held = device::Now() - downAt_;
        if (held < kHoldMs) device::AdvanceClock(kHoldMs - held);
        device::StylusUp(x, y);
        return Input();
    }
    case Op::Drag: {
        // Both ends are checked before the stylus goes down, so a bad end point cannot leave it
        // pressed.
        if (!OnScreen(c, n[0], n[1]) || !OnScreen(c, n[2], n[3])) return Result::Stop;
        device::StylusDown(static_cast<int>(n[0]), static_cast<int>(n[1]));
        // The offset is multiplied before it is divided, which keeps the rounding small and makes
        // step 8 hit the end exactly. A drag from x 10 to 50 moves through 15, 20, 25 and so on to
        // 50.
        for (int i = 1; i <= kDragSteps; ++i)
            device::StylusMove(static_cast<int>(n[0] + (n[2] - n[0]) * i / kDragSteps),
                               static_cast<int>(n[1] + (n[3] - n[1]) * i / kDragSteps));
        device::StylusUp(static_cast<int>(n[2]), static_cast<int>(n[3]));
        return Input();
    }
    case Op::Menu:
    case Op::CheckItem:
        return RunMenu(c);
    case Op::Button: {
        HWND front = Front();
        if (!front) return Fail(c, "no window is in front");
        std::vector<HWND> controls;
        CollectControls(front, &controls);
        std::vector<std::u16string> seen;
        for (HWND w : controls) {
            const std::u16string t = Shown(TextOf(w));
            // Captions are compared without mnemonic marks. Texts that do not match are kept for
            // the error message, which lists what could have been named.
            if (t != c.text) {
                seen.push_back(t);
                continue;
            }
            // The first control with the caption decides: if it is greyed, the command fails and
            // does not look for another of the same name.
            if (!IsWindowEnabled(w)) return Fail(c, "the control " + Quote(c.text) + " is greyed");
            RECT r;
            GetWindowRect(w, &r);
            TapAt(Middle(r));
            return Input();
        }
        // The taskbar's "ok" belongs to the window in front too (full-screen dialogs).
        RECT ok;
        // Reached only when no control matched. Case counts: "ok" means the taskbar's button,
        // while the About dialog's own button reads "OK" and is found in the loop above.
        if (c.text == u"ok" && automation::TaskbarOk(&ok)) {
            TapAt(Middle(ok));
            return Input();
        }
        return Fail(c, "no control " + Quote(c.text) + " in the window in front (" +
                           Quote(TextOf(front)) + "); it shows " + List(seen));
    }
    case Op::Field: {
        // The field a label names: the first control after the label that is not a label.
        HWND front = Front();
        if (!front) return Fail(c, "no window is in front");
        std::vector<HWND> controls;
        CollectControls(front, &controls);
        std::vector<std::u16string> labels;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (ClassOf(controls[i]) != u"STATIC") continue;
            const std::u16string t = Shown(TextOf(controls[i]));
            if (t != c.text) {
                labels.push_back(t);
                continue;
            }
            // Further labels are passed over, so two labels in a row lead to the same field. If no
            // other control follows, the loop ends and the command fails with the list of labels
            // seen before.
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (ClassOf(controls[j]) == u"STATIC") continue;
                if (!IsWindowEnabled(controls[j]))
                    return Fail(c, "the field " + Quote(c.text) + " is greyed");
                RECT r;
                GetWindowRect(controls[j], &r);
                TapAt(Middle(r));
                return Input();
            }
            break;
        }
        return Fail(c, "no field labelled " + Quote(c.text) + " in the window in front (" +
                           Quote(TextOf(front)) + "); its labels are " + List(labels));
    }
    case Op::Close: {
        // As the desktop window's close button.
        if (close_) {
            close_();
            return Input();
        }
        HWND front = Front();
        if (!front) return Fail(c, "no window is in front to close");
        // The message is posted, not sent, so the hook returns first and the program closes the
        // window from its own message loop. Sent, it would run the close handling, and any
        // question it asks, inside the hook.
        PostMessageW(front, WM_CLOSE, 0, 0);
        return Input();
    }
    case Op::Wait:
        // Only the device's clock is moved; the driver itself does not sleep. Yielding afterwards
        // gives the program a chance to act on the new time.
        device::AdvanceClock(static_cast<std::uint64_t>(n[0]));
        return Input();
    case Op::Screenshot:
        // Presenting first puts the latest drawing into the picture. Taking it is no input, so the
        // script goes on without waiting.
        device::Present();
        if (!device::SaveScreenshot(c.strings[0]))
            return Fail(c, "cannot write the screenshot " + Quote(c.strings[0]));
        return Result::Next;
    default:
        return Check(c);
    }
}

Driver::Result Driver::RunMenu(const Command& c) {
    // The open menus are read afresh at each call, because the tap made before the last Yield has
    // changed them. For the captions "A", "B", "C" the first call taps soft key "A", the second
    // finds "B" in level 1, and the third finds "C" in level 2; menuCaption_ and menuDepth_ carry
    // the position between calls.
    const std::vector<std::vector<automation::ScreenItem>> levels = automation::OpenMenus();
    if (phase_ == 0) {
        menuCaption_ = 0;
        if (!levels.empty()) {
            // A menu is open (a context menu after a hold): the captions start in its
            // innermost level, the one the user is looking at.
            menuDepth_ = levels.size();
        } else {
            const std::vector<automation::ScreenItem> bar = automation::MenuBarButtons();
            std::vector<std::u16string> names;
            for (const auto& b : bar)
                names.push_back(b.text);
            const auto it = std::find_if(bar.begin(), bar.end(),
                                         [&](const auto& b) { return b.text == c.captions[0]; });
            if (it == bar.end())
                return Fail(c, "no soft key " + Quote(c.captions[0]) + "; the menu bar shows " +
                                   List(names));
            // A soft key's state can be read from the bar without opening its menu, so nothing is
            // tapped and no wait is needed.
            if (c.op == Op::CheckItem && c.captions.size() == 1)
                return ItemIs(c, *it) ? Result::Next : Result::Stop;
            if (!it->enabled) return Fail(c, "the soft key " + Quote(it->text) + " is greyed");
            if (!it->submenu && c.captions.size() > 1)
                return Fail(c, "the soft key " + Quote(it->text) + " opens no menu");
            TapAt(Middle(it->rect));
            if (c.captions.size() == 1) return Input();
            menuCaption_ = 1;
            menuDepth_ = 1;
        }
        phase_ = 1;
        // After a tap on a soft key its menu appears only once the program has run, so the command
        // waits. With a menu already open menuCaption_ is still 0 and the search goes on at once.
        if (menuCaption_ > 0) return Result::Yield;
    }
    const std::u16string& want = c.captions[menuCaption_];
    const std::string parent =
        menuCaption_ > 0 ? Quote(c.captions[menuCaption_ - 1]) : std::string("that is open");
    // Fewer levels than expected means that the last tap opened nothing. The test also protects
    // the index below, since menuDepth_ counts from 1.
    if (levels.size() < menuDepth_) return Fail(c, "the menu " + parent + " did not open");
    const std::vector<automation::ScreenItem>& items = levels[menuDepth_ - 1];
    std::vector<std::u16string> names;
    for (const auto& i : items)
        names.push_back(i.text);
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.text == want; });
    if (it == items.end())
        return Fail(c, "no item " + Quote(want) + " in the menu " + parent + "; it has " +
                           List(names));
    const bool last = menuCaption_ + 1 == c.captions.size();
    // A check is settled before the tests for greyed and hidden items, because a script may expect
    // an item to be greyed and does not need to tap it.
    if (last && c.op == Op::CheckItem) {
        if (!ItemIs(c, *it)) return Result::Stop;
        // Looked at: the menu closes again, level by level, as Escape closes it.
        for (std::size_t i = 0; i < levels.size(); ++i)
            device::Key(VK_ESCAPE);
        return Input();
    }
    if (!it->enabled) return Fail(c, "the menu item " + Quote(want) + " is greyed");
    // The driver does not scroll menus: a tap at the rectangle of an item out of view would not
    // reach that item.
    if (!it->visible) return Fail(c, "the menu item " + Quote(want) + " is scrolled out of view");
    if (last && it->submenu)
        return Fail(c, "the menu item " + Quote(want) + " opens a submenu: name one of its items");
    if (!last && !it->submenu) return Fail(c, "the menu item " + Quote(want) + " has no submenu");
    TapAt(Middle(it->rect));
    if (last) return Input();
    ++menuCaption_;
    ++menuDepth_;
    return Result::Yield;
}

// For an item check the command's count is not a repeat count but the state wanted. A greyed item
// may also be checked; asking for "checked" looks at the mark alone.
bool Driver::ItemIs(const Command& c, const automation::ScreenItem& item) {
    const bool ok = c.count == ItemChecked     ? item.checked
                    : c.count == ItemUnchecked ? !item.checked
                    : c.count == ItemGreyed    ? !item.enabled
                                               : item.enabled;
    if (ok) return true;
    const std::string state =
        std::string(item.enabled ? "enabled" : "greyed") + (item.checked ? " and checked" : "");
    // The names are indexed by the wanted state, so their order has to match the values of the
    // Item constants.
    static const char* const wanted[] = {"checked", "unchecked", "greyed", "enabled"};
    Fail(c, "the item " + Quote(item.text) + " is " + state + ", expected " + wanted[c.count]);
    return false;
}

Driver::Result Driver::Check(const Command& c) {
    auto mismatch = [&](const char* what, const std::u16string& want, const std::u16string& got) {
        // One position serves both quotes, so the message shows the two texts at the place where
        // they part.
        const std::size_t at = FirstDifference(want, got);
        return Fail(c,
                    std::string(what) + " is " + Quote(got, at) + ", expected " + Quote(want, at));
    };
    if (c.op == Op::CheckFile) {
        const std::string& path = c.strings[0];
        if (c.none) {
            if (FileExists(path)) return Fail(c, "the file " + Quote(path) + " exists");
            return Result::Next;
        }
        std::string bytes;
        if (!ReadFile(path, &bytes)) return Fail(c, "the file " + Quote(path) + " cannot be read");
        if (bytes != c.strings[1]) {
            const std::size_t at = FirstDifference(bytes, c.strings[1]);
            return Fail(c, "the file " + Quote(path) + " holds " + Quote(bytes, at) + " (" +
                               std::to_string(bytes.size()) + " bytes), expected " +
                               Quote(c.strings[1], at) + " (" +
                               std::to_string(c.strings[1].size()) + " bytes)");
        }
        return Result::Next;
    }
    if (c.op == Op::CheckWindow) {
        HWND front = Front();
        // With no window in front the title counts as empty, and a mismatch then shows an empty
        // text instead of a separate error.
        const std::u16string got = front ? TextOf(front) : std::u16string();
        return got == c.text ? Result::Next : mismatch("the window in front", c.text, got);
    }
    if (c.op == Op::CheckMessage) {
        HWND box = BoxInFront();
        if (c.none) {
            if (box) return Fail(c, "a box is in front: " + Quote(BoxText(box)));
            return Result::Next;
        }
        if (!box) return Fail(c, "no message box is showing");
        const std::u16string got = BoxText(box);
        return got == c.text ? Result::Next : mismatch("the message", c.text, got);
    }
    HWND editor = Editor();
    if (!editor) return Fail(c, "the program's editor window is not there");
    // Document messages need the index of the current document. Title and position take it in the
    // second parameter, because the first holds the address of the result; the modified state
    // takes it in the first.
    const auto index = static_cast<WPARAM>(SendMessageW(editor, EDM_GET_CURRENT_DOCUMENT, 0, 0));
    switch (c.op) {
    case Op::CheckText: {
        const std::u16string got = WithoutCr(TextOf(editor));
        return got == c.text ? Result::Next : mismatch("the text", WithoutCr(c.text), got);
    }
    case Op::CheckTitle: {
        const WCHAR* title = nullptr;
        SendMessageW(editor, EDM_GET_TITLE, reinterpret_cast<WPARAM>(&title),
                     static_cast<LPARAM>(index));
        const std::u16string got = title ? title : u"";
        return got == c.text ? Result::Next : mismatch("the title", c.text, got);
    }
    case Op::CheckModified: {
        // Only an answer of exactly 1 counts as modified; any other value is read as not modified.
        const bool modified = SendMessageW(editor, EDM_GET_MODIFIED, index, 0) == 1;
        if (modified == c.flag) return Result::Next;
        return Fail(c, modified ? "the document is modified" : "the document is not modified");
    }
    case Op::CheckCaret: {
        DocumentPosition p{};
        SendMessageW(editor, EDM_GET_POSITION, reinterpret_cast<WPARAM>(&p),
                     static_cast<LPARAM>(index));
        const long long line = p.realLine + 1LL, column = p.realOffset + 1LL;
        if (line == c.numbers[0] && column == c.numbers[1]) return Result::Next;
        return Fail(c, "the caret is at line " + std::to_string(line) + " column " +
                           std::to_string(column) + ", expected line " +
                           std::to_string(c.numbers[0]) + " column " +
                           std::to_string(c.numbers[1]));
    }
    case Op::CheckDocuments: {
        const long long count = SendMessageW(editor, EDM_GET_DOCUMENT_COUNT, 0, 0);
        if (count == c.numbers[0]) return Result::Next;
        return Fail(c, std::to_string(count) + " documents are open, expected " +
                           std::to_string(c.numbers[0]));
    }
    default:
        return Fail(c, "unknown check", StatusMisuse);
    }
}

int Driver::Finish(int programExitCode) {
    // The hook goes first, so no script command can run from it any more. A failure recorded
    // earlier outweighs the program's own exit code.
    device::SetIdleHook(nullptr);
    if (status_ != StatusPassed) return status_;
    // The program ended by itself (a close): the checks of files may still follow.
    for (; next_ < script_.commands.size(); ++next_) {
        const Command& c = script_.commands[next_];
        // A script may end with a close followed by file checks, and these still run here. A
        // leftover wait is passed over, while anything that needs a window fails, with a message
        // that tells whether the script had begun.
        if (NeedsProgram(c.op)) {
            const std::string what = started_ ? "the program has already ended"
                                              : "the program ended before the script began";
            Fail(c, what);
            return status_;
        }
        if (c.op == Op::CheckFile && Check(c) == Result::Stop) return status_;
    }
    // Reached when no command has failed; the result is then whatever exit code the program gave.
    return programExitCode;
}

} // namespace wf::script
