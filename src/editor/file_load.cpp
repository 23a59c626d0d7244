// Loading a file into a Document: deciding its encoding, reading it in chunks, cutting it into
// lines at line feeds and decoding each line into a RealLine with one row. The new lines are
// built beside the Document and take the old ones' place only when the whole file was read.
#include "editor/files.h"

#include "editor/documents.h"
#include "platform/fileio.h"
#include "platform/kernel.h"
#include "text/editor_dc.h"
#include "text/growth.h"
#include "text/layout.h"
#include "text/line_alloc.h"
#include "text/text_model.h"
#include "text/view.h"
#include "text/wrap_plan.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wf {
namespace {

constexpr std::uint32_t MinChunk = 4096;
constexpr std::uint32_t MaxChunk = 0x40000;

// Small files are read in one chunk; large ones in the largest.
std::uint32_t ChunkSize(long long size) {
    if (size <= MinChunk) return MinChunk;
    if (size >= MaxChunk) return MaxChunk;
    return static_cast<std::uint32_t>((size + MinChunk - 1) / MinChunk * MinChunk);
}

// The lines read so far: a detached chain of RealLines with one row each.
struct LineChain {
    DisplayLine* firstRow = nullptr;
    DisplayLine* lastRow = nullptr;
    RealLine* firstReal = nullptr;
    RealLine* lastReal = nullptr;
    std::uint32_t count = 0;
    std::uint32_t widestWidth = 0;
    std::int32_t widestIndex = 0;
    // The widest line sizes the horizontal scroll bar of a Document without word wrap; with
    // wrap it is not kept (it is found again when wrap goes off), and measuring every line for
    // it would only slow the load down before the wrap measures the lines anyway.
    bool measure = true;

    void Free() {
        FreeDisplayLines(firstRow);
        FreeRealLines(firstReal);
        *this = {};
    }
};

// A growing byte buffer that collects a line running over several chunks.
struct Accumulator {
    char* bytes = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;

    ~Accumulator() { ce::LocalFree(bytes); }
    // `unread` is what the file holds beyond the bytes read so far (0 when unknown). A line
    // that has outgrown a whole chunk is most likely a long one: its room then covers the rest
    // of the file at once, so that it is not copied again at every doubling (room that is never
    // written costs no memory). When that much cannot be had, it grows a doubling at a time.
    bool Append(const char* run, std::size_t n, std::uint64_t unread) {
        const std::uint64_t needed = std::uint64_t{length} + n;
        if (needed > capacity && length >= MaxChunk && unread > 0 &&
            ResizeArray(bytes, needed + unread))
            capacity = static_cast<std::size_t>(needed + unread);
        if (!GrowArray(bytes, capacity, needed, MinChunk)) return false;
        std::memcpy(bytes + length, run, n);
        length += n;
        return true;
    }
};

// A detached RealLine holding the n bytes decoded, and its length in characters; none when
// memory is short. Bytes are converted by count, so a zero byte becomes the character U+0000,
// and a multi-byte code page gives as many characters as it decodes (never more than bytes):
// the text is decoded once, straight into its packed buffer, which is then trimmed. The codes
// of hidden blanks become U+FFFD. Given notUtf8, UTF-8 is decoded strictly: bytes that are
// not UTF-8 fail the line with *notUtf8 set.
RealLine* DecodeLine(const char* bytes, std::size_t n, std::int32_t encoding, std::uint32_t* length,
                     bool* notUtf8 = nullptr) {
    const bool wide = encoding == EncodingUtf16;
    const std::size_t room = wide ? n / 2 : n;
    if (room >= 0x7FFFFFFF) return nullptr;
    RealLine* r = NewPackedRealLine(static_cast<std::uint32_t>(room + 1));
    if (!r) return nullptr;
    std::size_t units = room;
    if (room == 0) {
        // An empty line: the bytes may be none at all.
    } else if (wide) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(r->text, bytes, units * 2);
        } else {
            for (std::size_t i = 0; i < units; ++i)
                r->text[i] = static_cast<WCHAR>(static_cast<unsigned char>(bytes[2 * i]) |
                                                static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        }
    } else {
        const ce::UINT codePage = encoding == EncodingUtf8 ? ce::CP_UTF8 : ce::CP_ACP;
        ce::DWORD flags = encoding == EncodingUtf8 ? 0 : ce::MB_PRECOMPOSED;
        if (notUtf8 && encoding == EncodingUtf8) flags |= ce::MB_ERR_INVALID_CHARS;
        const int decoded = ce::MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(n),
                                                    r->text, static_cast<int>(room));
        if (decoded <= 0) {
            if (notUtf8) *notUtf8 = ce::GetLastError() == ce::ERROR_NO_UNICODE_TRANSLATION;
            FreeRealLine(r);
            return nullptr;
        }
        units = static_cast<std::size_t>(decoded);
        TrimPackedLine(r, static_cast<std::uint32_t>(units + 1));
    }
    const auto count = static_cast<std::uint32_t>(units);
    for (std::uint32_t i = FindTabOrHiddenBlank(r->text, 0, count); i < count;
         i = FindTabOrHiddenBlank(r->text, i + 1, count))
        r->text[i] = AdmittedChar(r->text[i]);
    r->text[units] = 0;
    r->free = 0;
    *length = static_cast<std::uint32_t>(units);
    return r;
}

