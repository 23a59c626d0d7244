// Counters and triggers behind platform/faults.h.
#include "platform/faults.h"

namespace ce::faults {
namespace {
struct State {
    long calls = 0;
    long failAt = 0; // call number that fails (0 = none)
    bool sticky = false;
};
State g_points[static_cast<int>(Point::Count)];
} // namespace

// Counts from now: after 5 calls, n = 2 makes the 7th call fail, once. An n of 0 or less disarms
// the point.
void FailNth(Point p, long n) {
    State& s = g_points[static_cast<int>(p)];
    s.failAt = n > 0 ? s.calls + n : 0;
    s.sticky = false;
}

void FailFrom(Point p, long n) {
    State& s = g_points[static_cast<int>(p)];
    s.failAt = n > 0 ? s.calls + n : 0;
    s.sticky = n > 0;
}

void Reset() {
    for (State& s : g_points)
        s = State{};
}

long Calls(Point p) {
    return g_points[static_cast<int>(p)].calls;
}

// Counts the call even when nothing is armed, since FailNth and FailFrom build on that count.
// Sticky points keep failing from failAt on.
bool Hit(Point p) {
    State& s = g_points[static_cast<int>(p)];
    ++s.calls;
    if (s.failAt == 0) return false;
    return s.sticky ? s.calls >= s.failAt : s.calls == s.failAt;
}

} // namespace ce::faults
