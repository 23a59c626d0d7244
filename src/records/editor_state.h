// The editor's records: its one global state, the Documents it holds and their Selections.
#pragma once

#include "platform/types.h"
#include "records/edm.h"
#include "records/text_model.h"
#include "records/undo.h"

#include <cstdint>

namespace wf {

using ce::COLORREF;

struct Selection {
    LinePosition anchor;        // where the selection was started
    LinePosition extent;        // the end that follows the caret
    std::uint32_t anchorOffset; // anchor's offset in its RealLine
    std::uint32_t extentOffset; // extent's offset in its RealLine
    std::uint8_t active;        // 1 while some text is selected; the ends mean nothing otherwise
};

// A piece of a row that painting draws specially.
enum DrawSegmentKind : std::uint8_t {
    SegmentSpecial = 1, // a tab or a hidden blank
    SegmentSelectionStart = 2,
    SegmentSelectionEnd = 3,
};

struct DrawSegment {
    std::uint32_t offset; // where the piece starts in the RealLine
    std::uint8_t kind;    // a DrawSegmentKind
};

// Document.relayout bits: what changed while the Document was not current.
enum RelayoutKind : std::uint8_t {
    RelayoutMetrics = 0x1,  // the font, tab size or left indent
    RelayoutWrapType = 0x2, // by words or by characters (marked only on wrapped Documents)
};

// EditorState.partialRepaint: whether a size change may keep what the window shows, validating
// what was visible before and after so that only the uncovered strips are painted.
enum PartialRepaint : std::uint8_t {
    PartialRepaintUsed = 0,  // on, and taken by a size change; the next paint arms it again
    PartialRepaintArmed = 1, // on, for the next size change
    PartialRepaintOff = 2,
};

// Document.fileFlags: what loading found out about the file, for saving it the same way.
inline constexpr std::uint8_t FileUtf8WithoutMark = 0x1; // taken as UTF-8 by its bytes alone
inline constexpr std::uint8_t FileBareLineFeeds = 0x2;   // every line end was a bare LF

struct Document {
    std::int32_t encoding;          // as loaded or last saved; a save with EncodingAuto keeps it
    std::int32_t clientWidth;       // the editor window's client size when last laid out
    std::int32_t clientHeight;      // (both in pixels)
    std::uint32_t visibleLineCount; // whole rows that fit clientHeight
    std::uint32_t displayLineCount; // rows of the text (the head sentinel not counted)
    std::uint32_t widestWidth;      // pixel width of the widest row, for the horizontal range
    std::int32_t widestIndex;       // that row's index
    std::uint8_t wordWrap;          // 1: rows are cut to the window's width
    std::uint8_t modified;          // 1: changed since it was loaded or saved
    std::uint8_t smartInput;        // SmartInput* bits (editing/smart_input.h)
    WCHAR smartText[4];             // what smart input types next, 0-terminated
    WCHAR* path;                    // the file it was loaded from or saved to; none when untitled
    WCHAR* title;                   // the title the shell set; none for none
    std::uint32_t vScrollPos;       // the vertical scroll bar's position, in its units
    std::uint16_t vScrollScale;     // rows to a vertical scroll unit (keeps the range near 10,000)
    std::uint32_t vScrollMax;       // the largest vScrollPos
    std::int32_t hScrollPos;        // in units of 4 pixels
    std::uint16_t hScrollScale;     // hScrollPos units to a unit of the horizontal bar
    std::int32_t hScrollMax;        // the largest hScrollPos
    std::uint32_t segmentsCapacity; // entries `segments` holds
    DrawSegment* segments;          // painting's scratch for the special pieces of a row
    TextPosition caret;
    DisplayLine* displayHead; // head sentinel of the rows
    RealLine* realHead;       // head sentinel of the RealLines
    Selection selection;
    UndoHistory undo;
    LinePosition top;         // the first visible row
    LinePosition searchStart; // the row find next goes on from (searchState's target)
    OffsetAnchor searchState; // searchStart with its offset, kept across a relayout
    std::int32_t previous;    // the Document current before this one became current
    std::uint8_t relayout;    // RelayoutKind bits
    std::uint8_t fileFlags;   // File* bits above
};

inline constexpr int MaxDocuments = 10;

struct DocumentTable {
    Document* slots[MaxDocuments]; // the first `count` are in use, in the order the shell sees
    std::uint8_t count;
    std::uint8_t currentIndex; // the slot of editorState.document
};

inline constexpr int MaxWordDelimiters = 64;

struct EditorState {
    ce::HWND window = nullptr;         // the editor window, one for every Document
    ce::HINSTANCE instance = nullptr;  // the program's, given when the window was made
    ce::HMENU contextMenu = nullptr;   // made with the window
    ce::HFONT font = nullptr;          // the text's font (the system font until the shell sets one)
    std::int32_t averageCharWidth = 0; // the font's metrics, read again when it changes
    std::int32_t lineHeight = 0;       // pixel height of a row
    std::uint16_t spaceWidth = 0;      // pixel width of a space
    std::uint16_t tabWidth = 0;        // tabSize spaces
    DocumentTable documents{};

