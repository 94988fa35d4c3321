#pragma once
// Pieces both carrier-view dialogs are built from: grey rows, headings, fixed
// spacers and buttons of a height in dp.

#include <QPushButton>
#include <QString>
#include <QWidget>

class QBoxLayout;

namespace brellix::carrierview {

// A widget filled with the dialogs' dark grey.
QWidget* grey_widget(QWidget* parent = nullptr);
// A grey 10 dp indent and a grey label with the text, left-aligned, 30 dp high.
QWidget* heading_row(const QString& text);
// An empty widget of a fixed height in dp (the dialogs' spacers and placeholders).
QWidget* fixed_height_spacer(double height_dp);
QPushButton* button_of_height(const QString& text, double height_dp, QWidget* parent = nullptr);

}  // namespace brellix::carrierview
