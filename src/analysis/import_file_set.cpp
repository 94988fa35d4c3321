/*
 * Checks that an import's recordings belong together, splits them into blocks at large time gaps,
 * and refuses blocks that are too short. form_recording_blocks writes the gap and frame index into
 * the entries and returns index ranges into the same list, which check_block_lengths then
 * resolves. The list must therefore keep its order and size for as long as the blocks are used.
 */
#include "analysis/import_file_set.h"

#include <cmath>

#include "platform/number_text.h"
#include "platform/shown_text.h"

namespace brellix {

namespace {

// Compared with the absolute gap, so it limits overlaps as well as pauses.
constexpr double kBlockGapSeconds = 5.0;

}  // namespace

// An empty list passes, so a caller that needs recordings must test for that itself.
Status check_file_set(std::span<const RecordingEntry> list) {
    if (list.empty()) return succeeded();
    const RecordingEntry& reference = list.front();
    for (const RecordingEntry& entry : list) {
        if (entry.sampling_rate_hz != reference.sampling_rate_hz)
            return failed("Error: Inconsistent file set (sampling rate mismatch)");
        if (entry.center_frequency_hz != reference.center_frequency_hz)
            return failed("Error: Inconsistent file set (center frequency mismatch)");
        if (entry.file_format != reference.file_format)
            return failed("Error: Inconsistent file set (file format mismatch)");
        if (entry.num_iq_channels != reference.num_iq_channels)
            return failed("Error: Inconsistent file set (channel number mismatch)");
    }
    return succeeded();
}

std::vector<RecordingBlock> form_recording_blocks(std::span<RecordingEntry> list) {
    std::vector<RecordingBlock> blocks;
    std::int64_t global_frame_index = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        RecordingEntry& entry = list[i];
        // Negative when this recording starts before the previous one ends.
        entry.time_gap_seconds = i == 0 ? 0.0 : seconds_between(list[i - 1].end_date(), entry.date);
        // Gaps of 2 s and -3 s continue the block; 7 s, or exactly 5 s, starts a new one.
        if (i > 0 && std::fabs(entry.time_gap_seconds) < kBlockGapSeconds) {
            // Only frames are counted, not the gap: recordings of 1000, 500 and 800 frames in one
            // block get the indices 0, 1000 and 1500.
            entry.global_frame_index = global_frame_index;
            global_frame_index += entry.num_frames;
            ++blocks.back().count;
        } else {
            entry.global_frame_index = 0;
            global_frame_index = entry.num_frames;
            // The first entry comes here too, so blocks.back() above has a block to refer to.
            blocks.push_back(RecordingBlock{i, 1});
        }
    }
    return blocks;
}

Status check_block_lengths(std::span<const RecordingEntry> list, std::span<const RecordingBlock> blocks,
                           std::int64_t time_interval_ms) {
    // Ten intervals in seconds: 2500 ms gives 25 s.
    const double minimum_seconds = static_cast<double>(time_interval_ms) / 100.0;
    for (const RecordingBlock& block : blocks) {
        const auto entries = block.of(list);
        // Runs from the first start to the last end, so short gaps inside the block count towards
        // its length.
        const double length = seconds_between(entries.front().date, entries.back().end_date());
        // A block of exactly the minimum length is accepted.
        if (!(length < minimum_seconds)) continue;
        std::string message;
        if (entries.size() > 1) {
            message = "Error: File group\n";
            for (const RecordingEntry& entry : entries)
                message += "  " + shown_text(entry.name) + " (length=" + fixed_text(entry.duration_seconds, 1) + "s)\n";
            message += "  with total length " + fixed_text(length, 1) + " is too short for analysis.\n";
        } else {
            message = "Error: File " + shown_text(entries.front().name) + " (length=" +
                      fixed_text(entries.front().duration_seconds, 1) + "s) is too short for analysis.\n";
        }
        message += "Minimum is 10 * 'video resolution' (currently 10 * " +
                   fixed_text(static_cast<double>(time_interval_ms) / 1000.0, 1) + "s = " +
                   fixed_text(static_cast<double>(time_interval_ms) / 100.0, 1) + "s).";
        return failed(message);
    }
    return succeeded();
}

}  // namespace brellix
