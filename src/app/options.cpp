// Parsing of the desktop program's options.
#include "app/options.h"

#include "platform/kernel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace wf::app {

// Turns the environment and the command line into one Options value, and prepares file names and
// the instance group for the caller. ParseOptions sends both sources through the same Apply,
// environment first, so they obey the same limits and a later value replaces an earlier one.
// Parsing stops at the first error and leaves it in Options::error, which the caller must check
// before using the rest. File arguments are stored as given; ProgramArguments makes them absolute
// and quotes them in a separate step.
const char* const kUsage =
    "usage: wrenfold [options] [file]\n"
    "  --scale N        show the device screen N times larger (1..8)\n"
    "  --size WxH       device screen size in pixels (default 480x640)\n"
    "  --dpi N          device dots per inch (default 96)\n"
    "  --codepage N     the device's ANSI code page (default 1251)\n"
    "  --home DIR       the program folder (settings, recent files; default\n"
    "                   $XDG_CONFIG_HOME/wrenfold or ~/.config/wrenfold)\n"
    "  --headless       run without a desktop window, driven by a script\n"
    "  --script FILE    the script of a headless run (- = standard input)\n"
    "  --help           this text\n"
    "Environment: WF_SCALE, WF_SIZE, WF_DPI, WF_CODEPAGE give the same defaults;\n"
    "WRENFOLD_HOME names the program folder when --home is not given.\n"
    "A second start hands its file to the program already running with the same folder.\n";

namespace {

// Takes plain digits only, with no sign or blanks. The limit of nine digits keeps v at 999999999
// or less, so it cannot overflow before the range check. *out is untouched on failure.
bool ParseInt(std::string_view s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseSize(std::string_view s, int* w, int* h) {
    // Splits at the first x, so "480x" fails on its empty height and "480x640x2" on the second x.
    // The width is stored before the height is read, so a false result can leave *w changed.
    const auto x = s.find('x');
    return x != std::string_view::npos && ParseInt(s.substr(0, x), 120, 8192, w) &&
           ParseInt(s.substr(x + 1), 160, 8192, h);
}

std::u16string FromUtf8(const char* s) {
    // The length is passed explicitly, so the count and the result include no terminating null.
    const int n =
        ce::MultiByteToWideChar(ce::CP_UTF8, 0, s, static_cast<int>(std::strlen(s)), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (n > 0)
        ce::MultiByteToWideChar(ce::CP_UTF8, 0, s, static_cast<int>(std::strlen(s)), out.data(), n);
    return out;
}

// Applies one option; false with an error message when it is not valid.
bool Apply(Options& o, std::string_view name, std::string_view value) {
    ce::device::Profile& p = o.profile;
    // A good value returns at once; a bad one falls through the chain to the shared message at the
    // end.
    if (name == "scale") {
        if (ParseInt(value, 1, 8, &o.display.scale)) return true;
    } else if (name == "size") {
        if (ParseSize(value, &p.screenWidth, &p.screenHeight)) return true;
    } else if (name == "dpi") {
        if (ParseInt(value, 48, 480, &p.dpi)) return true;
    } else if (name == "codepage") {
        int cp = 0;
        // Being in range is not enough: the number must also name a code page that the platform
        // knows.
        if (ParseInt(value, 1, 65535, &cp) && ce::IsValidCodePage(static_cast<ce::UINT>(cp))) {
            p.ansiCodePage = static_cast<ce::UINT>(cp);
            return true;
        }
    } else if (name == "script") {
        if (!value.empty()) {
            o.script = std::string(value);
            return true;
        }
    } else if (name == "home") {
        if (!value.empty()) {
            o.home = std::string(value);
            return true;
        }
    } else {
        o.error = "unknown option --" + std::string(name);
        return false;
    }
    o.error = "bad value '" + std::string(value) + "' for --" + std::string(name);
    return false;
}

} // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    o.profile.virtualClock = false;
    static const char* const env[][2] = {
        {"WF_SCALE", "scale"}, {"WF_SIZE", "size"}, {"WF_DPI", "dpi"}, {"WF_CODEPAGE", "codepage"}};
    for (auto& e : env) {
        const char* v = std::getenv(e[0]);
        // A variable set to nothing counts as unset. A bad one is named in front of the message,
        // as in "WF_SCALE: bad value '9' for --scale".
        if (v && *v && !Apply(o, e[1], v)) {
            o.error = std::string(e[0]) + ": " + o.error;
            return o;
        }
    }
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--") {
            // Steps over the "--" itself, so that a file name after it may begin with dashes.
            ++i;
            break;
        }
        // The first argument that is not a long option ends the options, so "a.txt --help" hands
        // over two file arguments.
        if (a.size() < 3 || a.substr(0, 2) != "--") break;
        a.remove_prefix(2);
        if (a == "help") {
            o.help = true;
            continue;
        }
        if (a == "headless") {
            o.headless = true;
            continue;
        }
        std::string_view value;
        // Accepts "--scale=2" and "--scale 2". Only the first '=' splits, so "--home=a=b" gives
        // "a=b". In the second form the next argument is the value even if it begins with dashes.
        const auto eq = a.find('=');
        if (eq != std::string_view::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            o.error = "--" + std::string(a) + " needs a value";
            return o;
        }
        if (!Apply(o, a, value)) return o;
    }
    for (; i < argc; ++i)
        o.profile.args.push_back(FromUtf8(argv[i]));
    // True when exactly one of the two was given. It is checked after the loop so that their order
    // does not matter.
    if (o.headless != !o.script.empty()) {
        o.error = "--headless and --script go together";
        return o;
    }
    // A scripted run keeps its own time, so that it runs the same way every time.
    if (o.headless) o.profile.virtualClock = true;
    return o;
}

