#include "app/pointer_press.h"

#include <cmath>

namespace brellix::app {

void PointerPress::begin(ViewPoint window_pos) {
    touch_initial_ = window_pos;
    state_ = PressState::none;
    dragging_ = false;
}

void PointerPress::left_press(PointerTarget target, ViewPoint image_pos) {
    switch (target) {
        case PointerTarget::image: state_ = PressState::left_down_image; break;
        case PointerTarget::scale_lr: state_ = PressState::left_down_scale_lr; break;
        case PointerTarget::scale_tb: state_ = PressState::left_down_scale_tb; break;
        case PointerTarget::none: return;
    }
    image_at_press_ = image_pos;
}

std::optional<ViewPoint> PointerPress::move(ViewPoint window_pos) {
    if (state_ == PressState::none || !touch_initial_ || !image_at_press_) return std::nullopt;
    const double dx = window_pos.x - touch_initial_->x;
    const double dy = window_pos.y - touch_initial_->y;
    // Measured from the press point, not from the previous move.
    if (std::abs(dx) < drag_threshold && std::abs(dy) < drag_threshold) return std::nullopt;
    ViewPoint image = *image_at_press_;
    if (state_ != PressState::left_down_scale_lr) image.x += dx;
    if (state_ != PressState::left_down_scale_tb) image.y += dy;
    dragging_ = true;
    return image;
}

ReleaseAction PointerPress::release(bool in_image_view) {
    ReleaseAction action = ReleaseAction::nothing;
    // Every pan ends with the marker where it was drawn, wherever the pan began
    // or ended: it moved with the image, and the next pan moves it from there.
    if (dragging_)
        action = ReleaseAction::drag_end;
    else if (state_ == PressState::left_down_image && in_image_view)
        action = ReleaseAction::click;
    state_ = PressState::none;
    dragging_ = false;
    return action;
}

}  // namespace brellix::app
