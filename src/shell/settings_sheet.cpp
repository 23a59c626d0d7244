// The settings sheet (command 110): six pages that edit copies of the settings, checked when
// the user leaves a page or accepts the sheet, and applied to the shell and the editor only when
// the sheet is accepted; the association page associates each extension as it is ticked. The
// fifth and sixth pages (the colours and the caret width; the coding choices and the file-dialog
// filters) are this program's own: on the device those settings are made by editing
// external.ini by hand.
#include "shell/dialogs.h"

#include "config/associations.h"
#include "platform/aygshell.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/win.h"
#include "records/edm.h"
#include "resources/feature_ids.h"
#include "resources/ids.h"
#include "shell/layout.h"
#include "shell/messages.h"
#include "shell/recent.h"
#include "shell/shell.h"

#include <algorithm>
#include <string>
#include <vector>

namespace wf {
namespace {

using namespace ce;

// The Russian messages passed to ReadNumber spell these limits out as digits (200, 32, 999, 10),
// so a changed limit needs its message changed too.
constexpr int MaxFontSize = 200;
constexpr int MaxTabSize = 32;
constexpr int MaxLeftIndent = 999;
constexpr int MaxCaretWidth = 10;

struct GeneralPage {
    // The order is fixed by position in three more places: GeneralBoxes, the initialiser in
    // ShowSettingsSheet and the g[0] to g[5] of ApplySheet. A value moved here alone would be
    // saved under another setting.
    BYTE values[6]; // StatBar, WordWrap, SmartInput, ActiveList, ProgressBar, WordWrapType
};
constexpr int GeneralBoxes[6] = {res::IdStatusBar,  res::IdWordWrap,    res::IdSmartInput,
                                 res::IdActiveList, res::IdProgressBar, res::IdWrapByChars};

struct FontPage {
    WCHAR face[64];
    std::int32_t size; // points
    std::int32_t tabSize;
};

struct OtherPage {
    std::int32_t recentNumber;
    std::int32_t leftIndent;
    BYTE caretPos;
};

struct AssociationPage {
    // Unlike the other pages' data, this is not filled by ShowSettingsSheet: AssociationProc reads
    // it when its dialog is created. It holds what has been put into effect, while the ticks in
    // the dialog hold what the user wants.
    AssociationState state[AssociationCount];
};

// The colours in the order of their fields: text, background, selection, selected text, the
// caret line's text.
constexpr int ColorCount = 5;
struct ViewPage {
    // Position i means the same colour in ColorNames, ColorBits, ColorField and the edit controls
    // from IdColorFirst on, so a new colour has to go into all of them at the same place.
    COLORREF colors[ColorCount];
    std::int32_t caretWidth;
};

// The coding choices as their menu commands, and the filter list as Settings holds it.
struct FilesPage {
    // A command identifier, not a list position: FilesProc subtracts IDM_OPEN_AUTO to get the
    // combo box index and adds it back when reading, and does the same with IDM_SAVE_DEFAULT for
    // saveCoding.
    std::int32_t openCoding;
    std::int32_t saveCoding;
    WCHAR filters[TypeStrSize];
};
// The order must follow the menu commands, which have to be consecutive from IDM_OPEN_AUTO:
// position 2, "Utf8", is stored as IDM_OPEN_AUTO + 2. SaveCodingNames is tied to IDM_SAVE_DEFAULT
// in the same way.
constexpr const WCHAR* OpenCodingNames[4] = {u"Auto", u"Ansi", u"Utf8", u"Unicode"};
constexpr const WCHAR* SaveCodingNames[4] = {u"Default", u"Ansi", u"Utf8", u"Unicode"};
constexpr const WCHAR* ColorNames[ColorCount] = {u"Текст", u"Фон", u"Выделение",
                                                 u"Выделенный текст", u"Строка курсора"};
constexpr UINT ColorBits[ColorCount] = {ViewTextColor, ViewBackgroundColor, ViewSelectionColor,
                                        ViewSelectedTextColor, ViewCaretLineTextColor};
// Returns a pointer into v, so ShowSettingsSheet can read and ApplySheet can write the five
// separate fields in a loop. The pointer lives as long as v does, and i must be from 0 to
// ColorCount - 1.
COLORREF* ColorField(ViewSettings& v, int i) {
    COLORREF* fields[ColorCount] = {&v.textColor, &v.backgroundColor, &v.selectionColor,
                                    &v.selectedTextColor, &v.caretLineTextColor};
    return fields[i];
}

// The data of the sheet being shown.
struct SheetData {
    // ShowSettingsSheet fills these copies except the associations, a page shows its part on
    // WM_INITDIALOG and writes it back on PSN_APPLY, and ApplySheet compares the result with the
    // settings in force. A page that gets no PSN_APPLY leaves its opening values here, which then
    // count as unchanged.
    GeneralPage general;
    FontPage font;
    OtherPage other;
    AssociationPage associations;
    ViewPage view;
    FilesPage files;
};
// Page procedures have no parameter of their own for the data, so they reach it here. It points at
// a local of ShowSettingsSheet and is set only while PropertySheetW runs; a page message handled
// outside that time would dereference null.
SheetData* sheet = nullptr;

// The result is positive even without a device context, because ShowSettingsSheet divides by it
// when it turns the font height into points; 96 is the fallback.
int LogPixelsY() {
    HDC dc = GetDC(mainState.mainWindow);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(mainState.mainWindow, dc);
    return dpi > 0 ? dpi : 96;
}

// The notification code of a page's WM_NOTIFY, and the answer it gives.
UINT NotifyCode(LPARAM l) {
    return reinterpret_cast<const NMHDR*>(l)->code;
}
INT_PTR Answer(HWND page, LRESULT result) {
    // A dialog procedure's own return value only says whether the message was handled. The answer
    // to a notification has to be left in DWL_MSGRESULT, and TRUE returned so that the sheet looks
    // at it.
    SetWindowLongPtrW(page, DWL_MSGRESULT, result);
    return TRUE;
}

// A number typed into an edit, checked against its range; on a bad entry the user is told what
// the field takes and the field gets the focus again.
bool ReadNumber(HWND page, int id, int low, int high, const WCHAR* message, int* value) {
    // ok tells an entry of 0 from text that is no number, since GetDlgItemInt returns 0 for both.
    // The TRUE at the end reads the text as signed, so "-5" arrives as -5 and fails the test
    // against low instead of turning into a huge value.
    BOOL ok = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(page, id, &ok, TRUE));
    if (!ok || v < low || v > high) {
        ShowMessage(page, message, nullptr, MessageKindOk);
        SetFocus(GetDlgItem(page, id));
        // Selects the whole entry, so that the next key typed replaces it.
        SendDlgItemMessageW(page, id, EM_SETSEL, 0, -1);
        return false;
    }
    *value = v;
    return true;
}

// PSN_KILLACTIVE and PSN_APPLY: a page whose fields do not read stays (and is shown).
INT_PTR Refuse(HWND page, UINT code) {
    // The two notifications refuse with different values: PSN_KILLACTIVE wants TRUE to keep the
    // page, PSN_APPLY wants PSNRET_INVALID to keep the sheet open.
    return Answer(page, code == PSN_APPLY ? PSNRET_INVALID : TRUE);
}

// There is no PSN_KILLACTIVE branch, as check boxes cannot hold a bad entry; the boxes are read
// once, on PSN_APPLY.
INT_PTR GeneralProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        for (int i = 0; i < 6; ++i)
            CheckDlgButton(h, GeneralBoxes[i], sheet->general.values[i] ? BST_CHECKED : 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        const int id = LOWORD(w);
        // The box is flipped here by hand, which requires a template style that does not flip
        // itself: an automatic check box would already have changed before BN_CLICKED, and this
        // second flip would undo the click. Clicks from other controls fall through the search and
        // change nothing.
        if (std::find(std::begin(GeneralBoxes), std::end(GeneralBoxes), id) !=
            std::end(GeneralBoxes))
            CheckDlgButton(h, id, IsDlgButtonChecked(h, id) ? 0 : BST_CHECKED);
        return TRUE;
    }
    if (msg == WM_NOTIFY && NotifyCode(l) == PSN_APPLY) {
        for (int i = 0; i < 6; ++i)
            sheet->general.values[i] = IsDlgButtonChecked(h, GeneralBoxes[i]) ? 1 : 0;
        return Answer(h, PSNRET_NOERROR);
    }
    return FALSE;
}

