// The editor test fixture: a window class that routes the editor window's messages to the
// editor's operations, and helpers to read the current Document back.
#include "support/editor_fixture.h"

#include "editing/clipboard.h"
#include "editing/navigation.h"
#include "editing/selection.h"
#include "editing/undo_redo.h"
#include "editor/documents.h"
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

constexpr char16_t kClassName[] = u"WFEditorTest";
constexpr char16_t kFontFace[] = u"WF Editor Test";

EditorTest* g_fixture = nullptr;
MessageBoxFunction g_savedMessageBox = nullptr;

int RecordMessageBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    if (g_fixture) g_fixture->messageBoxes.emplace_back(text ? text : u"");
    return IDOK;
}

bool ValidIndex(LPARAM index) {
    return index >= 0 && index < editorState.documents.count;
}
bool ValidIndex(WPARAM index) {
    return index < editorState.documents.count;
}

LRESULT RefreshMetrics(HWND h, WPARAM which) {
    Document* d = editorState.document;
    if (which == 1 || which == 2) {
        ReadFontMetrics();
        RelayoutForMetrics(d);
    }
    if (which == 2 && (d->caret.flags & CaretExists)) {
        SendMessageW(h, WM_KILLFOCUS, 0, 0);
        SendMessageW(h, WM_SETFOCUS, 0, 0);
    }
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    return 0;
}

LRESULT SetViewSettings(HWND h, ViewSettings* s) {
    if (!s) return ErrNoArgument;
    EditorState& e = editorState;
    bool relayout = false, newFont = false;
    if (s->mask & ViewSelectionColor) e.selectionColor = s->selectionColor;
    if (s->mask & ViewSelectedTextColor) e.selectedTextColor = s->selectedTextColor;
    if (s->mask & ViewBackgroundColor) e.backgroundColor = s->backgroundColor;
    if (s->mask & ViewTextColor) e.textColor = s->textColor;
    if (s->mask & ViewCaretLineTextColor) e.caretLineTextColor = s->caretLineTextColor;
    if (s->mask & ViewTabSize) {
        std::int32_t tab = s->tabSize == 0                               ? 1
                           : static_cast<std::uint32_t>(s->tabSize) > 32 ? 32
                                                                         : s->tabSize;
        s->tabSize = tab;
        if (tab != e.tabSize) {
            e.tabSize = tab;
            MarkOtherDocuments(1);
            relayout = true;
        }
    }
    if (s->mask & ViewLeftIndent) {
        auto half = static_cast<std::uint32_t>(e.document->clientWidth / 2);
        std::int32_t indent = static_cast<std::uint32_t>(s->leftIndent) > half
                                  ? static_cast<std::int32_t>(half)
                                  : s->leftIndent;
        s->leftIndent = indent;
        if (indent != e.leftIndent) {
            e.leftIndent = indent;
            MarkOtherDocuments(1);
            relayout = true;
        }
    }
    if ((s->mask & ViewFont) && s->font && s->font != e.font) {
        e.font = s->font;
        MarkOtherDocuments(1);
        newFont = true;
    }
    if ((s->mask & ViewCaretWidth) && s->caretWidth != e.caretWidth) {
        e.caretWidth = s->caretWidth;
        if (!newFont && (e.document->caret.flags & CaretExists)) {
            SendMessageW(h, WM_KILLFOCUS, 0, 0);
            SendMessageW(h, WM_SETFOCUS, 0, 0);
        }
    }
    SendMessageW(h, EDM_REFRESH_METRICS, newFont ? 2 : relayout ? 1 : 0, 0);
    return 0;
}

