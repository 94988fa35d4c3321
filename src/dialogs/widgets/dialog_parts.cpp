/*
 * Makes the small widgets and layouts the dialogs are put together from, with sizes given in dp
 * and turned into pixels by dp_int. Labels, buttons and inputs ignore their natural width, so the
 * stretch factors of a row or set_fixed_width decide how wide they get. Parents own what is made
 * here, as usual in Qt. SteppedSlider adds a slider that snaps to its steps while dragged and
 * reports each settled position.
 */
#include "dialogs/widgets/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "view/display_density.h"

namespace brellix::dialogs {

QWidget* grey_panel(QWidget* parent, double height_dp) {
    auto* panel = new QWidget(parent);
    // A plain child widget does not paint its palette's window colour without this.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(60, 60, 60));
    panel->setPalette(palette);
    // Zero or less leaves the height to the surrounding layout.
    if (height_dp > 0) panel->setFixedHeight(dp_int(height_dp));
    return panel;
}

QHBoxLayout* row_layout(QWidget* box, double padding_dp, double spacing_dp) {
    auto* layout = new QHBoxLayout(box);
    const int padding = dp_int(padding_dp);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(dp_int(spacing_dp));
    return layout;
}

QVBoxLayout* column_layout(QWidget* box, double padding_dp, double spacing_dp) {
    auto* layout = new QVBoxLayout(box);
    const int padding = dp_int(padding_dp);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(dp_int(spacing_dp));
    return layout;
}

QLabel* make_label(std::string_view text, QWidget* parent, Qt::Alignment horizontal, const char* id) {
    auto* label = new QLabel(qt_text(text), parent);
    label->setAlignment(horizontal | Qt::AlignVCenter);
    // The text's own width does not count, so a long caption is cut off instead of widening the
    // dialog. In a row such a label needs a stretch or a fixed width to get its space.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (id != nullptr) label->setObjectName(id);
    return label;
}

QPushButton* make_button(std::string_view text, QWidget* parent, const char* id) {
    auto* button = new QPushButton(qt_text(text), parent);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // A press leaves the keyboard focus where it was, for example in an input.
    button->setFocusPolicy(Qt::NoFocus);
    if (id != nullptr) button->setObjectName(id);
    return button;
}

QLineEdit* make_input(QWidget* parent, const char* id) {
    auto* input = new QLineEdit(parent);
    input->setObjectName(id);
    input->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    return input;
}

// Replaces the horizontal policy the makers above set and keeps the vertical one, so a button
// still fills its row's height.
void set_fixed_width(QWidget* widget, double width_dp) {
    widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
    widget->setFixedWidth(dp_int(width_dp));
}

QWidget* make_gap(QWidget* parent, double height_dp) {
    auto* gap = new QWidget(parent);
    gap->setFixedHeight(dp_int(height_dp));
    return gap;
}

QWidget* scrolling_part(QWidget* parent, QWidget* content, const char* id) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(id);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the area's width; with the horizontal bar switched off, wider content
    // would be out of reach.
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The rows keep the popup's colour behind them.
    area->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    return area;
}

QWidget* button_bar(QWidget* parent, double height_dp, std::initializer_list<QPushButton*> buttons) {
    auto* bar = new QWidget(parent);
    if (height_dp > 0) bar->setFixedHeight(dp_int(height_dp));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QPushButton* button : buttons) {
        // The buttons may be made with another parent; from here on the bar owns them.
        button->setParent(bar);
        layout->addWidget(button, 1);
    }
    return bar;
}

SteppedSlider::SteppedSlider(int minimum, int maximum, int step, QWidget* parent, const char* id)
    : QSlider(Qt::Horizontal, parent), step_(step) {
    setObjectName(id);
    setRange(minimum, maximum);
    setSingleStep(step);
    setPageStep(step);
    setValue(minimum);
    // Connected last, so setting the range and the start position reports nothing.
    connect(this, &QSlider::valueChanged, this, [this](int value) { on_value(value); });
}

// Snaps only while the handle is dragged; positions set by keys or by code are reported as they
// are. The step must be above zero, as it divides.
void SteppedSlider::on_value(int value) {
    if (isSliderDown()) {
        // Rounds to the nearest step counted from the minimum and caps at the maximum. From 75
        // with step 5, 88 gives (13 + 2) / 5 * 5 = 15, so 90; from 0 to 10 with step 4, 10 gives
        // 12, capped to 10.
        const int snapped = std::min(maximum(), minimum() + (value - minimum() + step_ / 2) / step_ * step_);
        // The new position reports itself through this slot again.
        if (snapped != value) return setValue(snapped);
    }
    // Reached once per snap: the outer call returned above, and the nested one finds its value
    // already on a step.
    if (on_position_) on_position_(value);
}

}  // namespace brellix::dialogs
