#pragma once
// Checks of an import's recordings as one set, and their grouping into recording
// blocks: runs of recordings whose gaps and overlaps are all under 5 s, each
// counted as one continuous run of frames.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/import_recording_list.h"
#include "platform/outcome.h"

namespace brellix {

// Consecutive entries [first, first + count) of the recording list.
struct RecordingBlock {
    std::size_t first = 0;
    std::size_t count = 0;

    std::span<const RecordingEntry> of(std::span<const RecordingEntry> list) const {
        return list.subspan(first, count);
    }
};

// Every recording has the first one's sampling rate, centre frequency, file
// format and channel count; the message names the first difference.
Status check_file_set(std::span<const RecordingEntry> list);

// Sets every entry's time_gap_seconds and global_frame_index and returns the blocks
// in order. A gap or overlap of 5 s or more starts a new block.
std::vector<RecordingBlock> form_recording_blocks(std::span<RecordingEntry> list);

// Every block lasts at least ten measurement intervals (time_interval_ms / 100
// seconds); the message names the first block that does not.
Status check_block_lengths(std::span<const RecordingEntry> list, std::span<const RecordingBlock> blocks,
                           std::int64_t time_interval_ms);

}  // namespace brellix
