// Random user actions on the headless editor, each checked against a plain string model with
// its own undo history, the Document's invariants, the screen painted anew, and a twin Document
// laid out differently that receives the same edits. A failing sequence is shrunk and printed as
// a replay string; the strings of the faults found so far are replayed as regression cases.
//
// Fixed seeds and a short budget run with the other tests. Long runs:
//   WF_MODEL_SECONDS=600 [WF_MODEL_SEED=n] model_tests --gtest_filter=EditingModel.LongRun
// A printed case again: WF_MODEL_REPLAY="..." model_tests --gtest_filter=EditingModel.ReplayGiven
// (with WF_MODEL_SHOTS=1 the screens before and after each full repaint are saved).
#include "editing/edit_test.h"

#include "platform/wcrt.h"
#include "text/invariants.h"
#include "text/selection_span.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace wf::test {
namespace {

// ---- actions and their replay form ----

// One user action: a name and numbers (characters are their UTF-16 code units).
struct Action {
    std::string op;
    std::vector<int> args;
};

std::string Format(const std::vector<Action>& actions) {
    std::string out;
    for (const Action& a : actions) {
        if (!out.empty()) out += ' ';
        out += a.op;
        for (std::size_t i = 0; i < a.args.size(); ++i)
            out += (i ? "," : ":") + std::to_string(a.args[i]);
    }
    return out;
}

std::vector<Action> Parse(const std::string& text) {
    std::vector<Action> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        Action a;
        const std::size_t colon = token.find(':');
        a.op = token.substr(0, colon);
        if (colon != std::string::npos) {
            std::istringstream args(token.substr(colon + 1));
            std::string n;
            while (std::getline(args, n, ','))
                a.args.push_back(std::atoi(n.c_str()));
        }
        out.push_back(a);
    }
    return out;
}

std::u16string Units(const std::vector<int>& args, std::size_t from = 0,
                     std::size_t to = std::string::npos) {
    std::u16string s;
    for (std::size_t i = from; i < std::min(to, args.size()); ++i)
        s += static_cast<char16_t>(args[i]);
    return s;
}
void AddUnits(std::vector<int>* args, const std::u16string& s) {
    for (char16_t c : s)
        args->push_back(c);
}

// ---- the plain model ----

std::u16string Flat(const std::u16string& crlf) {
    std::u16string out;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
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
        if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') &&
            text[i + 1] != c)
            ++i;
    }
    return out;
}

std::u16string Crlf(const std::u16string& flat) {
    std::u16string out;
    for (char16_t c : flat)
        out += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    return out;
}

std::u16string Join(const std::vector<std::u16string>& lines) {
    std::u16string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? u"\n" : u"") + lines[i];
    return out;
}
std::u16string Restored(std::u16string s) {
    for (char16_t& c : s)
        c = c == HiddenSpace ? u' ' : c == HiddenTab ? u'\t' : c;
    return s;
}