// Decodes one line and appends it to the chain with its row, measuring its width.
bool AppendLine(LineChain& chain, const char* bytes, std::size_t n, std::int32_t encoding,
                ce::HDC dc, bool* notUtf8 = nullptr, std::uint32_t* units = nullptr) {
    std::uint32_t length = 0;
    RealLine* r = DecodeLine(bytes, n, encoding, &length, notUtf8);
    if (units) *units = length;
    DisplayLine* row = r ? AllocDisplayLine() : nullptr;
    if (!row) {
        FreeRealLine(r);
        return false;
    }
    row->line = r;
    row->start = 0;
    row->end = length;
    row->prev = chain.lastRow;
    if (chain.lastRow)
        chain.lastRow->next = row;
    else
        chain.firstRow = row;
    // With word wrap the line is wrapped now, while it is at hand, for the relayout to come.
    chain.lastRow = WrapLoadedLine(dc, row);
    if (chain.lastReal)
        chain.lastReal->next = r;
    else
        chain.firstReal = r;
    chain.lastReal = r;
    const auto width =
        chain.measure ? static_cast<std::uint32_t>(TextWidth(dc, r->text, 0, length, nullptr)) : 0;
    if (width > chain.widestWidth) {
        chain.widestWidth = width;
        chain.widestIndex = static_cast<std::int32_t>(chain.count);
    }
    ++chain.count;
    return true;
}

// The offset of the first line feed in bytes[from, n): a byte 0x0A, or for UTF-16 a unit
// 0x000A at an even offset. n when there is none.
std::size_t FindLineFeed(const char* bytes, std::size_t from, std::size_t n, bool wide) {
    if (!wide) {
        const void* p = std::memchr(bytes + from, '\n', n - from);
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - bytes) : n;
    }
    for (std::size_t i = from; i + 1 < n; i += 2)
        if (bytes[i] == '\n' && bytes[i + 1] == 0) return i;
    return n;
}

// The length of a line ended by a line feed, without the carriage returns before it.
std::size_t WithoutCarriageReturns(const char* bytes, std::size_t n, bool wide) {
    if (!wide) {
        while (n > 0 && bytes[n - 1] == '\r')
            --n;
    } else {
        while (n >= 2 && bytes[n - 2] == '\r' && bytes[n - 1] == 0)
            n -= 2;
    }
    return n;
}

// What the lines of a file read so far were as UTF-8.
enum class Utf8Seen { Ascii, MultiByte, Invalid };

// What reading found out about the file besides its lines.
struct FileFacts {
    // In: the file, read as ANSI, is to be taken as UTF-8 when all of it is UTF-8 with at least
    // one multi-byte sequence. Out: what its lines were as UTF-8 (Invalid once one was not).
    bool guessUtf8 = false;
    Utf8Seen utf8 = Utf8Seen::Ascii;
    bool bareFeed = false;     // a line ended with LF alone
    bool carriageFeed = false; // a line ended with CR LF (or more CRs)
    // Out: lines with multi-byte sequences were read as UTF-8 before one that is not UTF-8;
    // reading stopped there, and the file is to be read again as ANSI.
    bool readAgainAsAnsi = false;
};

