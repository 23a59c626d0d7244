// What the system services share with the rest of the platform: resets for device Stop,
// the check that a pointer is a LocalAlloc block, and UTF-8 <-> UTF-16 helpers for host paths.
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>

namespace ce::detail {

// Device Stop calls these so that the next Start begins afresh: the registry is dropped and
// read again from the new profile's program directory on first use; the clipboard is emptied
// (the backend's mirror hooks stay registered).
void ResetRegistryState();
void ResetClipboardState();
// Both of the above, and the last-error value.
void ResetSystemState();

// The device's program directory as a host path: the profile's, or the running executable's.
std::string ProgramDir();

// True when p is a live block of LocalAlloc / LocalReAlloc.
bool IsLocalBlock(const void* p);

// Unicode simple case folding of one unit (a table lookup): the case-insensitive comparisons
// of the runtime and the registry's key names use it.
char16_t FoldCase(char16_t c);

// UTF-16 -> UTF-8 for the host: false when the text holds an unpaired surrogate, which no
// host file name can carry.
bool Utf16ToUtf8Strict(std::u16string_view in, std::string& out);
// UTF-8 -> UTF-16, invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view in);

} // namespace ce::detail
