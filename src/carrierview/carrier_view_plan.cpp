/*
 * Works out how many frames a line needs, then walks the requested range and makes a job for each
 * time step whose samples can be had. Planning uses only the dates and frame counts of the file
 * list and asks the context whether paths exist; no recording is opened. Unusable rates or
 * resolutions leave the line sizes at 0, which plan_jobs answers with an empty plan. Rows are
 * numbered by jobs made, so a skipped step leaves no empty row.
 */
#include "carrierview/carrier_view_plan.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/debug.h"
#include "platform/helpers.h"
#include "platform/real_bounds.h"

namespace brellix::carrierview {

namespace {

// A time below half a microsecond rounds to 0; both users of the step refuse that, since a loop
// advancing by 0 would not end.
Microseconds seconds_to_microseconds(double seconds) { return Microseconds(std::llround(seconds * 1e6)); }

bool existing(const PlanContext& context, const std::optional<std::string>& path) {
    return path && context.file_exists(*path);
}

}  // namespace

LineSizes line_sizes(double sampling_rate_hz, double bandwidth_hz, double resolution_hz) {
    LineSizes sizes;
    // The negated comparisons also turn away NaN, which would pass a plain "less than" test.
    if (!(sampling_rate_hz >= 1.0) || !(bandwidth_hz >= 1.0) || !(resolution_hz > 0.0)) return sizes;
    const auto [up, down] = get_resample_factors(std::llround(sampling_rate_hz), std::llround(bandwidth_hz));
    sizes.sample_up = up;
    sizes.sample_down = down;
    sizes.output_length = static_cast<std::int64_t>(bandwidth_hz / resolution_hz);
    // Multiplying before dividing loses less to truncation. With 48000 Hz, a bandwidth of 100 Hz,
    // a resolution of 0.5 Hz and a pair of 1 / 480, 200 bins need 96000 frames, which is 2 seconds
    // or 1 / resolution.
    sizes.sample_num_input = sizes.output_length * down / up;
    return sizes;
}

bool recording_file_exists(const std::string& path) {
    // With the error code given, a path that cannot be examined reads as no file instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::int64_t time_step_count(const TimeRange& range, double resolution_seconds) {
    const Microseconds step = seconds_to_microseconds(resolution_seconds);
    if (step.count() <= 0 || range.end <= range.begin) return 0;
    // Rounds up, because a step starting just before the end still counts: 10 s in steps of 3 s
    // gives 4 lines, at 0, 3, 6 and 9 s.
    return ((range.end - range.begin).count() + step.count() - 1) / step.count();
}

std::vector<CarrierViewJob> plan_jobs(const DataContainer& data, const CarrierViewRequest& request,
                                      const LineSizes& sizes, const PlanContext& context) {
    std::vector<CarrierViewJob> jobs;
    const auto& files = data.file_list;
    const Microseconds step = seconds_to_microseconds(request.parameters.resolution_seconds);
    if (files.empty() || step.count() <= 0 || sizes.sample_num_input <= 0 || !data.sampling_rate_hz ||
        !data.center_frequency_hz)
        return jobs;
    const double rate = *data.sampling_rate_hz;
    const std::string& file_format = files.front().file_format;
    for (UtcTime date = request.time_range.begin; date < request.time_range.end; date += step) {
        const auto found = data.get_file_list_index_for_date(date);
        if (!found) {
            // From the end of the last recording on nothing can follow.
            if (date >= files.back().date) break;
            continue;
        }
        std::size_t index = *found;
        if (!existing(context, files[index].path)) continue;
        // Across a gap of a data file's dates the frame count can leave the integers.
        std::int64_t offset =
            saturating_cast<std::int64_t>(std::chrono::duration<double>(date - files[index].date).count() * rate);
        // At 48000 Hz a step 2.5 s into a recording has offset 120000; if the recording holds only
        // 96000 frames, the step lies in the gap behind it.
        if (offset >= files[index].frames) {
            // A gap: the line is read from the start of the next recording.
            offset = 0;
            ++index;
            if (!existing(context, files[index].path) || files[index].frames <= 0) continue;
        }
        CarrierViewJob job;
        job.index = jobs.size();
        // The compensation is asked for at each step's own date. A centre of 6100000 Hz, a channel
        // of 6070 kHz and an offset of 2 Hz give 29998 Hz.
        job.frequency_hz = *data.center_frequency_hz -
                           (request.frequency_khz * 1000.0 + context.frequency_offset_hz(request.frequency_khz, date));
        job.resolution_hz = request.parameters.resolution_hz;
        job.sample_rate_input = rate;
        job.sample_up = sizes.sample_up;
        job.sample_down = sizes.sample_down;
        job.sample_num_input = sizes.sample_num_input;
        job.date = date;
        job.file_list = {*files[index].path};
        if (offset + sizes.sample_num_input > files[index].frames) {
            if (index + 1 >= files.size()) {
                debug_print("internal error");
                break;
            }
            const FileInfo& following = files[index + 1];
            // A line spans two recordings at most: offset 90000 plus 96000 frames in a recording
            // of 172800 leaves 13200 to read from the next.
            const std::int64_t missing = offset + sizes.sample_num_input - files[index].frames;
            if (!existing(context, following.path) || following.frames < missing) break;
            job.file_list.push_back(*following.path);
        }
        job.file_format = file_format;
        job.file1_frame_offset = offset;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace brellix::carrierview