// The text as it was after each edit that undo and redo can reach: twenty steps at most.
class History {
public:
    explicit History(std::u16string text) : states_{std::move(text)} {}
    const std::u16string& Text() const { return states_[current_]; }
    void Edit(std::u16string text) {
        states_.resize(current_ + 1);
        states_.push_back(std::move(text));
        ++current_;
        if (current_ - oldest_ > 20) oldest_ = current_ - 20;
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

// An action's edits played on the plain text: each recorded edit leaves a snapshot.
struct Sim {
    std::u16string text;
    std::size_t caret = 0;
    std::vector<std::u16string> edits;
    void Commit() { edits.push_back(text); }
    void Erase(std::size_t a, std::size_t b) {
        text.erase(a, b - a);
        caret = a;
        Commit();
    }
    void Insert(const std::u16string& s) {
        if (s.empty()) return;
        text.insert(caret, s);
        caret += s.size();
        Commit();
    }
    void Backspace() {
        if (caret == 0) return;
        text.erase(--caret, 1);
        Commit();
    }
    void Delete() {
        if (caret >= text.size()) return;
        text.erase(caret, 1);
        Commit();
    }
};

struct Pos {
    std::uint32_t line = 0, offset = 0;
    bool operator==(const Pos& o) const { return line == o.line && offset == o.offset; }
};
std::string Str(Pos p) {
    return std::to_string(p.line) + ":" + std::to_string(p.offset);
}

std::size_t Global(const std::u16string& flat, Pos p) {
    std::size_t g = 0;
    for (std::uint32_t line = p.line; line--;)
        g = flat.find(u'\n', g) + 1;
    return g + p.offset;
}

// The search as the editor runs it over one RealLine's buffer.
struct Matcher {
    std::u16string find;
    bool matchCase = false, wholeWord = false;
    std::u16string delimiters;
    // A blank hidden at a wrap point matches the blank it stands for: finds do not depend on
    // the layout.
    char16_t Fold(char16_t c) const {
        c = c == HiddenSpace ? u' ' : c == HiddenTab ? u'\t' : c;
        return matchCase ? c : ce::towupper(c);
    }
    bool Delimiter(char16_t c) const {
        if (c == HiddenSpace) c = u' ';
        if (c == HiddenTab) c = u'\t';
        return delimiters.find(c) != std::u16string::npos;
    }
    // The first match starting at or after from, or npos.
    std::size_t Next(const std::u16string& t, std::size_t from) const {
        const std::size_t m = find.size();
        if (m == 0) return std::u16string::npos;
        for (std::size_t k = from; k + m <= t.size(); ++k) {
            std::size_t j = 0;
            while (j < m && Fold(t[k + j]) == Fold(find[j]))
                ++j;
            if (j < m) continue;
            if (wholeWord &&
                !((k == 0 || Delimiter(t[k - 1])) && (k + m == t.size() || Delimiter(t[k + m]))))
                continue;
            return k;
        }
        return std::u16string::npos;
    }
};

// Replace all over the RealLines as the editor holds them (hidden blanks included, which
// match as blanks; a changed RealLine comes out with its blanks restored).
std::u16string ReplaceAllModel(std::vector<std::u16string> raw, const Matcher& m,
                               const std::u16string& replacement, bool wrapped, int* count) {
    *count = 0;
    for (std::u16string& line : raw) {
        bool changed = false;
        for (std::size_t k = m.Next(line, 0); k != std::u16string::npos;
             k = m.Next(line, k + replacement.size())) {
            if (!changed && wrapped) line = Restored(line);
            changed = true;
            line.replace(k, m.find.size(), replacement);
            ++*count;
        }
        line = Restored(line);
    }
    return Join(raw);
}

constexpr char16_t kDelimiters[] = u" \t,.;:!?";

// ---- the harness ----

class EditingModel : public EditTest {
protected:
    // A text-changing action as a twin replays it: the caret and Selection placed by RealLine
    // and offset, then the same edit; then the text and the caret it must end with.
    struct TwinStep {
        std::string what;
        Pos caret;
        bool selected = false;
        Pos anchor, extent;
        enum Kind { Chars, DeleteKey, Paste, Cut, Undo, Redo, Replace, ReplaceAll } kind = Chars;
        std::u16string chars; // WM_CHAR units; the pasted text; the find text
        std::u16string replacement;
        std::uint32_t flags = 0;
        bool checkCaret = true;
        std::u16string after;
        Pos caretAfter;
    };
    // A Document's life from a known text: what a twin starts from and replays.
    struct Segment {
        std::u16string initial;
        std::vector<TwinStep> steps;
        std::size_t diverged = std::string::npos; // layout decided an edit: no comparison after
    };
    struct DocModel {
        Document* doc;
        History history;
        std::size_t segment;
    };

    void TearDown() override {
        ReleaseFonts();
        EditTest::TearDown();
    }

    // ---- start state ----

    void ReleaseFonts() {
        for (ce::HFONT f : fonts_)
            if (f && f != editorState.font) ce::DeleteObject(f);
        fonts_.assign(4, nullptr);
    }

    void Fresh(int width, int height) {
        ReleaseFonts();
        DestroyEditor();
        editorState = EditorState{};
        ASSERT_TRUE(ce::OpenClipboard(nullptr));
        ce::EmptyClipboard();
        ce::CloseClipboard();
        clipboard_.reset();
        CreateEditor(width, height);
        SetBreakSymbols(kDelimiters);
        ViewSettings colours{};
        colours.caretLineTextColor = RGB(200, 0, 0); // the caret's RealLine is repainted too
        SetView(colours, ViewCaretLineTextColor);
    }

    void Start() {
        Fresh(DefaultWidth, DefaultHeight);
        segments_.assign(1, Segment{});
        docs_.clear();
        docs_.push_back(DocModel{Doc(), History(u""), 0});
        twin_ = {0, 0, 0};
        StalePixels();
    }

    DocModel* Current() {
        for (DocModel& m : docs_)
            if (m.doc == Doc()) return &m;
        return nullptr;
    }
    std::size_t NewSegment(const std::u16string& text) {
        segments_.push_back(Segment{text, {}, std::string::npos});
        return segments_.size() - 1;
    }

    // ---- what the editor reports ----

    // The RealLines as the editor holds them, hidden blanks included.
    std::vector<std::u16string> Raw() const {
        std::vector<std::u16string> out;
        const DisplayLine* head = Doc()->displayHead;
        for (const DisplayLine* dl = head->next; dl; dl = dl->next) {
            if (dl->prev == head || dl->prev->line != dl->line) out.emplace_back();
            if (!dl->next || dl->next->line != dl->line)
                out.back().assign(dl->line->text, dl->line->text + dl->end);
        }
        return out;
    }
    Pos CaretPos() const { return {Caret().at.realLineIndex, Caret().offset}; }
    // The Selection's ends in text order.
    void Ordered(Pos* first, Pos* last) const {
        LinePosition a, b;
        std::uint32_t ao, bo;
        OrderSelection(&Sel(), &a, &b, &ao, &bo);
        *first = {a.realLineIndex, ao};
        *last = {b.realLineIndex, bo};
    }
    std::string State() const {
        std::string s = "caret " + Str(CaretPos()) + " row " + std::to_string(Caret().at.lineIndex);
        if (Sel().active)
            s += " sel " + std::to_string(Sel().anchor.realLineIndex) + ":" +
                 std::to_string(Sel().anchorOffset) + "-" +
                 std::to_string(Sel().extent.realLineIndex) + ":" +
                 std::to_string(Sel().extentOffset);
        return s + " top " + std::to_string(Top().lineIndex) + "\n" + Layout();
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
        if (std::getenv("WF_MODEL_SHOTS")) Screenshot("before");
        ce::InvalidateRect(editor, nullptr, ce::FALSE);
        ce::UpdateWindow(editor);
        ce::device::Present();
        if (std::getenv("WF_MODEL_SHOTS")) Screenshot("after");
        std::size_t i = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x, ++i)
                if (shown[i] != ce::device::PixelAt(x, y))
                    return "stale pixel at " + std::to_string(x) + "," + std::to_string(y);
        return {};
    }

    // ---- settings ----

    ce::HFONT Font(int k) {
        k = ((k % 4) + 4) % 4;
        if (!fonts_[static_cast<std::size_t>(k)]) {
            const char16_t* names[] = {u"WF Model Mono A", u"WF Model Mono B", u"WF Model Mono C",
                                       ce::testfaces::kSansFace};
            const ce::testfaces::MonoMetrics metrics[] = {
                {8, 8, 8, 16, 13}, {6, 4, 12, 12, 9}, {11, 11, 5, 21, 16}, {}};
            if (k < 3) ce::testfaces::RegisterMonoFace(names[k], metrics[k]);
            LOGFONTW lf{};
            std::u16string face = names[k];
            std::copy(face.begin(), face.end(), lf.lfFaceName);
            fonts_[static_cast<std::size_t>(k)] = ce::CreateFontIndirectW(&lf);
        }
        return fonts_[static_cast<std::size_t>(k)];
    }

    ce::LRESULT Find(std::uint32_t flags, const std::u16string& find,
                     const std::u16string& replacement, std::int32_t* count) {
        std::u16string f = find, r = replacement;
        FindRequest q{};
        q.size = sizeof(FindRequest);
        q.findText = f.data();
        q.findTextBytes = static_cast<std::uint32_t>((f.size() + 1) * 2);
        q.replaceText = r.data();
        q.replaceTextBytes = static_cast<std::uint32_t>((r.size() + 1) * 2);
        q.flags = flags;
        return Send(EDM_FIND_REPLACE, reinterpret_cast<ce::WPARAM>(&q),
                    reinterpret_cast<ce::LPARAM>(count));
    }

    // The match a search from the caret finds, as (RealLine, start), or none.
    static std::optional<Pos> ExpectedMatch(const std::vector<std::u16string>& raw, Pos from,
                                            const Matcher& m, bool down) {
        const std::size_t n = m.find.size();
        if (down) {
            for (std::uint32_t line = from.line; line < raw.size(); ++line) {
                const std::size_t k = m.Next(raw[line], line == from.line ? from.offset : 0);
                if (k != std::u16string::npos) return Pos{line, static_cast<std::uint32_t>(k)};
            }
            return std::nullopt;
        }
        for (std::uint32_t line = from.line + 1; line-- > 0;) {
            const std::size_t end = line == from.line ? from.offset : raw[line].size();
            std::optional<Pos> last;
            for (std::size_t k = m.Next(raw[line], 0); k != std::u16string::npos && k + n <= end;
                 k = m.Next(raw[line], k + 1))
                last = Pos{line, static_cast<std::uint32_t>(k)};
            if (last) return last;
        }
        return std::nullopt;
    }
    Matcher MatcherFor(std::uint32_t flags, const std::u16string& find) const {
        return Matcher{find, (flags & FIND_MATCH_CASE) != 0, (flags & FIND_WHOLE_WORD) != 0,
                       kDelimiters};
    }

    // ---- one action: performed, predicted and checked ----

    // The smart input outcomes of typing ch over [the Sim's state]: each candidate adds the
    // characters smart input types. Without word wrap the row is the RealLine and one outcome
    // is certain; with it, a row start may hide the characters before the caret, so an outcome
    // that needs them may also not happen.
    static std::vector<std::u16string> SmartOutcomes(const Sim& s, char16_t ch, bool wrapped) {
        const std::size_t lineStart = s.text.rfind(u'\n', s.caret - 1) == std::u16string::npos
                                          ? 0
                                          : s.text.rfind(u'\n', s.caret - 1) + 1;
        const std::size_t o = s.caret - lineStart;
        auto at = [&](std::size_t back) { return s.text[s.caret - back]; };
        std::u16string plain, pulled;
        bool needsRow = false;
        switch (ch) {
        case u'!':
        case u'?':
            plain = u" ";
            if (o > 2 && at(2) == u' ' && (at(3) == u'?' || at(3) == u'!')) {
                pulled = std::u16string(u"\b\b") + ch + u" ";
                needsRow = true;
            }
            break;
        case u'.':
            plain = u" ";
            if (o > 2 && at(3) == u'.' && at(2) == u' ') {
                pulled = u"\b\b.. ";
                needsRow = true;
            }
            break;
        case u',':
        case u':':
        case u';':
            plain = u" ";
            break;
        case u'-':
            if (o > 1 && at(2) == u' ') {
                pulled = u" ";
                needsRow = true;
            }
            break;
        default:
            break;
        }
        if (!needsRow) return {plain};
        if (!wrapped) return {pulled};
        return {pulled, plain};
    }

    // Types ch (one unit, WM_CHAR) on the Sim as the dispatcher would, smart input off.
    static void TypeOn(Sim* s, char16_t ch) {
        if (ch == 8)
            s->Backspace();
        else if (ch == 13)
            s->Insert(u"\n");
        else
            s->Insert(std::u16string(1, ch));
    }

    // Performs action a on the editor and checks it; returns what went wrong, or "".
    std::string Perform(const Action& a) {
        Advance(1000); // no two actions make a double tap by accident
        DocModel* model = Current();
        if (!model) return "the current Document has no model";
        const std::u16string before = model->history.Text();
        const std::vector<std::u16string> raw = Raw();
        const Pos caret = CaretPos();
        const bool selected = Sel().active != 0;
        Pos first, last;
        if (selected) Ordered(&first, &last);
        const Pos anchor{Sel().anchor.realLineIndex, Sel().anchorOffset};
        const Pos extent{Sel().extent.realLineIndex, Sel().extentOffset};
        const bool wrapped = Doc()->wordWrap != 0;
        const std::uint8_t smart = Doc()->smartInput;
        const std::string state = State();

        Sim sim{before, Global(before, caret), {}};
        // A Selection whose ends are one place in the text (on either side of a row seam)
        // holds nothing: deleting it is no edit.
        auto deleteSelection = [&] {
            if (selected && !(first == last))
                sim.Erase(Global(sim.text, first), Global(sim.text, last));
        };
        std::vector<Sim> outcomes; // predictions when more than one may happen
        TwinStep step;
        bool twin = false;
        bool layoutDecided = false;
        std::int32_t replaced = -1, expectReplaced = -1;
        const auto arg = [&](std::size_t i, int fallback = 0) {
            return i < a.args.size() ? a.args[i] : fallback;
        };
        std::string what = a.op;

        if (a.op == "type") {
            // Each unit a WM_CHAR; smart input may capitalise the first and type its own after.
            const std::u16string units = Units(a.args);
            twin = true;
            step.kind = TwinStep::Chars;
            bool capital = (smart & 1) && (smart & 4);
            deleteSelection();
            std::vector<Sim> cands{sim};
            std::vector<std::u16string> typed{u""};
            for (char16_t ch : units) {
                if (capital && ch != 13) ch = ce::towupper(ch);
                capital = false;
                std::vector<Sim> next;
                std::vector<std::u16string> nextTyped;
                for (std::size_t i = 0; i < cands.size(); ++i) {
                    Sim s = cands[i];
                    TypeOn(&s, ch);
                    if (!(smart & 1)) {
                        next.push_back(s);
                        nextTyped.push_back(typed[i] + ch);
                        continue;
                    }
                    for (const std::u16string& extra : SmartOutcomes(s, ch, wrapped)) {
                        Sim t = s;
                        for (char16_t e : extra)
                            TypeOn(&t, e);
                        next.push_back(t);
                        nextTyped.push_back(typed[i] + ch + extra);
                    }
                }
                cands = next;
                typed = nextTyped;
            }
            Type(units);
            const std::u16string now = Flat(Text());
            std::size_t pick = 0;
            for (std::size_t i = 0; i < cands.size(); ++i)
                if (cands[i].text == now) pick = i;
            sim = cands[pick];
            step.chars = typed[pick];
            // The first Selection deletion is part of the WM_CHAR the twin sends too.
        } else if (a.op == "enter") {
            twin = true;
            step.chars = u"\r";
            deleteSelection();
            sim.Insert(u"\n");
            Key(VK_RETURN);
        } else if (a.op == "bs") {
            twin = true;
            step.chars = u"\b";
            if (selected && !(first == last))
                deleteSelection();
            else
                sim.Backspace();
            Key(VK_BACK);
        } else if (a.op == "del") {
            twin = true;
            step.kind = TwinStep::DeleteKey;
            if (selected && !(first == last))
                deleteSelection();
            else
                sim.Delete();
            Key(VK_DELETE);
        } else if (a.op == "key" || a.op == "skey") {
            const ce::UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP,    VK_DOWN,
                                     VK_HOME, VK_END,   VK_PRIOR, VK_NEXT};
            const ce::UINT vk = keys[static_cast<unsigned>(arg(0)) % 8];
            if (a.op == "skey") {
                ce::device::KeyDown(VK_SHIFT);
                Pump();
                for (int n = std::clamp(arg(1, 1), 1, 20); n > 0; --n)
                    Key(vk);
                ce::device::KeyUp(VK_SHIFT);
                Pump();
            } else {
                Key(vk);
            }
        } else if (a.op == "tap") {
            Tap(arg(0), arg(1));
        } else if (a.op == "shtap") {
            ce::device::KeyDown(VK_SHIFT);
            Pump();
            Tap(arg(0), arg(1));
            ce::device::KeyUp(VK_SHIFT);
            Pump();
        } else if (a.op == "dtap") {
            DoubleTap(arg(0), arg(1));
        } else if (a.op == "drag") {
            Drag(ce::POINT{arg(0), arg(1)}, ce::POINT{arg(2), arg(3)});
        } else if (a.op == "all") {
            KeyWith(VK_CONTROL, 'A');
        } else if (a.op == "copy" || a.op == "cut") {
            if (selected) {
                clipboard_ = Crlf(sim.text.substr(
                    Global(sim.text, first), Global(sim.text, last) - Global(sim.text, first)));
                if (a.op == "cut") deleteSelection();
            }
            if (a.op == "cut") {
                twin = true;
                step.kind = TwinStep::Cut;
            }
            KeyWith(VK_CONTROL, a.op == "cut" ? 'X' : 'C');
            if (clipboard_ && ClipboardText() != *clipboard_)
                return "the clipboard holds something else than the selected text";
        } else if (a.op == "paste" || a.op == "clip") {
            if (a.op == "clip") {
                clipboard_ = Units(a.args);
                SetClipboardText(*clipboard_);
            }
            twin = true;
            step.kind = TwinStep::Paste;
            deleteSelection();
            if (clipboard_) {
                step.chars = *clipboard_;
                sim.Insert(Lines(*clipboard_));
            }
            KeyWith(VK_CONTROL, 'V');
        } else if (a.op == "undo" || a.op == "redo") {
            twin = true;
            step.kind = a.op == "undo" ? TwinStep::Undo : TwinStep::Redo;
            if (a.op == "undo")
                model->history.Undo();
            else
                model->history.Redo();
            sim.text = model->history.Text();
            KeyWith(VK_CONTROL, a.op == "undo" ? 'Z' : 'Y');
        } else if (a.op == "find" || a.op == "repl" || a.op == "rall") {
            // find:flags,units  repl|rall:flags,findLength,find units,replacement units
            const auto flags = static_cast<std::uint32_t>(arg(0)) &
                               (FIND_DOWN | FIND_MATCH_CASE | FIND_WHOLE_WORD);
            const std::size_t n =
                a.op == "find" ? a.args.size() : 2 + static_cast<std::size_t>(std::max(arg(1), 0));
            const std::u16string find = Units(a.args, a.op == "find" ? 1 : 2, n);
            const std::u16string replacement = a.op == "find" ? u"" : Units(a.args, n);
            const Matcher m = MatcherFor(flags, find);
            step.chars = find;
            step.replacement = replacement;
            step.flags = flags;
            if (a.op == "find") {
                const bool fromCaret = (Caret().flags & CaretWasMoved) != 0;
                const ce::LRESULT r = Find(FIND_NEXT | flags, find, u"", nullptr);
                // From the caret the match is known; from an earlier match it must be one.
                std::optional<Pos> expected;
                if (fromCaret && !find.empty())
                    expected = ExpectedMatch(raw, caret, m, (flags & FIND_DOWN) != 0);
                Pos a0, a1;
                if (Sel().active) Ordered(&a0, &a1);
                const bool found = !find.empty() && r == 0;
                if (found &&
                    !(Sel().active && a0.line == a1.line && a1.offset - a0.offset == find.size() &&
                      m.Next(raw[a0.line], a0.offset) == a0.offset))
                    return "find selected no match: " + State();
                if (fromCaret && !find.empty() &&
                    (found != expected.has_value() || (found && !(a0 == *expected))))
                    return "find found " + (found ? Str(a0) : std::string("nothing")) +
                           ", the model " + (expected ? Str(*expected) : std::string("nothing")) +
                           " " + State();
            } else if (a.op == "repl") {
                twin = true;
                step.kind = TwinStep::Replace;
                // Where the next search begins depends on finds the twin does not make.
                step.checkCaret = (Caret().flags & CaretWasMoved) != 0;
                // The Selection must hold the find text as the search compares it (without
                // match case in any case); blanks hidden at wrap points compare as the blanks
                // they stand for.
                const Matcher same = MatcherFor(flags, find);
                auto equal = [&] {
                    for (std::size_t j = 0; j < find.size(); ++j)
                        if (same.Fold(raw[first.line][first.offset + j]) != same.Fold(find[j]))
                            return false;
                    return true;
                };
                if (selected && first.line == last.line &&
                    last.offset - first.offset == find.size() && equal()) {
                    deleteSelection();
                    sim.Insert(Lines(replacement));
                }
                Find(FIND_REPLACE | flags, find, replacement, nullptr);
            } else {
                twin = true;
                step.kind = TwinStep::ReplaceAll;
                int count = 0, flatCount = 0;
                const std::u16string result = ReplaceAllModel(raw, m, replacement, wrapped, &count);
                std::vector<std::u16string> flat;
                for (const std::u16string& line : raw)
                    flat.push_back(Restored(line));
                layoutDecided = ReplaceAllModel(flat, m, replacement, false, &flatCount) != result;
                if (!find.empty()) {
                    sim.text = result;
                    sim.Commit();
                }
                expectReplaced = count;
                Find(FIND_REPLACE_ALL | flags, find, replacement, &replaced);
            }
        } else if (a.op == "wrap") {
            SetWordWrap(arg(0) != 0);
        } else if (a.op == "wtype") {
            Send(EDM_SET_WRAP_OPTIONS, arg(0) & 1, editorState.hideSpaceSymbols);
        } else if (a.op == "hide") {
            bool anyWrapped = false;
            for (int i = 0; i < editorState.documents.count; ++i)
                anyWrapped |= editorState.documents.slots[i]->wordWrap != 0;
            const int expected = anyWrapped ? editorState.hideSpaceSymbols : (arg(0) & 1);
            Send(EDM_SET_WRAP_OPTIONS, editorState.wrapType, arg(0) & 1);
            if (editorState.hideSpaceSymbols != expected)
                return "HideSpaceSymbols changed while a Document wraps, or did not change";
        } else if (a.op == "smart") {
            Send(EDM_SET_SMART_INPUT, arg(0) & 1);
        } else if (a.op == "size") {
            ResizeEditor(std::clamp(arg(0), 1, 470), std::clamp(arg(1), 1, 630));
        } else if (a.op == "tab") {
            ViewSettings v{};
            v.tabSize = arg(0);
            SetView(v, ViewTabSize);
        } else if (a.op == "indent") {
            ViewSettings v{};
            v.leftIndent = arg(0);
            SetView(v, ViewLeftIndent);
        } else if (a.op == "font") {
            ViewSettings v{};
            v.font = Font(arg(0));
            SetView(v, ViewFont);
        } else if (a.op == "new") {
            const int count = editorState.documents.count;
            Send(EDM_NEW_DOCUMENT);
            if (editorState.documents.count == count + 1)
                docs_.push_back(DocModel{Doc(), History(u""), NewSegment(u"")});
            else if (count < MaxDocuments)
                return "no new Document although fewer than ten are open";
            model = Current();
            sim.text = model->history.Text();
        } else if (a.op == "sel") {
            Send(EDM_SELECT_DOCUMENT,
                 static_cast<ce::WPARAM>(arg(0)) % editorState.documents.count);
            model = Current();
            if (!model) return "the selected Document has no model";
            sim.text = model->history.Text();
        } else if (a.op == "close") {
            if (editorState.documents.count >= 2) {
                Document* closed = Doc();
                Send(EDM_CLOSE_DOCUMENT);
                docs_.erase(std::remove_if(docs_.begin(), docs_.end(),
                                           [&](const DocModel& m) { return m.doc == closed; }),
                            docs_.end());
            } else {
                Send(EDM_CLOSE_DOCUMENT);
                *model = DocModel{Doc(), History(u""), NewSegment(u"")};
            }
            model = Current();
            if (!model) return "the Document made current has no model";
            sim.text = model->history.Text();
        } else if (a.op == "load") {
            const std::u16string text = Lines(Units(a.args));
            SetText(Units(a.args));
            *model = DocModel{Doc(), History(text), NewSegment(text)};
            sim.text = text;
        } else if (a.op == "twin") {
            // The twin's layout: arg 0 wraps, at width arg 1, by words (0) or characters (1).
            twin_ = {arg(0) & 1, std::clamp(arg(1), 8, 470), arg(2) & 1};
        } else {
            return "unknown action " + a.op;
        }

        // The text the model predicts, and the edits undo and redo may reach.
        if (a.op != "undo" && a.op != "redo")
            for (std::u16string& e : sim.edits)
                model->history.Edit(std::move(e));
        const std::string where = "after " + what + "\nbefore: " + state + "\nnow: " + State();
        if (Flat(Text()) != model->history.Text() || Flat(Text()) != sim.text)
            return "the text differs from the model's " + where;
        for (const char* layoutOnly : {"wrap", "wtype", "hide", "size", "tab", "indent", "font"})
            if (a.op == layoutOnly && !(CaretPos() == caret))
                return "the caret moved from " + Str(caret) + " to " + Str(CaretPos()) + " " +
                       where;
        if (replaced != expectReplaced)
            return "replace all reported " + std::to_string(replaced) +
                   " replacements, the model " + std::to_string(expectReplaced) + " " + where;
        if (std::string e = Check(); !e.empty()) return "invariant: " + e + " " + where;
        if (std::string e = CheckWrapWidths(Doc()); !e.empty())
            return "invariant: " + e + " " + where;
        if (std::string e = StalePixels(); !e.empty()) return e + " " + where;
        if (editorState.documents.count != docs_.size())
            return "the editor holds " + std::to_string(editorState.documents.count) +
                   " Documents, the model " + std::to_string(docs_.size());
        if (twin) {
            step.what = what;
            step.caret = caret;
            step.selected = selected;
            step.anchor = anchor;
            step.extent = extent;
            step.after = model->history.Text();
            step.caretAfter = CaretPos();
            // The twin's caret stands at the Selection's extent; an action that changed nothing
            // leaves the run's caret wherever it was.
            if (selected && !(caret == extent) && step.after == before) step.checkCaret = false;
            Segment& seg = segments_[model->segment];
            if (layoutDecided && seg.diverged == std::string::npos) seg.diverged = seg.steps.size();
            seg.steps.push_back(step);
        }
        return {};
    }

