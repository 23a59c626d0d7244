// Paths of the files that live beside the executable, and the cut of a path at its last folder
// separator ('\' on the device, '/' on this platform; both are accepted everywhere).
#pragma once

#include "platform/types.h"

#include <cstddef>

namespace wf {

// The part of path after its last '\' or '/' (the whole path when it has none; an empty string
// when it ends with a separator). Points into path.
const ce::WCHAR* FileNamePart(const ce::WCHAR* path);

// The length of path's folder part, up to and including its last '\' or '/' (0 when it has
// none).
std::size_t FolderPartLength(const ce::WCHAR* path);

// A new string: modulePath up to and including its last separator, followed by name. Null when
// memory is short or an argument is null. Free it with LocalFree.
ce::WCHAR* ProgramFilePath(const ce::WCHAR* modulePath, const ce::WCHAR* name);

} // namespace wf
