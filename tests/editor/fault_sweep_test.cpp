// Fault-injection sweep: for each operation, every allocation it makes fails in turn (the k-th
// one, for k = 1, 2, ... until a run makes fewer than k). Each run must end in a documented
// result, with the Document whole, the text either as before or as after (or a documented
// partial result), the history replaying only such texts, the editor still usable and nothing
// leaked.
#include "editing/edit_support.h"
#include "editing/edit_test.h"
#include "platform/faults.h"
#include "platform/kernel.h"
#include "platform/win.h"
#include "text/layout.h"
#include "text/line_alloc.h"
#include "text/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace wf::test {
namespace {

using ce::faults::Point;

// What is alive outside the editor: LocalAlloc blocks (slabs not counted, their blocks are),
// line blocks handed out, long line buffers, GDI objects.
struct Live {
    long blocks;
    std::size_t slabUsedBytes;
    std::size_t largeCount;
    long gdiObjects;
    bool operator==(const Live&) const = default;
};

Live Measure() {
    const LineAllocStats s = GetLineAllocStats();
    return {ce::faults::LiveBlocks() - static_cast<long>(s.slabCount), s.slabUsedBytes,
            s.largeCount, ce::faults::LiveGdiObjects()};
}

std::string Describe(const Live& l) {
    return "blocks " + std::to_string(l.blocks) + ", line bytes " +
           std::to_string(l.slabUsedBytes) + ", long buffers " + std::to_string(l.largeCount) +
           ", GDI objects " + std::to_string(l.gdiObjects);
}

std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class FaultSweep;
using Step = std::function<void(FaultSweep&)>;
using Act = std::function<ce::LRESULT(FaultSweep&)>;

struct Scenario {
    const char* name;
    // Before the baseline of the leak check: what lives outside the editor (the clipboard).
    Step prepare;
    // The state the operation starts from, on a fresh editor.
    Step setup;
    // The operation under test.
    Act act;
    // The results a failing run may end with besides the clean run's own.
    std::vector<ce::LRESULT> failureResults;
    // Operations whose clean results are further texts a failing run may leave (the first of
    // two edits done), from the same setup.
    std::vector<Act> partialActs;
    // Checks of the outcome beyond the text (messages, counts); k is 0 for the clean run.
    std::function<void(FaultSweep&, long k, ce::LRESULT result, const std::u16string& before,
                       const std::u16string& after)>
        expect;
    Point point = Point::Alloc;
};

Scenario Make(const char* name, Step setup, Act act, std::vector<ce::LRESULT> failureResults = {},
              Step prepare = nullptr, std::vector<Act> partialActs = {}) {
    Scenario s;
    s.name = name;
    s.setup = std::move(setup);
    s.act = std::move(act);
    s.failureResults = std::move(failureResults);
    s.prepare = std::move(prepare);
    s.partialActs = std::move(partialActs);
    return s;
}

struct SweepFigures {
    long runs = 0;
    long cleanAllocations = 0;
};

class FaultSweep : public EditTest {
public:
    using EditTest::CanRedo;
    using EditTest::CanUndo;
    using EditTest::ClipboardText;
    using EditTest::SelectRange;
    using EditTest::SetClipboardText;
    using EditTest::UseColumns;
    using EditTest::Wrapped;

    // The calls the last run made at its point.
    long made = 0;

    ce::LRESULT Count() { return Send(EDM_GET_DOCUMENT_COUNT); }

    // The invariants after a run. Short of memory the caret's edges may not cover its row (every
    // reader then measures): measuring it again must be all that is missing.
    std::string Intact() {
        std::string e = Check();
        if (e == "caret positions do not cover its row") {
            MeasureCaretLine(&Caret());
            e = Check();
        }
        return e;
    }

    // A fresh editor in the scenario's state; the text it starts from.
    std::u16string Start(const Scenario& s) {
        CreateEditor(DefaultWidth, DefaultHeight);
        s.setup(*this);
        Pump();
        messageBoxes.clear();
        return Text();
    }

