// The per-user program folder: where the files the program keeps beside its executable live on
// this platform ($XDG_CONFIG_HOME/wrenfold, or a folder that --home or WRENFOLD_HOME names).
#pragma once

#include <string>

namespace wf {

// The environment variable that names the program folder when --home is not given.
inline constexpr const char* kHomeVariable = "WRENFOLD_HOME";

// The longest module path (folder, '/', executable name) the program accepts, in UTF-16 units
// without the terminator: the program keeps it in a buffer of 512 units.
inline constexpr std::size_t kMaxModulePath = 511;

struct ProgramFolder {
    std::string path;  // absolute, UTF-8, no trailing '/' (the device profile's programDir)
    std::string error; // not empty: the program must not start; one line for the user
};

// Finds and prepares the program folder before the device starts. homeOption is the value of
// --home (empty when not given); then WRENFOLD_HOME, then $XDG_CONFIG_HOME/wrenfold (an
// absolute XDG_CONFIG_HOME only), then $HOME/.config/wrenfold. A relative folder is made
// absolute against the working folder. A missing folder is made (its missing parents too),
// each with mode 0700; an existing one is used as it is. Refused with an error: a path that
// is not a folder, a folder that cannot be made, a path that is not UTF-8, and a module path
// (path + '/' + exeName) longer than kMaxModulePath units. When the folder holds no
// qinsert.txt, the program's default one is written there; nothing else is written.
ProgramFolder PrepareProgramFolder(const std::string& homeOption, const std::string& exeName);

// The default qinsert.txt as the program ships it (UTF-16LE with its mark, CR LF line ends).
std::string DefaultQuickInsertFile();

} // namespace wf
