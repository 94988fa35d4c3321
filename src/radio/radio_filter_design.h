#pragma once
// The receiver's filters and oscillators, designed by the controller and sent to
// the stages as settings. Warnings go to the debug output only; the design goes on
// with what is left.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "radio/player_settings.h"

namespace brellix {

inline constexpr std::size_t kBandpassTaps = 599;
inline constexpr std::size_t kEliminatorTaps = 299;
inline constexpr double kEliminatorCarrierHighpassHz = 150.0;

struct Notch {
    double offset_hz = 0.0;
    double width_hz = 0.0;
    bool operator==(const Notch&) const = default;
};

struct Eliminator {
    double frequency_offset_hz = 0.0;
    double cutoff_hz = 0.0;
    double strength = 0.0;
    bool operator==(const Eliminator&) const = default;
};

// The IF pass band after its limits: centre within ±10000 Hz, width from 500 Hz
// to the IF rate.
struct ClampedBand {
    double center_hz;
    double width_hz;
};
ClampedBand clamp_bandpass(double center_hz, double bandwidth_hz, double if_rate_hz);

// 599 taps: a Hamming low-pass at half the clamped width (held 1 Hz below half
// the rate) moved to the clamped centre.
ComplexTaps design_if_bandpass(ClampedBand band, double if_rate_hz);

// Edges of the audio band-pass: from the high-pass setting up to |centre| + width/2
// (15000 Hz for FM), held 1 Hz below half the AF rate.
std::pair<double, double> output_bandpass_edges(std::string_view demodulator, double center_hz, double bandwidth_hz,
                                                double highpass_hz, double af_rate_hz);

// Order-4 Butterworth band-pass in second-order sections with their step-response
// initial state, between two edges in Hz at a rate in Hz.
using OutputBandpassDesigner = std::function<OutputBandpass(double low_hz, double high_hz, double rate_hz)>;
OutputBandpass design_output_bandpass(double low_hz, double high_hz, double rate_hz);

// One second of exp(j·2π·offset·n/R), cut where it comes closest to whole periods
// and doubled until it covers two blocks and one sample.
ComplexTaps design_carrier_oscillator(double carrier_offset_hz, std::int64_t if_rate_hz,
                                      std::int64_t blocks_per_second);

// All notches in one 599-tap filter; none when the list is empty or every notch
// lies at or beyond half the rate.
std::optional<ComplexTaps> design_bandstop(const std::vector<Notch>& notches, double if_rate_hz);

// One 597-tap filter per eliminator that fits below half the rate.
std::vector<EliminatorDesign> design_eliminators(const std::vector<Eliminator>& eliminators, double if_rate_hz);

}  // namespace brellix
