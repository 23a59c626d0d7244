// The shell's message boxes: an OK box and a Yes/No/Cancel box that size themselves to their
// text at run time. No font in the templates, so the system font applies.
#include "resources/ids.h"
#include "resources/resources.h"

#include "platform/win.h"

namespace wf::res {
namespace {

using namespace ce;

constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;

constexpr DLGITEMTEMPLATE kOkItems[] = {
    {SS_CENTER, 0, 4, 4, 126, 14, IdMessageText, u"STATIC", u""},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 52, 26, 26, 12, IDOK, u"BUTTON", u"ОК"},
};
constexpr DLGTEMPLATE kOk{kBoxStyle, 0, 2, 4, 16, 130, 44, u"Ошибка", 0, nullptr, kOkItems};

constexpr DLGITEMTEMPLATE kYesNoCancelItems[] = {
    {SS_CENTER, 0, 4, 4, 126, 14, IdMessageText, u"STATIC", u""},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 18, 26, 26, 12, IDYES, u"BUTTON", u"Да"},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 48, 26, 26, 12, IDNO, u"BUTTON", u"Нет"},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 78, 26, 32, 12, IDCANCEL, u"BUTTON", u"Отмена"},
};
constexpr DLGTEMPLATE kYesNoCancel{kBoxStyle,        0, 4, 4, 16, 130, 44, u"Ошибка", 0, nullptr,
                                   kYesNoCancelItems};

constexpr DialogResource kDialogs[] = {
    {DlgMessageOk, 0, &kOk},
    {DlgMessageYesNoCancel, 0, &kYesNoCancel},
};

} // namespace

std::span<const ce::DialogResource> CoreDialogs() {
    return kDialogs;
}

} // namespace wf::res