    // Takes the edit back (at most `steps` undos, until the text is `before` again) and makes it
    // again: every text on the way must be one of `allowed`, the Document whole, and redo must
    // come back exactly. A history cleared for memory stops the walk early.
    void WalkHistory(const std::vector<std::u16string>& allowed, const std::u16string& before,
                     int steps) {
        auto isAllowed = [&](const std::u16string& t) {
            return std::find(allowed.begin(), allowed.end(), t) != allowed.end();
        };
        std::vector<std::u16string> texts{Text()};
        for (int i = 0; i < steps && texts.back() != before && CanUndo(); ++i) {
            Send(EDM_UNDO);
            texts.push_back(Text());
            EXPECT_TRUE(isAllowed(texts.back()))
                << "undo step " << i + 1 << " gave \"" << Narrow(texts.back()) << "\"";
            EXPECT_EQ(Check(), "") << "after undo step " << i + 1;
        }
        for (std::size_t i = texts.size() - 1; i > 0; --i) {
            ASSERT_TRUE(CanRedo()) << "redo step " << texts.size() - i;
            Send(EDM_REDO);
            EXPECT_EQ(Text(), texts[i - 1]) << "redo step " << texts.size() - i;
            EXPECT_EQ(Check(), "");
        }
    }

    // The editor goes on: a character typed at the start of the text and undone again.
    void ExpectUsable() {
        const std::u16string now = Text();
        PutCaret(0, 0);
        Type(u"Z");
        EXPECT_EQ(Text(), u"Z" + now) << "a keystroke after the failure";
        Send(EDM_UNDO);
        EXPECT_EQ(Text(), now) << "its undo";
        EXPECT_EQ(Check(), "");
        EXPECT_EQ(TooWideRows(), 0) << "once memory is back";
    }

    // With word wrap, the rows wider than the wrap width that hold more than one character.
    int TooWideRows() const {
        const Document* d = Doc();
        if (!d->wordWrap) return 0;
        int n = 0;
        for (const DisplayLine* dl = d->displayHead->next; dl; dl = dl->next)
            n += dl->end - dl->start > 1 &&
                 TextWidth(nullptr, dl->line->text, dl->start, dl->end, nullptr) > WrapWidth(d);
        return n;
    }

    // Runs the scenario once for every k, until a run does not reach its k-th call; the clean
    // run first gives the texts a run may end with.
    SweepFigures Sweep(const Scenario& s) {
        SweepFigures figures;
        // The clean run: the after text, and the texts of the partial operations.
        std::vector<std::u16string> allowed;
        ce::LRESULT cleanResult = 0;
        int undoSteps = 0;
        {
            DestroyEditor();
            if (s.prepare) s.prepare(*this);
            const Live baseline = Measure();
            const std::u16string before = Start(s);
            const long calls = ce::faults::Calls(s.point);
            cleanResult = s.act(*this);
            Pump();
            figures.cleanAllocations = ce::faults::Calls(s.point) - calls;
            const std::u16string after = Text();
            EXPECT_EQ(Check(), "") << s.name << ", clean run";
            if (s.expect) s.expect(*this, 0, cleanResult, before, after);
            allowed = {before, after};
            // The undo steps that take the edit back (none for an undo or a redo).
            while (undoSteps < 3 && Text() != before && CanUndo()) {
                Send(EDM_UNDO);
                ++undoSteps;
            }
            if (Text() != before) undoSteps = 0;
            DestroyEditor();
            EXPECT_EQ(Describe(Measure()), Describe(baseline)) << s.name << ", clean run";
            for (const auto& partial : s.partialActs) {
                Start(s);
                partial(*this);
                Pump();
                allowed.push_back(Text());
                DestroyEditor();
            }
        }
        std::vector<ce::LRESULT> results = s.failureResults;
        results.push_back(cleanResult);

        // The k-th call fails alone, then every call from the k-th on (nothing comes back).
        for (const bool sticky : {false, true}) {
            const int failuresBefore = Failures();
            for (long k = 1;; ++k) {
                const long calls = RunFailing(s, k, sticky, allowed, results, undoSteps);
                ++figures.runs;
                // One failing k is enough to show a fault; the other scenarios still run.
                if (calls < k || Failures() > failuresBefore) break;
            }
        }
        return figures;
    }

