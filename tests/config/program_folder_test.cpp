// The per-user program folder: where it is, how it is made, what a first start puts there, and
// the paths it refuses.
#include "config/program_folder.h"
#include "platform/device.h"
#include "platform/kernel.h"
#include "support/device_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace wf {
namespace {

// Sets environment variables for one test and restores them afterwards.
class Environment {
public:
    // A null value unsets the variable, which is a different state from setting it to an empty
    // string; the tests rely on both.
    void Set(const char* name, const char* value) {
        // Only the first Set of a name records the old value. Later calls for the same name must
        // not overwrite it, or the destructor would restore a value the test itself had set.
        if (!saved_.count(name)) {
            // The old value is copied into a string at once, because the pointer from getenv may
            // not survive the setenv or unsetenv below.
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Names that had no value before the test are removed again, not left behind as empty strings.
    ~Environment() {
        for (auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// GoogleTest builds a new fixture object for each test, so env puts the environment back after
// every one, also when an assertion ends the test early.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No test may reach the user's real folder.
        env.Set(kHomeVariable, nullptr);
        env.Set("XDG_CONFIG_HOME", nullptr);
        // This is the last fallback: with no option and the two variables above unset, the
        // expected folder is root + "/home/.config/wrenfold".
        env.Set("HOME", (root + "/home").c_str());
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static unsigned Mode(const std::string& path) {
        return static_cast<unsigned>(fs::status(path).permissions());
    }
    // The order of directory_iterator is unspecified, so a comparison with more than one name
    // would need sorting first.
    static std::vector<std::string> Names(const std::string& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        return out;
    }

    std::string root = test::TempDir();
    Environment env;
};

TEST_F(ProgramFolderTest, AFirstStartMakesAPrivateFolderHoldingOnlyTheQuickInsertFile) {
    // None of the three levels exists yet, so the loop below can check the mode of created parents
    // as well as that of the folder itself.
    const std::string home = root + "/a/b/wf";
    // The trailing slash is deliberate: the returned path must come back without it.
    const ProgramFolder f = PrepareProgramFolder(home + "/", "wrenfold.exe");
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.path, home);
    for (const std::string& dir : {root + "/a", root + "/a/b", home})
        EXPECT_EQ(Mode(dir), 0700u) << dir;
    EXPECT_EQ(Names(home), std::vector<std::string>{"qinsert.txt"});
    EXPECT_EQ(ReadAll(home + "/qinsert.txt"), DefaultQuickInsertFile());

    // The user's own file and folder stay as they are on later starts.
    std::ofstream(home + "/qinsert.txt", std::ios::trunc) << "mine";
    // The mode becomes 0700 + 0040 + 0010 = 0750, wider than a new folder gets, so a later start
    // that reset the mode would show.
    fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(PrepareProgramFolder(home, "wrenfold.exe").error, "");
    EXPECT_EQ(ReadAll(home + "/qinsert.txt"), "mine");
    EXPECT_EQ(Mode(home), 0750u);

    // The program's module path lies in the folder, so its files are found there.
    ce::device::Profile p = test::TestProfile();
    p.programDir = f.path;
    ce::device::Start(p);
    ce::WCHAR module[512];
    ce::GetModuleFileNameW(nullptr, module, 512);
    // EXPECT, not ASSERT: a mismatch must not return before device::Stop below.
    EXPECT_EQ(std::u16string(module), fs::path(home + "/wrenfold.exe").u16string());
    ce::device::Stop();
}

TEST_F(ProgramFolderTest, TheFolderIsChosenByOptionThenVariableThenXdg) {
    const std::string cwd = fs::current_path().string();
    struct Case {
        const char* what;
        std::string option;
        std::optional<std::string> variable; // none: unset
        std::optional<std::string> xdg;
        std::string expected;
    };
    // The option and the variable name the folder itself, while XDG_CONFIG_HOME and HOME name a
    // parent that "wrenfold" is added to. The /nowhere paths stand in lower-ranked sources, so
    // choosing one by mistake gives a different path.
    const Case cases[] = {
        {"the option first", root + "/opt", "/nowhere/var", "/nowhere/xdg", root + "/opt"},
        {"then the variable", "", root + "/var", "/nowhere/xdg", root + "/var"},
        {"then XDG_CONFIG_HOME", "", std::nullopt, root + "/xdg", root + "/xdg/wrenfold"},
        {"a relative XDG_CONFIG_HOME is ignored", "", std::nullopt, "rel",
         root + "/home/.config/wrenfold"},
        {"an empty variable is ignored", "", "", std::nullopt, root + "/home/.config/wrenfold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // nullopt becomes a null pointer and unsets the variable, while "" stays set but empty;
        // the last case depends on that difference.
        env.Set(kHomeVariable, c.variable ? c.variable->c_str() : nullptr);
        env.Set("XDG_CONFIG_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        const ProgramFolder f = PrepareProgramFolder(c.option, "wrenfold.exe");
        EXPECT_EQ(f.error, "");
        EXPECT_EQ(f.path, c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    // A relative --home is taken from the working folder.
    fs::current_path(root);
    // The folder "x" is never made here; the result must be root + "/rel" with the ".." already
    // resolved.
    const ProgramFolder rel = PrepareProgramFolder("x/../rel", "wrenfold.exe");
    // The working folder belongs to the whole process, so it is put back before anything is
    // checked.
    fs::current_path(cwd);
    EXPECT_EQ(rel.path, root + "/rel");

    // The last case of the loop left this variable set to "", so it is unset here to leave no
    // source at all.
    env.Set(kHomeVariable, nullptr);
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("HOME", nullptr);
    const ProgramFolder none = PrepareProgramFolder("", "wrenfold.exe");
    EXPECT_NE(none.error.find("--home"), std::string::npos) << none.error;
    EXPECT_EQ(none.path, "");
}

TEST_F(ProgramFolderTest, PathsTheProgramCannotKeepAreRefusedBeforeAnythingIsMade) {
    // Folders of Cyrillic names: the limit counts UTF-16 units, not bytes.
    const auto folderOf = [&](std::size_t units) {
        // Adds folder names until the path is exactly `units` long. From a 20-unit root to 230
        // units, the names have 100, 100 and 7 letters, each with its slash: 20 + 101 + 101 + 8.
        std::string path = root;
        // Counts bytes as units, which holds only while root is plain ASCII.
        std::size_t have = root.size();
        while (have < units) {
            // One unit is kept back for the slash. The cap of 100 letters is 200 bytes in UTF-8,
            // below the 255-byte limit for a name on common Linux file systems.
            const std::size_t part = std::min<std::size_t>(100, units - have - 1);
            path += '/';
            for (std::size_t i = 0; i < part; ++i)
                path += "ж";
            have += part + 1;
        }
        return path;
    };
    const std::size_t exe = std::string("wrenfold.exe").size();
    // Folder, slash and the 12 units of "wrenfold.exe" come to exactly kMaxModulePath; the next
    // path is one unit longer and must be refused.
    const std::string fits = folderOf(kMaxModulePath - exe - 1);
    const std::string longer = folderOf(kMaxModulePath - exe);
    EXPECT_EQ(PrepareProgramFolder(fits, "wrenfold.exe").error, "");
    const ProgramFolder refused = PrepareProgramFolder(longer, "wrenfold.exe");
    EXPECT_NE(refused.error.find("too long"), std::string::npos) << refused.error;
    EXPECT_FALSE(fs::exists(longer));

    std::ofstream(root + "/file") << "x";
    struct Case {
        const char* what;
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {"a file in the way", root + "/file", "not a folder"},
        {"a file in the way of a parent", root + "/file/sub", "not a folder"},
        {"not UTF-8", root + "/\xFF\xFE", "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramFolder f = PrepareProgramFolder(c.path, "wrenfold.exe");
        EXPECT_NE(f.error.find(c.says), std::string::npos) << f.error;
        EXPECT_EQ(f.path, "");
    }
    EXPECT_FALSE(fs::exists(root + "/\xFF\xFE"));
}

// The shipped snippets must build a whole menu: an empty line or an unknown escape would cut
// it short or drop text without a word.
TEST_F(ProgramFolderTest, TheDefaultQuickInsertFileIsWellFormed) {
    const std::string bytes = DefaultQuickInsertFile();
    ASSERT_GE(bytes.size(), 2u);
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    ASSERT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    // Joins little-endian pairs: 41 00 gives 0x0041. Without the casts to unsigned char, bytes
    // from 0x80 up could turn negative and set the high bits.
    for (std::size_t i = 2; i < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    // Keeps text.size() - 2 below from wrapping around.
    ASSERT_GE(text.size(), 2u);
    ASSERT_EQ(text.substr(text.size() - 2), u"\r\n");
    std::size_t items = 0, dated = 0, timed = 0;
    int depth = 0; // the depth a line may have: one more after a submenu caption
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(u"\r\n", start);
        ASSERT_NE(end, std::u16string::npos);
        std::u16string line = text.substr(start, end - start);
        start = end + 2;
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        int tabs = 0;
        while (!line.empty() && line[0] == u'\t') {
            line.erase(0, 1);
            ++tabs;
        }
        ASSERT_FALSE(line.empty()) << "an empty line ends the menu";
        // A line may step back out by several levels, but go one deeper only right after a
        // caption. After a caption with no tabs the next line may have 0 or 1.
        ASSERT_LE(tabs, depth);
        ASSERT_EQ(line.find(u'\n'), std::u16string::npos);
        const std::size_t bar = line.find(u'|');
        // rfind from position 0 is a prefix test. It comes before the test for a bar, since a
        // separator without one would otherwise count as a caption.
        if (line.rfind(u"%SEPARATOR%", 0) == 0) {
            depth = tabs;
        } else if (bar == std::u16string::npos) {
            depth = tabs + 1; // a submenu caption
        } else {
            ++items;
            // Only the first bar divides the line; later ones belong to the snippet.
            const std::u16string snippet = line.substr(bar + 1);
            for (std::size_t i = 0; i < snippet.size(); ++i) {
                if (snippet[i] != u'%') continue;
                ASSERT_LT(i + 1, snippet.size());
                // Stepping past the escape letter keeps the second % of "%%" from starting another
                // escape: in "%%D" the D is plain text.
                const char16_t e = snippet[++i];
                ASSERT_NE(std::u16string(u"%LDMYhms!").find(e), std::u16string::npos);
                dated += e == u'D' || e == u'Y';
                timed += e == u'h' || e == u'm';
            }
            depth = tabs;
        }
    }
    // The checks in the loop pass for a file with hardly any items, so these minimums demand real
    // content.
    EXPECT_GE(items, 4u);
    EXPECT_GT(dated, 0u);
    EXPECT_GT(timed, 0u);
}

} // namespace
} // namespace wf
