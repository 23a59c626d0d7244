// Reading scripts: what each command line becomes, and the errors with their lines for lines
// that misuse the language.
#include "script/language.h"

#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace wf::script {
namespace {

// One command as a short text: the operation's index, numbers, keys, strings and texts.
std::string Describe(const Command& c) {
    std::string out = std::to_string(static_cast<int>(c.op));
    for (long long n : c.numbers)
        out += " " + std::to_string(n);
    for (ce::UINT k : c.keys)
        out += " k" + std::to_string(k);
    // A count of 1 is left out, so "key Down" and "key Down 1" would read the same. An item check
    // keeps its expected state in this field too: "checked" shows as x0 and "greyed" as x2.
    if (c.count != 1) out += " x" + std::to_string(c.count);
    for (const std::string& s : c.strings)
        out += " " + Quote(s);
    // Empty text leaves no trace, which is why check title "" is expected as the bare operation.
    if (!c.text.empty()) out += " " + Quote(c.text);
    for (const std::u16string& s : c.captions)
        out += " " + Quote(s);
    if (c.flag) out += " yes";
    if (c.none) out += " none";
    return out;
}

std::string One(const std::string& line) {
    Script s;
    std::string error;
    // The prefixes "error: " and "commands: " match no expected description, so a line that fails
    // to parse, or gives more or fewer than one command, shows its reason in the failed
    // comparison.
    if (!Parse(line, "t", &s, &error)) return "error: " + error;
    if (s.commands.size() != 1) return "commands: " + std::to_string(s.commands.size());
    return Describe(s.commands[0]);
}

// The function shares its name with the enum, so the parameter's type needs the full name. In
// Op(Op::Key) the outer name is this function, while the one before :: can only be the enum.
std::string Op(wf::script::Op op) {
    return std::to_string(static_cast<int>(op));
}

TEST(ScriptLanguage, CommandLinesBecomeTheirCommands) {
    // The value holds a space on purpose: an expanded variable must stay part of its quoted string
    // and not split the line into more words.
    setenv("WF_SCRIPT_TEST_DIR", "/tmp/x y", 1);
    // Keys appear as virtual key codes in the order written: Ctrl is 17, Shift 16 and S 83, so
    // Ctrl+S becomes k17 k83. Command and key names are taken in any case, and a # inside quotes
    // does not start a comment.
    const struct {
        const char* line;
        std::string want;
    } cases[] = {
        {"key Ctrl+S", Op(Op::Key) + " k17 k83"},
        {"KEY ctrl+shift+END", Op(Op::Key) + " k17 k16 k35"},
        {"key Down 3", Op(Op::Key) + " k40 x3"},
        {"key F10", Op(Op::Key) + " k121"},
        {"key Alt", Op(Op::Key) + " k18"},
        {"key 7", Op(Op::Key) + " k55"},
        {"type \"Привет, world\\n\\t\\\"q\\\"\"",
         Op(Op::Type) + " \"Привет, world\\n\\t\\\"q\\\"\""},
        {"  tap 10 20   # a comment", Op(Op::Tap) + " 10 20"},
        {"hold 0 0", Op(Op::Hold) + " 0 0"},
        {"drag 1 2 3 4", Op(Op::Drag) + " 1 2 3 4"},
        {"menu \"Файл\" \"Сохранить как...\"", Op(Op::Menu) + " \"Файл\" \"Сохранить как...\""},
        {"button \"Да\"", Op(Op::Button) + " \"Да\""},
        {"field \"Имя:\"", Op(Op::Field) + " \"Имя:\""},
        {"close", Op(Op::Close)},
        {"wait 500", Op(Op::Wait) + " 500"},
        {"screenshot \"${WF_SCRIPT_TEST_DIR}/a#1.png\"",
         Op(Op::Screenshot) + " \"/tmp/x y/a#1.png\""},
        {"check text \"a\\r\\nb\"", Op(Op::CheckText) + " \"a\\r\\nb\""},
        {"check title \"\"", Op(Op::CheckTitle)},
        {"check modified yes", Op(Op::CheckModified) + " yes"},
        {"check modified no", Op(Op::CheckModified)},
        {"check caret 2 14", Op(Op::CheckCaret) + " 2 14"},
        {"check documents 10", Op(Op::CheckDocuments) + " 10"},
        {"check message none", Op(Op::CheckMessage) + " none"},
        {"check message \"Ошибка\"", Op(Op::CheckMessage) + " \"Ошибка\""},
        {"check window \"Wrenfold\"", Op(Op::CheckWindow) + " \"Wrenfold\""},
        {"check file \"f\" \"\\xEF\\xBB\\xBFok\\$\"",
         Op(Op::CheckFile) + " \"f\" \"\xEF\xBB\xBFok$\""},
        {"check file \"f\" none", Op(Op::CheckFile) + " \"f\" \"\" none"},
        {"check item \"Меню\" \"BOM\" Checked", Op(Op::CheckItem) + " x0 \"Меню\" \"BOM\""},
        {"check item \"Файл\" greyed", Op(Op::CheckItem) + " x2 \"Файл\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(One(c.line), c.want) << c.line;
}

TEST(ScriptLanguage, CommentsAndBlankLinesAreSkippedAndLinesAreCounted) {
    Script s;
    std::string error;
    ASSERT_TRUE(
        Parse("# start\n\n  \r\nkey Enter\r\n# end\ntype \"#not a comment\"", "s", &s, &error))
        << error;
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].line, 4);
    EXPECT_EQ(s.commands[1].line, 6);
    EXPECT_EQ(s.commands[1].text, u"#not a comment");
    // The same Script still holds two commands here, so the check after it shows that parsing
    // replaces the old content and does not add to it.
    EXPECT_TRUE(Parse("", "s", &s, &error));
    EXPECT_TRUE(s.commands.empty());
}

TEST(ScriptLanguage, MisuseIsRefusedWithItsLine) {
    // The variable might be set where the tests run, and the case that expects it to be missing
    // would then fail.
    unsetenv("WF_SCRIPT_TEST_UNSET");
    const struct {
        // A std::string and not a char pointer, because one script holds a NUL byte. It is built
        // with its length, 10 characters counting both quotes and the NUL, as a plain literal
        // would end at "a".
        std::string script;
        const char* error;
    } cases[] = {
        {"key Enter\njump 1 2", "s:2: unknown command 'jump'"},
        {"\"text\"", "s:1: a line starts with a command"},
        {"key", "s:1: usage: key CHORD"},
        {"key Ctrl+", "s:1: unknown key chord 'Ctrl+'"},
        {"key S+Ctrl", "s:1: unknown key chord"},
        {"key Ctrl+Ctrl+S", "s:1: unknown key chord"},
        {"key F13", "s:1: unknown key chord 'F13'"},
        {"key \"S\"", "s:1: usage: key CHORD"},
        {"key Down 0", "s:1: 0 is out of range (1 to 1000)"},
        {"type hello", "s:1: usage: type \"TEXT\" (text goes in double quotes)"},
        {"type \"open", "s:1: the string has no closing quote"},
        {"type \"a\\qb\"", "s:1: unknown escape \\q"},
        {"type \"\\xZ1\"", "s:1: \\x needs two hexadecimal digits"},
        {"type \"\\xFF\"", "s:1: the text is not valid UTF-8"},
        {"type \"${WF_SCRIPT_TEST_UNSET}\"",
         "s:1: the environment variable 'WF_SCRIPT_TEST_UNSET' is not set"},
        {"type \"${\"", "s:1: ${ has no closing }"},
        {"tap 10", "s:1: usage: tap X Y"},
        {"tap -1 5", "s:1: '-1' is not a number"},
        {"tap 10 99999", "s:1: 99999 is out of range"},
        {"drag 1 2 3", "s:1: usage: drag X1 Y1 X2 Y2"},
        {"menu", "s:1: usage: menu"},
        {"menu Файл", "s:1: usage: menu"},
        {"close now", "s:1: usage: close"},
        {"wait", "s:1: usage: wait MILLISECONDS"},
        {"wait 86400001", "s:1: 86400001 is out of range"},
        {"screenshot \"\"", "s:1: the screenshot's path is empty"},
        {"check", "s:1: usage: check WHAT"},
        {"check colour \"red\"", "s:1: unknown check 'colour'"},
        {"check modified maybe", "s:1: usage: check modified yes|no"},
        {"check caret 0 1", "s:1: 0 is out of range"},
        {"check documents 11", "s:1: 11 is out of range (1 to 10)"},
        {"check message", "s:1: usage: check message"},
        {"check file \"f\"", "s:1: usage: check file"},
        {"check item \"Файл\"", "s:1: usage: check item"},
        {"check item \"Файл\" ticked", "s:1: usage: check item"},
        {"check text \"a\" \"b\"", "s:1: usage: check text"},
        {std::string("type \"a\0b\"", 10), "s:1: the line holds a NUL byte"},
    };
    for (const auto& c : cases) {
        Script s;
        std::string error;
        EXPECT_FALSE(Parse(c.script, "s", &s, &error)) << c.script;
        // Only the beginning has to match, so an entry may stop early in a usage text, but the
        // script's name and line number are always compared.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " gave: " << error;
    }
}

TEST(ScriptLanguage, QuotedTextIsShortenedAroundTheDifference) {
    // Control characters, quotes and backslashes are escaped, while a printable letter such as я
    // stays as it is, in UTF-8.
    EXPECT_EQ(Quote(u"a\r\n\"\\\x01я"), "\"a\\r\\n\\\"\\\\\\x01я\"");
    // These bytes do not form valid UTF-8, so each one is written as \x and two digits and nothing
    // is lost or replaced.
    EXPECT_EQ(Quote(std::string("\xCF\xF0\xE8")), "\"\\xCF\\xF0\\xE8\""); // not UTF-8
    const std::u16string long_(1000, u'ж');
    // The second argument is a position to keep in view. At 500 of 1000 letters both ends are cut,
    // and dots stand outside the quotes on each side.
    const std::string q = Quote(long_, 500);
    EXPECT_EQ(q.substr(0, 4), "...\"");
    EXPECT_EQ(q.substr(q.size() - 4), "\"...");
    // The letter ж takes two bytes in UTF-8, so the full text would be over 2000 bytes long;
    // staying below 400 shows that it was really shortened.
    EXPECT_LT(q.size(), 400u);
}

} // namespace
} // namespace wf::script
