// Reading scripts: words and quoted strings, key chords, and the checks of each command's
// arguments, so that a faulty script stops before it runs, at the line at fault.
#include "script/language.h"

#include "platform/winuser.h"

#include <cstdlib>
#include <optional>

namespace wf::script {
namespace {

// One word or string of a script line. The quoted flag is what tells the text "none" in quotes
// from the bare keyword none, so Builder checks it before it accepts a token as text, number or
// word.
struct Token {
    std::string value; // a word as written, or a string with its escapes resolved
    bool quoted = false;
};

struct KeyName {
    const char* name;
    ce::UINT vk;
};

// Names must be written in lower case here, because KeyOf lowers its input before comparing.
// Several names may share one key code, as enter and return do.
constexpr KeyName kKeys[] = {
    {"enter", ce::VK_RETURN},   {"return", ce::VK_RETURN}, {"escape", ce::VK_ESCAPE},
    {"esc", ce::VK_ESCAPE},     {"tab", ce::VK_TAB},       {"space", ce::VK_SPACE},
    {"backspace", ce::VK_BACK}, {"delete", ce::VK_DELETE}, {"del", ce::VK_DELETE},
    {"insert", ce::VK_INSERT},  {"ins", ce::VK_INSERT},    {"home", ce::VK_HOME},
    {"end", ce::VK_END},        {"pageup", ce::VK_PRIOR},  {"pagedown", ce::VK_NEXT},
    {"up", ce::VK_UP},          {"down", ce::VK_DOWN},     {"left", ce::VK_LEFT},
    {"right", ce::VK_RIGHT},    {"ctrl", ce::VK_CONTROL},  {"control", ce::VK_CONTROL},
    {"shift", ce::VK_SHIFT},    {"alt", ce::VK_MENU},
};

// Folds ASCII letters only, independent of the locale; bytes of UTF-8 sequences pass through
// unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Looks a name up in three steps: the table, then single letters and digits, then F1 to F12.
// Letters go back to upper case because the virtual-key code of a letter is its capital in ASCII:
// "s" gives 'S' (0x53). An empty name matches nothing, which is how ParseChord rejects chords such
// as "Ctrl+".
std::optional<ce::UINT> KeyOf(std::string_view name) {
    const std::string n = Lower(name);
    for (const KeyName& k : kKeys)
        if (n == k.name) return k.vk;
    if (n.size() == 1 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= '0' && n[0] <= '9')))
        return static_cast<ce::UINT>(n[0] >= 'a' ? n[0] - 'a' + 'A' : n[0]);
    // A lone "f" has already been taken as the letter key, so at least one digit follows here.
    // "f12" gives f = 12 and VK_F1 + 11; "f13" falls through to nullopt.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        int f = 0;
        for (std::size_t i = 1; i < n.size(); ++i) {
            if (n[i] < '0' || n[i] > '9') return std::nullopt;
            f = f * 10 + (n[i] - '0');
        }
        if (f >= 1 && f <= 12) return ce::VK_F1 + static_cast<ce::UINT>(f - 1);
    }
    return std::nullopt;
}

bool IsModifier(ce::UINT vk) {
    return vk == ce::VK_CONTROL || vk == ce::VK_SHIFT || vk == ce::VK_MENU;
}

