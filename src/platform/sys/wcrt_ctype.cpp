// One-unit character classes and case mappings from ICU, turned into tables over the BMP once,
// because case-insensitive search calls them for every character of big files.
#include "platform/internal/system.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <unicode/uchar.h>

#include <cstring>

namespace ce {
namespace {

enum : std::uint8_t {
    kUpper = 1,
    kLower = 2,
    kAlpha = 4,
    kAlnum = 8,
    kSpace = 16,
    kPunct = 32,
    kCntrl = 64,
};

struct Tables {
    char16_t upper[65536];
    char16_t lower[65536];
    char16_t fold[65536];
    std::uint8_t flags[65536];

    Tables() {
        for (UChar32 c = 0; c < 0x10000; ++c) {
            const auto i = static_cast<std::size_t>(c);
            upper[i] = lower[i] = fold[i] = static_cast<char16_t>(c);
            flags[i] = 0;
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const UChar32 up = u_toupper(c), lo = u_tolower(c);
            const UChar32 fo = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (up < 0x10000) upper[i] = static_cast<char16_t>(up);
            if (lo < 0x10000) lower[i] = static_cast<char16_t>(lo);
            if (fo < 0x10000) fold[i] = static_cast<char16_t>(fo);
            std::uint8_t f = 0;
            if (u_isupper(c)) f |= kUpper;
            if (u_islower(c)) f |= kLower;
            if (u_isalpha(c)) f |= kAlpha;
            if (u_isalnum(c)) f |= kAlnum;
            if (u_isspace(c)) f |= kSpace;
            if (u_iscntrl(c)) f |= kCntrl;
            if (u_isgraph(c) && !u_isalnum(c)) f |= kPunct;
            flags[i] = f;
        }
    }
};

const Tables& T() {
    static const Tables* tables = new Tables();
    return *tables;
}

} // namespace

namespace detail {
char16_t FoldCase(char16_t c) {
    return T().fold[c];
}
} // namespace detail

WCHAR towupper(WCHAR c) {
    return T().upper[c];
}
WCHAR towlower(WCHAR c) {
    return T().lower[c];
}
int iswupper(WCHAR c) {
    return T().flags[c] & kUpper;
}
int iswlower(WCHAR c) {
    return T().flags[c] & kLower;
}
int iswalpha(WCHAR c) {
    return T().flags[c] & kAlpha;
}
int iswdigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}
int iswalnum(WCHAR c) {
    return T().flags[c] & kAlnum;
}
int iswspace(WCHAR c) {
    return T().flags[c] & kSpace;
}
int iswpunct(WCHAR c) {
    return T().flags[c] & kPunct;
}
int iswcntrl(WCHAR c) {
    return T().flags[c] & kCntrl;
}
int iswxdigit(WCHAR c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
    const Tables& t = T();
    for (;; ++a, ++b) {
        const int x = t.fold[*a], y = t.fold[*b];
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t n) {
    const Tables& t = T();
    for (; n > 0; --n, ++a, ++b) {
        const int x = t.fold[*a], y = t.fold[*b];
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
    return 0;
}

WCHAR* _wcsupr(WCHAR* s) {
    const Tables& t = T();
    for (WCHAR* p = s; *p; ++p)
        *p = t.upper[*p];
    return s;
}

WCHAR* _wcslwr(WCHAR* s) {
    const Tables& t = T();
    for (WCHAR* p = s; *p; ++p)
        *p = t.lower[*p];
    return s;
}

} // namespace ce
