// Loading arbitrary bytes through EDM_OPEN_FILE under each Encoding code, saving the Document in
// the same code with EDM_SAVE_FILE and loading that file again must give the same lines.
//
// Input: byte 0 chooses the code (bits 0-1: 0 detect, 1 ANSI, 2 UTF-8, 3 UTF-16), whether a
// byte-order mark is written (bit 2) and whether the Document wraps words (bit 3); the rest is
// the file.
#include "fuzz_support.h"

#include "records/edm.h"
#include "text/invariants.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

using namespace wf;
using namespace wf::fuzz;

namespace {

void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(PrivateDir() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write the input file");
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(PrivateDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens path in encoding into a fresh only Document and returns its lines.
std::vector<std::u16string> Open(const std::u16string& path, std::int32_t encoding,
                                 std::int32_t* used) {
    Send(EDM_CLOSE_DOCUMENT); // the only Document becomes empty and untitled
    FileRequest r{path.c_str(), encoding};
    const auto result = Send(EDM_OPEN_FILE, reinterpret_cast<ce::WPARAM>(&r));
    if (result != 0) Fail("EDM_OPEN_FILE failed", std::to_string(result));
    if (Send(EDM_GET_DOCUMENT_COUNT) != 1)
        Fail("opening into the only empty Document made another");
    const Document* d = editorState.document;
    if (auto e = CheckDocument(d); !e.empty()) Fail("invariants after loading", e);
    *used = d->encoding;
    return Lines(d);
}

std::string Describe(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
    std::string out = "lines " + std::to_string(a.size()) + " then " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::u16string x = i < a.size() ? a[i] : u"<none>";
        const std::u16string y = i < b.size() ? b[i] : u"<none>";
        if (x != y) {
            out += "\nline " + std::to_string(i) + ": " + Show(x) + "\n   then: " + Show(y);
            break;
        }
    }
    return out;
}

// Units that loading the saved file skips as a byte-order mark although saving wrote none:
// text that begins with the bytes of a mark (U+FEFF, U+FFFE; in the ANSI code page the
// characters whose bytes are EF BB BF, FF FE or FE FF). Loading skips a leading mark whatever
// the code asked for (in UTF-16 only a UTF-16 mark), so such text loses its first characters;
// that is the format's rule.
std::size_t SkippedAsMark(const std::string& saved, std::int32_t encoding) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(saved[i]); };
    std::size_t bytes = 0;
    if (saved.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)))
        bytes = 2;
    else if (saved.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
        bytes = 3;
    if (bytes == 0 || (encoding == EncodingUtf16 && bytes == 3)) return 0; // UTF-16 keeps its units
    if (encoding == EncodingUtf16 || encoding == EncodingUtf8) return 1;
    return bytes; // the ANSI code page of the device is a single-byte one
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CreateEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int32_t code = data[0] & 3;
    const bool bom = (data[0] & 4) != 0;
    const bool wrap = (data[0] & 8) != 0;
    Send(EDM_CLOSE_DOCUMENT);
    if (Send(EDM_GET_WORD_WRAP, 0) != (wrap ? 1 : 0)) Send(EDM_SET_WORD_WRAP, wrap ? 1 : 0);
    Send(EDM_SET_SAVE_BOM, bom ? 1 : 0);

    WriteFile("in.txt", data + 1, size - 1);
    std::int32_t used = 0;
    const std::vector<std::u16string> first = Open(PathIn("in.txt"), code, &used);
    if (code != EncodingAuto && used != code) Fail("the Document does not keep the code asked for");

    const std::u16string out = PathIn("out.txt");
    FileRequest save{out.c_str(), code};
    const auto saved = Send(EDM_SAVE_FILE, reinterpret_cast<ce::WPARAM>(&save), 0);
    if (saved != 0) Fail("EDM_SAVE_FILE failed", std::to_string(saved));
    if (editorState.document->encoding != used) Fail("saving with the same code changed it");
    if (auto e = CheckDocument(editorState.document); !e.empty())
        Fail("invariants after saving", e);
    if (Lines(editorState.document) != first) Fail("saving changed the text in memory");

    // The saved file is read in the encoding it was written in (detection is free to decide
    // otherwise on different bytes).
    std::int32_t again = 0;
    std::vector<std::u16string> second = Open(out, used, &again);
    const std::string savedBytes = ReadFile("out.txt");
    std::vector<std::u16string> expected = first;
    if (!(bom && used != EncodingAnsi)) {
        const std::size_t skip = SkippedAsMark(savedBytes, used);
        if (skip) expected[0].erase(0, std::min(skip, expected[0].size()));
    }
    if (second != expected)
        Fail("the text changed on saving and loading again", Describe(expected, second));
    return 0;
}