// Returns the digit's value, or -1 for any other character, which the \x escape relies on to
// refuse bad digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes UTF-8; false at the first byte that is not part of a valid sequence.
bool DecodeUtf8(const std::string& s, std::u16string* out) {
    // On failure the output keeps whatever was decoded before the bad byte, so a caller that goes
    // on after false has to clear it, as Utf16 does.
    out->clear();
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        int extra;
        // The lead byte fixes the length and supplies the top bits. C0 and C1 are refused because
        // they could only begin overlong forms of ASCII, and F5 and above because they would
        // exceed U+10FFFF.
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte; a sequence cut off by the end of the
        // string is refused before the loop reads past it.
        if (extra && i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Refuses what the lead byte alone cannot rule out: overlong three- and four-byte forms,
        // encoded surrogates, and values above U+10FFFF such as those that F4 90 begins.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        // Code points beyond the BMP become a surrogate pair. U+1F600 leaves 0xF600 after the
        // subtraction, giving D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            out->push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Tokenizer for a single line. It holds a view of the line and a pointer for the error text, so
// both must outlive it; the text is set only when a method returns false, and Parse adds the file
// name and line number.
class LineReader {
public:
    LineReader(std::string_view line, std::string* error) : s_(line), error_(error) {}

    // Splits the line into words and strings; a '#' outside a string starts a comment.
    bool Tokens(std::vector<Token>* out) {
        std::size_t i = 0;
        while (i < s_.size()) {
            const char c = s_[i];
            // The carriage return counts as a blank, so scripts with CRLF line ends read the same
            // as those with LF, although Parse splits at LF alone.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                Token t;
                t.quoted = true;
                // String moves i past the closing quote, so the next token may follow directly:
                // "a""b" yields two strings.
                if (!String(&i, &t.value)) return false;
                out->push_back(std::move(t));
            } else {
                std::size_t j = i;
                // A quote or '#' also ends a word, so no space is needed before a string or a
                // comment: type"hi"#note gives the word type and the string hi.
                while (j < s_.size() && s_[j] != ' ' && s_[j] != '\t' && s_[j] != '\r' &&
                       s_[j] != '"' && s_[j] != '#')
                    ++j;
                out->push_back({std::string(s_.substr(i, j - i)), false});
                i = j;
            }
        }
        return true;
    }

private:
    bool Fail(const std::string& what) {
        *error_ = what;
        return false;
    }

    // Reads a string starting at the opening quote at *i; leaves *i after the closing one.
    bool String(std::size_t* i, std::string* out) {
        // p is the read position; *i is written only on success. The result is raw bytes, not yet
        // checked as UTF-8, since file contents may be in any encoding.
        std::size_t p = *i + 1;
        for (;;) {
            if (p >= s_.size()) return Fail("the string has no closing quote");
            const char c = s_[p];
            if (c == '"') break;
            // ${NAME} is replaced by the environment variable's value. The value is appended as it
            // is, so backslashes, quotes or ${ inside it are not interpreted again, and a Windows
            // path needs no doubling. A '$' without a following '{' is an ordinary character.
            if (c == '$' && p + 1 < s_.size() && s_[p + 1] == '{') {
                const std::size_t close = s_.find('}', p + 2);
                if (close == std::string_view::npos) return Fail("${ has no closing }");
                const std::string name(s_.substr(p + 2, close - p - 2));
                const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
                // An unset variable or an empty name stops the script here rather than leaving a
                // gap in a path or text.
                if (!value) return Fail("the environment variable '" + name + "' is not set");
                *out += value;
                p = close + 1;
                continue;
            }
            if (c != '\\') {
                *out += c;
                ++p;
                continue;
            }
            // A backslash as the line's last character has nothing to escape, and the string
            // cannot be closed any more.
            if (p + 1 >= s_.size()) return Fail("the string has no closing quote");
            const char e = s_[p + 1];
            // Steps over the backslash and the escape letter together; for \x, p now stands on the
            // first hex digit.
            p += 2;
            switch (e) {
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            case 't':
                *out += '\t';
                break;
            case '\\':
            case '"':
            // \$ lets a script write a literal ${ without it being taken as a variable.
            case '$':
                *out += e;
                break;
            case 'x': {
                // The bounds are tested before each digit is read, and a missing digit counts as
                // an invalid one. Exactly two digits are used: \x41B is the byte 0x41 followed by
                // the letter B.
                const int hi = p < s_.size() ? HexDigit(s_[p]) : -1;
                const int lo = p + 1 < s_.size() ? HexDigit(s_[p + 1]) : -1;
                if (hi < 0 || lo < 0) return Fail("\\x needs two hexadecimal digits");
                *out += static_cast<char>(hi * 16 + lo);
                p += 2;
                break;
            }
            default:
                return Fail(std::string("unknown escape \\") + e +
                            " (known: \\n \\r \\t \\\\ \\\" \\$ \\xHH)");
            }
        }
        *i = p + 1;
        return true;
    }

    std::string_view s_;
    std::string* error_;
};

// Checks the arguments of one command against what it takes.
class Builder {
public:
    // Keeps a reference to the arguments, so the vector must outlive the Builder. Index 0 is the
    // first argument after the command word, or after the subject for a check.
    Builder(const std::vector<Token>& args, std::string* error) : args_(args), error_(error) {}

    // Stores the message and returns false, so that a caller can write return Fail(...) in one
    // step.
    bool Fail(const std::string& what) {
        *error_ = what;
        return false;
    }
    std::size_t Size() const { return args_.size(); }
    // Both bounds are inclusive; passing the same value twice demands an exact count.
    bool Count(const std::string& usage, std::size_t lo, std::size_t hi) {
        if (args_.size() < lo || args_.size() > hi) return Fail("usage: " + usage);
        return true;
    }
    // Takes only quoted tokens and hands over their bytes unchecked, as paths and expected file
    // contents need. Text adds the UTF-8 check for whatever is compared or typed as UTF-16.
    bool String(std::size_t i, const std::string& usage, std::string* out) {
        if (i >= args_.size() || !args_[i].quoted)
            return Fail("usage: " + usage + " (text goes in double quotes)");
        *out = args_[i].value;
        return true;
    }
    bool Text(std::size_t i, const std::string& usage, std::u16string* out) {
        std::string bytes;
        if (!String(i, usage, &bytes)) return false;
        if (!DecodeUtf8(bytes, out)) return Fail("the text is not valid UTF-8");
        return true;
    }
    bool Number(std::size_t i, const std::string& usage, long long lo, long long hi,
                long long* out) {
        // The limit of 12 characters keeps the sum below from overflowing: at most 999999999999,
        // far inside a long long. Longer input gets the usage message.
        if (i >= args_.size() || args_[i].quoted || args_[i].value.empty() ||
            args_[i].value.size() > 12)
            return Fail("usage: " + usage);
        long long v = 0;
        for (char c : args_[i].value) {
            // Only digits pass, so a sign is refused too: -5 is reported as not a number, whatever
            // the range allows.
            if (c < '0' || c > '9') return Fail("'" + args_[i].value + "' is not a number");
            v = v * 10 + (c - '0');
        }
        if (v < lo || v > hi)
            return Fail(args_[i].value + " is out of range (" + std::to_string(lo) + " to " +
                        std::to_string(hi) + ")");
        *out = v;
        return true;
    }
    // A word as written (not a string).
    bool Word(std::size_t i, std::string* out) const {
        if (i >= args_.size() || args_[i].quoted) return false;
        *out = args_[i].value;
        return true;
    }
    // The keyword passed in must be lower case, since only the script's word is lowered. A quoted
    // string never matches.
    bool IsWord(std::size_t i, const char* word) const {
        std::string w;
        return Word(i, &w) && Lower(w) == word;
    }

private:
    const std::vector<Token>& args_;
    std::string* error_;
};

constexpr long long kMaxCoordinate = 8191;
// One day in milliseconds, 86400000.
constexpr long long kMaxWait = 24LL * 3600 * 1000;

// Reads exactly n coordinates and appends them in script order, so drag leaves X1, Y1, X2, Y2 in
// numbers[0] to numbers[3]. Each must lie in 0 to kMaxCoordinate.
bool Points(Builder& b, const std::string& usage, std::size_t n, Command* c) {
    if (!b.Count(usage, n, n)) return false;
    for (std::size_t i = 0; i < n; ++i) {
        long long v;
        if (!b.Number(i, usage, 0, kMaxCoordinate, &v)) return false;
        c->numbers.push_back(v);
    }
    return true;
}

// Handles the arguments after check SUBJECT; the subject arrives in lower case and is no longer
// among them. Each branch sets the op and the fields that belong to it; c may be half filled when
// false is returned, and Parse then drops it.
bool BuildCheck(Builder& b, const std::string& subject, Command* c) {
    if (subject == "text" || subject == "title" || subject == "window") {
        const std::string usage = "check " + subject + " \"TEXT\"";
        c->op = subject == "text"    ? Op::CheckText
                : subject == "title" ? Op::CheckTitle
                                     : Op::CheckWindow;
        return b.Count(usage, 1, 1) && b.Text(0, usage, &c->text);
    }
    if (subject == "modified") {
        c->op = Op::CheckModified;
        const char* usage = "check modified yes|no";
        if (!b.Count(usage, 1, 1)) return false;
        if (b.IsWord(0, "yes")) {
            c->flag = true;
        } else if (!b.IsWord(0, "no")) {
            // For no, the flag stays as Parse's value-initialized Command left it; any other word
            // is an error rather than a silent no.
            return b.Fail(std::string("usage: ") + usage);
        }
        return true;
    }
    if (subject == "caret") {
        c->op = Op::CheckCaret;
        const char* usage = "check caret LINE COLUMN (counted from 1)";
        long long line, column;
        if (!b.Count(usage, 2, 2) || !b.Number(0, usage, 1, 1LL << 31, &line) ||
            !b.Number(1, usage, 1, 1LL << 31, &column))
            return false;
        // Both values are kept as written, counted from 1; nothing is converted to a zero-based
        // position here.
        c->numbers = {line, column};
        return true;
    }
    if (subject == "documents") {
        c->op = Op::CheckDocuments;
        long long n;
        if (!b.Count("check documents N", 1, 1) || !b.Number(0, "check documents N", 1, 10, &n))
            return false;
        c->numbers = {n};
        return true;
    }
    if (subject == "message") {
        c->op = Op::CheckMessage;
        const char* usage = "check message \"TEXT\" | check message none";
        if (!b.Count(usage, 1, 1)) return false;
        // Bare none asks for no message, while "none" in quotes is an expected text and goes on to
        // Text below.
        if (b.IsWord(0, "none")) {
            c->none = true;
            return true;
        }
        return b.Text(0, usage, &c->text);
    }
    if (subject == "file") {
        c->op = Op::CheckFile;
        const char* usage = "check file \"PATH\" \"BYTES\" | check file \"PATH\" none";
        std::string path, bytes;
        if (!b.Count(usage, 2, 2) || !b.String(0, usage, &path)) return false;
        if (path.empty()) return b.Fail("the file's path is empty");
        if (b.IsWord(1, "none")) {
            c->none = true;
        } else if (!b.String(1, usage, &bytes)) {
            return false;
        }
        // There are always two entries, path first. With none the second is left empty, so whoever
        // carries out the check has to look at c->none before comparing bytes.
        c->strings = {path, bytes};
        return true;
    }
    if (subject == "item") {
        c->op = Op::CheckItem;
        const char* usage = "check item \"CAPTION\" ... checked|unchecked|greyed|enabled";
        // Requires at least one caption and the state word; this also keeps Size() - 1 below from
        // wrapping round.
        if (b.Size() < 2) return b.Fail(std::string("usage: ") + usage);
        static const char* const states[] = {"checked", "unchecked", "greyed", "enabled"};
        std::string state;
        // For this check count holds an index into states, not a repetition: 0 checked, 1
        // unchecked, 2 greyed, 3 enabled. The order of the array is therefore part of what the
        // consumer of the command depends on. -1 marks a state not yet found.
        c->count = -1;
        if (b.Word(b.Size() - 1, &state))
            for (int i = 0; i < 4; ++i)
                if (Lower(state) == states[i]) c->count = i;
        if (c->count < 0) return b.Fail(std::string("usage: ") + usage);
        // Everything before the last argument is a caption: check item "Edit" "Undo" greyed stores
        // Edit and Undo as the path and 2 as the state.
        for (std::size_t i = 0; i + 1 < b.Size(); ++i) {
            std::u16string t;
            if (!b.Text(i, usage, &t)) return false;
            c->captions.push_back(t);
        }
        return true;
    }
    return b.Fail("unknown check '" + subject +
                  "' (known: text, title, modified, caret, documents, message, window, file, "
                  "item)");
}

// Builds every command except check, which Parse sends to BuildCheck. The word arrives in lower
// case. As in BuildCheck, a false return leaves the reason in the Builder's error text.
bool Build(const std::string& word, Builder& b, Command* c) {
    if (word == "key") {
        const char* usage = "key CHORD [COUNT], e.g. key Ctrl+S, key Down 3";
        std::string chord;
        if (!b.Count(usage, 1, 2) || !b.Word(0, &chord))
            return b.Fail(std::string("usage: ") + usage);
        if (!ParseChord(chord, &c->keys)) return b.Fail("unknown key chord '" + chord + "'");
        // Without a count the key is pressed once; the upper limit of 1000 means the cast to int
        // below loses nothing.
        long long n = 1;
        if (b.Size() == 2 && !b.Number(1, usage, 1, 1000, &n)) return false;
        c->op = Op::Key;
        c->count = static_cast<int>(n);
        return true;
    }
    if (word == "type") {
        c->op = Op::Type;
        return b.Count("type \"TEXT\"", 1, 1) && b.Text(0, "type \"TEXT\"", &c->text);
    }
    if (word == "tap" || word == "hold") {
        c->op = word == "tap" ? Op::Tap : Op::Hold;
        return Points(b, word + " X Y", 2, c);
    }
    if (word == "drag") {
        c->op = Op::Drag;
        return Points(b, "drag X1 Y1 X2 Y2", 4, c);
    }
    if (word == "menu") {
        c->op = Op::Menu;
        const char* usage = "menu \"CAPTION\" [\"CAPTION\"...]";
        // One to eight captions, kept in the order written, outermost menu first.
        if (!b.Count(usage, 1, 8)) return false;
        for (std::size_t i = 0; i < b.Size(); ++i) {
            std::u16string t;
            if (!b.Text(i, usage, &t)) return false;
            c->captions.push_back(t);
        }
        return true;
    }
    if (word == "button") {
        c->op = Op::Button;
        return b.Count("button \"CAPTION\"", 1, 1) && b.Text(0, "button \"CAPTION\"", &c->text);
    }
    if (word == "field") {
        c->op = Op::Field;
        return b.Count("field \"LABEL\"", 1, 1) && b.Text(0, "field \"LABEL\"", &c->text);
    }
    if (word == "close") {
        c->op = Op::Close;
        return b.Count("close", 0, 0);
    }
    if (word == "wait") {
        c->op = Op::Wait;
        long long ms;
        if (!b.Count("wait MILLISECONDS", 1, 1) ||
            !b.Number(0, "wait MILLISECONDS", 0, kMaxWait, &ms))
            return false;
        c->numbers = {ms};
        return true;
    }
    if (word == "screenshot") {
        c->op = Op::Screenshot;
        std::string path;
        if (!b.Count("screenshot \"FILE.png\"", 1, 1) ||
            !b.String(0, "screenshot \"FILE.png\"", &path))
            return false;
        if (path.empty()) return b.Fail("the screenshot's path is empty");
        c->strings = {path};
        return true;
    }
    return b.Fail("unknown command '" + word +
                  "' (known: key, type, tap, hold, drag, menu, button, field, close, wait, "
                  "screenshot, check)");
}

} // namespace