// Carried through EnumFontFamiliesW as its LPARAM, so AddFace can fill the combo box and note
// where the current face landed. current points into sheet->font.face and is not a copy.
struct FontListFill {
    HWND list;
    const WCHAR* current;
    int index; // of the current face, or -1
    int count;
};

int AddFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM p) {
    auto* fill = reinterpret_cast<FontListFill*>(p);
    SendMessageW(fill->list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lf->lfFaceName));
    // The number of faces added so far is taken as the position of this one, which holds while the
    // combo box appends, that is, while it is not sorted. Once index is set, a later face of the
    // same name does not move it.
    if (fill->index < 0 && wcscmp(lf->lfFaceName, fill->current) == 0) fill->index = fill->count;
    ++fill->count;
    // A non-zero result keeps the enumeration going; 0 would end the list after this face.
    return 1;
}

bool ReadFontPage(HWND h, FontPage* out) {
    int size = 0, tab = 0;
    if (!ReadNumber(h, res::IdEdit1, 1, MaxFontSize, u"Размер шрифта: введите число от 1 до 200.",
                    &size) ||
        !ReadNumber(h, res::IdEdit2, 1, MaxTabSize, u"Табуляция: введите число от 1 до 32.", &tab))
        return false;
    // Nothing is written to out before both numbers have been accepted, so a refusal leaves it as
    // it was.
    out->size = size;
    out->tabSize = tab;
    const LRESULT sel = SendDlgItemMessageW(h, res::IdFontList, CB_GETCURSEL, 0, 0);
    // out->face has room for 63 characters and the terminator, so a longer name is not fetched. In
    // that case, and when nothing is selected, out->face keeps the name the caller put there.
    if (sel >= 0 && SendDlgItemMessageW(h, res::IdFontList, CB_GETLBTEXTLEN, sel, 0) < 64)
        SendDlgItemMessageW(h, res::IdFontList, CB_GETLBTEXT, sel,
                            reinterpret_cast<LPARAM>(out->face));
    return true;
}