bool ProgramArguments(const std::vector<std::u16string>& given, std::vector<std::u16string>* out,
                      std::string* error) {
    // given and out must be different vectors, as this empties out before given is read.
    out->clear();
    for (const std::u16string& arg : given) {
        if (arg.find(u'"') != std::u16string::npos) {
            *error = "a file name with a double quote cannot be opened";
            return false;
        }
        std::u16string path = arg;
        if (!path.empty() && path[0] != u'/') {
            // Against this process's working folder, also when the file goes to another instance.
            std::error_code ec;
            const std::filesystem::path cwd = std::filesystem::current_path(ec);
            // When the working folder cannot be found, the name stays relative.
            if (!ec) {
                const std::u8string base = cwd.u8string();
                const std::string utf8(base.begin(), base.end());
                std::u16string prefix = FromUtf8(utf8.c_str());
                // A working folder of "/" already ends in a slash and must not get a second one.
                if (!prefix.empty() && prefix.back() != u'/') prefix += u'/';
                path = prefix + path;
            }
        }
        // The device puts an argument with a blank in double quotes itself; of several, the
        // others get them here, or the device's splitting would take them all as the first.
        const bool blank = path.find_first_of(u" \t") != std::u16string::npos;
        // With a.txt and "b c.txt" given in /tmp, the first becomes "/tmp/a.txt" with quotes added
        // and the second stays bare for the device to quote. A single argument never gets quotes
        // here.
        out->push_back(given.size() > 1 && !blank ? u"\"" + path + u"\"" : path);
    }
    return true;
}

std::string InstanceGroupOf(const std::string& folder) {
    // The hash works on the path's exact bytes, so two spellings of one folder, such as with and
    // without a final slash, give different names.
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (const unsigned char c : folder) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string name = "home-";
    // Highest four bits first, always sixteen digits, leading zeros included.
    for (int i = 15; i >= 0; --i)
        name += digits[(h >> (i * 4)) & 0xF];
    return name;
}

} // namespace wf::app
