// Numbers shared by the program's resources and the code that uses them: commands, strings,
// menus, menu bars and dialog controls.
#pragma once

namespace wf::res {

// ---- menus, menu bars, strings, accelerators, icon ----
inline constexpr unsigned MenuMain = 141;      // the two drop-downs of the menu bar
inline constexpr unsigned MenuDocuments = 200; // the documents pop-up (Ctrl+P)
inline constexpr unsigned MenuBarMain = 141;   // "Файл" / "Меню"
inline constexpr unsigned MenuBarSheet = 250; // "Применить" / "Отмена" of the settings sheet
inline constexpr unsigned StrFile = 144;
inline constexpr unsigned StrMenu = 145;
inline constexpr unsigned StrApply = 251;
inline constexpr unsigned StrCancel = 252;
inline constexpr char16_t AcceleratorsMain[] = u"MainAccel";
inline constexpr char16_t IconMain[] = u"icon0";

// ---- menu-bar buttons ----
inline constexpr unsigned BtnFile = 142;
inline constexpr unsigned BtnMenu = 143;

// ---- commands ----
inline constexpr unsigned CmdOkButton = 1; // the title bar's "ok"
inline constexpr unsigned CmdNothing = 90; // Ctrl+T: consumed, does nothing
inline constexpr unsigned CmdNew = 101;
inline constexpr unsigned CmdOpen = 102;
inline constexpr unsigned CmdReopen = 103;
inline constexpr unsigned CmdSave = 104;
inline constexpr unsigned CmdSaveAs = 105;
inline constexpr unsigned CmdClose = 106;
inline constexpr unsigned CmdExit = 107;
inline constexpr unsigned CmdWordWrap = 109;
inline constexpr unsigned CmdSettings = 110;
inline constexpr unsigned CmdCut = 111;
inline constexpr unsigned CmdCopy = 112;
inline constexpr unsigned CmdPaste = 113;
inline constexpr unsigned CmdDelete = 114;
inline constexpr unsigned CmdSelectAll = 115;
inline constexpr unsigned CmdFind = 116;
inline constexpr unsigned CmdReplace = 117;
inline constexpr unsigned CmdUndo = 118;
inline constexpr unsigned CmdRedo = 119;
inline constexpr unsigned CmdAbout = 120;
inline constexpr unsigned CmdOpenAuto = 150; // 150..153 "Открывать в..."
inline constexpr unsigned CmdOpenUnicode = 153;
inline constexpr unsigned CmdSaveDefault = 154; // 154..157 "Сохранять в..."
inline constexpr unsigned CmdSaveUnicode = 157;
inline constexpr unsigned CmdBom = 185;
inline constexpr unsigned CmdSmartInput = 186;
inline constexpr unsigned CmdFullScreen = 195;
inline constexpr unsigned CmdGoToLine = 196;
inline constexpr unsigned CmdGoToStart = 197;
inline constexpr unsigned CmdGoToEnd = 198;
inline constexpr unsigned CmdNextDocument = 199;
inline constexpr unsigned CmdDocumentsPopup = 200;
inline constexpr unsigned CmdQuickInsert = 201;
inline constexpr unsigned CmdCloseAll = 298;
inline constexpr unsigned CmdSaveAll = 299;
inline constexpr unsigned CmdDocumentFirst = 300; // 300..309: select document n - 300
inline constexpr unsigned CmdDocumentLast = 309;
inline constexpr unsigned CmdRecentFirst = 350;      // 350..350 + RecentNumber - 1
inline constexpr unsigned CmdQuickInsertFirst = 400; // 400..the last quick-insert command
inline constexpr unsigned CmdRecentEmpty = 65535;    // "<Пусто>" in the recent submenu

// Positions in the menus that the shell keeps handles of.
inline constexpr int PosRecent = 4;    // in "Файл"
inline constexpr int PosEdit = 10;     // in "Файл"
inline constexpr int PosDocuments = 0; // in "Меню"

// ---- message boxes ----
inline constexpr char16_t DlgMessageOk[] = u"MessageOK";
inline constexpr char16_t DlgMessageYesNoCancel[] = u"MessageYESNOCANCEL";
inline constexpr int IdMessageText = 181;

} // namespace wf::res
