// Code-page conversion: our own UTF-8 codec, and single-byte code pages as 256-entry tables
// (and a 64 Ki reverse table) built once per page from ICU's converters. Loading and saving
// files run every byte through here, so both directions are plain table lookups with an
// ASCII fast path.
#include "platform/internal/device_state.h"
#include "platform/internal/system.h"
#include "platform/kernel.h"

#include <unicode/ucnv.h>

#include <bit>
#include <cstring>
#include <map>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ce {
namespace {

// Undefined bytes of a page decode into this private-use block (U+F700 + byte), so that a
// file in that page saves back byte for byte.
constexpr char16_t kUndefinedBase = 0xF700;

struct SingleBytePage {
    char16_t toUnicode[256];
    bool undefined[256];
    std::uint8_t fromUnicode[65536]; // 0 = no mapping (except for U+0000 itself)
    bool asciiIdentity;              // bytes 0..127 are U+0000..U+007F
};

struct PageName {
    UINT codePage;
    const char* icuName;
};

constexpr PageName kPages[] = {
    {437, "ibm-437"},       {737, "ibm-737"},       {775, "ibm-775"},
    {850, "ibm-850"},       {852, "ibm-852"},       {855, "ibm-855"},
    {857, "ibm-857"},       {860, "ibm-860"},       {861, "ibm-861"},
    {862, "ibm-862"},       {863, "ibm-863"},       {864, "ibm-864"},
    {865, "ibm-865"},       {866, "ibm-866"},       {869, "ibm-869"},
    {874, "windows-874"},   {1250, "windows-1250"}, {1251, "windows-1251"},
    {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"},
    {1255, "windows-1255"}, {1256, "windows-1256"}, {1257, "windows-1257"},
    {1258, "windows-1258"}, {10000, "macintosh"},   {10007, "x-mac-cyrillic"},
    {20866, "koi8-r"},      {21866, "koi8-u"},      {28591, "iso-8859-1"},
    {28592, "iso-8859-2"},  {28593, "iso-8859-3"},  {28594, "iso-8859-4"},
    {28595, "iso-8859-5"},  {28596, "iso-8859-6"},  {28597, "iso-8859-7"},
    {28598, "iso-8859-8"},  {28599, "iso-8859-9"},  {28603, "iso-8859-13"},
    {28605, "iso-8859-15"},
};

const char* IcuNameOf(UINT codePage) {
    for (const PageName& p : kPages)
        if (p.codePage == codePage) return p.icuName;
    return nullptr;
}

std::unique_ptr<SingleBytePage> BuildPage(const char* icuName) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(icuName, &err);
    if (U_FAILURE(err)) return nullptr;
    if (ucnv_getMaxCharSize(cnv) != 1) {
        ucnv_close(cnv);
        return nullptr;
    }
    auto page = std::make_unique<SingleBytePage>();
    std::memset(page->fromUnicode, 0, sizeof page->fromUnicode);
    for (int b = 0; b < 256; ++b) {
        err = U_ZERO_ERROR;
        ucnv_reset(cnv);
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        const char in = static_cast<char>(b);
        UChar out[4];
        const int32_t n = ucnv_toUChars(cnv, out, 4, &in, 1, &err);
        const bool ok = U_SUCCESS(err) && n == 1;
        page->undefined[b] = !ok;
        page->toUnicode[b] =
            ok ? static_cast<char16_t>(out[0]) : static_cast<char16_t>(kUndefinedBase + b);
    }
    ucnv_close(cnv);
    // Reverse table: the first byte that decodes to a character encodes it.
    for (int b = 255; b >= 0; --b)
        page->fromUnicode[page->toUnicode[b]] = static_cast<uint8_t>(b);
    page->asciiIdentity = true;
    for (int b = 0; b < 128; ++b)
        if (page->toUnicode[b] != b) page->asciiIdentity = false;
    return page;
}

// Null for code pages we do not know (or ICU lacks). Tables are built on first use and kept.
const SingleBytePage* PageFor(UINT codePage) {
    static std::map<UINT, std::unique_ptr<SingleBytePage>> cache;
    // Loading converts line by line, always with the same page: remember the last one asked.
    static UINT lastCodePage = 0;
    static const SingleBytePage* lastPage = nullptr;
    if (lastPage && codePage == lastCodePage) return lastPage;
    auto it = cache.find(codePage);
    if (it == cache.end()) {
        const char* name = IcuNameOf(codePage);
        auto page = name ? BuildPage(name) : nullptr;
        it = cache.emplace(codePage, std::move(page)).first;
    }
    lastCodePage = codePage;
    lastPage = it->second.get();
    return lastPage;
}

// The ANSI code page the device is set to; an unusable setting falls back to 1252.
UINT ResolveCodePage(UINT codePage) {
    if (codePage == CP_ACP) {
        const UINT acp = detail::Dev().profile.ansiCodePage;
        if (acp == CP_UTF8 || PageFor(acp) != nullptr) return acp;
        return 1252;
    }
    if (codePage == CP_OEMCP) return detail::Dev().profile.ansiCodePage == 1251 ? 866 : 437;
    return codePage;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Eight ASCII bytes to eight UTF-16 units, four at a time in 64-bit words.
void WidenAscii8(const unsigned char* p, char16_t* out) {
    for (int half = 0; half < 2; ++half) {
        std::uint32_t b;
        std::memcpy(&b, p + 4 * half, 4);
        std::uint64_t w = b;
        w = (w | (w << 16)) & 0x0000FFFF0000FFFFULL;
        w = (w | (w << 8)) & 0x00FF00FF00FF00FFULL;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out + 4 * half, &w, 8);
        } else {
            for (int k = 0; k < 4; ++k)
                out[4 * half + k] = p[4 * half + k];
        }
    }
}

