/*
 * Edits three contrast values of a record that is fetched through a function each time instead of
 * being kept. The constructor fills the inputs from it; on_close serves both buttons and, for
 * "Apply", runs check, write, report and close in that order. A failed check leaves that chain
 * early, with the record untouched and the popup open.
 */
#include "dialogs/widgets/contrast_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/widgets/dialog_parts.h"
#include "view/display_density.h"

namespace brellix::dialogs {

ContrastDialog::ContrastDialog(std::function<ContrastInfo&()> record, std::function<void(bool)> success_callback,
                               std::function<void(const std::string&, const std::string&)> error_callback)
    : record_(std::move(record)), success_callback_(std::move(success_callback)),
      error_callback_(std::move(error_callback)) {
    setObjectName("contrast_settings");
    auto* layout = column_layout(this, 5, 5);
    QWidget* row = grey_panel(this, 45);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(5, 5, 5, 5);
    line->setSpacing(10);
    QLabel* title = make_label("Contrast:", row);
    set_fixed_width(title, 120);
    line->addWidget(title);
    // Minimum, highlight, maximum: captions, object names, the texts of contrast_texts and the
    // arguments in on_close all rely on this order.
    const char* captions[] = {"dB min:", "dB highlight:", "dB max:"};
    const char* ids[] = {"edit_contrast_min", "edit_contrast_hil", "edit_contrast_max"};
    // The record function is called unchecked and must be set, while the two callbacks may be
    // empty. The reference is used for this one call and not stored.
    const std::array<std::string, 3> texts = contrast_texts(record_());
    for (std::size_t i = 0; i < 3; ++i) {
        line->addWidget(make_label(captions[i], row, Qt::AlignRight), 1);
        inputs_[i] = make_input(row, ids[i]);
        set_fixed_width(inputs_[i], 40);
        inputs_[i]->setText(qt_text(texts[i]));
        line->addWidget(inputs_[i]);
    }
    layout->addWidget(row);
    layout->addStretch(1);
    auto* cancel = make_button("Cancel", this, "button_cancel");
    auto* apply = make_button("Apply", this, "button_apply");
    // "Cancel" takes the same way as "Apply" but skips the check, so unreadable input cannot hold
    // the dialog open.
    connect(cancel, &QPushButton::pressed, this, [this] { on_close(false); });
    connect(apply, &QPushButton::pressed, this, [this] { on_close(true); });
    layout->addWidget(button_bar(this, 40, {cancel, apply}));
}

void ContrastDialog::on_close(bool save) {
    if (save) {
        const auto values = check_contrast_texts(std_text(inputs_[0]->text()), std_text(inputs_[1]->text()),
                                                 std_text(inputs_[2]->text()));
        if (!values) {
            // The typed texts stay in the inputs, so the user can correct them and press "Apply"
            // again. The success callback is not called for this attempt.
            if (error_callback_) error_callback_(std::string(kContrastErrorTitle), values.message());
            return;
        }
        // Fetched afresh, because the record may have been replaced while the dialog was open; a
        // reference kept from the constructor could point to the old one.
        apply_contrast(record_(), values.value());
    }
    // Runs after the write, so a caller that redraws on true finds the new values in the record.
    if (success_callback_) success_callback_(save);
    popup_.close();
}

ContrastDialog* show_contrast_settings(DialogHost& host, std::function<ContrastInfo&()> record,
                                       std::function<void(bool)> success_callback,
                                       std::function<void(const std::string&, const std::string&)> error_callback) {
    auto* content = new ContrastDialog(std::move(record), std::move(success_callback), std::move(error_callback));
    DialogOptions options;
    options.title = "Contrast Settings for Current Analysis";
    options.size = DialogSize::fixed_dp(680, 160);
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
