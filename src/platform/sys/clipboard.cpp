// The in-process clipboard: data blocks by format, with the open/close rules of the real API
// that programs rely on, CF_TEXT <-> CF_UNICODETEXT synthesised through the ANSI code page,
// and the hooks through which a backend mirrors the desktop clipboard.
#include "platform/internal/clipboard_mirror.h"
#include "platform/internal/device_state.h"
#include "platform/internal/system.h"
#include "platform/kernel.h"

#include <cstring>
#include <map>
#include <optional>

namespace ce {
namespace {

// Stores one memory block per format and owns each block from the moment it is accepted until it
// is replaced or cleared. Programs work in sessions: OpenClipboard starts one, EmptyClipboard and
// SetClipboardData mark it as changed, and CloseClipboard then hands the text to the changed hook.
// Reads ask the pull hook for newer desktop text first, which comes back through
// PutClipboardTextFromDesktop. Desktop text that arrives during a session waits in
// pendingDesktopText until the close, unless a pull asked for it.
struct Entry {
    HANDLE data = nullptr;
    bool synthesized = false; // made by us from the other text format
};

struct Clipboard {
    std::map<UINT, Entry> formats;
    HWND owner = nullptr;
    // Kept apart from openedBy, because a null window may open the clipboard too.
    bool open = false;
    HWND openedBy = nullptr;
    // Set by emptying or setting data. It makes the close report the text and stops reads from
    // pulling over it.
    bool changedInSession = false;
    bool pulledInSession = false;
    // True while the pull hook runs; it blocks a nested pull and lets the hook's text in although
    // a session is open.
    bool inPull = false;
    std::optional<std::u16string> pendingDesktopText;
    std::function<void(const std::u16string&)> changedHook;
    std::function<void()> pullHook;
};

Clipboard& Clip() {
    static Clipboard clip;
    static bool registered = false;
    if (!registered) {
        registered = true;
        // Registered once, on first use, so that stopping the device clears the contents.
        detail::OnDeviceStop(&detail::ResetClipboardState);
    }
    return clip;
}

// Handles that GetClipboardData gave out earlier are dead after this.
void FreeAll(Clipboard& c) {
    for (auto& [format, e] : c.formats)
        LocalFree(e.data);
    c.formats.clear();
}

// Stops at the end of the block if there is no terminator and then returns the full capacity,
// which TextBlockIsSound takes as a failure. Three letters in 6 bytes give 3 of 3 units and are
// refused; with a zero after them in 8 bytes it is 3 of 4.
std::size_t WideLength(const void* block) {
    const std::size_t units = LocalSize(const_cast<void*>(block)) / sizeof(WCHAR);
    const auto* s = static_cast<const WCHAR*>(block);
    std::size_t n = 0;
    while (n < units && s[n] != 0)
        ++n;
    return n;
}

std::size_t NarrowLength(const void* block) {
    const std::size_t bytes = LocalSize(const_cast<void*>(block));
    const auto* s = static_cast<const char*>(block);
    std::size_t n = 0;
    while (n < bytes && s[n] != 0)
        ++n;
    return n;
}

// A text block must be terminated inside the block, or readers would run past its end.
bool TextBlockIsSound(UINT format, HANDLE data) {
    if (format == CF_UNICODETEXT) return WideLength(data) < LocalSize(data) / sizeof(WCHAR);
    if (format == CF_TEXT) return NarrowLength(data) < LocalSize(data);
    return true;
}

HANDLE MakeWideBlock(const std::u16string& text) {
    // One unit more than the text, for the terminator that readers rely on.
    auto* p = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (p == nullptr) return nullptr;
    std::memcpy(p, text.data(), text.size() * sizeof(WCHAR));
    p[text.size()] = 0;
    return p;
}

// Builds the missing text format from the other one; null when there is nothing to build from.
HANDLE Synthesize(Clipboard& c, UINT format) {
    if (format == CF_TEXT) {
        auto it = c.formats.find(CF_UNICODETEXT);
        if (it == c.formats.end()) return nullptr;
        const auto* src = static_cast<const WCHAR*>(it->second.data);
        // Counts the terminator, so the converted block ends with one as well: "abc" is converted
        // as 4 units.
        const int len = static_cast<int>(WideLength(src)) + 1;
        const int bytes = WideCharToMultiByte(CP_ACP, 0, src, len, nullptr, 0, nullptr, nullptr);
        auto* out = static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<std::size_t>(bytes)));
        if (out == nullptr) return nullptr;
        WideCharToMultiByte(CP_ACP, 0, src, len, out, bytes, nullptr, nullptr);
        // Stored like any other entry, so asking again returns the same handle and FreeAll
        // releases it. The flag lets SetClipboardData drop it once the source text changes.
        c.formats[CF_TEXT] = {out, true};
        return out;
    }
    if (format == CF_UNICODETEXT) {
        auto it = c.formats.find(CF_TEXT);
        if (it == c.formats.end()) return nullptr;
        const auto* src = static_cast<const char*>(it->second.data);
        const int len = static_cast<int>(NarrowLength(src)) + 1;
        const int units = MultiByteToWideChar(CP_ACP, 0, src, len, nullptr, 0);
        auto* out =
            static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, static_cast<std::size_t>(units) * 2));
        if (out == nullptr) return nullptr;
        MultiByteToWideChar(CP_ACP, 0, src, len, out, units);
        c.formats[CF_UNICODETEXT] = {out, true};
        return out;
    }
    return nullptr;
}

