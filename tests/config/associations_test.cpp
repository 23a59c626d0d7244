// File associations: the registry entries made and taken back for every kind of extension key,
// and the desktop's defaults in a private mimeapps.list and MIME database.
#include "config/associations.h"

#include "platform/kernel.h"
#include "support/device_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace wf::test {
namespace {

// Every value of key (under HKEY_CLASSES_ROOT) as name=text, and its subkeys as [name]; "-"
// when the key does not exist.
std::string Dump(const std::u16string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "-";
    std::string out;
    // RegEnumValueW returns nonzero once i is past the last value, and that ends the loop. Values
    // come out in the order the registry gives them, so the expected strings of the tests depend
    // on that order as well as on the contents.
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        BYTE data[1024];
        // Both sizes go in as the room available and come back as the length found, so they are
        // set anew for each value. Carried over, a short name would leave too little room for a
        // longer one after it.
        DWORD nameSize = 256, dataSize = sizeof data, type = 0;
        if (RegEnumValueW(k, i, name, &nameSize, nullptr, &type, data, &dataSize) != 0) break;
        if (!out.empty()) out += " ";
        out += std::string(name, name + nameSize) + "=";
        // The data is UTF-16, read as pairs of bytes. Zero units such as the terminator are
        // skipped and the low byte is kept, which suits ASCII text: "txtfile" is stored as 16
        // bytes and gives 7 characters.
        for (DWORD b = 0; b + 1 < dataSize; b += 2)
            if (data[b] || data[b + 1]) out += static_cast<char>(data[b]);
    }
    // A subkey gets its blank without a look at what is already in out, so a key with no values
    // and one subkey dumps as " [ShellNew]", blank first.
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD nameSize = 256;
        if (RegEnumKeyExW(k, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != 0) break;
        out += " [" + std::string(name, name + nameSize) + "]";
    }
    RegCloseKey(k);
    return out;
}

void Set(const std::u16string& key, const std::u16string& name, const std::u16string& text) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    // ASSERT_EQ leaves only Set when it fails; the calling test runs on with the failure recorded.
    // An empty name writes the key's default value.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, &disposition),
              0);
    // The size is in bytes and counts the terminator: "text" has 4 units, so (4 + 1) * 2 = 10.
    ASSERT_EQ(RegSetValueExW(k, name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              0);
    RegCloseKey(k);
}

class AssociationTest : public DeviceTest {};

