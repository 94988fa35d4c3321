#include "player/player_panel.h"

#include <algorithm>
#include <cmath>

#include "model/phasing_limits.h"
#include "player/neighbour_channels.h"
#include "player/panel_texts.h"
#include "player/phasing_weights.h"

namespace brellix::player {

namespace {

LocalTime system_local_now() {
    return local_from_utc(std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now()));
}

void set_slider(SliderControl& slider, double value, double minimum, double maximum, int steps, bool enabled) {
    slider.value.set_quiet(value);
    slider.minimum = minimum;
    slider.maximum = maximum;
    slider.steps = steps;
    slider.enabled = enabled;
}

}  // namespace

std::vector<bool> PlayerPanel::down_where(const std::vector<std::string>& names, const std::string& chosen) {
    std::vector<bool> down;
    for (const auto& name : names) down.push_back(name == chosen);
    return down;
}

PlayerPanel::PlayerPanel(PassBandEditor& editor, CarrierDisplay& carrier, double density, LocalClock local_now)
    : editor_(editor),
      carrier_(carrier),
      density_(density),
      local_now_(local_now ? std::move(local_now) : LocalClock(system_local_now)),
      loop_([this](UtcTime date) { change_date(date); }) {
    set_slider(volume_, 0.0, 0.0, 1.0, 30, true);
    set_slider(highpass_, output_highpass_, 20.0, 400.0, 380, true);
    set_slider(spikefilter_, 0.0, 0.0, 1.0, 100, true);
    set_slider(phase_, 0.0, -180.0, 180.0, 180, false);
    set_slider(balance_, 0.0, -1.0, 1.0, 50, false);
}

void PlayerPanel::setup_player(PanelCallback callback, PanelRadio& radio) {
    const ChangeScope scope(*this);
    editor_.set_pass_band_listener([this](int center, int bandwidth) { on_bandpass(center, bandwidth); });
    carrier_.set_offset_listener([this](double offset_hz) { apply_fsam_offset(offset_hz); });
    callback_ = std::move(callback);
    radio_ = &radio;
    analysis_name_.clear();
    bind_controls();
    set_phasing_balance_max(phasing_balance_max_ * 100.0);
    display_.zoom_down = {true, false, false};
    presets_ = &kPresetsAm;
    build_button_rows();
}

void PlayerPanel::bind_controls() {
    volume_.value.bind([this](double v) { on_volume_change(v); });
    phase_.value.set_quiet(ph_phase_);
    phase_.value.bind([this](double v) { on_phase_change(v); });
    balance_.value.set_quiet(ph_balance_);
    balance_.value.bind([this](double v) { on_balance_change(v); });
    spikefilter_.value.bind([this](double v) { on_spikefilter_change(v); });
    recorder_.bind([this](bool on) { on_switch_recorder(on); });
    nce_left_.bind([this](bool on) { on_switch_nce(PanelSwitch::nce_left, on); });
    nce_right_.bind([this](bool on) { on_switch_nce(PanelSwitch::nce_right, on); });
    highpass_.value.set_quiet(output_highpass_);
    highpass_.value.bind([this](double v) { on_highpass_change(v); });
}

void PlayerPanel::build_button_rows() {
    demodulator_names_ = radio_->get_demodulator_list();
    binaural_names_ = radio_->get_binaural_modes();
    demodulator_ = demodulator_names_.empty() ? std::string() : demodulator_names_.front();
    binaural_mode_ = binaural_names_.empty() ? std::string() : binaural_names_.front();
    display_.demodulator_names = demodulator_names_;
    display_.binaural_names = binaural_names_;
    display_.demodulator_down = down_where(demodulator_names_, demodulator_);
    display_.binaural_down = down_where(binaural_names_, binaural_mode_);
}

PanelAnswer PlayerPanel::report(const std::string& command, const PanelValue& value) {
    if (!callback_) return std::monostate{};
    return callback_(command, value);
}

void PlayerPanel::start_widget(std::optional<UtcTime> date) {
    const ChangeScope scope(*this);
    loop_.seed_date(date);
    request_spectrum();
}

