// Loading and saving files: line ends, byte-order marks and encoding detection, chunk
// boundaries, exact round trips of every encoding, and files on disk that survive every failure.
#include "editor/files.h"
#include "platform/device.h"
#include "platform/fileio.h"
#include "support/test_files.h"
#include "text/line_alloc.h"
#include "text/text_device_test.h"
#include "text/wrap_plan.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace wf::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Lines = std::vector<std::u16string>;

// A test Document that also owns the path that loading or saving gives it.
struct FileDoc : TestDoc {
    using TestDoc::TestDoc;
    ~FileDoc() { ce::LocalFree(d.path); }
};

class FilesTest : public TextDeviceTest, protected TestFolder {
protected:
    void SetUp() override {
        TextDeviceTest::SetUp();
        doc = std::make_unique<FileDoc>("");
    }
    void TearDown() override {
        doc.reset();
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        TextDeviceTest::TearDown();
    }

    // The RealLines of the Document, hidden blanks restored.
    Lines Text() const {
        Lines out;
        for (DisplayLine* dl = doc->d.displayHead->next; dl; dl = dl->next) {
            if (!IsContinuation(dl)) out.emplace_back();
            for (std::uint32_t i = dl->start; i < dl->end; ++i)
                out.back() += RestoredBlank(dl->line->text[i]);
        }
        return out;
    }
    // Writes the bytes to a file and loads it into the Document.
    int Load(const std::string& bytes, std::int32_t encoding = EncodingAuto) {
        WriteBytes("in.txt", bytes);
        const int r = LoadFileText(&doc->d, Path("in.txt").c_str(), encoding);
        EXPECT_EQ(doc->Lines(), "");
        return r;
    }
    // Loads the bytes, saves the Document in its own encoding and returns what was written.
    std::string RoundTrip(const std::string& bytes, std::int32_t encoding, bool bom) {
        EXPECT_EQ(Load(bytes, encoding), 0);
        EXPECT_EQ(SaveFile(&doc->d, Path("out.txt").c_str(), EncodingAuto, bom), 0);
        return ReadBytes("out.txt");
    }

    std::unique_ptr<FileDoc> doc;
};