// Takes .x through a full round for each case: clear it, lay down the starting values, read the
// state, associate, then give back, with a Dump after both changes. The ProgID key is checked
// after the loop, which also shows that giving an extension back leaves WrenfoldFile in place.
TEST_F(AssociationTest, EachKindOfExtensionKeyIsAssociatedAndGivenBack) {
    struct Case {
        const char* what;
        std::map<std::u16string, std::u16string> before; // value name -> text; "\\sub" a subkey
        std::string associated;
        std::string restored;
    };
    // The default value found at the start is kept as Backup and put back later. Without one,
    // nothing is backed up and giving back just removes the default. The key itself goes when that
    // leaves it empty ("no key" ends as "-"), but stays for a remaining value or subkey.
    const Case cases[] = {
        {"no key", {}, "=WrenfoldFile", "-"},
        {"another handler", {{u"", u"txtfile"}}, "=WrenfoldFile Backup=txtfile", "=txtfile"},
        {"no default value",
         {{u"Content Type", u"text/plain"}},
         "Content Type=text/plain =WrenfoldFile",
         "Content Type=text/plain"},
        {"a handler and another value",
         {{u"", u"cfile"}, {u"PerceivedType", u"text"}},
         "=WrenfoldFile PerceivedType=text Backup=cfile",
         "=cfile PerceivedType=text"},
        {"a subkey", {{u"\\ShellNew", u""}}, "=WrenfoldFile [ShellNew]", " [ShellNew]"},
    };
    const std::u16string module = u"/home/u/.config/wrenfold/wrenfold.exe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The subkey goes before its parent, so clearing .x does not depend on how RegDeleteKeyW
        // treats a key that still has subkeys. The results are ignored because usually there is
        // nothing to delete.
        RegDeleteKeyW(HKEY_CLASSES_ROOT, u".x\\ShellNew");
        RegDeleteKeyW(HKEY_CLASSES_ROOT, u".x");
        for (const auto& [name, text] : c.before) {
            // The default value has an empty name; name[0] is then the string's terminator, which
            // is valid to read, and the entry goes to the other branch. A subkey's name brings its
            // own backslash, giving ".x\ShellNew".
            if (name[0] == u'\\')
                Set(u".x" + name, u"", text);
            else
                Set(u".x", name, text);
        }
        AssociationState state;
        ASSERT_EQ(ReadAssociation(u".x", &state), 0);
        EXPECT_EQ(state.keyExisted, !c.before.empty());
        EXPECT_FALSE(state.associated);
        ASSERT_EQ(Associate(u".x", state.keyExisted, module.c_str()), 0);
        EXPECT_EQ(Dump(u".x"), c.associated);
        // This second read overwrites state, so Deassociate below is told that the key existed
        // even in the "no key" case, where Associate had just made it.
        ASSERT_EQ(ReadAssociation(u".x", &state), 0);
        EXPECT_TRUE(state.associated);
        EXPECT_TRUE(state.keyExisted);
        ASSERT_EQ(Deassociate(u".x", state.keyExisted), 0);
        EXPECT_EQ(Dump(u".x"), c.restored);
    }
    EXPECT_EQ(Dump(u"WrenfoldFile\\Shell\\Open\\Command"),
              "=\"/home/u/.config/wrenfold/wrenfold.exe\" \"%1\"");
    // Both verbs must run the same command, so this one is compared with the other rather than
    // with a text of its own.
    EXPECT_EQ(Dump(u"WrenfoldFile\\Shell\\OpenDoc\\Command"),
              Dump(u"WrenfoldFile\\Shell\\Open\\Command"));
    EXPECT_EQ(Dump(u"WrenfoldFile\\DefaultIcon"), "=/home/u/.config/wrenfold/wrenfold.exe,0");

    // The ProgID made by another copy of the program stays as it is.
    ASSERT_EQ(Associate(u".y", false, u"/elsewhere/wrenfold.exe"), 0);
    EXPECT_EQ(Dump(u"WrenfoldFile\\DefaultIcon"), "=/home/u/.config/wrenfold/wrenfold.exe,0");
    // A default that merely begins with the ProgID counts as associated.
    Set(u".z", u"", u"WrenfoldFile.2");
    AssociationState state;
    ASSERT_EQ(ReadAssociation(u".z", &state), 0);
    EXPECT_TRUE(state.associated);
    // A key that went away since the page opened cannot be given back.
    EXPECT_EQ(Deassociate(u".gone", true), ErrDeassociate);
    // The same missing key is no error when the caller says it did not exist: there is nothing to
    // give back.
    EXPECT_EQ(Deassociate(u".gone", false), 0);
}

