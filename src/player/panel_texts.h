#pragma once
// The player panel's read-outs and captions, and the volume curve of its slider.

#include <chrono>
#include <string>

#include "platform/utc_time.h"

namespace brellix::player {

// Tuned frequency: "999 kHz" in AM (the channel as it is), "98.7 MHz" in FM,
// otherwise the exact frequency (channel plus carrier offset) in kHz with six
// decimals at resolution "0.001", four at "0.1", three for any other text.
std::string frequency_readout_text(double channel_khz, double carrier_offset_hz, const std::string& demodulator,
                                   const std::string& frequency_resolution);

// Play time of day, UTC: "21:05:09".
std::string play_time_text(UtcTime date);

// Running recording time: minutes without leading zeros, seconds in two digits
// ("0:07", "75:02"); whole days are dropped.
std::string recorder_time_text(std::chrono::microseconds elapsed);

// Spike filter strength: "OFF" at 0, "MAX" at 1, otherwise the percentage cut
// to a whole number ("50%").
std::string spike_filter_text(double strength);

// Output high-pass: "100 Hz".
std::string highpass_text(double cutoff_hz);

// A width preset in kHz: one decimal below 10 kHz ("[3.5]"), whole kHz above
// ("[25]").
std::string preset_button_text(int audio_width_hz);

// The volume slider's position (0 to 1) as the receiver's factor: s / (8 − 7 s),
// slow at first, 1 at the top.
double volume_factor(double slider_position);

}  // namespace brellix::player
