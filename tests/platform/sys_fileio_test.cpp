// Opening regular files and replacing files: the old contents survive every failure, the
// temporary file never stays behind, permissions and symbolic links are kept.
#include "platform/faults.h"
#include "platform/fileio.h"
#include "platform/kernel.h"
#include "support/device_fixture.h"
#include "support/file_systems.h"
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ce;
namespace fs = std::filesystem;

namespace {

struct SysFileio : ::testing::Test, wf::test::TestFolder {
    void TearDown() override {
        faults::Reset();
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    }

    // Writes text through a replace of name; the result of Commit (false when Begin failed).
    bool Replace(const std::string& name, const std::string& text) {
        FileReplace* r = BeginFileReplace(Path(name).c_str());
        if (!r) return false;
        if (FileReplaceInPlace(r) && !ReserveFileReplace(r, text.size())) {
            AbortFileReplace(r);
            return false;
        }
        FILE* f = FileReplaceStream(r);
        const bool wrote = fwrite(text.data(), 1, text.size(), f) == text.size();
        return CommitFileReplace(r) && wrote;
    }
    // Whether this process can create files in a folder it made read-only (a privileged user
    // can): tests that rely on the folder refusing them are skipped then.
    bool FolderRefusesFiles(const std::string& folder) {
        std::ofstream probe(folder + "/probe");
        const bool refused = !probe.is_open();
        probe.close();
        fs::remove(folder + "/probe");
        return refused;
    }
};

TEST_F(SysFileio, ReplaceKeepsTheOldFileUntilCommitAndLeavesNoTemporaryFile) {
    WriteBytes("a.txt", "old contents");
    fs::permissions(Host("a.txt"), fs::perms(0640));
    FileReplace* r = BeginFileReplace(Path("a.txt").c_str());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(fwrite("new", 1, 3, FileReplaceStream(r)), 3u);
    EXPECT_EQ(ReadBytes("a.txt"), "old contents");
    ASSERT_TRUE(CommitFileReplace(r));
    EXPECT_EQ(ReadBytes("a.txt"), "new");
    EXPECT_EQ(fs::status(Host("a.txt")).permissions(), fs::perms(0640));
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});

    // A new file gets the permissions any new file gets (umask 022 in tests: 0644 or less).
    ASSERT_TRUE(Replace("new.txt", "x"));
    EXPECT_EQ(ReadBytes("new.txt"), "x");
    const fs::perms p = fs::status(Host("new.txt")).permissions();
    EXPECT_NE(p & fs::perms::owner_read, fs::perms::none);
    EXPECT_EQ(p & fs::perms::others_write, fs::perms::none);

    // Abort drops the new contents.
    r = BeginFileReplace(Path("a.txt").c_str());
    ASSERT_NE(r, nullptr);
    fwrite("zzz", 1, 3, FileReplaceStream(r));
    AbortFileReplace(r);
    EXPECT_EQ(ReadBytes("a.txt"), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "new.txt"}));
}