    // One run of s with its k-th call (or every call from the k-th on) failing; the number of
    // calls it made.
    long RunFailing(const Scenario& s, long k, bool sticky,
                    const std::vector<std::u16string>& allowed,
                    const std::vector<ce::LRESULT>& results, int undoSteps) {
        SCOPED_TRACE(std::string(s.name) + (sticky ? ", calls from " : ", call ") +
                     std::to_string(k) + " fail");
        ce::faults::Reset();
        DestroyEditor();
        if (s.prepare) s.prepare(*this);
        const Live baseline = Measure();
        const std::u16string before = Start(s);
        EXPECT_EQ(before, allowed[0]);
        const Document* document = Doc();
        const std::uint8_t modified = document->modified;
        const long calls = ce::faults::Calls(s.point);
        if (sticky)
            ce::faults::FailFrom(s.point, k);
        else
            ce::faults::FailNth(s.point, k);
        const ce::LRESULT result = s.act(*this);
        Pump();
        made = ce::faults::Calls(s.point) - calls;
        ce::faults::Reset();

        EXPECT_NE(std::find(results.begin(), results.end(), result), results.end())
            << "result " << result;
        const std::u16string after = Text();
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), after), allowed.end())
            << "text \"" << Narrow(after) << "\"";
        EXPECT_EQ(Intact(), "");
        // An edit that did not happen leaves the Document as modified as it was.
        if (after == before && Doc() == document) {
            EXPECT_EQ(Doc()->modified, modified);
        }
        if (s.expect) s.expect(*this, k, result, before, after);
        WalkHistory(allowed, before, undoSteps);
        ExpectUsable();
        DestroyEditor();
        EXPECT_EQ(Describe(Measure()), Describe(baseline)) << "leak";
        return made;
    }

    static int Failures() {
        return ::testing::UnitTest::GetInstance()
            ->current_test_info()
            ->result()
            ->total_part_count();
    }

    void Report(const char* name, const SweepFigures& f) {
        std::printf("[ sweep    ] %-44s %4ld calls, %4ld runs\n", name, f.cleanAllocations, f.runs);
    }
};

// ---- files ----

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The test profile's code page 1251: ASCII and the basic Cyrillic letters.
std::string Cp1251(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out +=
            c >= 0x410 && c <= 0x44F ? static_cast<char>(0xC0 + (c - 0x410)) : static_cast<char>(c);
    return out;
}

