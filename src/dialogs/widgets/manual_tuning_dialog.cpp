/*
 * Lets the user enter a frequency, or take one from the reference buttons, and pick a date with a
 * slider. The slider changes the model and the read-only date field shows the model's text, while
 * the frequency stays plain text until Play is pressed. on_play is the common exit: it checks the
 * frequency, closes the popup and calls back with a choice, or with an empty optional after
 * "Cancel".
 */
#include "dialogs/widgets/manual_tuning_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "dialogs/widgets/dialog_parts.h"
#include "platform/number_text.h"
#include "view/display_density.h"
#include "view/widgets/focus_keeper.h"

namespace brellix::dialogs {

namespace {

// Puts the field behind a caption 120 dp wide. Without a caption the same width is left free, so
// the slider starts exactly below the date field. The field is moved from its first parent into
// the row, which owns it from then on.
QWidget* labelled_row(QWidget* parent, const char* caption, QWidget* field) {
    auto* row = new QWidget(parent);
    auto* line = row_layout(row, 0, 0);
    if (caption != nullptr) {
        QLabel* label = make_label(caption, row);
        set_fixed_width(label, 120);
        line->addWidget(label);
    } else {
        line->addSpacing(dp_int(120));
    }
    field->setParent(row);
    line->addWidget(field, 1);
    return row;
}

}  // namespace

ManualTuningDialog::ManualTuningDialog(DialogHost& host, const ManualTuningSetup& setup, ManualTuningCallback callback,
                                       std::function<void(const std::string&, const std::string&)> error_callback)
    : model_(setup), callback_(std::move(callback)), error_callback_(std::move(error_callback)) {
    setObjectName("manual_tuning");
    auto* layout = column_layout(this, 0, 5);
    layout->addSpacing(5);
    layout->addWidget(build_frequency_row(), 1);
    QWidget* references = build_reference_row();
    // Without reference buttons the row has a fixed height of 0; it then gets no stretch either,
    // so it takes no share from the other rows.
    layout->addWidget(references, references->maximumHeight() == 0 ? 0 : 1);
    layout->addSpacing(dp_int(10));
    // Filled in by build_date_rows, which builds two rows but returns only the date row, so that
    // call has to come before the slider row is added.
    QWidget* slider_row = nullptr;
    layout->addWidget(build_date_rows(slider_row), 1);
    layout->addWidget(slider_row, 1);
    auto* cancel = make_button("Cancel", this, "button_cancel");
    auto* play = make_button("Play", this, "button_play");
    connect(cancel, &QPushButton::released, this, [this] { on_play(false); });
    connect(play, &QPushButton::released, this, [this] { on_play(true); });
    layout->addWidget(button_bar(this, 0, {cancel, play}), 1);

    // With the focus the whole text is selected (typing replaces it), or the
    // cursor stands behind it (typing goes on).
    const auto place_cursor = [this, select_all = model_.select_input()] {
        if (select_all)
            frequency_->selectAll();
        else
            frequency_->setCursorPosition(static_cast<int>(frequency_->text().size()));
    };
    focus_keeper_ = new FocusKeeper(frequency_, host.scheduler(), place_cursor, place_cursor);
    focus_keeper_->start();
}

QWidget* ManualTuningDialog::build_frequency_row() {
    frequency_ = make_input(this, "frequency");
    frequency_->setText(qt_text(model_.initial_frequency_text()));
    // The return key does the same as "Play", including the check of the text.
    connect(frequency_, &QLineEdit::returnPressed, this, [this] { on_play(true); });
    return labelled_row(this, "Frequency (kHz):", frequency_);
}

QWidget* ManualTuningDialog::build_reference_row() {
    auto* box = new QWidget(this);
    box->setObjectName("frequency_buttons");
    auto* line = row_layout(box, 0, 0);
    if (model_.reference_buttons().empty()) {
        box->setFixedHeight(0);
        return box;
    }
    line->addSpacing(dp_int(120));
    for (const ReferenceButton& reference : model_.reference_buttons()) {
        QPushButton* button = make_button(reference.text, box);
        // Copied for the lambda, which runs long after the loop variable is gone.
        const double khz = reference.frequency_khz;
        connect(button, &QPushButton::pressed, this, [this, khz] { on_frequency(khz); });
        line->addWidget(button, 1);
    }
    return box;
}

QWidget* ManualTuningDialog::build_date_rows(QWidget*& slider_row) {
    date_ = make_input(this, "date");
    date_->setReadOnly(true);
    date_->setText(qt_text(model_.date_text()));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("date_slider");
    slider_->setRange(0, model_.slider_maximum());
    slider_->setSingleStep(1);
    slider_->setValue(model_.slider_value());
    // Bound only now: setting the slider up reports nothing.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { on_slider_date(value); });
    slider_row = labelled_row(this, nullptr, slider_);
    return labelled_row(this, "Date:", date_);
}

// Only replaces the text in the input; nothing is played until the user confirms, and the text
// then passes the same check as a typed one.
void ManualTuningDialog::on_frequency(double frequency_khz) { frequency_->setText(qt_text(real_text(frequency_khz))); }

// The text is taken from the model after the change, so the field shows the date that on_play will
// hand over.
void ManualTuningDialog::on_slider_date(int minutes) {
    model_.set_slider(minutes);
    date_->setText(qt_text(model_.date_text()));
}

// "Cancel" skips the check, so a text that is no valid frequency cannot keep the dialog open.
void ManualTuningDialog::on_play(bool ok) {
    std::optional<ManualTuningChoice> choice;
    if (ok) {
        const auto checked = model_.check_frequency(std_text(frequency_->text()));
        // The check yields either a message or the frequency as a double. With a message the
        // dialog stays open and the callback is not called, so the user can correct the text.
        if (const auto* message = std::get_if<std::string>(&checked)) {
            if (error_callback_) error_callback_(std::string(kManualTuningErrorTitle), *message);
            return;
        }
        choice = ManualTuningChoice{std::get<double>(checked), model_.date()};
    }
    // Copied to a local because the dialog, and callback_ with it, may be gone once the popup is
    // closed.
    const ManualTuningCallback callback = callback_;
    popup_.close();
    if (callback) callback(choice);
}

ManualTuningDialog* show_manual_tuning(DialogHost& host, const ManualTuningSetup& setup, ManualTuningCallback callback,
                                       std::function<void(const std::string&, const std::string&)> error_callback) {
    auto* content = new ManualTuningDialog(host, setup, std::move(callback), std::move(error_callback));
    DialogOptions options;
    options.title = "Manual Tuning";
    // The height comes from the model, so the content has to be built before the options are
    // complete.
    options.size = DialogSize::fixed_dp(680, content->model().popup_height_dp());
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
