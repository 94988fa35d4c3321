#pragma once
// Planning a carrier view: the sizes of its lines and one job per time step of
// the requested range, read from the recordings of the data set.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "carrierview/carrier_view_job.h"
#include "carrierview/carrier_view_request.h"
#include "model/data_container.h"

namespace brellix::carrierview {

struct LineSizes {
    std::int64_t sample_up = 1;
    std::int64_t sample_down = 1;
    std::int64_t output_length = 0;     // bins of a line: bandwidth / resolution, truncated
    std::int64_t sample_num_input = 0;  // frames read per line: output_length × down / up, truncated
};

// The resampling pair takes the sampling rate to the bandwidth (both whole Hz).
LineSizes line_sizes(double sampling_rate_hz, double bandwidth_hz, double resolution_hz);

struct PlanContext {
    // The clock-compensation offset in Hz of a channel (kHz) at a date.
    std::function<double(double frequency_khz, UtcTime date)> frequency_offset_hz;
    // Whether a recording path names an existing file.
    std::function<bool(const std::string& path)> file_exists;
};

// The test of the program: a regular file at the path.
bool recording_file_exists(const std::string& path);

// One job per `resolution_seconds` from `begin` on, while the date is before
// `end`. A step whose recording is missing gets no job, nor a step in a gap
// whose next recording is missing; a step whose frames would run past the end of
// the last recording, or into a following recording that is missing or too
// short, ends the plan there.
std::vector<CarrierViewJob> plan_jobs(const DataContainer& data, const CarrierViewRequest& request,
                                      const LineSizes& sizes, const PlanContext& context);

// Time steps of the range (the lines the view can have at most).
std::int64_t time_step_count(const TimeRange& range, double resolution_seconds);

}  // namespace brellix::carrierview
