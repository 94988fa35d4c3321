/*
 * Pure functions from a demodulator name and numbers to keys, bands, rounded values and texts;
 * they keep no state. A name they do not list gets the AM family's values.
 */
#include "player/bandpass_rules.h"

#include "platform/number_text.h"

namespace brellix::player {

namespace {
bool has_own_band(const std::string& d) { return d == "USB" || d == "LSB" || d == "DSB" || d == "FM"; }
std::string whole(double value) { return integer_text(static_cast<std::int64_t>(round_half_even(value))); }
}  // namespace

std::string parameter_key(const std::string& parameter, const std::string& demodulator) {
    return has_own_band(demodulator) ? parameter + "-" + demodulator : parameter;
}

PassBand default_pass_band(const std::string& demodulator) {
    if (demodulator == "USB") return {1750, 3480};
    if (demodulator == "LSB") return {-1750, 3480};
    if (demodulator == "DSB") return {0, 3480};
    if (demodulator == "FM") return {0, 150000};
    return {0, 7000};
}

// For w = 3500, USB gives centre 1760 and width 3480, which is 20 to 3500 Hz.
PassBand preset_pass_band(const std::string& demodulator, double w) {
    if (demodulator == "USB") return {w / 2 + 10, w - 20};
    if (demodulator == "LSB") return {-(w / 2 + 10), w - 20};
    return {0, 2 * w};
}

// A width in steps of 20 has a half in steps of 10, so both edges fall on multiples of 10 Hz like
// the centre. Halves go to even: 3490 / 20 = 174.5 becomes 174, thus 3480.
PassBand rounded_pass_band(PassBand band) {
    return {round_half_even(band.center_hz / 10) * 10, round_half_even(band.bandwidth_hz / 20) * 20};
}

double rounded_notch_center(double center_hz) { return round_half_even(center_hz / 10) * 10; }

std::string pass_band_status_text(const PassBand& band) {
    return "Bandpass: " + whole(band.center_hz - band.bandwidth_hz / 2) + ".." +
           whole(band.center_hz + band.bandwidth_hz / 2) + " Hz";
}

// Takes the full width and shows half of it: 200 reads as "+/- 100 Hz".
std::string notch_status_text(double center_hz, double width_hz) {
    return "Notch: " + whole(center_hz) + " Hz +/- " + whole(width_hz / 2) + " Hz";
}

// The FM scale is about twelve times coarser, and the notch and pass-band steps are ten times
// larger.
double demodulator_hz_per_dp(const std::string& demodulator) { return demodulator == "FM" ? 571.43 : 46.875; }
double notch_raster_hz(const std::string& demodulator) { return demodulator == "FM" ? 400 : 40; }
double pass_band_raster_hz(const std::string& demodulator) { return demodulator == "FM" ? 2000 : 200; }

}  // namespace brellix::player