INT_PTR FontProc(HWND h, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        FontListFill fill{GetDlgItem(h, res::IdFontList), sheet->font.face, -1, 0};
        HDC dc = GetDC(mainState.mainWindow);
        // With a null family name the enumeration calls AddFace once for each family, not for each
        // style of one family. It is synchronous, so fill is complete when the call returns.
        EnumFontFamiliesW(dc, nullptr, AddFace, reinterpret_cast<LPARAM>(&fill));
        ReleaseDC(mainState.mainWindow, dc);
        // A face the platform does not list (font.ini names one that is not installed, and
        // fontconfig stands in for it) is offered first, so that accepting the sheet keeps it
        // rather than taking whatever face the list begins with.
        if (fill.index < 0 && fill.current[0]) {
            SendMessageW(fill.list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(fill.current));
            fill.index = 0;
        }
        // index is still negative here only when the current face name is empty; the first face of
        // the list is then selected.
        SendMessageW(fill.list, CB_SETCURSEL, fill.index < 0 ? 0 : fill.index, 0);
        SetDlgItemInt(h, res::IdEdit1, static_cast<UINT>(sheet->font.size), TRUE);
        SetDlgItemInt(h, res::IdEdit2, static_cast<UINT>(sheet->font.tabSize), FALSE);
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        const UINT code = NotifyCode(l);
        if (code == PSN_KILLACTIVE || code == PSN_APPLY) {
            // Reading goes into a copy that starts from the stored page, so fields that are not
            // read keep their values. PSN_KILLACTIVE uses the copy just to check the entries and
            // drops it; PSN_APPLY reads the controls again and stores it. The view, files and last
            // shown pages follow the same pattern.
            FontPage read = sheet->font;
            if (!ReadFontPage(h, &read)) return Refuse(h, code);
            if (code == PSN_APPLY) sheet->font = read;
            // PSNRET_NOERROR is 0, so the one answer serves both notifications: for PSN_KILLACTIVE
            // it is FALSE, which lets the user leave the page.
            return Answer(h, PSNRET_NOERROR);
        }
    }
    return FALSE;
}

bool ReadOtherPage(HWND h, OtherPage* out) {
    int recent = 0, indent = 0;
    // Counts out of range are taken to the nearest one the list allows; only text that is not a
    // number is refused.
    if (!ReadNumber(h, res::IdEdit1, 0, INT32_MAX,
                    u"Количество недавних: введите число от 1 до 35.", &recent) ||
        !ReadNumber(h, res::IdEdit2, 0, MaxLeftIndent, u"Отступ слева: введите число от 0 до 999.",
                    &indent))
        return false;
    // An entry of 0 becomes 1, and one above RecentSlotCount becomes RecentSlotCount. The edit
    // keeps showing what was typed; the adjusted number is what gets stored.
    out->recentNumber = std::clamp(recent, 1, RecentSlotCount);
    out->leftIndent = indent;
    out->caretPos = IsDlgButtonChecked(h, res::IdCaretReal) ? 1 : 0;
    return true;
}

INT_PTR OtherProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        SetDlgItemInt(h, res::IdEdit1, static_cast<UINT>(sheet->other.recentNumber), FALSE);
        SetDlgItemInt(h, res::IdEdit2, static_cast<UINT>(sheet->other.leftIndent), FALSE);
        CheckRadioButton(h, res::IdCaretReal, res::IdCaretDisplay,
                         sheet->other.caretPos == 1 ? res::IdCaretReal : res::IdCaretDisplay);
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        switch (LOWORD(w)) {
        case res::IdCaretReal:
        case res::IdCaretDisplay:
            // Checks the clicked button and clears the others whose identifiers lie between the
            // two given, so no identifier of an unrelated control may be placed between them.
            CheckRadioButton(h, res::IdCaretReal, res::IdCaretDisplay, LOWORD(w));
            return TRUE;
        case res::IdClearRecent:
            // This acts on the program's list at once and not on the page's copy, so cancelling
            // the sheet does not bring the entries back.
            ClearRecent(&ProgramRecentList());
            return TRUE;
        }
        return FALSE;
    }
    if (msg == WM_NOTIFY) {
        const UINT code = NotifyCode(l);
        if (code == PSN_KILLACTIVE || code == PSN_APPLY) {
            OtherPage read = sheet->other;
            if (!ReadOtherPage(h, &read)) return Refuse(h, code);
            if (code == PSN_APPLY) sheet->other = read;
            return Answer(h, PSNRET_NOERROR);
        }
    }
    return FALSE;
}

