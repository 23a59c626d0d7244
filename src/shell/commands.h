// The menu bar, its drop-down menus and the routing of WM_COMMAND: every command number of the
// main window and what it sends to the editor.
#pragma once

#include "platform/types.h"

namespace wf {

// Creates the menu bar (template 141) and appends the edit items to "Правка". False on failure
// (the system's error text has been shown when the bar itself could not be made).
bool CreateMenuBar(ce::HWND mainWindow);
// The drop-down menu of a menu-bar button (142 "Файл", 143 "Меню"); null after an error box.
ce::HMENU MenuBarSubmenu(ce::HWND window, ce::UINT button);
// XORs length units with the caption key in place and terminates them.
ce::WCHAR* UnscrambleCaption(ce::WCHAR* units, int length);
// Opens a pop-up menu at a PlacementCode; the choice arrives as WM_COMMAND.
void ShowPopupAt(ce::HMENU menu, int placementCode);
// The point a PlacementCode names, in screen coordinates.
ce::POINT PlacementPoint(int placementCode);
// Enables the "Правка" items after the current document (acts only on that submenu).
void UpdateEditMenu(ce::HMENU menu);
// Checks "Перенос слов" and "Автокоррекция" after the current document.
void UpdateDocumentChecks();
// Checks or unchecks a command in the "Меню" drop-down (nested submenus included).
void CheckMenuCommand(ce::UINT command, bool checked);
// WM_COMMAND of the main window.
void OnCommand(ce::HWND hwnd, ce::WPARAM wParam);

} // namespace wf
