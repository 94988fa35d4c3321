/*
 * Builds a column of buttons from a list of rows and reports the chosen row's command and analysis
 * name through one callback. The two show functions differ in their rows, title, size and spacer,
 * and share MenuDialog for the rest. Row buttons and "Cancel" both end in on_row, which closes the
 * popup first and then decides whether there is something to report.
 */
#include "dialogs/widgets/analysis_menu_dialogs.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/widgets/dialog_parts.h"
#include "view/display_density.h"

namespace brellix::dialogs {

MenuDialog::MenuDialog(const char* id, const std::vector<MenuRow>& rows, MenuCallback callback, int spacer_height)
    : rows_(rows), callback_(std::move(callback)) {
    setObjectName(id);
    auto* layout = column_layout(this, 0, 0);
    // Taken as pixels; a caller that wants density scaling applies dp_int itself.
    layout->addSpacing(spacer_height);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Object names count from 1 while on_row counts from 0: the button "row_1" answers with
        // position 0.
        QPushButton* button = make_button(rows_[i].text, this, ("row_" + std::to_string(i + 1)).c_str());
        button->setFixedHeight(dp_int(35));
        button->setEnabled(rows_[i].enabled);
        // Captures the position, which on_row looks up in the dialog's own copy of the rows; the
        // caller's vector may be gone by then.
        connect(button, &QPushButton::pressed, this, [this, i] { on_row(i); });
        layout->addWidget(button);
    }
    // Takes up the spare height, so "Cancel" stays at the bottom however few rows there are.
    layout->addStretch(1);
    QPushButton* cancel = make_button("Cancel", this, "button_cancel");
    cancel->setFixedHeight(dp_int(35));
    connect(cancel, &QPushButton::pressed, this, [this] { on_row(std::nullopt); });
    layout->addWidget(cancel);
}

void MenuDialog::on_row(std::optional<std::size_t> row) {
    // The popup closes before the caller hears of the choice.
    const MenuCallback callback = callback_;
    popup_.close();
    // "Cancel", a position past the end, a disabled row and an empty callback all stop here: the
    // popup is closed and nothing is reported.
    if (!row || *row >= rows_.size() || !rows_[*row].enabled || !callback) return;
    callback(rows_[*row].command, rows_[*row].analysis_name);
}

MenuDialog* show_analysis_selection(DialogHost& host, const std::vector<std::string>& analysis_list,
                                    const std::optional<std::string>& active_analysis_name, MenuCallback callback) {
    auto* content = new MenuDialog("analysis_selection", analysis_selection_rows(analysis_list, active_analysis_name),
                                   std::move(callback), dp_int(10));
    DialogOptions options;
    options.title = "Select Analysis";
    options.size = DialogSize::fixed_dp(640, analysis_selection_height_dp(analysis_list.size()));
    // Such a click does not pass through on_row, so the callback hears nothing.
    options.click_outside_closes = true;
    options.help = PopupContent::AnalysisSelection;
    content->set_popup(open_dialog(host, content, options));
    return content;
}

MenuDialog* show_more_options(DialogHost& host, MenuCallback callback, bool all_channels_mode,
                              bool have_calibration_data) {
    // This menu's spacer is 10 plain pixels.
    auto* content = new MenuDialog("analysis_options", more_options_rows(all_channels_mode, have_calibration_data),
                                   std::move(callback), 10);
    DialogOptions options;
    options.title = "Analysis Options";
    options.size = DialogSize::fixed_dp(680, 370);
    options.click_outside_closes = true;
    options.help = PopupContent::AnalysisSelection;
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
