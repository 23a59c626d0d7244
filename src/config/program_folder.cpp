// Finding and preparing the per-user program folder before the device starts, and the default
// qinsert.txt the program puts there.
#include "config/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace wf {

namespace fs = std::filesystem;

namespace {

// The snippets a new user finds under "Вставка...": dates and times in the forms people write
// them, a signature line, and the tags that wrap a selection.
const char16_t kQuickInsert[] = u"Дата|%D.%M.%Y\r\n"
                                u"Время|%h:%m\r\n"
                                u"Дата и время|%D.%M.%Y %h:%m\r\n"
                                u"%SEPARATOR%\r\n"
                                u"Date (ISO)|%Y-%M-%D\r\n"
                                u"Time|%h:%m:%s\r\n"
                                u"Timestamp|%Y-%M-%D %h:%m:%s\r\n"
                                u"%SEPARATOR%\r\n"
                                u"Письмо\r\n"
                                u"\tЗдравствуйте!|Здравствуйте!%L%L%!\r\n"
                                u"\tС уважением|%L%LС уважением,%L\r\n"
                                u"Letter\r\n"
                                u"\tGreeting|Hello,%L%L%!\r\n"
                                u"\tRegards|%L%LBest regards,%L\r\n"
                                u"HTML\r\n"
                                u"\t<b>|<b>%!</b>\r\n"
                                u"\t<i>|<i>%!</i>\r\n"
                                u"\t<p>|<p>%!</p>\r\n";

// Decodes UTF-8 into a count of UTF-16 units; false when s is not valid UTF-8.
bool Utf16Length(const std::string& s, std::size_t* units) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= s.size() && more > 0) return false;
        for (int k = 1; k <= more; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        n += cp >= 0x10000 ? 2 : 1;
        i += static_cast<std::size_t>(more) + 1;
    }
    *units = n;
    return true;
}

// The folder the user asked for, or the XDG default. Empty with an error when there is none.
std::string ChooseFolder(const std::string& homeOption, std::string* error) {
    if (!homeOption.empty()) return homeOption;
    if (const char* v = std::getenv(kHomeVariable); v && *v) return v;
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && v[0] == '/')
        return std::string(v) + "/wrenfold";
    if (const char* v = std::getenv("HOME"); v && v[0] == '/')
        return std::string(v) + "/.config/wrenfold";
    *error = "cannot tell where the program folder is: HOME is not set (use --home DIR or " +
             std::string(kHomeVariable) + ")";
    return {};
}

// Makes dir and its missing parents, each with mode 0700.
bool MakeFolder(const fs::path& dir, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    if (fs::exists(fs::symlink_status(dir, ec)) && !fs::is_directory(dir, ec)) {
        *error = "the program folder " + dir.string() + " is not a folder";
        return false;
    }
    if (dir.has_parent_path() && dir.parent_path() != dir && !MakeFolder(dir.parent_path(), error))
        return false;
    if (!fs::create_directory(dir, ec) && !fs::is_directory(dir)) {
        *error = "cannot make the program folder " + dir.string() + ": " + ec.message();
        return false;
    }
    // Between creation and this call the folder is still empty: nothing can leak.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
        *error = "cannot make the program folder " + dir.string() + " private: " + ec.message();
        return false;
    }
    return true;
}

// Writes the default qinsert.txt when the folder has none: through a temporary file, so that
// an interrupted start never leaves half a file that then counts as the user's.
void PutDefaultQuickInsert(const fs::path& dir) {
    std::error_code ec;
    const fs::path target = dir / "qinsert.txt";
    if (fs::exists(fs::symlink_status(target, ec))) return;
    const fs::path temp = dir / "qinsert.txt.new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string bytes = DefaultQuickInsertFile();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return; // without it the menu item is greyed, as on a device without the file
        }
    }
    fs::rename(temp, target, ec);
    if (ec) fs::remove(temp, ec);
}

} // namespace

std::string DefaultQuickInsertFile() {
    std::string bytes = "\xFF\xFE";
    for (const char16_t* p = kQuickInsert; *p; ++p) {
        bytes += static_cast<char>(*p & 0xFF);
        bytes += static_cast<char>(*p >> 8);
    }
    return bytes;
}

ProgramFolder PrepareProgramFolder(const std::string& homeOption, const std::string& exeName) {
    ProgramFolder result;
    const std::string chosen = ChooseFolder(homeOption, &result.error);
    if (chosen.empty()) return result;
    std::error_code ec;
    fs::path dir = fs::absolute(fs::path(chosen), ec);
    if (ec) {
        result.error = "cannot use the program folder " + chosen + ": " + ec.message();
        return result;
    }
    dir = dir.lexically_normal();
    std::string path = dir.string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::size_t units = 0;
    if (!Utf16Length(path, &units)) {
        result.error = "the program folder's path is not UTF-8: " + path;
        return result;
    }
    std::size_t exeUnits = 0;
    Utf16Length(exeName, &exeUnits);
    const std::size_t modulePath = units + 1 + exeUnits;
    if (modulePath > kMaxModulePath) {
        result.error = "the program folder's path is too long (" + std::to_string(units) +
                       " characters; the program's path in it may have at most " +
                       std::to_string(kMaxModulePath) + "): " + path;
        return result;
    }
    if (!MakeFolder(fs::path(path), &result.error)) return result;
    PutDefaultQuickInsert(fs::path(path));
    result.path = path;
    return result;
}

} // namespace wf
