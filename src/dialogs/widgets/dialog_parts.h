#pragma once
// Small building blocks the dialogs of this folder share: the dark grey panel
// behind a group of inputs, labels, buttons and text inputs with their ids, and a
// slider that keeps to its step while the user drags it.

#include <QSlider>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brellix::dialogs {

inline QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string std_text(const QString& text) { return text.toStdString(); }

// A widget drawn on opaque RGB (60, 60, 60), `height_dp` high (0: free height).
QWidget* grey_panel(QWidget* parent, double height_dp = 0);
// A fixed-height row or column with padding and spacing in dp, on grey when asked.
QHBoxLayout* row_layout(QWidget* box, double padding_dp, double spacing_dp);
QVBoxLayout* column_layout(QWidget* box, double padding_dp, double spacing_dp);

// Vertically centred label, left-aligned unless told otherwise, wrapping at its width.
QLabel* make_label(std::string_view text, QWidget* parent, Qt::Alignment horizontal = Qt::AlignLeft,
                   const char* id = nullptr);
QPushButton* make_button(std::string_view text, QWidget* parent, const char* id = nullptr);
QLineEdit* make_input(QWidget* parent, const char* id);
// A width fixed in dp that the layouts keep (a widget of this folder otherwise
// takes the width its row's weights give it).
void set_fixed_width(QWidget* widget, double width_dp);
// An empty widget `height_dp` high.
QWidget* make_gap(QWidget* parent, double height_dp);

// `content` in a frameless area that scrolls up and down when it is higher than
// the room the area has, and is as wide as the area.
QWidget* scrolling_part(QWidget* parent, QWidget* content, const char* id);

// The row of buttons at the foot of a dialog, each taking an equal share
// (`height_dp` 0: the height the layout gives it).
QWidget* button_bar(QWidget* parent, double height_dp, std::initializer_list<QPushButton*> buttons);

// A horizontal slider whose positions are multiples of `step` from its minimum:
// a position the user drags to is moved to the nearest one first, and only
// positions on the steps are reported, whoever set them.
class SteppedSlider final : public QSlider {
public:
    SteppedSlider(int minimum, int maximum, int step, QWidget* parent, const char* id);
    int step() const { return step_; }
    // Called with every new position (after the slider has moved there).
    void set_on_position(std::function<void(int)> on_position) { on_position_ = std::move(on_position); }

private:
    void on_value(int value);

    int step_;
    std::function<void(int)> on_position_;
};

}  // namespace brellix::dialogs