// Turns "Ctrl+Shift+S" into {VK_CONTROL, VK_SHIFT, 'S'}, in the order written. keys is emptied
// first, and after a false return it may hold the parts read so far, so it must not be used then.
bool ParseChord(std::string_view chord, std::vector<ce::UINT>* keys) {
    keys->clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = chord.find('+', start);
        const std::string_view part = chord.substr(
            start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        const std::optional<ce::UINT> vk = KeyOf(part);
        // Unknown names end here, and so do the empty parts of "Ctrl+" and "Ctrl++S".
        if (!vk) return false;
        const bool last = plus == std::string_view::npos;
        // Modifiers come first, once each; the last part is the key (a modifier alone is a
        // key too).
        if (!last) {
            if (!IsModifier(*vk)) return false;
            for (ce::UINT k : *keys)
                if (k == *vk) return false;
        }
        keys->push_back(*vk);
        if (last) return true;
        start = plus + 1;
    }
}

// Reads the whole source before anything runs and stops at the first faulty line. On false, out
// still holds the commands of the lines before it, so the caller must discard the script. An empty
// source gives a script without commands and returns true.
bool Parse(std::string_view source, const std::string& name, Script* out, std::string* error) {
    out->name = name;
    out->commands.clear();
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        // The last line needs no line feed; pos then becomes size + 1 and ends the loop.
        if (end == std::string_view::npos) end = source.size();
        const std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        // Counted before any line is skipped, so blank and comment lines keep the numbers in step
        // with an editor's.
        ++lineNo;
        std::string what;
        std::vector<Token> tokens;
        // Captures by reference, so it reports the text that what holds when it is called,
        // including what the reader or Builder wrote there. The result looks like name:12: reason.
        auto fail = [&] {
            *error = name + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        // Concerns only a NUL in the source itself; the escape \x00 can still put one into a
        // string, for instance for the expected bytes of a file.
        if (line.find('\0') != std::string_view::npos) {
            what = "the line holds a NUL byte";
            return fail();
        }
        LineReader reader(line, &what);
        if (!reader.Tokens(&tokens)) return fail();
        if (tokens.empty()) continue;
        if (tokens[0].quoted) {
            what = "a line starts with a command, not with text";
            return fail();
        }
        Command c{};
        c.line = lineNo;
        std::string word = Lower(tokens[0].value);
        std::vector<Token> args(tokens.begin() + 1, tokens.end());
        if (word == "check") {
            if (args.empty() || args[0].quoted) {
                what = "usage: check WHAT ..., e.g. check text \"hello\"";
                return fail();
            }
            const std::string subject = Lower(args[0].value);
            // The subject is removed before the Builder looks at the arguments, so BuildCheck's
            // indexes start at the first one after it.
            args.erase(args.begin());
            Builder b(args, &what);
            if (!BuildCheck(b, subject, &c)) return fail();
        } else {
            Builder b(args, &what);
            if (!Build(word, b, &c)) return fail();
        }
        out->commands.push_back(std::move(c));
    }
    return true;
}

