// The remembered font matches: kept across starts, dropped whole when anything they depended
// on changed, and never trusted when the file is damaged or not a file at all.
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/internal/font_memo.h"
#include "platform/win.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace ce::detail {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed when this statement ends and the next
    // line already sees the new bytes. An existing file is truncated. Missing parent folders are
    // not made, and a failed write goes unreported.
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so callers that need content have to
// check for it.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FontMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs out of each other's tree. Removing
        // it first clears what an aborted run with the same id may have left.
        dir_ = fs::temp_directory_path() /
               ("wf-font-memo-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "conf.d");
        fs::create_directories(dir_ / "fonts");
        WriteFile(dir_ / "conf.d" / "10-a.conf", "<fontconfig/>");
        WriteFile(dir_ / "fonts" / "Face.ttf", "not really a face");
        // The cache folders are left out of the tree on purpose: the memo has to create them
        // itself, and the first test checks the permissions they get.
        memo_ = (dir_ / "cache" / "wrenfold" / "font-matches").string();
        face_.file = (dir_ / "fonts" / "Face.ttf").string();
        // The index and the pitch flag are non-zero so that a reader leaving them zeroed would be
        // noticed.
        face_.index = 2;
        face_.family = "Face Sans";
        face_.fixedPitch = true;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The user-fonts folder is listed although SetUp never makes it. A path that is absent counts
    // as a dependency too, so its later appearance must invalidate the memo.
    std::vector<std::string> Dependencies() const {
        return {(dir_ / "conf.d").string(), (dir_ / "conf.d" / "10-a.conf").string(),
                (dir_ / "fonts").string(), (dir_ / "user-fonts").string()};
    }

    // A memo with one match, written; then read back by a fresh one (as the next start does).
    FontMatchMemo RememberedAndReopened() {
        // This memo is still alive when the second one opens the file, so the record has to be on
        // disk by the time Remember returns; writing it in a destructor would be too late.
        FontMatchMemo first;
        first.Open(memo_);
        first.Remember(kKey, face_, [this] { return Dependencies(); });
        FontMatchMemo next;
        next.Open(memo_);
        return next;
    }

    // Times of files and folders move in whole clock ticks; wait for the next one.
    static void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    // The memo file separates fields with tabs and records with newlines, so a key holding both, a
    // NUL and non-ASCII text shows that keys are encoded before they are written. The NUL is
    // appended as a character because inside the literal it would end the string.
    const std::string kKey = std::string("Шрифт\tс\nтабуляцией") + '\0' + "nbr";
    fs::path dir_;
    std::string memo_;
    FontMatch face_;
};

TEST_F(FontMemoTest, AMatchIsKeptAcrossStartsWithItsFaceNameWhateverItHolds) {
    FontMatchMemo memo = RememberedAndReopened();
    FontMatch got;
    ASSERT_TRUE(memo.Find(kKey, &got));
    EXPECT_EQ(got.file, face_.file);
    EXPECT_EQ(got.index, 2);
    EXPECT_EQ(got.family, "Face Sans");
    EXPECT_TRUE(got.fixedPitch);
    EXPECT_FALSE(memo.Find("Other", &got));
    // The mask drops bits outside the permission set; what remains must be access for the owner
    // alone, 0700.
    EXPECT_EQ(fs::status(fs::path(memo_).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST_F(FontMemoTest, AnythingTheMatchDependedOnChangingMakesTheWholeMemoStale) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"a configuration file edited",
         [](const fs::path& d) {
             WriteFile(d / "conf.d" / "10-a.conf", "<fontconfig> </fontconfig>");
         }},
        {"a configuration file added",
         [](const fs::path& d) { WriteFile(d / "conf.d" / "99-new.conf", "<fontconfig/>"); }},
        {"a font added to a folder",
         [](const fs::path& d) { WriteFile(d / "fonts" / "New.ttf", ""); }},
        {"a folder that did not exist made",
         [](const fs::path& d) { fs::create_directories(d / "user-fonts"); }},
        {"the matched face replaced",
         [](const fs::path& d) { WriteFile(d / "fonts" / "Face.ttf", "x"); }},
        {"the matched face removed",
         [](const fs::path& d) { fs::remove(d / "fonts" / "Face.ttf"); }},
        {"the language changed", [](const fs::path&) { ::setenv("FC_LANG", "ru", 1); }},
    };
    // Each round undoes what earlier cases changed and writes a new memo before applying its own
    // change. The edited 10-a.conf may stay as it is, because the new memo records its current
    // state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unsetenv("FC_LANG");
        fs::remove_all(dir_ / "user-fonts");
        WriteFile(dir_ / "fonts" / "Face.ttf", "not really a face");
        fs::remove(dir_ / "conf.d" / "99-new.conf");
        fs::remove(dir_ / "fonts" / "New.ttf");
        fs::remove(memo_);
        FontMatch got;
        // Without this check a memo that never matched anything would pass every case below.
        ASSERT_TRUE(RememberedAndReopened().Find(kKey, &got));
        // Adding an entry may leave a folder's size unchanged, so its modification time can be the
        // only sign. Without the wait, both states could carry the same time.
        NextTick();
        c.change(dir_);
        FontMatchMemo stale;
        stale.Open(memo_);
        EXPECT_FALSE(stale.Find(kKey, &got));
    }
    ::unsetenv("FC_LANG");
}

