// The player panel's demodulator, tuned frequency, carrier offset, presets, zoom,
// time skip and read-outs.
#include <cmath>

#include "player/panel_texts.h"
#include "player/player_panel.h"

namespace brellix::player {

void PlayerPanel::press_demodulator(int index) {
    const ChangeScope scope(*this);
    if (index < 0 || index >= static_cast<int>(demodulator_names_.size())) return;
    const std::string name = demodulator_names_[static_cast<std::size_t>(index)];
    apply_demodulator(name);
    // The window keeps the name and restarts playback with it.
    report("property-demodulator", name);
}

void PlayerPanel::set_demodulator(const std::string& demodulator) {
    const ChangeScope scope(*this);
    apply_demodulator(demodulator);
}

void PlayerPanel::apply_demodulator(const std::string& demodulator) {
    // The offset found in SAM becomes the frequency's FSAM offset.
    if (demodulator_ == "SAM" && demodulator == "FSAM")
        report("property-fsam-offset", FsamOffsetReport{channel_khz_, carrier_offset_hz_});
    demodulator_ = demodulator;
    display_.lock_mark.clear();
    display_.demodulator_down = down_where(demodulator_names_, demodulator_);
    editor_.set_demodulator(demodulator_);
    carrier_.set_demodulator(demodulator_);
    set_frequency(std::nullopt, carrier_offset_hz_);
    if (radio_ != nullptr) radio_->set_carrier_offset(carrier_offset_hz_);
    update_carrier_view(carrier_offset_hz_);
    presets_ = demodulator_ == "FM" ? &kPresetsFm : &kPresetsAm;
    request_spectrum();
    for (std::size_t i = 0; i < presets_->size(); ++i) display_.preset_texts[i] = preset_button_text((*presets_)[i]);
    // The editor reported its band against the old row; the buttons follow the new one.
    mark_presets();
}

void PlayerPanel::set_frequency(std::optional<double> channel_khz, std::optional<double> carrier_offset_hz,
                                bool pll_locked) {
    const ChangeScope scope(*this);
    if (channel_khz && channel_khz != channel_khz_) {
        loop_.end_loop();
        update_carrier_view(0.0);
        channel_khz_ = channel_khz;
        carrier_offset_hz = 0.0;
    }
    if (!channel_khz_) return;
    if (demodulator_ == "AM" || demodulator_ == "FM") {
        carrier_offset_hz_ = 0.0;
        update_carrier_view(0.0);
        display_.frequency = frequency_readout_text(*channel_khz_, 0.0, demodulator_, frequency_resolution_);
        display_.lock_mark.clear();
        return;
    }
    if (carrier_offset_hz) carrier_offset_hz_ = *carrier_offset_hz;
    update_carrier_view(carrier_offset_hz_);
    display_.frequency = frequency_readout_text(*channel_khz_, carrier_offset_hz_, demodulator_, frequency_resolution_);
    display_.lock_mark = demodulator_ == "SAM" && pll_locked ? "PLL lock" : "";
}

void PlayerPanel::update_carrier_view(double offset_hz) { carrier_.set_carrier_offset(offset_hz); }

void PlayerPanel::set_fsam_offset(double offset_hz) {
    const ChangeScope scope(*this);
    apply_fsam_offset(offset_hz);
}

void PlayerPanel::apply_fsam_offset(double offset_hz) {
    const ChangeScope scope(*this);
    carrier_offset_hz_ = offset_hz;
    if (radio_ != nullptr) radio_->set_carrier_offset(offset_hz);
    // AM and FM set the offset back to 0 here, so that is what the window stores.
    set_frequency(std::nullopt, offset_hz, false);
    report("property-fsam-offset", FsamOffsetReport{channel_khz_, carrier_offset_hz_});
}

void PlayerPanel::press_zoom(int index) {
    const ChangeScope scope(*this);
    if (index < 0 || index >= static_cast<int>(kZoomFactors.size())) return;
    for (std::size_t i = 0; i < kZoomFactors.size(); ++i) display_.zoom_down[i] = static_cast<int>(i) == index;
    editor_.on_zoom(kZoomFactors[static_cast<std::size_t>(index)]);
}

void PlayerPanel::press_preset(int index) {
    const ChangeScope scope(*this);
    if (index < 0 || index >= static_cast<int>(presets_->size())) return;
    editor_.on_bandwidth((*presets_)[static_cast<std::size_t>(index)]);
}

void PlayerPanel::on_bandpass(int center_hz, int bandwidth_hz) {
    const ChangeScope scope(*this);
    last_pass_band_ = {center_hz, bandwidth_hz};
    mark_presets();
}

// A preset shows pressed when the pass band is exactly what the preset makes:
// in USB from 20 Hz up, in LSB down to -20 Hz, otherwise centred on the carrier.
void PlayerPanel::mark_presets() {
    display_.preset_down = {};
    if (!last_pass_band_) return;
    const double center = last_pass_band_->first;
    const double bandwidth = last_pass_band_->second;
    bool match = false;
    long width = 0;
    if (demodulator_ == "USB" || demodulator_ == "LSB") {
        const double edge = demodulator_ == "USB" ? center - bandwidth / 2 : center + bandwidth / 2;
        match = std::trunc(edge) == (demodulator_ == "USB" ? 20.0 : -20.0);
        width = static_cast<long>(std::trunc(bandwidth + 20));
    } else {
        match = std::trunc(center) == 0.0;
        width = static_cast<long>(std::trunc(bandwidth / 2));
    }
    if (!match) return;
    for (std::size_t i = 0; i < presets_->size(); ++i) display_.preset_down[i] = (*presets_)[i] == width;
}

void PlayerPanel::press_time_skip(int index, bool left_button) {
    const ChangeScope scope(*this);
    loop_.on_time_skip(index, left_button);
}

void PlayerPanel::press_play_pause() {
    const ChangeScope scope(*this);
    report("play_pause", std::monostate{});
}

void PlayerPanel::change_date(UtcTime date) { report("change_date", date); }

void PlayerPanel::radio_date_data(UtcTime date) {
    const ChangeScope scope(*this);
    // A date at the loop's end jumps back; the restart's own date is shown instead.
    if (!loop_.take_date(date)) return;
    show_date(date);
}

void PlayerPanel::show_date(UtcTime date) {
    display_.time = play_time_text(date);
    display_.recorder.clear();
    if (recorder_.value() && recorder_start_)
        display_.recorder = recorder_time_text(local_now_() - *recorder_start_);
}

void PlayerPanel::radio_fft_data(std::span<const double> levels_db) { editor_.fftdata(levels_db); }

void PlayerPanel::radio_carrier_data(double points_per_hz, std::span<const double> levels_db) {
    carrier_.carrier_data(points_per_hz, levels_db);
}

// ---- controls as the widget reaches them

void PlayerPanel::user_moves(PanelSlider which, double value) {
    const ChangeScope scope(*this);
    SliderControl& slider = slider_control(which);
    if (slider.enabled) slider.value.set(value);
}

void PlayerPanel::user_switches(PanelSwitch which, bool on) {
    const ChangeScope scope(*this);
    switch_control(which).set(on);
}

SliderControl& PlayerPanel::slider_control(PanelSlider which) {
    switch (which) {
        case PanelSlider::volume: return volume_;
        case PanelSlider::highpass: return highpass_;
        case PanelSlider::spikefilter: return spikefilter_;
        case PanelSlider::phase: return phase_;
        case PanelSlider::balance: return balance_;
    }
    return volume_;
}

const SliderControl& PlayerPanel::slider(PanelSlider which) const {
    return const_cast<PlayerPanel*>(this)->slider_control(which);
}

WatchedValue<bool>& PlayerPanel::switch_control(PanelSwitch which) {
    switch (which) {
        case PanelSwitch::nce_left: return nce_left_;
        case PanelSwitch::nce_right: return nce_right_;
        case PanelSwitch::recorder: return recorder_;
    }
    return recorder_;
}

bool PlayerPanel::switch_on(PanelSwitch which) const {
    return const_cast<PlayerPanel*>(this)->switch_control(which).value();
}

}  // namespace brellix::player
