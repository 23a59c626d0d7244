// The configuration files: defaults on a first start, what each file's lines become, every
// damaged file falling back to the defaults, and saving only what changed, whole or not at all.
#include "config/config.h"
#include "config/paths.h"
#include "platform/faults.h"
#include "platform/kernel.h"
#include "support/editor_fixture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ce;
namespace fs = std::filesystem;

namespace wf {
namespace {

// Nine lines whose values all differ from the defaults, so a load that fell back to them cannot
// pass for a good one. There is no line feed at the end because a save writes none, and the round
// trip is compared byte for byte.
const char kMainIni[] = "TabSize = 4\nWordWrap = 1\nStatBar = 1\nActiveList = 1\nSmartInput = 1\n"
                        "ProgressBar = 0\nRecentNumber = 20\nCaretPos = 1\nWordWrapType = 1";
// Fifteen lines, this time with a line feed at the end. The first line is 22 characters long
// without its line feed; tests that put in another face name cut the text there with substr(22),
// so a change of the name must keep that number right.
const char kFontIni[] = "FaceName = Courier New\nCharSet = 204\nClipPrecision = 2\n"
                        "Escapement = 0\nHeight = 12\nItalic = 1\nOrientation = 0\n"
                        "OutPrecision = 3\nPitchAndFamily = 49\nQuality = 5\nStrikeOut = 0\n"
                        "Underline = 1\nWeight = 700\nWidth = 0\nLeftIndent = 6\n";

// Compares field by field, so a new field of Settings goes unnoticed until it is added here. The
// two arrays are compared to their full size: TypeStr has nulls between its parts, where a string
// comparison would stop, and text left behind a terminator by an earlier load counts as a
// difference.
bool SameSettings(const Settings& a, const Settings& b) {
    return a.OkButton == b.OkButton && a.WordWrap == b.WordWrap &&
           a.WordWrapType == b.WordWrapType && a.HideSpaceSymbols == b.HideSpaceSymbols &&
           a.StatBar == b.StatBar && a.SmartInput == b.SmartInput &&
           a.ProgressBar == b.ProgressBar && a.CaretPos == b.CaretPos &&
           a.DocMenuPos == b.DocMenuPos && a.QinsertMenuPos == b.QinsertMenuPos &&
           a.DefaultExt == b.DefaultExt &&
           std::memcmp(a.BreakSymbols, b.BreakSymbols, sizeof a.BreakSymbols) == 0 &&
           a.RecentNumber == b.RecentNumber && a.ActiveList == b.ActiveList &&
           a.UpdateRecentPositions == b.UpdateRecentPositions &&
           std::memcmp(a.TypeStr, b.TypeStr, sizeof a.TypeStr) == 0 &&
           a.OpenCoding == b.OpenCoding && a.SaveCoding == b.SaveCoding &&
           a.DetectUtf8 == b.DetectUtf8 && a.KeepLineEnds == b.KeepLineEnds;
}

// Keeps one config and one view for the whole test. Loads follow each other into the same objects,
// so a value that a load fails to reset shows up in the next check. The files are read and written
// directly in the program folder, past the code under test.
class ConfigTest : public test::EditorTest {
protected:
    void TearDown() override {
        // Faults are switched off before the base class cleans up, so its own work does not run
        // into one that a test left armed.
        faults::Reset();
        test::EditorTest::TearDown();
    }

    std::string Folder() const { return CurrentProfile().programDir; }
    static const device::Profile& CurrentProfile() { return device::CurrentProfile(); }
    std::u16string ModulePath() const {
        WCHAR buf[512];
        GetModuleFileNameW(nullptr, buf, 512);
        return buf;
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Folder() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A missing file gives an empty string here; Exists is there to tell the two apart.
    std::string Read(const std::string& name) const {
        std::ifstream in(Folder() + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return fs::exists(Folder() + "/" + name); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(Folder()))
            out.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before a test compares
        // them with a list.
        std::sort(out.begin(), out.end());
        return out;
    }

    bool Load() { return LoadConfiguration(ModulePath().c_str(), 96, config, view); }
    // The editor is passed because the tab size, left indent, colours and caret width are taken
    // from it and not from view. A test that expects loaded values in the files must therefore
    // call HandToEditor before saving.
    bool Save() { return SaveConfiguration(ModulePath().c_str(), editor, 96, config); }
    // What the editor holds after the shell hands it the loaded view settings.
    void HandToEditor() {
        ViewSettings v = view;
        v.font = nullptr;
        // The font is left out of the mask, so the null pointer set above is not taken for a font
        // to apply.
        v.mask = 0x1FF & ~ViewFont;
        Send(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&v));
    }

