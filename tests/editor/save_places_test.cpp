// Saving on real file systems: disks out of room or inodes, folders that refuse new files,
// hard links, files of other users and groups. A save that fails leaves the old file
// byte for byte; one that must rewrite the file itself keeps its owner, links and mode.
#include "editor/files.h"
#include "support/file_systems.h"
#include "text/text_device_test.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace wf::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Lines of text, so that a file of n bytes takes several writes.
std::string Text(char c, std::size_t bytes) {
    std::string line(62, c);
    std::string out;
    while (out.size() + 64 <= bytes)
        out += line + "\r\n";
    return out + std::string(bytes - out.size(), c);
}

// What a file holds, in words, so that a failure reads well.
std::string Holds(const std::string& bytes, const std::string& old, const std::string& saved) {
    if (bytes == old) return "the old text";
    if (bytes == saved) return "the new text";
    return std::to_string(bytes.size()) + " bytes: " + bytes.substr(0, 8) + "..." +
           bytes.substr(bytes.size() > 8 ? bytes.size() - 8 : 0);
}

struct Place {
    const char* what;
    std::size_t fsBytes = 0; // a small file system of this size; 0: an ordinary folder
    std::size_t fsInodes = 64;
    bool otherUser = false;   // the save runs as an unprivileged user of its own
    std::size_t newBytes = 0; // the size of the text saved
    // Makes the folder as the situation needs it, around the file `file` that holds the old text.
    std::function<bool(const std::string& dir, const std::string& file)> prepare;
    bool saved = false;   // otherwise -3 and the old file as it was
    bool inPlace = false; // the file itself is rewritten (it stays the same file)
};

class SavePlaces : public TextDeviceTest {
protected:
    // Saves a Document of newBytes to the file it was opened from, here or as the other user:
    // SaveFile's result, or 100 when the Document does not show that result (a failed save
    // keeps it modified with its path; a successful one clears `modified`).
    int Save(const std::string& file, std::size_t newBytes, bool otherUser) {
        TestDoc doc(Text('n', newBytes));
        doc.d.path = ce::_wcsdup(fs::path(file).u16string().c_str());
        doc.d.modified = 1;
        doc.d.encoding = EncodingAnsi;
        const std::u16string path = doc.d.path;
        auto save = [&] {
            const int r = SaveFile(&doc.d, nullptr, EncodingAuto, false);
            const bool shown = doc.d.path == path && doc.d.modified == (r == 0 ? 0 : 1);
            return shown ? r : 100;
        };
        const int r = otherUser ? RunAsOtherUser(save) : save();
        ce::LocalFree(doc.d.path);
        doc.d.path = nullptr;
        return r;
    }
};

