// Dialog templates of the go-to-line and About dialogs, the modeless find and replace dialogs and
// the settings sheet's six pages. The pages are laid out to fit the sheet on a 240-pixel-wide
// screen; the small dialogs keep the device's sizes.
#include "resources/feature_ids.h"
#include "resources/ids.h"
#include "resources/resources.h"

#include "platform/win.h"

namespace wf::res {
namespace {

using namespace ce;

// The device's dialogs use its small 8-point face; with it the templates keep their sizes and
// still fit a 240-pixel-wide screen.
constexpr WORD kPoints = 8;
// Every template here except kAbout is set in this face, so their dialog units work out to the
// same pixel size.
constexpr WCHAR kFace[] = u"Tahoma";
// This style is not the automatic one: a tap only notifies the dialog, and the dialog's code has
// to flip the mark itself.
constexpr DWORD kCheck = BS_CHECKBOX | WS_TABSTOP;
// WS_TABSTOP is left out because the first radio button of each pair adds it together with
// WS_GROUP. Tab then enters the pair once and the arrow keys move inside it.
constexpr DWORD kRadio = BS_RADIOBUTTON;
// ES_AUTOHSCROLL lets the text grow past the visible width; without it typing would stop at the
// field's edge. Number fields add ES_NUMBER, which refuses typed letters but does not limit the
// range or rule out an empty field.
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// ---- go to line, About ----
constexpr DLGITEMTEMPLATE kGotoItems[] = {
    {SS_CENTER | WS_GROUP, 0, 0, 6, 130, 10, IdGotoPrompt, u"STATIC", u""},
    {WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 45, 20, 40, 12, IdEdit1, u"EDIT", u""},
    {BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, 25, 42, 36, 12, IDOK, u"BUTTON", u"Перейти"},
    {BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, 67, 42, 36, 12, IDCANCEL, u"BUTTON", u"Отмена"},
};
// The third value is the number of items and has to be changed together with the item array:
// kGotoItems has four rows, so it is 4. The next four are position and size in dialog units, which
// depend on the font. DS_SETFONT must stay in the style, or the point size and face are ignored.
constexpr DLGTEMPLATE kGoto{WS_POPUP | WS_CAPTION | DS_SETFONT,
                            0,
                            4,
                            20,
                            20,
                            130,
                            60,
                            u"Перейти к строке",
                            kPoints,
                            kFace,
                            kGotoItems};

// The first item's title is a resource name, not a text: SS_ICON makes the control load IconMain.
// SS_NOPREFIX in the second keeps an ampersand literal, should the version text ever contain one.
constexpr DLGITEMTEMPLATE kAboutItems[] = {
    {SS_ICON | SS_CENTERIMAGE, 0, 12, 12, 21, 20, 0, u"STATIC", IconMain},
    {SS_CENTER | SS_NOPREFIX, 0, 36, 12, 100, 8, IDC_STATIC, u"STATIC",
     u"Wrenfold, бета-версия 0.7.6"},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 64, 146, 32, 14, IDOK, u"BUTTON", u"OK"},
};
// WS_EX_CAPTIONOKBTN adds an "ok" to the title bar next to the dialog's own OK button. This
// template names its own face instead of kFace, so its sizes must not be compared unit for unit
// with the others.
constexpr DLGTEMPLATE kAbout{WS_POPUP | WS_CAPTION | DS_SETFONT,
                             WS_EX_CAPTIONOKBTN,
                             3,
                             20,
                             20,
                             100,
                             160,
                             u"О программе",
                             8,
                             u"MS Sans Serif",
                             kAboutItems};

// ---- find and replace ----
constexpr DWORD kFindStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

// Array order is also the Tab order. WS_GROUP on IdMatchCase ends the group of the controls before
// it, and WS_GROUP on IdUp starts the direction pair; without the latter the arrow keys would run
// from the check boxes into the radio buttons.
constexpr DLGITEMTEMPLATE kFindItems[] = {
    {kEdit, 0, 6, 3, 84, 13, IdEdit1, u"EDIT", u""},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 95, 4, 31, 12, IdFindNext, u"BUTTON", u"Найти"},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 95, 20, 31, 12, IdFindCancel, u"BUTTON", u"Отмена"},
    {kCheck | WS_GROUP, 0, 6, 18, 50, 10, IdMatchCase, u"BUTTON", u"Регистр"},
    {kCheck, 0, 6, 28, 50, 10, IdWholeWord, u"BUTTON", u"Цел. слово"},
    {kRadio | WS_GROUP | WS_TABSTOP, 0, 60, 18, 30, 10, IdUp, u"BUTTON", u"Вверх"},
    {kRadio, 0, 60, 28, 30, 10, IdDown, u"BUTTON", u"Вниз"},
};
// WS_VISIBLE in the shared style matters for a modeless dialog, which is otherwise created hidden
// until the code shows it.
constexpr DLGTEMPLATE kFind{kFindStyle, 0, 7, 4, 16, 130, 40, u"Поиск", kPoints, kFace, kFindItems};