TEST_F(SysFileio, ReplaceThroughASymbolicLinkReplacesItsFileAndKeepsTheLink) {
    fs::create_directory(Host("real"));
    WriteBytes("real/file.txt", "old");
    fs::create_symlink(Host("real/file.txt"), Host("link.txt"));
    ASSERT_TRUE(Replace("link.txt", "new"));
    EXPECT_TRUE(fs::is_symlink(Host("link.txt")));
    EXPECT_EQ(ReadBytes("real/file.txt"), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.txt", "real"}));

    // A link to a file not made yet: the file is made, the link stays.
    fs::create_symlink(Host("real/later.txt"), Host("dangling.txt"));
    ASSERT_TRUE(Replace("dangling.txt", "made"));
    EXPECT_TRUE(fs::is_symlink(Host("dangling.txt")));
    EXPECT_EQ(ReadBytes("real/later.txt"), "made");
}

TEST_F(SysFileio, AFailedWriteLeavesTheOldBytesAndRemovesTheTemporaryFile) {
    WriteBytes("a.txt", "precious");
    for (long nth : {1L, 2L}) {
        faults::Reset();
        faults::FailNth(faults::Point::FileWrite, nth);
        SetLastError(0);
        FileReplace* r = BeginFileReplace(Path("a.txt").c_str());
        ASSERT_NE(r, nullptr);
        FILE* f = FileReplaceStream(r);
        fwrite("first", 1, 5, f);
        fwrite("second", 1, 6, f); // the caller may go on writing; commit still fails
        EXPECT_FALSE(CommitFileReplace(r));
        EXPECT_EQ(GetLastError(), ERROR_HANDLE_DISK_FULL);
        EXPECT_EQ(ReadBytes("a.txt"), "precious");
        EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
    }
}

TEST_F(SysFileio, ReadOnlyFilesAndOtherKindsOfFileAreRefused) {
    WriteBytes("ro.txt", "keep");
    fs::permissions(Host("ro.txt"), fs::perms(0444));
    fs::create_directory(Host("folder"));
    struct Case {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {Path("ro.txt"), ERROR_ACCESS_DENIED}, // refused even for a privileged user
        {Path("folder"), ERROR_ACCESS_DENIED},
        {u"/dev/null", ERROR_ACCESS_DENIED},
        {Path("missing/x.txt"), ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(BeginFileReplace(c.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(ReadBytes("ro.txt"), "keep");
    EXPECT_EQ(fs::status(Host("ro.txt")).permissions(), fs::perms(0444));
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "ro.txt"}));
}

TEST_F(SysFileio, ATemporaryFileThatCannotBeMadeFailsTheReplaceAndLeavesTheFile) {
    WriteBytes("a.txt", "old");
    faults::FailNth(faults::Point::FileOpen, 1); // as on a disk out of room or inodes
    SetLastError(0);
    EXPECT_FALSE(Replace("a.txt", "new"));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_DISK_FULL);
    EXPECT_EQ(ReadBytes("a.txt"), "old");
    faults::Reset();
    faults::FailNth(faults::Point::FileOpen, 1);
    EXPECT_FALSE(Replace("b.txt", "new"));
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

// A hard-linked file is rewritten in place: nothing changes until the room for the new
// contents is reserved, and Commit cuts it to what was written.
TEST_F(SysFileio, AHardLinkedFileIsRewrittenInPlaceOnceItsRoomIsReserved) {
    WriteBytes("a.txt", "old contents");
    fs::create_hard_link(Host("a.txt"), Host("b.txt"));
    FileReplace* r = BeginFileReplace(Path("a.txt").c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(FileReplaceInPlace(r));
    EXPECT_EQ(FileReplaceStream(r), nullptr);
    EXPECT_FALSE(CommitFileReplace(r)); // nothing reserved: nothing may be written
    EXPECT_EQ(ReadBytes("a.txt"), "old contents");

    faults::FailNth(faults::Point::FileWrite, 1); // the reservation finds no room
    r = BeginFileReplace(Path("a.txt").c_str());
    ASSERT_NE(r, nullptr);
    SetLastError(0);
    EXPECT_FALSE(ReserveFileReplace(r, 1 << 20));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_DISK_FULL);
    AbortFileReplace(r);
    EXPECT_EQ(ReadBytes("a.txt"), "old contents");
    EXPECT_EQ(fs::file_size(Host("a.txt")), 12u);

    faults::Reset();
    faults::FailNth(faults::Point::FileOpen, 1);
    EXPECT_FALSE(Replace("a.txt", "new"));
    ASSERT_TRUE(Replace("a.txt", "new"));
    EXPECT_EQ(ReadBytes("b.txt"), "new");
    EXPECT_EQ(fs::hard_link_count(Host("a.txt")), 2u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Contents at hand go in with one call, the usual way or in place, or not at all.
TEST_F(SysFileio, ReplaceFileContentsWritesAllOrNothing) {
    WriteBytes("linked.txt", "old");
    fs::create_hard_link(Host("linked.txt"), Host("link.txt"));
    WriteBytes("plain.txt", "old");
    for (const char* name : {"new.txt", "plain.txt", "linked.txt"}) {
        SCOPED_TRACE(name);
        const bool existed = fs::exists(Host(name));
        faults::FailFrom(faults::Point::FileWrite, 1);
        EXPECT_FALSE(ReplaceFileContents(Path(name).c_str(), "contents", 8));
        faults::Reset();
        if (existed)
            EXPECT_EQ(ReadBytes(name), "old");
        else
            EXPECT_FALSE(fs::exists(Host(name)));
        ASSERT_TRUE(ReplaceFileContents(Path(name).c_str(), "contents", 8));
        EXPECT_EQ(ReadBytes(name), "contents");
        ASSERT_TRUE(ReplaceFileContents(Path(name).c_str(), "", 0));
        EXPECT_EQ(ReadBytes(name), "");
    }
    EXPECT_EQ(ReadBytes("link.txt"), "");
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"link.txt", "linked.txt", "new.txt", "plain.txt"}));
}

TEST_F(SysFileio, AReadOnlyFolderTakesNoNewFileButItsFilesCanBeRewritten) {
    WriteBytes("a.txt", "old");
    fs::permissions(dir, fs::perms(0555));
    if (!FolderRefusesFiles(dir)) {
        // A privileged user writes anywhere: run this test again as an unprivileged one.
        ASSERT_EQ(std::getenv("WF_TEST_UNPRIVILEGED"), nullptr) << "still privileged";
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        if (std::system((as + "test -x '" + self + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "this user may write into read-only folders";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_EQ(std::system(("WF_TEST_UNPRIVILEGED=1 " + as + "'" + self +
                               "' --gtest_filter=SysFileio." + name + " >/dev/null")
                                  .c_str()),
                  0);
        return;
    }
    EXPECT_FALSE(Replace("b.txt", "new"));
    ASSERT_TRUE(Replace("a.txt", "new"));
    EXPECT_EQ(ReadBytes("a.txt"), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(SysFileio, AFullDiskFailsTheCommitAndKeepsTheOldFile) {
    wf::test::SmallFs small(64 << 10, 64);
    if (!small.Ok()) GTEST_SKIP() << small.Why();
    dir = small.Dir();
    WriteBytes("a.txt", std::string(20000, 'o'));
    EXPECT_FALSE(Replace("a.txt", std::string(100000, 'n')));
    EXPECT_EQ(ReadBytes("a.txt"), std::string(20000, 'o'));
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(SysFileio, OpenRegularFileReadsFilesAndRefusesEverythingElse) {
    WriteBytes("a.txt", std::string("a\0b", 3));
    fs::create_symlink(Host("a.txt"), Host("link.txt"));
    for (const char* name : {"a.txt", "link.txt"}) {
        FILE* f = OpenRegularFile(Path(name).c_str());
        ASSERT_NE(f, nullptr) << name;
        char buf[8];
        EXPECT_EQ(fread(buf, 1, sizeof buf, f), 3u);
        fclose(f);
    }
    ASSERT_EQ(std::system(("mkfifo '" + Host("pipe") + "'").c_str()), 0);
    fs::create_directory(Host("folder"));
    struct Case {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {Path("folder"), ERROR_ACCESS_DENIED},
        {Path("pipe"), ERROR_ACCESS_DENIED}, // and it does not wait for a writer
        {u"/dev/zero", ERROR_ACCESS_DENIED},
        {Path("missing.txt"), ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(OpenRegularFile(c.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    faults::FailNth(faults::Point::FileOpen, 1);
    EXPECT_EQ(OpenRegularFile(Path("a.txt").c_str()), nullptr);
}

} // namespace
