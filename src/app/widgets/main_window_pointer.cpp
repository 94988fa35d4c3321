// Pointer handlers of the analysis view: presses, drags, releases, wheel turns
// and the pointer's position over the window. So far only the wheel zooms.

#include "app/widgets/main_window.h"

namespace brellix::app {

void MainWindow::on_touch_down(const TouchEvent& touch) {
    if (!is_wheel(touch.button) || active_overview_image_ == nullptr) return;
    const auto target = pointer_target(touch.pos);
    if (!target) return;
    const WheelTurn turn = touch.button == PointerButton::scrolldown ? WheelTurn::down
                           : touch.button == PointerButton::scrollup ? WheelTurn::up
                                                                     : WheelTurn::other;
    wheel_step(*target, turn, touch.pos);
}

void MainWindow::on_touch_move(const TouchEvent&) {}

void MainWindow::on_touch_up(const TouchEvent&) {}

void MainWindow::on_mouse_pos(ViewPoint) {}

}  // namespace brellix::app
