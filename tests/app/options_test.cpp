// The desktop program's command line as the program receives it: files made absolute against the
// working folder and carried through the device's command line so that the program's own
// splitting gives the first one back whole; and the instance groups of program folders.
#include "app/options.h"
#include "shell/shell.h"
#include "support/device_fixture.h"

#include <filesystem>

namespace wf::test {
namespace {

namespace fs = std::filesystem;

class CommandLineTest : public DeviceTest {
protected:
    // The first argument the program finds on the command line the device builds from what
    // ProgramArguments makes of `given`.
    std::u16string FirstArgument(const std::vector<std::u16string>& given) {
        std::vector<std::u16string> args;
        std::string error;
        EXPECT_TRUE(app::ProgramArguments(given, &args, &error)) << error;
        device::Profile p = TestProfile();
        p.args = args;
        Restart(p);
        int count = 0;
        WCHAR** split = SplitCommandLine(GetCommandLineW(), &count);
        std::u16string first = count > 0 ? split[0] : u"<none>";
        if (split) LocalFree(split);
        return first;
    }
};

TEST_F(CommandLineTest, TheFirstFileArrivesWholeAndAbsolute) {
    const fs::path cwd = fs::current_path();
    const std::string dir = TempDir() + "/work dir";
    fs::create_directories(dir);
    fs::current_path(dir);
    const std::u16string here(dir.begin(), dir.end());
    struct Case {
        std::vector<std::u16string> given;
        std::u16string first;
    } cases[] = {
        {{u"a.txt"}, here + u"/a.txt"},
        {{u"/abs/a b.txt"}, u"/abs/a b.txt"},
        {{u"a b.txt"}, here + u"/a b.txt"},
        {{u"a.txt", u"b.txt"}, here + u"/a.txt"},
        {{u"/abs/a b.txt", u"b.txt"}, u"/abs/a b.txt"},
        {{u"/abs/a.txt", u"/abs/b c.txt"}, u"/abs/a.txt"},
        {{u"Привет мир.txt", u"x"}, here + u"/Привет мир.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given[0].begin(), c.given[0].end()));
        EXPECT_EQ(FirstArgument(c.given), c.first);
    }
    fs::current_path(cwd);

    std::vector<std::u16string> out;
    std::string error;
    EXPECT_FALSE(app::ProgramArguments({u"say \"hi\".txt"}, &out, &error));
    EXPECT_FALSE(error.empty());
}

TEST(InstanceGroup, EachProgramFolderIsAGroupOfItsOwn) {
    EXPECT_EQ(app::InstanceGroupOf("/home/u/.config/wrenfold"),
              app::InstanceGroupOf("/home/u/.config/wrenfold"));
    EXPECT_NE(app::InstanceGroupOf("/home/u/.config/wrenfold"), app::InstanceGroupOf("/tmp/a"));
    EXPECT_NE(app::InstanceGroupOf("/tmp/a"), app::InstanceGroupOf("/tmp/b"));
}

} // namespace
} // namespace wf::test
