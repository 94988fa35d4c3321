/*
 * Translates between Qt's pointer input and the player's own enums; the two mappings keep no
 * state, while WheelSteps carries the unspent part of a turn over to the next event.
 */
#include "player/widgets/pointer_input.h"

namespace brellix::player {

PointerButton pointer_button(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return PointerButton::left;
        case Qt::RightButton: return PointerButton::right;
        default: return PointerButton::other;
    }
}

Qt::CursorShape cursor_shape(PointerCursor cursor) {
    switch (cursor) {
        case PointerCursor::hand: return Qt::PointingHandCursor;
        case PointerCursor::size_we: return Qt::SizeHorCursor;
        case PointerCursor::crosshair: return Qt::CrossCursor;
        case PointerCursor::arrow: break;
    }
    return Qt::ArrowCursor;
}

std::vector<PointerButton> WheelSteps::take(const QWheelEvent& event) {
    constexpr int kStep = 120;  // one notch of a mouse wheel
    vertical_ += event.angleDelta().y();
    horizontal_ += event.angleDelta().x();
    std::vector<PointerButton> steps;
    // Each loop leaves a remainder smaller than one notch: deltas of 50, 50 and 50 give nothing,
    // nothing, then one wheel_up with 30 kept, and a single -250 gives two wheel_down and keeps
    // -10.
    for (; vertical_ >= kStep; vertical_ -= kStep) steps.push_back(PointerButton::wheel_up);
    for (; vertical_ <= -kStep; vertical_ += kStep) steps.push_back(PointerButton::wheel_down);
    // Both sideways directions give the same step, so the sign is lost here.
    for (; horizontal_ >= kStep; horizontal_ -= kStep) steps.push_back(PointerButton::wheel_sideways);
    for (; horizontal_ <= -kStep; horizontal_ += kStep) steps.push_back(PointerButton::wheel_sideways);
    return steps;
}

}  // namespace brellix::player
