#pragma once
// Mouse input as the editor and the waterfall take it: the button of a press,
// the wheel in whole steps (a touchpad's small deltas add up), and the cursor
// shapes the editor asks for.

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>
#include <vector>

#include "player/bandpass_editor.h"

namespace brellix::player {

PointerButton pointer_button(Qt::MouseButton button);
Qt::CursorShape cursor_shape(PointerCursor cursor);

// Turns wheel events into steps: forward (away from the user) is "up",
// sideways turns are sideways steps.
class WheelSteps {
public:
    std::vector<PointerButton> take(const QWheelEvent& event);

private:
    int vertical_ = 0;
    int horizontal_ = 0;
};

}  // namespace brellix::player