    // ---- the twin ----

    // Each Document's edits again on a Document laid out otherwise: word wrap off, or on at
    // another width and wrap type with blanks never hidden (so a search sees the same
    // characters as in the plain text). A twin is a fresh editor after the run, not a second
    // Document beside the first: switching Documents repaints and relays out, which would hide
    // the faults of the run itself. Smart input is off in the twin: it receives the characters
    // smart input typed in the run as ordinary ones, which keeps the undo steps the same.
    std::string Twin() {
        const int width = twin_.wrap ? twin_.width : DefaultWidth;
        Fresh(width, DefaultHeight);
        Send(EDM_SET_WRAP_OPTIONS, twin_.wrapType, 0);
        Send(EDM_SET_SMART_INPUT, 0);
        for (std::size_t s = 0; s < segments_.size(); ++s) {
            const Segment& seg = segments_[s];
            if (seg.steps.empty() || seg.diverged == 0) continue;
            SetWordWrap(twin_.wrap != 0);
            SetText(seg.initial);
            for (std::size_t i = 0; i < seg.steps.size() && i < seg.diverged; ++i) {
                const TwinStep& st = seg.steps[i];
                // Replace all drops the Selection and keeps the caret where it is.
                const std::u16string flat = Flat(Text());
                const auto lastLine =
                    static_cast<std::uint32_t>(std::count(flat.begin(), flat.end(), u'\n'));
                const Pos end{lastLine, static_cast<std::uint32_t>(flat.size() -
                                                                   Global(flat, Pos{lastLine, 0}))};
                if (st.selected && st.kind != TwinStep::ReplaceAll && !(st.caret == st.extent) &&
                    st.anchor == Pos{} && st.extent == end) {
                    // Select all leaves the caret where it was (undoing a replace all keeps it).
                    PutCaret(static_cast<int>(st.caret.line), static_cast<int>(st.caret.offset));
                    KeyWith(VK_CONTROL, 'A');
                } else if (st.selected && st.kind != TwinStep::ReplaceAll) {
                    PutCaret(static_cast<int>(st.anchor.line), static_cast<int>(st.anchor.offset));
                    Send(ce::WM_KEYDOWN, VK_SHIFT);
                    PutCaret(static_cast<int>(st.extent.line), static_cast<int>(st.extent.offset));
                    Send(ce::WM_KEYUP, VK_SHIFT);
                } else {
                    PutCaret(static_cast<int>(st.caret.line), static_cast<int>(st.caret.offset));
                }
                switch (st.kind) {
                case TwinStep::Chars:
                    for (char16_t ch : st.chars)
                        Send(ce::WM_CHAR, ch);
                    break;
                case TwinStep::DeleteKey:
                    Send(ce::WM_KEYDOWN, VK_DELETE);
                    break;
                case TwinStep::Paste:
                    SetClipboardText(st.chars);
                    Send(EDM_PASTE);
                    break;
                case TwinStep::Cut:
                    Send(EDM_CUT);
                    break;
                case TwinStep::Undo:
                    Send(EDM_UNDO);
                    break;
                case TwinStep::Redo:
                    Send(EDM_REDO);
                    break;
                case TwinStep::Replace:
                    Find(FIND_REPLACE | st.flags, st.chars, st.replacement, nullptr);
                    break;
                case TwinStep::ReplaceAll:
                    Find(FIND_REPLACE_ALL | st.flags, st.chars, st.replacement, nullptr);
                    break;
                }
                const std::string where = "twin (wrap " + std::to_string(twin_.wrap) + ") of " +
                                          "Document segment " + std::to_string(s) + " step " +
                                          std::to_string(i) + " " + st.what + "\n" + State();
                if (Flat(Text()) != st.after) return "the twin's text differs, " + where;
                if (st.checkCaret && !(CaretPos() == st.caretAfter))
                    return "the twin's caret is at " + Str(CaretPos()) + ", the run's at " +
                           Str(st.caretAfter) + ", " + where;
                if (std::string e = Check(); !e.empty())
                    return "twin invariant: " + e + " " + where;
                if (std::string e = CheckWrapWidths(Doc()); !e.empty())
                    return "twin invariant: " + e + " " + where;
            }
        }
        return {};
    }