void PlayerPanel::request_spectrum() {
    if (radio_ == nullptr) return;
    const double per_dp = demodulator_ == "FM" ? kSpectrumHzPerDpFm : kSpectrumHzPerDp;
    radio_->set_fftdata(per_dp / density_, std::lround(kPanelWidthDp * density_), false);
}

// ---- volume, high-pass, spike filter

void PlayerPanel::set_volume(double level, bool mute) {
    const ChangeScope scope(*this);
    muted_ = mute;
    volume_.value.set(mute ? 0.0 : level);
    apply_volume(level);
}

void PlayerPanel::on_volume_change(double value) {
    // The move to 0 that muting makes reaches neither the window nor the receiver.
    if (muted_ && value == 0.0) return;
    report("property-volume", value);
    // Any move of the slider ends the mute before the receiver hears the level.
    muted_ = false;
    apply_volume(value);
}

void PlayerPanel::apply_volume(double value) {
    if (radio_ != nullptr) radio_->set_volume(muted_ ? 0.0 : volume_factor(value));
}

void PlayerPanel::set_highpass(double cutoff_hz) {
    const ChangeScope scope(*this);
    output_highpass_ = cutoff_hz;
    highpass_.value.set(cutoff_hz);
    display_.highpass = highpass_text(output_highpass_);
    if (radio_ != nullptr) radio_->set_output_highpass(cutoff_hz);
}

void PlayerPanel::on_highpass_change(double value) {
    output_highpass_ = value;
    display_.highpass = highpass_text(value);
    if (radio_ != nullptr) radio_->set_output_highpass(value);
    report("property-highpass", value);
}

void PlayerPanel::set_spikefilter(double strength) {
    const ChangeScope scope(*this);
    spikefilter_.value.set(strength);
    apply_spikefilter();
}

void PlayerPanel::on_spikefilter_change(double value) {
    apply_spikefilter();
    report("property-spikefilter", value);
}

void PlayerPanel::apply_spikefilter() {
    const double strength = spikefilter_.value.value();
    display_.spike_counter = spike_filter_text(strength);
    if (radio_ != nullptr) radio_->set_spikefilter(strength);
}

void PlayerPanel::set_spike_counter_text(const std::string& text) {
    const ChangeScope scope(*this);
    display_.spike_counter = text;
}

void PlayerPanel::clear_for_new_file() {
    const ChangeScope scope(*this);
    loop_.end_loop();
    loop_.seed_date(std::nullopt);
    channel_khz_.reset();
    carrier_offset_hz_ = 0.0;
    display_.frequency.clear();
    display_.lock_mark.clear();
    display_.time.clear();
    // The filter's setting in place of the old file's count.
    display_.spike_counter = spike_filter_text(spikefilter_.value.value());
    editor_.clear_spectrum();
    update_carrier_view(0.0);
    carrier_.clear();
}

// ---- phasing

void PlayerPanel::enable_phasing(bool enable) {
    const ChangeScope scope(*this);
    balance_.enabled = enable;
    phase_.enabled = enable;
    display_.phase_invert_enabled = enable;
    if (enable) return;
    balance_.value.set(0.0);
    phase_.value.set(0.0);
}

void PlayerPanel::set_phasing_balance_max(double percent) {
    const ChangeScope scope(*this);
    // Within what the setting can be: a bound beyond gives weights of no use.
    phasing_balance_max_ =
        balance_bound(std::isnan(percent) ? 200.0 : std::clamp(percent, 0.0, kMostPhasingBalanceMaxPercent));
    balance_.minimum = -phasing_balance_max_;
    balance_.maximum = phasing_balance_max_;
    balance_.steps = 100;
}

void PlayerPanel::on_phase_change(double value) {
    ph_phase_ = static_cast<int>(std::trunc(value));
    apply_phasing();
    report_phasing();
}

void PlayerPanel::on_balance_change(double value) {
    ph_balance_ = value;
    apply_phasing();
    report_phasing();
}

void PlayerPanel::apply_phasing() {
    const ChannelWeights w = channel_weights(ph_balance_, phasing_balance_max_);
    if (radio_ != nullptr) radio_->set_phasing(ph_phase_, w.a, w.b);
}

