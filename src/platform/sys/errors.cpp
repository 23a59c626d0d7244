// The last-error value and the system's texts for the error numbers the platform sets.
#include "platform/internal/system.h"
#include "platform/kernel.h"

#include <cstring>

namespace ce {
namespace {

// Keeps one last-error value for the whole program and turns error numbers into English text. Code
// that fails stores a number through SetLastError, and a caller reads it back with GetLastError
// and can hand it to FormatMessageW, which looks it up in the constant table and writes the text
// out. A successful FormatMessageW leaves the stored value as it was, so the value says something
// only after a call has reported failure. ResetSystemState puts it back to ERROR_SUCCESS along
// with the registry and clipboard state.
DWORD g_lastError = ERROR_SUCCESS;

struct ErrorText {
    DWORD code;
    const char16_t* text;
};

// Every number declared in kernel.h has its text here (a test checks that).
constexpr ErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough storage is available to process this command."},
    {ERROR_BAD_FORMAT, u"An attempt was made to load a program with an incorrect format."},
    {ERROR_OUTOFMEMORY, u"Not enough storage is available to complete this operation."},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device."},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device."},
    {ERROR_HANDLE_DISK_FULL, u"The disk is full."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_MORE_DATA, u"More data is available."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {ERROR_BADDB, u"The configuration registry database is corrupt."},
    {ERROR_BADKEY, u"The configuration registry key is invalid."},
    {ERROR_CANTOPEN, u"The configuration registry key could not be opened."},
    {ERROR_CANTREAD, u"The configuration registry key could not be read."},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written."},
    {ERROR_KEY_DELETED,
     u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_NO_UNICODE_TRANSLATION,
     u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle."},
    {ERROR_INVALID_MENU_HANDLE, u"Invalid menu handle."},
    {ERROR_CANNOT_FIND_WND_CLASS, u"Cannot find window class."},
    {ERROR_CLASS_ALREADY_EXISTS, u"Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, u"Class does not exist."},
    {ERROR_CLIPBOARD_NOT_OPEN, u"Thread does not have a clipboard open."},
    {ERROR_POPUP_ALREADY_ACTIVE, u"Popup menu already active."},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     u"The specified resource name cannot be found in the image file."},
};

// Scans the table from the top and returns a pointer to a string literal, which nobody may free or
// change. A number without an entry gives null, which FormatMessageW reports as
// ERROR_INVALID_PARAMETER.
const char16_t* FindErrorText(DWORD code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return nullptr;
}

} // namespace

DWORD GetLastError() {
    return g_lastError;
}
void SetLastError(DWORD code) {
    g_lastError = code;
}

// The texts carry no inserts, so FORMAT_MESSAGE_IGNORE_INSERTS changes nothing; the language is
// not looked at (the system texts exist in English only).
DWORD FormatMessageW(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/,
                     LPWSTR buffer, DWORD size, void* /*args*/) {
    // The buffer must be non-null even with FORMAT_MESSAGE_ALLOCATE_BUFFER, because the address of
    // the new block is stored through it.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_FROM_STRING) ||
        buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char16_t* text = FindErrorText(messageId);
    if (text == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t len = 0;
    while (text[len] != 0)
        ++len;
    // The terminating zero is left out here, since this is also the return value; the room checks
    // below add 1 for it. "Access is denied." has 17 units, so total is 19 and 20 units are
    // needed.
    const std::size_t total = len + 2; // the text, "\r\n"
    WCHAR* out = nullptr;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // When allocating, size is a minimum: for a total of 19, a size of 0 gives 20 units and a
        // size of 64 gives 64. The caller owns the block and releases it with LocalFree.
        const std::size_t units = total + 1 > size ? total + 1 : size;
        out = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, units * sizeof(WCHAR)));
        if (out == nullptr) return 0; // LocalAlloc set ERROR_NOT_ENOUGH_MEMORY
        *reinterpret_cast<LPWSTR*>(buffer) = out;
    } else {
        // A short buffer is refused before anything is written to it, so the text is never cut
        // off: with a total of 19, size 19 fails and size 20 succeeds.
        if (size < total + 1) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        out = buffer;
    }
    // Copies the text without its zero; the line break goes where that zero would be, and a new
    // zero follows it.
    std::memcpy(out, text, len * sizeof(WCHAR));
    out[len] = u'\r';
    out[len + 1] = u'\n';
    out[len + 2] = 0;
    return static_cast<DWORD>(total);
}

namespace detail {
// The last error is cleared after the other two resets, so nothing they might store in it
// survives.
void ResetSystemState() {
    ResetRegistryState();
    ResetClipboardState();
    g_lastError = ERROR_SUCCESS;
}
} // namespace detail

} // namespace ce
