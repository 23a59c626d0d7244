// The program's resource table: menus, menu bars, accelerators, strings, the icon and the
// dialog templates, joined from the sets that each part of the program keeps in its own file.
#pragma once

#include "platform/resources.h"

#include <span>

namespace wf::res {

// The whole table; built once, lives for the process.
const ce::ResourceTable& ProgramResources();
// Hands the table to the platform (SetResourceTable); call after the device has started.
void InstallProgramResources();

// ---- the sets the table is joined from ----
// The shell's own dialogs (message boxes); core_dialogs.cpp.
std::span<const ce::DialogResource> CoreDialogs();
// Dialogs of go-to-line, About, find and replace, the settings sheet: feature_dialogs.cpp.
std::span<const ce::DialogResource> FeatureDialogs();
// Menus, menu bars, accelerators, strings; core_menus.cpp.
std::span<const ce::MenuResource> CoreMenus();
std::span<const ce::MenuBarResource> CoreMenuBars();
std::span<const ce::AcceleratorResource> CoreAccelerators();
std::span<const ce::StringResource> CoreStrings();
// icon.cpp.
std::span<const ce::IconResource> CoreIcons();

} // namespace wf::res
