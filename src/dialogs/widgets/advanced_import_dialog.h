#pragma once
// "Advanced Import Settings": the time zone of start times read from recording
// file names (SDR# names, raw I/Q names). A press writes the choice at once into
// the caller's mapping; "Close" only closes.

#include <QWidget>

#include "dialogs/import_parameters.h"
#include "view/widgets/dialog_popup.h"

namespace brellix {
class ToggleButton;
}

namespace brellix::dialogs {

class AdvancedImportDialog final : public QWidget {
public:
    // `advanced_settings` is the caller's mapping, changed in place.
    explicit AdvancedImportDialog(Json& advanced_settings);

    void set_popup(DialogPopup popup) { popup_ = popup; }
    // "LOCAL" or "UTC".
    void on_sdrs_time(std::string_view mode);
    void update_sdrs();
    void on_close() { popup_.close(); }

    ToggleButton* button_local() const { return local_; }
    ToggleButton* button_utc() const { return utc_; }

private:
    Json& advanced_settings_;
    DialogPopup popup_;
    ToggleButton* local_ = nullptr;
    ToggleButton* utc_ = nullptr;
};

// 680 x 280 dp, not closed by a click outside.
AdvancedImportDialog* show_advanced_import(DialogHost& host, Json& advanced_settings);

}  // namespace brellix::dialogs
