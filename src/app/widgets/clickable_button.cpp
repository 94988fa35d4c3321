/*
 * Records which button went down, then passes each press and release to QPushButton as a
 * left-button event, so its usual signals fire for the other buttons as well.
 */
#include "app/widgets/clickable_button.h"

#include <QMouseEvent>

namespace brellix::app {

namespace {
std::string button_name(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return "left";
        case Qt::RightButton: return "right";
        case Qt::MiddleButton: return "middle";
        default: return "other";
    }
}

// QPushButton reacts to the left button only; the others are handed to it as a
// left press so that the same press action runs.
QMouseEvent as_left_button(const QMouseEvent& event) {
    // A press event's held buttons include the one just pressed and a release event's do not, so
    // left is added for the one and removed for the other.
    const Qt::MouseButtons held =
        event.type() == QEvent::MouseButtonPress ? (event.buttons() | Qt::LeftButton) : (event.buttons() & ~Qt::LeftButton);
    return QMouseEvent(event.type(), event.position(), event.scenePosition(), event.globalPosition(), Qt::LeftButton,
                       held, event.modifiers(), event.pointingDevice());
}
}  // namespace

ClickableButton::ClickableButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void ClickableButton::mousePressEvent(QMouseEvent* event) {
    // Stored before the base class handles the press, because that emits pressed() and its
    // handlers read mouse_button().
    mouse_button_ = button_name(event->button());
    if (event->button() == Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    QMouseEvent left = as_left_button(*event);
    QPushButton::mousePressEvent(&left);
}

void ClickableButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // The release needs the same translation as the press, or the base class would ignore it and
    // the button would stay down.
    QMouseEvent left = as_left_button(*event);
    QPushButton::mouseReleaseEvent(&left);
}

}  // namespace brellix::app
