// The window's keys: F1, and the key commands (their target is the player's part,
// main_window_player.cpp).

#include <QKeyEvent>
#include <set>

#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {

namespace {

// The window's name of a key, as the key commands know them.
std::optional<std::string> key_name(const QKeyEvent& event) {
    const int key = event.key();
    // Qt gives a digit the same key code on the number pad and the main row, and just this
    // modifier tells them apart: Key_5 becomes "numpad5" with it and "5" without.
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const std::string digit(1, static_cast<char>('0' + (key - Qt::Key_0)));
        return keypad ? "numpad" + digit : digit;
    }
    // Letters come out in lower case even with Shift held, as Shift is reported separately in the
    // modifier set.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    switch (key) {
        case Qt::Key_Up: return "up";
        case Qt::Key_Down: return "down";
        case Qt::Key_Left: return "left";
        case Qt::Key_Right: return "right";
        case Qt::Key_PageUp: return "pageup";
        case Qt::Key_PageDown: return "pagedown";
        case Qt::Key_Space: return "spacebar";
        case Qt::Key_Plus: return "+";
        default: return std::nullopt;
    }
}

}  // namespace

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Taken before the name lookup, so F1 does not reach the key commands.
    if (event->key() == Qt::Key_F1) {
        open_settings();
        return;
    }
    const auto name = key_name(*event);
    if (!name) {
        // Keys without a name go to the base class, which lets the event travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    // Just Shift and Ctrl are passed on: Alt+A arrives as a plain "a".
    std::set<std::string> modifiers;
    if (event->modifiers().testFlag(Qt::ShiftModifier)) modifiers.insert("shift");
    if (event->modifiers().testFlag(Qt::ControlModifier)) modifiers.insert("ctrl");
    on_key_down(*key_target_, key_throttle_, event->key(), *name, modifiers);
}

}  // namespace brellix::app
