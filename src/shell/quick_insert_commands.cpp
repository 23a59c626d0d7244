// Placeholder for quick insert: qinsert.txt is taken as missing.
#include "shell/quick_insert_commands.h"

namespace wf {

int BuildQuickInsertMenu(ce::HMENU, const ce::WCHAR*, ce::UINT, int*) {
    return -37;
}
void InsertQuickText(ce::UINT) {}
void FreeQuickInsertItems() {}

} // namespace wf
