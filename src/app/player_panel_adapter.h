#pragma once
// The player panel behind the window's seam. The window's player link drives the
// panel's logic (player::PlayerPanel) and its pass-band editor through
// PlayerPanel as it would any panel; the panel's reports reach the link's
// callback in the link's terms; the panel calls the receiver's own setters
// (player::PanelRadio) itself.

#include <functional>
#include <optional>

#include "app/window_seams.h"
#include "player/panel_interfaces.h"
#include "player/player_panel.h"

namespace brellix::app {

// A report of the panel in the link's terms; none when the link has nothing to
// keep it under (a carrier offset or a phasing setting before any channel is
// tuned).
std::optional<PlayerCommandValue> link_command_value(const player::PanelValue& value);
// The link's answer in the panel's terms.
player::PanelAnswer panel_answer(const PlayerCommandResult& result);

class PlayerPanelAdapter final : public PlayerPanel {
public:
    // `editor_contains`: whether the pass-band editor lies under a window
    // position (pixels, y downward); nothing is when none is given.
    PlayerPanelAdapter(player::PlayerPanel& panel, player::PassBandEditor& editor, player::PanelRadio& radio,
                       std::function<bool(int x, int y)> editor_contains = {});

    // ---- set-up
    void setup_player(PlayerWidgetCallback callback) override;
    void set_frequency_resolution(const std::string& resolution) override {
        panel_.set_frequency_resolution(resolution);
    }
    void set_bandpass_callbacks(BandpassCallbacks callbacks) override;
    void start_widget(std::optional<UtcTime> date) override { panel_.start_widget(date); }

    // ---- stored values
    void set_volume(double level, bool mute) override { panel_.set_volume(level, mute); }
    void set_spikefilter(double value) override { panel_.set_spikefilter(value); }
    void set_highpass(double cutoff_hz) override { panel_.set_highpass(cutoff_hz); }
    void set_demodulator(const std::string& name) override { panel_.set_demodulator(name); }
    void set_phasing(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance) override {
        panel_.set_phasing(phase, balance);
    }

    // ---- a frequency's settings
    // A channel comes alone (a new one starts at offset 0 and the window's
    // stored offset follows with set_fsam_offset); without a channel the
    // offset and the lock are the receiver's PLL report.
    void set_frequency(std::optional<double> frequency_khz, double carrier_offset_hz = 0.0,
                       bool pll_locked = false) override;
    void set_player_parameters(FrequencyParameters parameters) override { panel_.set_player_parameters(parameters); }
    void set_bandpass_parameters(FrequencyParameters parameters) override { editor_.set_player_parameters(parameters); }
    void set_fsam_offset(double offset_hz) override { panel_.set_fsam_offset(offset_hz); }
    void enable_phasing(bool enable) override { panel_.enable_phasing(enable); }
    void set_phasing_balance_max(double value) override { panel_.set_phasing_balance_max(value); }

    // ---- what the receiver reports
    void radio_fft_data(const std::vector<double>& levels_db) override { panel_.radio_fft_data(levels_db); }
    void radio_carrier_data(double points_per_hz, const std::vector<double>& levels_db) override {
        panel_.radio_carrier_data(points_per_hz, levels_db);
    }
    void radio_date_data(UtcTime date) override { panel_.radio_date_data(date); }
    void set_spike_counter_text(const std::string& text) override { panel_.set_spike_counter_text(text); }
    void recorder_stopped() override { panel_.recorder_stopped(); }
    double get_carrier_offset_hz() const override { return panel_.get_carrier_offset_hz(); }
    void clear_for_new_file() override { panel_.clear_for_new_file(); }

    // ---- loading and the pointer
    void set_analysis_name(const std::string& analysis_name) override { panel_.set_analysis_name(analysis_name); }
    bool bandpass_contains(int x, int y) const override { return editor_contains_ && editor_contains_(x, y); }
    // Nothing to pass on: the editor's own widget tracks the pointer over it and
    // is told when it leaves (hover cursor and hints), so the window's hand-off
    // would only repeat what the editor already did.
    void bandpass_on_mouse_pos(int, int) override {}
    void bandpass_on_mouse_pos_outside() override {}

private:
    player::PlayerPanel& panel_;
    player::PassBandEditor& editor_;
    player::PanelRadio& radio_;
    std::function<bool(int, int)> editor_contains_;
};

}  // namespace brellix::app