// Appends a line of a file whose encoding is being guessed: decoded strictly as UTF-8 while
// its lines are (ASCII reads the same in both), as ANSI from the first line that is not.
// ErrNone (also when the line is not appended, facts.readAgainAsAnsi being set) or ErrNoMemory.
ErrorCode AppendGuessedLine(LineChain& chain, FileFacts& facts, const char* bytes, std::size_t n,
                            ce::HDC dc) {
    if (facts.utf8 != Utf8Seen::Invalid) {
        bool notUtf8 = false;
        std::uint32_t units = 0;
        if (AppendLine(chain, bytes, n, EncodingUtf8, dc, &notUtf8, &units)) {
            // Only a multi-byte sequence gives fewer units than bytes.
            if (units < n) facts.utf8 = Utf8Seen::MultiByte;
            return ErrNone;
        }
        if (!notUtf8) return ErrNoMemory;
        if (facts.utf8 == Utf8Seen::MultiByte) {
            facts.readAgainAsAnsi = true;
            return ErrNone;
        }
        facts.utf8 = Utf8Seen::Invalid;
    }
    return AppendLine(chain, bytes, n, EncodingAnsi, dc) ? ErrNone : ErrNoMemory;
}

void Step(std::uint32_t amount, std::int32_t finished) {
    if (editorState.progressStep) editorState.progressStep(amount, finished);
}

// Reads f from its current position to its end into chain: ErrNone, ErrNoMemory, or ErrOpenFile
// when reading fails before the end. ErrNone also when reading stopped early with
// facts.readAgainAsAnsi set.
ErrorCode ReadLines(ce::FILE* f, long long size, std::int32_t encoding, LineChain& chain,
                    FileFacts& facts) {
    const bool wide = encoding == EncodingUtf16;
    const std::uint32_t chunkSize = ChunkSize(size);
    if (editorState.progressBegin)
        editorState.progressBegin(
            static_cast<std::uint32_t>(static_cast<unsigned long long>(size)));
    char* chunk = static_cast<char*>(ce::LocalAlloc(ce::LMEM_FIXED, chunkSize));
    if (!chunk) return ErrNoMemory;
    EditorDC dc(nullptr);
    Accumulator line;
    ErrorCode result = ErrNone;
    const auto reading = [&] { return result == ErrNone && !facts.readAgainAsAnsi; };
    std::uint64_t read = 0;
    for (bool atEnd = false; !atEnd && reading();) {
        const std::size_t n = ce::fread(chunk, 1, chunkSize, f);
        read += n;
        const std::uint64_t unread = static_cast<std::uint64_t>(size) > read ? size - read : 0;
        if (n < chunkSize) {
            atEnd = true;
            if (ce::ferror(f)) {
                result = ErrOpenFile;
                break;
            }
        }
        std::size_t pos = 0;
        while (pos < n) {
            const std::size_t feed = FindLineFeed(chunk, pos, n, wide);
            if (feed == n) {
                if (!line.Append(chunk + pos, n - pos, unread)) result = ErrNoMemory;
                break;
            }
            // A line inside the chunk is decoded from the chunk itself.
            const char* bytes = chunk + pos;
            std::size_t length = feed - pos;
            if (line.length) {
                if (!line.Append(bytes, length, unread)) {
                    result = ErrNoMemory;
                    break;
                }
                bytes = line.bytes;
                length = line.length;
            }
            const std::size_t withFeed = length;
            length = WithoutCarriageReturns(bytes, length, wide);
            (length == withFeed ? facts.bareFeed : facts.carriageFeed) = true;
            if (facts.guessUtf8)
                result = AppendGuessedLine(chain, facts, bytes, length, dc);
            else if (!AppendLine(chain, bytes, length, encoding, dc))
                result = ErrNoMemory;
            if (!reading()) break;
            line.length = 0;
            pos = feed + (wide ? 2 : 1);
        }
        if (n) Step(static_cast<std::uint32_t>(n), 0);
    }
    // What follows the last line feed is the last line: empty when the file ends with one.
    if (reading()) {
        if (facts.guessUtf8)
            result = AppendGuessedLine(chain, facts, line.bytes, line.length, dc);
        else if (!AppendLine(chain, line.bytes, line.length, encoding, dc))
            result = ErrNoMemory;
    }
    ce::LocalFree(chunk);
    if (reading()) Step(0, 1);
    return result;
}

} // namespace

std::int32_t DetectEncoding(ce::FILE* f) {
    unsigned char head[64];
    const std::size_t n = ce::fread(head, 1, sizeof head, f);
    ce::fseek(f, 0, SEEK_SET);
    if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
        ce::fseek(f, 2, SEEK_SET);
        return EncodingUtf16;
    }
    if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        ce::fseek(f, 3, SEEK_SET);
        return EncodingUtf8;
    }
    std::size_t zeros = 0;
    for (std::size_t i = 0; i < n; ++i)
        zeros += head[i] == 0;
    // An empty file counts as UTF-16; a short one needs at least one zero byte to be.
    std::size_t threshold = std::min<std::size_t>(n / 4, 3);
    if (n > 0 && threshold == 0) threshold = 1;
    return zeros >= threshold ? EncodingUtf16 : EncodingAnsi;
}