TEST_F(FilesTest, LinesEndAtLineFeedsAndLoseTheCarriageReturnsBeforeThem) {
    struct Case {
        std::string bytes;
        std::int32_t asked;
        Lines lines;
        std::int32_t encoding;
    } cases[] = {
        {"", EncodingAuto, {u""}, EncodingUtf16}, // no zero bytes reach the threshold 0
        {"a\n\n", EncodingAuto, {u"a", u"", u""}, EncodingAnsi},
        {"a\r\nb", EncodingAuto, {u"a", u"b"}, EncodingAnsi},
        {"a\rb", EncodingAuto, {u"a\rb"}, EncodingAnsi},
        {"a\r\r\n", EncodingAuto, {u"a", u""}, EncodingAnsi},
        {"a\r\nx\r", EncodingAuto, {u"a", u"x\r"}, EncodingAnsi}, // only ended lines are stripped
        {"ab", EncodingAuto, {u"ab"}, EncodingAnsi},              // short and without zero bytes
        {"a\0"s, EncodingAuto, {u"a"}, EncodingUtf16},
        {"\xC6\xE8\xE2", EncodingAuto, {u"Жив"}, EncodingAnsi}, // CP1251
        {"a\0b\0\r\n"s, EncodingAnsi, {u"a\0b\0"s, u""}, EncodingAnsi},
        {"\xEF\xBB\xBF\xD0\x96\r\nz", EncodingAuto, {u"Ж", u"z"}, EncodingUtf8},
        {"\xEF\xBB\xBF"
         "a\0b"s,
         EncodingUtf8,
         {u"a\0b"s},
         EncodingUtf8},
        {"\xEF\xBB\xBF\xC6", EncodingAnsi, {u"Ж"}, EncodingAnsi}, // the mark is skipped anyway
        // ... but not in UTF-16, whose units it would shift by a byte.
        {"\xEF\xBB\xBF"
         "A\0"s,
         EncodingUtf16,
         {u"\uBBEF\u41BF"},
         EncodingUtf16},
        {"\xFF\xFE" + Utf16le(u"a\r\n\u040A\r\n"),
         EncodingAuto,
         {u"a", u"\u040A", u""},
         EncodingUtf16},
        {"\xFE\xFF" + Utf16le(u"b"), EncodingAuto, {u"b"}, EncodingUtf16}, // read as little-endian
        {Utf16le(u"ab\r\r\ncd"), EncodingAuto, {u"ab", u"cd"}, EncodingUtf16},
        {Utf16le(u"x\0y\n"s), EncodingUtf16, {u"x\0y"s, u""}, EncodingUtf16},
        {"abc", EncodingUtf16, {u"\u6261"}, EncodingUtf16}, // half a unit at the end is dropped
        {"abc", 7, {u"abc"}, EncodingAnsi},                 // an unknown code reads as ANSI
        // The codes that stand for hidden blanks are no text of a file.
        {Utf16le(u"a\uFFFFb\uFFFE"), EncodingUtf16, {u"a\uFFFDb\uFFFD"}, EncodingUtf16},
        {"\xEF\xBF\xBF \xEF\xBF\xBE", EncodingUtf8, {u"\uFFFD \uFFFD"}, EncodingUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        ASSERT_EQ(Load(c.bytes, c.asked), 0);
        EXPECT_EQ(Text(), c.lines);
        EXPECT_EQ(doc->d.encoding, c.encoding);
        EXPECT_EQ(doc->d.modified, 0);
        EXPECT_EQ(doc->d.path, Path("in.txt"));
    }
}

TEST_F(FilesTest, DetectionCountsZeroBytesInTheFirst64) {
    std::string head(64, 'a');
    head[10] = head[20] = 0;
    EXPECT_EQ(Load(head + std::string(100, '\0')), 0);
    EXPECT_EQ(doc->d.encoding, EncodingAnsi); // zeros after the first 64 bytes do not count
    head[30] = 0;
    EXPECT_EQ(Load(head), 0);
    EXPECT_EQ(doc->d.encoding, EncodingUtf16);
}

TEST_F(FilesTest, ChunkBoundariesLoseNothing) {
    // Lines around and across the chunk sizes: a file of exactly one chunk ending in a line
    // feed, a CR LF split by a chunk boundary, a line longer than the largest chunk.
    const std::string exact = std::string(4095, 'a') + "\n";
    ASSERT_EQ(Load(exact), 0);
    EXPECT_EQ(Text(), (Lines{std::u16string(4095, u'a'), u""}));

    std::string split = std::string(262143, 'b') + "\r\nc";
    ASSERT_EQ(Load(split), 0);
    EXPECT_EQ(Text(), (Lines{std::u16string(262143, u'b'), u"c"}));

    std::u16string longLine(300000, u'Ж');
    ASSERT_EQ(Load("\xFF\xFE" + Utf16le(longLine + u"\r\n" + longLine)), 0);
    EXPECT_EQ(Text(), (Lines{longLine, longLine}));
    EXPECT_EQ(doc->d.widestWidth, 300000u * 8);
    EXPECT_EQ(doc->d.widestIndex, 0);
}

// Lines of several chunks each, which take their room for the rest of the file at once, read
// as the short ones do; when that room cannot be had they grow as before, and a load that runs
// short of memory at any allocation either ends complete or leaves the Document as it was.
TEST_F(FilesTest, LinesOverSeveralChunksLoseNothingWhateverRoomTheyGet) {
    const std::string bytes = "a\n" + std::string(600000, 'p') + "\r\nshort\n" +
                              std::string(1000000, 'q') + "\n\n" + std::string(300000, 'r');
    const Lines expected{u"a",     std::u16string(600000, u'p'),
                         u"short", std::u16string(1000000, u'q'),
                         u"",      std::u16string(300000, u'r')};
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_TRUE(Text() == expected);

    ASSERT_EQ(Load("old"), 0);
    const LineAllocStats stats = GetLineAllocStats();
    WriteBytes("long.txt", bytes);
    for (long nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        ce::faults::Reset();
        ce::faults::FailNth(ce::faults::Point::Alloc, nth);
        const int r = LoadFileText(&doc->d, Path("long.txt").c_str(), 0);
        const bool reached = ce::faults::Calls(ce::faults::Point::Alloc) >= nth;
        ce::faults::Reset();
        if (r == 0) {
            EXPECT_TRUE(Text() == expected);
            if (!reached) break;
            ASSERT_EQ(LoadFileText(&doc->d, Path("in.txt").c_str(), 0), 0); // "old" again
            continue;
        }
        ASSERT_EQ(r, ErrNoMemory);
        EXPECT_EQ(Text(), (Lines{u"old"}));
        EXPECT_EQ(GetLineAllocStats().slabUsedBytes, stats.slabUsedBytes);
        EXPECT_EQ(GetLineAllocStats().largeCount, stats.largeCount);
    }
}

// Random files in every encoding, read against a plain model of the rules: every line feed
// ends a line, carriage returns right before it go, and what follows the last one is a line.
TEST_F(FilesTest, RandomFilesMatchAPlainModel) {
    std::mt19937 rng(7);
    const std::u16string alphabet = u"ab Жщ\r\r\n\n\t\u040A\0\U0001F600"s;
    for (int round = 0; round < 12; ++round) {
        const std::int32_t encoding = 1 + round % 3;
        std::u16string text;
        const std::size_t size = round < 3 ? rng() % 50 : 1000 + rng() % 400000;
        while (text.size() < size) {
            std::size_t k = rng() % alphabet.size();
            if (encoding == EncodingAnsi && alphabet[k] >= 0x1000) continue;
            if (rng() % 4 == 0) text.append(rng() % 5000, u'x');
            text += alphabet[k];
            if (alphabet[k] == 0xD83D) text += alphabet[k + 1];
            if (alphabet[k] == 0xDE00) text.pop_back();
        }
        Lines expected{u""};
        for (char16_t c : text) {
            if (c != u'\n') {
                expected.back() += c;
                continue;
            }
            while (!expected.back().empty() && expected.back().back() == u'\r')
                expected.back().pop_back();
            expected.emplace_back();
        }
        std::string bytes;
        if (encoding == EncodingAnsi) {
            for (char16_t c : text)
                bytes += c == u'Ж'    ? '\xC6'
                         : c == u'щ'  ? '\xF9'
                         : c == 0x40A ? '\x8C'
                                      : static_cast<char>(c);
        } else {
            bytes =
                encoding == EncodingUtf8 ? "\xEF\xBB\xBF" + Utf8(text) : "\xFF\xFE" + Utf16le(text);
        }
        SCOPED_TRACE(round);
        ASSERT_EQ(Load(bytes, encoding == EncodingAnsi ? EncodingAnsi : EncodingAuto), 0);
        EXPECT_EQ(doc->d.encoding, encoding);
        EXPECT_TRUE(Text() == expected);
        EXPECT_EQ(doc->d.displayLineCount, expected.size());
    }
}

// A load into a Document with word wrap lays the lines out as the relayout after it, and the
// narrowing the scroll bar brings, would: each pass that comes finds the rows it would leave,
// and when the passes stop early, or come at other widths, the rows are what those passes make
// of them.
TEST_F(FilesTest, ALoadLaysOutItsLinesAsThePassesAfterItWould) {
    std::mt19937 random(17);
    auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const std::u16string pieces[] = {u" ", u"\t", u"  ", u"m", u"i", u"\u0436", u"\U0001F600"};
    const std::int32_t bar = ce::GetSystemMetrics(ce::SM_CXVSCROLL);
    for (int round = 0; round < 120; ++round) {
        if (round % 2)
            UseSans();
        else
            UseMono({.charWidth = 1 + static_cast<int>(pick(9)),
                     .spaceWidth = static_cast<int>(pick(4)),
                     .tabWidth = 5});
        editorState.wrapType = static_cast<std::uint8_t>(pick(2));
        editorState.hideSpaceSymbols = static_cast<std::uint8_t>(pick(4) != 0);
        std::u16string text;
        for (std::uint32_t k = pick(900); k > 0; --k) {
            const std::uint32_t r = pick(40);
            text += r == 0 ? u"\n" : r < 10 ? pieces[pick(7)] : std::u16string(1, u'a' + pick(26));
        }
        WriteBytes("in.txt", "\xFF\xFE" + Utf16le(text));
        const std::int32_t width = bar + 1 + static_cast<std::int32_t>(pick(150));
        const int ending = static_cast<int>(pick(4)); // how far the passes after the load go
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " width " << width << " ending " << ending);
        // The passes as they come after a load of single rows.
        FileDoc expected("");
        ASSERT_EQ(LoadFileText(&expected.d, Path("in.txt").c_str(), EncodingAuto), ErrNone);
        expected.d.wordWrap = 1;
        std::uint32_t rows = expected.d.displayLineCount;
        if (ending >= 1) rows = RewrapAll(expected.d.displayHead, WidthChange::Narrower, width);
        if (ending == 2)
            rows = RewrapAll(expected.d.displayHead, WidthChange::Narrower, width - bar);
        if (ending == 3)
            rows = RewrapAll(expected.d.displayHead, WidthChange::Narrower, width - bar - 3);

        FileDoc loaded("", true);
        loaded.d.clientWidth = width;
        ASSERT_EQ(LoadFileText(&loaded.d, Path("in.txt").c_str(), EncodingAuto), ErrNone);
        if (ending >= 1) {
            PlanNarrowing(loaded.d.displayHead, width, width - bar);
            loaded.d.displayLineCount =
                RewrapAll(loaded.d.displayHead, WidthChange::Narrower, width);
        }
        if (ending == 2)
            loaded.d.displayLineCount =
                RewrapAll(loaded.d.displayHead, WidthChange::Narrower, width - bar);
        if (ending == 3)
            loaded.d.displayLineCount =
                RewrapAll(loaded.d.displayHead, WidthChange::Narrower, width - bar - 3);
        if (const auto settled = DropWrapPlan(loaded.d.displayHead))
            loaded.d.displayLineCount = *settled;
        ASSERT_EQ(loaded.Layout(), expected.Layout());
        ASSERT_TRUE(loaded.RawRows() == expected.RawRows()) << "hidden blanks differ";
        ASSERT_EQ(loaded.d.displayLineCount, rows);
        ASSERT_EQ(loaded.Lines(), "");
    }
}