// Prefers the Unicode entry and otherwise builds it, which adds an entry to the map. Without text
// the result is an empty string.
std::u16string CurrentText(Clipboard& c) {
    auto it = c.formats.find(CF_UNICODETEXT);
    HANDLE h = it != c.formats.end() ? it->second.data : Synthesize(c, CF_UNICODETEXT);
    if (h == nullptr) return {};
    return std::u16string(static_cast<const WCHAR*>(h), WideLength(h));
}

void ApplyDesktopText(Clipboard& c, const std::u16string& text) {
    // Text the clipboard already holds changes nothing, so the owner, the other formats and
    // handles in use survive an echo from the desktop. The format check is needed because
    // CurrentText also returns an empty string when there is no text at all.
    if (c.formats.count(CF_UNICODETEXT) || c.formats.count(CF_TEXT))
        if (CurrentText(c) == text) return;
    // Allocated before the old contents are freed, so that a failure loses nothing.
    HANDLE block = MakeWideBlock(text);
    if (block == nullptr) return; // out of memory: the device keeps its old text
    FreeAll(c);
    c.formats[CF_UNICODETEXT] = {block, false};
    // The contents now come from outside, so no window of the program owns them.
    c.owner = nullptr;
}

void Pull(Clipboard& c) {
    if (!c.pullHook || c.inPull) return;
    c.inPull = true;
    c.pullHook();
    c.inPull = false;
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

} // namespace

BOOL OpenClipboard(HWND owner) {
    Clipboard& c = Clip();
    if (c.open) {
        // Opening again with the same window succeeds without starting a new session: the flags
        // stay, and a single close ends it.
        if (c.openedBy == owner) return TRUE;
        return Fail(ERROR_ACCESS_DENIED);
    }
    c.open = true;
    c.openedBy = owner;
    c.changedInSession = false;
    c.pulledInSession = false;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = Clip();
    if (!c.open) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
    // Closed before the hook runs, so desktop text put from inside the hook is applied at once
    // instead of being held back.
    c.open = false;
    c.openedBy = nullptr;
    if (c.changedInSession) {
        c.changedInSession = false;
        // The program's own change wins over desktop text that arrived during the session.
        c.pendingDesktopText.reset();
        if (c.changedHook) c.changedHook(CurrentText(c));
    } else if (c.pendingDesktopText) {
        // Taken out before it is applied, so the pending slot is already empty for the next text.
        std::u16string text = std::move(*c.pendingDesktopText);
        c.pendingDesktopText.reset();
        ApplyDesktopText(c, text);
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = Clip();
    if (!c.open) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
    FreeAll(c);
    // Ownership passes to the window that opened the clipboard, which may be null.
    c.owner = c.openedBy;
    c.changedInSession = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = Clip();
    if (!c.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // No delayed rendering: data must be a LocalAlloc'ed block, and text must be terminated.
    if (format == 0 || !detail::IsLocalBlock(data) || !TextBlockIsSound(format, data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = c.formats.find(format);
    if (it != c.formats.end()) LocalFree(it->second.data);
    c.formats[format] = {data, false};
    // Setting one text format makes a synthesised copy of the other stale.
    const UINT other = format == CF_TEXT ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
    if (other != 0) {
        auto o = c.formats.find(other);
        // Only a derived copy is dropped. If the program set both text formats itself, both stay.
        if (o != c.formats.end() && o->second.synthesized) {
            LocalFree(o->second.data);
            c.formats.erase(o);
        }
    }
    c.changedInSession = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = Clip();
    if (!c.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // Pulls at most once per session, since a second pull could free a handle already returned,
    // and not after a change, since desktop text would replace what the program just wrote.
    if (!c.pulledInSession && !c.changedInSession) {
        c.pulledInSession = true;
        Pull(c);
    }
    auto it = c.formats.find(format);
    if (it != c.formats.end()) return it->second.data;
    // Reached only when the format itself is not stored; for anything but the two text formats it
    // gives null.
    HANDLE h = Synthesize(c, format);
    if (h == nullptr) SetLastError(ERROR_FILE_NOT_FOUND);
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard& c = Clip();
    // Inside a session the contents must not change because of a mere query, so this pulls only
    // while closed.
    if (!c.open) Pull(c);
    if (c.formats.count(format)) return TRUE;
    // Either text format counts as available if the other is stored; the conversion itself waits
    // for GetClipboardData.
    if (format == CF_TEXT) return c.formats.count(CF_UNICODETEXT) ? TRUE : FALSE;
    if (format == CF_UNICODETEXT) return c.formats.count(CF_TEXT) ? TRUE : FALSE;
    return FALSE;
}

HWND GetClipboardOwner() {
    return Clip().owner;
}

namespace detail {

// Replaces the previous hook; an empty function turns the reporting off.
void SetClipboardChangedHook(std::function<void(const std::u16string&)> hook) {
    Clip().changedHook = std::move(hook);
}

void SetClipboardPullHook(std::function<void()> hook) {
    Clip().pullHook = std::move(hook);
}

void PutClipboardTextFromDesktop(const std::u16string& text) {
    Clipboard& c = Clip();
    // Replacing the contents now would free blocks that the program may be reading. Only the
    // latest waiting text is kept.
    if (c.open && !c.inPull) {
        c.pendingDesktopText = text;
        return;
    }
    ApplyDesktopText(c, text);
}

// Clears contents and session state but keeps both hooks, so the link to the desktop outlives a
// device stop.
void ResetClipboardState() {
    Clipboard& c = Clip();
    FreeAll(c);
    c.owner = nullptr;
    c.open = false;
    c.openedBy = nullptr;
    c.changedInSession = false;
    c.pulledInSession = false;
    c.pendingDesktopText.reset();
}

} // namespace detail

} // namespace ce
