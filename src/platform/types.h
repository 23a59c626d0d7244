// Basic types of the device API: integers, handles, geometry and the message record.
// Everything lives in namespace ce so that it never meets the host's own headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ce {

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using BYTE = std::uint8_t;
using LPBYTE = BYTE*;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LPDWORD = DWORD*;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = int;
using LPBOOL = BOOL*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using COLORREF = DWORD;
using ATOM = WORD;
using HRESULT = std::int32_t;
using LPVOID = void*;
using LPCVOID = const void*;
using LCID = DWORD;
using REGSAM = DWORD;
using ACCESS_MASK = DWORD;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are distinct opaque pointer types. GDI objects share a base so that any of them
// converts to HGDIOBJ, as SelectObject and DeleteObject expect.
struct HWND__;
// Because the derived types are complete, an HFONT or HPEN converts to HGDIOBJ implicitly. The way
// back needs a static_cast. The other handles are only declared, so they cannot be mixed with one
// another or dereferenced.
struct HGDIOBJ__ {};
struct HDC__;
struct HFONT__ : HGDIOBJ__ {};
struct HPEN__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
struct HMENU__;
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HACCEL__;
struct HKEY__;
struct HRSRC__;

using HWND = HWND__*;
using HGDIOBJ = HGDIOBJ__*;
using HDC = HDC__*;
using HFONT = HFONT__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HMENU = HMENU__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HACCEL = HACCEL__*;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
using HLOCAL = void*;
using HANDLE = void*;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// A signed LPARAM passed here converts modulo the pointer width, so the low 16 bits stay intact
// even for negative values.
constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(std::uintptr_t v) {
    return static_cast<BYTE>(v & 0xFF);
}
// Takes bits 8 to 15, not the top byte of a wider value: HIBYTE(0x12345678) is 0x56.
constexpr BYTE HIBYTE(std::uintptr_t v) {
    return static_cast<BYTE>((v >> 8) & 0xFF);
}
// Both halves are widened to DWORD before the shift, because a WORD would promote to int and a
// high half of 0x8000 or more would reach the sign bit. MAKELONG(0x5678, 0x1234) gives 0x12345678.
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// The cast to DWORD stops sign extension where WPARAM has 64 bits: a high half of 0x8000 gives
// 0x80000000 with zeros above it.
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<DWORD>(MAKELONG(lo, hi));
}
// Here the sign does extend: MAKELPARAM(0, 0xFFFF) is -65536. HIWORD and LOWORD mask their
// results, so both halves still come back unchanged.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}
// The cast to SHORT restores the sign. With the capture held, the stylus can be left of or above
// the window: a low word of 0xFFF6 must read as -10, not 65526.
constexpr int GET_X_LPARAM(LPARAM lp) {
    return static_cast<SHORT>(LOWORD(lp));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<SHORT>(HIWORD(lp));
}

// Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x332211.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Resource names are either strings or small integers smuggled in a pointer.
inline LPCWSTR MAKEINTRESOURCEW(std::uintptr_t id) {
    // The id is cut to 16 bits, which is what lets IS_INTRESOURCE recognise it. The result is a
    // number in pointer form and must not be dereferenced.
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR p) {
    // Values below 0x10000 count as integers, and so does a null pointer.
    return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}

} // namespace ce