// Never fails. If the input is not valid UTF-8 as a whole, every byte from 0x80 up becomes one
// U+FFFD, even those in valid sequences, so the result has one unit per input byte: 63 61 66 E9
// gives "caf" and one mark.
std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    if (!DecodeUtf8(utf8, &out)) {
        // Paths and bytes from outside: keep what decodes, mark the rest.
        out.clear();
        for (unsigned char c : utf8)
            out.push_back(c < 0x80 ? c : u'\uFFFD');
    }
    return out;
}

// The output is always valid UTF-8: a surrogate without its partner becomes U+FFFD instead of
// failing. Converting such text back therefore does not restore it.
std::string Utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, written below as F0 9F 98 80. The extra ++i skips the low half, which is
            // already used.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Renders bytes for a message, on one line and in quotes, with the escape forms that
// LineReader::String reads. Long input is cut to about 160 bytes around focus, a byte offset such
// as the place of a difference, and "..." marks each cut end.
std::string Quote(const std::string& bytes, std::size_t focus) {
    constexpr std::size_t kShown = 160;
    std::size_t from = 0, to = bytes.size();
    if (bytes.size() > kShown) {
        // Half the window goes before the focus. With 1000 bytes and focus 500, bytes 420 to 579
        // are shown; with focus 50 the window starts at 0.
        from = focus > kShown / 2 ? focus - kShown / 2 : 0;
        // Never start inside a UTF-8 sequence.
        while (from > 0 && (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80)
            --from;
        to = std::min(bytes.size(), from + kShown);
        // Extends the end to finish a character that the cut would split. Otherwise valid text
        // would fail the decoding below and have its non-ASCII characters shown as escapes.
        while (to < bytes.size() && (static_cast<unsigned char>(bytes[to]) & 0xC0) == 0x80)
            ++to;
    }
    std::string out = from > 0 ? "..." : "";
    out += '"';
    static const char kHex[] = "0123456789ABCDEF";
    // Bytes that are not UTF-8 text (a file in another encoding) are shown as escapes.
    std::u16string ignored;
    // Decided for the whole window: a single invalid byte makes every byte from 0x80 up appear as
    // \xHH, while valid text keeps its characters readable.
    const bool text = DecodeUtf8(bytes.substr(from, to - from), &ignored);
    for (std::size_t i = from; i < to; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            // Control characters without a short form above are always escaped, valid UTF-8 or
            // not: 0x1B becomes \x1B.
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !text)) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (to < bytes.size()) out += "...";
    return out;
}

// Here focus counts UTF-16 units, so it is converted to a byte offset by measuring the UTF-8
// length of the text before it. For "naïve" and focus 3, the prefix "naï" takes four bytes and the
// byte focus is 4. The min keeps a focus beyond the end at the end.
std::string Quote(const std::u16string& text, std::size_t focus) {
    return Quote(Utf8(text), Utf8(text.substr(0, std::min(focus, text.size()))).size());
}

} // namespace wf::script