// The direction, option and next-match ids are those of kFindItems, so code can treat both dialogs
// alike. IdFindNext stands last in the Tab order but is still the default button, so Enter in
// either field reaches it. There is no cancel button; the caption's system menu closes the dialog.
constexpr DLGITEMTEMPLATE kReplaceItems[] = {
    {kEdit, 0, 2, 3, 80, 13, IdEdit1, u"EDIT", u""},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 86, 3, 40, 12, IdReplace, u"BUTTON", u"Заменить"},
    {kEdit, 0, 2, 19, 80, 13, IdEdit2, u"EDIT", u""},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 86, 19, 40, 12, IdReplaceAll, u"BUTTON", u"Зам. всё"},
    {kRadio | WS_GROUP | WS_TABSTOP, 0, 2, 33, 30, 9, IdUp, u"BUTTON", u"Вверх"},
    {kRadio, 0, 40, 33, 30, 9, IdDown, u"BUTTON", u"Вниз"},
    {kCheck | WS_GROUP, 0, 2, 44, 40, 10, IdMatchCase, u"BUTTON", u"Регистр"},
    {kCheck, 0, 42, 44, 48, 10, IdWholeWord, u"BUTTON", u"Цел. слово"},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 96, 36, 30, 16, IdFindNext, u"BUTTON", u"След."},
};
// Position and width equal those of kFind; only the height grows, from 40 to 56, for the extra
// rows.
constexpr DLGTEMPLATE kReplace{kFindStyle, 0,         9,       4,     16,           130,
                               56,         u"Замена", kPoints, kFace, kReplaceItems};

// ---- the settings sheet's pages (the sheet sizes them) ----
constexpr DWORD kPage = WS_CHILD | DS_CONTROL | DS_SETFONT;

// Rows step by 14 units, so the sixth box ends at 74 + 12 = 86, inside the page height of 90. The
// ids are not consecutive, so the boxes cannot be addressed as first id plus row.
constexpr DLGITEMTEMPLATE kCommonItems[] = {
    {kCheck, 0, 4, 4, 128, 12, IdStatusBar, u"BUTTON", u"Статусная строка"},
    {kCheck, 0, 4, 18, 128, 12, IdActiveList, u"BUTTON", u"Сохранять активные документы"},
    {kCheck, 0, 4, 32, 128, 12, IdWordWrap, u"BUTTON", u"Перенос слов по умолчанию"},
    {kCheck, 0, 4, 46, 128, 12, IdSmartInput, u"BUTTON", u"Автокоррекция по умолчанию"},
    {kCheck, 0, 4, 60, 128, 12, IdProgressBar, u"BUTTON", u"Строка прогресса"},
    {kCheck, 0, 4, 74, 128, 12, IdWrapByChars, u"BUTTON", u"Перенос слов посимвольно"},
};
constexpr DLGTEMPLATE kCommon{kPage, 0,           6,       0,     0,           136,
                              90,    u"Основные", kPoints, kFace, kCommonItems};

