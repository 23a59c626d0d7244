// The registry: values of every shape survive a restart of the device, names are
// case-insensitive, the size and deletion rules of the real API, and a damaged file is an
// error that loses nothing.
#include "support/device_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ce;

namespace {

// Exercises the registry API against its backing file, registry.dat in the profile's program
// directory. Tests either change keys and values through the API or put a file in place by hand,
// then call Restart so that the registry has to load what is on disk. Reading back after the
// restart shows what was really stored, as opposed to what was held in memory. A problem with
// loading shows up as the result of the first registry call after the restart, and later calls
// work on an empty registry. Handles are closed before a restart and opened anew after it.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct SysRegistry : wf::test::DeviceTest {
    // Kept for the whole test so that each Restart uses the same program directory and thus finds
    // the same file. A test that changes programDir also moves the path File returns.
    device::Profile profile;
    void SetUp() override {
        profile = wf::test::TestProfile();
        Restart(profile);
    }
    std::string File(const char* name = "registry.dat") const {
        return profile.programDir + "/" + name;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // The size is in bytes and includes the terminator: "abcdef" is stored as (6 + 1) * 2 = 14
    // bytes.
    static LONG SetString(HKEY k, const WCHAR* name, const std::u16string& v) {
        return RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                              static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR)));
    }
    // Any failed query gives the marker text, not only an absent value, so an empty string stays
    // distinct from a failure. The buffer starts zeroed and holds 256 characters; a longer value
    // would also come back as the marker.
    static std::u16string GetString(HKEY k, const WCHAR* name) {
        WCHAR buf[256] = {};
        DWORD size = sizeof buf, type = 0;
        if (RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
            ERROR_SUCCESS)
            return u"<missing>";
        EXPECT_EQ(type, REG_SZ);
        return buf;
    }
};

TEST_F(SysRegistry, ValuesPersistAcrossARestartOfTheDevice) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"WrenfoldFile\\shell\\open\\command", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &k, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Names and texts that a naive file format would break on.
    const std::u16string command = u"\"/opt/wf dir/wrenfold.exe\" \"%1\" \\ Ёж\ttab\nline";
    // A null name means the key's default value. It is the same value as the one with an empty
    // name: the .txt key below is written with u"" and read with nullptr.
    ASSERT_EQ(SetString(k, nullptr, command), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, u"Имя \"quoted\" \\ x", u""), ERROR_SUCCESS);
    // Lies above the signed 32-bit range, so it would be damaged if the file kept it as a signed
    // number with limits.
    const DWORD number = 0xFFFFFFFE;
    ASSERT_EQ(RegSetValueExW(k, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    const BYTE blob[] = {0, 1, 0xFE, 0xFF};
    ASSERT_EQ(RegSetValueExW(k, u"Blob", 0, REG_BINARY, blob, 4), ERROR_SUCCESS);
    // Has no terminator and ends in half a surrogate pair, which is not valid UTF-16. The API must
    // still give back exactly these 4 bytes, neither repaired nor extended.
    const char16_t unterminated[] = {u'a', 0xD800};
    ASSERT_EQ(RegSetValueExW(k, u"Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    HKEY ext = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".txt", 0, nullptr, 0, 0, nullptr, &ext, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(ext, u"", u"WrenfoldFile"), ERROR_SUCCESS);
    RegCloseKey(ext);

    Restart(profile);

    // The path is opened in a different case from the one it was created with; the value names
    // below do the same, Cyrillic letters included.
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CLASSES_ROOT, u"wrenfoldfile\\SHELL\\Open\\Command", 0, KEY_READ, &k),
        ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, nullptr), command);
    EXPECT_EQ(GetString(k, u"имя \"QUOTED\" \\ X"), u"");
    DWORD type = 0, size = 4, got = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"number", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, number);
    BYTE bytes[8] = {};
    size = 8;
    EXPECT_EQ(RegQueryValueExW(k, u"Blob", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), std::vector<BYTE>(blob, blob + 4));
    // The size is both input and output: capacity before the call, bytes stored after it. It has
    // to be set again before each query.
    size = 8;
    EXPECT_EQ(RegQueryValueExW(k, u"Odd", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(bytes, unterminated, 4), 0);
    size = 8;
    EXPECT_EQ(RegQueryValueExW(k, u"Empty", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);

    // Values enumerate in the order they were made, with their names as written.
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        // Here too the count goes in as capacity, in characters, and comes back as the name's
        // length without the terminator, so it is set afresh on every pass.
        DWORD nameSize = 64;
        const LONG r = RegEnumValueW(k, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        // Leaves the test on an unexpected error; without it the loop, which ends only at
        // ERROR_NO_MORE_ITEMS, could run on.
        ASSERT_EQ(r, ERROR_SUCCESS);
        names.emplace_back(name, nameSize);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"Имя \"quoted\" \\ x", u"Number", u"Blob",
                                                  u"Odd", u"Empty"}));
    RegCloseKey(k);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".TXT", 0, KEY_READ, &ext), ERROR_SUCCESS);
    EXPECT_EQ(GetString(ext, nullptr), u"WrenfoldFile");
    RegCloseKey(ext);
}

