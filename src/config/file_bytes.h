// Reading a whole small file of the program's or the desktop's (configuration, MIME tables) into
// memory, telling a missing file apart from one that cannot be read.
#pragma once

#include "platform/types.h"

#include <string>

namespace wf {

// The bytes of the regular file at path into *out. A missing file (or folder on the way) reads
// as empty and succeeds, with *exists (when given) false; false when the file exists and cannot
// be opened or read to its end (a folder or a pipe in its place, a read error).
bool ReadFileBytes(const ce::WCHAR* path, std::string* out, bool* exists = nullptr);

} // namespace wf