TEST_F(FilesTest, ProgressCountsTheBytesRead) {
    static std::vector<std::pair<std::uint32_t, std::int32_t>> calls;
    static std::uint32_t total;
    calls.clear();
    editorState.progressBegin = [](std::uint32_t t) { total = t; };
    editorState.progressStep = [](std::uint32_t a, std::int32_t f) { calls.emplace_back(a, f); };
    const std::string bytes = "\xEF\xBB\xBF" + std::string(600000, 'q');
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_EQ(total, bytes.size());
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, 0);
        sum += calls[i].first;
    }
    EXPECT_EQ(sum, bytes.size() - 3); // the mark is not read as text
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(0u, 1));
    EXPECT_GT(calls.size(), 3u);
}

TEST_F(FilesTest, AFailedLoadLeavesTheDocumentAsItWasAndFreesEverything) {
    ASSERT_EQ(Load("old\r\ntext"), 0);
    const Lines before = Text();
    const std::u16string oldPath = Path("in.txt");
    WriteBytes("new.txt", std::string(9000, 'n') + "\n" + std::string(300000, 'm') + "\nend");
    fs::create_directory(Host("folder"));
    const LineAllocStats stats = GetLineAllocStats();

    auto expectUnchanged = [&] {
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(doc->d.path, oldPath);
        EXPECT_EQ(doc->d.encoding, EncodingAnsi);
        EXPECT_EQ(doc->Lines(), "");
        EXPECT_EQ(GetLineAllocStats().slabUsedBytes, stats.slabUsedBytes);
        EXPECT_EQ(GetLineAllocStats().largeCount, stats.largeCount);
    };
    EXPECT_EQ(LoadFileText(&doc->d, Path("missing.txt").c_str(), 0), ErrOpenFile);
    EXPECT_EQ(LoadFileText(&doc->d, Path("folder").c_str(), 0), ErrOpenFile);
    EXPECT_EQ(LoadFileText(&doc->d, u"/dev/zero", 0), ErrOpenFile);
    ASSERT_EQ(std::system(("mkfifo '" + Host("pipe") + "'").c_str()), 0);
    EXPECT_EQ(LoadFileText(&doc->d, Path("pipe").c_str(), 0), ErrOpenFile); // without a writer
    expectUnchanged();

    // A read error part-way is not taken as the end of the file.
    ce::faults::FailNth(ce::faults::Point::FileRead, 3);
    EXPECT_EQ(LoadFileText(&doc->d, Path("new.txt").c_str(), 0), ErrOpenFile);
    expectUnchanged();

    // Every allocation of a load fails once in turn.
    for (long nth = 1;; ++nth) {
        ce::faults::Reset();
        ce::faults::FailNth(ce::faults::Point::Alloc, nth);
        const int r = LoadFileText(&doc->d, Path("new.txt").c_str(), 0);
        if (r == 0) break;
        SCOPED_TRACE(nth);
        ASSERT_EQ(r, ErrNoMemory);
        expectUnchanged();
    }
    ce::faults::Reset();
    EXPECT_EQ(Text().size(), 3u);
}

