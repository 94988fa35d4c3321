/*
 * Plans which frames of a block of recordings each analysis and calibration job reads.
 * align_block_times() first fixes the row times and the frame offset of the first row; both job
 * builders turn a row time into a frame number counted through the whole block, and
 * BlockFrames::snippet() maps that number to chunks of the recordings. Fields that are equal for
 * all jobs of a call come from a template that is copied per job. The entries of a block must be
 * in order, with global_frame_index running on from one recording to the next.
 */
#include "analysis/import_job_planning.h"

#include <optional>

#include <cmath>

#include "analysis/import_constants.h"
#include "platform/number_text.h"

namespace brellix {

namespace {

constexpr std::int64_t kMicrosecondsPerMinute = 60'000'000;
constexpr double kReferenceMarginHz = 200.0;

UtcTime start_of_minute(UtcTime t) {
    const std::int64_t us = microseconds_since_epoch(t);
    return utc_from_microseconds(us - floor_mod(us, kMicrosecondsPerMinute));
}

// (sampling rate × whole milliseconds since the first row) // 1000.
std::int64_t interval_frame_index(UtcTime time, UtcTime time_start, std::int64_t sampling_rate_hz) {
    // Counting from the first row each time, in integers, keeps rounding from adding up over a
    // long block. At 2,000,000 Hz a row 1,500 ms after the first lies 3,000,000 frames on.
    const std::int64_t ms = floor_div((time - time_start).count(), 1000);
    return floor_div(sampling_rate_hz * ms, 1000);
}

std::vector<OffChannelInclude> off_channel_includes(const ImportSettings& settings, const FrequencyGrid& grid) {
    std::vector<OffChannelInclude> includes;
    const double S = static_cast<double>(grid.fft_frequency_start_hz);
    const double R = settings.fft_resolution_hz;
    // The settings give the includes in kHz while the grid limits are in Hz, so the limits are
    // brought to whole kHz before comparing.
    const double U = static_cast<double>(floor_div(grid.fft_first_full_usable_khz_hz, 1000));
    const double L = static_cast<double>(floor_div(grid.fft_last_full_usable_khz_hz, 1000));
    for (const double f : settings.off_channel_includes_khz) {
        if (f < U || f > L) continue;
        const auto src = static_cast<std::int64_t>((f * 1000 - S) / R);
        // Rounds to the nearest multiple of 10 kHz, with halves going up: 1003 kHz gives 1,000,000
        // Hz and 1005 kHz gives 1,010,000 Hz. `src` is the FFT slot of the include itself, `dst`
        // the slot of that rounded channel, both counted from the grid's start frequency.
        const double d = std::trunc((f * 1000 + 5000) / 10000) * 10000;
        const auto dst = static_cast<std::int64_t>((d - S) / R);
        includes.push_back({src, dst});
    }
    return includes;
}

// Fills in what does not depend on a job's time. The grid must already hold the raster fits that
// belong to the chosen method, as they are read here directly.
AnalysisJob analysis_job_template(const PlanContext& context, double first_scale_factor) {
    const ImportSettings& s = context.settings;
    const FrequencyGrid& grid = context.grid;
    AnalysisJob job;
    job.command = "analysis";
    job.import_method = s.command;
    job.file_format = context.file_format;
    // One FFT spans the frames that give the wanted resolution: 2,048,000 Hz at 2 Hz makes
    // 1,024,000 frames, and 500 slots per kHz further down.
    job.fft_frames = static_cast<std::int64_t>(static_cast<double>(context.sampling_rate_hz) / s.fft_resolution_hz);
    job.noise_bandwidth_khz = s.noise_bandwidth_khz;
    job.dbw_width_multiplier = s.dbw_width_multiplier;
    job.fft_measurements_per_khz = static_cast<std::int64_t>(1000.0 / s.fft_resolution_hz);
    // Joins the 2/N amplitude normalisation of the FFT with the recording's own scale, so a kernel
    // needs a single factor.
    job.scale_factor = 2.0 / static_cast<double>(job.fft_frames) * first_scale_factor;
    if (is_medium_wave_method(s.analysis_name)) {
        const RasterFit& r9 = *grid.raster_9k;
        const RasterFit& r10 = *grid.raster_10k;
        job.frequency_range_9k_khz = r9.range;
        job.num_channels_9k = r9.num_channels;
        job.fft_first_slot_9k = r9.fft_first_slot;
        job.fft_last_slot_9k = r9.fft_last_slot;
        job.frequency_range_10k_khz = r10.range;
        job.num_channels_10k = r10.num_channels;
        job.fft_first_slot_10k = r10.fft_first_slot;
        job.fft_last_slot_10k = r10.fft_last_slot;
        job.off_channel_includes_index_10k = off_channel_includes(s, grid);
        // Set to an empty list rather than left unset: the includes apply to the 10 kHz raster.
        job.off_channel_includes_index_9k = std::vector<OffChannelInclude>{};
    } else if (s.analysis_name == ImportMethod::CARRIER_FM) {
        job.num_channels_fm = grid.raster_fm->num_channels;
        job.fft_first_slot_fm = grid.raster_fm->fft_first_slot;
        job.fft_last_slot_fm = grid.raster_fm->fft_last_slot;
        job.khz_per_channel = s.khz_per_channel;
    } else {
        job.num_channels_sw = grid.raster_sw->num_channels;
        job.fft_first_slot_sw = grid.raster_sw->fft_first_slot;
        job.fft_last_slot_sw = grid.raster_sw->fft_last_slot;
        job.khz_per_channel = s.khz_per_channel;
    }
    return job;
}

}  // namespace

// Lays the row times on steps counted from a full minute, each row standing for the interval
// centred on it. With recordings from 12:00:10 to 12:10:20 and 60 s rows, t0 is 12:00:40.001, the
// first row 12:01:00 and time_end 12:10:00. The block must not be empty, and the interval must be
// above 0 for the loops to advance.
BlockTiming align_block_times(std::span<const RecordingEntry> block, std::int64_t time_interval_ms) {
    const Microseconds interval(time_interval_ms * 1000);
    const Microseconds half_interval(time_interval_ms * 500);
    const UtcTime first_date = block.front().date;
    const UtcTime last_end = block.back().end_date();

    BlockTiming timing;
    timing.time_step = interval;
    // Half an interval must lie before the first row, as its measurements start there. The extra
    // millisecond keeps the offset computed below above zero.
    const UtcTime t0 = first_date + half_interval + Microseconds(1000);
    UtcTime start = start_of_minute(t0);
    while (start < t0) start += interval;
    // Starts beyond the last recording's end and steps back, so the result is the latest step that
    // does not pass that end.
    UtcTime end = start_of_minute(last_end) + Microseconds(2 * kMicrosecondsPerMinute);
    while (end > last_end) end -= interval;
    timing.time_start = start;
    timing.time_end = end;

    // The distance from the first frame to the start of the first row's interval. In the example
    // above it is 20 s, which at 1,000,000 Hz gives frame 20,000,001.
    const Microseconds offset = start - first_date - half_interval;
    timing.frame_offset_initial = static_cast<std::int64_t>(
        static_cast<double>(offset.count()) / 1e6 * static_cast<double>(block.front().sampling_rate_hz) + 1);
    return timing;
}

// Finds `count` consecutive frames from a frame number of the block, split where recordings meet.
// With two recordings of 1,000 frames each, 300 frames from 900 become 100 from the first and 200
// from the second. `file_index` remembers the recording of the last call and moves only forward,
// so calls sharing it must not go back in frames; too few frames left gives nullopt.
std::optional<Measurement> BlockFrames::snippet(std::int64_t frame_index, std::int64_t count,
                                                std::size_t& file_index) const {
    const std::size_t n = block_.size();
    // Also steps over recordings without frames, so `relative` below lies inside its recording.
    while (file_index < n && frame_index >= block_[file_index].global_frame_index + block_[file_index].num_frames)
        ++file_index;
    if (file_index >= n) return std::nullopt;
    const RecordingEntry& entry = block_[file_index];
    const std::int64_t relative = frame_index - entry.global_frame_index;
    if (relative + count <= entry.num_frames) return Measurement{Chunk{entry.path, relative, count}};

    // Runs over the end of this recording into the next ones of the block.
    Measurement chunks{Chunk{entry.path, relative, entry.num_frames - relative}};
    std::int64_t remaining = count - (entry.num_frames - relative);
    // Uses its own index: the next snippet may start in the recording this one began in, so
    // `file_index` must stay there.
    for (std::size_t next = file_index + 1; remaining > 0; ++next) {
        if (next >= n) return std::nullopt;
        const std::int64_t take = std::min(remaining, block_[next].num_frames);
        if (take > 0) chunks.push_back(Chunk{block_[next].path, 0, take});
        remaining -= take;
    }
    return chunks;
}

std::int64_t BlockFrames::total_frames() const {
    return block_.empty() ? 0 : block_.back().global_frame_index + block_.back().num_frames;
}

// Counts from the start date of the recording that holds the frame, not from the block's start, so
// a time gap between recordings does not shift the result. The block must not be empty; a frame
// past the end is dated onward from the last recording.
UtcTime BlockFrames::date_of_frame(std::int64_t frame_index, std::int64_t sampling_rate_hz) const {
    std::size_t i = 0;
    while (i + 1 < block_.size() && frame_index >= block_[i + 1].global_frame_index) ++i;
    const double seconds =
        static_cast<double>(frame_index - block_[i].global_frame_index) / static_cast<double>(sampling_rate_hz);
    return block_[i].date + seconds_to_microseconds(seconds);
}

Outcome<std::vector<AnalysisJob>> create_analysis_jobs(const PlanContext& context,
                                                       std::span<const RecordingEntry> block, bool new_block,
                                                       const BlockTiming& timing) {
    const ImportSettings& s = context.settings;
    // The first recording's scale factor applies to all jobs of the block.
    const AnalysisJob job_template = analysis_job_template(context, block.front().scale_factor);
    const std::int64_t R = context.sampling_rate_hz;
    const auto I = static_cast<double>(s.time_interval_ms);
    const auto frames_per_interval = static_cast<std::int64_t>(static_cast<double>(R) * I / 1000.0);
    // Can come out as 0 for short intervals or low rates; the measurement loop below still takes
    // one, because it tests its count after adding.
    const auto measurements_per_interval = static_cast<std::int64_t>(s.measurements_per_minute * I / 60000.0);
    // Dividing by one more than the count spreads the measurements and leaves room after the last.
    // At 1,000,000 Hz with 60 s rows and 9 measurements a minute, they start 6,000,000 frames
    // apart, the last at 48,000,000 of 60,000,000. It also avoids a division by 0.
    const auto frame_offset_per_measurement = static_cast<std::int64_t>(
        static_cast<double>(frames_per_interval) / static_cast<double>(measurements_per_interval + 1));

    const BlockFrames frames(block);
    std::vector<AnalysisJob> jobs;
    std::size_t file_index = 0;
    for (UtcTime time = timing.time_start;;) {
        if (file_index >= block.size()) break;
        const std::int64_t row_frame = interval_frame_index(time, timing.time_start, R);
        std::vector<Measurement> measurements;
        for (std::int64_t m = 0;; ) {
            const std::int64_t frame_index =
                row_frame + frame_offset_per_measurement * m + timing.frame_offset_initial;
            auto snippet = frames.snippet(frame_index, job_template.fft_frames, file_index);
            // The recordings end inside this row: it keeps the measurements found so far, and a
            // row without any ends the plan.
            if (!snippet) break;
            measurements.push_back(std::move(*snippet));
            if (++m >= measurements_per_interval) break;
        }
        if (measurements.empty()) break;
        AnalysisJob job = job_template;
        // Counts from 0 within this call.
        job.index = static_cast<std::int64_t>(jobs.size());
        job.date = time;
        job.new_block = new_block;
        // Only the block's first job may carry the mark.
        new_block = false;
        job.measurement_list = std::move(measurements);
        jobs.push_back(std::move(job));
        time += timing.time_step;
        // Tested after the job is added, so a block too short for time_end to lie after time_start
        // still gets its first row if the frames suffice.
        if (time >= timing.time_end) break;
    }
    if (jobs.empty()) return Outcome<std::vector<AnalysisJob>>::failure("Recording is too short for analysis");
    return Outcome<std::vector<AnalysisJob>>::success(std::move(jobs));
}

// The smallest power of two that is not below the sampling rate, so a slot is at most 1 Hz wide:
// 2,000,000 Hz gives 2,097,152 frames and about 0.954 Hz per slot.
std::int64_t calibration_fft_frames(std::int64_t sampling_rate_hz) {
    std::int64_t frames = 1;
    while (frames < sampling_rate_hz) frames <<= 1;
    return frames;
}

namespace {

// The known references must lie in the recording's band, short of its edges.
std::optional<std::string> reference_out_of_band(const PlanContext& context) {
    const ImportSettings& s = context.settings;
    const double half_rate = static_cast<double>(context.sampling_rate_hz) / 2;
    const auto C = static_cast<double>(context.center_frequency_hz);
    // At a centre of 1,000,000 Hz and a rate of 2,000,000 Hz, references from 200 to 1,999,800 Hz
    // are accepted, both ends included.
    const double frequency_min_hz = C - half_rate + kReferenceMarginHz;
    const double frequency_max_hz = C + half_rate - kReferenceMarginHz;
    auto in_band = [&](double hz) { return frequency_min_hz <= hz && hz <= frequency_max_hz; };
    const std::string& method = s.calibration_method;
    if (method != CalibrationMethod::KNOWN_1 && method != CalibrationMethod::KNOWN_2) return std::nullopt;
    // With KNOWN_2 a first reference of 0 means that the second is used alone, so the first is not
    // checked.
    const bool only_reference_2 = method == CalibrationMethod::KNOWN_2 && s.calibration_reference1_hz == 0;
    if (!only_reference_2 && !in_band(s.calibration_reference1_hz))
        return "Reference frequency #1 is outside of the frequency range of the recording";
    if (method == CalibrationMethod::KNOWN_2 && !in_band(s.calibration_reference2_hz))
        return "Reference frequency #2 is outside of the frequency range of the recording";
    return std::nullopt;
}

// What every calibration job of the import shares.
CalibrationJob calibration_job_template(const PlanContext& context) {
    const ImportSettings& s = context.settings;
    const std::int64_t R = context.sampling_rate_hz;
    const auto C = static_cast<double>(context.center_frequency_hz);
    CalibrationJob job;
    job.command = "calibration";
    job.calibration = CalibrationSettings{s.calibration_method, s.calibration_reference1_hz,
                                          s.calibration_reference2_hz, s.calibration_sdr_clock_deviation};
    job.file_format = context.file_format;
    job.center_frequency_hz = C;
    if (is_medium_wave_method(s.analysis_name)) job.frequency_range_9k_khz = context.grid.raster_9k->range;
    job.fft_frames = calibration_fft_frames(R);
    job.fft_resolution_hz = static_cast<double>(R) / static_cast<double>(job.fft_frames);
    // The slot number of the band's lower edge when slots are counted from 0 Hz; adding it to an
    // index within the band gives the absolute slot. At 2,097,152 Hz a slot is 1 Hz wide, and a
    // centre of 7,000,000 Hz gives 5,951,424.
    job.fft_index_offset = static_cast<std::int64_t>((C - static_cast<double>(R) / 2) / job.fft_resolution_hz);
    return job;
}

}  // namespace

// Plans a job at each calibration step, then one more over the end of the block, so that the
// deviation is also measured there. References outside the band are refused before anything is
// planned.
Outcome<std::vector<CalibrationJob>> create_calibration_jobs(const PlanContext& context,
                                                             std::span<const RecordingEntry> block,
                                                             const BlockTiming& timing) {
    using Result = Outcome<std::vector<CalibrationJob>>;
    if (const auto refusal = reference_out_of_band(context)) return Result::failure(*refusal);
    const ImportSettings& s = context.settings;
    const std::int64_t R = context.sampling_rate_hz;
    const CalibrationJob job_template = calibration_job_template(context);
    const std::int64_t fft_frames = job_template.fft_frames;
    const std::int64_t per_job = s.calibration_measurements_per_interval;
    const Microseconds step = seconds_to_microseconds(s.calibration_interval_minutes * 60.0);
    const BlockFrames frames(block);
    std::vector<CalibrationJob> jobs;

    // Snippets back to back from `first_frame`, as many as fit up to per_job.
    auto measurements_from = [&](std::int64_t first_frame, std::size_t& file_index) {
        std::vector<Measurement> measurements;
        for (std::int64_t m = 0; m < per_job; ++m) {
            auto snippet = frames.snippet(first_frame + fft_frames * m, fft_frames, file_index);
            if (!snippet) break;
            measurements.push_back(std::move(*snippet));
        }
        return measurements;
    };
    const auto add_job = [&](UtcTime date, std::vector<Measurement> measurements) {
        CalibrationJob job = job_template;
        job.index = static_cast<std::int64_t>(jobs.size());
        job.date = date;
        job.measurement_list = std::move(measurements);
        jobs.push_back(std::move(job));
    };

    std::size_t file_index = 0;
    // A step of 0 skips this loop and leaves the job at the block's end as the sole one.
    for (UtcTime time = timing.time_start; step.count() > 0;) {
        if (file_index >= block.size()) break;
        const std::int64_t first_frame =
            interval_frame_index(time, timing.time_start, R) + timing.frame_offset_initial;
        std::vector<Measurement> measurements = measurements_from(first_frame, file_index);
        // A job with fewer than per_job measurements is kept; one with none means that the block
        // is used up.
        if (measurements.empty()) break;
        add_job(time, std::move(measurements));
        time += step;
        if (time >= timing.time_end) break;
    }

    // The block's last frames; a block shorter than one job's frames is measured
    // from its first frame. Dated at the middle of what it measures, so the
    // calibration points stay in time order.
    const std::int64_t end_first_frame = std::max<std::int64_t>(0, frames.total_frames() - fft_frames * per_job);
    // The end job may start before the place where the loop stopped, and snippet() cannot go back,
    // so the search begins again at the first recording.
    std::size_t end_file_index = 0;
    std::vector<Measurement> end_measurements = measurements_from(end_first_frame, end_file_index);
    if (!end_measurements.empty()) {
        // Counts the measurements actually found, which in a short block are fewer than per_job.
        // With 4 of 2,097,152 frames in a block of 20,000,000, the job starts at frame 11,611,392
        // and is dated at frame 15,805,696.
        const auto covered = static_cast<std::int64_t>(end_measurements.size()) * fft_frames;
        add_job(frames.date_of_frame(end_first_frame + covered / 2, R), std::move(end_measurements));
    }
    // Reached when the block does not hold even one FFT length, or when per_job is below 1.
    if (jobs.empty()) return Result::failure("Recording is too short for analysis");
    return Result::success(std::move(jobs));
}

}  // namespace brellix
