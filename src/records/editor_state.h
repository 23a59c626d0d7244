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
    LinePosition anchor; // where the selection was started
    LinePosition extent; // the end that follows the caret
    std::uint32_t anchorOffset;
    std::uint32_t extentOffset;
    std::uint8_t active;
};

// A piece of a row that painting draws specially.
enum DrawSegmentKind : std::uint8_t {
    SegmentSpecial = 1, // a tab or a hidden blank
    SegmentSelectionStart = 2,
    SegmentSelectionEnd = 3,
};

struct DrawSegment {
    std::uint32_t offset;
    std::uint8_t kind;
};

// Document.relayout bits: what changed while the Document was not current.
inline constexpr std::uint8_t RelayoutMetrics = 0x1;
inline constexpr std::uint8_t RelayoutWrapType = 0x2;

// Document.fileFlags: what loading found out about the file, for saving it the same way.
inline constexpr std::uint8_t FileUtf8WithoutMark = 0x1; // taken as UTF-8 by its bytes alone
inline constexpr std::uint8_t FileBareLineFeeds = 0x2;   // every line end was a bare LF

struct Document {
    std::int32_t encoding;
    std::int32_t clientWidth;
    std::int32_t clientHeight;
    std::uint32_t visibleLineCount;
    std::uint32_t displayLineCount;
    std::uint32_t widestWidth;
    std::int32_t widestIndex;
    std::uint8_t wordWrap;
    std::uint8_t modified;
    std::uint8_t smartInput;
    WCHAR smartText[4];
    WCHAR* path;
    WCHAR* title;
    std::uint32_t vScrollPos;
    std::uint16_t vScrollScale;
    std::uint32_t vScrollMax;
    std::int32_t hScrollPos; // in units of 4 pixels
    std::uint16_t hScrollScale;
    std::int32_t hScrollMax;
    std::uint32_t segmentsCapacity;
    DrawSegment* segments;
    TextPosition caret;
    DisplayLine* displayHead; // head sentinel of the rows
    RealLine* realHead;       // head sentinel of the RealLines
    Selection selection;
    UndoHistory undo;
    LinePosition top;
    LinePosition searchStart;
    OffsetAnchor searchState;
    std::int32_t previous;
    std::uint8_t relayout;
    std::uint8_t fileFlags;
};

inline constexpr int MaxDocuments = 10;

struct DocumentTable {
    Document* slots[MaxDocuments];
    std::uint8_t count;
    std::uint8_t currentIndex;
};

inline constexpr int MaxWordDelimiters = 64;

struct EditorState {
    ce::HWND window = nullptr;
    ce::HINSTANCE instance = nullptr;
    ce::HMENU contextMenu = nullptr;
    ce::HFONT font = nullptr;
    std::int32_t averageCharWidth = 0;
    std::int32_t lineHeight = 0;
    std::uint16_t spaceWidth = 0;
    std::uint16_t tabWidth = 0;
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

    std::uint8_t shiftHeld = 0;
    std::uint8_t stylusMode = 0;
    std::uint8_t saveBom = 1;
    std::uint32_t fileOptions = 0; // EDM_SET_FILE_OPTIONS bits
    std::int32_t tabSize = 2;
    std::int32_t caretWidth = 1;
    std::int32_t leftIndent = 0;
    COLORREF selectionColor = 0x00FF3200;
    COLORREF selectedTextColor = 0x00FFFFFF;
    COLORREF backgroundColor = 0x00FFFFFF;
    COLORREF textColor = 0x00000000;
    COLORREF caretLineTextColor = 0x00000000;
    std::uint8_t wrapType = 0; // 0 by words, 1 by characters
    std::uint8_t hideSpaceSymbols = 1;
    CaretMovedCallback caretCallback = nullptr;
    std::uint8_t caretPosReal = 0;
    ProgressBegin progressBegin = nullptr;
    ProgressStep progressStep = nullptr;
    std::uint8_t partialRepaint = 2; // 2 off, 1 armed, 0 used
    WCHAR wordDelimiters[MaxWordDelimiters] = {};
    std::uint32_t wordDelimiterCount = 0;
    std::int32_t* positionBuffer = nullptr; // shared measuring scratch of layout and painting
    std::uint32_t positionBufferCapacity = 0;
    Selection previousSelection{};
    // A painting failure was reported and no pass has succeeded since: the box is not shown
    // again meanwhile.
    std::uint8_t paintFailureShown = 0;
};

// The editor's one global state record.
inline EditorState editorState;

inline constexpr std::uint8_t WrapByWords = 0;
inline constexpr std::uint8_t WrapByCharacters = 1;

} // namespace wf
