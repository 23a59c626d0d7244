// The window classes the platform itself provides, registered when the device starts.
#include "platform/internal/device_state.h"
#include "platform/internal/ui.h"

namespace ce::detail {
void RegisterSystemClasses() {
    RegisterDialogClass();
    RegisterStaticClass();
    RegisterButtonClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterProgressClass();
    RegisterMenuClass();
    StartShell();
}
} // namespace ce::detail
