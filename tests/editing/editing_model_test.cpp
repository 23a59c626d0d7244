// Random editing by keys, characters, the clipboard, undo and redo, checked after every step
// against a plain string with its own history, and against the Document's invariants.
#include "edit_test.h"

#include "text/selection_span.h"

#include <random>
#include <vector>

namespace wf::test {
namespace {

// The text with '\n' between RealLines and what undo and redo would bring back.
class Model {
public:
    // The first state is the text Run starts from. With current_ and oldest_ both 0, Undo and Redo
    // change nothing until an Edit.
    explicit Model(std::u16string text) : states_{std::move(text)} {}
    const std::u16string& Text() const { return states_[current_]; }
    void Edit(std::u16string text) {
        // A new edit discards what could be redone: with six states and current_ at 3, states 4
        // and 5 go and the new text becomes state 4.
        states_.resize(current_ + 1);
        states_.push_back(std::move(text));
        ++current_;
        // States before oldest_ stay in the vector but can't be reached, so indices never shift.
        // At current_ 21, oldest_ becomes 1 and state 0 is out of reach.
        if (current_ - oldest_ > 20) oldest_ = current_ - 20; // twenty steps at most
    }
    void Undo() {
        if (current_ > oldest_) --current_;
    }
    void Redo() {
        if (current_ + 1 < states_.size()) ++current_;
    }

private:
    std::vector<std::u16string> states_;
    std::size_t current_ = 0;
    std::size_t oldest_ = 0;
};

std::u16string Flat(const std::u16string& crlf) {
    std::u16string out;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        // Only a CR directly before an LF is dropped. A lone CR stays in the result, so the
        // comparison with the model, which breaks lines with '\n' alone, fails on it.
        if (crlf[i] == u'\r' && i + 1 < crlf.size() && crlf[i + 1] == u'\n') continue;
        out += crlf[i];
    }
    return out;
}

// Line breaks as the editor reads them: CR, LF, CR LF and LF CR each end one line.
std::u16string Lines(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        out += u'\n';
        // Only a different second character belongs to the same break: "\r\n" gives one '\n',
        // "\r\r" two, and "\n\r\n" two, as its first pair is taken together.
        if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') &&
            text[i + 1] != c)
            ++i;
    }
    return out;
}

// The model has no caret or Selection. The helpers take both from the editor and turn them into
// model positions, so they must run before the input is sent, while both texts still agree.
class EditingModelTest : public EditTest {
protected:
    std::size_t Global(std::uint32_t line, std::uint32_t offset) const {
        const std::u16string& t = model->Text();
        std::size_t p = 0;
        while (line--)
            p = t.find(u'\n', p) + 1;
        return p + offset;
    }
    std::size_t CaretGlobal() const { return Global(Caret().at.realLineIndex, Caret().offset); }
    // Deletes the active Selection from the model as one step; returns where it began.
    std::size_t ModelDeleteSelection() {
        LinePosition first, last;
        std::uint32_t fo, lo;
        // The anchor may lie after the extent, and the erase below needs the earlier end first.
        OrderSelection(&Sel(), &first, &last, &fo, &lo);
        // Both ends are worked out before Edit, because Global reads the model's current text.
        std::size_t a = Global(first.realLineIndex, fo), b = Global(last.realLineIndex, lo);
        std::u16string t = model->Text();
        t.erase(a, b - a);
        model->Edit(t);
        return a;
    }
    // Typing and pasting delete an active Selection first and insert where it began.
    std::size_t InsertionPlace() { return Sel().active ? ModelDeleteSelection() : CaretGlobal(); }
    // Records one step. Over an active Selection, InsertionPlace has already recorded the deletion
    // as a step of its own, so typing there takes two undos.
    void Insert(std::size_t at, const std::u16string& s) {
        std::u16string t = model->Text();
        t.insert(at, s);
        model->Edit(t);
    }

