// The main window's side of quick insert: the program's snippets, built once into the pop-up
// menu at start, inserted by their commands, freed at exit.
#include "shell/quick_insert_commands.h"

#include "shell/quick_insert.h"
#include "shell/shell.h"

namespace wf {
namespace {

QuickInsert snippets{};

} // namespace

int BuildQuickInsertMenu(ce::HMENU popup, const ce::WCHAR* path, ce::UINT firstCommand,
                         int* lastCommand) {
    ce::UINT last = firstCommand - 1;
    const int r = LoadQuickInsert(&snippets, popup, path, firstCommand, &last);
    if (lastCommand) *lastCommand = r == 0 ? static_cast<int>(last) : -1;
    return r;
}

void InsertQuickText(ce::UINT command) {
    RunQuickInsert(&snippets, mainState.editor, command);
}

void FreeQuickInsertItems() {
    FreeQuickInsert(&snippets);
}

} // namespace wf
