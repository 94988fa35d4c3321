/*
 * Builds a row of checkable buttons whose presses go to one handler with the button's position,
 * while the checked state changes only through set_down().
 */
#include "view/widgets/toggle_row.h"

#include <QHBoxLayout>

namespace brellix {

ToggleButton::ToggleButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCheckable(true);
    // With exclusivity on, Qt would uncheck sibling buttons by itself.
    setAutoExclusive(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

ToggleRow::ToggleRow(const QStringList& captions, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString& caption : captions) add_button(caption);
}

ToggleButton* ToggleRow::add_button(const QString& caption) {
    auto* button = new ToggleButton(caption, this);
    // Taken before the append, so it is the new button's position; it stays right because buttons
    // are only added at the end.
    const int index = count();
    buttons_.push_back(button);
    static_cast<QHBoxLayout*>(layout())->addWidget(button, 1);
    // The handler is looked up at the press, so it may be set after the buttons exist.
    connect(button, &QPushButton::pressed, this, [this, index] {
        if (on_press_) on_press_(index);
    });
    return button;
}

void ToggleRow::choose(int index) {
    set_down_where([index](int i) { return i == index; });
}

void ToggleRow::set_down_where(const std::function<bool(int)>& down) {
    for (int i = 0; i < count(); ++i) button(i)->set_down(down(i));
}

std::optional<int> ToggleRow::chosen() const {
    for (int i = 0; i < count(); ++i)
        if (button(i)->is_down()) return i;
    return std::nullopt;
}

}  // namespace brellix