INT_PTR AssociationProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        for (int i = 0; i < AssociationCount; ++i) {
            const AssociationExtension& e = AssociationExtensions[i];
            // A failed read is reported and the loop goes on, so the remaining extensions still
            // get their boxes set.
            if (ReadAssociation(e.extension, &sheet->associations.state[i]) != 0)
                ShowErrorCode(h, ErrAssociate);
            CheckDlgButton(h, e.checkBox,
                           sheet->associations.state[i].associated ? BST_CHECKED : 0);
        }
        return TRUE;
    }
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        const int id = LOWORD(w);
        // The boxes are recognised by range, so their identifiers must run without a gap from
        // IdExtFirst, one for each entry of AssociationExtensions. A click only flips the box; the
        // registry is changed on PSN_APPLY.
        if (id >= res::IdExtFirst && id < res::IdExtFirst + AssociationCount)
            CheckDlgButton(h, id, IsDlgButtonChecked(h, id) ? 0 : BST_CHECKED);
        return TRUE;
    }
    if (msg == WM_NOTIFY && NotifyCode(l) == PSN_APPLY) {
        // The registry, extension by extension as the device does it, then the desktop's defaults
        // for the MIME types of the extensions that changed.
        std::vector<std::string> ours, notOurs;
        bool associating = false;
        std::vector<bool> ticked(AssociationCount);
        for (int i = 0; i < AssociationCount; ++i) {
            const AssociationExtension& e = AssociationExtensions[i];
            AssociationState& s = sheet->associations.state[i];
            ticked[i] = IsDlgButtonChecked(h, e.checkBox) != 0;
            int r = 0;
            // Only a difference between the tick and the recorded state leads to a registry
            // change. An extension that is already as wanted is skipped and adds nothing to ours
            // or notOurs.
            if (ticked[i] && !s.associated) {
                r = Associate(e.extension, s.keyExisted, mainState.modulePath);
                associating = true;
            } else if (!ticked[i] && s.associated) {
                r = Deassociate(e.extension, s.keyExisted);
            } else {
                continue;
            }
            // An extension that failed keeps its old state and is left out of both type lists, so
            // the next PSN_APPLY tries it again, while the others carry on.
            if (r != 0) {
                ShowErrorCode(h, r);
                continue;
            }
            // The state is brought up to date at once. If the sheet stays open and sends PSN_APPLY
            // again, what was done here no longer differs and is not repeated. After associating,
            // the key counts as existing; after removing an association, the flag keeps its value.
            s.associated = ticked[i];
            s.keyExisted = ticked[i] || s.keyExisted;
            const std::string type = MimeTypeOf(e.extension);
            (ticked[i] ? ours : notOurs).push_back(type);
        }
        // A type stays ours while any ticked extension has it (.htm and .html share one).
        for (int i = 0; i < AssociationCount; ++i) {
            // With .htm unticked and .html still ticked, the first loop has put their shared type
            // into notOurs; .html takes it out again here, and the desktop default stays. This
            // needs the ticks of all extensions, hence a second loop.
            if (!ticked[i]) continue;
            const std::string type = MimeTypeOf(AssociationExtensions[i].extension);
            notOurs.erase(std::remove(notOurs.begin(), notOurs.end(), type), notOurs.end());
        }
        // The desktop is left alone when no type changed. On failure there is one code to show for
        // a mixed batch: the association error if an association was attempted, otherwise the
        // deassociation error.
        if ((!ours.empty() || !notOurs.empty()) &&
            !SetDesktopDefaults(DesktopDefaultsPath(), ours, notOurs))
            ShowErrorCode(h, associating ? ErrAssociate : ErrDeassociate);
        return Answer(h, PSNRET_NOERROR);
    }
    return FALSE;
}

// A colour typed as RRGGBB (six hexadecimal digits, a leading '#' and blanks around allowed), as
// a COLORREF, which holds the three channels the other way round.
bool ParseColor(const WCHAR* text, COLORREF* out) {
    while (*text == u' ')
        ++text;
    if (*text == u'#') ++text;
    std::uint32_t rgb = 0;
    int digits = 0;
    for (; *text && *text != u' '; ++text, ++digits) {
        const WCHAR c = *text;
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        // The seventh digit is refused before it is shifted in, so rgb stays within 24 bits. The
        // colour in out is not touched on any refusal.
        if (digits == 6) return false;
        rgb = rgb * 16 + static_cast<std::uint32_t>(d);
    }
    while (*text == u' ')
        ++text;
    // Text left after the trailing blanks means a second word, as in "FF00 00", and is refused.
    // For "#FF8000" rgb is 0xFF8000: the red FF moves to the low byte, the green 80 stays in the
    // middle and the blue 00 goes to the top, giving 0x0080FF.
    if (digits != 6 || *text) return false;
    *out = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
}

