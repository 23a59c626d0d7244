// Formatted output and input for char16_t, and number parsing. The conversions follow the C
// library's, with the device's sizes: `long` (the l modifier) is 32 bits.
#include "platform/internal/wide_io.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ce {
namespace detail {
namespace {

// Turns char16_t format strings plus arguments into text, and text back into values, with the
// printf, scanf and strtol style functions as thin wrappers at the end. FormatWide reads each
// conversion in a fixed order (flags, width, precision, size, letter) and passes the value to the
// Emit helpers, which append to one string. ScanWide and ParseLong pull units from a source that
// accepts them back, so both can look ahead and then leave what they did not use. Both rely on
// ScanInteger for an unclamped magnitude and on the Clamp functions to fit it to the target's
// size. Helpers that read arguments take the va_list by reference, so each read moves the caller's
// list on.
enum class Size { Char, Short, Int, Long64, SizeT, Default };

// Reads the size modifier at *f; on the device `l` is the same as no modifier.
Size ParseSize(const char16_t*& f, bool* narrowFlag, bool* wideFlag) {
    *narrowFlag = *wideFlag = false;
    // f ends after the modifier, or stays where it is when there is none. The two flags matter
    // only to the character and string conversions, where h selects bytes and l or w selects
    // char16_t; the integer conversions use the returned size.
    switch (*f) {
    case u'h':
        ++f;
        *narrowFlag = true;
        if (*f == u'h') {
            ++f;
            return Size::Char;
        }
        return Size::Short;
    case u'l':
        ++f;
        *wideFlag = true;
        if (*f == u'l') {
            ++f;
            return Size::Long64;
        }
        return Size::Int;
    case u'w':
        ++f;
        *wideFlag = true;
        return Size::Int;
    case u'L':
    case u'q':
    case u'j':
        ++f;
        return Size::Long64;
    case u'z':
    case u't':
        ++f;
        return Size::SizeT;
    case u'I':
        if (f[1] == u'6' && f[2] == u'4') {
            f += 3;
            return Size::Long64;
        }
        if (f[1] == u'3' && f[2] == u'2') {
            f += 3;
            return Size::Int;
        }
        ++f;
        return Size::SizeT;
    default:
        return Size::Default;
    }
}

// The cast through unsigned char keeps a byte above 127 from being sign-extended into a unit such
// as 0xFFE9.
void AppendAscii(std::u16string& out, const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<char16_t>(static_cast<unsigned char>(s[i]));
}

void Pad(std::u16string& out, std::size_t n, char16_t c) {
    out.append(n, c);
}

void AppendNarrow(std::u16string& out, const char* s, long long precision) {
    std::size_t n = std::strlen(s);
    if (precision >= 0 && static_cast<std::size_t>(precision) < n)
        n = static_cast<std::size_t>(precision);
    if (n == 0) return;
    // Two passes: the call without a buffer asks how many units the bytes become, the second
    // writes them straight into the grown tail of out. The precision has already cut n, so it
    // counts bytes here, not units.
    const int units = MultiByteToWideChar(CP_ACP, 0, s, static_cast<int>(n), nullptr, 0);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_ACP, 0, s, static_cast<int>(n), out.data() + at, units);
}

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    long long width = 0;
    // -1 means no precision was given, which differs from 0: with a precision of 0 the integer
    // value 0 prints no digits at all.
    long long precision = -1;
};

// The width is a minimum, so a longer body is kept whole. With width 5, "ab" gets three spaces in
// front, or behind it when left is set.
void EmitPadded(std::u16string& out, const Spec& sp, const std::u16string& body) {
    const std::size_t w = sp.width > 0 ? static_cast<std::size_t>(sp.width) : 0;
    if (!sp.left && body.size() < w) Pad(out, w - body.size(), u' ');
    out += body;
    if (sp.left && body.size() < w) Pad(out, w - body.size(), u' ');
}

