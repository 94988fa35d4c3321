/*
 * Puts a CompensationModel on screen: the model holds the modes, offsets and status text, and the
 * widgets only mirror it. Each press is passed to the model and followed by show_model, which
 * redraws everything from the model's state. The model can also change by itself and then calls
 * show_model through its change callback. The constructor therefore makes all widgets first, then
 * the model, then draws once.
 */
#include "dialogs/widgets/compensation_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/widgets/dialog_parts.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::dialogs {

CompensationDialog::CompensationDialog(CompensationCommand command, CompensationError error, bool passive_possible,
                                       const std::optional<std::string>& file_compensation,
                                       std::string_view current_mode, CompensationWatch watch) {
    setObjectName("sdr_compensation");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    // In the order of the model's buttons: the same index picks the object name, the model's
    // button in show_model and the argument of on_button. Reordering one alone would tie a caption
    // to another mode.
    const char* ids[] = {"button_compensation_off", "button_compensation_file", "button_compensation_builtin",
                         "button_compensation_manual"};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = new ToggleButton("", this);
        buttons_[i]->setObjectName(ids[i]);
        buttons_[i]->setFixedHeight(dp_int(35));
        connect(buttons_[i], &QPushButton::pressed, this, [this, i] { on_button(i); });
        layout->addWidget(buttons_[i]);
    }
    layout->addSpacing(dp_int(10));

    QWidget* row = grey_panel(this, 45);
    auto* line = row_layout(row, 5, 10);
    QLabel* absolute_label = make_label("Deviation Offset abs (Hz):", row);
    set_fixed_width(absolute_label, 180);
    line->addWidget(absolute_label);
    absolute_ = make_input(row, "edit_offset_abs");
    set_fixed_width(absolute_, 85);
    line->addWidget(absolute_);
    line->addWidget(make_label("Offset lin (Hz/MHz):", row, Qt::AlignRight), 1);
    linear_ = make_input(row, "edit_offset_lin");
    set_fixed_width(linear_, 85);
    line->addWidget(linear_);
    set_ = make_button("Set", row, "button_set");
    freeze_ = make_button("Freeze", row, "button_freeze");
    for (QPushButton* button : {set_, freeze_}) {
        set_fixed_width(button, 50);
        line->addWidget(button);
    }
    connect(set_, &QPushButton::pressed, this, [this] { on_set(); });
    connect(freeze_, &QPushButton::pressed, this, [this] { on_freeze(); });
    layout->addWidget(row);
    status_ = make_label("", this, Qt::AlignCenter);
    status_->setObjectName("label_compensation_status");
    // Takes the spare height even while its text is empty, so "Close" keeps its place at the
    // bottom when a status appears or goes.
    layout->addWidget(status_, 1);
    auto* close = make_button("Close", this, "button_close");
    close->setFixedHeight(dp_int(35));
    connect(close, &QPushButton::pressed, this, [this] { on_close(); });
    layout->addWidget(close);

    // Made after the widgets because show_model touches every one of them. The press handlers
    // connected above use model_ unchecked, which holds because no press is delivered before the
    // constructor returns.
    model_ = std::make_unique<CompensationModel>(std::move(command), std::move(error), passive_possible,
                                                 file_compensation, current_mode, std::move(watch));
    // Capturing this is bounded by ownership: the dialog owns the model that keeps the callback.
    // Changes made while the model was being built went unreported, and the call below draws their
    // result.
    model_->set_on_change([this] { show_model(); });
    show_model();
}

// Redraws all widgets rather than only what changed. The two inputs are overwritten as well, so
// text typed but not yet passed to on_set gives way to the model's offsets at the next redraw.
void CompensationDialog::show_model() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const CompensationButton& button = model_->buttons()[i];
        buttons_[i]->setText(qt_text(button.label));
        buttons_[i]->setEnabled(button.enabled);
        buttons_[i]->set_down(button.down);
    }
    absolute_->setText(qt_text(model_->absolute_text()));
    linear_->setText(qt_text(model_->linear_text()));
    // Read-only instead of disabled, so the offsets in force can still be selected and copied in
    // the modes that do not take input.
    absolute_->setReadOnly(!model_->inputs_editable());
    linear_->setReadOnly(!model_->inputs_editable());
    set_->setEnabled(model_->set_enabled());
    freeze_->setEnabled(model_->freeze_enabled());
    status_->setText(qt_text(model_->status_text()));
}

// The redraw follows whatever the model made of the press, so the pressed look comes from its
// state and not from the click.
void CompensationDialog::on_button(std::size_t index) {
    model_->on_button(index);
    show_model();
}

void CompensationDialog::on_set() {
    // Both texts are read before the model acts, since the redraw after it replaces them.
    model_->on_set(std_text(absolute_->text()), std_text(linear_->text()));
    show_model();
}

void CompensationDialog::on_freeze() {
    model_->on_freeze();
    show_model();
}

void CompensationDialog::on_close() {
    // The model hears of the closing while the popup is still open.
    model_->on_close();
    popup_.close();
}

CompensationDialog* show_compensation(DialogHost& host, CompensationCommand command, CompensationError error,
                                      bool passive_possible, const std::optional<std::string>& file_compensation,
                                      std::string_view current_mode, CompensationWatch watch) {
    // Building the content also builds the model, so whatever the model sends at its start goes
    // out before open_dialog runs.
    auto* content = new CompensationDialog(std::move(command), std::move(error), passive_possible, file_compensation,
                                           current_mode, std::move(watch));
    DialogOptions options;
    options.title = "SDR Sampling Rate Offset Compensation";
    options.size = DialogSize::fixed_dp(680, 315);
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
