#pragma once
// The neighbour-channel eliminators: which channels next to the tuned one the
// two "NCE" switches suppress, by the channel raster of the analysis shown.

#include <optional>
#include <string>
#include <vector>

#include "radio/radio_filter_design.h"

namespace brellix::player {

inline constexpr double kEliminatorStrength = 0.5;

// The eliminator list for the switches: the lower neighbour's entry first (when
// `left` is on), then the upper one's (when `right` is on); entries are (offset
// from the tuned channel, filter width, strength) in Hz.
//   "analysis_9k": ±9000 Hz, 10000 Hz wide; "analysis_5k": ±5000 Hz, 6000 Hz
//   wide; "analysis_10k" and "analysis_10k_lowres": the two nearest channels of
//   the 531 + 9 n kHz raster around the tuned channel, 6000 Hz wide (a tuned
//   channel on that raster itself gets its two raster neighbours, ±9000 Hz);
//   every other analysis: none. No tuned channel (none or 0): none.
std::vector<Eliminator> eliminator_list(const std::string& analysis_name, std::optional<double> channel_khz,
                                        bool left, bool right, double strength = kEliminatorStrength);

}  // namespace brellix::player
