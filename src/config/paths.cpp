// Cutting paths at their last folder separator, and the paths of the program's own files.
#include "config/paths.h"

#include "platform/kernel.h"
#include "platform/wcrt.h"

namespace wf {

namespace {
bool IsSeparator(ce::WCHAR c) {
    return c == u'\\' || c == u'/';
}
} // namespace

const ce::WCHAR* FileNamePart(const ce::WCHAR* path) {
    const ce::WCHAR* name = path;
    // Each separator moves name just past it, so the last one wins: "/a/b.txt" ends at "b.txt".
    for (const ce::WCHAR* p = path; *p; ++p)
        if (IsSeparator(*p)) name = p + 1;
    return name;
}

std::size_t FolderPartLength(const ce::WCHAR* path) {
    return static_cast<std::size_t>(FileNamePart(path) - path);
}

ce::WCHAR* ProgramFilePath(const ce::WCHAR* modulePath, const ce::WCHAR* name) {
    if (!modulePath || !name) return nullptr;
    const std::size_t folder = FolderPartLength(modulePath);
    const std::size_t length = ce::wcslen(name);
    // Counted in units: "/a/wf" and "main.ini" need 3 + 8 + 1 = 12, terminator included.
    auto* path = static_cast<ce::WCHAR*>(
        ce::LocalAlloc(ce::LMEM_FIXED, (folder + length + 1) * sizeof(ce::WCHAR)));
    if (!path) return nullptr;
    // The folder part brings its own separator; without one, folder is 0 and the result is name
    // alone.
    ce::wmemcpy(path, modulePath, folder);
    // The extra unit is name's terminator.
    ce::wmemcpy(path + folder, name, length + 1);
    return path;
}

} // namespace wf
