// Helpers for the tests of menus, dialogs and controls: finding windows by class, driving
// modal loops step by step, and a dialog procedure that records what it is told.
#pragma once

#include "support/device_fixture.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace wf::test {

inline std::u16string ClassOf(HWND h) {
    WCHAR buf[64] = {};
    GetClassNameW(h, buf, 64);
    return buf;
}

inline std::u16string TextOf(HWND h) {
    WCHAR buf[512] = {};
    GetWindowTextW(h, buf, 512);
    return buf;
}

// The n-th child (in creation order) of the class, or null.
inline HWND ChildOfClass(HWND parent, const std::u16string& cls, int n = 0) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (ClassOf(c) == cls && n-- == 0) return c;
    return nullptr;
}

// The child whose text is the given one, searched in nested children too.
inline HWND ChildWithText(HWND parent, const std::u16string& text) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (TextOf(c) == text) return c;
        if (HWND d = ChildWithText(c, text)) return d;
    }
    return nullptr;
}

inline RECT ScreenRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

inline POINT Center(HWND h) {
    const RECT r = ScreenRect(h);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void TapAt(POINT p) {
    device::StylusDown(p.x, p.y);
    device::StylusUp(p.x, p.y);
}

// Runs steps one at a time whenever a modal loop waits for input: each step looks at the
// screen and queues input. When the steps are used up the hook fails the test and posts
// Escape, so that a loop that does not end cannot hang.
class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps) : steps_(steps.begin(), steps.end()) {
        device::SetIdleHook([this](int) {
            if (steps_.empty()) {
                ADD_FAILURE() << "a modal loop is still waiting after the last step";
                if (++overruns_ > 20) return false;
                device::Key(VK_ESCAPE);
                return true;
            }
            auto step = steps_.front();
            steps_.pop_front();
            step();
            return true;
        });
    }
    ~Script() { device::SetIdleHook(nullptr); }
    std::size_t Left() const { return steps_.size(); }

private:
    std::deque<std::function<void()>> steps_;
    int overruns_ = 0;
};

} // namespace wf::test
