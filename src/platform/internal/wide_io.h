// The formatting and scanning engines of the wide runtime, shared by the string and the stream
// forms of swprintf/swscanf.
#pragma once

#include <cstdarg>
#include <string>

namespace ce::detail {

// Where scanning reads from: one UTF-16 unit at a time, with pushback of any depth.
class UnitSource {
public:
    virtual ~UnitSource() = default;
    virtual int Get() = 0; // the next unit, or -1 at the end of the input
    virtual void Unget(int unit) = 0;
};

// Appends the formatted text to out. Returns false for a malformed conversion (the text up to
// it is still appended).
bool FormatWide(std::u16string& out, const char16_t* format, std::va_list args);

// The C scanning contract: the number of items assigned, or -1 when the input ended before
// the first conversion.
int ScanWide(UnitSource& in, const char16_t* format, std::va_list args);

} // namespace ce::detail