std::string Utf16(const std::u16string& s) {
    std::string out = "\xFF\xFE";
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// A few lines and a long one: longer than the 4096-byte chunk a small file is read in, or
// shorter where every row of it costs a run.
std::u16string FileText(std::size_t longLength) {
    std::u16string longLine;
    while (longLine.size() < longLength)
        longLine += u"long line Длинная ";
    return u"first line\nвторая строка\n" + longLine + u"\n\nlast";
}

std::u16string AsEditorText(const std::u16string& fileText) {
    std::u16string out;
    for (char16_t c : fileText)
        out += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    return out;
}

std::u16string WriteFile(const std::string& name, const std::string& bytes) {
    static const std::string dir = TempDir();
    const std::string host = dir + "/" + name;
    std::ofstream(host, std::ios::binary) << bytes;
    return std::filesystem::path(host).u16string();
}

Scenario LoadScenario(const char* name, const std::u16string& text, const std::u16string& path,
                      std::int32_t encoding, bool intoModified, bool wrap) {
    Scenario s;
    s.name = name;
    s.setup = [intoModified, wrap](FaultSweep& f) {
        if (wrap) f.SetWordWrap(true);
        if (intoModified) {
            f.SetText(u"the user's text\r\nstays");
            f.Doc()->modified = 1; // so the file goes into a new Document
        }
    };
    s.act = [path, encoding](FaultSweep& f) {
        FileRequest r{path.c_str(), encoding};
        return f.Send(EDM_OPEN_FILE, reinterpret_cast<ce::WPARAM>(&r),
                      reinterpret_cast<ce::LPARAM>(u"file.txt"));
    };
    // The Document record, or its history or lines (a new Document); the path copy, a chunk,
    // a line.
    s.failureResults = {ErrNoMemory, ErrInit};
    s.expect = [text, intoModified, encoding](FaultSweep& f, long, ce::LRESULT result,
                                              const std::u16string& before,
                                              const std::u16string& after) {
        const bool loaded = after != before;
        EXPECT_EQ(result == 0, loaded);
        EXPECT_EQ(f.Count(), intoModified && loaded ? 2 : 1);
        if (loaded) {
            EXPECT_EQ(after, AsEditorText(text));
            EXPECT_EQ(f.Doc()->encoding, encoding);
            EXPECT_EQ(f.Doc()->modified, 0);
        } else if (intoModified) {
            EXPECT_EQ(f.Doc()->modified, 1);
        }
    };
    return s;
}

TEST_F(FaultSweep, LoadingAFile) {
    const std::u16string text = FileText(4500);
    const std::u16string ansi = WriteFile("ansi.txt", Cp1251(text));
    const std::u16string utf8 = WriteFile("utf8.txt", Utf8(text));
    const std::u16string utf16 = WriteFile("utf16.txt", Utf16(text));
    const std::u16string shorter = FileText(300);
    const std::u16string wrapped = WriteFile("wrapped.txt", Utf8(shorter));
    // More rows than the window shows: the scroll bar appears and narrows the window at once.
    std::u16string tall = shorter;
    for (int k = 0; k < 30; ++k)
        tall += u"\nrow of words " + std::u16string(1, static_cast<char16_t>(u'a' + k % 26));
    const std::u16string tallFile = WriteFile("tall.txt", Utf8(tall));
    const Scenario scenarios[] = {
        LoadScenario("load ANSI into a new Document", text, ansi, EncodingAnsi, true, false),
        LoadScenario("load UTF-8 into a new Document", text, utf8, EncodingUtf8, true, false),
        LoadScenario("load UTF-16 into a new Document", text, utf16, EncodingUtf16, true, false),
        LoadScenario("load ANSI into the empty Document", text, ansi, EncodingAnsi, false, false),
        LoadScenario("load UTF-8 wrapped into the empty Document", shorter, wrapped, EncodingUtf8,
                     false, true),
        LoadScenario("load UTF-8 wrapped, the scroll bar appearing", tall, tallFile, EncodingUtf8,
                     false, true),
    };
    for (const Scenario& s : scenarios)
        Report(s.name, Sweep(s));

    // A file that cannot be opened or read leaves everything as it was.
    for (const Point point : {Point::FileOpen, Point::FileRead}) {
        Scenario s = LoadScenario(point == Point::FileOpen ? "load a file that cannot be opened"
                                                           : "load a file that cannot be read",
                                  text, utf16, EncodingUtf16, true, false);
        s.point = point;
        s.failureResults = {ErrOpenFile};
        Report(s.name, Sweep(s));
    }
}

// ---- typing and deletion ----

TEST_F(FaultSweep, TypingIntoFullBuffers) {
    // 11 characters and the terminator fill their block exactly; the long line's buffer is
    // exactly its text too, and its rows are full, so one more character needs a new row.
    const std::u16string shortLine = u"abcdefghijk";
    const std::u16string full(240, u'w');
    auto typing = [](const std::u16string& keys) {
        return [keys](FaultSweep& f) {
            f.Type(keys);
            return ce::LRESULT{0};
        };
    };
    auto key = [](ce::UINT vk) {
        return [vk](FaultSweep& f) {
            f.Key(vk);
            return ce::LRESULT{0};
        };
    };
    auto at = [&](int line, int offset, bool wrapped) {
        return [=](FaultSweep& f) {
            if (wrapped) {
                f.UseColumns(30, 12); // no scroll bar: the rows are 30 characters wide
                f.SetWordWrap(true);
                f.SetText(shortLine + u"\r\n" + full + u"\r\nlast line");
            } else {
                f.SetText(shortLine + u"\r\nnext");
            }
            f.PutCaret(line, offset);
        };
    };
    const Scenario scenarios[] = {
        Make("type into a full short line", at(0, 5, false), typing(u"x")),
        Make("type at the end of a full wrapped line", at(1, 240, true), typing(u"x")),
        Make("type a blank into a full wrapped line", at(1, 75, true), typing(u" ")),
        Make("Enter in the middle of a wrapped line", at(1, 100, true), key(ce::VK_RETURN)),
        Make("Backspace joining two full lines", at(1, 0, true), key(ce::VK_BACK)),
    };
    for (const Scenario& s : scenarios)
        Report(s.name, Sweep(s));
}

// ---- blocks ----

TEST_F(FaultSweep, PastingAndDeletingBlocks) {
    const std::u16string text = u"alpha beta gamma delta\r\n" + std::u16string(70, u'l') +
                                u" tail\r\nthird line here\r\nlast";
    const std::u16string block = u"one\r\ntwo two two\r\n" + std::u16string(150, u'p') + u"\r\nend";
    auto wrapped = [text](FaultSweep& f) { f.Wrapped(20, text); };
    auto select = [](FaultSweep& f) { f.SelectRange(0, 6, 2, 5); };
    auto prepare = [block](FaultSweep& f) { f.SetClipboardText(block); };
    auto paste = [](FaultSweep& f) { return f.Send(EDM_PASTE); };
    auto remove = [](FaultSweep& f) { return f.Send(EDM_DELETE); };
    auto atCaret = [=](FaultSweep& f) {
        wrapped(f);
        f.PutCaret(1, 30);
    };
    // An edit before: a history that loses the deletion's record must lose it too.
    auto overSelection = [=](FaultSweep& f) {
        wrapped(f);
        f.PutCaret(3, 4);
        f.Type(u"Q");
        select(f);
    };
    auto unwrappedSelection = [=](FaultSweep& f) {
        f.SetText(text);
        select(f);
    };
    // The kept head and the tail that joins it need more room than the first line has.
    auto longJoin = [=](FaultSweep& f) {
        wrapped(f);
        f.SelectRange(0, 20, 1, 40);
    };
    auto oneLine = [](FaultSweep& f) { f.SetClipboardText(u"words in one line"); };
    auto intoFullLine = [=](FaultSweep& f) {
        f.SetText(text);
        f.PutCaret(0, 10);
    };
    auto then = [](Step first, Act second) {
        return [=](FaultSweep& f) {
            first(f);
            second(f);
        };
    };
    auto undo = [](FaultSweep& f) { return f.Send(EDM_UNDO); };
    auto redo = [](FaultSweep& f) { return f.Send(EDM_REDO); };
    // A copy that fails changes nothing, the clipboard included; one that succeeds is kept
    // even when the deletion then cannot be made.
    Scenario cut = Make(
        "cut a selection", overSelection, [](FaultSweep& f) { return f.Send(EDM_CUT); },
        {ErrCopy, ErrNoMemory}, prepare);
    cut.expect = [block](FaultSweep& f, long, ce::LRESULT result, const std::u16string& before,
                         const std::u16string& after) {
        EXPECT_EQ(f.ClipboardText() == block, result == ErrCopy);
        if (result != 0) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(f.Sel().active);
        }
    };
    const Scenario scenarios[] = {
        Make("paste a block at the caret", atCaret, paste, {ErrNoMemory}, prepare),
        // The selection may go without the paste coming: two edits.
        Make("paste a block over a selection", overSelection, paste, {ErrNoMemory}, prepare,
             {remove}),
        Make("paste one line into a full line", intoFullLine, paste, {ErrNoMemory}, oneLine),
        Make("delete a selection across lines", overSelection, remove, {ErrNoMemory}),
        Make("delete a selection without word wrap", unwrappedSelection, remove, {ErrNoMemory}),
        Make("delete a selection whose join needs room", longJoin, remove, {ErrNoMemory}),
        cut,
        Make("undo of a paste", then(atCaret, paste), undo, {0}, prepare),
        Make("undo of a deletion", then(overSelection, remove), undo, {0}),
        Make("redo of a deletion", then(then(overSelection, remove), undo), redo, {0}),
    };
    for (const Scenario& s : scenarios)
        Report(s.name, Sweep(s));
}

