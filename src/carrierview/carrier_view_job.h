#pragma once
// One spectrum line to compute: which frames of which recordings, how to mix and
// resample them. The generator plans the jobs; a line worker computes each.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/utc_time.h"

namespace brellix::carrierview {

struct CarrierViewJob {
    std::size_t index = 0;      // row of the line in the view; jobs count 0, 1, 2 ... in time order
    UtcTime date{};             // start of the time step (the row's date)
    // The recording holding the first frame, and the next recording when the
    // frames run past the end of the first (read from its frame 0 on).
    std::vector<std::string> file_list;
    std::string file_format;
    std::int64_t file1_frame_offset = 0;  // first frame in file_list[0]
    std::int64_t sample_num_input = 0;    // frames of one line
    double sample_rate_input = 0.0;       // Hz
    // Recording centre minus the wanted carrier: mixing by exp(+j2πfn/fs) moves
    // the carrier to 0 Hz.
    double frequency_hz = 0.0;
    double resolution_hz = 0.0;
    std::int64_t sample_up = 1;    // line rate = input rate × up / down
    std::int64_t sample_down = 1;
};

// One row of a carrier view: the normalised log-magnitude spectrum, 0 to 1, the
// wanted carrier at element size() / 2, lower frequencies to the left.
using SpectrumLine = std::vector<double>;

// Bins of a line of `sample_num_input` frames: ⌈N·up/down⌉.
std::size_t line_length(std::int64_t sample_num_input, std::int64_t up, std::int64_t down);

}  // namespace brellix::carrierview