// Points the XDG variables at a temporary folder, so that the desktop's own files are neither read
// nor changed. The environment belongs to the whole process, so TearDown must undo what SetUp did
// or later tests would run with these folders.
class DesktopTest : public DeviceTest {
public:
    void SetUp() override {
        DeviceTest::SetUp();
        dir = TempDir();
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"}) {
            const char* old = std::getenv(v);
            // The value is copied because setenv may invalidate the pointer from getenv. An unset
            // variable is kept as nullopt, apart from an empty one, so that TearDown can unset it
            // again.
            saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir + "/system").c_str(), 1);
        // Asked for only now, since the path follows XDG_CONFIG_HOME as just set.
        file = DesktopDefaultsPath();
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        DeviceTest::TearDown();
    }
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, the same as an empty file.
    std::string Read() {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir, file;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(DesktopTest, DefaultsAreSetAndGivenBackKeepingEveryOtherLine) {
    EXPECT_EQ(file, dir + "/mimeapps.list");
    struct Case {
        const char* what;
        std::string before; // "" = no file
        std::vector<std::string> ours, notOurs;
        std::string after;
    };
    // Ours goes to the front of a type's list and the others keep their order behind it. A new
    // type is added at the end of the section, before its blank line, with the file's own line
    // ends. Taking ours back drops a line that held nothing else, as for text/x-csrc, and passes
    // over a type with no line, as for text/html.
    const Case cases[] = {
        {"no file",
         "",
         {"text/plain"},
         {},
         "[Default Applications]\ntext/plain=wrenfold.desktop;\n"},
        {"the previous default stays behind ours",
         "# mine\r\n[Added Associations]\r\ntext/plain=a.desktop;\r\n\r\n[Default Applications]\r\n"
         "text/plain=gedit.desktop;vim.desktop\r\ntext/"
         "html=firefox.desktop;\r\n\r\n[Other]\r\nx=y\r\n",
         {"text/plain", "text/x-csrc"},
         {},
         "# mine\r\n[Added Associations]\r\ntext/plain=a.desktop;\r\n\r\n[Default Applications]\r\n"
         "text/plain=wrenfold.desktop;gedit.desktop;vim.desktop;\r\ntext/html=firefox.desktop;\r\n"
         "text/x-csrc=wrenfold.desktop;\r\n\r\n[Other]\r\nx=y\r\n"},
        {"taking ours back restores the previous default",
         "[Default "
         "Applications]\ntext/plain=wrenfold.desktop;gedit.desktop;\ntext/"
         "x-csrc=wrenfold.desktop;\n",
         {},
         {"text/plain", "text/x-csrc", "text/html"},
         "[Default Applications]\ntext/plain=gedit.desktop;\n"},
        {"already ours",
         "[Default Applications]\ntext/plain=wrenfold.desktop;\n",
         {"text/plain"},
         {},
         "[Default Applications]\ntext/plain=wrenfold.desktop;\n"},
        {"a file without a last line feed",
         "[A]\nk=v",
         {"text/html"},
         {},
         "[A]\nk=v\n\n[Default Applications]\ntext/html=wrenfold.desktop;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (!c.before.empty()) Write(file, c.before);
        ASSERT_TRUE(SetDesktopDefaults(file, c.ours, c.notOurs));
        EXPECT_EQ(Read(), c.after);
        for (const std::string& t : c.ours)
            EXPECT_TRUE(IsDesktopDefault(file, t));
        for (const std::string& t : c.notOurs)
            EXPECT_FALSE(IsDesktopDefault(file, t));
    }

    // A file that cannot be read or replaced is reported, and left as it was.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(SetDesktopDefaults(file, {"text/plain"}, {}));
    // std::filesystem::remove throws for a folder that is not empty, so this also shows that the
    // failed call left nothing inside.
    std::filesystem::remove(file);
    EXPECT_FALSE(SetDesktopDefaults(dir + "/missing/mimeapps.list", {"text/plain"}, {}));
    EXPECT_FALSE(SetDesktopDefaults("", {"text/plain"}, {}));
}

TEST_F(DesktopTest, MimeTypesComeFromTheDatabaseWithThePlainTextFallback) {
    // The fields are weight, type and pattern, with optional flags behind. For .html the heavier
    // line, 80, wins over 50 although it comes second. The pattern *.PAS is found for .pas in
    // spite of its case and its trailing field.
    Write(dir + "/system/mime/globs2",
          "# comment\n50:text/x-c++src:*.cpp\n50:application/xhtml+xml:*.html\n"
          "80:text/html:*.html\n50:text/x-pascal:*.PAS:cs\n");
    Write(dir + "/data/mime/globs2", "60:text/x-mine:*.cpp\n");
    // The line in the data folder, weight 60, is taken over the system folder's line of weight 50.
    EXPECT_EQ(MimeTypeOf(u".cpp"), "text/x-mine");
    EXPECT_EQ(MimeTypeOf(u".html"), "text/html");
    EXPECT_EQ(MimeTypeOf(u".pas"), "text/x-pascal");
    EXPECT_EQ(MimeTypeOf(u".asm"), "text/plain");
}

} // namespace
} // namespace wf::test