    // What painting everything anew would change on the screen: the bands the edits repainted
    // must have covered every row that changed.
    std::string StalePixels() {
        ce::RECT r;
        ce::GetWindowRect(editor, &r);
        ce::device::Present();
        std::vector<std::uint32_t> shown;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                shown.push_back(ce::device::PixelAt(x, y));
        // Invalidating the whole window and updating it at once finishes the full repaint before
        // the second reading. It also leaves the screen freshly painted, so Run can call this just
        // to get a new starting picture.
        ce::InvalidateRect(editor, nullptr, ce::FALSE);
        ce::UpdateWindow(editor);
        ce::device::Present();
        std::size_t i = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x, ++i)
                if (shown[i] != ce::device::PixelAt(x, y))
                    return "stale pixel at " + std::to_string(x) + "," + std::to_string(y);
        return {};
    }

    // Each step changes the model first, then sends the same input to the editor, then compares
    // text, pixels and invariants. The model must go first because it needs the caret and
    // Selection as they were before the input.
    void Run(unsigned seed, int steps) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // Three of the twelve characters are blanks, so about one typed character in four is a
        // place to wrap.
        const std::u16string letters = u"abcdefgh   \t";
        ViewSettings colours{};
        colours.caretLineTextColor = RGB(200, 0, 0); // the caret's RealLine is repainted too
        SetView(colours, ViewCaretLineTextColor);
        // The model starts without history, so the tests set the text anew before each Run.
        model = std::make_unique<Model>(Flat(Text()));
        StalePixels(); // the screen as the text was set
        for (int step = 0; step < steps; ++step) {
            // Out of 100, the limits below give 30 to typing, 16 to moves and only one, the value
            // 85, to resizing.
            const int op = pick(100);
            std::string what;
            const std::string before =
                Layout() + " caret " + std::to_string(Caret().at.lineIndex) + ":" +
                std::to_string(Caret().offset) +
                (Sel().active ? " sel " + std::to_string(Sel().anchor.lineIndex) + ":" +
                                    std::to_string(Sel().anchorOffset) + "-" +
                                    std::to_string(Sel().extent.lineIndex) + ":" +
                                    std::to_string(Sel().extentOffset)
                              : "");
            if (op < 30) {
                char16_t ch =
                    letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))];
                what = "type";
                Insert(InsertionPlace(), std::u16string(1, ch));
                Type(std::u16string(1, ch));
            } else if (op < 37) {
                what = "enter";
                Insert(InsertionPlace(), u"\n");
                Key(VK_RETURN);
            } else if (op < 47) {
                what = "backspace";
                if (Sel().active) {
                    // A Selection goes as one step, without the character before it.
                    ModelDeleteSelection();
                } else if (std::size_t g = CaretGlobal(); g > 0) {
                    std::u16string t = model->Text();
                    t.erase(g - 1, 1);
                    model->Edit(t);
                }
                Key(VK_BACK);
            } else if (op < 54) {
                what = "delete";
                if (Sel().active) {
                    ModelDeleteSelection();
                } else if (std::size_t g = CaretGlobal(); g < model->Text().size()) {
                    std::u16string t = model->Text();
                    t.erase(g, 1);
                    model->Edit(t);
                }
                Key(VK_DELETE);
            } else if (op < 70) {
                // Moves leave the model alone. They check that the text stays the same and bring
                // the caret to new places for later edits.
                const ce::UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END};
                what = "move";
                Key(keys[pick(6)]);
            } else if (op < 76) {
                const ce::UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
                what = "select";
                ce::device::KeyDown(VK_SHIFT);
                Pump();
                for (int n = 1 + pick(6); n > 0; --n)
                    Key(keys[pick(4)]);
                // Shift must be up before the next step, or its keys would go on extending the
                // Selection.
                ce::device::KeyUp(VK_SHIFT);
                Pump();
            } else if (op < 82) {
                const char16_t* breaks[] = {u"\r\n", u"\n", u"\r", u"\n\r", u"\r\r"};
                std::u16string text;
                for (int n = pick(12); n > 0; --n)
                    text += pick(5) == 0
                                ? std::u16string(breaks[pick(5)])
                                : std::u16string(1, letters[static_cast<std::size_t>(
                                                        pick(static_cast<int>(letters.size())))]);
                what = "paste";
                SetClipboardText(text);
                // This deletes an active Selection even when the pasted text is empty; the test
                // below then keeps an empty insertion from adding a second step.
                std::size_t at = InsertionPlace();
                if (!text.empty()) Insert(at, Lines(text));
                KeyWith(VK_CONTROL, 'V');
            } else if (op < 85) {
                what = "cut";
                // Without a Selection the model stays unchanged, so the cut must leave the
                // editor's text alone too.
                if (Sel().active) ModelDeleteSelection();
                KeyWith(VK_CONTROL, 'X');
            } else if (op < 86) {
                what = "resize";
                // Gives 6 to 13 columns and 4 to 7 rows.
                ResizeEditor((6 + pick(8)) * CharWidth, (4 + pick(4)) * RowHeight);
            } else if (op < 94) {
                // The kind is read before the key is sent, as the undo makes another record the
                // newest. It serves only the failure message.
                what = "undo kind " + std::to_string(Newest().kind);
                model->Undo();
                KeyWith(VK_CONTROL, 'Z');
            } else {
                what = "redo";
                model->Redo();
                KeyWith(VK_CONTROL, 'Y');
            }
            ASSERT_EQ(Flat(Text()), model->Text())
                << "seed " << seed << " step " << step << " " << what << "\n"
                << before << "\n"
                << Layout();
            // (A resize is the size handler's; only edits are checked for what they repaint.)
            if (what == "resize") StalePixels();
            // After a resize the call above has already repainted everything, so this one compares
            // two full paintings.
            ASSERT_EQ(StalePixels(), "")
                << "seed " << seed << " step " << step << " " << what << "\n"
                << before << "\n"
                << Layout() << " caret " << Caret().at.lineIndex << ":" << Caret().offset << " top "
                << Top().lineIndex;
            ASSERT_EQ(Check(), "") << "seed " << seed << " step " << step << " " << what << "\n"
                                   << before << "\n"
                                   << Layout();
        }
    }

    std::unique_ptr<Model> model;
};