    // Everything a load sets, with the default values as a fresh ApplyDefaults gives them.
    void ExpectDefaults() const {
        Configuration d{};
        ViewSettings dv{};
        ApplyDefaults(96, d, dv);
        EXPECT_TRUE(SameSettings(config.settings, d.settings));
        // The whole description is compared, including the face name's unused units. "Tahoma"
        // written over "Courier New" without clearing the rest would leave a tail that fails here.
        EXPECT_EQ(std::memcmp(&config.font, &d.font, sizeof d.font), 0);
        // The view is checked against plain numbers, so a wrong default in ApplyDefaults is found
        // too; comparing with dv would only show that the two agree.
        EXPECT_EQ(view.tabSize, 2);
        EXPECT_EQ(view.caretWidth, 2);
        EXPECT_EQ(view.leftIndent, 0);
        EXPECT_EQ(view.selectionColor, 0x00FF3200u);
        EXPECT_EQ(view.backgroundColor, 0x00FFFFFFu);
    }

    Configuration config{};
    ViewSettings view{};
};

// Starts with an empty folder. Load reports false, fills in the defaults and marks both files, but
// the files come into being only at Save, after the editor has been given the view settings it
// will be asked for.
TEST_F(ConfigTest, FirstStartGivesTheDefaultsAndWritesBothFilesAtExit) {
    EXPECT_FALSE(Load());
    EXPECT_EQ(config.dirty, DirtyMainIni | DirtyFontIni);
    const Settings& s = config.settings;
    EXPECT_EQ(std::u16string(config.font.lfFaceName), u"Tahoma");
    // 10 * 96 / 72 is 13.33, rounded to 13. The minus sign asks for a character height rather than
    // a cell height. Saving goes the other way: 13 * 72 / 96 is 9.75, written as 10.
    EXPECT_EQ(config.font.lfHeight, -13); // 10 points at 96 dpi
    EXPECT_EQ(config.font.lfWeight, 300);
    EXPECT_EQ(config.font.lfQuality, 1);
    EXPECT_EQ(config.font.lfPitchAndFamily, 2);
    EXPECT_EQ(view.tabSize, 2);
    EXPECT_EQ(s.WordWrap, 0);
    EXPECT_EQ(s.ProgressBar, 1);
    EXPECT_EQ(s.RecentNumber, 10);
    EXPECT_EQ(s.HideSpaceSymbols, 1);
    EXPECT_EQ(s.DocMenuPos, 3);
    EXPECT_EQ(s.QinsertMenuPos, 2);
    EXPECT_EQ(s.DefaultExt, 3);
    EXPECT_EQ(s.OpenCoding, 150);
    EXPECT_EQ(s.SaveCoding, 154);
    EXPECT_EQ(s.DetectUtf8, 1);
    EXPECT_EQ(s.KeepLineEnds, 0);
    // The length is given because the list has nulls inside; without it the string would end after
    // "text". The 30 units take in both nulls that close the list.
    EXPECT_EQ(std::u16string(s.TypeStr, 30),
              std::u16string(u"text\0*.txt\0ini\0*.ini\0all\0*.*\0\0", 30));
    EXPECT_EQ(s.BreakSymbols[0], 0);
    EXPECT_TRUE(Names().empty()) << "loading writes nothing";

    HandToEditor();
    ASSERT_TRUE(Save());
    EXPECT_EQ(Read("main.ini"), "TabSize = 2\nWordWrap = 0\nStatBar = 0\nActiveList = 0\n"
                                "SmartInput = 0\nProgressBar = 1\nRecentNumber = 10\n"
                                "CaretPos = 0\nWordWrapType = 0");
    EXPECT_EQ(Read("font.ini"), "FaceName = Tahoma\nCharSet = 0\nClipPrecision = 0\n"
                                "Escapement = 0\nHeight = 10\nItalic = 0\nOrientation = 0\n"
                                "OutPrecision = 0\nPitchAndFamily = 2\nQuality = 1\n"
                                "StrikeOut = 0\nUnderline = 0\nWeight = 300\nWidth = 0\n"
                                "LeftIndent = 0\n");
    EXPECT_FALSE(Exists("external.ini")) << "external.ini is never written";
}

TEST_F(ConfigTest, FilesReadBackAsWrittenAndSaveAgainUnchanged) {
    Write("main.ini", kMainIni);
    Write("font.ini", kFontIni);
    config.dirty = 0;
    ASSERT_TRUE(Load());
    EXPECT_EQ(config.dirty, 0u) << "a good load leaves nothing to write";
    const Settings& s = config.settings;
    EXPECT_EQ(view.tabSize, 4);
    EXPECT_EQ(s.WordWrap, 1);
    EXPECT_EQ(s.StatBar, 1);
    EXPECT_EQ(s.ActiveList, 1);
    EXPECT_EQ(s.SmartInput, 1);
    EXPECT_EQ(s.ProgressBar, 0);
    EXPECT_EQ(s.RecentNumber, 20);
    EXPECT_EQ(s.CaretPos, 1);
    EXPECT_EQ(s.WordWrapType, 1);
    const LOGFONTW& f = config.font;
    EXPECT_EQ(std::u16string(f.lfFaceName), u"Courier New");
    EXPECT_EQ(f.lfCharSet, 204);
    EXPECT_EQ(f.lfClipPrecision, 2);
    // 12 * 96 / 72 = 16 exactly, so the height is written back as 12 and font.ini can match to the
    // byte.
    EXPECT_EQ(f.lfHeight, -16); // 12 points at 96 dpi
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(f.lfOutPrecision, 3);
    EXPECT_EQ(f.lfPitchAndFamily, 49);
    EXPECT_EQ(f.lfQuality, 5);
    EXPECT_EQ(f.lfUnderline, 1);
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_EQ(view.leftIndent, 6);

    HandToEditor();
    // Save writes only what is marked, and the good load marked nothing; without this line the
    // comparison below would look at the untouched files.
    config.dirty = DirtyMainIni | DirtyFontIni;
    ASSERT_TRUE(Save());
    EXPECT_EQ(Read("main.ini"), kMainIni);
    EXPECT_EQ(Read("font.ini"), kFontIni);
}

TEST_F(ConfigTest, ValuesAreReadByPositionWithTheDevicesNumberForms) {
    struct Case {
        const char* tabLine;
        std::int32_t tabSize;
    };
    // The prefix chooses the base, so 0x10 is 16 and 010 is 8. Blanks before the number and text
    // after it are passed over, the key's name may even be empty, and a number too large becomes
    // INT_MAX. The view holds the number as read, -3 included; limiting it is left to the editor.
    const Case cases[] = {
        {"TabSize = 0x10\n", 16},
        {"TabSize = 010\n", 8},
        {"Tabulation=\t 7 spaces\n", 7},
        {"  = -3\n", -3},
        {"TabSize = 99999999999\n", INT_MAX},
    };
    for (const Case& c : cases) {
        // The tab line is the first of nine; a is then WordWrap and f, the seventh line,
        // RecentNumber. Its 35 is the largest count accepted, since 36 is among the damaged files
        // of the next test.
        SCOPED_TRACE(c.tabLine);
        // Other key names, CR LF line ends and no final line end: reading is by position.
        Write("main.ini",
              std::string(c.tabLine) +
                  "a = 1\r\nb = 0\r\nc = 0\r\nd = 0\r\ne = 1\r\nf = 35\r\ng = 0\r\nh = 0");
        Write("font.ini", kFontIni);
        ASSERT_TRUE(Load());
        EXPECT_EQ(view.tabSize, c.tabSize);
        EXPECT_EQ(config.settings.WordWrap, 1);
        EXPECT_EQ(config.settings.RecentNumber, 35);
    }
    // A byte takes the low byte of the value.
    Write("main.ini",
          "TabSize = 4\nWordWrap = 257\nb = 0\nc = 0\nd = 0\ne = 1\nf = 1\ng = 0\nh = 0");
    // 257 is 0x101, and its low byte is 1.
    ASSERT_TRUE(Load());
    EXPECT_EQ(config.settings.WordWrap, 1);
}

// One bad line in either file costs the values of both, and those of external.ini as well. Each
// case damages one file and leaves the other good, so the fallback can come only from that damage.
TEST_F(ConfigTest, DamagedFilesGiveTheDefaultsAndMarkBothFiles) {
    const std::string main = kMainIni;
    const std::string font = kFontIni;
    const auto replace = [](std::string s, const std::string& from, const std::string& to) {
        // The text to replace must occur in s: otherwise find returns npos and replace throws. s
        // is a copy, so the cases do not affect each other.
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string main; // "-": no file
        std::string font;
    };
    // RecentNumber is refused on both sides of its range, 1 to 35. The line with 600 blanks is
    // longer than the reader takes at once, so its rest arrives as a further line without '='. The
    // noise is given its length, 6, because it begins with a null.
    const Case cases[] = {
        {"no main.ini", "-", font},
        {"no font.ini", main, "-"},
        {"a line without =", replace(main, "StatBar = 1", "StatBar 1"), font},
        {"an empty value", replace(main, "StatBar = 1", "StatBar = \t"), font},
        {"a value that is no number", replace(main, "StatBar = 1", "StatBar = on"), font},
        {"a missing line", replace(main, "\nWordWrapType = 1", ""), font},
        {"RecentNumber 0", replace(main, "RecentNumber = 20", "RecentNumber = 0"), font},
        {"RecentNumber 36", replace(main, "RecentNumber = 20", "RecentNumber = 36"), font},
        {"a split long line", replace(main, "StatBar = 1", "StatBar = 1" + std::string(600, ' ')),
         font},
        {"font.ini one line short", main, replace(font, "LeftIndent = 6\n", "")},
        {"FaceName without =", main, replace(font, "FaceName = ", "FaceName ")},
        {"a bad font value", main, replace(font, "Weight = 700", "Weight =")},
        {"an empty file", "", font},
        {"binary noise", std::string("\x00\xFF=\x01\n\x00", 6), font},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Folder() + "/main.ini");
        fs::remove(Folder() + "/font.ini");
        if (c.main != "-") Write("main.ini", c.main);
        if (c.font != "-") Write("font.ini", c.font);
        // external.ini's values are dropped with the rest.
        Write("external.ini", "BGColor = 123456\nTypeStr = a%b%\n");
        // Cleared so that the marks checked below come from this load and not from the case
        // before.
        config.dirty = 0;
        EXPECT_FALSE(Load());
        EXPECT_EQ(config.dirty, DirtyMainIni | DirtyFontIni);
        ExpectDefaults();
    }
}

TEST_F(ConfigTest, AFolderOrAReadErrorInPlaceOfAFileCountsAsDamaged) {
    Write("font.ini", kFontIni);
    fs::create_directory(Folder() + "/main.ini");
    EXPECT_FALSE(Load());
    ExpectDefaults();
    fs::remove(Folder() + "/main.ini");

    Write("main.ini", kMainIni);
    // Both files are good at this point, so the defaults can come only from the failing reads. The
    // fault stays armed until TearDown; ExpectDefaults reads no file.
    faults::FailFrom(faults::Point::FileRead, 1);
    EXPECT_FALSE(Load());
    ExpectDefaults();
}

// Each case writes an external.ini of a single line next to two good files, which are needed
// because a damaged one would make the load drop external.ini too. The check is a function as the
// item may lie in the configuration or in the view.
TEST_F(ConfigTest, ExternalIniLinesSetTheirItems) {
    Write("main.ini", kMainIni);
    Write("font.ini", kFontIni);
    struct Case {
        const char* line;
        std::function<bool(const Configuration&, const ViewSettings&)> holds;
    };
    // Colours and menu positions are read as hexadecimal with or without 0x, so "12" is 0x12 and
    // "10" is 16. The codings are limited to 0 to 3 and then added to the first command of their
    // group: 7 becomes 150 + 3 = 153, and -1 becomes 154 + 0.
    const Case cases[] = {
        {"BGColor = ff00", [](auto&, auto& v) { return v.backgroundColor == 0xFF00u; }},
        {"TextColor=0x10", [](auto&, auto& v) { return v.textColor == 0x10u; }},
        {"CaretTextColor = 12", [](auto&, auto& v) { return v.caretLineTextColor == 0x12u; }},
        {"SelectionColor = ABCDEF", [](auto&, auto& v) { return v.selectionColor == 0xABCDEFu; }},
        {"SelectedTextColor = 1", [](auto&, auto& v) { return v.selectedTextColor == 1u; }},
        {"CaretWidth = 0x3", [](auto&, auto& v) { return v.caretWidth == 3; }},
        {" \t OkButton = 2", [](auto& c, auto&) { return c.settings.OkButton == 2; }},
        {"DocMenuPos = 10", [](auto& c, auto&) { return c.settings.DocMenuPos == 16; }},
        {"QinsertMenuPos = 7", [](auto& c, auto&) { return c.settings.QinsertMenuPos == 7; }},
        {"HideSpaceSymbols = 0", [](auto& c, auto&) { return c.settings.HideSpaceSymbols == 0; }},
        {"UpdateRecentPositions = 1",
         [](auto& c, auto&) { return c.settings.UpdateRecentPositions == 1; }},
        {"DefaultExt = 1", [](auto& c, auto&) { return c.settings.DefaultExt == 1; }},
        {"OpenCoding = 7", [](auto& c, auto&) { return c.settings.OpenCoding == 153; }},
        {"OpenCoding = 2", [](auto& c, auto&) { return c.settings.OpenCoding == 152; }},
        {"OpenCoding = -2147483648", [](auto& c, auto&) { return c.settings.OpenCoding == 150; }},
        {"SaveCoding = -1", [](auto& c, auto&) { return c.settings.SaveCoding == 154; }},
        {"SaveCoding = 3", [](auto& c, auto&) { return c.settings.SaveCoding == 157; }},
        {"DetectUtf8 = 0", [](auto& c, auto&) { return c.settings.DetectUtf8 == 0; }},
        {"KeepLineEnds = 1", [](auto& c, auto&) { return c.settings.KeepLineEnds == 1; }},
        // The value of BreakSymbols starts right after the '=', blank included.
        {"BreakSymbols = .,",
         [](auto& c, auto&) { return std::u16string(c.settings.BreakSymbols) == u" .,"; }},
        {"BreakSymbols=\xAB\xBB", // « » in the ANSI code page 1251
         [](auto& c, auto&) { return std::u16string(c.settings.BreakSymbols) == u"«»"; }},
        {"BreakSymbols=", [](auto& c, auto&) { return c.settings.BreakSymbols[0] == 0; }},
        // Carriage returns left over from a line end are no part of a value.
        {"BreakSymbols=.,\r",
         [](auto& c, auto&) { return std::u16string(c.settings.BreakSymbols) == u".,"; }},
        {"TypeStr =  \xD2\xE5\xEA\xF1\xF2\xFB%*.txt%\xC2\xF1\xE5%*.*%",
         [](auto& c, auto&) {
             // Each % has become a null, the blanks before the first name are gone and the bytes
             // were read as code page 1251. The 21 units reach through the null after the last
             // pattern.
             return std::u16string(c.settings.TypeStr, 21) ==
                    std::u16string(u"Тексты\0*.txt\0Все\0*.*\0\0", 21);
         }},
        // A key is known by the start of the line, whatever follows its name.
        {"CaretWidthInPixels = 5", [](auto&, auto& v) { return v.caretWidth == 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Write("external.ini", std::string(c.line) + "\r\n");
        ASSERT_TRUE(Load());
        EXPECT_TRUE(c.holds(config, view));
    }
}

TEST_F(ConfigTest, ExternalIniEdgeCases) {
    Write("main.ini", kMainIni);
    Write("font.ini", kFontIni);
    const std::u16string defaultTypes(u"text\0*.txt\0ini\0*.ini\0all\0*.*\0\0", 30);

    // A malformed known key ends the reading there; unknown lines are skipped; what came
    // before stays.
    Write("external.ini", "; colours\nBGColor = 1\nwhatever = 5\nTextColor = \nCaretWidth = 9\n");
    // A malformed line in external.ini does not make the load fail, unlike one in the other two
    // files. BGColor stands before the bad TextColor and is kept; CaretWidth comes after it and
    // stays at the default 2.
    ASSERT_TRUE(Load());
    EXPECT_EQ(view.backgroundColor, 1u);
    EXPECT_EQ(view.textColor, 0u);
    EXPECT_EQ(view.caretWidth, 2);

    // Filter lists that would not fit with their two terminators leave the default list.
    for (std::size_t n : {std::size_t{254}, std::size_t{255}, std::size_t{600}}) {
        SCOPED_TRACE(n);
        Write("external.ini", "TypeStr = " + std::string(n, 'a') + "\n");
        ASSERT_TRUE(Load());
        if (n <= 254) {
            EXPECT_EQ(std::u16string(config.settings.TypeStr), std::u16string(n, u'a'));
            // Index n is the null that ends the text and n + 1 the one that ends the list; for 254
            // that is 255, the last unit.
            EXPECT_EQ(config.settings.TypeStr[n + 1], 0);
        } else {
            EXPECT_EQ(std::u16string(config.settings.TypeStr, 30), defaultTypes);
        }
    }

    // Break symbols beyond 63 are cut.
    Write("external.ini", "BreakSymbols=" + std::string(100, '-') + "\n");
    ASSERT_TRUE(Load());
    EXPECT_EQ(std::u16string(config.settings.BreakSymbols), std::u16string(63, u'-'));

    // A face name longer than a face can have is cut to what the description holds.
    Write("external.ini", "");
    // substr(22) drops the first line's text but keeps its line feed, so the new name stands in
    // its place and the other fourteen lines stay as they are. Of the 40 letters, 31 fit beside
    // the terminator.
    Write("font.ini", "FaceName = " + std::string(40, 'F') + std::string(kFontIni).substr(22));
    ASSERT_TRUE(Load());
    EXPECT_EQ(std::u16string(config.font.lfFaceName), std::u16string(31, u'F'));
    Write("font.ini", "FaceName = Arial\r\r" + std::string(kFontIni).substr(22));
    ASSERT_TRUE(Load());
    EXPECT_EQ(std::u16string(config.font.lfFaceName), u"Arial");
}

TEST_F(ConfigTest, SavingWritesOnlyTheMarkedFilesWithTheEditorsTabAndIndent) {
    Write("main.ini", "old main");
    Write("font.ini", "old font");
    // Neither old text has a '=', so the load falls back to the defaults and marks both files. The
    // texts serve as markers: a file that still holds one has not been written.
    EXPECT_FALSE(Load());
    HandToEditor();
    // The editor limits what it is given; the file gets what it applied.
    ViewSettings v{};
    // Above the editor's limit: it applies 32, and that is the number the save below writes
    // instead of 40.
    v.tabSize = 40;
    v.mask = ViewTabSize;
    Send(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&v));

    // Takes back the marks left by the failed load. With nothing marked, Save succeeds and touches
    // no file.
    config.dirty = 0;
    ASSERT_TRUE(Save());
    EXPECT_EQ(Read("main.ini"), "old main");
    EXPECT_EQ(Read("font.ini"), "old font");

    config.dirty = DirtyMainIni;
    ASSERT_TRUE(Save());
    EXPECT_EQ(Read("main.ini").substr(0, 13), "TabSize = 32\n");
    EXPECT_EQ(Read("font.ini"), "old font");

    config.dirty = DirtyFontIni;
    Write("main.ini", "old main");
    // 20 * 72 / 96 = 15, and the changed sign keeps the two kinds of height apart in the file.
    config.font.lfHeight = 20; // a cell height in pixels is written as a negative point size
    ASSERT_TRUE(Save());
    EXPECT_EQ(Read("main.ini"), "old main");
    EXPECT_NE(Read("font.ini").find("\nHeight = -15\n"), std::string::npos);
}

// What the settings sheet changed of external.ini's items (colours, caret width, filters, coding
// choices) goes into that file: the lines the reader takes for them get the new values, a
// missing one is added, every other line stays as it was, and the file reads back the same.
TEST_F(ConfigTest, ChangedSheetSettingsAreWrittenIntoExternalIniKeepingItsOtherLines) {
    Write("main.ini", kMainIni);
    Write("font.ini", kFontIni);
    ASSERT_TRUE(Load());
    HandToEditor();
    ViewSettings v{};
    v.textColor = 0x00112233;
    v.backgroundColor = 0x00F0F0F0;
    v.selectionColor = 0x00FF3200;
    v.selectedTextColor = 0x00FFFFFF;
    v.caretLineTextColor = 0x00000080;
    v.caretWidth = 3;
    // The same bits serve twice: here they tell the editor which values to take, and later, as
    // externalChanged, they tell Save which lines of external.ini to write.
    v.mask = ViewTextColor | ViewBackgroundColor | ViewSelectionColor | ViewSelectedTextColor |
             ViewCaretLineTextColor | ViewCaretWidth;
    Send(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&v));
    struct Case {
        const char* what;
        std::string before; // "-": no file
        std::string after;
    };
    // The order in which missing lines are added. Colours are written with six digits, so 0x80
    // becomes 0x000080.
    const std::string added =
        "BGColor = 0xF0F0F0\nTextColor = 0x112233\nCaretTextColor = 0x000080\n"
        "SelectionColor = 0xFF3200\nSelectedTextColor = 0xFFFFFF\n"
        "CaretWidth = 3\n";
    // A replaced line is written anew from its start, so the blanks before TextColor and the
    // remark after BGColor's value go. The four missing lines follow at the end with the file's CR
    // LF. Where the last line has no line feed, one is added first so that the new text does not
    // run on from it.
    const Case cases[] = {
        {"no file", "-", added},
        {"other lines kept, known lines replaced where they stand",
         "# my colours\r\n  TextColor=0\r\nOkButton = 2\r\nBGColor = 0x000000 ; dark\r\n"
         "TypeStr = text%*.txt%\r\n",
         "# my colours\r\nTextColor = 0x112233\r\nOkButton = 2\r\nBGColor = 0xF0F0F0\r\n"
         "TypeStr = text%*.txt%\r\nCaretTextColor = 0x000080\r\nSelectionColor = 0xFF3200\r\n"
         "SelectedTextColor = 0xFFFFFF\r\nCaretWidth = 3\r\n"},
        {"a last line without a line feed", "OkButton = 1", "OkButton = 1\n" + added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Folder() + "/external.ini");
        if (c.before != "-") Write("external.ini", c.before);
        config.dirty = DirtyExternalIni;
        config.externalChanged = v.mask;
        Write("main.ini", "old main");
        ASSERT_TRUE(Save());
        EXPECT_EQ(Read("external.ini"), c.after);
        EXPECT_EQ(Read("main.ini"), "old main"); // only the marked file
        // A good main.ini must be back before the load, or it would give the defaults and
        // external.ini would not count.
        Write("main.ini", kMainIni);
        ASSERT_TRUE(Load());
        EXPECT_EQ(view.textColor, 0x00112233u);
        EXPECT_EQ(view.backgroundColor, 0x00F0F0F0u);
        EXPECT_EQ(view.caretLineTextColor, 0x00000080u);
        EXPECT_EQ(view.caretWidth, 3);
    }

    // Only the lines of what was changed: a colour set by hand and not changed stays as it was.
    Write("external.ini", "BGColor = 0x000000\n");
    config.dirty = DirtyExternalIni;
    config.externalChanged = ViewTextColor;
    ASSERT_TRUE(Save());
    EXPECT_EQ(Read("external.ini"), "BGColor = 0x000000\nTextColor = 0x112233\n");

    // The file-dialog filters and the coding choices, read back the same.
    Write("external.ini", "TypeStr = text%*.txt%\nOpenCoding = 0\n");
    const char16_t filters[] = u"code\0*.c\0all\0*.*\0";
    // The copy takes in the null that the literal adds at its end; together with the one written
    // out it closes the list.
    std::copy(std::begin(filters), std::end(filters), config.settings.TypeStr);
    config.settings.OpenCoding = IDM_OPEN_AUTO + 2;
    config.settings.SaveCoding = IDM_SAVE_DEFAULT + 3;
    config.dirty = DirtyExternalIni;
    config.externalChanged = ExternalTypeStr | ExternalOpenCoding | ExternalSaveCoding;
    ASSERT_TRUE(Save());
    // The codings are written as the distance from the first command of their group, 2 and 3, not
    // as the command itself. OpenCoding had a line and is replaced there; SaveCoding had none and
    // is added.
    EXPECT_EQ(Read("external.ini"),
              "TypeStr = code%*.c%all%*.*%\nOpenCoding = 2\nSaveCoding = 3\n");
    // The values just saved are wiped, so the checks after the load can be met only by what was
    // read from the file.
    config.settings.OpenCoding = 0;
    config.settings.TypeStr[0] = 0;
    Write("main.ini", kMainIni);
    ASSERT_TRUE(Load());
    EXPECT_EQ(config.settings.OpenCoding, IDM_OPEN_AUTO + 2);
    EXPECT_EQ(config.settings.SaveCoding, IDM_SAVE_DEFAULT + 3);
    EXPECT_EQ(std::u16string(config.settings.TypeStr, std::size(filters)),
              std::u16string(filters, std::size(filters)));

    // A file that cannot be read is not replaced, and the save fails.
    fs::remove(Folder() + "/external.ini");
    fs::create_directory(Folder() + "/external.ini");
    config.dirty = DirtyExternalIni;
    EXPECT_FALSE(Save());
    EXPECT_TRUE(fs::is_directory(Folder() + "/external.ini"));
    fs::remove(Folder() + "/external.ini");
}

// What the sheet changed reads back at the next start whatever external.ini holds: the reader
// takes a line longer than its limit in parts and stops at the first known key whose value it
// cannot read, so the changed lines go where it takes them and before where it stops.
TEST_F(ConfigTest, ChangedSheetSettingsReadBackWhereverTheReaderSplitsOrStops) {
    Write("main.ini", kMainIni);
    Write("font.ini", kFontIni);
    ASSERT_TRUE(Load());
    HandToEditor();
    ViewSettings v{};
    v.textColor = 0x00112233;
    v.caretWidth = 3;
    v.mask = ViewTextColor | ViewCaretWidth;
    Send(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&v));
    // A filter list filling all of its units.
    const std::u16string filters = std::u16string(120, u'n') + u'\0' + u"*.t" + u'\0' +
                                   std::u16string(125, u'm') + u'\0' + u"*.m" + u'\0' + u'\0';
    ASSERT_EQ(filters.size(), std::size_t{TypeStrSize});
    const std::string filtersLine =
        "TypeStr = " + std::string(120, 'n') + "%*.t%" + std::string(125, 'm') + "%*.m%";

