// The frames that processes of one user exchange to find and reach each other's windows.
// A connection carries one request and its reply:
//   header: magic, kind, payload length (three native 32-bit words), then the payload.
//   Find       flags (1 = class given, 2 = title given), class units, title units, UTF-16 text
//   Found      the window (64 bits, 0 = none)
//   Foreground the window
//   CopyData   the window, dwData (64 bits), cbData (32 bits), then cbData bytes
//   Result     the window procedure's result (64 bits)
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <vector>

namespace ce::detail::wire {

inline constexpr std::uint32_t kMagic = 0x31494657; // "WFI1"
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::uint32_t kMaxPayload = 1u << 20; // larger frames are refused
inline constexpr std::uint32_t kMaxNameUnits = 1024;

enum Kind : std::uint32_t { kFind = 1, kFound = 2, kForeground = 3, kCopyData = 4, kResult = 5 };

using Bytes = std::vector<std::uint8_t>;

struct Header {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint32_t length;
};

Bytes Frame(Kind kind, const Bytes& payload);
// False when a name is too long to be sent.
bool FindPayload(LPCWSTR className, LPCWSTR windowName, Bytes* out);
Bytes WindowPayload(std::uint64_t window);
// False when the data is too large for one frame.
bool CopyDataPayload(std::uint64_t window, std::uint64_t dwData, const void* data,
                     std::uint32_t size, Bytes* out);
// Reads a header; false when it is not one of ours (magic, kind, length within the limit).
bool ParseHeader(const std::uint8_t* p, Header* h);

} // namespace ce::detail::wire