// Stops at the first bad entry, so the user gets one message at a time. Colours before it are
// already in out by then, which is why ViewProc passes a copy and discards it on false.
bool ReadViewPage(HWND h, ViewPage* out) {
    for (int i = 0; i < ColorCount; ++i) {
        WCHAR text[32] = {};
        GetDlgItemTextW(h, res::IdColorFirst + i, text, 32);
        if (!ParseColor(text, &out->colors[i])) {
            WCHAR message[160];
            swprintf(message, 160,
                     u"%s: введите цвет шестью шестнадцатеричными цифрами RRGGBB, например "
                     u"FF0000 (красный).",
                     ColorNames[i]);
            ShowMessage(h, message, nullptr, MessageKindOk);
            SetFocus(GetDlgItem(h, res::IdColorFirst + i));
            SendDlgItemMessageW(h, res::IdColorFirst + i, EM_SETSEL, 0, -1);
            return false;
        }
    }
    int width = 0;
    if (!ReadNumber(h, res::IdCaretWidth, 1, MaxCaretWidth,
                    u"Ширина курсора: введите число от 1 до 10.", &width))
        return false;
    out->caretWidth = width;
    return true;
}

INT_PTR ViewProc(HWND h, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        for (int i = 0; i < ColorCount; ++i) {
            const COLORREF c = sheet->view.colors[i];
            WCHAR text[8];
            // The reverse of ParseColor: red comes from the low byte, so the COLORREF 0x0000FF is
            // shown as "FF0000". Six digits and the terminator fit into the 8 characters.
            swprintf(text, 8, u"%02X%02X%02X", static_cast<unsigned>(c & 0xFF),
                     static_cast<unsigned>(c >> 8 & 0xFF), static_cast<unsigned>(c >> 16 & 0xFF));
            // 16 characters leave room for the '#' and blanks that ParseColor accepts, and stay
            // well below the 32 that ReadViewPage fetches, so an entry within the limit is not cut
            // short.
            SendDlgItemMessageW(h, res::IdColorFirst + i, EM_LIMITTEXT, 16, 0);
            SetDlgItemTextW(h, res::IdColorFirst + i, text);
        }
        SetDlgItemInt(h, res::IdCaretWidth, static_cast<UINT>(sheet->view.caretWidth), FALSE);
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        const UINT code = NotifyCode(l);
        if (code == PSN_KILLACTIVE || code == PSN_APPLY) {
            ViewPage read = sheet->view;
            if (!ReadViewPage(h, &read)) return Refuse(h, code);
            if (code == PSN_APPLY) sheet->view = read;
            return Answer(h, PSNRET_NOERROR);
        }
    }
    return FALSE;
}

// The filters as the user edits them: names and patterns separated by '|'.
std::u16string FiltersText(const WCHAR* list) {
    std::u16string text;
    const WCHAR* end = list + TypeStrSize;
    // The list is a run of null-terminated items ended by an empty one: "text", "*.txt" and an
    // empty item become "text|*.txt". The bound on end and wcsnlen keep the walk inside the array
    // if that last item is absent.
    for (const WCHAR* item = list; item < end && *item;) {
        const std::size_t n = wcsnlen(item, static_cast<std::size_t>(end - item));
        if (!text.empty()) text += u'|';
        text.append(item, n);
        item += n + 1;
    }
    return text;
}

// The filters are kept in external.ini in the ANSI code page: a character it cannot hold would
// come back as '?' at the next start.
bool FitsAnsi(const std::u16string& text) {
    if (text.empty()) return true;
    // The length is passed explicitly, so no terminator is converted and the counts compared below
    // are those of the characters alone. The buffer allows four bytes for each UTF-16 unit.
    std::string narrow(text.size() * 4 + 1, '\0');
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                            static_cast<int>(narrow.size()), nullptr, nullptr);
    if (n <= 0) return false;
    std::u16string back(text.size() * 2 + 1, u'\0');
    const int m = MultiByteToWideChar(CP_ACP, 0, narrow.data(), n, back.data(),
                                      static_cast<int>(back.size()));
    // A replaced character does not make the conversion fail, so success alone proves nothing;
    // only a text that comes back identical fits the code page.
    return m > 0 && back.compare(0, static_cast<std::size_t>(m), text) == 0 &&
           static_cast<std::size_t>(m) == text.size();
}

