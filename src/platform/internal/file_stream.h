// What the file functions share with the wide runtime's streams: wrapping an open descriptor
// in a stream of the runtime, and the last-error value for an errno.
#pragma once

#include "platform/types.h"

#include <cstdio>

namespace ce::detail {

// A stream of the wide runtime over fd (which it then owns and closes with fclose): writes
// ask the FileWrite fault point like every stream of _wfopen. cmode is the C mode ("r", "w",
// "r+", ...). Unbuffered, every write call reaches the descriptor (and the fault point) at
// once; a buffered stream is for reading only. Null when the stream cannot be made (fd is
// then still open, errno set).
std::FILE* StreamOnDescriptor(int fd, bool text, const char* cmode, bool buffered = false);

// The device's last-error value for a failed host call.
DWORD ErrorFromErrno(int e);

} // namespace ce::detail