void EmitInteger(std::u16string& out, const Spec& sp, char16_t conv, bool negative,
                 unsigned long long magnitude) {
    const unsigned base = conv == u'o'                                     ? 8
                          : (conv == u'x' || conv == u'X' || conv == u'p') ? 16
                                                                           : 10;
    const char* digitChars = conv == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits come out lowest first and are copied in reverse below. The longest case, a 64-bit
    // value in octal, takes 22 places. Zero yields no digits here; the minimum digit count
    // supplies its "0".
    char16_t digits[32];
    int n = 0;
    for (unsigned long long v = magnitude; v != 0; v /= base)
        digits[n++] = static_cast<char16_t>(digitChars[v % base]);
    std::u16string body;
    // Sign or prefix, then zeros up to the precision, then the digits.
    std::u16string prefix;
    if (negative)
        prefix = u"-";
    else if (sp.plus && (conv == u'd' || conv == u'i'))
        prefix = u"+";
    else if (sp.space && (conv == u'd' || conv == u'i'))
        prefix = u" ";
    // As in C, # adds no prefix to a zero value. Pointers get 0x in every case, null included.
    if ((sp.alt && magnitude != 0 && (conv == u'x' || conv == u'X')) || conv == u'p')
        prefix += conv == u'X' ? u"0X" : u"0x";
    long long minDigits = sp.precision >= 0 ? sp.precision : 1;
    // The # flag promises octal a leading zero, so one more digit is demanded unless the precision
    // already adds zeros. For 8 the digits are "10", n is 2, minDigits goes from 1 to 3 and the
    // result is "010".
    if (sp.alt && conv == u'o' && minDigits <= n) minDigits = n + 1;
    std::u16string number;
    for (long long i = n; i < minDigits; ++i)
        number += u'0';
    for (int i = n - 1; i >= 0; --i)
        number += digits[i];
    const std::size_t w = sp.width > 0 ? static_cast<std::size_t>(sp.width) : 0;
    // Zeros go between the prefix and the digits, not before the sign: %05d of -42 has a prefix of
    // 1 and 2 digits, so 2 zeros are inserted and the text is "-0042". A given precision or left
    // alignment switches the zero flag off.
    if (sp.zero && !sp.left && sp.precision < 0 && prefix.size() + number.size() < w)
        number.insert(0, w - prefix.size() - number.size(), u'0');
    EmitPadded(out, sp, prefix + number);
}

long long ReadCount(const char16_t*& f, std::va_list& args, bool* fromArg) {
    *fromArg = false;
    if (*f == u'*') {
        ++f;
        *fromArg = true;
        return va_arg(args, int);
    }
    // No digits at all gives 0, so "%.d" means precision 0. Holding the value at INT_MAX after
    // each digit keeps an endless digit string from overflowing v.
    long long v = 0;
    while (*f >= u'0' && *f <= u'9') {
        v = v * 10 + (*f - u'0');
        if (v > INT_MAX) v = INT_MAX;
        ++f;
    }
    return v;
}

} // namespace