// A combo box's height covers its dropped list, not just the closed field. That is why 100 units
// fit on a page 60 high and may overlap the fields below.
constexpr DLGITEMTEMPLATE kFontItems[] = {
    {SS_LEFT, 0, 4, 6, 40, 10, IDC_STATIC, u"STATIC", u"Шрифт:"},
    {CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 46, 4, 86, 100, IdFontList, u"COMBOBOX", u""},
    {SS_LEFT, 0, 4, 24, 40, 10, IDC_STATIC, u"STATIC", u"Размер:"},
    {kEdit | ES_NUMBER, 0, 46, 22, 30, 12, IdEdit1, u"EDIT", u""},
    {SS_LEFT, 0, 4, 40, 40, 10, IDC_STATIC, u"STATIC", u"Табуляция:"},
    {kEdit | ES_NUMBER, 0, 46, 38, 30, 12, IdEdit2, u"EDIT", u""},
};
constexpr DLGTEMPLATE kFont{kPage, 0, 6, 0, 0, 136, 60, u"Шрифт", kPoints, kFace, kFontItems};

// The ids run down the left column and then down the right: IdExtFirst + 6 is 165, the ".html" box
// at 70, 18. Code that turns an id into an extension depends on this order, so a box moved on the
// page must keep its number.
constexpr DLGITEMTEMPLATE kAssociationItems[] = {
    {kCheck, 0, 4, 4, 60, 12, IdExtFirst + 0, u"BUTTON", u".txt"},
    {kCheck, 0, 4, 18, 60, 12, IdExtFirst + 1, u"BUTTON", u".ini"},
    {kCheck, 0, 4, 32, 60, 12, IdExtFirst + 2, u"BUTTON", u".c"},
    {kCheck, 0, 4, 46, 60, 12, IdExtFirst + 3, u"BUTTON", u".cpp"},
    {kCheck, 0, 4, 60, 60, 12, IdExtFirst + 4, u"BUTTON", u".h"},
    {kCheck, 0, 70, 4, 60, 12, IdExtFirst + 5, u"BUTTON", u".htm"},
    {kCheck, 0, 70, 18, 60, 12, IdExtFirst + 6, u"BUTTON", u".html"},
    {kCheck, 0, 70, 32, 60, 12, IdExtFirst + 7, u"BUTTON", u".php"},
    {kCheck, 0, 70, 46, 60, 12, IdExtFirst + 8, u"BUTTON", u".asm"},
    {kCheck, 0, 70, 60, 60, 12, IdExtFirst + 9, u"BUTTON", u".pas"},
};
constexpr DLGTEMPLATE kAssociations{
    kPage, 0, 10, 0, 0, 136, 76, u"Ассоциации", kPoints, kFace, kAssociationItems};

// Each label stands directly before the control it names. The script driver's Field command relies
// on that: it takes the first control after a label that is not a label, so "Отступ слева:" leads
// to IdEdit2.
constexpr DLGITEMTEMPLATE kOtherItems[] = {
    {SS_LEFT, 0, 4, 6, 86, 10, IDC_STATIC, u"STATIC", u"Количество недавних:"},
    {kEdit | ES_NUMBER, 0, 92, 4, 24, 12, IdEdit1, u"EDIT", u""},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 20, 86, 14, IdClearRecent, u"BUTTON", u"Очистить недавние"},
    {SS_LEFT, 0, 4, 42, 86, 10, IDC_STATIC, u"STATIC", u"Отступ слева:"},
    {kEdit | ES_NUMBER, 0, 92, 40, 24, 12, IdEdit2, u"EDIT", u""},
    {SS_LEFT, 0, 4, 58, 128, 10, IDC_STATIC, u"STATIC", u"Позиция курсора:"},
    {kRadio | WS_GROUP | WS_TABSTOP, 0, 8, 70, 124, 12, IdCaretReal, u"BUTTON",
     u"в реальной строке"},
    {kRadio, 0, 8, 84, 124, 12, IdCaretDisplay, u"BUTTON", u"в отображаемой строке"},
};
constexpr DLGTEMPLATE kOther{kPage,        0,       8,     0,          0, 136, 100,
                             u"Остальные", kPoints, kFace, kOtherItems};

