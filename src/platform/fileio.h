// Files as a program that edits them needs them: opening only regular files for reading, and
// replacing a file's contents so that a failure on the way never leaves it damaged.
// Paths are UTF-16 host paths, as for _wfopen; the streams are the wide runtime's (wcrt.h),
// so the FileOpen and FileWrite fault points apply to them.
#pragma once

#include "platform/types.h"
#include "platform/wcrt.h"

namespace ce {

// Opens path for binary reading when it names a regular file (through symbolic links). A
// folder, a device, a pipe or a socket fails with ERROR_ACCESS_DENIED without being opened, so
// a pipe never blocks the caller. Null on failure with the last error set.
FILE* OpenRegularFile(const WCHAR* path);

// Replacing the contents of the file at path (a new file when there is none):
//
//   FileReplace* r = BeginFileReplace(path);  // null: nothing happened, last error set
//   fwrite(..., FileReplaceStream(r));          // the new contents, checked by the caller
//   if (!CommitFileReplace(r)) ...              // failed; r is gone either way
//
// The contents go to a new temporary file in the folder of the file that path names (a symbolic
// link is followed, so the file it points to is replaced and the link stays). Commit flushes
// and syncs it, gives it the old file's permission bits (and owner, where allowed; a new file
// gets 0666 less the umask), renames it over the file and syncs the folder: until the rename
// the old file is untouched, and any failure removes the temporary file. Only when no temporary
// file can be made in the folder (a folder that may not be written) while the file exists and
// may be written does the stream write the file itself, truncated at Begin; Commit then still
// reports a failed write or sync.
// A file that exists and may not be written (its owner write bit clear counts, as the device's
// read-only attribute, even for a privileged user) or that is not a regular file is refused with
// ERROR_ACCESS_DENIED. Making the temporary file asks the FileOpen fault point, and so does the
// in-place fallback: FailNth(FileOpen, 1) exercises the fallback, FailFrom(FileOpen, 1) a save
// that cannot start at all.
struct FileReplace;
FileReplace* BeginFileReplace(const WCHAR* path);
FILE* FileReplaceStream(FileReplace* r);
// True when the new contents are in place; r is freed either way.
BOOL CommitFileReplace(FileReplace* r);
// Drops the new contents (the temporary file is removed); r is freed. Accepts null.
void AbortFileReplace(FileReplace* r);

} // namespace ce