LRESULT EditorMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    EditorState& e = editorState;
    Document* d = e.document;
    switch (msg) {
    case EDM_REFRESH_METRICS:
        return RefreshMetrics(h, w);
    case EDM_REDRAW:
        return RefreshMetrics(h, 0);
    case EDM_SET_VIEW_SETTINGS:
        return SetViewSettings(h, reinterpret_cast<ViewSettings*>(w));
    case EDM_NEW_DOCUMENT: {
        int index = CreateDocument(d->wordWrap, d->smartInput & 1);
        if (index < 0) return index;
        SelectDocument(static_cast<std::uint32_t>(index));
        return SetDocumentTitle(static_cast<std::uint32_t>(index),
                                reinterpret_cast<const WCHAR*>(w));
    }
    case EDM_CLOSE_DOCUMENT:
        if (e.documents.count >= 2) {
            CloseCurrentDocument();
        } else {
            ResetDocument();
            SetDocumentTitle(e.documents.currentIndex, nullptr);
        }
        InvalidateRect(h, nullptr, FALSE);
        UpdateWindow(h);
        return 0;
    case EDM_SELECT_DOCUMENT:
        if (!ValidIndex(w)) return ErrBadIndex;
        SelectDocument(static_cast<std::uint32_t>(w));
        return 0;
    case EDM_SET_TITLE:
        if (!ValidIndex(l)) return ErrBadIndex;
        return SetDocumentTitle(static_cast<std::uint32_t>(l), reinterpret_cast<const WCHAR*>(w));
    case EDM_GET_TITLE:
        if (!ValidIndex(l)) return ErrBadIndex;
        if (!w) return ErrNoArgument;
        *reinterpret_cast<WCHAR**>(w) = e.documents.slots[l]->title;
        return 0;
    case EDM_GET_DOCUMENT_COUNT:
        return e.documents.count;
    case EDM_GET_CURRENT_DOCUMENT:
        return e.documents.currentIndex;
    case EDM_SET_WORD_WRAP:
        if ((w != 0) == (d->wordWrap != 0)) return 0;
        if (w)
            WordWrapOn(d);
        else
            WordWrapOff(d);
        InvalidateRect(h, nullptr, FALSE);
        UpdateWindow(h);
        return 0;
    case EDM_SET_WRAP_OPTIONS: {
        if (static_cast<std::uint32_t>(w) > 1) return ErrBadValue;
        if (w != e.wrapType) {
            e.wrapType = static_cast<std::uint8_t>(w);
            MarkOtherDocuments(2);
            if (d->wordWrap) SendMessageW(h, EDM_REFRESH_METRICS, 1, 0);
        }
        bool anyWrapped = false;
        for (int i = 0; i < e.documents.count; ++i)
            anyWrapped |= e.documents.slots[i]->wordWrap != 0;
        if (!anyWrapped) e.hideSpaceSymbols = l ? 1 : 0;
        return 0;
    }
    case EDM_SET_BREAK_SYMBOLS:
        if (!w) return ErrNoArgument;
        SetWordDelimiters(reinterpret_cast<const WCHAR*>(w), static_cast<std::uint32_t>(l));
        return 0;
    case EDM_SET_SMART_INPUT:
        d->smartInput = w ? 1 : 0;
        return 0;
    case EDM_SET_CARET_CALLBACK:
        e.caretCallback = reinterpret_cast<CaretMovedCallback>(w);
        e.caretPosReal = l != 0;
        return 0;
    case EDM_SET_PARTIAL_REPAINT:
        e.partialRepaint = w ? 1 : 2;
        return 0;
    case EDM_SET_POSITION:
        if (!w) return ErrNoArgument;
        SetCaretFromPosition(d, e.caret, e.top, e.selection, e.shiftHeld,
                             reinterpret_cast<const DocumentPosition*>(w),
                             static_cast<std::uint32_t>(l));
        return 0;
    case EDM_GET_POSITION: {
        if (!ValidIndex(l)) return ErrBadIndex;
        if (!w) return ErrNoArgument;
        const Document* x = e.documents.slots[l];
        auto* p = reinterpret_cast<DocumentPosition*>(w);
        p->displayOffset = static_cast<std::int32_t>(x->caret.offset - x->caret.at.line->start);
        p->displayLine = static_cast<std::int32_t>(x->caret.at.lineIndex);
        p->realOffset = static_cast<std::int32_t>(x->caret.offset);
        p->realLine = static_cast<std::int32_t>(x->caret.at.realLineIndex);
        p->hScroll = x->hScrollPos;
        p->topLine = static_cast<std::int32_t>(x->top.lineIndex);
        return 0;
    }
    case EDM_MOVE_CARET:
        MoveCaretBy(d, e.caret, e.top, static_cast<std::uint32_t>(w), static_cast<int>(l & 0xFF));
        return 0;
    case EDM_SHOW_CARET:
        EnsureCaretVisible(d, e.caret, e.top);
        return 0;
    case EDM_IS_CARET_SHOWN:
        return (d->caret.flags & CaretInView) ? 1 : 0;
    case EDM_SELECT_ALL:
        SelectAll(h, e.displayHead, e.selection);
        return 0;
    case EDM_HAS_SELECTION:
        if (!ValidIndex(w)) return ErrBadIndex;
        return e.documents.slots[w]->selection.active;
    case EDM_GET_MODIFIED:
        if (!ValidIndex(w)) return ErrBadIndex;
        return e.documents.slots[w]->modified;
    case EDM_CAN_UNDO:
        if (!ValidIndex(w)) return ErrBadIndex;
        return CanUndo(&e.documents.slots[w]->undo);
    case EDM_CAN_REDO:
        if (!ValidIndex(w)) return ErrBadIndex;
        return CanRedo(&e.documents.slots[w]->undo);
    case EDM_UNDO:
        Undo(d, e.caret, e.top, e.selection, e.displayHead);
        return 0;
    case EDM_REDO:
        Redo(d, e.caret, e.top, e.selection, e.displayHead);
        return 0;
    case EDM_COPY:
        return HandleCopy();
    case EDM_CUT:
        return HandleCut();
    case EDM_PASTE:
        return HandlePaste();
    case EDM_DELETE:
        return HandleDelete();
    case EDM_INSERT_TEXT:
        return HandleInsertText(reinterpret_cast<const WCHAR*>(w), l != 0);
    case EDM_GET_SELECTED_TEXT:
        return HandleGetSelectedText(reinterpret_cast<WCHAR**>(w));
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

LRESULT EditorProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_CREATE:
        return CreateEditorState(h) == 0 ? 0 : -1;
    case WM_DESTROY:
        DestroyEditorState();
        return 0;
    }
    Document* d = editorState.document;
    if (!d) return DefWindowProcW(h, msg, w, l);
    switch (msg) {
    case WM_SIZE:
        HandleSize(d, LOWORD(l), HIWORD(l));
        return 0;
    case WM_SETFOCUS:
        HandleSetFocus(d);
        return 0;
    case WM_KILLFOCUS:
        HandleKillFocus(d);
        return 0;
    case WM_PAINT:
        PaintEditor(d);
        return 0;
    default:
        break;
    }
    if (msg >= EDM_REFRESH_METRICS && msg <= EDM_SET_PARTIAL_REPAINT)
        return EditorMessage(h, msg, w, l);
    if (DispatchInput(msg, w, l)) return 0;
    return DefWindowProcW(h, msg, w, l);
}

} // namespace

