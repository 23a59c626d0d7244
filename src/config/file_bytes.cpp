// Reading a whole small file into memory.
#include "config/file_bytes.h"

#include "platform/fileio.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

namespace wf {

bool ReadFileBytes(const ce::WCHAR* path, std::string* out, bool* exists) {
    out->clear();
    if (exists) *exists = false;
    ce::FILE* f = ce::OpenRegularFile(path);
    // exists stays false even when the open fails for another reason; the result then tells the
    // two apart.
    if (!f)
        return ce::GetLastError() == ce::ERROR_FILE_NOT_FOUND ||
               ce::GetLastError() == ce::ERROR_PATH_NOT_FOUND;
    if (exists) *exists = true;
    char buffer[4096];
    std::size_t got;
    while ((got = ce::fread(buffer, 1, sizeof buffer, f)) > 0)
        out->append(buffer, got);
    // fread returns 0 at the end and on an error alike; ferror must be asked before fclose.
    const bool ok = ce::ferror(f) == 0;
    ce::fclose(f);
    return ok;
}

} // namespace wf
