// One-unit character classes and case mappings from ICU, turned into tables because
// case-insensitive search calls them for every character of big files. The tables are built a
// block of 256 characters at a time, when a character of the block is first asked about: the
// whole plane takes ICU some 20 million instructions, more than the rest of a start-up.
#include "platform/internal/system.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <unicode/uchar.h>

#include <atomic>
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

struct Block {
    char16_t upper[256];
    char16_t lower[256];
    char16_t fold[256];
    std::uint8_t flags[256];
};

Block* BuildBlock(unsigned high) {
    auto* b = new Block;
    for (unsigned low = 0; low < 256; ++low) {
        const UChar32 c = static_cast<UChar32>(high << 8 | low);
        b->upper[low] = b->lower[low] = b->fold[low] = static_cast<char16_t>(c);
        b->flags[low] = 0;
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const UChar32 up = u_toupper(c), lo = u_tolower(c);
        const UChar32 fo = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (up < 0x10000) b->upper[low] = static_cast<char16_t>(up);
        if (lo < 0x10000) b->lower[low] = static_cast<char16_t>(lo);
        if (fo < 0x10000) b->fold[low] = static_cast<char16_t>(fo);
        std::uint8_t f = 0;
        if (u_isupper(c)) f |= kUpper;
        if (u_islower(c)) f |= kLower;
        if (u_isalpha(c)) f |= kAlpha;
        if (u_isalnum(c)) f |= kAlnum;
        if (u_isspace(c)) f |= kSpace;
        if (u_iscntrl(c)) f |= kCntrl;
        if (u_isgraph(c) && !u_isalnum(c)) f |= kPunct;
        b->flags[low] = f;
    }
    return b;
}

std::atomic<Block*> g_blocks[256];

// The block of c's table entries, built the first time (kept for the life of the process).
const Block& BlockOf(char16_t c) {
    std::atomic<Block*>& slot = g_blocks[c >> 8];
    Block* b = slot.load(std::memory_order_acquire);
    if (b == nullptr) [[unlikely]] {
        Block* made = BuildBlock(c >> 8);
        if (slot.compare_exchange_strong(b, made, std::memory_order_acq_rel))
            b = made;
        else
            delete made; // another thread was first; b is its block
    }
    return *b;
}

char16_t Upper(char16_t c) {
    return BlockOf(c).upper[c & 255];
}
char16_t Lower(char16_t c) {
    return BlockOf(c).lower[c & 255];
}
char16_t Fold(char16_t c) {
    return BlockOf(c).fold[c & 255];
}
std::uint8_t Flags(char16_t c) {
    return BlockOf(c).flags[c & 255];
}

} // namespace

namespace detail {
char16_t FoldCase(char16_t c) {
    return Fold(c);
}
} // namespace detail

WCHAR towupper(WCHAR c) {
    return Upper(c);
}
WCHAR towlower(WCHAR c) {
    return Lower(c);
}
int iswupper(WCHAR c) {
    return Flags(c) & kUpper;
}
int iswlower(WCHAR c) {
    return Flags(c) & kLower;
}
int iswalpha(WCHAR c) {
    return Flags(c) & kAlpha;
}
int iswdigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}
int iswalnum(WCHAR c) {
    return Flags(c) & kAlnum;
}
int iswspace(WCHAR c) {
    return Flags(c) & kSpace;
}
int iswpunct(WCHAR c) {
    return Flags(c) & kPunct;
}
int iswcntrl(WCHAR c) {
    return Flags(c) & kCntrl;
}
int iswxdigit(WCHAR c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        const int x = Fold(*a), y = Fold(*b);
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        const int x = Fold(*a), y = Fold(*b);
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
    return 0;
}

WCHAR* _wcsupr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p)
        *p = Upper(*p);
    return s;
}

WCHAR* _wcslwr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p)
        *p = Lower(*p);
    return s;
}

} // namespace ce