void EditorTest::SetUp() {
    DeviceTest::SetUp();
    g_fixture = this;
    g_savedMessageBox = editorMessageBox;
    editorMessageBox = RecordMessageBox;
    ce::faults::Reset();
    ce::LocalFree(editorState.positionBuffer);
    editorState = EditorState{};
    WNDCLASSW wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = EditorProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.hCursor = nullptr;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    parent = CreateProbe(WS_VISIBLE, {0, 0, ce::device::ScreenWidth(), ce::device::ScreenHeight()});
    CreateEditor(DefaultWidth, DefaultHeight);
}

void EditorTest::TearDown() {
    if (editor) DestroyWindow(editor);
    editor = nullptr;
    DeviceTest::TearDown();
    ce::testfaces::ResetFaces();
    ce::faults::Reset();
    editorState = EditorState{};
    editorMessageBox = g_savedMessageBox;
    g_fixture = nullptr;
}

void EditorTest::CreateEditor(int width, int height) {
    if (editor) DestroyWindow(editor);
    editor =
        CreateWindowExW(0, kClassName, kClassName, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                        0, 0, width, height, parent, nullptr, nullptr, nullptr);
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

Document* EditorTest::Doc() const {
    return editorState.document;
}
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
    int n = BuildLinesFromText(text.c_str(), &first, &firstReal);
    ASSERT_GE(n, 0);
    if (n == 0) {
        ClearText(d->realHead, d->displayHead);
        n = 1;
    } else {
        FreeDisplayLines(d->displayHead->next);
        FreeRealLines(d->realHead->next);
        d->displayHead->next = first;
        first->prev = d->displayHead;
        d->realHead->next = firstReal;
    }
    d->displayLineCount = static_cast<std::uint32_t>(n);
    d->widestIndex = 0;
    d->widestWidth = d->wordWrap ? 0 : FindWidestLine(d->displayHead->next, &d->widestIndex);
    d->modified = 0;
    ResetPositions(d);
    InvalidateRect(editor, nullptr, FALSE);
    UpdateWindow(editor);
    Pump();
}