    // Shortcuts to the current Document and its parts; renewed together whenever another
    // Document becomes current.
    Document* document = nullptr;
    TextPosition* caret = nullptr;
    Selection* selection = nullptr;
    LinePosition* top = nullptr;
    DisplayLine* displayHead = nullptr;
    RealLine* realHead = nullptr;
    OffsetAnchor* searchState = nullptr;
    UndoHistory* undo = nullptr;

    std::uint8_t shiftHeld = 0;  // 1 while Shift is down: moves extend the selection
    std::uint8_t stylusMode = 0; // 0 stylus up, 1 down after a tap, 2 after a double tap (by words)
    std::uint8_t saveBom = 1;    // 1: UTF-8 and UTF-16 files are saved with a byte-order mark
    std::uint32_t fileOptions = 0; // EDM_SET_FILE_OPTIONS bits
    std::int32_t tabSize = 2;      // in spaces, 1 to 32
    std::int32_t caretWidth = 1;   // in pixels
    std::int32_t leftIndent = 0;   // pixels left blank before the text, at most half the width
    COLORREF selectionColor = 0x00FF3200;       // background of selected text
    COLORREF selectedTextColor = 0x00FFFFFF;    // selected text
    COLORREF backgroundColor = 0x00FFFFFF;      // behind the text
    COLORREF textColor = 0x00000000;            // the other text
    COLORREF caretLineTextColor = 0x00000000;   // text of the caret's RealLine
    std::uint8_t wrapType = 0;                  // WrapByWords or WrapByCharacters
    std::uint8_t hideSpaceSymbols = 1;          // the blank a row is wrapped at is stored hidden
    CaretMovedCallback caretCallback = nullptr; // the shell's, told where every caret move ends
    std::uint8_t caretPosReal = 0; // 1: the callback gets RealLine positions, 0: row positions
    ProgressBegin progressBegin = nullptr; // the shell's progress bar during long loads
    ProgressStep progressStep = nullptr;   // and its steps
    PartialRepaint partialRepaint = PartialRepaintOff;
    WCHAR wordDelimiters[MaxWordDelimiters] = {}; // characters that end a word
    std::uint32_t wordDelimiterCount = 0;
    std::int32_t* positionBuffer = nullptr; // shared measuring scratch of layout and painting
    std::uint32_t positionBufferCapacity = 0;
    Selection previousSelection{}; // the selection as last painted, so a change repaints little
    // A painting failure was reported and no pass has succeeded since: the box is not shown
    // again meanwhile.
    std::uint8_t paintFailureShown = 0;
};

// The editor's one global state record.
inline EditorState editorState;

inline constexpr std::uint8_t WrapByWords = 0;
inline constexpr std::uint8_t WrapByCharacters = 1;

} // namespace wf