    // ---- runs ----

    // Plays the actions from the start state; returns the first failure with its step.
    std::string Replay(const std::vector<Action>& actions, bool twin = true) {
        Start();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            std::string e = Perform(actions[i]);
            if (HasFatalFailure()) return "fatal failure at step " + std::to_string(i);
            if (!e.empty()) return "step " + std::to_string(i) + " (" + actions[i].op + "): " + e;
        }
        return twin ? Twin() : std::string();
    }

    // The kind of a failure, to keep shrinking on the same fault.
    static std::string Kind(const std::string& failure) {
        const std::size_t colon = failure.find("): ");
        std::string k = colon == std::string::npos ? failure : failure.substr(colon + 3);
        for (const char* cut :
             {" after", ",", "\n", " at ", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
            if (std::size_t p = k.find(cut); p != std::string::npos) k = k.substr(0, p);
        return k;
    }

    // Delta debugging: drops chunks of actions while the same kind of failure remains.
    std::vector<Action> Shrink(std::vector<Action> actions, const std::string& failure) {
        const std::string kind = Kind(failure);
        std::size_t chunk = actions.size() / 2;
        while (chunk >= 1) {
            bool dropped = false;
            for (std::size_t at = 0; at < actions.size();) {
                std::vector<Action> fewer = actions;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at),
                            fewer.begin() +
                                static_cast<std::ptrdiff_t>(std::min(at + chunk, fewer.size())));
                const std::string e = Replay(fewer);
                if (!e.empty() && Kind(e) == kind) {
                    actions = fewer;
                    dropped = true;
                } else {
                    at += chunk;
                }
            }
            if (!dropped) chunk /= 2;
        }
        return actions;
    }

    void Report(unsigned seed, const std::vector<Action>& actions, const std::string& failure) {
        ++reports_;
        const std::vector<Action> small = Shrink(actions, failure);
        const std::string replay = Format(small);
        const std::string again = Replay(small);
        ADD_FAILURE() << "seed " << seed << ": " << failure << "\n\nshrunk from " << actions.size()
                      << " to " << small.size() << " actions: " << again << "\nreplay: " << replay
                      << "\n\nTEST_F(EditingModel, Case) {\n    EXPECT_EQ(Replay(Parse(\"" << replay
                      << "\")), \"\");\n}\n";
    }

    // ---- generation ----

    struct Generator {
        std::mt19937 rng;
        int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); }
        bool Chance(int percent) { return Pick(100) < percent; }
    };

    static std::u16string RandomText(Generator& g, int maxLength) {
        const std::u16string pool = u"abc xyz\tдом.,!?-";
        const char16_t* breaks[] = {u"\r\n", u"\n", u"\r", u"\n\r", u"\r\r"};
        std::u16string s;
        for (int n = g.Pick(maxLength + 1); n > 0; --n)
            s +=
                g.Chance(12)
                    ? std::u16string(breaks[g.Pick(5)])
                    : std::u16string(
                          1, pool[static_cast<std::size_t>(g.Pick(static_cast<int>(pool.size())))]);
        return s;
    }

    std::u16string FindText(Generator& g) {
        const std::u16string t = Flat(Text());
        if (t.empty() || g.Chance(15)) {
            const std::u16string pool = u"ab д.";
            std::u16string s;
            for (int n = 1 + g.Pick(2); n > 0; --n)
                s += pool[static_cast<std::size_t>(g.Pick(static_cast<int>(pool.size())))];
            return g.Chance(5) ? u"" : s;
        }
        const std::size_t at = static_cast<std::size_t>(g.Pick(static_cast<int>(t.size())));
        std::u16string s = t.substr(at, 1 + static_cast<std::size_t>(g.Pick(3)));
        if (std::size_t nl = s.find(u'\n'); nl != std::u16string::npos) s.resize(nl);
        if (s.empty()) s = u"a";
        if (g.Chance(20))
            for (char16_t& c : s)
                c = ce::towupper(c);
        return s;
    }

    Action Next(Generator& g) {
        Action a;
        const int w = std::max(Doc()->clientWidth, 1), h = std::max(Doc()->clientHeight, 1);
        const int r = g.Pick(1000);
        if (r < 300) {
            a.op = "type";
            const int kind = g.Pick(100);
            const std::u16string latin = u"abcdefghijklmnopqrstuvwxyzAZ";
            const std::u16string cyrillic = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяЖЯ";
            const std::u16string marks = u".,!?;:-()'\"/";
            auto from = [&](const std::u16string& pool) {
                return pool[static_cast<std::size_t>(g.Pick(static_cast<int>(pool.size())))];
            };
            if (kind < 35)
                a.args = {from(latin)};
            else if (kind < 50)
                a.args = {from(cyrillic)};
            else if (kind < 58)
                a.args = {u'0' + g.Pick(10)};
            else if (kind < 76)
                a.args = {from(marks)};
            else if (kind < 92)
                a.args = {u' '};
            else if (kind < 97)
                a.args = {u'\t'};
            else
                a.args = g.Chance(50) ? std::vector<int>{0xD83D, 0xDE00}
                                      : std::vector<int>{0xD801, 0xDC37};
        } else if (r < 350) {
            a.op = "enter";
        } else if (r < 430) {
            a.op = "bs";
        } else if (r < 480) {
            a.op = "del";
        } else if (r < 580) {
            a.op = "key";
            a.args = {g.Pick(8)};
        } else if (r < 630) {
            a.op = "skey";
            a.args = {g.Pick(8), 1 + g.Pick(5)};
        } else if (r < 655) {
            a.op = g.Chance(20) ? "shtap" : "tap";
            a.args = {g.Pick(w + 10), g.Pick(h + 10)};
        } else if (r < 670) {
            a.op = "dtap";
            a.args = {g.Pick(w), g.Pick(h)};
        } else if (r < 690) {
            a.op = "drag";
            a.args = {g.Pick(w), g.Pick(h), g.Pick(w + 20) - 10, g.Pick(h + 40) - 20};
        } else if (r < 700) {
            a.op = "all";
        } else if (r < 720) {
            a.op = "copy";
        } else if (r < 740) {
            a.op = "cut";
        } else if (r < 760) {
            a.op = "paste";
        } else if (r < 775) {
            a.op = "clip";
            AddUnits(&a.args, RandomText(g, 14));
        } else if (r < 840) {
            a.op = "undo";
        } else if (r < 870) {
            a.op = "redo";
        } else if (r < 890) {
            a.op = "find";
            a.args = {g.Pick(64)};
            AddUnits(&a.args, FindText(g));
        } else if (r < 915) {
            a.op = r < 905 ? "repl" : "rall";
            const std::u16string find = FindText(g);
            const std::u16string replacement = g.Chance(20)   ? u""
                                               : g.Chance(50) ? u"XY"
                                                              : find + u"-";
            a.args = {g.Pick(64), static_cast<int>(find.size())};
            AddUnits(&a.args, find);
            AddUnits(&a.args, replacement);
        } else if (r < 928) {
            a.op = "wrap";
            a.args = {g.Pick(2)};
        } else if (r < 934) {
            a.op = "wtype";
            a.args = {g.Pick(2)};
        } else if (r < 938) {
            a.op = "hide";
            a.args = {g.Pick(2)};
        } else if (r < 946) {
            a.op = "smart";
            a.args = {g.Chance(70) ? 1 : 0};
        } else if (r < 956) {
            a.op = "size";
            a.args = {20 + g.Pick(300), 20 + g.Pick(360)};
        } else if (r < 962) {
            a.op = "tab";
            a.args = {g.Chance(5) ? 40 : g.Pick(10)};
        } else if (r < 968) {
            a.op = "indent";
            a.args = {g.Pick(30)};
        } else if (r < 974) {
            a.op = "font";
            a.args = {g.Pick(4)};
        } else if (r < 982) {
            a.op = "new";
        } else if (r < 990) {
            a.op = "sel";
            a.args = {g.Pick(10)};
        } else if (r < 995) {
            a.op = "close";
        } else {
            a.op = "load";
            AddUnits(&a.args, RandomText(g, 60));
        }
        return a;
    }

    // The start of a generated run: the twin's layout, the window, the settings and a text.
    std::vector<Action> Preamble(Generator& g) {
        std::vector<Action> p;
        const bool wrap = g.Chance(60);
        p.push_back({"twin", {wrap ? 0 : 1, 40 + g.Pick(200), g.Pick(2)}});
        p.push_back({"size", {40 + g.Pick(200), 60 + g.Pick(200)}});
        if (g.Chance(30)) p.push_back({"font", {g.Pick(4)}});
        if (g.Chance(20)) p.push_back({"hide", {0}});
        if (g.Chance(40)) p.push_back({"wtype", {1}});
        if (wrap) p.push_back({"wrap", {1}});
        if (g.Chance(40)) p.push_back({"smart", {1}});
        Action load{"load", {}};
        AddUnits(&load.args, RandomText(g, 80));
        p.push_back(load);
        return p;
    }

    // Generates and performs `steps` actions after the preamble; on failure shrinks and
    // reports. Returns the number of actions performed.
    std::size_t Run(unsigned seed, std::size_t steps, std::vector<Action> preamble = {}) {
        Generator g{std::mt19937(seed)};
        std::vector<Action> actions = preamble.empty() ? Preamble(g) : preamble;
        std::string failure = Replay(actions, false);
        for (std::size_t i = 0; failure.empty() && i < steps; ++i) {
            actions.push_back(Next(g));
            failure = Perform(actions.back());
            if (!failure.empty())
                failure = "step " + std::to_string(actions.size() - 1) + " (" + actions.back().op +
                          "): " + failure;
        }
        if (failure.empty()) failure = Twin();
        if (!failure.empty()) Report(seed, actions, failure);
        return actions.size();
    }

    std::vector<Segment> segments_;
    std::vector<DocModel> docs_;
    std::size_t reports_ = 0;
    std::optional<std::u16string> clipboard_;
    struct {
        int wrap, width, wrapType;
    } twin_{0, 0, 0};
    std::vector<ce::HFONT> fonts_ = std::vector<ce::HFONT>(4, nullptr);
};

