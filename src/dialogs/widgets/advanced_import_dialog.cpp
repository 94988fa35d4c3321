/*
 * Offers a choice between two time zones and keeps it in a JSON mapping held by reference, so the
 * mapping must outlive the dialog. A press runs through on_sdrs_time, which writes the mapping,
 * and then update_sdrs, which reads it back; the buttons thus show what is stored, not what was
 * pressed. show_advanced_import builds the content, opens the popup around it and gives the
 * content the handle that "Close" needs.
 */
#include "dialogs/widgets/advanced_import_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/import_dialog_model.h"
#include "dialogs/widgets/dialog_parts.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::dialogs {

AdvancedImportDialog::AdvancedImportDialog(Json& advanced_settings) : advanced_settings_(advanced_settings) {
    setObjectName("advanced_import_settings");
    auto* layout = column_layout(this, 5, 5);
    auto* row = new QWidget(this);
    row->setFixedHeight(dp_int(30));
    auto* line = row_layout(row, 0, 0);
    QLabel* label = make_label("SDR# file name time zone:", row);
    set_fixed_width(label, 200);
    line->addWidget(label);
    local_ = new ToggleButton("Local", row);
    local_->setObjectName("button_sdrs_time_local");
    utc_ = new ToggleButton("UTC", row);
    utc_->setObjectName("button_sdrs_time_utc");
    line->addWidget(local_, 1);
    line->addWidget(utc_, 1);
    // Acts when the mouse button goes down, not on release.
    connect(local_, &QPushButton::pressed, this, [this] { on_sdrs_time(sdrsharp_time::LOCAL); });
    connect(utc_, &QPushButton::pressed, this, [this] { on_sdrs_time(sdrsharp_time::UTC); });
    layout->addWidget(row);
    layout->addStretch(1);

    auto* foot = new QWidget(this);
    foot->setFixedHeight(dp_int(30));
    auto* foot_line = row_layout(foot, 0, 0);
    auto* close = make_button("Close", foot, "button_close");
    connect(close, &QPushButton::pressed, this, [this] { on_close(); });
    // Equal stretches on both sides leave "Close" the middle third of the foot.
    foot_line->addStretch(1);
    foot_line->addWidget(close, 1);
    foot_line->addStretch(1);
    layout->addWidget(foot);
    // Needs both buttons to exist, and shows the stored choice before the first press.
    update_sdrs();
}

void AdvancedImportDialog::on_sdrs_time(std::string_view mode) {
    set_sdrsharp_time_mode(advanced_settings_, mode);
    update_sdrs();
}

void AdvancedImportDialog::update_sdrs() {
    const AdvancedButtons buttons = advanced_buttons(advanced_settings_);
    local_->set_down(buttons.local);
    utc_->set_down(buttons.utc);
}

AdvancedImportDialog* show_advanced_import(DialogHost& host, Json& advanced_settings) {
    auto* content = new AdvancedImportDialog(advanced_settings);
    DialogOptions options;
    options.title = "Advanced Import Settings";
    options.size = DialogSize::fixed_dp(680, 280);
    options.help = PopupContent::Import;
    // The handle exists only once open_dialog has returned, so it cannot be passed to the
    // constructor.
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