// Appends to out without clearing it. A false result means that part of the format was unknown or
// cut short; the text is still produced, with that part copied as written.
bool FormatWide(std::u16string& out, const char16_t* format, std::va_list argsIn) {
    std::va_list args;
    // The copy leaves the caller's list untouched and gives a true va_list object. On platforms
    // where va_list is an array type the parameter itself has decayed to a pointer and could not
    // be passed on by reference.
    va_copy(args, argsIn);
    bool ok = true;
    for (const char16_t* f = format; *f;) {
        if (*f != u'%') {
            const char16_t* run = f;
            while (*f && *f != u'%')
                ++f;
            out.append(run, static_cast<std::size_t>(f - run));
            continue;
        }
        // Keeps the position of the percent sign, so that a conversion that turns out to be
        // unknown or incomplete can be copied as it stands.
        const char16_t* start = f++;
        if (*f == u'%') {
            out += u'%';
            ++f;
            continue;
        }
        Spec sp;
        // Flags may come in any order and repeat. A 0 is taken here as a flag, so the width that
        // follows cannot begin with one: "%08x" is the zero flag and width 8.
        for (;; ++f) {
            if (*f == u'-')
                sp.left = true;
            else if (*f == u'+')
                sp.plus = true;
            else if (*f == u' ')
                sp.space = true;
            else if (*f == u'#')
                sp.alt = true;
            else if (*f == u'0')
                sp.zero = true;
            else
                break;
        }
        bool fromArg;
        sp.width = ReadCount(f, args, &fromArg);
        // A negative width from an argument means left alignment with its absolute value, as in C.
        // Width is a long long, so even INT_MIN can be negated.
        if (fromArg && sp.width < 0) {
            sp.left = true;
            sp.width = -sp.width;
        }
        if (*f == u'.') {
            ++f;
            sp.precision = ReadCount(f, args, &fromArg);
            // A negative precision passed through * counts as if none had been written.
            if (sp.precision < 0) sp.precision = -1;
        }
        bool narrow, wide;
        const Size size = ParseSize(f, &narrow, &wide);
        const char16_t conv = *f;
        // The format ended inside a conversion. There is nothing left to parse, so this leaves the
        // loop, still passing va_end.
        if (conv == 0) {
            out.append(start);
            ok = false;
            break;
        }
        ++f;
        switch (conv) {
        case u'd':
        case u'i': {
            long long v;
            if (size == Size::Long64)
                v = va_arg(args, long long);
            else if (size == Size::SizeT)
                v = static_cast<long long>(va_arg(args, std::ptrdiff_t));
            else
                v = va_arg(args, int);
            // Variadic arguments narrower than int arrive promoted to int, so they are read as int
            // and cut down afterwards: %hhd of 300 prints 44.
            if (size == Size::Short) v = static_cast<short>(v);
            if (size == Size::Char) v = static_cast<signed char>(v);
            const bool neg = v < 0;
            // The negation is done in unsigned arithmetic because the most negative long long has
            // no positive counterpart; its magnitude comes out as 2^63.
            const unsigned long long mag = neg ? 0ull - static_cast<unsigned long long>(v)
                                               : static_cast<unsigned long long>(v);
            EmitInteger(out, sp, u'd', neg, mag);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            unsigned long long v;
            if (size == Size::Long64)
                v = va_arg(args, unsigned long long);
            else if (size == Size::SizeT)
                v = va_arg(args, std::size_t);
            else
                v = va_arg(args, unsigned int);
            // Cuts away the promoted high bits, so %hhx of -1 prints "ff" and not "ffffffff".
            if (size == Size::Short) v = static_cast<unsigned short>(v);
            if (size == Size::Char) v = static_cast<unsigned char>(v);
            EmitInteger(out, sp, conv, false, v);
            break;
        }
        case u'p': {
            const auto v = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
            EmitInteger(out, sp, u'p', false, v);
            break;
        }
        case u'c':
        case u'C': {
            const unsigned v = static_cast<unsigned>(va_arg(args, int));
            std::u16string body;
            // Lower-case c takes a wide unit unless h is given; upper-case C takes a byte unless l
            // or w is given. The s and S conversions, and the scanner, follow the same rule.
            if ((conv == u'c' && narrow) || (conv == u'C' && !wide)) {
                const char b = static_cast<char>(v);
                AppendNarrow(body, &b, 1);
            } else if (v > 0xFFFF && v <= 0x10FFFF) {
                // A code point beyond 0xFFFF becomes a surrogate pair. For 0x1F600 the offset is
                // 0xF600: its top bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDC00 +
                // 0x200 = 0xDE00.
                body += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
                body += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
            } else {
                body += static_cast<char16_t>(v);
            }
            EmitPadded(out, sp, body);
            break;
        }
        case u's':
        case u'S': {
            std::u16string body;
            if ((conv == u's' && narrow) || (conv == u'S' && !wide)) {
                const char* s = va_arg(args, const char*);
                AppendNarrow(body, s ? s : "(null)", sp.precision);
            } else {
                const char16_t* s = va_arg(args, const char16_t*);
                // A null string prints as "(null)", and the precision shortens that text like any
                // other.
                if (s == nullptr) s = u"(null)";
                std::size_t n = 0;
                while (s[n] && (sp.precision < 0 || n < static_cast<std::size_t>(sp.precision)))
                    ++n;
                body.assign(s, n);
            }
            EmitPadded(out, sp, body);
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            // Floating point goes through the C library's own conversion.
            std::string spec = "%";
            if (sp.left) spec += '-';
            if (sp.plus) spec += '+';
            if (sp.space) spec += ' ';
            if (sp.alt) spec += '#';
            if (sp.zero) spec += '0';
            // Width and precision travel as arguments. A precision of -1 is passed on as it is,
            // because C treats a negative one as omitted and then uses its default.
            spec += "*.*";
            spec += static_cast<char>(conv);
            // A long double must be fetched with its own type to keep the argument list in step.
            // It is then narrowed to double, since the rebuilt specification carries no size
            // modifier.
            const double v = size == Size::Long64 ? static_cast<double>(va_arg(args, long double))
                                                  : va_arg(args, double);
            const int width = static_cast<int>(sp.width);
            const int prec = static_cast<int>(sp.precision);
            // The first call only measures. The buffer has one place more for the terminator,
            // which is not appended; a failed conversion adds nothing.
            const int n = std::snprintf(nullptr, 0, spec.c_str(), width, prec, v);
            std::string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
            std::snprintf(text.data(), text.size(), spec.c_str(), width, prec, v);
            AppendAscii(out, text.data(), static_cast<std::size_t>(n > 0 ? n : 0));
            break;
        }
        default:
            // Unknown conversions (and %n, which we never write through) appear as written.
            out.append(start, static_cast<std::size_t>(f - start));
            // No argument is taken for such a conversion, and formatting goes on with the text
            // after it.
            ok = false;
            break;
        }
    }
    va_end(args);
    return ok;
}

