// What all realized fonts share: the advance-width cache and measuring, the choice between
// synthetic and real faces, face-name helpers and font family enumeration.
#include "platform/internal/device_state.h"
#include "platform/internal/gdi_objects.h"

#include <algorithm>

namespace ce::detail {

// -1 marks a width not computed yet; Measure tests for a negative entry before it trusts one
// beyond ASCII.
FontFace::FontFace() {
    std::fill(std::begin(flat_), std::end(flat_), -1);
}

// Asks for each of the 128 ASCII widths once, so that Measure's four-at-a-time loops can read the
// table without testing the entries.
void FontFace::PrimeAscii() {
    for (char32_t c = 0; c < 0x80; ++c)
        Advance(c);
    asciiReady_ = true;
}

// Widths kept in a map rather than the flat table. Each code point is computed on its first
// request and then served from the map.
int FontFace::FarAdvance(char32_t cp) {
    auto it = far_.find(cp);
    if (it != far_.end()) return it->second;
    const int w = ComputeAdvance(cp);
    far_.emplace(cp, w);
    return w;
}

// Returns the total width of n units and, when cum is not null, writes the running total after
// each unit to cum[0..n-1]. Widths of 7, 7, 3 and 8 give 7, 14, 17, 25. With n of 0 or less it
// returns 0 and writes nothing.
int FontFace::Measure(const char16_t* s, int n, int* cum) {
    // Unsigned so that an absurdly long run wraps instead of overflowing.
    if (!asciiReady_) PrimeAscii();
    unsigned acc = 0;
    int i = 0;
    while (i < n) {
        // The common case: a run of ASCII, whose widths are always in the table; four
        // characters at a time while all four are ASCII.
        if (cum) {
            // A bit at or above 0x80 in any of the four units survives the or, so one comparison
            // covers them all. The bound on i + 4 comes first and keeps the reads inside the run.
            while (i + 4 <= n && (s[i] | s[i + 1] | s[i + 2] | s[i + 3]) < 0x80) {
                cum[i] = static_cast<int>(acc += static_cast<unsigned>(flat_[s[i]]));
                cum[i + 1] = static_cast<int>(acc += static_cast<unsigned>(flat_[s[i + 1]]));
                cum[i + 2] = static_cast<int>(acc += static_cast<unsigned>(flat_[s[i + 2]]));
                cum[i + 3] = static_cast<int>(acc += static_cast<unsigned>(flat_[s[i + 3]]));
                i += 4;
            }
        } else {
            while (i + 4 <= n && (s[i] | s[i + 1] | s[i + 2] | s[i + 3]) < 0x80) {
                acc += static_cast<unsigned>(flat_[s[i]] + flat_[s[i + 1]] + flat_[s[i + 2]] +
                                             flat_[s[i + 3]]);
                i += 4;
            }
        }
        // Then any character whose width the flat table holds already (Cyrillic text, say).
        while (i < n) {
            const char16_t c = s[i];
            // Stops at a unit outside the table or one with no width yet; the code below handles
            // that single character and the outer loop then returns to the fast paths.
            if (c >= kFlatSize || flat_[c] < 0) break;
            acc += static_cast<unsigned>(flat_[c]);
            if (cum) cum[i] = static_cast<int>(acc);
            ++i;
        }
        if (i >= n) break;
        const char16_t c = s[i];
        if (c >= 0xD800 && c < 0xE000) {
            if (c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
                // Joins the pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                    (static_cast<char32_t>(s[i + 1]) - 0xDC00);
                acc += static_cast<unsigned>(Advance(cp));
                // Both units get the same total, so a search for the units that fit a given extent
                // takes the whole pair or none of it.
                if (cum) cum[i] = cum[i + 1] = static_cast<int>(acc);
                i += 2;
                continue;
            }
            acc += static_cast<unsigned>(Advance(0xFFFD)); // a lone surrogate
        } else {
            acc += static_cast<unsigned>(Advance(c));
        }
        if (cum) cum[i] = static_cast<int>(acc);
        ++i;
    }
    return static_cast<int>(acc);
}

std::shared_ptr<FontFace> RealizeFont(const LOGFONTW& lf, int dpi) {
    // Synthetic faces are tried first, so a name they answer to never reaches the fonts installed
    // on the machine.
    if (auto f = RealizeSynthetic(lf)) return f;
    if (auto f = RealizeFreeType(lf, dpi)) return f;
    // No usable font on the machine at all: the text still measures and draws, legibly.
    LOGFONTW mono = lf;
    // Twelve characters and the terminator. The rest of the request, such as height and weight, is
    // kept from lf.
    std::copy_n(u"WF Test Mono", 13, mono.lfFaceName);
    return RealizeSynthetic(mono);
}

// Malformed input never fails: each byte that cannot start or complete a sequence becomes U+FFFD
// and decoding goes on at the next byte.
std::u16string Utf8ToUtf16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        int len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 6 || (b >> 4) == 14 || (b >> 3) == 30) {
            // The count of leading one bits gives the length: 0xE2 >> 4 is 14, so three bytes.
            len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
            // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths
            // 2, 3 and 4.
            cp = b & (0x7F >> len);
            // A sequence cut off by the end of the string is refused before any byte past the end
            // is read.
            bool ok = i + len <= s.size();
            for (int k = 1; ok && k < len; ++k) {
                const unsigned char cb = static_cast<unsigned char>(s[i + k]);
                ok = (cb >> 6) == 2;
                cp = (cp << 6) | (cb & 0x3F);
            }
            if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
                cp = 0xFFFD;
                // Only the lead byte is consumed, so valid text right after a broken sequence is
                // kept: E2 82 41 gives two U+FFFD and then the letter A.
                len = 1;
            }
        }
        i += static_cast<std::size_t>(len);
        if (cp >= 0x10000) {
            // The reverse of the join in Measure: 0x1F600 less 0x10000 is 0xF600, which splits
            // into D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            // The increment consumes the low surrogate here; the loop's own step then moves past
            // the pair.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A lone surrogate has no UTF-8 form, so it is written as U+FFFD, the bytes EF BF BD.
            // Converting back does not restore it.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // For example, U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Ignores case for the letters A to Z only. Names that differ in the case of a Cyrillic letter,
// say, count as different.
bool SameFaceName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::u16string FaceNameOf(const LOGFONTW& lf) {
    std::size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        ++n;
    return std::u16string(lf.lfFaceName, n);
}

} // namespace ce::detail

