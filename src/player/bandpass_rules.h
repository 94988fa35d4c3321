#pragma once
// Rules of the receiver's pass band and notches that depend on the demodulator
// alone: the key under which a frequency's mapping keeps its pass band, the
// defaults, the width presets, the rounding and the status-bar texts.

#include <string>

namespace brellix::player {

struct PassBand {
    double center_hz = 0.0;
    double bandwidth_hz = 0.0;
    bool operator==(const PassBand&) const = default;
};

// "center" or "bandwidth" for the AM family (AM, SAM, FSAM and any unknown
// name), with "-USB", "-LSB", "-DSB" or "-FM" for those: every frequency keeps
// five pass bands.
std::string parameter_key(const std::string& parameter, const std::string& demodulator);

// The pass band a frequency starts with: USB 10 … 3490 Hz, LSB its mirror, DSB
// ±1740 Hz, FM ±75 kHz, the AM family ±3500 Hz.
PassBand default_pass_band(const std::string& demodulator);

// A width preset (audio width w): USB from 20 Hz to w, LSB its mirror, every
// other demodulator ±w; before rounding.
PassBand preset_pass_band(const std::string& demodulator, double audio_width_hz);

// The centre to a multiple of 10 Hz, the width to a multiple of 20 Hz, halves to
// the even neighbour.
PassBand rounded_pass_band(PassBand band);
// A notch centre to a multiple of 10 Hz, halves to the even neighbour.
double rounded_notch_center(double center_hz);

// "Bandpass: -3500..3500 Hz" and "Notch: 1230 Hz +/- 100 Hz": whole numbers,
// halves to the even one.
std::string pass_band_status_text(const PassBand& band);
std::string notch_status_text(double center_hz, double width_hz);

// The demodulator's scale in Hz per dp and its edit rasters.
double demodulator_hz_per_dp(const std::string& demodulator);
double notch_raster_hz(const std::string& demodulator);
double pass_band_raster_hz(const std::string& demodulator);

}  // namespace brellix::player