void PlayerPanel::report_phasing() {
    report("property-phasing", PhasingReport{channel_khz_, ph_phase_, balance_code(ph_balance_, phasing_balance_max_)});
}

void PlayerPanel::press_phase_invert() {
    const ChangeScope scope(*this);
    if (!display_.phase_invert_enabled) return;
    ph_phase_ = inverted_phase(ph_phase_);
    apply_phasing();
    phase_.value.set(ph_phase_);
    report_phasing();
}

void PlayerPanel::set_phasing(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance) {
    const ChangeScope scope(*this);
    const double m = phasing_balance_max_;
    // The sliders hold their values within their ranges; what is no number
    // (NaN too) leaves them in the middle.
    const auto held = [](const nlohmann::ordered_json& value, double low, double high) {
        if (!value.is_number() || std::isnan(value.get<double>())) return 0.0;
        return std::clamp(value.get<double>(), low, high);
    };
    // The handlers stay out of it: a restored setting is no change of the user's.
    phase_.value.set_quiet(held(phase, phase_.minimum, phase_.maximum));
    double b = 0.0;
    if (balance == "A")
        b = -m;
    else if (balance == "B")
        b = m;
    else
        b = held(balance, -m, m);
    balance_.value.set_quiet(b);
    ph_phase_ = static_cast<int>(std::trunc(phase_.value.value()));
    ph_balance_ = b;
    apply_phasing();
}

// ---- neighbour-channel eliminators

void PlayerPanel::on_switch_nce(PanelSwitch which, bool on) {
    if (!channel_khz_ || *channel_khz_ == 0.0 || analysis_name_ == "analysis_1k") {
        nce_left_.set(false);
        nce_right_.set(false);
        return;
    }
    (which == PanelSwitch::nce_left ? eliminator_on_l_ : eliminator_on_r_) = on;
    set_eliminator();
}

void PlayerPanel::set_eliminator() {
    if (radio_ != nullptr)
        radio_->set_eliminator(eliminator_list(analysis_name_, channel_khz_, eliminator_on_l_, eliminator_on_r_));
    if (parameters_) {
        (*parameters_)["nce_left"] = eliminator_on_l_;
        (*parameters_)["nce_right"] = eliminator_on_r_;
    }
}

void PlayerPanel::set_player_parameters(FrequencyParameters parameters) {
    const ChangeScope scope(*this);
    if (!parameters) return;
    parameters_ = std::move(parameters);
    nlohmann::ordered_json& mapping = *parameters_;
    // A mapping damaged in the preferences starts over rather than failing.
    if (!mapping.is_object()) mapping = nlohmann::ordered_json::object();
    for (const char* key : {"nce_left", "nce_right"})
        if (!mapping.contains(key) || !mapping[key].is_boolean()) mapping[key] = false;
    eliminator_on_l_ = mapping["nce_left"].get<bool>();
    eliminator_on_r_ = mapping["nce_right"].get<bool>();
    nce_left_.set(eliminator_on_l_);
    nce_right_.set(eliminator_on_r_);
    set_eliminator();
    carrier_.reset();
}

// ---- recorder and binaural mode

void PlayerPanel::on_switch_recorder(bool on) {
    const PanelAnswer answer = report("recorder", on);
    const bool* state = std::get_if<bool>(&answer);
    const bool recording = state != nullptr && *state;
    // A refusal turns the switch back, which asks once more with false.
    recorder_.set(recording);
    if (recording) recorder_start_ = local_now_();
}

void PlayerPanel::recorder_stopped() {
    const ChangeScope scope(*this);
    recorder_.set_quiet(false);
    recorder_start_.reset();
    display_.recorder.clear();
}

void PlayerPanel::press_binaural(int index) {
    const ChangeScope scope(*this);
    if (index < 0 || index >= static_cast<int>(binaural_names_.size())) return;
    // The mode is locked while a recording runs.
    if (!recorder_.value()) binaural_mode_ = binaural_names_[static_cast<std::size_t>(index)];
    display_.binaural_down = down_where(binaural_names_, binaural_mode_);
    if (radio_ != nullptr) radio_->set_binaural_mode(binaural_mode_);
}

}  // namespace brellix::player
