// Saving a Document: every RealLine encoded, "\r\n" between lines, an optional byte-order
// mark, written through a temporary file that replaces the old file only when all went well.
#include "editor/files.h"

#include "platform/fileio.h"
#include "platform/kernel.h"
#include "text/text_model.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wf {
namespace {

constexpr std::size_t WriteBufferBytes = 64 * 1024;

bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// Collects encoded text in one buffer and writes it out in large blocks; reports progress
// with each block, in rows.
class Writer {
public:
    Writer(ce::FILE* f, std::int32_t encoding) : f_(f), encoding_(encoding) {
        buffer_ = static_cast<char*>(ce::LocalAlloc(ce::LMEM_FIXED, WriteBufferBytes));
        failed_ = buffer_ == nullptr;
    }
    ~Writer() { ce::LocalFree(buffer_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Failed() const { return failed_; }

    void Bytes(const char* bytes, std::size_t n) {
        if (failed_) return;
        if (used_ + n > WriteBufferBytes) Flush();
        if (failed_) return;
        std::memcpy(buffer_ + used_, bytes, n);
        used_ += n;
    }

    // Encodes text in pieces that fit the buffer; a surrogate pair is never cut.
    void Text(const WCHAR* text, std::uint32_t length) {
        const std::size_t perUnit = encoding_ == EncodingUtf16 ? 2 : MaxEncodedBytes(1);
        while (length > 0 && !failed_) {
            if (WriteBufferBytes - used_ < 2 * perUnit) Flush();
            if (failed_) return;
            std::uint32_t n = static_cast<std::uint32_t>(
                std::min<std::size_t>(length, (WriteBufferBytes - used_) / perUnit));
            if (n < length && n > 1 && IsHighSurrogate(text[n - 1])) --n;
            used_ += EncodeText(text, n, encoding_, buffer_ + used_);
            text += n;
            length -= n;
        }
    }

    void RowsDone(std::uint32_t rows) { rows_ += rows; }

    void Flush() {
        if (failed_) return;
        if (used_ && ce::fwrite(buffer_, 1, used_, f_) != used_) {
            failed_ = true;
            return;
        }
        used_ = 0;
        if (rows_ && editorState.progressStep) editorState.progressStep(rows_, 0);
        rows_ = 0;
    }

private:
    ce::FILE* f_;
    std::int32_t encoding_;
    char* buffer_ = nullptr;
    std::size_t used_ = 0;
    std::uint32_t rows_ = 0;
    bool failed_ = false;
};

// Adds up the bytes that a Writer would write, without writing them.
class Measure {
public:
    explicit Measure(std::int32_t encoding) : encoding_(encoding) {}
    bool Failed() const { return false; }
    void RowsDone(std::uint32_t) {}
    std::uint64_t Bytes() const { return bytes_; }

    void Text(const WCHAR* text, std::uint32_t length) {
        if (encoding_ == EncodingUtf16) {
            bytes_ += std::uint64_t{length} * 2;
            return;
        }
        const ce::UINT codePage = encoding_ == EncodingUtf8 ? ce::CP_UTF8 : ce::CP_ACP;
        constexpr std::uint32_t Piece = 1u << 20; // the count is an int
        while (length > 0) {
            std::uint32_t n = std::min(length, Piece);
            if (n < length && IsHighSurrogate(text[n - 1])) --n;
            bytes_ += static_cast<std::uint32_t>(
                std::max(0, ce::WideCharToMultiByte(codePage, 0, text, static_cast<int>(n), nullptr,
                                                    0, nullptr, nullptr)));
            text += n;
            length -= n;
        }
    }

private:
    std::int32_t encoding_;
    std::uint64_t bytes_ = 0;
};

// Writes every RealLine with "\r\n" between them (a bare "\n" when bareFeeds is set); hidden
// blanks go out as the blanks they stand for, and the Document is not touched.
template <class Sink> void WriteLines(const Document* d, Sink& w, bool bareFeeds) {
    const WCHAR* const lineBreak = bareFeeds ? u"\n" : u"\r\n";
    const std::uint32_t lineBreakLength = bareFeeds ? 1 : 2;
    for (const DisplayLine* row = d->displayHead->next; row;) {
        const RealLine* r = row->line;
        std::uint32_t rows = 0;
        for (; row && row->line == r; row = row->next, ++rows) {
            std::uint32_t start = row->start;
            if (rows > 0 && row->end > start && IsHiddenBlank(r->text[start])) {
                const WCHAR blank = RestoredBlank(r->text[start]);
                w.Text(&blank, 1);
                ++start;
            }
            if (row->end > start) w.Text(r->text + start, row->end - start);
        }
        if (row) w.Text(lineBreak, lineBreakLength);
        w.RowsDone(rows);
        if (w.Failed()) return;
    }
}

} // namespace

std::uint32_t ByteOrderMark(std::int32_t encoding, const char** bytes) {
    switch (encoding) {
    case EncodingUtf8:
        *bytes = "\xEF\xBB\xBF";
        return 3;
    case EncodingUtf16:
        *bytes = "\xFF\xFE";
        return 2;
    default:
        *bytes = "";
        return 0;
    }
}

std::uint32_t EncodeText(const WCHAR* text, std::uint32_t length, std::int32_t encoding,
                         char* out) {
    if (length == 0) return 0;
    if (encoding == EncodingUtf16) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, text, std::size_t{length} * 2);
        } else {
            for (std::uint32_t i = 0; i < length; ++i) {
                out[2 * i] = static_cast<char>(text[i] & 0xFF);
                out[2 * i + 1] = static_cast<char>(text[i] >> 8);
            }
        }
        return length * 2;
    }
    const ce::UINT codePage = encoding == EncodingUtf8 ? ce::CP_UTF8 : ce::CP_ACP;
    const int n =
        ce::WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), out,
                                static_cast<int>(MaxEncodedBytes(length)), nullptr, nullptr);
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