// ---- replace all ----

// The text with the first n matches of `find` replaced, as replace all makes them in order
// (ignoring the case of ASCII letters unless matchCase).
std::u16string ReplacedFirst(std::u16string text, const std::u16string& find,
                             const std::u16string& replace, std::uint32_t n,
                             bool matchCase = true) {
    auto folded = [matchCase](std::u16string s) {
        if (!matchCase)
            for (char16_t& c : s)
                c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        return s;
    };
    const std::u16string key = folded(find);
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        at = folded(text).find(key, at);
        if (at == std::u16string::npos) break;
        text.replace(at, find.size(), replace);
        at += replace.size();
    }
    return text;
}

TEST_F(FaultSweep, ReplaceAllAndItsUndo) {
    // Ignoring case, the record keeps the text of matches that differ from the find text.
    for (const bool matchCase : {true, false}) {
        SCOPED_TRACE(matchCase ? "match case" : "any case");
        // More matches than the first position array holds, several in one wrapped RealLine;
        // ignoring case the first match equals the find text and later ones do not.
        std::u16string text = matchCase ? u"ab ab ab ab ab ab ab ab ab ab ab ab\r\nno match\r\n"
                                        : u"ab Ab aB AB ab ab ab ab ab ab AB ab\r\nno match\r\n";
        for (int i = 0; i < 14; ++i)
            text += matchCase || i % 3 ? u"x ab\r\n" : u"x aB\r\n";
        text += u"ab";
        static char16_t find[] = u"ab";
        static char16_t replace[] = u"xyz";
        static std::uint32_t replaced = 0;
        auto replaceAll = [matchCase](FaultSweep& f) {
            FindRequest q{sizeof(FindRequest),
                          nullptr,
                          find,
                          sizeof find,
                          replace,
                          sizeof replace,
                          FIND_REPLACE_ALL | FIND_DOWN | (matchCase ? FIND_MATCH_CASE : 0u)};
            replaced = 0xFFFF;
            return f.Send(EDM_FIND_REPLACE, reinterpret_cast<ce::WPARAM>(&q),
                          reinterpret_cast<ce::LPARAM>(&replaced));
        };
        auto setup = [text](FaultSweep& f) {
            f.Wrapped(14, text);
            f.PutCaret(1, 0);
            f.Type(u"Q"); // an edit before, which a cleared history loses as well
            f.PutCaret(3, 2);
        };
        Scenario all =
            Make(matchCase ? "replace all" : "replace all ignoring case", setup, replaceAll);
        // Short of memory, replace all stops between two replacements and reports those made.
        for (std::uint32_t n = 1; n < 27; ++n)
            all.partialActs.push_back([n, matchCase](FaultSweep& f) {
                f.SetText(ReplacedFirst(f.Text(), find, replace, n, matchCase));
                return ce::LRESULT{0};
            });
        all.expect = [matchCase](FaultSweep&, long k, ce::LRESULT, const std::u16string& before,
                                 const std::u16string& after) {
            if (k == 0) {
                EXPECT_EQ(replaced, 27u);
            }
            EXPECT_EQ(after, ReplacedFirst(before, find, replace, replaced, matchCase));
        };
        Report(all.name, Sweep(all));

        auto afterReplaceAll = [=](FaultSweep& f) {
            setup(f);
            replaceAll(f);
        };
        const Scenario undo =
            Make(matchCase ? "undo of a replace all" : "undo of a replace all ignoring case",
                 afterReplaceAll, [](FaultSweep& f) { return f.Send(EDM_UNDO); }, {0});
        Report(undo.name, Sweep(undo));
    }
}

