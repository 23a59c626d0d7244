// Placeholders for the find and replace, go-to-line, About and settings dialogs.
#include "shell/dialogs.h"

namespace wf {

ce::HWND OpenFindDialog(bool) {
    return nullptr;
}
void ShowGoToLineDialog() {}
void ShowAboutDialog() {}
void ShowSettingsSheet() {}

} // namespace wf
