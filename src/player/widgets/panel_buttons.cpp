#include "player/widgets/panel_buttons.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace brellix::player {

SkipButton::SkipButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QPushButton::pressed, this, [this] {
        if (on_press_) on_press_(true);
    });
}

void SkipButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // A push button clicks only on the left button; the others set up loops.
    event->accept();
    if (on_press_) on_press_(false);
}

void SkipButton::set_loop_marked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    if (marked) {
        setStyleSheet("QPushButton { background-color: #5d7fa8; color: white; }");
        return;
    }
    setStyleSheet(QString());
    // Clearing the sheet leaves the button the application's font: it takes the
    // panel's again.
    setFont(QFont());
}

SwitchButton::SwitchButton(QWidget* parent) : QPushButton("OFF", parent) {
    setCheckable(true);
    connect(this, &QPushButton::toggled, this, [this](bool on) { setText(on ? "ON" : "OFF"); });
    connect(this, &QPushButton::clicked, this, [this](bool on) {
        if (on_flip_) on_flip_(on);
    });
}

void SwitchButton::show_state(bool on) {
    if (on == isChecked()) return;
    const QSignalBlocker block(this);
    setChecked(on);
    setText(on ? "ON" : "OFF");
}

}  // namespace brellix::player
