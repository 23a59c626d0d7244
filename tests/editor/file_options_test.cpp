// The editor's file options (EDM_SET_FILE_OPTIONS): UTF-8 without a mark recognised by its
// bytes and saved again without one, and bare LF line ends kept on saving.
#include "editor/editor_api.h"
#include "support/editor_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// The same word in two encodings: twelve bytes as UTF-8, two for each letter, and six as CP1251,
// one for each letter. The CP1251 form cannot pass for UTF-8, since \xCF starts a two-byte
// sequence and the \xF0 after it is no continuation byte.
const std::string kPrivetUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // Привет
const std::string kPrivet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";                         // Привет

// Drives the editor by messages alone: a test writes raw bytes to disk, opens them, looks at the
// Document or saves it, and compares the bytes on disk again. The files go through plain streams,
// so the expected bytes do not depend on the editor's own file code.
class FileOptionsTest : public EditorTest {
protected:
    std::u16string Path(const std::string& name) const {
        return fs::path(dir + "/" + name).u16string();
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the editor opens it.
        std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string ReadBytes(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, so a save that wrote nothing
        // fails the comparison with the expected bytes.
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Each call gives the full set of bits: Options(0) turns detection off again.
    void Options(WPARAM bits) { ASSERT_EQ(Send(EDM_SET_FILE_OPTIONS, bits), 0); }
    LRESULT Open(const std::string& name, std::int32_t encoding = EncodingAuto) {
        Send(EDM_CLOSE_DOCUMENT); // into a fresh untitled Document
        // A named string keeps the characters behind c_str() alive until the Send is over.
        const std::u16string path = Path(name);
        FileRequest r{path.c_str(), encoding};
        return Send(EDM_OPEN_FILE, reinterpret_cast<WPARAM>(&r));
    }
    LRESULT Save(const std::string& name, std::int32_t encoding = EncodingAuto) {
        const std::u16string path = Path(name);
        FileRequest r{path.c_str(), encoding};
        // The current Document is asked for at each save, because Open replaces it.
        return Send(EDM_SAVE_FILE, reinterpret_cast<WPARAM>(&r), Send(EDM_GET_CURRENT_DOCUMENT));
    }
    std::int32_t Encoding() {
        DocumentInfo info{};
        info.mask = InfoEncoding;
        Send(EDM_GET_DOCUMENT_INFO, reinterpret_cast<WPARAM>(&info),
             Send(EDM_GET_CURRENT_DOCUMENT));
        return info.encoding;
    }

    std::string dir = TempDir();
};

TEST_F(FileOptionsTest, ValidUtf8WithAMultiByteSequenceOpensAsUtf8) {
    // Set once for all cases; the option outlives the EDM_CLOSE_DOCUMENT that Open sends.
    Options(FileDetectUtf8);
    const std::string big(300000, 'x'); // more than the largest chunk before the decision
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t encoding;
        std::u16string text;
    };
    // UTF-8 needs at least one multi-byte sequence and no invalid one in the whole file. A late
    // error also undoes what was decoded before it: \xD0\x9F, valid as the first letter, must come
    // out as the two CP1251 letters U+0420 U+045F once a later line is invalid. Text() joins lines
    // with CR LF, whatever the file had.
    const Case cases[] = {
        {"Russian UTF-8", kPrivetUtf8 + "\n" + kPrivetUtf8, EncodingUtf8, u"Привет\r\nПривет"},
        {"ASCII stays ANSI", "abc\r\ndef", EncodingAnsi, u"abc\r\ndef"},
        {"the ANSI code page", kPrivet1251 + "\n", EncodingAnsi, u"Привет\r\n"},
        {"ASCII, then a line that is not UTF-8", "abc\n" + kPrivet1251, EncodingAnsi,
         u"abc\r\nПривет"},
        {"UTF-8 up to a line that is not: read again as ANSI", kPrivetUtf8 + "\n" + kPrivet1251,
         EncodingAnsi,
         u"\u0420\u045F\u0421\u0402\u0420\u0451\u0420\u0406\u0420\u00B5\u0421\u201A"
         u"\r\nПривет"},
        {"far beyond the first chunks", "\xC2\xA9" + big + "\n\xFF", EncodingAnsi,
         u"\u0412\u00A9" + std::u16string(300000, u'x') + u"\r\n\u044F"},
        {"valid far beyond the first chunks", big + "\n\xC2\xA9", EncodingUtf8,
         std::u16string(300000, u'x') + u"\r\n\u00A9"},
        {"four-byte sequences", "\xF0\x9F\x98\x80", EncodingUtf8, u"\U0001F600"},
        {"an overlong form", "\xC0\xAF", EncodingAnsi, u"\u0410\u0407"},
        {"an encoded surrogate", "\xED\xA0\x80", EncodingAnsi, u"\u043D\u00A0\u0402"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", EncodingAnsi, u"\u0444\u0452\u0402\u0402"},
        {"a sequence cut by the end of the file", "ab\xD0", EncodingAnsi, u"ab\u0420"},
        {"a sequence cut by a line feed", "\xD0\n\x9F", EncodingAnsi, u"\u0420\r\n\u045F"},
        // Marks and UTF-16 are decided as before.
        {"a UTF-8 mark", "\xEF\xBB\xBF" + kPrivetUtf8, EncodingUtf8, u"Привет"},
        {"UTF-16", std::string("a\0b\0c\0", 6), EncodingUtf16, u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("in.txt", c.bytes);
        ASSERT_EQ(Open("in.txt"), 0);
        EXPECT_EQ(Encoding(), c.encoding);
        // Compared inside EXPECT_TRUE so that a failure prints only the size, not 300000
        // characters.
        EXPECT_TRUE(Text() == c.text) << Text().size() << " units";
        EXPECT_EQ(Check(), "");
    }
}

// The same bytes are opened with the option off, with it on but ANSI asked for, and with it off
// again. Each must give ANSI.
TEST_F(FileOptionsTest, DetectionOnlyWhenAskedAndOnlyForAutomaticOpening) {
    WriteBytes("in.txt", kPrivetUtf8);
    ASSERT_EQ(Open("in.txt"), 0);
    EXPECT_EQ(Encoding(), EncodingAnsi) << "the editor's default is the device's rule";
    Options(FileDetectUtf8);
    ASSERT_EQ(Open("in.txt", EncodingAnsi), 0);
    EXPECT_EQ(Encoding(), EncodingAnsi);
    Options(0);
    ASSERT_EQ(Open("in.txt"), 0);
    EXPECT_EQ(Encoding(), EncodingAnsi);
}

TEST_F(FileOptionsTest, UnmarkedUtf8IsSavedAgainWithoutAMarkUnlessAnEncodingIsChosen) {
    Options(FileDetectUtf8);
    // With marks switched on, a missing mark can only come from how the file was opened, not from
    // the setting.
    Send(EDM_SET_SAVE_BOM, 1);
    const std::string bytes = kPrivetUtf8 + "\r\nok";
    WriteBytes("in.txt", bytes);
    ASSERT_EQ(Open("in.txt"), 0);
    ASSERT_EQ(Save("in.txt"), 0);
    EXPECT_EQ(ReadBytes("in.txt"), bytes);
    ASSERT_EQ(Save("copy.txt"), 0) << "saving under another name in its own encoding";
    EXPECT_EQ(ReadBytes("copy.txt"), bytes);

    // Chosen explicitly, the mark follows the setting, also for later saves.
    ASSERT_EQ(Save("in.txt", EncodingUtf8), 0);
    EXPECT_EQ(ReadBytes("in.txt"), "\xEF\xBB\xBF" + bytes);
    // No encoding is given here, yet the mark stays: the explicit choice before it replaced the
    // unmarked state.
    ASSERT_EQ(Save("in.txt"), 0);
    EXPECT_EQ(ReadBytes("in.txt"), "\xEF\xBB\xBF" + bytes);

    // A file that had its mark keeps following the setting.
    WriteBytes("marked.txt", "\xEF\xBB\xBF" + bytes);
    ASSERT_EQ(Open("marked.txt"), 0);
    // Switched off between opening and saving, so the mark the file came with must go.
    Send(EDM_SET_SAVE_BOM, 0);
    ASSERT_EQ(Save("marked.txt"), 0);
    EXPECT_EQ(ReadBytes("marked.txt"), bytes);
}

TEST_F(FileOptionsTest, BareLineFeedsAreKeptOnlyWhenAskedAndWhenEveryLineHadOne) {
    struct Case {
        const char* what;
        WPARAM options;
        std::string in;
        std::string out;
    };
    // The kind of line end belongs to the whole Document: a single CR LF among bare feeds turns
    // them all into CR LF. The UTF-16 strings need their length of 8, two bytes of mark and three
    // units, because they contain zero bytes; their literal is split because the letter a would
    // otherwise be read as part of the \xFE escape.
    const Case cases[] = {
        {"kept", FileKeepLineEnds, "a\nb\n", "a\nb\n"},
        {"kept without a final line feed", FileKeepLineEnds, "a\n\nb", "a\n\nb"},
        {"mixed ends become CR LF", FileKeepLineEnds, "a\nb\r\nc", "a\r\nb\r\nc"},
        {"no line end at all", FileKeepLineEnds, "a", "a"},
        {"CR CR LF is no bare feed", FileKeepLineEnds, "a\r\r\nb\n", "a\r\nb\r\n"},
        {"the device's CR LF by default", 0, "a\nb\n", "a\r\nb\r\n"},
        {"UTF-16", FileKeepLineEnds,
         std::string("\xFF\xFE"
                     "a\0\n\0b\0",
                     8),
         std::string("\xFF\xFE"
                     "a\0\n\0b\0",
                     8)},
        {"with UTF-8 detection", FileKeepLineEnds | FileDetectUtf8, kPrivetUtf8 + "\n",
         kPrivetUtf8 + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, so that the one with 0 does not inherit the bits of the case
        // before it.
        Options(c.options);
        WriteBytes("in.txt", c.in);
        ASSERT_EQ(Open("in.txt"), 0);
        ASSERT_EQ(Save("in.txt"), 0);
        EXPECT_EQ(ReadBytes("in.txt"), c.out);
    }

    // Lines the user adds end as the file's do; a new Document has CR LF.
    Options(FileKeepLineEnds);
    WriteBytes("in.txt", "a\nb");
    ASSERT_EQ(Open("in.txt"), 0);
    // The caret is at the start after opening: End moves it behind the a, Return breaks the line
    // there, and c lands on a line of its own before b.
    Key(ce::VK_END);
    Key(ce::VK_RETURN);
    Type(u"c");
    ASSERT_EQ(Save("in.txt"), 0);
    EXPECT_EQ(ReadBytes("in.txt"), "a\nc\nb");
    // FileKeepLineEnds is still set, so the CR LF below comes from the new Document and not from
    // the option being off.
    Send(EDM_CLOSE_DOCUMENT);
    Type(u"x");
    Key(ce::VK_RETURN);
    Type(u"y");
    ASSERT_EQ(Save("new.txt"), 0);
    EXPECT_EQ(ReadBytes("new.txt"), "x\r\ny");
}

} // namespace
} // namespace wf::test
