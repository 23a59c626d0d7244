// The device's wide-character runtime on char16_t: UTF-16 file streams, formatted output and
// input, number parsing, string functions and case mapping that is right beyond ASCII.
//
// Streams are the C library's own FILE (ce::FILE is the same type), so code that says
// `using namespace ce;` and also sees <cstdio> finds one FILE, and fclose, fread, fwrite,
// fseek, ftell, feof, ferror, clearerr, fflush, fgets, fputs and fprintf work on streams that
// _wfopen opened. Functions named like the C library's wide ones take char16_t where the C
// library takes wchar_t, so a call picks ours by its argument types.
//
// Streams opened by _wfopen:
//   - modes "r", "w", "a", each with "+", and "b" (binary) or "t" (text, the default);
//   - binary streams pass bytes unchanged; on a text stream reading turns CR LF into LF (bytes
//     0D 0A for the narrow functions, units U+000D U+000A for fgetws/fwscanf), and writing
//     writes exactly what it is given (LF stays LF: files are read back in either form);
//   - the wide functions read and write UTF-16LE code units, two bytes each;
//   - every write call (fwrite, fputs, fprintf, fputws, fwprintf, ...) first asks the FileWrite
//     fault point and, when it fires, fails as on a full disk (ferror set, errno ENOSPC);
//     FileOpen makes _wfopen return null; FileRead makes a read of the stream's descriptor
//     fail as on a bad sector (ferror set, errno EIO; what was read ahead before is still read).
//
// Formatting (swprintf family): %d %i %u %x %X %o %c %s %S %p %% and %e %f %g, with flags
// "-+ #0", width and precision (numbers or *), and the sizes h, l, ll, I64, z. %s takes a
// UTF-16 string, %S (or %hs) a narrow one in the ANSI code page. As on the device, `long` is
// 32 bits: %li, %lu, %lx take LONG/ULONG (or int); 64-bit values need %lli or %I64i.
// Scanning (swscanf, fwscanf): %d %i (decimal, 0x hex, 0 octal) %u %x %o %c %s %[...] %n %%,
// with widths, * (no assignment) and the same sizes; out-of-range numbers are clamped to the
// target's range. Both return what the C functions return.
#pragma once

#include "platform/types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace ce {

// ---- streams ----
using FILE = std::FILE;
using std::clearerr;
using std::fclose;
using std::feof;
using std::ferror;
using std::fflush;
using std::fgetc;
using std::fgets;
using std::fprintf;
using std::fputc;
using std::fputs;
using std::fread;
using std::fseek;
using std::ftell;
using std::fwrite;
using std::rewind;
using std::ungetc;
using std::vfprintf;

// ---- heap ----
// The C library's heap, for memory that crosses an interface whose callers free it with free:
// malloc asks the Alloc fault point (null, ERROR_NOT_ENOUGH_MEMORY); its blocks are not
// LocalAlloc blocks (LocalFree refuses them, and free must not be given those).
void* malloc(std::size_t bytes);
using std::free;

// path: UTF-16, '/' separated (a host path). Null on failure with errno and the last error set.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);

// Reads UTF-16LE units into buf until a line feed (kept) or until n - 1 units are stored, and
// terminates buf. Null at the end of the file when nothing was read, or on a read error.
// A single byte left at the end of the file (half a unit) is dropped.
WCHAR* fgetws(WCHAR* buf, int n, FILE* stream);
// Writes the units of s (without its terminator). Non-negative on success, EOF on failure.
int fputws(const WCHAR* s, FILE* stream);
int fwprintf(FILE* stream, const WCHAR* format, ...);
int vfwprintf(FILE* stream, const WCHAR* format, std::va_list args);
int fwscanf(FILE* stream, const WCHAR* format, ...);
int vfwscanf(FILE* stream, const WCHAR* format, std::va_list args);

// ---- formatting into buffers ----
// Writes at most count units including the terminator (always terminated when count > 0).
// Returns the units written without the terminator, or -1 when the text did not fit.
int swprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...);
int vswprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, std::va_list args);
// Same contract as swprintf here (unlike the desktop library, the buffer is always terminated).
int _snwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...);
int _vsnwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, std::va_list args);
int swscanf(const WCHAR* input, const WCHAR* format, ...);
int vswscanf(const WCHAR* input, const WCHAR* format, std::va_list args);

// ---- numbers ----
// 32-bit as on the device: out-of-range values give LONG_MIN/LONG_MAX (ULONG_MAX), errno ERANGE.
// base 0 takes 0x.. as hexadecimal and 0.. as octal. Leading white space and a sign are taken.
LONG wcstol(const WCHAR* s, WCHAR** end, int base);
ULONG wcstoul(const WCHAR* s, WCHAR** end, int base);
int _wtoi(const WCHAR* s);
LONG _wtol(const WCHAR* s);

// ---- strings ----
std::size_t wcslen(const WCHAR* s);
std::size_t wcsnlen(const WCHAR* s, std::size_t max);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, std::size_t n);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, std::size_t n);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, std::size_t n);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find);
WCHAR* wcsstr(WCHAR* s, const WCHAR* find);
const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set);
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set);
std::size_t wcsspn(const WCHAR* s, const WCHAR* set);
std::size_t wcscspn(const WCHAR* s, const WCHAR* set);
WCHAR* wmemcpy(WCHAR* dst, const WCHAR* src, std::size_t n);
WCHAR* wmemmove(WCHAR* dst, const WCHAR* src, std::size_t n);
WCHAR* wmemset(WCHAR* dst, WCHAR c, std::size_t n);
int wmemcmp(const WCHAR* a, const WCHAR* b, std::size_t n);
// A copy in a LocalAlloc block: free it with LocalFree. Null when memory is short (the Alloc
// fault point applies).
WCHAR* _wcsdup(const WCHAR* s);
// Case-insensitive comparison: each unit by its simple case folding (Ё = ё, Straße != STRASSE).
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t n);
WCHAR* _wcsupr(WCHAR* s);
WCHAR* _wcslwr(WCHAR* s);

// ---- one character (one UTF-16 unit; Unicode simple mappings, table lookups) ----
// A unit without a one-unit mapping (ß, a surrogate) stays as it is.
WCHAR towupper(WCHAR c);
WCHAR towlower(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);
int iswalpha(WCHAR c); // letters of every script
int iswdigit(WCHAR c); // '0'..'9' only, as number parsing expects
int iswalnum(WCHAR c); // letters and decimal digits of every script
int iswspace(WCHAR c); // tab, LF, VT, FF, CR, blanks and separators (incl. no-break space)
int iswpunct(WCHAR c); // visible, neither letter nor digit nor space (ASCII: as ispunct)
int iswxdigit(WCHAR c);
int iswcntrl(WCHAR c);

} // namespace ce
