#pragma once
// The player panel as the window's player link drives it, and the one callback
// through which the panel reports its controls and asks the window for actions.
// The panel implements PlayerWidgetInterface; the link never sees its widgets.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"
#include "radio/radio_filter_design.h"

namespace brellix::app {

// "property-phasing": the phasing setting of a frequency, the phase in whole
// degrees; the balance is "A", "B" (the two ends of its range) or a number.
struct PhasingReport {
    double frequency_khz = 0.0;
    int phase_degrees = 0;
    nlohmann::ordered_json balance = 0;
};

// "property-fsam-offset": the carrier offset the user set for a frequency.
struct FsamOffsetReport {
    double frequency_khz = 0.0;
    double offset_hz = 0.0;
};

// What a command carries: nothing, a level or cut-off, a flag, a name, a date,
// or one of the two reports.
using PlayerCommandValue = std::variant<std::monostate, double, bool, std::string, UtcTime, PhasingReport,
                                        FsamOffsetReport>;
// What a command answers: nothing, the recorder's state, or a folder.
using PlayerCommandResult = std::variant<std::monostate, bool, std::string>;
using PlayerWidgetCallback =
    std::function<PlayerCommandResult(const std::string& command, const PlayerCommandValue& value)>;

// The settings mapping of one frequency (pass band, notches, eliminator
// switches). The panel and its band-pass editor keep it and change it in place;
// the window saves it with the preferences.
using FrequencyParameters = std::shared_ptr<nlohmann::ordered_json>;

// The band-pass editor's three callbacks: they drive the receiver's pass band
// and notches and write hints into the status bar.
struct BandpassCallbacks {
    std::function<void(double center_hz, double bandwidth_hz)> set_bandpass;
    std::function<void(std::vector<Notch> bandstops)> set_bandstop;
    std::function<void(const std::string& hint)> status_bar;
};

class PlayerWidgetInterface {
public:
    virtual ~PlayerWidgetInterface() = default;

    // ---- set-up
    virtual void setup_player(PlayerWidgetCallback callback) = 0;
    virtual void set_frequency_resolution(const std::string& resolution) = 0;
    virtual void set_bandpass_callbacks(BandpassCallbacks callbacks) = 0;
    // Keeps the date (none allowed) and asks the receiver for spectra.
    virtual void start_widget(std::optional<UtcTime> date) = 0;

    // ---- stored values handed to the controls (the panel applies each to the
    // receiver too)
    virtual void set_volume(double level, bool mute) = 0;
    virtual void set_spikefilter(double value) = 0;
    virtual void set_highpass(double cutoff_hz) = 0;
    virtual void set_demodulator(const std::string& name) = 0;
    virtual void set_phasing(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance) = 0;

    // ---- a frequency's settings
    // The tuned channel (none keeps it), the carrier offset shown beside it and
    // the PLL's lock mark.
    virtual void set_frequency(std::optional<double> frequency_khz, double carrier_offset_hz = 0.0,
                               bool pll_locked = false) = 0;
    virtual void set_player_parameters(FrequencyParameters parameters) = 0;
    virtual void set_bandpass_parameters(FrequencyParameters parameters) = 0;
    virtual void set_fsam_offset(double offset_hz) = 0;
    virtual void enable_phasing(bool enable) = 0;
    virtual void set_phasing_balance_max(double value) = 0;

    // ---- what the receiver reports
    virtual void radio_fft_data(const std::vector<double>& levels_db) = 0;
    virtual void radio_carrier_data(double points_per_hz, const std::vector<double>& levels_db) = 0;
    virtual void radio_date_data(UtcTime date) = 0;
    virtual void set_spike_counter_text(const std::string& text) = 0;
    // The receiver ended the clip (it could not be written): the recorder switch
    // shows off, without asking the window to stop it.
    virtual void recorder_stopped() = 0;
    // Another data file is loaded: the read-outs and live displays of the old one
    // go; the settings stay.
    virtual void clear_for_new_file() = 0;

    // The carrier offset the user set, in Hz.
    virtual double get_carrier_offset_hz() const = 0;
};

}  // namespace brellix::app
