// ErrorCodes as the user sees them: their texts, the OK and Yes/No/Cancel message boxes that
// size themselves to their text, and the box for system errors.
#pragma once

#include "platform/types.h"
#include "records/edm.h"

namespace wf {

inline constexpr int MessageKindOk = 0;
inline constexpr int MessageKindYesNoCancel = 3;

// The text shown for a code, or null for codes that show nothing.
const ce::WCHAR* ErrorCodeText(int code);
// Shows the code's text under "Ошибка" ("Предупреждение" for ErrSaveSettings) in the OK box; the
// box's result, or 0 when the code shows nothing.
ce::INT_PTR ShowErrorCode(ce::HWND owner, int code);
// The platform's text for a system error in a MessageBoxW captioned "Error"; returns error.
ce::DWORD ShowSystemError(ce::DWORD error);
// Kind 0: the OK box (IDOK); kind 3: the Yes/No/Cancel box (IDYES, IDNO or IDCANCEL); other
// kinds show nothing and return 0. A missing caption leaves "Ошибка".
ce::INT_PTR ShowMessage(ce::HWND owner, const ce::WCHAR* text, const ce::WCHAR* caption, int kind);

} // namespace wf