// Pairs of a name and a pattern, none empty, no '%' (external.ini's separator), short enough for
// the list, in characters the ANSI code page holds. None, or what is wrong.
const WCHAR* ParseFilters(const std::u16string& text, WCHAR* list) {
    const WCHAR* const pairs =
        u"Фильтры файлов: введите пары название|шаблон через |, например text|*.txt|all|*.*";
    std::u16string value;
    int items = 0;
    // The test is <= so that the end of the text still yields an item: an empty text, or one
    // ending in '|', gives an empty last item and is refused. After the last real item, at is size
    // + 1 and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t bar = text.find(u'|', at);
        if (bar == std::u16string::npos) bar = text.size();
        const std::u16string item = text.substr(at, bar - at);
        if (item.empty() || item.find(u'%') != std::u16string::npos) return pairs;
        if (!FitsAnsi(item))
            return u"Фильтры файлов: этих букв нет в кодовой странице, в которой они хранятся.";
        value += item;
        value += u'\0';
        ++items;
        at = bar + 1;
    }
    // Each item carries its own terminator, and one more ends the list. "text|*.txt" gives 5 + 6 =
    // 11 characters and needs 12, so the longest text accepted is TypeStrSize - 2 characters.
    if (items % 2 != 0 || value.size() + 1 > static_cast<std::size_t>(TypeStrSize)) return pairs;
    // Clearing the whole array supplies the closing empty item and removes the rest of a longer
    // earlier list. It also matters to ApplySheet, which compares the arrays to their full length.
    // On an error list is not touched.
    std::fill(list, list + TypeStrSize, u'\0');
    std::copy(value.begin(), value.end(), list);
    return nullptr;
}

// The positions are later turned into commands, so the combo box must keep the order of names and
// not sort them.
void FillCodings(HWND combo, const WCHAR* const names[4], int selected) {
    for (int i = 0; i < 4; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
    SendMessageW(combo, CB_SETCURSEL, selected, 0);
}

INT_PTR FilesProc(HWND h, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        FillCodings(GetDlgItem(h, res::IdOpenCoding), OpenCodingNames,
                    sheet->files.openCoding - IDM_OPEN_AUTO);
        FillCodings(GetDlgItem(h, res::IdSaveCoding), SaveCodingNames,
                    sheet->files.saveCoding - IDM_SAVE_DEFAULT);
        SendDlgItemMessageW(h, res::IdFilters, EM_LIMITTEXT, TypeStrSize, 0);
        SetDlgItemTextW(h, res::IdFilters, FiltersText(sheet->files.filters).c_str());
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        const UINT code = NotifyCode(l);
        if (code == PSN_KILLACTIVE || code == PSN_APPLY) {
            FilesPage read = sheet->files;
            // Larger than the edit's limit of TypeStrSize characters plus the terminator, so an
            // overlong list reaches ParseFilters whole and is refused there, not silently cut to
            // something that looks valid.
            WCHAR text[TypeStrSize + 2] = {};
            GetDlgItemTextW(h, res::IdFilters, text, TypeStrSize + 2);
            if (const WCHAR* wrong = ParseFilters(text, read.filters)) {
                ShowMessage(h, wrong, nullptr, MessageKindOk);
                SetFocus(GetDlgItem(h, res::IdFilters));
                SendDlgItemMessageW(h, res::IdFilters, EM_SETSEL, 0, -1);
                return Refuse(h, code);
            }
            const LRESULT open = SendDlgItemMessageW(h, res::IdOpenCoding, CB_GETCURSEL, 0, 0);
            const LRESULT save = SendDlgItemMessageW(h, res::IdSaveCoding, CB_GETCURSEL, 0, 0);
            // With no selection the index is negative, and read keeps the coding it was copied
            // with.
            if (open >= 0 && open < 4) read.openCoding = IDM_OPEN_AUTO + static_cast<int>(open);
            if (save >= 0 && save < 4) read.saveCoding = IDM_SAVE_DEFAULT + static_cast<int>(save);
            if (code == PSN_APPLY) sheet->files = read;
            return Answer(h, PSNRET_NOERROR);
        }
    }
    return FALSE;
}

int SheetCallback(HWND h, UINT msg, LPARAM) {
    // Set up just once, when the sheet's window exists but before the user works with it:
    // SHInitDialog and the menu bar both need that window's handle.
    if (msg != PSCB_INITIALIZED) return 0;
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = h;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU;
    SHInitDialog(&info);
    SHMENUBARINFO bar{};
    bar.cbSize = SHMENUBARINFO_DEVICE_SIZE;
    bar.hwndParent = h;
    bar.nToolBarId = res::MenuBarSheet;
    bar.hInstRes = mainState.instance;
    if (!SHCreateMenuBar(&bar)) {
        WCHAR* text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of the pointer,
        // hence the cast, and 32 is the least size to allocate, not a limit. The system allocates
        // the text, so LocalFree releases it.
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                       GetLastError(), 0, reinterpret_cast<WCHAR*>(&text), 32, nullptr);
        MessageBoxW(h, text, u"Error", MB_OK);
        LocalFree(text);
    }
    return 0;
}

