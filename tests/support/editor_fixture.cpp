// The editor test fixture: the real editor window in a parent of the headless device, and
// helpers to read the current Document back.
#include "support/editor_fixture.h"

#include "editing/clipboard.h"
#include "editing/navigation.h"
#include "editing/selection.h"
#include "editing/undo_redo.h"
#include "editor/documents.h"
#include "editor/editor_api.h"
#include "editor/input.h"
#include "platform/device.h"
#include "platform/faults.h"
#include "text/editor_message.h"
#include "text/invariants.h"
#include "text/layout.h"
#include "text/render.h"
#include "text/text_model.h"
#include "text/undo.h"
#include "text/view.h"

#include <algorithm>

namespace wf::test {
namespace {

// Runs the real editor window on the headless device and reads its results straight from the
// global editorState. SetUp swaps in a recording message box and resets the global state before
// any window exists; TearDown destroys the editor first and only then puts the globals back. Input
// goes in as editor messages or queued stylus events, and a pump lets the editor handle what is
// waiting before a test looks at it. SetText is the exception: it swaps the Document's line lists
// directly, and Check measures the outcome again independently.
constexpr char16_t kFontFace[] = u"WF Editor Test";

EditorTest* g_fixture = nullptr;
MessageBoxFunction g_savedMessageBox = nullptr;

// The editor calls this through a plain function pointer, so the running test is reached through
// g_fixture. Answering at once keeps a test from waiting on a box; a null text is recorded as an
// empty string.
int RecordMessageBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    if (g_fixture) g_fixture->messageBoxes.emplace_back(text ? text : u"");
    return IDOK;
}

} // namespace

void EditorTest::SetUp() {
    DeviceTest::SetUp();
    g_fixture = this;
    g_savedMessageBox = editorMessageBox;
    editorMessageBox = RecordMessageBox;
    ce::faults::Reset();
    // Freed before the assignment below overwrites the pointer to it.
    ce::LocalFree(editorState.positionBuffer);
    editorState = EditorState{};
    ASSERT_EQ(RegisterEditorClass(nullptr, RGB(0xFF, 0xFF, 0xFF)), 0);
    parent = CreateProbe(WS_VISIBLE, {0, 0, ce::device::ScreenWidth(), ce::device::ScreenHeight()});
    CreateEditor(DefaultWidth, DefaultHeight);
}

void EditorTest::TearDown() {
    DestroyEditor();
    DeviceTest::TearDown();
    ce::testfaces::ResetFaces();
    ce::faults::Reset();
    editorState = EditorState{};
    editorMessageBox = g_savedMessageBox;
    g_fixture = nullptr;
}

void EditorTest::DestroyEditor() {
    // Lets CreateEditor call this when there is no editor yet, and TearDown after a test has
    // destroyed the editor itself.
    if (!editor) return;
    DestroyEditorWindow();
    editor = nullptr;
}

void EditorTest::CreateEditor(int width, int height) {
    DestroyEditor();
    editor = CreateEditorWindow(nullptr, parent, 0, 0, width, height);
    ASSERT_NE(editor, nullptr);
    SetActiveWindow(parent);
    SetFocus(editor);
    Pump();
}

void EditorTest::ResizeEditor(int width, int height) {
    MoveWindow(editor, 0, 0, width, height, TRUE);
    Pump();
}

LRESULT EditorTest::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = SendMessageW(editor, msg, wParam, lParam);
    Pump();
    return r;
}

void EditorTest::PutCaret(int realLine, int offset) {
    // The structure may live on the stack because SendMessageW returns only after the editor has
    // handled the message.
    DocumentPosition p{};
    p.realLine = realLine;
    p.realOffset = offset;
    Send(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&p), PositionByRealLine);
}

Document* EditorTest::Doc() const {
    return editorState.document;
}
// This and the next two accessors return references into the live Document, so they need a current
// Document and must not be kept across CreateEditor or DestroyEditor.
TextPosition& EditorTest::Caret() const {
    return editorState.document->caret;
}
Selection& EditorTest::Sel() const {
    return editorState.document->selection;
}
LinePosition& EditorTest::Top() const {
    return editorState.document->top;
}