ErrorCode SaveFile(Document* d, const WCHAR* path, std::int32_t encoding, bool bom) {
    const WCHAR* target = path ? path : d->path;
    if (!target) return ErrNoArgument;
    const std::int32_t used = encoding == EncodingAuto ? d->encoding : KnownEncoding(encoding);
    const std::int32_t writeAs = KnownEncoding(used); // a Document without an encoding is ANSI
    // A file that was UTF-8 without a mark stays so, unless the user chose an encoding.
    if (encoding == EncodingAuto && (d->fileFlags & FileUtf8WithoutMark)) bom = false;
    const bool bareFeeds =
        (editorState.fileOptions & FileKeepLineEnds) && (d->fileFlags & FileBareLineFeeds);

    WCHAR* newPath = nullptr;
    if (target != d->path) {
        newPath = ce::_wcsdup(target);
        if (!newPath) return ErrSaveFile;
    }
    ce::FileReplace* replace = ce::BeginFileReplace(target);
    if (!replace) {
        ce::LocalFree(newPath);
        return ErrSaveFile;
    }
    // Written in place, the file first gets the room for all of the new text, or nothing at all.
    bool ok = true;
    if (ce::FileReplaceInPlace(replace)) {
        Measure m(writeAs);
        WriteLines(d, m, bareFeeds);
        const char* mark;
        ok = ce::ReserveFileReplace(replace, m.Bytes() + (bom ? ByteOrderMark(writeAs, &mark) : 0));
    }
    if (ok) {
        Writer w(ce::FileReplaceStream(replace), writeAs);
        if (editorState.progressBegin) editorState.progressBegin(d->displayLineCount);
        if (bom) {
            const char* mark;
            const std::uint32_t n = ByteOrderMark(writeAs, &mark);
            w.Bytes(mark, n);
        }
        WriteLines(d, w, bareFeeds);
        w.Flush();
        ok = !w.Failed();
    }
    if (ok) {
        ok = ce::CommitFileReplace(replace);
    } else {
        ce::AbortFileReplace(replace);
    }
    if (!ok) {
        ce::LocalFree(newPath);
        return ErrSaveFile;
    }
    if (newPath) {
        ce::LocalFree(d->path);
        d->path = newPath;
    }
    d->encoding = used;
    if (encoding != EncodingAuto) d->fileFlags &= ~FileUtf8WithoutMark;
    d->modified = 0;
    if (editorState.progressStep) editorState.progressStep(0, 1);
    return ErrNone;
}

} // namespace wf
