// Scrolling by the scroll-bar messages.
#include "text/scrolling.h"

#include "platform/win.h"
#include "text/view.h"

#include <algorithm>
#include <cstdint>

namespace wf {
namespace {

// Turns a scroll-bar request into a target position, limits it to what the text allows and moves
// the view there. Both handlers take the request from the low word of wParam and compute in 64
// bits, so a step below zero goes negative instead of wrapping and is clamped afterwards. The
// vertical handler walks the row list from the current top row and shifts the window itself; the
// horizontal one passes its target to ScrollHorizontally.
std::int64_t ThumbPosition(ce::WPARAM wParam, std::int64_t maxPos) {
    auto pos = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
    return std::clamp<std::int64_t>(pos, 0, std::max<std::int64_t>(maxPos, 0));
}

} // namespace

void VScrollMessage(Document* d, ce::WPARAM wParam) {
    LinePosition* t = &d->top;
    const std::int64_t old = t->lineIndex;
    const std::int64_t rows = d->displayLineCount;
    const std::int64_t visible = d->visibleLineCount;
    // One unit of the bar stands for this many rows: at scale 4, thumb position 25 means row 100.
    // The minimum of 1 also protects the division that sets vScrollPos.
    const std::int64_t scale = std::max<std::int64_t>(d->vScrollScale, 1);
    const std::int64_t page = std::max<std::int64_t>(visible, 1);
    std::int64_t target = old;
    switch (static_cast<int>(wParam & 0xFFFF)) {
    case ce::SB_LINEUP:
        target = old - 1;
        break;
    case ce::SB_LINEDOWN:
        target = old + 1;
        break;
    case ce::SB_PAGEUP:
        target = old - page;
        break;
    case ce::SB_PAGEDOWN:
        target = old + page;
        break;
    case ce::SB_THUMBTRACK:
    case ce::SB_THUMBPOSITION:
        target = ThumbPosition(wParam, d->vScrollMax) * scale;
        break;
    case ce::SB_TOP:
        target = 0;
        break;
    case ce::SB_BOTTOM:
        target = rows;
        break;
    default:
        return;
    }
    // The last row may go no higher than the last full row; a view that already shows less
    // (the text shrank) is not pulled further down.
    const std::int64_t lastTop = std::max<std::int64_t>(rows - visible, 0);
    // With 100 rows and 30 visible, lastTop is 70: a page down from 68 asks for 98 and gets 70. If
    // the top is already 75, a line down stays at 75 and a line up still reaches 74.
    if (target > lastTop) target = std::max(lastTop, std::min(old, target));
    target = std::max<std::int64_t>(target, 0);
    if (target == old) return;

    while (static_cast<std::int64_t>(t->lineIndex) < target && t->line->next) {
        DisplayLine* next = t->line->next;
        // realLineIndex changes just where the walk crosses into another RealLine; rows of one
        // wrapped line share it.
        if (next->line != t->line->line) ++t->realLineIndex;
        t->line = next;
        ++t->lineIndex;
    }
    while (static_cast<std::int64_t>(t->lineIndex) > target) {
        DisplayLine* prev = t->line->prev;
        if (prev->line != t->line->line) --t->realLineIndex;
        t->line = prev;
        --t->lineIndex;
    }
    d->vScrollPos =
        static_cast<std::uint32_t>(std::min<std::int64_t>(t->lineIndex / scale, d->vScrollMax));
    ce::SetScrollPos(editorState.window, ce::SB_VERT, static_cast<int>(d->vScrollPos), ce::TRUE);
    const std::int64_t moved = static_cast<std::int64_t>(t->lineIndex) - old;
    // Up to one page of movement shifts the existing pixels (3 rows down at height 16 is -48), and
    // SW_INVALIDATE marks the uncovered strip for painting. Beyond that the whole window is
    // repainted.
    if (moved <= -page - 1 || moved >= page + 1) {
        ce::InvalidateRect(editorState.window, nullptr, ce::FALSE);
    } else {
        ce::ScrollWindowEx(editorState.window, 0, static_cast<int>(-moved * editorState.lineHeight),
                           nullptr, nullptr, nullptr, nullptr, ce::SW_INVALIDATE);
    }
    PlaceCaret(d, &d->caret, t);
    ce::UpdateWindow(editorState.window);
}

void HScrollMessage(Document* d, ce::WPARAM wParam) {
    const std::int64_t old = d->hScrollPos;
    const std::int64_t scale = std::max<std::int64_t>(d->hScrollScale, 1);
    std::int64_t target = old;
    switch (static_cast<int>(wParam & 0xFFFF)) {
    case ce::SB_LINELEFT:
        target = old - scale;
        break;
    case ce::SB_LINERIGHT:
        target = old + scale;
        break;
    case ce::SB_PAGELEFT:
        target = old - std::max(d->clientWidth / 4, 1);
        break;
    case ce::SB_PAGERIGHT:
        target = old + std::max(d->clientWidth / 4, 1);
        break;
    case ce::SB_THUMBTRACK:
    case ce::SB_THUMBPOSITION:
        // The extra unit makes the remainder reachable: with hScrollMax 1005 and scale 10 the
        // thumb may reach 101, giving 1010, which the clamp below cuts to 1005.
        target = ThumbPosition(wParam, d->hScrollMax / scale + 1) * scale;
        break;
    case ce::SB_LEFT:
        target = 0;
        break;
    case ce::SB_RIGHT:
        target = d->hScrollMax;
        break;
    default:
        return;
    }
    target = std::clamp<std::int64_t>(target, 0, std::max(d->hScrollMax, 0));
    // Moves the contents, keeps the bar in step and places the caret.
    ScrollHorizontally(d, &d->caret, &d->top, static_cast<std::int32_t>(target));
}

} // namespace wf