TEST_F(FilesTest, SavingWritesLineBreaksBetweenLinesAndTheMarkWhenAsked) {
    struct Case {
        std::string text;
        std::int32_t own; // the Document's encoding
        std::int32_t asked;
        bool bom;
        std::string bytes;
    } cases[] = {
        {"", 0, EncodingAuto, true, ""},
        {"", 0, EncodingUtf8, true, "\xEF\xBB\xBF"},
        {"a\nb", 0, EncodingAuto, true, "a\r\nb"}, // a new Document: ANSI, no mark
        {"a\nb", EncodingUtf16, EncodingAuto, true, "\xFF\xFE" + Utf16le(u"a\r\nb")},
        {"a\nb", EncodingUtf16, EncodingAuto, false, Utf16le(u"a\r\nb")},
        {"a\n", EncodingUtf8, EncodingAuto, false, "a\r\n"},
        {"a", EncodingUtf8, EncodingAnsi, true, "a"},
        {"a", EncodingAnsi, 9, true, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        FileDoc d(c.text);
        d.d.encoding = c.own;
        d.d.modified = 1;
        ASSERT_EQ(SaveFile(&d.d, Path("out.txt").c_str(), c.asked, c.bom), 0);
        EXPECT_EQ(ReadBytes("out.txt"), c.bytes);
        EXPECT_EQ(d.d.encoding, c.asked == EncodingAuto ? c.own : KnownEncoding(c.asked));
        EXPECT_EQ(d.d.modified, 0);
        EXPECT_EQ(d.d.path, Path("out.txt"));
    }
    EXPECT_EQ(SaveFile(&doc->d, nullptr, EncodingAuto, true), ErrNoArgument);
}

TEST_F(FilesTest, HiddenBlanksAreSavedAsBlanksAndStayHidden) {
    FileDoc d("one two\tthree", true);
    d.Cut(0, {3, 7});
    ASSERT_EQ(d.Layout(), "one|~two|^three");
    ASSERT_EQ(SaveFile(&d.d, Path("out.txt").c_str(), EncodingAnsi, false), 0);
    EXPECT_EQ(ReadBytes("out.txt"), "one two\tthree");
    EXPECT_EQ(d.Layout(), "one|~two|^three");
}

// Every encoding on real text: loading and saving gives back the same bytes.
TEST_F(FilesTest, LoadAndSaveGiveBackTheSameBytes) {
    const std::u16string text = u"Привет, world!\r\n\tЁж\0x\r\n"s + std::u16string(70000, u'щ') +
                                u"\U0001F600\r\n\r\nend\r\n";
    std::string ansi;
    for (char16_t c : text) {
        const std::u16string cyr = u"ПриветЁжщ";
        const char* cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2\xA8\xE6\xF9";
        const std::size_t k = cyr.find(c);
        if (c < 0x80)
            ansi += static_cast<char>(c);
        else if (k != std::u16string::npos)
            ansi += cp1251[k];
    }
    EXPECT_EQ(RoundTrip(ansi, EncodingAuto, true), ansi);
    EXPECT_EQ(RoundTrip("\xEF\xBB\xBF" + Utf8(text), EncodingAuto, true),
              "\xEF\xBB\xBF" + Utf8(text));
    EXPECT_EQ(RoundTrip(Utf8(text), EncodingUtf8, false), Utf8(text));
    EXPECT_EQ(RoundTrip("\xFF\xFE" + Utf16le(text), EncodingAuto, true),
              "\xFF\xFE" + Utf16le(text));
    // A line of surrogate pairs longer than the write buffer: no pair is cut between blocks.
    std::u16string pairs;
    for (int i = 0; i < 50001; ++i)
        pairs += u"\U0001F600";
    EXPECT_EQ(RoundTrip(Utf8(u"x" + pairs), EncodingUtf8, false), Utf8(u"x" + pairs));
    EXPECT_EQ(RoundTrip(Utf8(pairs), EncodingUtf8, false), Utf8(pairs));
    // Bytes the code page leaves undefined survive too (0x98 in CP1251).
    EXPECT_EQ(RoundTrip("a\x98\0b"s, EncodingAnsi, true), "a\x98\0b"s);
    // Every byte of the code page, NUL included; UTF-16 with lone surrogates and NULs; bytes
    // that are no UTF-8, which are read as ANSI.
    std::string every;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') every += static_cast<char>(b);
    const std::u16string units{u'a', 0xD800, u'b', 0xDC00, u'\r', u'\n', 0, 0xDFFF, 0xD83D};
    const std::string lone = "\xFF\xFE" + Utf16le(units);
    const std::string broken = "ok \xC3\x28 \xE2\x82 \xF0\x9F\x98 \xC0\xAF \xED\xA0\x80\r\n";
    for (const auto& [bytes, asked] :
         {std::pair{every, EncodingAnsi}, std::pair{lone, EncodingAuto},
          std::pair{broken, EncodingAuto}})
        EXPECT_EQ(RoundTrip(bytes, asked, true), bytes);
}

TEST_F(FilesTest, AMultiByteAnsiCodePageCountsCharactersNotBytes) {
    ce::device::Profile p = TestProfile();
    p.ansiCodePage = 65001;
    Restart(p);
    window = CreateProbe(WS_VISIBLE, {0, 0, 240, 320});
    editorState.window = window;
    UseMono({});
    const std::string bytes = "\xD0\x96\xD0\xB8\xD0\xB2\r\nok";
    ASSERT_EQ(Load(bytes, EncodingAnsi), 0);
    EXPECT_EQ(Text(), (Lines{u"Жив", u"ok"}));
    EXPECT_EQ(doc->d.widestWidth, 3u * 8);
    ASSERT_EQ(SaveFile(&doc->d, Path("out.txt").c_str(), EncodingAuto, true), 0);
    EXPECT_EQ(ReadBytes("out.txt"), bytes);
}

TEST_F(FilesTest, SavingToAnotherPathTakesItOverOnlyOnSuccess) {
    ASSERT_EQ(Load("text"), 0);
    ASSERT_EQ(SaveFile(&doc->d, doc->d.path, EncodingAuto, true), 0); // its own path string
    EXPECT_EQ(doc->d.path, Path("in.txt"));
    doc->d.modified = 1;
    ce::faults::FailFrom(ce::faults::Point::FileOpen, 1);
    EXPECT_EQ(SaveFile(&doc->d, Path("other.txt").c_str(), EncodingUtf16, true), ErrSaveFile);
    EXPECT_EQ(doc->d.path, Path("in.txt"));
    EXPECT_EQ(doc->d.encoding, EncodingAnsi);
    EXPECT_EQ(doc->d.modified, 1);
    ce::faults::Reset();
    ASSERT_EQ(SaveFile(&doc->d, Path("other.txt").c_str(), EncodingUtf16, true), 0);
    EXPECT_EQ(doc->d.path, Path("other.txt"));
    EXPECT_EQ(doc->d.encoding, EncodingUtf16);
    EXPECT_EQ(ReadBytes("other.txt"), "\xFF\xFE" + Utf16le(u"text"));
}

// Saving under faults: the old bytes stay, -3 comes back, the Document stays modified and no
// temporary file is left behind.
TEST_F(FilesTest, AFailedSaveLeavesTheFileOnDiskAsItWas) {
    const std::string old = "the old contents";
    auto reset = [&] {
        ce::faults::Reset();
        fs::permissions(dir, fs::perms::owner_all);
        if (fs::exists(Host("in.txt"))) fs::permissions(Host("in.txt"), fs::perms(0644));
        WriteBytes("in.txt", old);
        ASSERT_EQ(LoadFileText(&doc->d, Path("in.txt").c_str(), 0), ErrNone);
        doc->d.modified = 1;
    };
    auto expectKept = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(ReadBytes("in.txt"), old);
        EXPECT_EQ(doc->d.modified, 1);
        EXPECT_EQ(Names(), std::vector<std::string>{"in.txt"});
    };
    // A big Document, so that it takes several writes.
    FileDoc big(std::string(200000, 'x') + "\n" + std::string(200000, 'y'));
    big.d.modified = 1;
    for (long nth : {1L, 2L, 4L}) {
        reset();
        ce::faults::FailNth(ce::faults::Point::FileWrite, nth);
        EXPECT_EQ(SaveFile(&big.d, Path("in.txt").c_str(), EncodingUtf16, true), ErrSaveFile);
        EXPECT_EQ(big.d.modified, 1);
        EXPECT_EQ(big.d.path, nullptr);
        expectKept("full disk");
    }
    for (long nth = 1; nth <= 2; ++nth) {
        reset();
        ce::faults::FailNth(ce::faults::Point::Alloc, nth); // the path copy, the write buffer
        EXPECT_EQ(SaveFile(&doc->d, Path("in.txt").c_str(), EncodingAuto, true), ErrSaveFile);
        expectKept("no memory");
    }
    reset();
    fs::permissions(Host("in.txt"), fs::perms(0444));
    EXPECT_EQ(SaveFile(&doc->d, nullptr, EncodingAuto, true), ErrSaveFile);
    expectKept("read-only file");

    // No temporary file can be made (no room, no inodes): the file is never written in place.
    reset();
    ce::faults::FailNth(ce::faults::Point::FileOpen, 1);
    EXPECT_EQ(SaveFile(&doc->d, nullptr, EncodingUtf8, true), ErrSaveFile);
    expectKept("no temporary file");
}