// Colours are typed as RRGGBB, as the fields show them.
constexpr DLGITEMTEMPLATE kViewItems[] = {
    {SS_LEFT, 0, 4, 6, 86, 10, IDC_STATIC, u"STATIC", u"Текст:"},
    {kEdit, 0, 92, 4, 40, 12, IdColorFirst + 0, u"EDIT", u""},
    {SS_LEFT, 0, 4, 20, 86, 10, IDC_STATIC, u"STATIC", u"Фон:"},
    {kEdit, 0, 92, 18, 40, 12, IdColorFirst + 1, u"EDIT", u""},
    {SS_LEFT, 0, 4, 34, 86, 10, IDC_STATIC, u"STATIC", u"Выделение:"},
    {kEdit, 0, 92, 32, 40, 12, IdColorFirst + 2, u"EDIT", u""},
    {SS_LEFT, 0, 4, 48, 86, 10, IDC_STATIC, u"STATIC", u"Выделенный текст:"},
    {kEdit, 0, 92, 46, 40, 12, IdColorFirst + 3, u"EDIT", u""},
    {SS_LEFT, 0, 4, 62, 86, 10, IDC_STATIC, u"STATIC", u"Строка курсора:"},
    {kEdit, 0, 92, 60, 40, 12, IdColorFirst + 4, u"EDIT", u""},
    {SS_LEFT, 0, 4, 76, 86, 10, IDC_STATIC, u"STATIC", u"Ширина курсора:"},
    {kEdit | ES_NUMBER, 0, 92, 74, 24, 12, IdCaretWidth, u"EDIT", u""},
};
// The colour ids take 210 to 214 and IdCaretWidth is 215, so a sixth colour would collide with it.
// The colour fields go without ES_NUMBER because the digits A to F must be typable.
constexpr DLGTEMPLATE kView{kPage, 0, 12, 0, 0, 136, 90, u"Вид", kPoints, kFace, kViewItems};

// Labels share IDC_STATIC because no code needs to address them one by one. The last one spells
// out the format expected in the filters field above it.
constexpr DLGITEMTEMPLATE kFilesItems[] = {
    {SS_LEFT, 0, 4, 6, 60, 10, IDC_STATIC, u"STATIC", u"Открывать в:"},
    {CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 66, 4, 60, 60, IdOpenCoding, u"COMBOBOX", u""},
    {SS_LEFT, 0, 4, 24, 60, 10, IDC_STATIC, u"STATIC", u"Сохранять в:"},
    {CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 66, 22, 60, 60, IdSaveCoding, u"COMBOBOX", u""},
    {SS_LEFT, 0, 4, 42, 128, 10, IDC_STATIC, u"STATIC", u"Фильтры файлов:"},
    {kEdit, 0, 4, 54, 128, 12, IdFilters, u"EDIT", u""},
    {SS_LEFT, 0, 4, 70, 128, 10, IDC_STATIC, u"STATIC", u"пары название|шаблон через |"},
};
constexpr DLGTEMPLATE kFiles{kPage, 0, 7, 0, 0, 136, 84, u"Файлы", kPoints, kFace, kFilesItems};

// A template can be found by name only once it has a row here. The rows hold pointers, which stay
// valid because the templates are constants with static storage.
constexpr DialogResource kDialogs[] = {
    {DlgGotoLine, 0, &kGoto},
    {DlgAbout, 0, &kAbout},
    {DlgFind, 0, &kFind},
    {DlgReplace, 0, &kReplace},
    {DlgCommonPage, 0, &kCommon},
    {DlgFontPage, 0, &kFont},
    {DlgAssociationsPage, 0, &kAssociations},
    {DlgOtherPage, 0, &kOther},
    {DlgViewPage, 0, &kView},
    {DlgFilesPage, 0, &kFiles},
};

} // namespace

// The span views the static array. The table's constructor copies the rows, but the copied rows
// still point at the templates in this file.
std::span<const ce::DialogResource> FeatureDialogs() {
    return kDialogs;
}

} // namespace wf::res
