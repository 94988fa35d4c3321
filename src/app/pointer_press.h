#pragma once
// The state of one pointer press on the analysis view: where it began, which
// part of the view it began on, and whether it has turned into a pan. A left
// press that never moves 2 pixels away from its start is a click; one that does
// pans the image from where it stood at the press (on a time strip only
// vertically, on a frequency strip only horizontally).
//
// Positions are taken in one frame throughout (the window's pixels for the
// pointer, the view's for the image); a pan moves the image by the pointer's
// displacement in that frame.

#include <optional>

#include "app/zoom_levels.h"

namespace brellix::app {

// What lies under a press: the image view, a time strip (left or right), a
// frequency strip (top or bottom), or none of these.
enum class PointerTarget { none, image, scale_lr, scale_tb };

// The press in progress.
enum class PressState { none, left_down_image, left_down_scale_lr, left_down_scale_tb };

// What a release means.
enum class ReleaseAction {
    nothing,
    click,      // a left click on the image: play the point under the pointer
    drag_end,   // a pan ended: commit the marker where the pan has drawn it
};

class PointerPress {
public:
    // Moves closer than this to the press point (in both axes) do not pan.
    static constexpr double drag_threshold = 2.0;

    // Every press starts here, whatever it lands on: the last press is forgotten.
    void begin(ViewPoint window_pos);
    // A left press on the image or a strip; the image stood at `image_pos`.
    void left_press(PointerTarget target, ViewPoint image_pos);
    // The image's new position when this move pans it, else nothing. Once a move
    // has panned, the press stays a drag until its release.
    std::optional<ViewPoint> move(ViewPoint window_pos);
    // Ends the press. `in_image_view`: the release point lies in the image view.
    ReleaseAction release(bool in_image_view);

    PressState state() const { return state_; }
    bool dragging() const { return dragging_; }
    const std::optional<ViewPoint>& press_position() const { return touch_initial_; }
    // Where the image stood at the last left press; kept after the release.
    const std::optional<ViewPoint>& image_position_at_press() const { return image_at_press_; }

private:
    std::optional<ViewPoint> touch_initial_;
    std::optional<ViewPoint> image_at_press_;
    PressState state_ = PressState::none;
    bool dragging_ = false;
};

}  // namespace brellix::app