// The accepted sheet, applied in the design's order, then the colours and the caret width,
// the coding choices and the filters.
void ApplySheet(const SheetData& d, ViewSettings& view, std::int32_t sizeAtOpening, int dpi) {
    Configuration& c = mainState.config;
    Settings& s = c.settings;
    // The pattern for the whole function: a value is applied only if it differs, view.mask gathers
    // the changed view fields for the one message at the end, and c.dirty marks the file that has
    // to be written.
    if (d.font.tabSize != view.tabSize) {
        view.tabSize = d.font.tabSize;
        view.mask |= ViewTabSize;
        c.dirty |= DirtyMainIni;
    }
    HFONT oldFont = nullptr;
    // Size is compared in points with the size at opening, not through lfHeight, so rounding
    // between points and pixels cannot look like a change. When only the face changes, the height
    // is still worked out anew from the points.
    if (d.font.size != sizeAtOpening || wcscmp(d.font.face, c.font.lfFaceName) != 0) {
        // The new face is tried on a copy: a font the platform cannot make is neither used nor
        // written to font.ini, where it would fail every later start.
        LOGFONTW lf = c.font;
        wcsncpy(lf.lfFaceName, d.font.face, 31);
        lf.lfFaceName[31] = 0;
        // A negative height asks for the character height without internal leading. 12 points at
        // 96 dpi give -16, and ShowSettingsSheet turns -16 back into 12; both must use the same
        // dpi.
        lf.lfHeight = -MulDiv(d.font.size, dpi, 72);
        if (HFONT font = CreateFontIndirectW(&lf)) {
            c.font = lf;
            // The old font is only remembered here, because the editor goes on using it until it
            // receives the new view settings.
            oldFont = view.font;
            view.font = font;
            mainState.editorFont = font;
            view.mask |= ViewFont;
            c.dirty |= DirtyFontIni;
        } else {
            ShowErrorCode(mainState.mainWindow, ErrApplyFont);
        }
    }
    const BYTE* g = d.general.values;
    // The six are applied as a group: one difference sends the messages for all of them, including
    // those whose value is the same.
    if (g[0] != s.StatBar || g[1] != s.WordWrap || g[2] != s.SmartInput || g[3] != s.ActiveList ||
        g[4] != s.ProgressBar || g[5] != s.WordWrapType) {
        s.StatBar = g[0];
        s.WordWrap = g[1];
        s.SmartInput = g[2];
        s.ActiveList = g[3];
        s.ProgressBar = g[4];
        s.WordWrapType = g[5];
        SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, s.StatBar, 0);
        if (s.ProgressBar)
            SendMessageW(mainState.editor, EDM_SET_PROGRESS_CALLBACKS,
                         reinterpret_cast<WPARAM>(&ProgressBeginCallback),
                         reinterpret_cast<LPARAM>(&ProgressStepCallback));
        else
            SendMessageW(mainState.editor, EDM_SET_PROGRESS_CALLBACKS, 0, 0);
        // The message carries both options at once, so HideSpaceSymbols, which this sheet does not
        // edit, is passed along with its present value.
        SendMessageW(mainState.editor, EDM_SET_WRAP_OPTIONS, s.WordWrapType, s.HideSpaceSymbols);
        c.dirty |= DirtyMainIni;
    }
    if (SetRecentCapacity(&ProgramRecentList(), d.other.recentNumber)) {
        // Taken from the list and not from the page, so that the saved number is the capacity the
        // list really has.
        s.RecentNumber = ProgramRecentList().capacity;
        c.dirty |= DirtyMainIni;
    }
    if (d.other.leftIndent != view.leftIndent) {
        view.leftIndent = d.other.leftIndent;
        view.mask |= ViewLeftIndent;
        c.dirty |= DirtyFontIni;
    }
    if (d.other.caretPos != s.CaretPos) {
        s.CaretPos = d.other.caretPos;
        // The same message as for showing the bar, told apart by lParam: 1 here means that wParam
        // is the new CaretPos, 0 above means show or remove.
        SendMessageW(mainState.mainWindow, MWM_STATUS_BAR, s.CaretPos, 1);
        c.dirty |= DirtyMainIni;
    }
    // Colours and caret width, kept in external.ini.
    for (int i = 0; i < ColorCount; ++i) {
        COLORREF* field = ColorField(view, i);
        if (d.view.colors[i] == *field) continue;
        *field = d.view.colors[i];
        // One bit serves two masks: in view.mask it names the field for the editor, in
        // c.externalChanged the value to be kept in external.ini.
        view.mask |= ColorBits[i];
        c.externalChanged |= ColorBits[i];
        c.dirty |= DirtyExternalIni;
    }
    if (d.view.caretWidth != view.caretWidth) {
        view.caretWidth = d.view.caretWidth;
        view.mask |= ViewCaretWidth;
        c.externalChanged |= ViewCaretWidth;
        c.dirty |= DirtyExternalIni;
    }
    // The coding choices (as the menu items make them) and the filters, kept in external.ini.
    if (d.files.openCoding != s.OpenCoding) {
        // The stored value is itself the command to send. s.OpenCoding is not assigned here, so
        // this relies on the command's handler to do it; the same goes for s.SaveCoding below.
        SendMessageW(mainState.mainWindow, WM_COMMAND, static_cast<WPARAM>(d.files.openCoding), 0);
        c.externalChanged |= ExternalOpenCoding;
        c.dirty |= DirtyExternalIni;
    }
    if (d.files.saveCoding != s.SaveCoding) {
        SendMessageW(mainState.mainWindow, WM_COMMAND, static_cast<WPARAM>(d.files.saveCoding), 0);
        c.externalChanged |= ExternalSaveCoding;
        c.dirty |= DirtyExternalIni;
    }
    // Compares the full arrays, including what lies behind the last item. That works because
    // ParseFilters zeroes the remainder, and a page that was not applied still holds an exact
    // copy.
    if (!std::equal(std::begin(d.files.filters), std::end(d.files.filters), s.TypeStr)) {
        std::copy(std::begin(d.files.filters), std::end(d.files.filters), s.TypeStr);
        c.externalChanged |= ExternalTypeStr;
        c.dirty |= DirtyExternalIni;
    }
    SendMessageW(mainState.editor, EDM_SET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&view), 0);
    // This must come after the message above: until then the editor may still draw with the old
    // font. oldFont is null when the font did not change or could not be made.
    if (oldFont) DeleteObject(oldFont);
}

} // namespace

