// File streams of the wide runtime: UTF-16LE line reading across buffer boundaries and at the
// size limit, text and binary modes, write faults, open errors, and the recent-files round trip.
#include "platform/faults.h"
#include "platform/win.h"
#include "support/device_fixture.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace ce;

namespace {

struct SysWcrtStream : ::testing::Test {
    std::string dir = wf::test::TempDir();
    void TearDown() override { faults::Reset(); }

    std::u16string Path(const std::string& name) const {
        return std::filesystem::path(dir + "/" + name).u16string();
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string Utf16le(const std::u16string& s) {
        std::string out;
        for (char16_t c : s) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return out;
    }
    // Every piece fgetws returns with a buffer of n units.
    std::vector<std::u16string> Lines(const std::string& name, const char16_t* mode, int n) {
        std::vector<std::u16string> out;
        FILE* f = _wfopen(Path(name).c_str(), mode);
        EXPECT_NE(f, nullptr);
        if (!f) return out;
        std::vector<WCHAR> buf(static_cast<std::size_t>(n));
        while (fgetws(buf.data(), n, f))
            out.emplace_back(buf.data());
        EXPECT_TRUE(feof(f));
        EXPECT_FALSE(ferror(f));
        fclose(f);
        return out;
    }
};

TEST_F(SysWcrtStream, LinesAcrossBufferBoundariesAndAtTheSizeLimit) {
    // Lines of random length (some longer than the limit) make a file several times the
    // stream's read-ahead, so lines and units cross every kind of boundary.
    std::mt19937 rng(3);
    std::vector<std::u16string> lines;
    std::u16string all;
    for (int i = 0; all.size() < 300'000; ++i) {
        std::u16string line;
        const std::size_t len = i % 7 == 0 ? 1500 + rng() % 600 : rng() % 530;
        for (std::size_t k = 0; k < len; ++k)
            line += static_cast<char16_t>(k % 5 == 0 ? u'Ж' : u'a' + (k + i) % 26);
        line += u'\n';
        lines.push_back(line);
        all += line;
    }
    all += u"last line without a line feed";
    WriteBytes("big.txt", Utf16le(all) + "\x41"); // and half a unit at the end
    lines.push_back(u"last line without a line feed");

    // Expected pieces with a 512-unit buffer: 511 units at most, a line feed ends a piece.
    std::vector<std::u16string> expected;
    for (const std::u16string& line : lines)
        for (std::size_t at = 0; at < line.size(); at += 511)
            expected.push_back(line.substr(at, 511));
    EXPECT_EQ(Lines("big.txt", u"rb", 512), expected);

    // At the limit exactly: 511 units and the line feed come in two pieces, 510 in one.
    WriteBytes("edge.txt",
               Utf16le(std::u16string(511, u'x') + u"\n" + std::u16string(510, u'y') + u"\n"));
    const auto edge = Lines("edge.txt", u"rb", 512);
    ASSERT_EQ(edge.size(), 3u);
    EXPECT_EQ(edge[0], std::u16string(511, u'x'));
    EXPECT_EQ(edge[1], u"\n");
    EXPECT_EQ(edge[2], std::u16string(510, u'y') + u"\n");
    // Room for the terminator only: an empty string, nothing consumed.
    FILE* f = _wfopen(Path("edge.txt").c_str(), u"rb");
    ASSERT_NE(f, nullptr);
    WCHAR one[1] = {u'?'};
    EXPECT_EQ(fgetws(one, 1, f), one);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(ftell(f), 0);
    fclose(f);
}

TEST_F(SysWcrtStream, TextModeReadsCrLfAsLf) {
    const std::u16string content = u"a\r\nb\rc\r\r\n\r";
    WriteBytes("crlf.txt", Utf16le(content));
    EXPECT_EQ(Lines("crlf.txt", u"rb", 64),
              (std::vector<std::u16string>{u"a\r\n", u"b\rc\r\r\n", u"\r"}));
    EXPECT_EQ(Lines("crlf.txt", u"rt", 64),
              (std::vector<std::u16string>{u"a\n", u"b\rc\r\n", u"\r"}));
    // A unit whose bytes look like CR LF to a byte-level reader stays intact.
    WriteBytes("units.txt", Utf16le(u"\u0D0D\n"));
    EXPECT_EQ(Lines("units.txt", u"r", 64), (std::vector<std::u16string>{u"\u0D0D\n"}));

    // Narrow reading in text mode, with a CR LF split by the read-ahead's end (64 KiB).
    std::string narrow(65535, 'z');
    narrow += "\r\nTabSize = 2\r\nWordWrap = 0";
    WriteBytes("main.ini", narrow);
    FILE* f = _wfopen(Path("main.ini").c_str(), u"r");
    ASSERT_NE(f, nullptr);
    std::vector<char> buf(70000);
    ASSERT_NE(fgets(buf.data(), 70000, f), nullptr);
    EXPECT_EQ(std::string(buf.data()), std::string(65535, 'z') + "\n");
    ASSERT_NE(fgets(buf.data(), 512, f), nullptr);
    EXPECT_STREQ(buf.data(), "TabSize = 2\n");
    const long here = ftell(f); // positions count the bytes in the file
    EXPECT_EQ(here, 65535 + 2 + 13);
    ASSERT_NE(fgets(buf.data(), 512, f), nullptr);
    EXPECT_STREQ(buf.data(), "WordWrap = 0");
    EXPECT_EQ(fgets(buf.data(), 512, f), nullptr);
    EXPECT_EQ(fseek(f, here, SEEK_SET), 0);
    ASSERT_NE(fgets(buf.data(), 512, f), nullptr);
    EXPECT_STREQ(buf.data(), "WordWrap = 0");
    fclose(f);

    // Text-mode writing writes what it is given.
    f = _wfopen(Path("out.ini").c_str(), u"w");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(fprintf(f, "TabSize = %li\n", 4L), 0);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(ReadBytes("out.ini"), "TabSize = 4\n");
}

TEST_F(SysWcrtStream, RecentFilesRoundTrip) {
    FILE* f = _wfopen(Path("recent.rct").c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fwprintf(f, u"%i %i %i %i\n", 104, 1, 1, 0), 10);
    EXPECT_GE(fwprintf(f, u"%s\n", u"/home/u/Документы/a.txt"), 0);
    EXPECT_GE(
        fwprintf(f, u"%s%c%c%c %i %i %i %i\n", u"/tmp/a b.txt", u'1', u'0', u'2', 0, 12, 5, 40), 0);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(ReadBytes("recent.rct").substr(0, 6), std::string("1\0"
                                                                "0\0"
                                                                "4\0",
                                                                6));

    f = _wfopen(Path("recent.rct").c_str(), u"rb");
    ASSERT_NE(f, nullptr);
    WCHAR line[512];
    ASSERT_NE(fgetws(line, 512, f), nullptr);
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstol(line, &end, 10), 104);
    EXPECT_EQ(wcstol(end, &end, 10), 1);
    ASSERT_NE(fgetws(line, 512, f), nullptr);
    EXPECT_EQ(std::u16string(line), u"/home/u/Документы/a.txt\n");
    int a, b, c, d;
    WCHAR path[64];
    EXPECT_EQ(fwscanf(f, u"%s", path), 1);
    EXPECT_EQ(std::u16string(path), u"/tmp/a");
    EXPECT_EQ(fwscanf(f, u"%s %i %i %i %i", path, &a, &b, &c, &d), 5);
    EXPECT_EQ(std::u16string(path), u"b.txt102");
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{0, 12, 5, 40}));
    ASSERT_NE(fgetws(line, 512, f), nullptr); // what scanning left: the line feed
    EXPECT_EQ(std::u16string(line), u"\n");
    EXPECT_EQ(fgetws(line, 512, f), nullptr);
    fclose(f);
}