// ---- scanning ----
namespace {

int DigitValue(int c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    // 99 is above the highest base, 36, so the end marker and non-digits fail the comparison with
    // the base without a separate test.
    return 99;
}

bool IsSpace(int c) {
    // The range test comes first so that -1, the end of input, is not turned into the unit 0xFFFF
    // by the cast.
    return c >= 0 && c <= 0xFFFF && iswspace(static_cast<WCHAR>(c));
}

struct IntResult {
    bool any = false; // at least one digit
    bool negative = false;
    bool overflow = false;
    unsigned long long magnitude = 0;
    long consumed = 0;
};

// Reads an optional sign, the base prefix and digits, at most `width` units (-1: no limit).
// Units that are not taken are pushed back.
IntResult ScanInteger(UnitSource& in, int base, long width) {
    IntResult r;
    // The width covers the sign and the base prefix as well as the digits. Once it is used up, c
    // becomes -1, just as at the end of the input.
    auto room = [&] { return width < 0 || r.consumed < width; };
    auto take = [&]() {
        ++r.consumed;
        return in.Get();
    };
    int c = room() ? take() : -1;
    if (c == u'+' || c == u'-') {
        r.negative = c == u'-';
        c = room() ? take() : -1;
    }
    if ((base == 0 || base == 16) && c == u'0') {
        // "0x" counts as a prefix only when a hexadecimal digit follows.
        int x = room() ? take() : -1;
        if (x == u'x' || x == u'X') {
            int d = room() ? take() : -1;
            if (d >= 0 && DigitValue(d) < 16) {
                base = 16;
                c = d;
            } else {
                if (d >= 0) {
                    // Units go back in reverse order of reading, because the source returns the
                    // last one pushed first. For "0xg" the g goes back, then the x, leaving "xg"
                    // unread and the value 0.
                    in.Unget(d);
                    --r.consumed;
                }
                in.Unget(x);
                --r.consumed;
                r.any = true;
                return r; // the 0 alone
            }
        } else {
            if (x >= 0) {
                in.Unget(x);
                --r.consumed;
            }
            // With base 0 a leading zero selects octal: "017" gives 15, and "09" gives 0 with the
            // 9 pushed back. An explicit base 16 stays as it is.
            if (base == 0) base = 8;
            r.any = true; // the leading 0 is a digit
            c = -2;       // continue with the next unit
        }
    }
    if (base == 0) base = 10;
    for (;;) {
        if (c == -2) c = room() ? take() : -1;
        if (c < 0) break;
        const int d = DigitValue(c);
        if (d >= base) {
            in.Unget(c);
            --r.consumed;
            break;
        }
        r.any = true;
        // Tests before multiplying whether magnitude * base + d would pass the limit. In base 10,
        // 1844674407370955161 followed by 5 still fits, since (max - 5) / 10 equals it; followed
        // by 6 it does not. After an overflow the loop keeps taking digits, so the whole number is
        // consumed.
        if (r.magnitude > (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) {
            r.overflow = true;
            r.magnitude = ULLONG_MAX;
        } else if (!r.overflow) {
            r.magnitude = r.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        }
        c = -2;
    }
    return r;
}

// A value clamped to the range of a signed type of `bits` bits.
long long ClampSigned(const IntResult& r, int bits, bool* clamped) {
    const unsigned long long max = (1ull << (bits - 1)) - 1;
    *clamped = false;
    if (r.negative) {
        // The negative side reaches one further: for 32 bits, 2147483648 is accepted with a minus
        // sign and clamped to 2147483647 without one.
        if (r.magnitude > max + 1) {
            *clamped = true;
            return -static_cast<long long>(max) - 1;
        }
        return static_cast<long long>(0ull - r.magnitude);
    }
    if (r.magnitude > max) {
        *clamped = true;
        return static_cast<long long>(max);
    }
    return static_cast<long long>(r.magnitude);
}

// As strtoul: too big gives the maximum; a minus sign negates modulo the type's range.
unsigned long long ClampUnsigned(const IntResult& r, int bits, bool* clamped) {
    // 64 bits is handled apart because shifting a 64-bit value by 64 is undefined.
    const unsigned long long max = bits == 64 ? ULLONG_MAX : (1ull << bits) - 1;
    *clamped = r.magnitude > max;
    if (*clamped) return max;
    // With 32 bits "-1" becomes 4294967295 and does not count as clamped.
    return r.negative ? (0ull - r.magnitude) & max : r.magnitude;
}

// These widths must agree with the pointer types in StoreInteger; otherwise a value would be
// clamped to one size and stored in another.
int BitsOf(Size size) {
    switch (size) {
    case Size::Char:
        return 8;
    case Size::Short:
        return 16;
    case Size::Long64:
    case Size::SizeT:
        return 64;
    default:
        return 32;
    }
}

// Signed targets are written through the unsigned type of the same size, which keeps the bit
// pattern. Each call uses up one pointer argument.
void StoreInteger(std::va_list& args, Size size, unsigned long long bitsValue) {
    switch (size) {
    case Size::Char:
        *va_arg(args, unsigned char*) = static_cast<unsigned char>(bitsValue);
        break;
    case Size::Short:
        *va_arg(args, unsigned short*) = static_cast<unsigned short>(bitsValue);
        break;
    case Size::Long64:
    case Size::SizeT:
        *va_arg(args, unsigned long long*) = bitsValue;
        break;
    default:
        *va_arg(args, unsigned int*) = static_cast<unsigned int>(bitsValue);
        break;
    }
}

// Counts what was read from the source, for %n.
class CountingSource : public UnitSource {
public:
    explicit CountingSource(UnitSource& in) : in_(in) {}
    int Get() override {
        const int c = in_.Get();
        if (c >= 0) ++count;
        return c;
    }
    void Unget(int unit) override {
        in_.Unget(unit);
        // Giving a unit back undoes its count, so looking ahead does not change what %n reports.
        // The end of input is never counted and must not be pushed back.
        --count;
    }
    long count = 0;

private:
    UnitSource& in_;
};

void SkipSpace(UnitSource& in) {
    int c;
    while ((c = in.Get()) >= 0 && IsSpace(c)) {
    }
    if (c >= 0) in.Unget(c);
}

// Parses a scan set after '[' ; f ends after the closing ']'.
bool ParseScanSet(const char16_t*& f, std::u16string& set, bool* invert) {
    *invert = false;
    if (*f == u'^') {
        *invert = true;
        ++f;
    }
    const char16_t* begin = f;
    // A ] directly after the opening (or after ^) belongs to the set, so "[]ab]" yields "]ab".
    // Ranges stay as written and are resolved by InScanSet.
    while (*f && (*f != u']' || f == begin))
        ++f;
    if (*f != u']') return false;
    set.assign(begin, static_cast<std::size_t>(f - begin));
    ++f;
    return true;
}

bool InScanSet(const std::u16string& set, int c) {
    for (std::size_t i = 0; i < set.size(); ++i) {
        // A dash forms a range only with a unit on both sides. In "a-z_" the first three units are
        // one range and the loop goes on at "_"; a dash at either end of the set stands for
        // itself.
        if (i + 2 < set.size() && set[i + 1] == u'-') {
            if (c >= set[i] && c <= set[i + 2]) return true;
            i += 2;
        } else if (set[i] == c) {
            return true;
        }
    }
    return false;
}

} // namespace

// Returns the number of values stored, or -1 when the input ran out before a conversion succeeded.
// Suppressed conversions and %n do not add to the number.
int ScanWide(UnitSource& source, const char16_t* format, std::va_list argsIn) {
    std::va_list args;
    va_copy(args, argsIn);
    CountingSource in(source);
    int assigned = 0;
    bool converted = false; // a conversion matched something (or the input did not end)
    bool ended = false;
    for (const char16_t* f = format; *f;) {
        // White space in the format matches any amount in the input, including none.
        if (IsSpace(*f)) {
            while (IsSpace(*f))
                ++f;
            SkipSpace(in);
            continue;
        }
        if (*f != u'%' || f[1] == u'%') {
            const char16_t want = *f;
            f += want == u'%' ? 2 : 1;
            if (want == u'%') SkipSpace(in);
            const int c = in.Get();
            if (c != want) {
                if (c >= 0)
                    in.Unget(c);
                else
                    ended = true;
                break;
            }
            continue;
        }
        ++f;
        const bool suppress = *f == u'*';
        if (suppress) ++f;
        long width = -1;
        if (*f >= u'0' && *f <= u'9') {
            width = 0;
            while (*f >= u'0' && *f <= u'9')
                width = width * 10 + (*f++ - u'0');
            if (width == 0) width = -1;
        }
        bool narrow, wide;
        const Size size = ParseSize(f, &narrow, &wide);
        const char16_t conv = *f;
        if (conv == 0) break;
        ++f;
        // Handled before the look at the next unit, so %n still works when the input is used up.
        if (conv == u'n') {
            if (!suppress) StoreInteger(args, size, static_cast<unsigned long long>(in.count));
            continue;
        }
        // The c and [ conversions see white space as data; the others skip it first.
        if (conv != u'c' && conv != u'[') SkipSpace(in);
        // A conversion facing the end of the input is an input failure.
        const int peek = in.Get();
        if (peek < 0) {
            ended = true;
            break;
        }
        in.Unget(peek);

        if (conv == u'd' || conv == u'i' || conv == u'u' || conv == u'x' || conv == u'X' ||
            conv == u'o') {
            const int base = conv == u'i'                     ? 0
                             : conv == u'o'                   ? 8
                             : (conv == u'x' || conv == u'X') ? 16
                                                              : 10;
            const IntResult r = ScanInteger(in, base, width);
            // No digit means a matching failure: scanning stops and earlier assignments stand.
            if (!r.any) break;
            converted = true;
            if (suppress) continue;
            const int bits = BitsOf(size);
            bool clamped;
            unsigned long long stored;
            if (conv == u'd' || conv == u'i')
                stored = static_cast<unsigned long long>(ClampSigned(r, bits, &clamped));
            else
                stored = ClampUnsigned(r, bits, &clamped);
            // An out-of-range number is stored as the nearest limit and still counts as assigned;
            // the clamped flag is not passed on.
            StoreInteger(args, size, stored);
            ++assigned;
        } else if (conv == u's' || conv == u'S' || conv == u'c' || conv == u'C' || conv == u'[') {
            std::u16string set;
            bool invert = false;
            if (conv == u'[' && !ParseScanSet(f, set, &invert)) break;
            const bool toNarrow = ((conv == u's' || conv == u'c' || conv == u'[') && narrow) ||
                                  ((conv == u'S' || conv == u'C') && !wide);
            const bool isChar = conv == u'c' || conv == u'C';
            // A plain c reads one unit. For s and [ -1 means no limit, so they run until a unit
            // does not fit or the input ends.
            const long limit = width < 0 ? (isChar ? 1 : -1) : width;
            char16_t* wdst = nullptr;
            char* ndst = nullptr;
            if (!suppress) {
                if (toNarrow)
                    ndst = va_arg(args, char*);
                else
                    wdst = va_arg(args, char16_t*);
            }
            long n = 0;
            while (limit < 0 || n < limit) {
                const int c = in.Get();
                if (c < 0) break;
                const bool fits = isChar         ? true
                                  : conv == u'[' ? InScanSet(set, c) != invert
                                                 : !IsSpace(c);
                if (!fits) {
                    in.Unget(c);
                    break;
                }
                if (wdst) wdst[n] = static_cast<char16_t>(c);
                if (ndst) {
                    const char16_t unit = static_cast<char16_t>(c);
                    WideCharToMultiByte(CP_ACP, 0, &unit, 1, ndst + n, 1, nullptr, nullptr);
                }
                ++n;
            }
            // A c conversion needs its full width: %3c facing only two units fails, although those
            // two have already been stored.
            if (n == 0 || (isChar && n < limit)) break;
            converted = true;
            if (suppress) continue;
            // Character conversions store no terminator. The string ones do, so their destination
            // needs room for one element more than was read.
            if (!isChar) {
                if (wdst) wdst[n] = 0;
                if (ndst) ndst[n] = 0;
            }
            ++assigned;
        } else {
            // Floating-point and pointer conversions also end up here, since this scanner reads
            // only integers, characters and strings.
            break; // not a conversion we know: stop as at a matching failure
        }
    }
    va_end(args);
    if (assigned == 0 && !converted && ended) return -1;
    return assigned;
}

} // namespace detail