    const std::string text = "TextColor = 0x112233", width = "CaretWidth = 3",
                      open = "OpenCoding = 2";
    // The lines that the cases below lack, in the order in which Save adds them; end is the line
    // end of the file concerned.
    auto lines = [&](const std::string& end) {
        return width + end + filtersLine + end + open + end;
    };
    // '#' and 510 letters are 511 characters. Whatever follows on the same line begins a new part,
    // and the reader treats that part as a line of its own.
    const std::string longComment = "#" + std::string(510, 'x'); // one whole part for the reader
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    // New lines go before the first malformed known key, as nothing behind it is read; a TextColor
    // line further down is updated as well. After longComment they can follow without a line feed,
    // since the reader splits there anyway. In the fourth case 13 + 498 = 511 characters form the
    // first part. Its replacement is shorter, so it gets a line feed, which keeps the BGColor tail
    // a line of its own.
    const Case cases[] = {
        {"a malformed known key before the changed key's line", "OkButton = x\nTextColor = 0\n",
         text + "\n" + lines("\n") + "OkButton = x\n" + text + "\n"},
        {"no line for the keys, and a malformed line", "; mine\nDefaultExt = d\nBGColor = 5",
         "; mine\n" + text + "\n" + lines("\n") + "DefaultExt = d\nBGColor = 5"},
        {"the tail of an over-long line is a malformed known key",
         longComment + "DocMenuPos = none\nTextColor = 1\n",
         longComment + text + "\n" + lines("\n") + "DocMenuPos = none\n" + text + "\n"},
        {"the tail of an over-long line is another key, kept",
         "TextColor = 1" + std::string(498, ' ') + "BGColor = 0x000001\n",
         text + "\n" + "BGColor = 0x000001\n" + lines("\n")},
        {"CR LF, split at the limit, and a malformed line",
         "#" + std::string(509, 'y') + "\r\nTextColor = 1\r\nKeepLineEnds = no\r\n",
         "#" + std::string(509, 'y') + "\r\n" + text + "\r\n" + lines("\r\n") +
             "KeepLineEnds = no\r\n"},
        {"the key twice, once in the tail of an over-long line",
         "TextColor = 1\n" + longComment + "TextColor = 5\n",
         text + "\n" + longComment + text + "\n" + lines("\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("external.ini", c.before);
        // Filters and coding are set again for each round because the load at its end overwrites
        // them. The text colour and the caret width need no such step: they come from the editor,
        // which keeps what it was sent above.
        std::copy(filters.begin(), filters.end(), config.settings.TypeStr);
        config.settings.OpenCoding = IDM_OPEN_AUTO + 2;
        config.dirty = DirtyExternalIni;
        config.externalChanged =
            ViewTextColor | ViewCaretWidth | ExternalTypeStr | ExternalOpenCoding;
        ASSERT_TRUE(Save());
        EXPECT_EQ(Read("external.ini"), c.after);
        ASSERT_TRUE(Load());
        EXPECT_EQ(view.textColor, 0x00112233u);
        EXPECT_EQ(view.caretWidth, 3);
        EXPECT_EQ(config.settings.OpenCoding, IDM_OPEN_AUTO + 2);
        EXPECT_EQ(std::u16string(config.settings.TypeStr, TypeStrSize), filters);
    }
}

TEST_F(ConfigTest, AFailedSaveLeavesTheOldFilesWhole) {
    Write("main.ini", kMainIni);
    Write("font.ini", kFontIni);
    ASSERT_TRUE(Load());
    HandToEditor();
    config.dirty = DirtyMainIni | DirtyFontIni;
    // Differs from the 1 in kMainIni, so a newly written main.ini can be told from the old one.
    config.settings.WordWrap = 0;

    // A face name that fills the description without a terminator: nothing is written.
    Configuration unnamed = config;
    // No fault is armed yet, so the refusal can come only from the face name that has no end.
    std::fill(std::begin(unnamed.font.lfFaceName), std::end(unnamed.font.lfFaceName), u'x');
    EXPECT_FALSE(SaveConfiguration(ModulePath().c_str(), editor, 96, unnamed));

    struct Case {
        const char* what;
        faults::Point point;
        long nth;
        bool from;
    };
    // With FileWrite failing from the second write on, main.ini may already be replaced when
    // font.ini fails. That is allowed, since a save keeps each file whole but does not bind the
    // two together. The last case fails a single allocation, the first one.
    const Case cases[] = {
        {"no file can be made", faults::Point::FileOpen, 1, true},
        {"the disk fills on main.ini", faults::Point::FileWrite, 1, true},
        {"the disk fills on font.ini", faults::Point::FileWrite, 2, true},
        {"no memory for a path", faults::Point::Alloc, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        faults::Reset();
        if (c.from)
            faults::FailFrom(c.point, c.nth);
        else
            faults::FailNth(c.point, c.nth);
        EXPECT_FALSE(Save());
        faults::Reset();
        EXPECT_EQ(Read("font.ini"), kFontIni);
        EXPECT_EQ(Names(), (std::vector<std::string>{"font.ini", "main.ini"}))
            << "no temporary file stays";
        const std::string main = Read("main.ini");
        // Both outcomes have to pass in any round: the files are not put back between cases, so a
        // main.ini renewed in one is still there in the next.
        EXPECT_TRUE(main == kMainIni || main.find("WordWrap = 0\n") != std::string::npos)
            << "main.ini is the old file or the whole new one: " << main;
    }

    // Without an editor to ask for the tab size nothing is written.
    EXPECT_FALSE(SaveConfiguration(ModulePath().c_str(), nullptr, 96, config));
}

TEST_F(ConfigTest, ProgramFilePathsCutAtTheLastSeparatorOfEitherKind) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* programFile;
    };
    // Whichever kind of separator comes last decides, so "C:\a/b\c.txt" is cut at the second
    // backslash and the slash before it stays. Without a separator the whole path is the name and
    // the program file gets no folder. With one at the very end the name is empty.
    const Case cases[] = {
        {u"/home/u/.config/wrenfold/wrenfold.exe", u"wrenfold.exe",
         u"/home/u/.config/wrenfold/main.ini"},
        {u"\\Program Files\\Wrenfold\\wrenfold.exe", u"wrenfold.exe",
         u"\\Program Files\\Wrenfold\\main.ini"},
        {u"C:\\a/b\\c.txt", u"c.txt", u"C:\\a/b\\main.ini"},
        {u"plain.txt", u"plain.txt", u"main.ini"},
        {u"/folder/", u"", u"/folder/main.ini"},
        {u"", u"", u"main.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(FileNamePart(c.path)), c.name);
        WCHAR* p = ProgramFilePath(c.path, u"main.ini");
        // Stops here on null, because building a string from a null pointer is undefined. The
        // caller owns the returned path and frees it with LocalFree.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::u16string(p), c.programFile);
        LocalFree(p);
    }
    EXPECT_EQ(ProgramFilePath(nullptr, u"main.ini"), nullptr);
}

} // namespace
} // namespace wf