// ---- line breaks, layout and Documents ----

TEST_F(FaultSweep, LineBreaksLayoutAndDocuments) {
    const std::u16string text = u"first line of words\r\n" + std::u16string(90, u'm') +
                                u" and some more words after it\r\nshort\r\n\tlast one";
    auto wrapped = [text](FaultSweep& f) { f.Wrapped(20, text); };
    auto at = [wrapped](int line, int offset) {
        return [=](FaultSweep& f) {
            wrapped(f);
            f.PutCaret(line, offset);
        };
    };
    auto keys = [](std::vector<ce::UINT> vks) {
        return [vks](FaultSweep& f) {
            for (ce::UINT vk : vks)
                f.Key(vk);
        };
    };
    auto then = [](Step first, Step second) {
        return [=](FaultSweep& f) {
            first(f);
            second(f);
        };
    };
    auto undo = [](FaultSweep& f) { return f.Send(EDM_UNDO); };
    auto redo = [](FaultSweep& f) { return f.Send(EDM_REDO); };
    auto act = [](Step step) {
        return [step](FaultSweep& f) {
            step(f);
            return ce::LRESULT{0};
        };
    };
    auto fontChangeInAnother = [](FaultSweep& f) {
        f.Send(EDM_NEW_DOCUMENT);
        f.SetFont({10, 20});
    };
    const Scenario scenarios[] = {
        Make("redo of Enter",
             then(then(at(1, 60), keys({ce::VK_RETURN})), [](FaultSweep& f) { f.Send(EDM_UNDO); }),
             redo, {0}),
        Make("undo of a join", then(at(2, 0), keys({ce::VK_BACK})), undo, {0}),
        Make("undo of a typed character", then(at(1, 60), [](FaultSweep& f) { f.Type(u"q"); }),
             undo, {0}),
        Make("insert text over a selection",
             then(wrapped, [](FaultSweep& f) { f.SelectRange(0, 6, 1, 50); }),
             [](FaultSweep& f) {
                 return f.Send(EDM_INSERT_TEXT,
                               reinterpret_cast<ce::WPARAM>(u"new\r\ntext of lines\r\nend"), 1);
             },
             {ErrNoMemory}, nullptr, {[](FaultSweep& f) { return f.Send(EDM_DELETE); }}),
        Make(
            "word wrap on", [text](FaultSweep& f) { f.SetText(text); },
            act([](FaultSweep& f) { f.SetWordWrap(true); })),
        Make("a narrower window", wrapped, act([](FaultSweep& f) { f.ResizeEditor(100, 128); })),
        Make("another font", wrapped, act([](FaultSweep& f) {
                 f.SetFont({10, 20});
             })),
        // A Document laid out again when it becomes current after a font change.
        Make("select a Document after a font change", then(wrapped, fontChangeInAnother),
             [](FaultSweep& f) { return f.Send(EDM_SELECT_DOCUMENT, 0); }),
        Make("close a Document after a font change", then(wrapped, fontChangeInAnother),
             [](FaultSweep& f) { return f.Send(EDM_CLOSE_DOCUMENT); }),
    };
    for (const Scenario& s : scenarios)
        Report(s.name, Sweep(s));

    // A new Document is made whole and current, or not at all.
    Scenario document = Make("a new Document", wrapped, [](FaultSweep& f) {
        return f.Send(EDM_NEW_DOCUMENT, reinterpret_cast<ce::WPARAM>(u"Документ 2"));
    });
    document.failureResults = {ErrNoMemory, ErrInit};
    document.partialActs = {[](FaultSweep& f) {
        f.SetText(u""); // the empty new Document is current
        return ce::LRESULT{0};
    }};
    document.expect = [](FaultSweep& f, long, ce::LRESULT result, const std::u16string& before,
                         const std::u16string& after) {
        EXPECT_EQ(f.Count(), result == 0 ? 2 : 1);
        EXPECT_EQ(after, result == 0 ? u"" : before);
        // Short of memory for its title, the new Document is untitled.
        const char16_t* title = f.Doc()->title;
        if (result == 0 && title) {
            EXPECT_EQ(std::u16string(title), u"Документ 2");
        }
    };
    Report(document.name, Sweep(document));
}

