// Files as a program that edits them needs them: opening only regular files for reading, and
// replacing a file's contents so that a failure on the way never leaves it damaged.
// Paths are UTF-16 host paths, as for _wfopen; the streams are the wide runtime's (wcrt.h),
// so the FileOpen and FileWrite fault points apply to them.
#pragma once

#include "platform/types.h"
#include "platform/wcrt.h"

#include <cstdint>

namespace ce {

// Opens path for binary reading when it names a regular file (through symbolic links). A
// folder, a device, a pipe or a socket fails with ERROR_ACCESS_DENIED without being opened, so
// a pipe never blocks the caller. Null on failure with the last error set.
FILE* OpenRegularFile(const WCHAR* path);

// Replacing the contents of the file at path (a new file when there is none):
//
//   FileReplace* r = BeginFileReplace(path);  // null: nothing happened, last error set
//   if (FileReplaceInPlace(r) && !ReserveFileReplace(r, size)) ...  // abort: nothing happened
//   fwrite(..., FileReplaceStream(r));          // the new contents, checked by the caller
//   if (!CommitFileReplace(r)) ...              // failed; r is gone either way
//
// Usually the contents go to a new temporary file (made exclusively under a fresh name) in the
// folder of the file that path names (a symbolic link is followed, so the file it points to is
// replaced and the link stays). Commit flushes and syncs it, gives it the old file's permission
// bits, owner and group (a new file gets 0666 less the umask), renames it over the file and
// syncs the folder: until the rename the old file is untouched, and any failure removes the
// temporary file. A temporary file that cannot be made for lack of room or inodes, or any reason
// but the folder's permissions, fails Begin and leaves the file alone.
//
// The file itself is rewritten only where a new file could not keep what the old one has: it
// has other hard links, it is a mount point of its own, a new file could not get its owner or
// group (so a shared sticky folder's file of another user), or its folder refuses new files. Then
// Begin opens it without changing it, and ReserveFileReplace must reserve the room for all of
// the new contents before FileReplaceStream gives a stream (null until then): when the disk
// cannot hold them it fails with nothing changed. Commit cuts the file to the length written
// and syncs it; a write that fails on the way still leaves the file partly rewritten.
//
// A file that exists and may not be written (its owner write bit clear counts, as the device's
// read-only attribute, even for a privileged user) or that is not a regular file is refused with
// ERROR_ACCESS_DENIED. Making the temporary file asks the FileOpen fault point (failing as a full
// disk, ERROR_HANDLE_DISK_FULL), opening the file in place asks it too, and the reservation asks
// the FileWrite one.
struct FileReplace;
FileReplace* BeginFileReplace(const WCHAR* path);
// True when the file itself is rewritten (see above).
BOOL FileReplaceInPlace(FileReplace* r);
// In place: reserves bytes for the new contents; FALSE (ERROR_HANDLE_DISK_FULL when there is no
// room) leaves the file as it was, and r is then aborted by the caller. Otherwise TRUE at once.
BOOL ReserveFileReplace(FileReplace* r, std::uint64_t bytes);
FILE* FileReplaceStream(FileReplace* r);
// True when the new contents are in place; r is freed either way.
BOOL CommitFileReplace(FileReplace* r);
// The whole sequence for contents that are at hand: replaces the file at path with the n bytes
// at data, reserving their room first when the file is rewritten in place. TRUE when they are
// in place; FALSE with the last error set, the old file then as it was (in place, a write that
// fails after the reservation is the only exception, as above).
BOOL ReplaceFileContents(const WCHAR* path, const void* data, std::size_t n);
// Drops the new contents (the temporary file is removed); r is freed. Accepts null.
void AbortFileReplace(FileReplace* r);

} // namespace ce
