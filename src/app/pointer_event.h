#pragma once
// A press, move, release or wheel turn over the analysis view, as the window's
// pointer handlers get it: the button, and the position in window pixels with
// the origin at the window's lower-left corner and y upward.

#include "app/zoom_levels.h"

namespace brellix::app {

enum class PointerButton { none, left, right, middle, scrollup, scrolldown, scrollleft, scrollright };

// Wheel turns arrive as presses of a scroll button.
constexpr bool is_wheel(PointerButton button) {
    return button == PointerButton::scrollup || button == PointerButton::scrolldown ||
           button == PointerButton::scrollleft || button == PointerButton::scrollright;
}

struct TouchEvent {
    PointerButton button = PointerButton::none;
    ViewPoint pos;
    bool shift = false;
    bool control = false;
};

}  // namespace brellix::app
