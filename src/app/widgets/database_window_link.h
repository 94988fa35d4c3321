#pragma once
// How the player's reports reach the station database panel the window hosts
// (DatabasePanelHost): channel changes, play times and the exact frequency heard
// go to the open panel. Made before the window, bound to its host once the window
// exists. The logbook's share (SidePanelsWithLogbook) passes the rest on to it.

#include <cmath>

#include "app/widgets/database_panel_host.h"
#include "app/window_seams.h"

namespace brellix::app {

class DatabaseSidePanel final : public SidePanels {
public:
    void bind(DatabasePanelHost* host) { host_ = host; }

    void update_database_widget(std::optional<double> frequency_khz) override {
        if (!host_) return;
        // The station list knows whole kHz.
        host_->update_database_widget(frequency_khz ? std::optional<int>(static_cast<int>(std::lround(*frequency_khz)))
                                                    : std::nullopt);
    }
    // The logbook panel is the logbook share's.
    void update_logbook_widget(std::optional<double>) override {}
    void database_time_changed(UtcTime date) override {
        if (host_) host_->on_time_changed(date);
    }
    void database_frequency_exact(double frequency_khz) override {
        if (host_) host_->on_frequency_exact(frequency_khz);
    }

private:
    DatabasePanelHost* host_ = nullptr;
};

}  // namespace brellix::app
