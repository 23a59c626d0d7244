// Wide string functions of the runtime on char16_t.
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <cstring>

namespace ce {

// Counts UTF-16 units, not characters, so a surrogate pair adds 2. s must be non-null and end in a
// zero unit.
std::size_t wcslen(const WCHAR* s) {
    const WCHAR* p = s;
    while (*p)
        ++p;
    return static_cast<std::size_t>(p - s);
}

std::size_t wcsnlen(const WCHAR* s, std::size_t max) {
    std::size_t n = 0;
    // The bound is tested before s[n], so s[max] is never read and a full buffer without a
    // terminator gives max.
    while (n < max && s[n])
        ++n;
    return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    // The + 1 carries the terminator along. The length is taken before anything is written, and
    // memmove allows the two ranges to overlap.
    std::memmove(dst, src, (wcslen(src) + 1) * sizeof(WCHAR));
    return dst;
}

// As the C function: pads with zeros up to n, and leaves dst unterminated when src is longer.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, std::size_t n) {
    std::size_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

// Appends at most n units and always terminates.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, std::size_t n) {
    WCHAR* d = dst + wcslen(dst);
    std::size_t i = 0;
    for (; i < n && src[i]; ++i)
        d[i] = src[i];
    // This zero comes on top of the n units: appending "xyz" with n = 2 to "ab" writes 5 units in
    // all, "abxy" and the terminator.
    d[i] = 0;
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        // Units compare by unsigned value, so a surrogate such as 0xD800 sorts below 0xFFFD
        // although its pair encodes a higher code point.
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

int wcsncmp(const WCHAR* a, const WCHAR* b, std::size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
    return 0;
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // Testing for c before the end lets a search for 0 return the terminator's position
        // instead of null.
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}
WCHAR* wcschr(WCHAR* s, WCHAR c) {
    // The cast to const selects the other overload; without it this function would call itself
    // endlessly.
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* last = nullptr;
    for (;; ++s) {
        if (*s == c) last = s;
        if (*s == 0) return last;
    }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find) {
    if (*find == 0) return s;
    const std::size_t n = wcslen(find);
    for (; *s; ++s)
        if (*s == *find && wcsncmp(s, find, n) == 0) return s;
    return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* find) {
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), find));
}

const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set) {
    for (; *s; ++s)
        if (wcschr(set, *s)) return s;
    return nullptr;
}
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set) {
    return const_cast<WCHAR*>(wcspbrk(static_cast<const WCHAR*>(s), set));
}

std::size_t wcsspn(const WCHAR* s, const WCHAR* set) {
    std::size_t n = 0;
    // The s[n] test must stay: wcschr finds 0 at the set's own terminator, so the loop would
    // otherwise run past the end of s.
    while (s[n] && wcschr(set, s[n]))
        ++n;
    return n;
}

std::size_t wcscspn(const WCHAR* s, const WCHAR* set) {
    std::size_t n = 0;
    while (s[n] && !wcschr(set, s[n]))
        ++n;
    return n;
}

WCHAR* wmemcpy(WCHAR* dst, const WCHAR* src, std::size_t n) {
    if (n) std::memcpy(dst, src, n * sizeof(WCHAR));
    return dst;
}

WCHAR* wmemmove(WCHAR* dst, const WCHAR* src, std::size_t n) {
    if (n) std::memmove(dst, src, n * sizeof(WCHAR));
    return dst;
}

WCHAR* wmemset(WCHAR* dst, WCHAR c, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = c;
    return dst;
}

int wmemcmp(const WCHAR* a, const WCHAR* b, std::size_t n) {
    // Zero units don't end the comparison, unlike in wcsncmp, so both ranges must hold n readable
    // units unless an earlier one differs.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

WCHAR* _wcsdup(const WCHAR* s) {
    if (s == nullptr) return nullptr;
    const std::size_t bytes = (wcslen(s) + 1) * sizeof(WCHAR);
    // The copy belongs to the caller and is released with LocalFree, matching this allocation; a
    // failed allocation returns null.
    auto* copy = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, bytes));
    if (copy) std::memcpy(copy, s, bytes);
    return copy;
}

} // namespace ce