std::u16string EditorTest::Text() const {
    const Document* d = Doc();
    const DisplayLine* first = d->displayHead->next;
    const DisplayLine* last = first;
    while (last->next)
        last = last->next;
    std::u16string out(RangeLength(first, 0, last, last->end) + 1, u'\0');
    CopyRange(first, 0, last, last->end, out.data());
    out.pop_back();
    return out;
}

std::string EditorTest::Layout() const {
    std::string out;
    const Document* d = Doc();
    for (const DisplayLine* dl = d->displayHead->next; dl; dl = dl->next) {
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

std::string EditorTest::Check() const {
    const Document* d = Doc();
    std::string e = CheckDocument(d);
    if (!e.empty()) return e;
    const TextPosition& c = d->caret;
    const DisplayLine* dl = c.at.line;
    std::int32_t x = TextWidth(nullptr, dl->line->text, dl->start, c.offset, nullptr);
    if (c.x != x) return "caret x " + std::to_string(c.x) + ", measured " + std::to_string(x);
    const Selection& s = d->selection;
    if (s.active && s.anchor.line == s.extent.line && s.anchorOffset == s.extentOffset)
        return "an active Selection without extent";
    if (d->visibleLineCount != static_cast<std::uint32_t>(std::max(d->clientHeight, 0)) /
                                   static_cast<std::uint32_t>(std::max(editorState.lineHeight, 1)))
        return "visibleLineCount does not match the client height";
    return {};
}

void EditorTest::SetFont(const ce::testfaces::MonoMetrics& metrics) {
    ASSERT_TRUE(ce::testfaces::RegisterMonoFace(kFontFace, metrics));
    LOGFONTW lf{};
    std::u16string face = kFontFace;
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
    for (std::uint32_t k = 0; k < row && dl->next; ++k)
        dl = dl->next;
    std::int32_t x = TextWidth(nullptr, dl->line->text, dl->start,
                               std::clamp(offset, dl->start, dl->end), nullptr);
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
    for (int i = 1; i <= steps; ++i)
        ce::device::StylusMove(from.x + (to.x - from.x) * i / steps,
                               from.y + (to.y - from.y) * i / steps);
    ce::device::StylusUp(to.x, to.y);
    Pump();
}

void EditorTest::TapAndHold(POINT p) {
    ce::device::RightClick(p.x, p.y);
    Pump();
}

} // namespace wf::test