namespace ce {
using namespace detail;

int EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
    if (!proc) return 0;
    // An empty wanted is what lets every family through below, so a null family and an empty
    // string behave alike.
    std::u16string wanted;
    if (family)
        for (std::size_t i = 0; i < LF_FACESIZE && family[i]; ++i)
            wanted.push_back(family[i]);
    int result = 1;
    for (const FamilyInfo& f : InstalledFamilies()) {
        if (!wanted.empty() && !SameFaceName(f.name, wanted)) continue;
        LOGFONTW lf{};
        // 16 pixels at 96 dpi, scaled to the device: 24 at 144 dpi.
        lf.lfHeight = MulDiv(16, Dev().profile.dpi > 0 ? Dev().profile.dpi : 96, 96);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        // From here to the end of the loop body this hides the parameter of the same name, which
        // was already copied into wanted.
        const BYTE family = f.fixedPitch ? FF_MODERN : f.serif ? FF_ROMAN : FF_SWISS;
        lf.lfPitchAndFamily =
            static_cast<BYTE>((f.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | family);
        std::copy(f.name.begin(), f.name.end(), lf.lfFaceName);
        TEXTMETRICW tm{};
        tm.tmHeight = lf.lfHeight;
        tm.tmWeight = FW_NORMAL;
        tm.tmCharSet = ANSI_CHARSET;
        // The pitch bit is inverted against lfPitchAndFamily: it is set for the variable pitch
        // families.
        tm.tmPitchAndFamily = static_cast<BYTE>((f.fixedPitch ? 0 : TMPF_FIXED_PITCH) | family |
                                                (f.synthetic ? 0 : TMPF_VECTOR | TMPF_TRUETYPE));
        result = proc(&lf, &tm, f.synthetic ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE, lParam);
        if (result == 0) break;
    }
    return result;
}

} // namespace ce
