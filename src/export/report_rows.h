#pragma once
// The rows an exported image draws: long analyses are merged to at most 600 image
// rows by taking the loudest value of each group of rows, so a report of a night
// stays small; a trailing group that is not full is dropped.

#include <cstddef>
#include <vector>

#include "export/report_colors.h"
#include "model/data_container.h"
#include "platform/utc_time.h"

namespace brellix {

inline constexpr std::size_t kMaxImageRows = 600;

// The smallest merge factor that leaves at most 600 rows (1 for 600 rows or fewer).
int row_zoom_out(std::size_t num_rows);
// The rows left after merging: the number of full groups.
std::size_t reduced_row_count(std::size_t num_rows, int zoom_out);

// One drawn row of the report: display values 0 to 511 per channel.
struct ReportRow {
    UtcTime date{};  // the group's first row
    std::vector<double> data;
    bool new_block = false;  // any row of the group starts a recording block
};

struct ReportRows {
    int zoom_out = 1;
    std::vector<ReportRow> rows;
};

ReportRows report_rows(const AnalysisInfo10K& analysis, const DisplayValueScale& scale);

// One drawn row of the noise map: noise levels in dB per channel. Groups ignore
// recording blocks.
struct NoiseRow {
    UtcTime date{};
    std::vector<float> noise;
};

struct NoiseRows {
    int zoom_out = 1;
    std::vector<NoiseRow> rows;
};

NoiseRows noise_rows(const AnalysisInfo10K& analysis);

// Rows that start a recording block, the first row included.
std::size_t count_gaps(const std::vector<ReportRow>& rows);

// Per channel: true when its frequency is not among the hidden channels.
std::vector<bool> visible_channels(const AnalysisInfo10K& analysis);

// The channel count every row must match.
std::size_t analysis_channel_count(const AnalysisInfo10K& analysis);

}  // namespace brellix
