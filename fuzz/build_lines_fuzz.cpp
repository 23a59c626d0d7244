// BuildLinesFromText on arbitrary UTF-16: the chain it builds holds exactly the lines of the text
// (CR, LF, CR LF and LF CR end one line each; a final line break leaves an empty last line), and
// laid into a Document, with and without word wrap, it passes the invariant checker and reads
// back as the text with every line break made "\r\n".
//
// Input: the bytes are UTF-16 code units, little-endian; the text ends at the first zero unit.
#include "fuzz_support.h"

#include "editor/documents.h"
#include "platform/device.h"
#include "platform/win.h"
#include "records/edm.h"
#include "text/invariants.h"
#include "text/layout.h"
#include "text/text_model.h"

#include <cstddef>
#include <cstdint>

using namespace wf;
using namespace wf::fuzz;

namespace {

// The lines of text as a plain reading of the line-break rule gives them.
std::vector<std::u16string> Split(const std::u16string& text) {
    std::vector<std::u16string> lines;
    if (text.empty()) return lines;
    std::u16string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') &&
            text[i + 1] != c)
            ++i;
    }
    lines.push_back(line); // the last line, empty after a final break
    return lines;
}

void CheckChain(const DisplayLine* first, const RealLine* firstReal,
                const std::vector<std::u16string>& lines) {
    const DisplayLine* dl = first;
    const RealLine* r = firstReal;
    if (first && first->prev) Fail("the first row has a predecessor");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!dl || !r) Fail("the chain is shorter than the text's lines", std::to_string(i));
        if (dl->line != r) Fail("a row does not show its RealLine", std::to_string(i));
        if (dl->start != 0 || dl->end != lines[i].size())
            Fail("a row does not cover its RealLine", std::to_string(i));
        if (r->free != 0) Fail("a RealLine built from text has spare room");
        if (std::u16string(r->text, dl->end) != lines[i] || r->text[dl->end] != 0)
            Fail("a RealLine does not hold its line",
                 "line " + std::to_string(i) + ": " + Show(lines[i]) +
                     "\n built: " + Show(std::u16string(r->text, dl->end)));
        if (dl->next && dl->next->prev != dl) Fail("a row's successor does not lead back");
        dl = dl->next;
        r = r->next;
    }
    if (dl || r) Fail("the chain is longer than the text's lines");
}

// Puts the chain into d in place of its text, as loading does, and lays it out.
void Install(Document* d, DisplayLine* first, RealLine* firstReal, int count) {
    FreeDisplayLines(d->displayHead->next);
    FreeRealLines(d->realHead->next);
    d->displayHead->next = first;
    first->prev = d->displayHead;
    d->realHead->next = firstReal;
    d->displayLineCount = static_cast<std::uint32_t>(count);
    d->widestIndex = 0;
    d->widestWidth = d->wordWrap ? 0 : FindWidestLine(first, &d->widestIndex);
    d->modified = 0;
    ResetPositions(d);
    ce::InvalidateRect(Editor(), nullptr, ce::FALSE);
    ce::UpdateWindow(Editor());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Narrow, so that wrapping cuts most lines; Document 1 wraps, Document 0 does not.
    CreateEditor(120, 200);
    Send(EDM_SET_WORD_WRAP, 1);
    Send(EDM_NEW_DOCUMENT);
    Send(EDM_SELECT_DOCUMENT, 0);
    Send(EDM_SET_WORD_WRAP, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    const std::vector<std::u16string> lines = Split(text);
    std::u16string joined;
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i ? u"\r\n" : u"") + lines[i];
    for (char16_t& c : joined)
        c = AdmittedChar(c);

    for (int doc = 0; doc < 2; ++doc) {
        DisplayLine* first = nullptr;
        RealLine* firstReal = nullptr;
        std::uint32_t n = 0;
        if (BuildLinesFromText(text.c_str(), &first, &firstReal, &n) != ErrNone ||
            n != lines.size())
            Fail("BuildLinesFromText counts another number of lines",
                 std::to_string(n) + " for " + std::to_string(lines.size()));
        CheckChain(first, firstReal, lines);
        if (n == 0) continue;
        // Callers let no code of a hidden blank in from outside.
        for (DisplayLine* dl = first; dl; dl = dl->next)
            for (std::uint32_t k = 0; k < dl->end; ++k)
                dl->line->text[k] = AdmittedChar(dl->line->text[k]);
        Send(EDM_SELECT_DOCUMENT, static_cast<ce::WPARAM>(doc));
        Document* d = editorState.document;
        if ((d->wordWrap != 0) != (doc == 1)) Fail("the Documents' word wrap is not as set up");
        Install(d, first, firstReal, n);
        ce::device::PumpUntilIdle();
        if (auto e = CheckDocument(d); !e.empty()) Fail("invariants of the laid-out text", e);
        if (DocumentText(d) != joined)
            Fail("the text reads back otherwise",
                 Show(joined) + "\nread: " + Show(DocumentText(d)));
    }
    return 0;
}