TEST_F(SysRegistry, SizeQueriesAndMissingValues) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Wrenfold", 0, nullptr, 0, 0, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, u"Path", u"abcdef"), ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    // A null data pointer asks only for the size, and that is a success. With a buffer that is too
    // small the call below fails, but it reports the same 14 bytes so that the caller can allocate
    // and retry.
    EXPECT_EQ(RegQueryValueExW(k, u"Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 14u);
    BYTE small[4];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(k, u"Path", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(RegQueryValueExW(k, u"Nope", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Starts as a non-null value so that the check for nullptr proves a failed open clears the
    // handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nope", 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    // A path must not begin with a backslash; that is a different error from a key that does not
    // exist.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &missing),
              ERROR_BAD_PATHNAME);
    // "Software" needs 9 characters with its terminator, so 3 are too few. Key 0 is still there
    // for the next call with a larger buffer.
    WCHAR name[3];
    DWORD nameSize = 3;
    EXPECT_EQ(
        RegEnumKeyExW(HKEY_CURRENT_USER, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
        ERROR_MORE_DATA);
    WCHAR longName[16];
    nameSize = 16;
    EXPECT_EQ(RegEnumKeyExW(HKEY_CURRENT_USER, 0, longName, &nameSize, nullptr, nullptr, nullptr,
                            nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(longName), u"Software");
    EXPECT_EQ(RegEnumKeyExW(HKEY_CURRENT_USER, 1, longName, &nameSize, nullptr, nullptr, nullptr,
                            nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // A closed handle is recognised as such, both by a second close and by a query.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(k, u"Path", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(SysRegistry, DeletionRules) {
    HKEY parent, child;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".wf\\ShellNew", 0, nullptr, 0, 0, nullptr,
                              &child, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".wf", 0, 0, &parent), ERROR_SUCCESS);
    ASSERT_EQ(SetString(parent, u"x", u"1"), ERROR_SUCCESS);
    // A key that still has subkeys cannot be deleted, so ShellNew has to go first. Values are no
    // obstacle.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".wf"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".WF\\shellnew"), ERROR_SUCCESS);
    // The subkey was deleted while this handle was open. The handle stays valid enough to be
    // closed, but writing through it reports the deletion.
    EXPECT_EQ(SetString(child, u"y", u"2"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(parent, u"X"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(parent, u"X"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(parent);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".wf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".wf"), ERROR_FILE_NOT_FOUND);

    Restart(profile);
    HKEY k;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".wf", 0, 0, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(SysRegistry, DamagedFileIsAnErrorAndIsKeptAside) {
    // Each text must be refused as a whole, even where its first records are well formed. Several
    // contain a good .txt key, which must not turn up afterwards. The dword 99999999999 is above
    // the 32-bit maximum of 4294967295. Texts with a NUL inside are given an explicit length,
    // because a plain literal would end at the NUL; change the text and the length (56 or 71) must
    // follow. In the second format, "sub 0" goes one level below the key before it, so 513 of them
    // pass the limit by one, and "sub 1" climbs one level first.
    const std::string cases[] = {
        "garbage\x01\x02 not a registry",
        "wrenfold registry 1\nkey \"HKEY_CLASSES_ROOT\" \".txt\"\nvalue \"\" sz \"cut off",
        "wrenfold registry 1\nkey \"HKEY_CLASSES_ROOT\" \".txt\"\n", // no end record
        "wrenfold registry 1\nvalue \"a\" dword 1\nend\n",           // value outside a key
        "wrenfold registry 1\nkey \"HKEY_NOWHERE\"\nend\n",
        "wrenfold registry 1\nkey \"HKEY_CLASSES_ROOT\" \"a\"\nvalue \"b\" dword "
        "99999999999\nend\n",
        std::string("\0\0\0\0", 4),
        // Names holding a NUL could be listed but never opened or read by name.
        std::string("wrenfold registry 1\nkey \"HKEY_CLASSES_ROOT\" \"op\0en\"\nend\n", 56),
        std::string(
            "wrenfold registry 1\nkey \"HKEY_CLASSES_ROOT\" \"a\"\nvalue \"n\0\" dword 1\nend\n",
            71),
        // Keys nested deeper than 512 levels, in one path or one level at a time.
        "wrenfold registry 1\nkey \"HKEY_CLASSES_ROOT\"" + Repeat(" \"a\"", 300000) + "\nend\n",
        "wrenfold registry 2\nkey \"HKEY_CLASSES_ROOT\"\n" + Repeat("sub 0 \"a\"\n", 513) + "end\n",
        "wrenfold registry 2\nsub 0 \"a\"\nend\n",                            // no key before
        "wrenfold registry 2\nkey \"HKEY_CLASSES_ROOT\"\nsub 1 \"a\"\nend\n", // above the root
    };
    for (const std::string& damaged : cases) {
        // Removes the copy left by the previous case, so that the one checked below can only come
        // from this restart.
        std::filesystem::remove(File("registry.dat.bad"));
        Write(File(), damaged);
        Restart(profile);
        HKEY k;
        // The damage is reported once, by the first call. The same call made again below finds an
        // ordinary empty registry.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".txt", 0, 0, &k), ERROR_BADDB) << damaged;
        // The damaged bytes are moved aside unchanged, so registry.dat is free for the next write.
        EXPECT_EQ(Read(File("registry.dat.bad")), damaged);
        EXPECT_FALSE(std::filesystem::exists(File()));
        // The registry goes on, empty, and what is written from now on is kept.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".txt", 0, 0, &k), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CLASSES_ROOT, u".txt", 0, nullptr, 0, 0, nullptr, &k, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(k);
        Restart(profile);
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".txt", 0, 0, &k), ERROR_SUCCESS);
        RegCloseKey(k);
        // The second restart loads a good file and must not touch the copy set aside earlier.
        EXPECT_EQ(Read(File("registry.dat.bad")), damaged);
    }
}

TEST_F(SysRegistry, AFileThatCannotBeWrittenIsReported) {
    // The directory does not exist, so the file cannot be created in it.
    profile.programDir += "/missing-subdir";
    Restart(profile);
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"a", 0, nullptr, 0, 0, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // Creating the key above succeeded; the failed write is first reported when a value is set.
    // The value is stored in memory all the same, so this error does not mean the change was
    // dropped.
    EXPECT_EQ(SetString(k, u"v", u"1"), ERROR_CANTWRITE);
    EXPECT_EQ(GetString(k, u"v"), u"1"); // kept in memory for this run
    EXPECT_EQ(RegFlushKey(k), ERROR_CANTWRITE);
    std::filesystem::create_directories(profile.programDir);
    // The flush tries again with what is in memory, so the key and value that failed earlier reach
    // the disk once the directory exists.
    EXPECT_EQ(RegFlushKey(k), ERROR_SUCCESS);
    RegCloseKey(k);
    Restart(profile);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"a", 0, 0, &k), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, u"v"), u"1");
    RegCloseKey(k);
}

// 512 levels of keys are written in a file of a size in proportion (each key by its name from
// the one before, not by its whole path) and read back; a 513th level is refused.
TEST_F(SysRegistry, DeepTreesAreWrittenInTheirOwnSizeAndHaveALimit) {
    // Starts with one level and the loop adds 511, which gives exactly the 512 allowed.
    std::u16string path = u"level";
    for (int level = 1; level < 512; ++level)
        path += u"\\level";
    HKEY k = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, u"v", u"x"), ERROR_SUCCESS);
    HKEY deeper = nullptr;
    // The limit counts from the root, not from the handle: one level below k is level 513.
    EXPECT_EQ(RegCreateKeyExW(k, u"level", 0, nullptr, 0, 0, nullptr, &deeper, nullptr),
              ERROR_BADKEY);
    RegCloseKey(k);
    // The bound is 10240 bytes, 20 for each level. Writing every key with its whole path would
    // take about 6 * (1 + 2 + ... + 512), nearly 790000 bytes. An empty file would also pass here;
    // the reading after the restart rules that out.
    EXPECT_LT(Read(File()).size(), 512u * 20);

    Restart(profile);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, u"v"), u"x");
    RegCloseKey(k);
}

// A pipe, a folder or a device in the file's place is neither read (a pipe would block) nor
// replaced: the registry works in memory for the run.
TEST_F(SysRegistry, SomethingOtherThanAFileInItsPlaceIsLeftAlone) {
    const struct {
        const char* what;
        std::string make;
    } cases[] = {
        {"a pipe", "mkfifo '" + File() + "'"},
        {"a folder", "mkdir '" + File() + "'"},
        {"a device", "ln -s /dev/zero '" + File() + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the object of the previous case; for a link this removes the link itself, not
        // what it points to.
        std::filesystem::remove_all(File());
        // The path stands in single quotes for the shell, so it must not contain one itself.
        ASSERT_EQ(std::system(c.make.c_str()), 0);
        // symlink_status looks at the entry without following it. For the device case the type is
        // therefore a link, and the check below would notice a regular file put in its place.
        const auto type = std::filesystem::symlink_status(File()).type();
        Restart(profile);
        HKEY k = nullptr;
        // As with a damaged file, the first call carries the load error and creates nothing the
        // caller can use; the same call repeated succeeds.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"a", 0, nullptr, 0, 0, nullptr, &k, nullptr),
                  ERROR_CANTREAD);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"a", 0, nullptr, 0, 0, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        // Reports success although nothing goes to disk, unlike the missing directory above, where
        // the same call gives ERROR_CANTWRITE.
        EXPECT_EQ(SetString(k, u"v", u"1"), ERROR_SUCCESS);
        EXPECT_EQ(GetString(k, u"v"), u"1");
        RegCloseKey(k);
        EXPECT_EQ(std::filesystem::symlink_status(File()).type(), type);
        EXPECT_FALSE(std::filesystem::exists(File("registry.dat.bad")));
    }
}

// A link planted where a careless writer would put its temporary file leads nowhere: the file
// is written through a new temporary file of its own.
TEST_F(SysRegistry, ALinkPlantedBesideTheFileIsNotFollowed) {
    // Stands for a file elsewhere that the links point to; a write through one of them would
    // change its content.
    const std::string victim = wf::test::TempDir() + "/victim";
    Write(victim, "precious");
    // The links carry likely names for a temporary file, so that opening one of these fixed names
    // for writing would end up in the target.
    for (const char* name : {"registry.dat.tmp", ".registry.dat.tmp", "registry.tmp"})
        std::filesystem::create_symlink(victim, File(name));
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"a", 0, nullptr, 0, 0, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, u"v", u"1"), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(Read(victim), "precious");
    // Checks the entry itself: had one of the links been renamed into place, the type would be a
    // link here.
    EXPECT_EQ(std::filesystem::symlink_status(File()).type(), std::filesystem::file_type::regular);
    // An untouched target could also mean that nothing was written at all, so the value is read
    // back from disk.
    Restart(profile);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"a", 0, 0, &k), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, u"v"), u"1");
    RegCloseKey(k);
}

} // namespace
