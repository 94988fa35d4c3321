#pragma once
// How the player link's reports reach the station database panel the window
// hosts (DatabasePanelHost): a player link whose channel changes and play times
// also go to the open panel. Made before the window, bound to its host once the
// window exists.

#include <cmath>

#include "app/widgets/database_panel_host.h"
#include "app/window_seams.h"

namespace brellix::app {

class PlayerLinkWithDatabase final : public PlayerLink {
public:
    explicit PlayerLinkWithDatabase(PlayerLink& inner) : inner_(inner) {}
    void bind(DatabasePanelHost* host) { host_ = host; }

    void send_player_parameters(double frequency_khz) override { inner_.send_player_parameters(frequency_khz); }
    void restart_player(std::optional<double> frequency_khz, std::optional<UtcTime> date) override {
        inner_.restart_player(frequency_khz, date);
    }
    void update_database_widget(std::optional<double> frequency_khz) override {
        inner_.update_database_widget(frequency_khz);
        if (!host_) return;
        // The station list knows whole kHz.
        host_->update_database_widget(frequency_khz ? std::optional<int>(static_cast<int>(std::lround(*frequency_khz)))
                                                    : std::nullopt);
    }
    void update_logbook_widget(std::optional<double> frequency_khz) override {
        inner_.update_logbook_widget(frequency_khz);
    }
    void database_time_changed(UtcTime date) override {
        inner_.database_time_changed(date);
        if (host_) host_->on_time_changed(date);
    }
    std::optional<ClockOffsets> on_sdr_sampling_rate_offset_compensation_execute(
        const std::optional<std::string>& command, const std::optional<std::string>& mode,
        const std::optional<ClockOffsets>& values) override {
        return inner_.on_sdr_sampling_rate_offset_compensation_execute(command, mode, values);
    }
    void on_generate_carrier_view(double frequency_khz) override { inner_.on_generate_carrier_view(frequency_khz); }

private:
    PlayerLink& inner_;
    DatabasePanelHost* host_ = nullptr;
};

}  // namespace brellix::app