// Longer runs for local hunting: WF_MODEL_RUNS=n multiplies the seeds.
unsigned Runs() {
    const char* n = getenv("WF_MODEL_RUNS");
    // With 2, a test whose seeds start at 1 runs 1 to 6. A value that isn't a number gives 0, and
    // the loops run no seeds.
    return n ? static_cast<unsigned>(atoi(n)) : 1;
}

TEST_F(EditingModelTest, WithoutWrap) {
    UseColumns(12, 6);
    for (unsigned seed = 1; seed <= 3 * Runs(); ++seed) {
        SetText(u"one two\r\nthree");
        Run(seed, 400);
        // A failed ASSERT in Run returns only from Run, so the loop has to stop here itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(EditingModelTest, WrappedByWords) {
    UseColumns(9, 6);
    SetWordWrap(true);
    // Seeds start at 1001 here and at 2001 in the next test, so with the default count the seed in
    // a message tells which test failed.
    for (unsigned seed = 1001; seed <= 1000 + 3 * Runs(); ++seed) {
        SetText(u"one two three four\r\nfive");
        Run(seed, 400);
        if (HasFatalFailure()) return;
    }
}

TEST_F(EditingModelTest, WrappedByCharacters) {
    UseColumns(7, 6);
    Send(EDM_SET_WRAP_OPTIONS, 1, 1);
    SetWordWrap(true);
    for (unsigned seed = 2001; seed <= 2000 + 3 * Runs(); ++seed) {
        SetText(u"one two three four\r\nfive");
        Run(seed, 400);
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace wf::test
