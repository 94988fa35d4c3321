/*
 * Formats receiver and player values for the panel through independent, stateless functions that
 * leave the decimal work to the number_text helpers.
 */
#include "player/panel_texts.h"

#include <cmath>

#include "platform/number_text.h"

namespace brellix::player {

std::string frequency_readout_text(double channel_khz, double carrier_offset_hz, const std::string& demodulator,
                                   const std::string& frequency_resolution) {
    if (demodulator == "AM") return plain_number_text(channel_khz) + " kHz";
    if (demodulator == "FM") return fixed_text(channel_khz / 1000.0, 1) + " MHz";
    const int decimals = frequency_resolution == "0.001" ? 6 : frequency_resolution == "0.1" ? 4 : 3;
    // The channel is in kHz but the offset in Hz, so they are added in Hz: 999 kHz with 12.5 Hz
    // gives 999012.5, shown as "999.0125 kHz" at resolution "0.1".
    const double exact_hz = channel_khz * 1000.0 + carrier_offset_hz;
    return fixed_text(exact_hz / 1000.0, decimals) + " kHz";
}

std::string play_time_text(UtcTime date) {
    const CivilTime civil = civil_from_utc(date);
    const auto two = [](int v) { return (v < 10 ? "0" : "") + integer_text(v); };
    return two(civil.hour) + ":" + two(civil.minute) + ":" + two(civil.second);
}

std::string recorder_time_text(std::chrono::microseconds elapsed) {
    const std::int64_t whole = floor_div(elapsed.count(), 1000000);
    // Dropping whole days leaves at most 86399 seconds: 90061 becomes 3661, shown as "61:01",
    // since minutes do not roll over into hours.
    const std::int64_t seconds = floor_mod(whole, 86400);
    const std::int64_t rest = seconds % 60;
    return integer_text(seconds / 60) + ":" + (rest < 10 ? "0" : "") + integer_text(rest);
}

std::string spike_filter_text(double strength) {
    if (strength == 0.0) return "OFF";
    if (strength == 1.0) return "MAX";
    return integer_text(static_cast<std::int64_t>(std::trunc(strength * 100.0))) + "%";
}

std::string highpass_text(double cutoff_hz) { return plain_number_text(cutoff_hz) + " Hz"; }

std::string preset_button_text(int audio_width_hz) {
    if (audio_width_hz < 10000) return "[" + fixed_text(audio_width_hz / 1000.0, 1) + "]";
    return "[" + integer_text(audio_width_hz / 1000) + "]";
}

// The divisor falls from 8 to 1 over the slider's range, so it cannot reach zero there; position
// 0.5 gives 0.5 / 4.5, about 0.11.
double volume_factor(double slider_position) { return slider_position / (8.0 - 7.0 * slider_position); }

}  // namespace brellix::player