TEST_F(SavePlaces, EachPlaceKeepsTheOldFileOrGetsTheNewTextWithItsOwnerLinksAndMode) {
    const std::string old = Text('o', 8000);
    const auto own = [](const std::string& path, unsigned uid, unsigned gid, unsigned mode) {
        return ::chown(path.c_str(), uid, gid) == 0 && ::chmod(path.c_str(), mode) == 0;
    };
    const auto link = [](const std::string& file) {
        return ::link(file.c_str(), (file + ".link").c_str()) == 0;
    };
    const Place places[] = {
        {"a disk out of inodes, with room for the text", 1 << 20, 16, false, 20000,
         [](const std::string& dir, const std::string&) { return FillFs(dir, true), true; }},
        {"a disk out of inodes and of room", 64 << 10, 16, false, 40000,
         [](const std::string& dir, const std::string&) {
             return FillFs(dir, false), FillFs(dir, true), true;
         }},
        {"a full disk", 64 << 10, 64, false, 40000,
         [](const std::string& dir, const std::string&) { return FillFs(dir, false), true; }},
        {"a hard-linked file on a full disk", 64 << 10, 64, false, 40000,
         [&](const std::string& dir, const std::string& file) {
             return link(file) && (FillFs(dir, false), true);
         }},
        {"a read-only folder on a full disk", 64 << 10, 64, true, 40000,
         [&](const std::string& dir, const std::string& file) {
             FillFs(dir, false);
             return own(file, OtherUser, OtherGroup, 0644) && own(dir, 0, 0, 0555);
         }},
        {"a hard-linked file", 0, 0, false, 3000,
         [&](const std::string&, const std::string& file) {
             return link(file) && ::chmod(file.c_str(), 0604) == 0;
         },
         true, true},
        {"another user's file in a sticky shared folder", 0, 0, true, 3000,
         [&](const std::string& dir, const std::string& file) {
             return own(dir, 0, 0, 01777) && own(file, 4242, 4243, 0666);
         },
         true, true},
        {"a writable file in a read-only folder", 0, 0, true, 3000,
         [&](const std::string& dir, const std::string& file) {
             return own(file, OtherUser, OtherGroup, 0620) && own(dir, 0, 0, 0555);
         },
         true, true},
        {"a file of a group the user is not in", 0, 0, true, 3000,
         [&](const std::string& dir, const std::string& file) {
             return own(dir, OtherUser, OtherGroup, 0755) && own(file, OtherUser, 4243, 0664);
         },
         true, true},
        {"a file that is a mount point of its own", 0, 0, false, 3000,
         [&](const std::string& dir, const std::string& file) {
             std::ofstream(dir + "/source", std::ios::binary) << ReadFile(file);
             return BindFile(dir + "/source", file);
         },
         true, true},
        // Through a new file: the old one's owner and mode are given to it.
        {"another user's file, saved by the administrator", 0, 0, false, 3000,
         [&](const std::string&, const std::string& file) { return own(file, 4242, 4243, 0640); },
         true, false},
    };
    std::vector<std::string> skipped;
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        std::unique_ptr<SmallFs> small;
        std::string dir = TempDir();
        if (p.fsBytes) {
            small = std::make_unique<SmallFs>(p.fsBytes, p.fsInodes);
            if (!small->Ok()) {
                skipped.push_back(std::string(p.what) + ": " + small->Why());
                continue;
            }
            dir = small->Dir();
        }
        if (p.otherUser && !CanRunAsOtherUser()) {
            skipped.push_back(std::string(p.what) + ": no other user to run as");
            continue;
        }
        const std::string file = dir + "/doc.txt";
        std::ofstream(file, std::ios::binary) << old;
        if (!p.prepare(dir, file)) {
            skipped.push_back(std::string(p.what) + ": the place cannot be made here");
            Unbind(file);
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        const std::vector<std::string> names = NamesIn(dir);

        EXPECT_EQ(Save(file, p.newBytes, p.otherUser), p.saved ? 0 : ErrSaveFile);

        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        const std::string saved = Text('n', p.newBytes);
        EXPECT_EQ(Holds(ReadFile(file), old, saved), p.saved ? "the new text" : "the old text");
        EXPECT_EQ(NamesIn(dir), names); // no temporary file left, the link still there
        if (before.st_nlink > 1) {
            EXPECT_EQ(Holds(ReadFile(file + ".link"), old, saved),
                      Holds(ReadFile(file), old, saved));
        }
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (p.saved) {
            EXPECT_EQ(after.st_ino == before.st_ino, p.inPlace);
        }
        Unbind(file);
        ::chmod(dir.c_str(), 0755);
    }
    for (const std::string& s : skipped)
        std::cerr << "skipped: " << s << "\n";
    if (skipped.size() == std::size(places)) GTEST_SKIP() << "no place could be made here";
}

// A path so long that no name can be added to it still saves: the temporary file is made
// beside the file by the folder, not by a longer path.
TEST_F(SavePlaces, APathAtTheLengthLimitSavesThroughANewFile) {
    std::string dir = TempDir();
    const std::size_t limit = 4095; // PATH_MAX less its terminator
    for (std::size_t rest = limit - dir.size() - std::strlen("/doc.txt"); rest > 0;) {
        std::size_t n = std::min<std::size_t>(rest - 1, 250);
        if (rest - n - 1 == 1) --n; // never a last folder without a name
        dir += "/" + std::string(n, 'd');
        rest -= n + 1;
    }
    ASSERT_TRUE(fs::create_directories(dir));
    const std::string file = dir + "/doc.txt";
    ASSERT_EQ(file.size(), limit);
    std::ofstream(file, std::ios::binary) << "old";
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_EQ(Save(file, 5000, false), 0);
    EXPECT_EQ(ReadFile(file), Text('n', 5000));
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"doc.txt"});
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
}

} // namespace
} // namespace wf::test