void EditorTest::SetText(const std::u16string& text) {
    Document* d = Doc();
    DisplayLine* first = nullptr;
    RealLine* firstReal = nullptr;
    std::uint32_t n = 0;
    // The new lists are built before the old ones are touched, so a failed build leaves the
    // Document as it was.
    ASSERT_EQ(BuildLinesFromText(text.c_str(), &first, &firstReal, &n), ErrNone);
    // Text that yields no lines still needs one empty line in the Document, hence ClearText and a
    // count of 1.
    if (n == 0) {
        ASSERT_EQ(ClearText(d->realHead, d->displayHead), ErrNone);
        n = 1;
    } else {
        // The two heads stay and only the chains behind them are replaced. Display lines point at
        // their RealLines, so both chains must be exchanged together.
        FreeDisplayLines(d->displayHead->next);
        FreeRealLines(d->realHead->next);
        d->displayHead->next = first;
        first->prev = d->displayHead;
        d->realHead->next = firstReal;
    }
    d->displayLineCount = n;
    d->widestIndex = 0;
    // FindWidestLine also writes widestIndex, which is why that is zeroed first: with word wrap on
    // nothing is measured and both stay 0.
    d->widestWidth = d->wordWrap ? 0 : FindWidestLine(d->displayHead->next, &d->widestIndex);
    d->modified = 0;
    // Until this call the caret, Selection and top may still point into the freed lines, so it
    // must come before anything paints or measures.
    ResetPositions(d);
    InvalidateRect(editor, nullptr, FALSE);
    UpdateWindow(editor);
    Pump();
}

std::u16string EditorTest::Text() const {
    return DocumentText(Doc());
}

std::string EditorTest::Layout() const {
    std::string out;
    const Document* d = Doc();
    for (const DisplayLine* dl = d->displayHead->next; dl; dl = dl->next) {
        // Two rows with the same RealLine are a wrap. A line "abcd" wrapped after two characters
        // and followed by a line "e" reads "ab|cd/e".
        if (dl != d->displayHead->next) out += dl->prev->line == dl->line ? "|" : "/";
        for (std::uint32_t k = dl->start; k < dl->end; ++k) {
            WCHAR c = dl->line->text[k];
            out += c == HiddenSpace ? '~'
                   : c == HiddenTab ? '^'
                   : c < 0x80       ? static_cast<char>(c)
                                    : '?';
        }
    }
    return out;
}

std::vector<std::uint32_t> EditorTest::ClientPixels() const {
    std::vector<std::uint32_t> out;
    // Brings the screen up to date before it is read. Pixel (x, y) ends up at index y *
    // clientWidth + x.
    ce::device::Present();
    for (int y = 0; y < Doc()->clientHeight; ++y)
        for (int x = 0; x < Doc()->clientWidth; ++x)
            out.push_back(ce::device::PixelAt(x, y));
    return out;
}

std::string EditorTest::Check() const {
    const Document* d = Doc();
    // The list and position checks come first because the measuring below follows the caret's line
    // pointer.
    std::string e = CheckDocument(d);
    if (!e.empty()) return e;
    const TextPosition& c = d->caret;
    const DisplayLine* dl = c.at.line;
    // A surrogate pair's width is on its first unit: a caret between the halves stands after
    // the pair's glyph.
    std::uint32_t to = c.offset;
    // With a pair at offsets 3 and 4 and the caret at 4, the width is measured up to 5. The two
    // bounds keep both reads inside the row.
    if (to > dl->start && to < dl->end && IsHighSurrogate(dl->line->text[to - 1]) &&
        IsLowSurrogate(dl->line->text[to]))
        ++to;
    std::int32_t x = TextWidth(nullptr, dl->line->text, dl->start, to, nullptr);
    if (c.x != x) return "caret x " + std::to_string(c.x) + ", measured " + std::to_string(x);
    const Selection& s = d->selection;
    if (s.active && s.anchor.line == s.extent.line && s.anchorOffset == s.extentOffset)
        return "an active Selection without extent";
    // Only whole rows count: a height of 300 with lines of 16 gives 18. The clamps turn a negative
    // height into 0 and avoid dividing by a line height of 0.
    if (d->visibleLineCount != static_cast<std::uint32_t>(std::max(d->clientHeight, 0)) /
                                   static_cast<std::uint32_t>(std::max(editorState.lineHeight, 1)))
        return "visibleLineCount does not match the client height";
    return {};
}