ErrorCode LoadFileText(Document* d, const WCHAR* path, std::int32_t encoding) {
    ce::FILE* f = ce::OpenRegularFile(path);
    if (!f) return ErrOpenFile;
    WCHAR* pathCopy = ce::_wcsdup(path);
    if (!pathCopy) {
        ce::fclose(f);
        return ErrNoMemory;
    }
    long long size = 0;
    if (ce::fseek(f, 0, SEEK_END) == 0) {
        size = ce::ftell(f);
        if (size < 0) size = 0;
        if (ce::fseek(f, 0, SEEK_SET) != 0) {
            ce::fclose(f);
            ce::LocalFree(pathCopy);
            return ErrSeek;
        }
    }
    const std::int32_t detected = DetectEncoding(f);
    const std::int32_t used = encoding == EncodingAuto ? detected : KnownEncoding(encoding);
    // Only a UTF-8 mark makes detection say UTF-8; its three bytes, skipped in a file read as
    // UTF-16, would shift every unit by one byte.
    if (used == EncodingUtf16 && detected == EncodingUtf8 && ce::fseek(f, 0, SEEK_SET) != 0) {
        ce::fclose(f);
        ce::LocalFree(pathCopy);
        return ErrSeek;
    }
    LineChain chain;
    chain.measure = !d->wordWrap;
    // The relayout after the load (ResetPositions) wraps at the stored width; a stored width that
    // is the forced one already brings no relayout.
    const auto beginWrap = [d] {
        if (d->wordWrap && d->clientWidth != ForcedRelayoutWidth) {
            const std::int32_t width = d->clientWidth - editorState.leftIndent;
            BeginLoadWrap(width, WrapWidthWithVerticalBar(d->clientWidth));
        }
    };
    beginWrap();
    FileFacts facts;
    facts.guessUtf8 = encoding == EncodingAuto && detected == EncodingAnsi &&
                      (editorState.fileOptions & FileDetectUtf8);
    ErrorCode result = ReadLines(f, size, used, chain, facts);
    if (result == ErrNone && facts.readAgainAsAnsi) {
        // Rare: UTF-8 up to a line that is not. Without a mark the file starts at offset 0.
        EndLoadWrap(nullptr);
        chain.Free();
        chain.measure = !d->wordWrap;
        facts = FileFacts{};
        result = ce::fseek(f, 0, SEEK_SET) != 0 ? ErrSeek : ErrNone;
        if (result == ErrNone) {
            beginWrap();
            result = ReadLines(f, size, EncodingAnsi, chain, facts);
        }
    }
    ce::fclose(f);
    if (result != ErrNone) {
        EndLoadWrap(nullptr);
        chain.Free();
        ce::LocalFree(pathCopy);
        return result;
    }

    FreeDisplayLines(d->displayHead->next);
    FreeRealLines(d->realHead->next);
    d->displayHead->next = chain.firstRow;
    chain.firstRow->prev = d->displayHead;
    d->realHead->next = chain.firstReal;
    d->displayLineCount = chain.count;
    d->widestWidth = chain.widestWidth;
    d->widestIndex = chain.widestIndex;
    EndLoadWrap(d->displayHead);
    ce::LocalFree(d->path);
    d->path = pathCopy;
    d->encoding = used;
    d->fileFlags = 0;
    if (facts.guessUtf8 && facts.utf8 == Utf8Seen::MultiByte) {
        d->encoding = EncodingUtf8;
        d->fileFlags |= FileUtf8WithoutMark;
    }
    if (facts.bareFeed && !facts.carriageFeed) d->fileFlags |= FileBareLineFeeds;
    d->modified = 0;
    // Nothing may point at the old rows; the caller lays out the view again.
    const LinePosition first{chain.firstRow, 0, 0};
    d->top = d->caret.at = d->searchStart = first;
    d->caret.offset = 0;
    d->caret.flags |= CaretWasMoved;
    d->searchState.offset = 0;
    d->searchState.atEnd = 0;
    d->selection = Selection{};
    return ErrNone;
}

ErrorCode LoadFile(Document* d, const WCHAR* path, std::int32_t encoding) {
    const ErrorCode result = LoadFileText(d, path, encoding);
    // The relayout takes what the load laid out for it.
    if (result == ErrNone) ResetPositions(d);
    // Rows laid out for a relayout that did not come go back to one row per line.
    if (const auto rows = DropWrapPlan(d->displayHead)) d->displayLineCount = *rows;
    return result;
}

} // namespace wf
