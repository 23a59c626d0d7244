// Smart input: punctuation corrected while typing. After a sentence end the next character
// becomes a capital; after punctuation a space is typed; repeated marks are pulled together.
// Corrections are typed through the editor's own WM_CHAR handling, so each is an undo step.
#pragma once

#include "records/editor_state.h"

#include <cstdint>

namespace wf {

// Document.smartInput bits.
inline constexpr std::uint8_t SmartInputOn = 0x01;
inline constexpr std::uint8_t SmartInputBusy = 0x02;       // typing its own characters
inline constexpr std::uint8_t SmartCapitalPending = 0x04;  // the next character goes upper case
inline constexpr std::uint8_t SmartTextPending = 0x08;     // smartText is to be typed
inline constexpr std::uint8_t SmartEraseTwoPending = 0x20; // two Backspaces come first

// After a typed character is in the text and the caret has passed it: decides what to add.
void SmartInputAfterChar(Document* d, const TextPosition* c);
// Types what is pending and, when ch is given and is not Enter, makes it the pending capital.
void SmartInputFlush(Document* d, const TextPosition* c, WCHAR* ch);
// A caret move forgets a pending capital, except the moves that follow Enter.
void CancelPendingCapital(Document* d);

} // namespace wf