void ShowSettingsSheet() {
    ViewSettings view{};
    SendMessageW(mainState.editor, EDM_GET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&view), 0);
    // Cleared after reading, so that the mask ApplySheet sends back names just the fields changed
    // by the sheet.
    view.mask = 0;
    const int dpi = LogPixelsY();
    const Settings& s = settings;

    SheetData data{};
    data.general = {
        {s.StatBar, s.WordWrap, s.SmartInput, s.ActiveList, s.ProgressBar, s.WordWrapType}};
    // data is zeroed, so copying at most 63 of the 64 characters leaves the name terminated.
    wcsncpy(data.font.face, mainState.config.font.lfFaceName, 63);
    data.font.size = -MulDiv(mainState.config.font.lfHeight, 72, dpi);
    data.font.tabSize = view.tabSize;
    data.other = {s.RecentNumber, view.leftIndent, s.CaretPos};
    for (int i = 0; i < ColorCount; ++i)
        data.view.colors[i] = *ColorField(view, i);
    data.view.caretWidth = view.caretWidth;
    data.files.openCoding = s.OpenCoding;
    data.files.saveCoding = s.SaveCoding;
    std::copy(std::begin(s.TypeStr), std::end(s.TypeStr), data.files.filters);
    const std::int32_t sizeAtOpening = data.font.size;

    constexpr int PageCount = 6;
    PROPSHEETPAGEW pages[PageCount]{};
    // names and procs are matched by position and also set the order in which the pages appear.
    const WCHAR* names[PageCount] = {res::DlgCommonPage, res::DlgFontPage, res::DlgAssociationsPage,
                                     res::DlgOtherPage,  res::DlgViewPage, res::DlgFilesPage};
    const DLGPROC procs[PageCount] = {GeneralProc, FontProc, AssociationProc,
                                      OtherProc,   ViewProc, FilesProc};
    for (int i = 0; i < PageCount; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].hInstance = mainState.instance;
        pages[i].pszTemplate = names[i];
        pages[i].pfnDlgProc = procs[i];
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // PSH_PROPSHEETPAGE says that ppsp is an array of page descriptions and not of handles.
    // PSH_NOAPPLYNOW removes the Apply button, so PSN_APPLY comes from accepting the sheet.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE | PSH_NOAPPLYNOW;
    header.hwndParent = mainState.mainWindow;
    header.hInstance = mainState.instance;
    header.nPages = PageCount;
    header.ppsp = pages;
    header.pfnCallback = SheetCallback;

    // The command is a toggle, so full screen is left before the sheet opens and entered again by
    // sending it a second time. The earlier state is kept in a local because the first command
    // changes mainState.FullScreen.
    const bool fullScreen = mainState.FullScreen != 0;
    if (fullScreen) SendMessageW(mainState.mainWindow, WM_COMMAND, res::CmdFullScreen, 0);
    // Must be set before PropertySheetW, whose pages read it as soon as they are created. The call
    // is modal, so data outlives the pages.
    sheet = &data;
    const INT_PTR accepted = PropertySheetW(&header);
    sheet = nullptr;
    if (fullScreen) SendMessageW(mainState.mainWindow, WM_COMMAND, res::CmdFullScreen, 0);
    // Cancelling gives 0 and a failure -1, and then data is simply dropped. By now full screen is
    // restored, so the messages ApplySheet sends meet the main window in its usual state.
    if (accepted == 1) ApplySheet(data, view, sizeAtOpening, dpi);
}

} // namespace wf