TEST_F(SysWcrtStream, WriteFaultsFailLikeAFullDisk) {
    FILE* f = _wfopen(Path("full.txt").c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    faults::FailNth(faults::Point::FileWrite, 2);
    const long before = faults::Calls(faults::Point::FileWrite);
    EXPECT_EQ(fputws(u"one\n", f), 0);
    EXPECT_EQ(faults::Calls(faults::Point::FileWrite), before + 1); // one call, one write
    EXPECT_LT(fwprintf(f, u"%s\n", u"two"), 0);
    EXPECT_TRUE(ferror(f));
    EXPECT_EQ(errno, ENOSPC);
    clearerr(f);
    const char bytes[] = "abc";
    EXPECT_EQ(fwrite(bytes, 1, 3, f), 3u);
    faults::FailFrom(faults::Point::FileWrite, 1);
    EXPECT_EQ(fwrite(bytes, 1, 3, f), 0u);
    EXPECT_EQ(fputs("x", f), EOF);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(ReadBytes("full.txt"), Utf16le(u"one\n") + "abc");

    faults::FailNth(faults::Point::FileOpen, 1);
    EXPECT_EQ(_wfopen(Path("x.txt").c_str(), u"wb"), nullptr);
    f = _wfopen(Path("x.txt").c_str(), u"wb");
    EXPECT_NE(f, nullptr);
    fclose(f);
}

TEST_F(SysWcrtStream, OpenModesAndErrors) {
    SetLastError(0);
    EXPECT_EQ(_wfopen(Path("missing.txt").c_str(), u"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_wfopen(Path("x").c_str(), u"q"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_wfopen(Path("").c_str(), u"r"), nullptr); // a directory
    const char16_t lone[] = {u'/', 0xD800, 0};
    EXPECT_EQ(_wfopen(lone, u"w"), nullptr);

    // A UTF-16 name becomes the host's UTF-8 name; "a" appends, "r+" reads and writes.
    FILE* f = _wfopen(Path("Файл.txt").c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    fputs("12", f);
    fclose(f);
    f = _wfopen(Path("Файл.txt").c_str(), u"ab");
    fputs("34", f);
    fclose(f);
    EXPECT_EQ(ReadBytes("Файл.txt"), "1234");
    f = _wfopen(Path("Файл.txt").c_str(), u"r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), '1');
    EXPECT_EQ(fseek(f, 0, SEEK_CUR), 0);
    fputc('X', f);
    EXPECT_EQ(fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(f), 4);
    rewind(f);
    char buf[8] = {};
    EXPECT_EQ(fread(buf, 1, 8, f), 4u);
    EXPECT_STREQ(buf, "1X34");
    fclose(f);
}

} // namespace
