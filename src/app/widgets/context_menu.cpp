/*
 * Builds the column of buttons once from the constructor's flags. The captions come from the same
 * events_ that events() gives out, so an owner can compare a reported caption with them.
 */
#include "app/widgets/context_menu.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "view/display_density.h"

namespace brellix::app {

ContextMenu::ContextMenu(std::function<void(const std::string&)> callback_func, bool show_channel,
                         bool show_carrier, bool mark_endtime, QWidget* parent)
    : QWidget(parent),
      callback_func_(std::move(callback_func)),
      events_(context_menu_events(show_channel, mark_endtime)),
      height_(context_menu_height(show_carrier)) {
    setObjectName("context_menu");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Relies on events_ being set in the initializer list.
    for (const std::string& caption : context_menu_captions(events_, show_carrier)) add_button(caption);
    // The stretch takes up any spare height, keeping the buttons together at the top.
    column->addStretch(1);
}

void ContextMenu::add_button(const std::string& text) {
    auto* button = new QPushButton(QString::fromStdString(text), this);
    button->setFixedHeight(dp_int(context_menu_button_height));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Menu entries act when pressed down, like the window's other buttons.
    QObject::connect(button, &QPushButton::pressed, this, [this, text] {
        // Uses the lambda's own copy of the caption, since the list that the constructor loops
        // over is gone by the time of a press.
        if (callback_func_) callback_func_(text);
    });
    layout()->addWidget(button);
}

}  // namespace brellix::app