void EditorTest::SetFont(const ce::testfaces::MonoMetrics& metrics) {
    // The face must be registered before CreateFontIndirectW looks it up by name.
    ASSERT_TRUE(ce::testfaces::RegisterMonoFace(kFontFace, metrics));
    LOGFONTW lf{};
    std::u16string face = kFontFace;
    // The copy leaves out the terminator; the zeroed LOGFONTW supplies it.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT made = CreateFontIndirectW(&lf);
    ASSERT_NE(made, nullptr);
    ViewSettings s{};
    s.font = made;
    SetView(s, ViewFont);
}

void EditorTest::SetView(ViewSettings settings, UINT mask) {
    settings.mask = mask;
    Send(EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&settings));
}

void EditorTest::SetWordWrap(bool on) {
    Send(EDM_SET_WORD_WRAP, on ? 1 : 0);
}

void EditorTest::SetBreakSymbols(const std::u16string& symbols) {
    Send(EDM_SET_BREAK_SYMBOLS, reinterpret_cast<WPARAM>(symbols.c_str()),
         static_cast<LPARAM>(symbols.size()));
}

POINT EditorTest::PointAt(std::uint32_t row, std::uint32_t offset) const {
    const Document* d = Doc();
    const DisplayLine* dl = d->top.line;
    // Stops at the last line when row lies beyond the text, while y below still uses the row asked
    // for, so such a point falls under the text.
    for (std::uint32_t k = 0; k < row && dl->next; ++k)
        dl = dl->next;
    std::int32_t x = TextWidth(nullptr, dl->line->text, dl->start,
                               std::clamp(offset, dl->start, dl->end), nullptr);
    // hScrollPos counts steps of 4 pixels: at position 3 a character measured at x 40 appears at
    // 28 plus the indent. Row 2 with lines of 16 gives y 40.
    return POINT{editorState.leftIndent + x - 4 * d->hScrollPos,
                 static_cast<LONG>(row) * editorState.lineHeight + editorState.lineHeight / 2};
}

void EditorTest::StylusDown(POINT p) {
    ce::device::StylusDown(p.x, p.y);
}
void EditorTest::StylusMove(POINT p) {
    ce::device::StylusMove(p.x, p.y);
    Pump();
}
void EditorTest::StylusUp(POINT p) {
    ce::device::StylusUp(p.x, p.y);
    Pump();
}
void EditorTest::Drag(POINT from, POINT to, int steps) {
    ce::device::StylusDown(from.x, from.y);
    // Multiplying before dividing makes the last move land exactly on the end: from 10 to 30 in 4
    // steps gives 15, 20, 25, 30.
    for (int i = 1; i <= steps; ++i)
        ce::device::StylusMove(from.x + (to.x - from.x) * i / steps,
                               from.y + (to.y - from.y) * i / steps);
    ce::device::StylusUp(to.x, to.y);
    Pump();
}

void EditorTest::TapAndHold(POINT p, std::initializer_list<UINT> menuKeys) {
    // A hold lasts longer than a double tap may take: it is never the second tap of one.
    Advance(1000);
    ce::device::RightClick(p.x, p.y);
    // The keys are queued before Pump, since the menu opens while Pump runs and needs them there
    // to close.
    for (UINT key : menuKeys)
        ce::device::Key(key);
    Pump();
}

} // namespace wf::test
