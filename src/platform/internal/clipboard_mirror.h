// How a display backend mirrors the desktop clipboard into the device clipboard and back.
// The device clipboard stays in-process; the backend only hears of changes and feeds text in.
//
//   device -> desktop: SetClipboardChangedHook is called at CloseClipboard after a session
//       that emptied the clipboard or set data; it gets the text now on the clipboard
//       (CF_UNICODETEXT, or CF_TEXT widened; empty when there is none).
//   desktop -> device: the backend calls PutClipboardTextFromDesktop when the desktop's
//       clipboard changes (or from its pull hook, which the device calls just before the
//       program looks at the clipboard: IsClipboardFormatAvailable, and the first
//       GetClipboardData of each OpenClipboard session). Putting text never calls the
//       changed hook, so the two directions cannot echo each other.
#pragma once

#include <functional>
#include <string>

namespace ce::detail {

void SetClipboardChangedHook(std::function<void(const std::u16string& text)> hook);
void SetClipboardPullHook(std::function<void()> hook);

// Replaces the device clipboard's contents with the text (owner: none). Text equal to what the
// clipboard already holds changes nothing. While the program has the clipboard open (outside
// the pull hook) the text waits until CloseClipboard, and is dropped if the program itself
// put data on the clipboard in that session.
void PutClipboardTextFromDesktop(const std::u16string& text);

} // namespace ce::detail