// ---- painting ----

TEST_F(FaultSweep, Painting) {
    // Wrapped rows with hidden blanks and tabs (draw segments), a selection over several rows,
    // more text than the window shows.
    std::u16string text;
    for (int i = 0; i < 12; ++i)
        text += u"row\t" + std::u16string(1, static_cast<char16_t>(u'a' + i)) +
                u" words that wrap\tat blanks and\ttabs\r\n";
    auto setup = [text](FaultSweep& f) {
        f.Wrapped(20, text);
        f.SelectRange(1, 3, 4, 9);
        // The shared measuring buffer and the draw segments are made again by the paint.
        ce::LocalFree(editorState.positionBuffer);
        editorState.positionBuffer = nullptr;
        editorState.positionBufferCapacity = 0;
        ce::LocalFree(f.Doc()->segments);
        f.Doc()->segments = nullptr;
        f.Doc()->segmentsCapacity = 0;
    };
    auto paint = [](FaultSweep& f) {
        ce::InvalidateRect(f.editor, nullptr, ce::FALSE);
        ce::UpdateWindow(f.editor);
        return ce::LRESULT{0};
    };
    Scenario memory = Make("paint short of memory", setup, paint);
    memory.expect = [](FaultSweep& f, long k, ce::LRESULT, const std::u16string&,
                       const std::u16string&) {
        // Every allocation of a paint is the shared measuring buffer or the draw segments: a
        // row that cannot have them is reported once, and the pass ends painted.
        if (k == 0 || k > f.made) {
            EXPECT_TRUE(f.messageBoxes.empty());
            return;
        }
        ASSERT_EQ(f.messageBoxes.size(), 1u);
        EXPECT_EQ(f.messageBoxes[0], u"Memory allocation error!");
        RECT pending{};
        EXPECT_FALSE(ce::GetUpdateRect(f.editor, &pending, ce::FALSE));
    };
    Report(memory.name, Sweep(memory));

    Scenario gdi = Make("paint without pen or brush", setup, paint);
    gdi.point = Point::GdiObject;
    gdi.expect = [](FaultSweep& f, long k, ce::LRESULT, const std::u16string&,
                    const std::u16string&) {
        // The pen is made first, then the brush; nothing else of a paint makes GDI objects.
        if (k == 0 || k > 2) {
            EXPECT_TRUE(f.messageBoxes.empty());
            return;
        }
        ASSERT_EQ(f.messageBoxes.size(), 1u);
        EXPECT_EQ(f.messageBoxes[0], k == 1 ? u"Cannot create pen!" : u"Cannot create brush!");
    };
    Report(gdi.name, Sweep(gdi));
}

} // namespace
} // namespace wf::test