bool AllAscii8(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return (w & 0x8080808080808080ULL) == 0;
}

// ---- UTF-8 -> UTF-16 ----

// Decodes one sequence at s[0..n) (n >= 1). Returns the bytes consumed; *cp gets the code point,
// or -1 for an invalid part (the longest prefix of a valid sequence, at least one byte).
int DecodeUtf8(const unsigned char* s, std::size_t n, std::int32_t* cp) {
    const unsigned b0 = s[0];
    if (b0 < 0x80) {
        *cp = static_cast<std::int32_t>(b0);
        return 1;
    }
    int need;
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    std::int32_t value;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        *cp = -1;
        return 1;
    }
    int used = 1;
    for (int k = 0; k < need; ++k) {
        if (static_cast<std::size_t>(used) >= n) {
            *cp = -1;
            return used;
        }
        const unsigned b = s[used];
        const unsigned l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
        if (b < l || b > h) {
            *cp = -1;
            return used;
        }
        value = (value << 6) | static_cast<std::int32_t>(b & 0x3F);
        ++used;
    }
    *cp = value;
    return used;
}

// Decodes from s[*in] on while the text is ASCII or two-byte sequences (Latin, Greek,
// Cyrillic), which is nearly all text, sixteen bytes at a time where it can; stops at anything
// else (longer sequences, invalid bytes, a sequence cut by the end of the text) and leaves
// *in and *out there. dst must have room for one unit per byte of s, so that nothing is checked
// per character: no sequence gives more units than bytes, and vector stores of a whole block
// may write past the units they keep, which later ones overwrite.
void DecodeCommonUtf8(const unsigned char* s, std::size_t n, std::size_t* in, char16_t* dst,
                      std::size_t* out) {
    std::size_t i = *in, o = *out;
    while (i < n) {
        const unsigned b0 = s[i];
        if (b0 < 0x80) {
#if defined(__SSE2__)
            if (i + 16 <= n) {
                // The ASCII bytes that start the block, all sixteen widened and stored.
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o + 8),
                                 _mm_unpackhi_epi8(v, zero));
                const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
                const std::size_t k = high ? static_cast<std::size_t>(std::countr_zero(high)) : 16;
                i += k;
                o += k;
                continue;
            }
#endif
            dst[o++] = static_cast<char16_t>(b0);
            ++i;
            continue;
        }
#if defined(__SSE2__)
        if (i + 16 <= n) {
            // Eight two-byte sequences in a row, as 16-bit lanes (lead byte low): a lead
            // 110xxxxx of at least C2 followed by a continuation 10xxxxxx. The sequences that
            // start the block are kept.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i shape = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(0xC0E0)),
                                                  _mm_set1_epi16(static_cast<short>(0x80C0)));
            const __m128i overlong =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1E)), _mm_setzero_si128());
            const unsigned bad =
                ~static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(overlong, shape))) &
                0xFFFF;
            const std::size_t pairs = bad ? std::countr_zero(bad) / 2 : 8;
            if (pairs > 0) {
                const __m128i unit =
                    _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F)), 6),
                                 _mm_and_si128(_mm_srli_epi16(v, 8), _mm_set1_epi16(0x3F)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), unit);
                i += 2 * pairs;
                o += pairs;
                continue;
            }
        }