// ---- the public functions ----
namespace {

class StringSource : public detail::UnitSource {
public:
    explicit StringSource(const char16_t* s) : p_(s) {}
    int Get() override {
        if (!pushed_.empty()) {
            const int c = pushed_.back();
            pushed_.pop_back();
            return c;
        }
        // The position does not move past the terminator, so reading again at the end gives -1
        // again.
        if (*p_ == 0) return -1;
        return *p_++;
    }
    void Unget(int unit) override { pushed_.push_back(unit); }
    // Where reading stopped in the string.
    const char16_t* Position() const { return p_ - pushed_.size(); }

private:
    const char16_t* p_;
    // Units given back, used as a stack. Position subtracts its size from p_, which is right only
    // while the units pushed back are ones that were read from this string.
    std::u16string pushed_;
};

int FormatToBuffer(WCHAR* buffer, std::size_t count, const WCHAR* format, std::va_list args) {
    if (format == nullptr || (buffer == nullptr && count != 0)) {
        errno = EINVAL;
        return -1;
    }
    std::u16string out;
    detail::FormatWide(out, format, args);
    // Without room even for a terminator the result is -1, and count - 1 below cannot wrap around.
    if (count == 0) return -1;
    // With count 4, "abc" fits and returns 3, while "abcd" leaves "abc" with a terminator and
    // returns -1. The wrappers below all share this, so a cut result is terminated for each of
    // them.
    if (out.size() + 1 > count) {
        std::memcpy(buffer, out.data(), (count - 1) * sizeof(WCHAR));
        buffer[count - 1] = 0;
        return -1;
    }
    std::memcpy(buffer, out.data(), out.size() * sizeof(WCHAR));
    buffer[out.size()] = 0;
    return static_cast<int>(out.size());
}

template <typename T> T ParseLong(const WCHAR* s, WCHAR** end, int base, bool isSigned) {
    if (s == nullptr || base < 0 || base == 1 || base > 36) {
        if (end) *end = const_cast<WCHAR*>(s);
        errno = EINVAL;
        return 0;
    }
    StringSource in(s);
    detail::SkipSpace(in);
    const detail::IntResult r = detail::ScanInteger(in, base, -1);
    // Without a digit the end pointer goes back to the very start, before any white space or sign
    // that was skipped.
    if (end) *end = const_cast<WCHAR*>(r.any ? in.Position() : s);
    if (!r.any) return 0;
    bool clamped;
    T v = isSigned ? static_cast<T>(detail::ClampSigned(r, 32, &clamped))
                   : static_cast<T>(detail::ClampUnsigned(r, 32, &clamped));
    // errno is set on a range error but not cleared on success, so a caller who wants to tell a
    // real limit value from a clamped one must zero it first.
    if (clamped || r.overflow) errno = ERANGE;
    return v;
}

} // namespace

int vswprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, std::va_list args) {
    return FormatToBuffer(buffer, count, format, args);
}

int swprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = FormatToBuffer(buffer, count, format, args);
    va_end(args);
    return n;
}

int _vsnwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, std::va_list args) {
    return FormatToBuffer(buffer, count, format, args);
}

int _snwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = FormatToBuffer(buffer, count, format, args);
    va_end(args);
    return n;
}

int vswscanf(const WCHAR* input, const WCHAR* format, std::va_list args) {
    if (input == nullptr || format == nullptr) {
        errno = EINVAL;
        return -1;
    }
    StringSource in(input);
    return detail::ScanWide(in, format, args);
}

int swscanf(const WCHAR* input, const WCHAR* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = vswscanf(input, format, args);
    va_end(args);
    return n;
}

LONG wcstol(const WCHAR* s, WCHAR** end, int base) {
    return ParseLong<LONG>(s, end, base, true);
}

ULONG wcstoul(const WCHAR* s, WCHAR** end, int base) {
    return ParseLong<ULONG>(s, end, base, false);
}

int _wtoi(const WCHAR* s) {
    // Out-of-range text therefore gives the nearest 32-bit limit, and a null string gives 0 with
    // errno set to EINVAL.
    return static_cast<int>(wcstol(s, nullptr, 10));
}
LONG _wtol(const WCHAR* s) {
    return wcstol(s, nullptr, 10);
}

} // namespace ce
