#pragma once
// How the player's reports reach the side panels the window hosts: channel
// changes, play times and the exact frequency heard go to the open station
// database panel (DatabasePanelHost), channel changes also to the logbook panel
// of the window's logbook share (LogbookWindowPart). Made before the window,
// bound to each once the window exists; unbound, a report reaches nothing.

#include <cmath>

#include "app/widgets/database_panel_host.h"
#include "app/widgets/logbook_window_part.h"
#include "app/window_seams.h"

namespace brellix::app {

class WindowSidePanels final : public SidePanels {
public:
    void bind(DatabasePanelHost* database) { database_ = database; }
    void bind(LogbookWindowPart* logbook) { logbook_ = logbook; }

    void update_database_widget(std::optional<double> frequency_khz) override {
        if (!database_) return;
        // The station list knows whole kHz.
        database_->update_database_widget(
            frequency_khz ? std::optional<int>(static_cast<int>(std::lround(*frequency_khz))) : std::nullopt);
    }
    void update_logbook_widget(std::optional<double> frequency_khz) override {
        if (logbook_) logbook_->panel_hosting().update_logbook_widget(frequency_khz);
    }
    void database_time_changed(UtcTime date) override {
        if (database_) database_->on_time_changed(date);
    }
    void database_frequency_exact(double frequency_khz) override {
        if (database_) database_->on_frequency_exact(frequency_khz);
    }

private:
    DatabasePanelHost* database_ = nullptr;
    LogbookWindowPart* logbook_ = nullptr;
};

}  // namespace brellix::app
