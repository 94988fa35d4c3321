#pragma once
// Planning of an import's jobs for one recording block: the block's first and last
// row aligned to the grid of full minutes plus whole measurement intervals, one
// analysis job per row, the clock-calibration jobs, and the dealing of a job list
// to the workers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/import_frequency_grid.h"
#include "analysis/import_jobs.h"
#include "analysis/import_recording_list.h"
#include "analysis/import_settings.h"
#include "platform/outcome.h"

namespace brellix {

struct BlockTiming {
    UtcTime time_start{};  // date (interval centre) of the block's first row
    UtcTime time_end{};    // rows are planned for dates before it
    Microseconds time_step{};
    std::int64_t frame_offset_initial = 0;  // block frame where the first row's interval starts
};

// The aligned times of a block of recordings (in start order, with their
// global_frame_index set).
BlockTiming align_block_times(std::span<const RecordingEntry> block, std::int64_t time_interval_ms);

// The frames of one recording block as one continuous run.
class BlockFrames {
public:
    explicit BlockFrames(std::span<const RecordingEntry> block) : block_(block) {}

    // The `count` frames from block frame `frame_index`: one chunk inside one
    // recording, or chunks running on into the following recordings of the block.
    // None when they start after the block's last frame or run past it.
    // `file_index` (where the search starts) only moves forward; it reaches the
    // number of recordings when the start lies after the last frame.
    std::optional<Measurement> snippet(std::int64_t frame_index, std::int64_t count, std::size_t& file_index) const;

    std::int64_t total_frames() const;
    // The date of a block frame, from the recording it lies in.
    UtcTime date_of_frame(std::int64_t frame_index, std::int64_t sampling_rate_hz) const;

private:
    std::span<const RecordingEntry> block_;
};

// What all jobs of an import share.
struct PlanContext {
    const ImportSettings& settings;
    const FrequencyGrid& grid;
    std::string file_format;
    std::int64_t sampling_rate_hz = 0;
    std::int64_t center_frequency_hz = 0;
};

// One job per row, numbered from 0; only the first job carries `new_block`. The
// failure is "Recording is too short for analysis".
Outcome<std::vector<AnalysisJob>> create_analysis_jobs(const PlanContext& context,
                                                       std::span<const RecordingEntry> block, bool new_block,
                                                       const BlockTiming& timing);

// The regular calibration jobs every calibration interval from the first row, then
// one job on the block's last frames, numbered from 0. Fails when a known
// reference lies outside the recorded band or no job gets a measurement.
Outcome<std::vector<CalibrationJob>> create_calibration_jobs(const PlanContext& context,
                                                             std::span<const RecordingEntry> block,
                                                             const BlockTiming& timing);

// The calibration transform length: the smallest power of two not below the rate.
std::int64_t calibration_fft_frames(std::int64_t sampling_rate_hz);

// The worker that gets job n of n_jobs when dealt to n_workers in contiguous runs.
inline std::size_t worker_for_job(std::size_t n, std::size_t n_jobs, std::size_t n_workers) {
    return n * n_workers / n_jobs;
}

}  // namespace brellix