#endif
        if (b0 < 0xC2 || b0 > 0xDF || i + 1 >= n || (s[i + 1] & 0xC0) != 0x80) break;
        dst[o++] = static_cast<char16_t>((b0 & 0x1F) << 6 | (s[i + 1] & 0x3F));
        i += 2;
    }
    *in = i;
    *out = o;
}

// Returns the units produced (or needed when dst is null), -1 for an invalid sequence under
// strict, -2 when dst is too small.
long long Utf8ToUtf16Units(const unsigned char* s, std::size_t n, char16_t* dst, std::size_t cap,
                           bool strict) {
    std::size_t i = 0, out = 0;
    // With room for a unit per byte the common sequences go the fast way; the rest, and every
    // sequence when the room is tighter, one at a time below.
    const bool roomy = dst != nullptr && cap >= n;
    while (i < n) {
        if (roomy) {
            DecodeCommonUtf8(s, n, &i, dst, &out);
            if (i == n) break;
        }
        if (i + 8 <= n && AllAscii8(s + i)) {
            if (dst) {
                if (out + 8 > cap) return -2;
                WidenAscii8(s + i, dst + out);
            }
            out += 8;
            i += 8;
            continue;
        }
        std::int32_t cp;
        i += static_cast<std::size_t>(DecodeUtf8(s + i, n - i, &cp));
        if (cp < 0) {
            if (strict) return -1;
            cp = 0xFFFD;
        }
        const std::size_t units = cp > 0xFFFF ? 2 : 1;
        if (dst) {
            if (out + units > cap) return -2;
            if (units == 2) {
                const std::int32_t v = cp - 0x10000;
                dst[out] = static_cast<char16_t>(0xD800 + (v >> 10));
                dst[out + 1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            } else {
                dst[out] = static_cast<char16_t>(cp);
            }
        }
        out += units;
    }
    return static_cast<long long>(out);
}

// ---- UTF-16 -> UTF-8 ----

// Returns the bytes produced (or needed when dst is null), -1 for an unpaired surrogate under
// strict, -2 when dst is too small. *replaced tells whether a surrogate became U+FFFD.
long long Utf16ToUtf8Bytes(const char16_t* s, std::size_t n, unsigned char* dst, std::size_t cap,
                           bool strict, bool* replaced) {
    std::size_t i = 0, out = 0;
    while (i < n) {
        std::uint32_t c = s[i++];
        if (c < 0x80) {
            if (dst) {
                if (out >= cap) return -2;
                dst[out] = static_cast<unsigned char>(c);
            }
            ++out;
            continue;
        }
        if (IsHighSurrogate(static_cast<char16_t>(c)) && i < n && IsLowSurrogate(s[i])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00u);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) return -1;
            *replaced = true;
            c = 0xFFFD;
        }
        unsigned char buf[4];
        int len;
        if (c < 0x800) {
            buf[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            buf[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            len = 2;
        } else if (c < 0x10000) {
            buf[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            buf[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            buf[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            len = 3;
        } else {
            buf[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            buf[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            buf[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            buf[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            len = 4;
        }
        if (dst) {
            if (out + static_cast<std::size_t>(len) > cap) return -2;
            std::memcpy(dst + out, buf, static_cast<std::size_t>(len));
        }
        out += static_cast<std::size_t>(len);
    }
    return static_cast<long long>(out);
}

int Fail(DWORD code) {
    SetLastError(code);
    return 0;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int count, LPWSTR dst, int size) {
    if (src == nullptr || count == 0 || count < -1 || size < 0 || (dst == nullptr && size != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const std::size_t n = count == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(count);
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    const UINT cp = ResolveCodePage(codePage);

    if (cp == CP_UTF8) {
        const long long r =
            Utf8ToUtf16Units(s, n, size ? dst : nullptr, static_cast<std::size_t>(size), strict);
        if (r == -1) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (r == -2) return Fail(ERROR_INSUFFICIENT_BUFFER);
        if (r > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
        return static_cast<int>(r);
    }

    const SingleBytePage* page = PageFor(cp);
    if (page == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (n > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
    if (strict)
        for (std::size_t i = 0; i < n; ++i)
            if (page->undefined[s[i]]) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (size == 0) return static_cast<int>(n);
    if (static_cast<std::size_t>(size) < n) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::size_t i = 0;
    if (page->asciiIdentity) {
        // Sixteen, then eight bytes at a time: widened when all are ASCII, else all through the
        // table.
#if defined(__SSE2__)
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if (_mm_movemask_epi8(v) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8),
                                 _mm_unpackhi_epi8(v, zero));
            } else {
                for (int k = 0; k < 16; ++k)
                    dst[i + k] = page->toUnicode[s[i + k]];
            }
        }
#endif
        for (; i + 8 <= n; i += 8) {
            if (AllAscii8(s + i)) {
                WidenAscii8(s + i, dst + i);
            } else {
                for (int k = 0; k < 8; ++k)
                    dst[i + k] = page->toUnicode[s[i + k]];
            }
        }
        for (; i < n; ++i)
            dst[i] = page->toUnicode[s[i]];
    } else {
        for (; i < n; ++i)
            dst[i] = page->toUnicode[s[i]];
    }
    return static_cast<int>(n);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int count, LPSTR dst, int size,
                        LPCSTR defaultChar, LPBOOL usedDefault) {
    if (src == nullptr || count == 0 || count < -1 || size < 0 || (dst == nullptr && size != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    std::size_t n = 0;
    if (count == -1) {
        while (src[n] != 0)
            ++n;
        ++n;
    } else {
        n = static_cast<std::size_t>(count);
    }
    auto* d = reinterpret_cast<unsigned char*>(dst);
    const UINT cp = ResolveCodePage(codePage);

    if (cp == CP_UTF8) {
        bool replaced = false;
        const long long r =
            Utf16ToUtf8Bytes(src, n, size ? d : nullptr, static_cast<std::size_t>(size),
                             (flags & WC_ERR_INVALID_CHARS) != 0, &replaced);
        if (r == -1) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (r == -2) return Fail(ERROR_INSUFFICIENT_BUFFER);
        if (r > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
        if (usedDefault) *usedDefault = replaced ? TRUE : FALSE;
        return static_cast<int>(r);
    }

    const SingleBytePage* page = PageFor(cp);
    if (page == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const unsigned char fallback =
        defaultChar ? static_cast<unsigned char>(defaultChar[0]) : static_cast<unsigned char>('?');
    bool used = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < n;) {
        unsigned char b;
        const char16_t c = src[i];
        if (c < 0x80 && page->asciiIdentity) {
            b = static_cast<unsigned char>(c);
            ++i;
        } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(src[i + 1])) {
            b = fallback; // no single-byte page holds anything beyond the BMP
            used = true;
            i += 2;
        } else {
            b = page->fromUnicode[c];
            if (b == 0 && c != 0) {
                b = fallback;
                used = true;
            }
            ++i;
        }
        if (size != 0) {
            if (out >= static_cast<std::size_t>(size)) return Fail(ERROR_INSUFFICIENT_BUFFER);
            d[out] = b;
        }
        ++out;
    }
    if (out > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
    if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    return static_cast<int>(out);
}

UINT GetACP() {
    return ResolveCodePage(CP_ACP);
}

BOOL IsValidCodePage(UINT codePage) {
    if (codePage == CP_UTF8) return TRUE;
    if (codePage == CP_ACP || codePage == CP_OEMCP) return FALSE;
    return PageFor(codePage) != nullptr ? TRUE : FALSE;
}

namespace detail {

bool Utf16ToUtf8Strict(std::u16string_view in, std::string& out) {
    bool replaced = false;
    const long long n = Utf16ToUtf8Bytes(in.data(), in.size(), nullptr, 0, true, &replaced);
    if (n < 0) return false;
    out.resize(static_cast<std::size_t>(n));
    Utf16ToUtf8Bytes(in.data(), in.size(), reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     true, &replaced);
    return true;
}

std::u16string Utf8ToUtf16(std::string_view in) {
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const long long n = Utf8ToUtf16Units(s, in.size(), nullptr, 0, false);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    Utf8ToUtf16Units(s, in.size(), out.data(), out.size(), false);
    return out;
}

} // namespace detail

} // namespace ce
