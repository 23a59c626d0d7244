// Loading a Document from a file and saving it to one, in the ANSI code page, UTF-8 or
// UTF-16 little-endian, with the byte-order marks and line ends of the file formats.
#pragma once

#include "platform/wcrt.h"
#include "records/editor_state.h"
#include "records/edm.h"

#include <cstdint>

namespace wf {

// Codes other than the three known encodings are read and written as ANSI.
inline std::int32_t KnownEncoding(std::int32_t encoding) {
    return encoding == EncodingUtf8 || encoding == EncodingUtf16 ? encoding : EncodingAnsi;
}

// Replaces d's text with the file at path, read in encoding (EncodingAuto: detected). ErrNone,
// or ErrOpenFile when the file cannot be opened or read or is not a regular file, ErrSeek when
// it cannot be read from its start, ErrNoMemory when memory runs out. On failure d is exactly as it
// was and nothing stays allocated. On success d has the new lines, `path`, `encoding`,
// `widestWidth` and `widestIndex`, and `modified` clear; the caller resets the caret and the view.
// With word wrap the rows may be laid out ahead for the relayout to come (text/wrap_plan.h): the
// caller runs that relayout and then drops the plan.
[[nodiscard]] ErrorCode LoadFileText(Document* d, const WCHAR* path, std::int32_t encoding);

// LoadFileText, then the caret and the view at the start, the history cleared and the
// Document laid out for the window (d must be the current Document).
[[nodiscard]] ErrorCode LoadFile(Document* d, const WCHAR* path, std::int32_t encoding);

// Reads at most 64 bytes from the start of f to decide its encoding (EncodingAnsi, EncodingUtf8
// or EncodingUtf16) and leaves f after a recognised byte-order mark, else at its start.
std::int32_t DetectEncoding(ce::FILE* f);

// Writes d to path (none: d's own path) in encoding (EncodingAuto: d's own, ANSI when it has
// none), with a byte-order mark when bom is set and the encoding has one. ErrNone, ErrNoArgument
// when there is no path, ErrSaveFile when the file cannot be written; the file on disk is then
// as it was. Only a successful save takes over the path and the encoding and clears `modified`.
[[nodiscard]] ErrorCode SaveFile(Document* d, const WCHAR* path, std::int32_t encoding, bool bom);

// The byte-order mark of an encoding (none for ANSI): its bytes and their count.
std::uint32_t ByteOrderMark(std::int32_t encoding, const char** bytes);

// Encodes length units of text: the number of bytes written to out, which holds at least
// MaxEncodedBytes(length) bytes. Zero units are characters like any other.
std::uint32_t EncodeText(const WCHAR* text, std::uint32_t length, std::int32_t encoding, char* out);
inline std::uint64_t MaxEncodedBytes(std::uint32_t length) {
    return std::uint64_t{length} * 3;
}

} // namespace wf
