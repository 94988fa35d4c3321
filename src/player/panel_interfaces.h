#pragma once
// What the player panel talks to: the receiver's setters it calls itself, the
// window's one callback (reports of the controls, questions, playback moves),
// and its two embedded displays, the pass-band editor and the carrier waterfall.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"
#include "radio/radio_filter_design.h"

namespace brellix::player {

// The settings of one tuned frequency (pass bands per demodulator family,
// notches, eliminator switches). The window keeps one per frequency; the panel
// and the editor change the handed mapping in place.
using FrequencyParameters = std::shared_ptr<nlohmann::ordered_json>;

// "property-phasing": phase and balance code ("A", "B" or a number with two
// decimals) of the tuned frequency (none before any tuning).
struct PhasingReport {
    std::optional<double> frequency_khz;
    int phase_degrees = 0;
    nlohmann::ordered_json balance = 0;
};

// "property-fsam-offset": the carrier offset applied to the tuned frequency.
struct FsamOffsetReport {
    std::optional<double> frequency_khz;
    double offset_hz = 0.0;
};

// What a command to the window carries and what it answers. Commands:
// "property-volume", "property-spikefilter", "property-highpass" (double),
// "property-demodulator" (text), "property-phasing", "property-fsam-offset"
// (reports), "recorder" (flag; answers the recorder's state), "change_date"
// (date), "play_pause" (nothing).
using PanelValue = std::variant<std::monostate, double, bool, std::string, UtcTime, PhasingReport, FsamOffsetReport>;
using PanelAnswer = std::variant<std::monostate, bool, std::string>;
using PanelCallback = std::function<PanelAnswer(const std::string& command, const PanelValue& value)>;

// The receiver controller's setters the panel calls directly.
class PanelRadio {
public:
    virtual ~PanelRadio() = default;
    virtual std::vector<std::string> get_demodulator_list() const = 0;
    virtual std::vector<std::string> get_binaural_modes() const = 0;
    virtual void set_volume(double volume) = 0;
    virtual void set_output_highpass(double cutoff_hz) = 0;
    virtual void set_spikefilter(double strength) = 0;
    virtual void set_phasing(double phase_degrees, double balance_a, double balance_b) = 0;
    virtual void set_eliminator(std::vector<Eliminator> eliminators) = 0;
    virtual void set_binaural_mode(const std::string& mode) = 0;
    virtual void set_carrier_offset(double offset_hz) = 0;
    virtual void set_fftdata(double resolution_hz, std::int64_t sample_num, bool after_filter) = 0;
};

// The editor's three outward calls, given by the window: the receiver's pass
// band and notch list, and the status bar's transient hint.
struct BandpassCallbacks {
    std::function<void(double center_hz, double bandwidth_hz)> set_bandpass;
    std::function<void(std::vector<Notch> bandstops)> set_bandstop;
    std::function<void(const std::string& hint)> status_bar;
};

// The pass-band and notch editor as the panel drives it.
class PassBandEditor {
public:
    virtual ~PassBandEditor() = default;
    // The panel hears (centre, width) after every pass-band change and after a
    // demodulator switch.
    virtual void set_pass_band_listener(std::function<void(int center_hz, int bandwidth_hz)> listener) = 0;
    virtual void set_callbacks(BandpassCallbacks callbacks) = 0;
    virtual void set_demodulator(const std::string& demodulator) = 0;
    // A width preset: the audio width in Hz.
    virtual void on_bandwidth(int audio_width_hz) = 0;
    // 1, 2 or 4; none redraws at the zoom in force.
    virtual void on_zoom(std::optional<int> zoom) = 0;
    virtual void set_player_parameters(FrequencyParameters parameters) = 0;
    // One audio spectrum row, levels in dB, the carrier in the middle.
    virtual void fftdata(std::span<const double> levels_db) = 0;
    // Another file: the spectrum of the old one goes.
    virtual void clear_spectrum() = 0;
};

// The live carrier waterfall as the panel drives it.
class CarrierDisplay {
public:
    virtual ~CarrierDisplay() = default;
    // The panel hears each carrier offset the user sets in the display.
    virtual void set_offset_listener(std::function<void(double offset_hz)> listener) = 0;
    virtual void set_demodulator(const std::string& demodulator) = 0;
    virtual void set_carrier_offset(double offset_hz) = 0;
    virtual void reset() = 0;
    // Another file: the old lines go from the picture at once.
    virtual void clear() = 0;
    virtual void carrier_data(double points_per_hz, std::span<const double> levels_db) = 0;
};

}  // namespace brellix::player
