// The language of scripted runs: one command a line, read into Commands that the driver
// carries out. A script that misuses the language is refused whole, with the line at fault.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wf::script {

enum class Op {
    Key,        // keys: modifiers, then the key; count: how many presses
    Type,       // text
    Tap,        // numbers: x y
    Hold,       // numbers: x y
    Drag,       // numbers: x1 y1 x2 y2
    Menu,       // strings: the captions, outermost first
    Button,     // text: the control's caption
    Field,      // text: the label of the field
    Close,      // the desktop window's close button
    Wait,       // numbers: milliseconds on the virtual clock
    Screenshot, // strings: the PNG's path
    CheckText,
    CheckTitle,
    CheckModified, // flag
    CheckCaret,    // numbers: line column (from 1)
    CheckDocuments,
    CheckMessage, // strings: the text; none: no box in front
    CheckWindow,
    CheckFile, // strings: path, bytes; none: the file must not exist
    CheckItem, // captions as Menu; count: the ItemState
};

// What `check item` expects of a menu item.
enum ItemState { ItemChecked, ItemUnchecked, ItemGreyed, ItemEnabled };

struct Command {
    Op op;
    int line = 0;
    std::vector<std::string> strings; // bytes as written, escapes resolved
    std::vector<long long> numbers;
    std::vector<ce::UINT> keys;
    std::u16string text; // Type, CheckText, CheckTitle, CheckMessage, CheckWindow, Button
    std::vector<std::u16string> captions; // Menu, CheckItem
    int count = 1;
    bool flag = false;
    bool none = false;
};

struct Script {
    std::string name; // for messages: the file's path, or "stdin"
    std::vector<Command> commands;
};

// Reads a script. False with `error` = "<name>:<line>: <what is wrong>" for the first fault.
bool Parse(std::string_view source, const std::string& name, Script* out, std::string* error);

// A key chord such as "Ctrl+Shift+End": the modifiers' keys, then the key's. False when a
// name is not known.
bool ParseChord(std::string_view chord, std::vector<ce::UINT>* keys);

// Text for messages: quoted, with the escapes of the language for control characters, cut
// around `focus` (a position in the text) when long.
std::string Quote(const std::u16string& text, std::size_t focus = 0);
std::string Quote(const std::string& bytes, std::size_t focus = 0);

std::u16string Utf16(const std::string& utf8);
std::string Utf8(const std::u16string& text);

} // namespace wf::script
