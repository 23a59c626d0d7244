// Message sequences: the matcher and readable reports.
#include "support/message_sequence.h"

#include <cstdio>
#include <sstream>

namespace wf::test {
using namespace ce;

// Compares recorded window messages with an expected list and explains the first difference in
// words. MatchSequence first drops the messages that the chosen scope ignores, then walks both
// lists side by side, skipping optional entries that do not fit. The message names and
// descriptions serve only the report and have no influence on the match.
std::string MessageName(UINT msg) {
    static const struct {
        UINT msg;
        const char* name;
    } names[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_SETTINGCHANGE, "WM_SETTINGCHANGE"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_GETFONT, "WM_GETFONT"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NOTIFY, "WM_NOTIFY"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_COPYDATA, "WM_COPYDATA"},
        {WM_USER, "WM_USER"},
    };
    for (const auto& n : names)
        if (n.msg == msg) return n.name;
    char buf[32];
    // WM_USER itself is in the table, so the range starts just above it. WM_USER + 5 gives
    // "WM_USER+5", while WM_USER + 0x1000 is already outside and gives "0x1400".
    if (msg > WM_USER && msg < WM_USER + 0x1000)
        std::snprintf(buf, sizeof buf, "WM_USER+%u", msg - WM_USER);
    else
        std::snprintf(buf, sizeof buf, "0x%04X", msg);
    return buf;
}

namespace {

bool Matches(const Msg& e, const device::SpiedMessage& m) {
    if (e.msg != m.msg || (e.hwnd && e.hwnd != m.hwnd)) return false;
    // Each flag adds one condition. Without WParam or LParam the entry's value is not compared,
    // even if one was given, and an entry with both Sent and Dispatched can match nothing.
    if ((e.flags & seq::Sent) && m.dispatched) return false;
    if ((e.flags & seq::Dispatched) && !m.dispatched) return false;
    if ((e.flags & seq::WParam) && e.wParam != m.wParam) return false;
    if ((e.flags & seq::LParam) && e.lParam != m.lParam) return false;
    return true;
}

// Whether the sequence must account for a recorded message.
bool Counts(const std::vector<Msg>& expected, const device::SpiedMessage& m, Among among) {
    for (const Msg& e : expected) {
        const bool window = !e.hwnd || e.hwnd == m.hwnd;
        // With a single entry WM_SIZE for window A, a WM_MOVE to A counts only under
        // AllOfTheseWindows, and a WM_SIZE to window B counts under neither.
        if (among == Among::AllOfTheseWindows ? window : window && e.msg == m.msg) return true;
    }
    return false;
}

// Prints only what the entry demands, so the report does not show values that played no part in
// the match.
std::string Describe(const Msg& e) {
    std::ostringstream s;
    s << MessageName(e.msg);
    if (e.hwnd) s << " to " << e.hwnd;
    if (e.flags & seq::WParam) s << " wParam " << e.wParam;
    if (e.flags & seq::LParam) s << " lParam " << e.lParam;
    if (e.flags & seq::Sent) s << " (sent)";
    if (e.flags & seq::Dispatched) s << " (dispatched)";
    if (e.flags & seq::Optional) s << " [optional]";
    return s.str();
}

std::string Describe(const device::SpiedMessage& m) {
    std::ostringstream s;
    s << MessageName(m.msg) << " to " << m.hwnd << " wParam " << m.wParam << " lParam " << m.lParam
      << (m.dispatched ? " (dispatched)" : " (sent)");
    return s.str();
}

} // namespace

::testing::AssertionResult MatchSequence(const std::vector<Msg>& expected,
                                         const std::vector<device::SpiedMessage>& actual,
                                         Among among) {
    // The message numbers in the report are positions in this filtered list, counted from 0, not
    // in the full recording.
    std::vector<device::SpiedMessage> seen;
    for (const device::SpiedMessage& m : actual)
        if (Counts(expected, m, among)) seen.push_back(m);
    std::size_t i = 0, j = 0;
    std::string problem;
    // i walks the expected entries and j the seen messages. An entry that matches is consumed at
    // once, optional or not, and the walk never goes back. The first problem ends it.
    while (problem.empty() && j < seen.size()) {
        if (i < expected.size() && Matches(expected[i], seen[j])) {
            ++i;
            ++j;
        } else if (i < expected.size() && (expected[i].flags & seq::Optional)) {
            // Only i moves on, so the same message is tried against the next entry. For CREATE,
            // optional SHOWWINDOW, SIZE against CREATE, SIZE, the pair (i, j) goes (0,0), (1,1),
            // (2,1), (3,2).
            ++i;
        } else if (i < expected.size()) {
            problem = "message " + std::to_string(j) + " is " + Describe(seen[j]) + ", expected " +
                      Describe(expected[i]);
        } else {
            // Every expected entry is used up, yet a message that counts is left over.
            problem = "message " + std::to_string(j) + " is " + Describe(seen[j]) +
                      ", after the end of the sequence";
        }
    }
    // The messages have run out: what remains of the expected list may only be optional. The first
    // required entry left is reported, as setting problem stops the loop.
    for (; problem.empty() && i < expected.size(); ++i)
        if (!(expected[i].flags & seq::Optional))
            problem = "missing " + Describe(expected[i]) + " at the end";
    if (problem.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << problem << "\nexpected:";
    for (const Msg& e : expected)
        r << "\n  " << Describe(e);
    // Lists only the messages that counted; ignored ones do not appear here.
    r << "\nseen:";
    for (const device::SpiedMessage& m : seen)
        r << "\n  " << Describe(m);
    return r;
}

} // namespace wf::test
