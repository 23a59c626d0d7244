// The menu bar and its drop-down menus, the documents pop-up, the settings sheet's menu bar,
// the accelerator table "MainAccel" and the string table.
#include "resources/ids.h"
#include "resources/resources.h"

#include "platform/win.h"

namespace wf::res {
namespace {

using namespace ce;

// The menu tree is flattened in depth-first order: an MF_POPUP entry is followed directly by its
// children, and MF_END marks the last item of a level. On a popup, MF_END refers to the level the
// popup itself sits in, not to its children. So "<Пусто>" ends only its own submenu, "Выход" ends
// the first drop-down, and the final item ends the second, which already carries MF_END for the
// top level. Moving or appending a last item means moving MF_END with it, or the nesting shifts.
// BOM starts checked to agree with EditorState.saveBom, which starts as 1.
constexpr MenuTemplateItem kMainMenu[] = {
    {MF_POPUP, 0, u"Файл"},
    {MF_STRING, CmdNew, u"Новый"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, CmdOpen, u"Открыть..."},
    {MF_STRING, CmdReopen, u"Переоткрыть"},
    {MF_POPUP, 0, u"Недавние"},
    {MF_STRING | MF_END, CmdRecentEmpty, u"<Пусто>"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, CmdSave, u"Сохранить"},
    {MF_STRING, CmdSaveAs, u"Сохранить как..."},
    {MF_STRING, CmdClose, u"Закрыть"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, u"Правка"},
    {MF_STRING | MF_END, CmdCut, u"Вырезать"}, // the other edit items are added at start-up
    {MF_STRING, CmdQuickInsert, u"Вставка..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, CmdExit, u"Выход"},

    {MF_POPUP | MF_END, 0, u"Меню"},
    {MF_POPUP, 0, u"Документы"},
    {MF_STRING, CmdCloseAll, u"Закрыть всё"},
    {MF_STRING, CmdSaveAll, u"Сохранить всё"},
    {MF_SEPARATOR | MF_END, 0, nullptr}, // the document list follows at run time
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, CmdWordWrap, u"Перенос слов"},
    {MF_STRING, CmdSmartInput, u"Автокоррекция"},
    {MF_POPUP, 0, u"Перейти"},
    {MF_STRING, CmdGoToLine, u"К строке..."},
    {MF_STRING, CmdGoToStart, u"В начало"},
    {MF_STRING | MF_END, CmdGoToEnd, u"В конец"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, CmdSettings, u"Настройки..."},
    {MF_POPUP, 0, u"Открывать в..."},
    {MF_STRING, 150, u"Auto"},
    {MF_STRING, 151, u"Ansi"},
    {MF_STRING, 152, u"Utf8"},
    {MF_STRING | MF_END, 153, u"Unicode"},
    {MF_POPUP, 0, u"Сохранять в..."},
    {MF_STRING | MF_CHECKED, CmdBom, u"BOM"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 154, u"Default"},
    {MF_STRING, 155, u"Ansi"},
    {MF_STRING, 156, u"Utf8"},
    {MF_STRING | MF_END, 157, u"Unicode"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, CmdAbout, u"О программе"},
};

// One top-level popup wraps the items. They repeat the start of the main menu's submenu of the
// same title, so a change to either belongs in both.
constexpr MenuTemplateItem kDocumentsMenu[] = {
    {MF_POPUP | MF_END, 0, u"Документы"},
    {MF_STRING, CmdCloseAll, u"Закрыть всё"},
    {MF_STRING, CmdSaveAll, u"Сохранить всё"},
    {MF_SEPARATOR | MF_END, 0, nullptr},
};

constexpr MenuResource kMenus[] = {
    {nullptr, MenuMain, kMainMenu},
    {nullptr, MenuDocuments, kDocumentsMenu},
};

constexpr BYTE kDropDown = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
// The last field is the position of a top-level popup in kMainMenu, counted from 0: 0 opens
// "Файл", 1 opens "Меню". Reordering those popups means renumbering here.
constexpr MenuBarButton kMainBar[] = {
    {I_IMAGENONE, BtnFile, TBSTATE_ENABLED, kDropDown, StrFile, 0},
    {I_IMAGENONE, BtnMenu, TBSTATE_ENABLED, kDropDown, StrMenu, 1},
};
constexpr BYTE kButton = TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE;
// NOMENU makes these plain command buttons, which is why the sheet's entry in kMenuBars can give 0
// as its menu.
constexpr MenuBarButton kSheetBar[] = {
    {I_IMAGENONE, IDOK, TBSTATE_ENABLED, kButton, StrApply, NOMENU},
    {I_IMAGENONE, IDCANCEL, TBSTATE_ENABLED, kButton, StrCancel, NOMENU},
};
constexpr MenuBarResource kMenuBars[] = {
    {MenuBarMain, MenuMain, kMainBar},
    {MenuBarSheet, 0, kSheetBar},
};

constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
// With FVIRTKEY the letters and digits are virtual-key codes, which equal the uppercase ASCII
// characters, so they must stay uppercase. Ctrl+X, C, V and A are absent because the editor
// handles them itself.
constexpr ACCEL kMainAccel[] = {
    {kCtrl, 'N', CmdNew},
    {kCtrl, 'Q', CmdClose},
    {kCtrl, 'O', CmdOpen},
    {kCtrl, 'S', CmdSave},
    {kCtrl, 'F', CmdFind},
    {kCtrl, 'H', CmdReplace},
    {kCtrl, 'P', CmdDocumentsPopup},
    {kCtrl, 'I', CmdQuickInsert},
    {kCtrl, 'B', CmdFullScreen},
    {kCtrl, '1', CmdGoToStart},
    {kCtrl, '2', CmdGoToEnd},
    {kCtrl, 'G', CmdGoToLine},
    {kCtrl, VK_TAB, CmdNextDocument},
    {kCtrl, 'T', CmdNothing},
};
constexpr AcceleratorResource kAccelerators[] = {{AcceleratorsMain, 0, kMainAccel}};

// The bar buttons name their captions by these ids, so a new button needs an entry here too.
constexpr StringResource kStrings[] = {
    {StrFile, u"Файл"},
    {StrMenu, u"Меню"},
    {StrApply, u"Применить"},
    {StrCancel, u"Отмена"},
};

} // namespace

// The span views a constant array of static storage, so it stays valid for the whole run and its
// length follows the table; the three functions below work alike.
std::span<const ce::MenuResource> CoreMenus() {
    return kMenus;
}
std::span<const ce::MenuBarResource> CoreMenuBars() {
    return kMenuBars;
}
std::span<const ce::AcceleratorResource> CoreAccelerators() {
    return kAccelerators;
}
std::span<const ce::StringResource> CoreStrings() {
    return kStrings;
}

} // namespace wf::res