// A file with another hard link is rewritten in place: a failure before the first byte is
// written (opening it, reserving the room, memory) leaves it as it was; once the room is
// reserved the whole text goes in, cut to its length.
TEST_F(FilesTest, AFileRewrittenInPlaceIsKeptUntilItsRoomIsReserved) {
    const std::string old = std::string(300000, 'o');
    fs::create_directory(Host("links"));
    WriteBytes("in.txt", old);
    fs::create_hard_link(Host("in.txt"), Host("links/in.txt"));
    FileDoc big(std::string(200000, 'x') + "\n" + std::string(200000, 'y'));
    big.d.path = ce::_wcsdup(Path("in.txt").c_str());
    using ce::faults::Point;
    const struct {
        Point point;
        long nth;
        const char* what;
    } failures[] = {
        {Point::FileOpen, 1, "the file cannot be opened"},
        {Point::FileWrite, 1, "no room for the new text"},
        {Point::Alloc, 1, "no memory for the write buffer"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        ce::faults::Reset();
        big.d.modified = 1;
        ce::faults::FailNth(f.point, f.nth);
        EXPECT_EQ(SaveFile(&big.d, nullptr, EncodingUtf16, true), ErrSaveFile);
        EXPECT_EQ(ReadBytes("in.txt"), old);
        EXPECT_EQ(fs::file_size(Host("in.txt")), old.size());
        EXPECT_EQ(big.d.modified, 1);
        EXPECT_EQ(big.d.path, Path("in.txt"));
    }
    // A write that fails after the reservation is still reported.
    ce::faults::Reset();
    ce::faults::FailNth(Point::FileWrite, 3);
    EXPECT_EQ(SaveFile(&big.d, nullptr, EncodingUtf16, true), ErrSaveFile);
    EXPECT_EQ(big.d.modified, 1);

    ce::faults::Reset();
    EXPECT_EQ(SaveFile(&big.d, nullptr, EncodingAnsi, false), 0);
    const std::string saved = std::string(200000, 'x') + "\r\n" + std::string(200000, 'y');
    EXPECT_EQ(ReadBytes("in.txt"), saved);
    EXPECT_EQ(ReadBytes("links/in.txt"), saved);
    FileDoc small("short");
    small.d.path = ce::_wcsdup(Path("in.txt").c_str());
    EXPECT_EQ(SaveFile(&small.d, nullptr, EncodingAnsi, false), 0);
    EXPECT_EQ(ReadBytes("links/in.txt"), "short");
    EXPECT_EQ(Names(), (std::vector<std::string>{"in.txt", "links"}));
}

TEST_F(FilesTest, SavingThroughASymbolicLinkKeepsTheLink) {
    fs::create_directory(Host("real"));
    WriteBytes("real/file.txt", "old");
    fs::permissions(Host("real/file.txt"), fs::perms(0600));
    fs::create_symlink(Host("real/file.txt"), Host("link.txt"));
    ASSERT_EQ(LoadFileText(&doc->d, Path("link.txt").c_str(), 0), ErrNone);
    ASSERT_EQ(SaveFile(&doc->d, nullptr, EncodingAuto, true), 0);
    ASSERT_EQ(SaveFile(&doc->d, nullptr, EncodingUtf8, false), 0);
    EXPECT_TRUE(fs::is_symlink(Host("link.txt")));
    EXPECT_EQ(ReadBytes("real/file.txt"), "old");
    EXPECT_EQ(fs::status(Host("real/file.txt")).permissions(), fs::perms(0600));
    EXPECT_EQ(doc->d.path, Path("link.txt"));
}

} // namespace
} // namespace wf::test