// The earlier start states: a small window without wrap, wrapped by words, by characters.
TEST_F(EditingModel, SmallWindows) {
    const std::vector<std::string> starts = {
        "twin:1,56,0 size:96,96 load:111,110,101,32,116,119,111,13,10,116,104,114,101,101",
        "twin:0 size:72,96 wrap:1 load:111,110,101,32,116,119,111,32,116,104,114,101,101,32,102,"
        "111,117,114,13,10,102,105,118,101",
        "twin:0 size:56,96 wtype:1 wrap:1 load:111,110,101,32,116,119,111,32,116,104,114,101,101,"
        "32,102,111,117,114,13,10,102,105,118,101"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        Run(seed, 400, Parse(starts[seed - 1]));
        if (HasFailure()) return;
    }
}

TEST_F(EditingModel, FixedSeeds) {
    for (unsigned seed = 100; seed < 106; ++seed) {
        Run(seed, 300);
        if (HasFailure()) return;
    }
}

// Generated runs that crashed (no shrinking for a crash): Backspace with the caret at the end of
// an empty row that comes before the row holding the character.
TEST_F(EditingModel, CrashedRuns) {
    for (unsigned seed : {3636223237u}) {
        Run(seed, 300);
        if (HasFailure()) return;
    }
}

// The shrunk cases of the faults the harness found.
TEST_F(EditingModel, Regressions) {
    const char* cases[] = {
        // Typing the second half of a surrogate pair: the pair's glyph changes before the caret.
        "enter type:105 key:6 del type:55297,56375",
        "font:3 type:55357,56832",
        // Deleting a selection before a one-character row wider than a tiny wrap width.
        "wrap:1 size:21,69 smart:1 type:1100 type:1095 bs key:4 type:63 type:46 bs type:108 bs "
        "type:33 key:0 type:9 enter type:32 key:6 repl:11,1,46,88,89 type:32",
        // A resize that scrolls down and narrows the horizontal range.
        "type:32 indent:28 font:2 tap:22,14 clip:1076,98,44,13,13,44,120,121,10,120,1076,97,9,32,"
        "1086 type:32 size:97,34 bs size:118,283",
        // A resize leaves the caret on a hidden blank at a row start: it stays where it was.
        "font:2 smart:1 wrap:1 load:44,46,45,122,9,10,13,10,97,63,122,122,97,1086,97,63,46,32,97,"
        "32,1076,1086,13,10,1076,13,44,99,46,1084,44,1086,32,9,9,121,32,99,9,1076,98,46,1086,121,"
        "120,1076,32,44,45,98,33,9,13,10,122,45,1076 tab:7 tap:145,91 type:46 type:117 "
        "size:178,166",
        // Enter at the start of a continuation row whose previous row is full leaves it empty.
        "wrap:1 load:1076,10,1076,97,10,13,1084,1086,1084,122,98,121,98,97,10,13,120,46,33,98,97,"
        "9,1084,97,120,9,122,33,33,99,13,10,32,32,9,99,98,13,13,122,99,120,98 type:34 type:120 "
        "dtap:85,91 del del undo size:23,58 enter",
        "wrap:1 size:23,332 indent:11 type:32 font:2 clip:9,1076,97,63,45,99,45,97,9,99,33,97,45 "
        "type:32 type:9 type:103 bs type:32 undo bs",
        // Undoing a replace all without match case brings back the text in its own case.
        "clip:45,120,1084,1076,9,120,1076,99,99,10,99,9,45 rall:9,2,67,67 undo redo undo",
        // A wrapped row never ends between the halves of a surrogate pair.
        "size:49,103 font:2 wrap:1 load:1084,63,99,122,1086,122,98,98,10,122,121,97,13,10,10,33,"
        "13,63,44,120,63,1086,32,46,46,99,1086,121,99,32,99 key:3 key:5 type:1095 type:1092 "
        "type:55357,56832 clip:121,120,121,1076,44,98,44,63,121,1076,97,122,97",
        // A found half of a surrogate pair is selected: the selection's mark cuts the pair.
        "type:55357,56832 type:121 repl:4,1,55357",
        "font:3 type:55357,56832 type:39 find:6,56832,39",
        // A resize that scrolls paints the caret's row before the caret was measured again.
        "wrap:1 load:9,45,32,121,13,63,120,98,13,13,122,98,1076,45,9,1084,97,32,63,1076,10,13,120,"
        "63,9,120,121,98,121,120,1076,10,13,1086,1076,13,33,1084,10,13,120,44,13,10,63,122,1076,"
        "1086,1076,99,1084,46,10,46,9,97,32 key:3 key:3 size:45,43 key:3 size:162,283",
        // Deleting all of a continuation row after a full row leaves no empty row behind.
        "clip:10,1084,9,44,10,121,1086 clip:13,1084,121,13,13,1076,122,1086,97,46,98 dtap:1,63 "
        "key:3 tab:40 key:3 wrap:1 type:9 skey:3,4 bs",
        "smart:1 size:23,70 wrap:1 type:107 type:53 tap:14,45 type:1097 type:117 enter type:32 "
        "type:9 bs type:46 type:45 bs",
        // A resize joins the rows on either side of an empty Selection's ends.
        "size:125,161 wrap:1 load:122,1076 type:9 type:48 clip:32,98,45,1086,45 type:41 type:34 "
        "type:105 enter bs type:65 type:39 type:32 skey:1,1 size:187,183",
        // Delete with the ends of the Selection on either side of a row seam removes a character.
        "wrap:1 indent:15 new enter enter size:45,345 clip:46,1076,32,121,121,120,13,13,1076,1086 "
        "sel:0 font:2 close paste paste key:6 key:6 del enter dtap:15,56 type:117 shtap:9,69 del",
        // A replace selects a match that ends between the halves of a surrogate pair.
        "font:3 clip:97,63,46 type:32 type:55297,56375 repl:20,3,46,32,55297,88,89",
        // Replace all leaves the caret where it was when it stood before a hidden blank.
        "clip:1086,9,120,1084,1076,10,13,33 tab:3 wrap:1 size:24,84 repl:2,1,1054,88,89 "
        "rall:48,2,1052,1044,1052,1044,45",
        // Enter over a Selection whose ends lie on either side of a row seam deletes nothing and
        // makes no undo step of it.
        "type:58 type:46 indent:19 type:9 type:114 enter size:44,57 wrap:1 drag:27,40,21,55 enter "
        "new close undo undo",
        // Backspace leaves the caret on a hidden blank at the start of the top row: the rows
        // are painted before the caret moves off it and scrolls them.
        "size:67,28 wrap:1 load:98,9,10,13,98,1086,99,33,121,32,1076,63,44,1086,98,120,33,13,10,"
        "13,44,45,99,9,98,13,13,121,120,97,99,122,9,9,1086,98,120,44,97,32,9,99,45,120 "
        "find:28,44,97,32 repl:47,3,44,97,32,44,97,32,45 bs",
        // Select all leaves the caret at the start, and undoing a replace all keeps it there.
        "load:1084,45,46,1086,122,32,1084,33,99,9,33,13,10,98,45,10,13,1086,13,13,33,121,97,"
        "120,46,10,13,122,98,120,32,1086,99,121,122,13,10,97,98,13,63,97,1084 rall:21,1,97,97,45 "
        "all undo",
    };
    for (const char* c : cases)
        EXPECT_EQ(Replay(Parse(c)), "") << c;
}

