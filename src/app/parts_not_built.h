#pragma once
// The program's stand-in for the one part beside the window that it does not
// host yet, the player panel: it does what the program does without that panel
// and is replaced by the real panel when the window hosts it.

#include <string>

#include "app/window_seams.h"

namespace brellix::app {

// No player panel on screen: the stored volume reaches the receiver as the
// panel's slider would hand it on (level / (8 - 7 level), 0 while muted); the
// other settings stay as stored; nothing to show, nothing under the pointer.
class PlayerPanelNotBuilt final : public PlayerPanel {
public:
    explicit PlayerPanelNotBuilt(PlayerRadio& radio) : radio_(radio) {}
    void setup_player(PlayerWidgetCallback) override {}
    void set_frequency_resolution(const std::string&) override {}
    void set_bandpass_callbacks(BandpassCallbacks) override {}
    void start_widget(std::optional<UtcTime>) override {}
    void set_volume(double level, bool mute) override { radio_.set_volume(mute ? 0.0 : level / (8.0 - 7.0 * level)); }
    void set_spikefilter(double) override {}
    void set_highpass(double) override {}
    void set_demodulator(const std::string&) override {}
    void set_phasing(const nlohmann::ordered_json&, const nlohmann::ordered_json&) override {}
    void set_frequency(std::optional<double>, double, bool) override {}
    void set_player_parameters(FrequencyParameters) override {}
    void set_bandpass_parameters(FrequencyParameters) override {}
    void set_fsam_offset(double) override {}
    void enable_phasing(bool) override {}
    void set_phasing_balance_max(double) override {}
    void radio_fft_data(const std::vector<double>&) override {}
    void radio_carrier_data(double, const std::vector<double>&) override {}
    void radio_date_data(UtcTime) override {}
    void set_spike_counter_text(const std::string&) override {}
    double get_carrier_offset_hz() const override { return 0.0; }
    void set_analysis_name(const std::string&) override {}
    bool bandpass_contains(int, int) const override { return false; }
    void bandpass_on_mouse_pos(int, int) override {}
    void bandpass_on_mouse_pos_outside() override {}

private:
    PlayerRadio& radio_;
};

}  // namespace brellix::app
