/*
 * Stands in for the player panel by storing what the receiver and the window tell it, for tests to
 * read back through the accessors. Most setters only overwrite a member. Exceptions are
 * set_volume(), which also passes a converted level on to the function given at construction, and
 * recorder_stopped(), which counts. clear_for_new_file() resets what belongs to one recording and
 * keeps the user's settings.
 */
#pragma once
// A player panel without widgets, for tests and benchmarks: it keeps what the
// panel would show (date, channel, carrier offset, spike count, the stored
// values) and calls the receiver for the volume as the panel would.

#include <optional>
#include <string>
#include <vector>

#include "app/player_widget_interface.h"

namespace brellix::app {

class HeadlessPlayerWidget : public PlayerWidgetInterface {
public:
    // Called with the volume the panel would hand the receiver (0 while muted).
    explicit HeadlessPlayerWidget(std::function<void(double)> set_radio_volume = {})
        : set_radio_volume_(std::move(set_radio_volume)) {}

    void setup_player(PlayerWidgetCallback callback) override { callback_ = std::move(callback); }
    void set_frequency_resolution(const std::string& resolution) override { frequency_resolution_ = resolution; }
    void set_bandpass_callbacks(BandpassCallbacks callbacks) override { bandpass_ = std::move(callbacks); }
    // Overwrites the date even when none is given, so an earlier one does not survive a start
    // without a date.
    void start_widget(std::optional<UtcTime> date) override {
        started_ = true;
        date_ = date;
    }
    // The level is stored as given even while muted; only the receiver gets 0. For levels from 0
    // to 1 the divisor runs from 8 down to 1 and stays positive: 0.5 gives 0.5 / 4.5, about 0.111,
    // and 1 gives 1.
    void set_volume(double level, bool mute) override {
        volume_ = level;
        mute_ = mute;
        // The panel's curve: value / (8 − 7 × value), 0 while muted.
        if (set_radio_volume_) set_radio_volume_(mute ? 0.0 : level / (8.0 - 7.0 * level));
    }
    void set_spikefilter(double value) override { spikefilter_ = value; }
    void set_highpass(double cutoff_hz) override { highpass_ = cutoff_hz; }
    void set_demodulator(const std::string& name) override { demodulator_ = name; }
    void set_phasing(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance) override {
        phasing_ = {phase, balance};
    }
    // An empty frequency keeps the channel shown so far, while the offset and the lock state are
    // replaced on every call.
    void set_frequency(std::optional<double> frequency_khz, double carrier_offset_hz, bool pll_locked) override {
        if (frequency_khz) frequency_khz_ = frequency_khz;
        carrier_offset_hz_ = carrier_offset_hz;
        pll_locked_ = pll_locked;
    }
    void set_player_parameters(FrequencyParameters parameters) override { parameters_ = std::move(parameters); }
    void set_bandpass_parameters(FrequencyParameters parameters) override { bandpass_parameters_ = std::move(parameters); }
    // Shares its member with set_frequency(), so get_carrier_offset_hz() answers with whichever of
    // the two was called last.
    void set_fsam_offset(double offset_hz) override { carrier_offset_hz_ = offset_hz; }
    void enable_phasing(bool enable) override { phasing_enabled_ = enable; }
    void set_phasing_balance_max(double value) override { phasing_balance_max_ = value; }
    void radio_fft_data(const std::vector<double>& levels_db) override { fft_levels_ = levels_db; }
    void radio_carrier_data(double, const std::vector<double>&) override {}
    // Moves the same date that start_widget() set, so date() is the latest of both.
    void radio_date_data(UtcTime date) override { date_ = date; }
    void set_spike_counter_text(const std::string& text) override { spike_counter_ = text; }
    void recorder_stopped() override { ++recorder_stops_; }
    double get_carrier_offset_hz() const override { return carrier_offset_hz_; }
    // Volume, mute, demodulator, filters, phasing and the callbacks stay, and so do started_ and
    // the count of recorder stops. A test that compares recorder_stops() across files has to take
    // the difference.
    void clear_for_new_file() override {
        date_.reset();
        frequency_khz_.reset();
        carrier_offset_hz_ = 0.0;
        pll_locked_ = false;
        fft_levels_.clear();
        spike_counter_.clear();
    }

    bool started() const { return started_; }
    const std::optional<UtcTime>& date() const { return date_; }
    const std::optional<double>& frequency_khz() const { return frequency_khz_; }
    const std::string& demodulator() const { return demodulator_; }
    bool mute() const { return mute_; }
    double volume() const { return volume_; }
    // Refers to the stored member, so a later setup_player() changes what an earlier returned
    // reference shows.
    const PlayerWidgetCallback& callback() const { return callback_; }
    // How often the receiver turned the recorder switch off.
    int recorder_stops() const { return recorder_stops_; }

private:
    // May be empty, as it is by default. set_volume() tests it first, since calling an empty
    // std::function throws.
    std::function<void(double)> set_radio_volume_;
    PlayerWidgetCallback callback_;
    BandpassCallbacks bandpass_;
    std::string frequency_resolution_;
    bool started_ = false;
    int recorder_stops_ = 0;
    std::optional<UtcTime> date_;
    double volume_ = 0.0;
    bool mute_ = false;
    double spikefilter_ = 0.0;
    double highpass_ = 0.0;
    std::string demodulator_;
    std::pair<nlohmann::ordered_json, nlohmann::ordered_json> phasing_;
    // Empty until set_frequency() brings a value, and again after clear_for_new_file().
    std::optional<double> frequency_khz_;
    double carrier_offset_hz_ = 0.0;
    bool pll_locked_ = false;
    FrequencyParameters parameters_;
    FrequencyParameters bandpass_parameters_;
    bool phasing_enabled_ = false;
    double phasing_balance_max_ = 0.0;
    std::vector<double> fft_levels_;
    std::string spike_counter_;
};

}  // namespace brellix::app
