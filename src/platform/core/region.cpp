// Regions as lists of disjoint rectangles: enough for update regions and clipping.
#include "platform/internal/surface.h"

#include <algorithm>

namespace ce::detail {
namespace {
bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Appends the parts of a that lie outside b (at most four bands).
void Difference(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    if (!Overlaps(a, b)) {
        out.push_back(a);
        return;
    }
    if (a.top < b.top) out.push_back({a.left, a.top, a.right, b.top});
    if (b.bottom < a.bottom) out.push_back({a.left, b.bottom, a.right, a.bottom});
    const LONG top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
    if (a.left < b.left) out.push_back({a.left, top, b.left, bottom});
    if (b.right < a.right) out.push_back({b.right, top, a.right, bottom});
}
} // namespace

RECT Region::Bounds() const {
    if (rects.empty()) return {0, 0, 0, 0};
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void Region::Add(const RECT& r) {
    if (IsEmpty(r)) return;
    // Keep the rectangles disjoint: add only the parts of r not yet covered.
    std::vector<RECT> pieces{r};
    for (const RECT& have : rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            Difference(p, have, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
    // Long runs of invalidations (a row at a time) would otherwise grow without bound.
    if (rects.size() > 64) {
        RECT b = Bounds();
        rects.assign(1, b);
    }
}

void Region::Subtract(const RECT& r) {
    if (IsEmpty(r) || rects.empty()) return;
    std::vector<RECT> out;
    out.reserve(rects.size() + 4);
    for (const RECT& have : rects)
        Difference(have, r, out);
    rects.swap(out);
}

void Region::Intersect(const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& have : rects) {
        RECT i{std::max(have.left, r.left), std::max(have.top, r.top),
               std::min(have.right, r.right), std::min(have.bottom, r.bottom)};
        if (!IsEmpty(i)) out.push_back(i);
    }
    rects.swap(out);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

} // namespace ce::detail