TEST_F(EditingModel, Debug) {
    const char* replay = std::getenv("WF_MODEL_DEBUG");
    if (!replay) GTEST_SKIP();
    auto acts = Parse(replay);
    Start();
    for (std::size_t i = 0; i + 1 < acts.size(); ++i)
        Perform(acts[i]);
    auto dump = [&] {
        std::printf("caret %u:%u row %u [%u,%u) flags %x\n", Caret().at.realLineIndex,
                    Caret().offset, Caret().at.lineIndex, Caret().at.line->start,
                    Caret().at.line->end, Caret().flags);
        std::printf("%s\n", Layout().c_str());
    };
    dump();
    std::printf("%s\n", Perform(acts.back()).c_str());
    dump();
}

// One printed case again: WF_MODEL_REPLAY="<replay string>".
TEST_F(EditingModel, ReplayGiven) {
    const char* replay = std::getenv("WF_MODEL_REPLAY");
    if (!replay) GTEST_SKIP() << "set WF_MODEL_REPLAY to replay a case";
    EXPECT_EQ(Replay(Parse(replay)), "");
}

// Long runs with a random seed: WF_MODEL_SECONDS (and WF_MODEL_SEED to repeat one).
TEST_F(EditingModel, LongRun) {
    const char* seconds = std::getenv("WF_MODEL_SECONDS");
    if (!seconds) GTEST_SKIP() << "set WF_MODEL_SECONDS for a long run";
    if (const char* one = std::getenv("WF_MODEL_RUN")) {
        Run(static_cast<unsigned>(std::strtoul(one, nullptr, 10)), 300);
        return;
    }
    const char* given = std::getenv("WF_MODEL_SEED");
    const unsigned master =
        given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("model run: seed %u, %s s\n", master, seconds);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::seconds(std::atoi(seconds));
    std::mt19937 seeds(master);
    std::size_t actions = 0, runs = 0, failures = 0;
    // A failure is reported and the run goes on with the next seed, up to a few failures.
    while (std::chrono::steady_clock::now() - start < budget && failures < 5) {
        const unsigned seed = seeds();
        const std::size_t reported = reports_;
        // A crash ends the program: the last run printed is the one to replay
        // (WF_MODEL_RUN=seed runs it alone).
        std::printf("run %zu seed %u\n", runs + 1, seed);
        std::fflush(stdout);
        actions += Run(seed, 300);
        ++runs;
        if (reports_ != reported) {
            ++failures;
            std::printf("failure in run %zu (seed %u) of master seed %u\n", runs, seed, master);
            std::fflush(stdout);
        }
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "model run: seed %u, %zu runs, %zu actions in %.0f s, %.0f actions/s, %zu failures\n",
        master, runs, actions, s, static_cast<double>(actions) / s, failures);
}

} // namespace
} // namespace wf::test
