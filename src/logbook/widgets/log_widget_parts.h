#pragma once
// The small widgets of the log editor: one SINPO digit with its "+" and "-"
// step labels, the title strip that drags the editor, and a read-only field whose
// text always fits.

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>

#include "logbook/sinpo_digit.h"
#include "platform/scheduler.h"

namespace brellix {

// A step label of a SINPO digit: one step per press, drawn on a grey field with
// an outline.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(const QString& text, int value, bool upper, QWidget* parent);
    void set_on_step(std::function<void(int value)> on_step) { on_step_ = std::move(on_step); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int value_;
    bool upper_;
    StepLabelPress press_;
    std::function<void(int)> on_step_;
};

// One SINPO digit: a one-character field and two step labels. The digit's rule
// lives in SinpoDigit; this widget shows it and schedules the focus hand-over and
// the select-all 0.1 s later, as typing expects.
class NumberInput : public QWidget {
public:
    NumberInput(SinpoDigit& digit, Scheduler& scheduler, QWidget* parent);

    void set_next_instance(NumberInput* next) { next_ = next; }
    void set_input_focus();
    // Writes a value as the program does.
    void set_text(const QString& text);
    QLineEdit* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(SinpoDigit::Effects effects);

    SinpoDigit& digit_;
    Scheduler& scheduler_;
    QLineEdit* field_;
    NumberInput* next_ = nullptr;
    ScheduledTimer focus_timer_;
    ScheduledTimer select_timer_;
};

// The editor's title strip: a press on it starts a drag; moves ask the editor to
// move by the pointer's offset from where the drag began.
class DragLabel : public QLabel {
public:
    DragLabel(const QString& text, QWidget* parent);
    // (x, y) with y upward from the window's bottom edge: the pointer in the
    // window, and the editor's corner.
    void set_move_handler(std::function<EditorPosition()> current_position,
                          std::function<void(double x, double y)> set_pos) {
        current_position_ = std::move(current_position);
        set_pos_ = std::move(set_pos);
    }
    bool dragging() const { return drag_.dragging(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer in the window, y upward.
    std::pair<double, double> window_point(QMouseEvent* event) const;

    TitleDrag drag_;
    std::function<EditorPosition()> current_position_;
    std::function<void(double, double)> set_pos_;
};

// A read-only field that shows all of its text: a text wider than the field is
// shown in a smaller font (the phasing text needs more room than its field has).
// A font set from outside is the size it returns to.
class FittedTextField : public QLineEdit {
public:
    explicit FittedTextField(QWidget* parent);
    void set_fitted_text(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    int text_room() const;

    QFont base_;
    bool fitting_ = false;
};

}  // namespace brellix
