// The editor control's message interface: the EDM_* numbers, the records that cross it, and
// the commands of the editor's own context menu. The shell reaches the editor only through these.
#pragma once

#include "platform/types.h"

#include <cstdint>

namespace wf {

using ce::UINT;
using ce::WCHAR;

// wParam: a RefreshKind (below). Result 0.
inline constexpr UINT EDM_REFRESH_METRICS = 1025;
inline constexpr UINT EDM_NEW_DOCUMENT = 1034;
inline constexpr UINT EDM_OPEN_FILE = 1035;
inline constexpr UINT EDM_SAVE_FILE = 1036;
inline constexpr UINT EDM_CLOSE_DOCUMENT = 1037;
inline constexpr UINT EDM_SET_TITLE = 1040;
inline constexpr UINT EDM_SET_VIEW_SETTINGS = 1041;
inline constexpr UINT EDM_SET_WORD_WRAP = 1042;
inline constexpr UINT EDM_SET_SMART_INPUT = 1043;
inline constexpr UINT EDM_SELECT_DOCUMENT = 1044;
inline constexpr UINT EDM_SET_POSITION = 1045;
inline constexpr UINT EDM_SET_SAVE_BOM = 1046;
inline constexpr UINT EDM_SET_WRAP_OPTIONS = 1047;
inline constexpr UINT EDM_SET_CARET_CALLBACK = 1048;
inline constexpr UINT EDM_SET_PROGRESS_CALLBACKS = 1049;
inline constexpr UINT EDM_SET_BREAK_SYMBOLS = 1050;
inline constexpr UINT EDM_FIND_REPLACE = 1051;
inline constexpr UINT EDM_COPY = 1052;
inline constexpr UINT EDM_CUT = 1053;
inline constexpr UINT EDM_PASTE = 1054;
inline constexpr UINT EDM_DELETE = 1055;
inline constexpr UINT EDM_SELECT_ALL = 1056;
inline constexpr UINT EDM_UNDO = 1057;
inline constexpr UINT EDM_REDO = 1058;
inline constexpr UINT EDM_GET_DOCUMENT_COUNT = 1059;
inline constexpr UINT EDM_GET_CURRENT_DOCUMENT = 1060;
inline constexpr UINT EDM_GET_PATH = 1061;
inline constexpr UINT EDM_GET_CURRENT_PATH = 1062;
inline constexpr UINT EDM_GET_TITLE = 1063;
inline constexpr UINT EDM_GET_WORD_WRAP = 1064;
inline constexpr UINT EDM_GET_SMART_INPUT = 1065;
inline constexpr UINT EDM_GET_MODIFIED = 1066;
inline constexpr UINT EDM_HAS_SELECTION = 1067;
inline constexpr UINT EDM_CAN_UNDO = 1068;
inline constexpr UINT EDM_CAN_REDO = 1069;
inline constexpr UINT EDM_GET_DOCUMENT_INFO = 1070;
inline constexpr UINT EDM_GET_SAVE_BOM = 1071;
inline constexpr UINT EDM_GET_VIEW_SETTINGS = 1072;
inline constexpr UINT EDM_IS_CARET_SHOWN = 1073;
inline constexpr UINT EDM_GET_POSITION = 1074;
// wParam: WCHAR** that receives a copy of the selected text, or none; the caller frees it with
// free.
inline constexpr UINT EDM_GET_SELECTED_TEXT = 1075;
inline constexpr UINT EDM_INSERT_TEXT = 1076;
// wParam: characters to move; the low byte of lParam 0 forward, any other value backward.
inline constexpr UINT EDM_MOVE_CARET = 1077;
inline constexpr UINT EDM_SHOW_CARET = 1078;
inline constexpr UINT EDM_REDRAW = 1079;
inline constexpr UINT EDM_SET_PARTIAL_REPAINT = 1080;
// wParam: FileOption bits (below); lParam 0. Result 0. Applies to later loads and saves.
inline constexpr UINT EDM_SET_FILE_OPTIONS = 1081;

// EDM_SET_FILE_OPTIONS bits; both are off until the shell sends the message.
// FileDetectUtf8: a file opened with EncodingAuto that has no byte-order mark, is not taken as
// UTF-16, and is valid UTF-8 with at least one multi-byte sequence opens as UTF-8; saved again
// with EncodingAuto it stays UTF-8 without a mark, whatever the save-BOM flag says (a save with
// an explicit encoding follows the flag as always, and ends this).
inline constexpr UINT FileDetectUtf8 = 0x1;
// FileKeepLineEnds: a Document loaded from a file whose lines all end with a bare LF (at least
// one line end, no CR LF) is saved with LF between its lines instead of CR LF.
inline constexpr UINT FileKeepLineEnds = 0x2;

// EDM_REFRESH_METRICS wParam: what changed before the window is painted again.
enum RefreshKind : UINT {
    RefreshRepaint = 0, // nothing of the layout: only paint
    RefreshLayout = 1, // tab size, left indent or wrap type: measure and lay the Document out again
    RefreshFont = 2,   // the font: as RefreshLayout, and the caret is made again in its height
};

// Commands of the editor's context menu; Ctrl+X, C, V and A send the same ones.
inline constexpr UINT IDM_EDITOR_CUT = 110;
inline constexpr UINT IDM_EDITOR_COPY = 111;
inline constexpr UINT IDM_EDITOR_PASTE = 112;
inline constexpr UINT IDM_EDITOR_DELETE = 113;
inline constexpr UINT IDM_EDITOR_SELECT_ALL = 114;

// What an operation of the editor, the shell or the settings reports: 0 for success, a negative
// code for what went wrong. The shell shows most of them; the editor's numbers are part of the
// message interface.
enum ErrorCode : std::int32_t {
    ErrNone = 0,
    ErrNoMemory = -1,
    ErrSeek = -2,
    ErrSaveFile = -3,
    ErrInit = -4,
    ErrCopy = -5,
    ErrSearch = -6,
    ErrTooManyDocuments = -7,
    ErrOpenFile = -8,
    ErrCreateBrush = -9,
    ErrCreatePen = -10,
    ErrRegisterClass = -11,
    ErrNoArgument = -20, // a required pointer is none
    ErrBadValue = -21,   // a value out of range
    ErrBadIndex = -22,   // a document index out of range
    ErrNotFound = -23,
    // The shell's and the settings' own.
    ErrAssociate = -30,   // a file extension could not be associated
    ErrDeassociate = -31, // nor its association undone
    ErrExtendMenu = -32,  // an item could not be appended to a menu
    ErrSaveSettings = -33,
    ErrSaveRecent = -34, // recent.rct could not be written
    ErrApplyFont = -35,
    ErrQuickInsertMenu = -36, // qinsert.txt is damaged, or memory ran short building its menu
    ErrQuickInsertFile = -37, // qinsert.txt could not be opened
};

// Callbacks the shell registers; called synchronously on the editor's thread.
using ProgressBegin = void (*)(std::uint32_t total);
using ProgressStep = void (*)(std::uint32_t amount, std::int32_t finished);
using CaretMovedCallback = void (*)(std::int32_t column, std::int32_t line);

// Encoding codes of a file request and of a Document. Opening with EncodingAuto detects the
// encoding; saving with it keeps the Document's own (ANSI for a Document that has none).
enum Encoding : std::int32_t {
    EncodingAuto = 0,
    EncodingAnsi = 1, // the ANSI code page
    EncodingUtf8 = 2,
    EncodingUtf16 = 3, // little-endian
};

struct FileRequest {
    const WCHAR* path; // none when saving means the Document's own path
    std::int32_t encoding;
};

// EDM_SET_VIEW_SETTINGS mask bits.
inline constexpr UINT ViewFont = 0x1;
inline constexpr UINT ViewTabSize = 0x2;
inline constexpr UINT ViewSelectionColor = 0x4;
inline constexpr UINT ViewSelectedTextColor = 0x8;
inline constexpr UINT ViewBackgroundColor = 0x10;
inline constexpr UINT ViewTextColor = 0x20;
inline constexpr UINT ViewCaretLineTextColor = 0x40;
inline constexpr UINT ViewCaretWidth = 0x80;
inline constexpr UINT ViewLeftIndent = 0x100;

struct ViewSettings {
    ce::HFONT font;
    std::int32_t tabSize;
    std::int32_t caretWidth;
    std::int32_t leftIndent;
    ce::COLORREF selectionColor;
    ce::COLORREF selectedTextColor;
    ce::COLORREF backgroundColor;
    ce::COLORREF textColor;
    ce::COLORREF caretLineTextColor;
    std::uint32_t mask;
};

// EDM_GET_DOCUMENT_INFO mask bits.
inline constexpr std::uint32_t InfoDisplayLineCount = 0x1;
inline constexpr std::uint32_t InfoRealLineCount = 0x2;
inline constexpr std::uint32_t InfoEncoding = 0x4;

struct DocumentInfo {
    std::uint32_t displayLineCount;
    std::uint32_t realLineCount;
    std::int32_t encoding;
    std::uint32_t mask;
};

// EDM_SET_POSITION mode bits.
inline constexpr UINT PositionSetView = 0x1;
inline constexpr UINT PositionByDisplayLine = 0x2;
inline constexpr UINT PositionByRealLine = 0x4;

struct DocumentPosition {
    std::int32_t displayOffset; // from the start of the caret's DisplayLine
    std::int32_t displayLine;
    std::int32_t realOffset;
    std::int32_t realLine;
    std::int32_t hScroll; // in units of 4 pixels
    std::int32_t topLine;
};

// EDM_FIND_REPLACE: what to do and how to match (FindRequest.flags).
inline constexpr std::uint32_t FIND_NEXT = 0x01;
inline constexpr std::uint32_t FIND_REPLACE = 0x02;
inline constexpr std::uint32_t FIND_REPLACE_ALL = 0x04;
inline constexpr std::uint32_t FIND_DOWN = 0x08;
inline constexpr std::uint32_t FIND_MATCH_CASE = 0x10;
inline constexpr std::uint32_t FIND_WHOLE_WORD = 0x20;
inline constexpr std::uint32_t FIND_CLOSING = 0x40; // the dialog is closing; set alone

// The find and replace request of the shell's dialogs, handed to the editor unchanged.
struct FindRequest {
    std::uint32_t size; // set by the shell, not read by the editor
    ce::HWND owner;     // receives the shell's find notifications
    WCHAR* findText;    // 0-terminated
    std::uint32_t findTextBytes;
    WCHAR* replaceText; // 0-terminated; none for the find dialog
    std::uint32_t replaceTextBytes;
    std::uint32_t flags;
};

} // namespace wf
