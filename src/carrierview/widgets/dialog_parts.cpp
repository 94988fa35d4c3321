/*
 * Builds the plain pieces the dialogs stack in their box layouts, passing each dp size through
 * dp_int before Qt gets it. Widgets made without a parent belong to the caller until a layout or
 * parent takes them.
 */
#include "carrierview/widgets/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

#include "view/display_density.h"

namespace brellix::carrierview {

QWidget* grey_widget(QWidget* parent) {
    auto* widget = new QWidget(parent);
    // Without this a child widget does not paint its palette's Window colour, and the grey below
    // would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(60, 60, 60));
    widget->setPalette(palette);
    return widget;
}

QWidget* heading_row(const QString& text) {
    auto* row = new QWidget;
    row->setFixedHeight(dp_int(30));
    auto* layout = new QHBoxLayout(row);
    // The row itself has no fill, so margins or spacing would show as gaps in the grey.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* indent = grey_widget();
    indent->setFixedWidth(dp_int(10));
    layout->addWidget(indent);
    QWidget* label_ground = grey_widget();
    auto* label_layout = new QHBoxLayout(label_ground);
    label_layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, label_ground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_layout->addWidget(label);
    layout->addWidget(label_ground, 1);
    return row;
}

QWidget* fixed_height_spacer(double height_dp) {
    auto* spacer = new QWidget;
    spacer->setFixedHeight(dp_int(height_dp));
    return spacer;
}

QPushButton* button_of_height(const QString& text, double height_dp, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(dp_int(height_dp));
    return button;
}

}  // namespace brellix::carrierview