TEST_F(FontMemoTest, ADamagedMemoOrSomethingElseInItsPlaceIsNotTrustedAndIsReplaced) {
    // The returned memo is dropped; the call is here for the file it writes and for the folder
    // that WriteFile needs below.
    RememberedAndReopened();
    const std::string good = ReadFile(memo_);
    // If this record were absent, find would return npos and the substr calls below would keep the
    // whole text instead of cutting it.
    ASSERT_NE(good.find("match\t"), std::string::npos);
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1), // the last record cut
        "wrenfold font matches 2\n" + good.substr(good.find('\n') + 1),
        good.substr(0, good.find("match\t")) + "match\tzz\t/x\t0\t0\tF\n", // key not hex
        good.substr(0, good.find("match\t")) + "match\t41\t/elsewhere.ttf\t0\t0\tF\n", // no stamp
        good.substr(0, good.find("match\t")) + "match\t41\t" + face_.file + "\t-1\t0\tF\n",
        good.substr(good.find('\n') + 1),          // no header
        std::string(300 * 1024, 'x'),              // far too large
        good.substr(0, good.find("\nfile\t") + 1), // an environment variable fewer
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 60));
        WriteFile(memo_, bytes);
        FontMatchMemo memo;
        memo.Open(memo_);
        FontMatch got;
        EXPECT_FALSE(memo.Find(kKey, &got));
        // Hex 41 is the letter A, so the forged records with that key would turn up here if they
        // were accepted. Looking up kKey alone would miss them.
        EXPECT_FALSE(memo.Find("A", &got));
    }
    // A pipe in its place is refused at once instead of waiting for a writer; a folder too.
    fs::remove(memo_);
    // mkfifo fails when the path already exists, hence the removal just before.
    ASSERT_EQ(::mkfifo(memo_.c_str(), 0600), 0);
    FontMatchMemo memo;
    memo.Open(memo_);
    FontMatch got;
    EXPECT_FALSE(memo.Find(kKey, &got));
    // The next match replaces it with a good memo.
    memo.Remember(kKey, face_, [this] { return Dependencies(); });
    // Being a regular file shows that the pipe was replaced, not written into. It also shows that
    // a memo whose Open found nothing usable can still remember matches under that path.
    EXPECT_TRUE(fs::is_regular_file(memo_));
    EXPECT_TRUE(RememberedAndReopened().Find(kKey, &got));
}

TEST(FontMemoDevice, RealFacesComeOutTheSameFromTheMemoAsFromFontconfig) {
    const fs::path dir =
        fs::temp_directory_path() / ("wf-font-memo-device-" + std::to_string(::getpid()));
    // The folder is cleared but not created, so the first start given a memo path has to make it.
    fs::remove_all(dir);
    auto faceOf = [&](const std::string& memo) {
        device::Profile profile;
        profile.fontMatchMemo = memo;
        device::Start(profile);
        LOGFONTW lf{};
        // No face name is set, which leaves the choice of face to the matching that the memo
        // stores.
        lf.lfHeight = -14;
        lf.lfPitchAndFamily = FIXED_PITCH;
        HFONT font = CreateFontIndirectW(&lf);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        WCHAR name[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, name);
        SIZE size{};
        GetTextExtentPoint32W(dc, u"Привет, world", 13, &size);
        // The font has to leave the DC before DeleteObject, and the DC has to be released before
        // the device stops.
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(font);
        device::Stop();
        // The width travels as one UTF-16 unit after the name, so a single string comparison
        // covers both the face chosen and its measurements. It would wrap above 65535, far beyond
        // 13 characters at this height.
        return std::u16string(name) + u"/" + std::u16string(1, char16_t(size.cx));
    };
    const std::string memo = (dir / "font-matches").string();
    const std::u16string plain = faceOf("");
    EXPECT_EQ(faceOf(memo), plain); // made by this start
    ASSERT_TRUE(fs::exists(memo));
    EXPECT_NE(ReadFile(memo).find("match\t"), std::string::npos);
    EXPECT_EQ(faceOf(""), plain);
    EXPECT_EQ(faceOf(memo), plain); // read back by the next start
    fs::remove_all(dir);
}

} // namespace
} // namespace ce::detail
