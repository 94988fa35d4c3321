/*
 * Turns the rows of an analysis into the rows an image draws. The row count sets the merge factor,
 * each full group of rows becomes one drawn row, and the grouping is shared by the report and the
 * noise map, so both have the same number of rows for one analysis. A missing channel count or a
 * row of the wrong length ends the conversion with an exception.
 */
#include "export/report_rows.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace brellix {

// For 1500 rows the factor is 3, since 600 * 2 is still too few, and 500 rows are left. For 1201
// rows it is also 3, which leaves 400 rows and drops the last one.
int row_zoom_out(std::size_t num_rows) {
    std::size_t zoom_out = 1;
    while (num_rows > kMaxImageRows * zoom_out) ++zoom_out;  // num_rows / zoom_out > 600
    return static_cast<int>(zoom_out);
}

// The factor must be at least 1, as row_zoom_out gives it; 0 would divide by zero.
std::size_t reduced_row_count(std::size_t num_rows, int zoom_out) {
    return num_rows / static_cast<std::size_t>(zoom_out);
}

std::size_t analysis_channel_count(const AnalysisInfo10K& analysis) {
    // A negative count must stop here, because the cast to an unsigned type would make it a huge
    // channel count.
    if (!analysis.num_channels || *analysis.num_channels < 0)
        throw std::runtime_error("the analysis has no channel count");
    return static_cast<std::size_t>(*analysis.num_channels);
}

namespace {

// The merge loops index the levels by channel without a bounds check, so each row has to pass here
// before they run.
void check_levels(const std::vector<float>& levels, std::size_t channels, const char* what) {
    if (levels.size() != channels)
        throw std::runtime_error("a row of the analysis has " + std::to_string(levels.size()) + " " + what + " for " +
                                 std::to_string(channels) + " channels");
}

// Calls merge(group index, row, index within the group) for every row of every
// full group of zoom_out rows, in order; the trailing rows that fill no group are
// left out.
template <typename Merge>
void for_each_grouped_row(const std::vector<AnalysisData>& rows, int zoom_out, Merge merge) {
    const std::size_t group = static_cast<std::size_t>(zoom_out);
    const std::size_t count = reduced_row_count(rows.size(), zoom_out);
    for (std::size_t g = 0; g < count; ++g)
        for (std::size_t k = 0; k < group; ++k) merge(g, rows[g * group + k], k);
}

}  // namespace

ReportRows report_rows(const AnalysisInfo10K& analysis, const DisplayValueScale& scale) {
    const std::size_t channels = analysis_channel_count(analysis);
    ReportRows result;
    result.zoom_out = row_zoom_out(analysis.data.size());
    result.rows.resize(reduced_row_count(analysis.data.size(), result.zoom_out));
    // Each group is merged as its rows are converted, so a long analysis never
    // holds a display value table of all its rows.
    for_each_grouped_row(analysis.data, result.zoom_out, [&](std::size_t g, const AnalysisData& row, std::size_t k) {
        check_levels(row.signal, channels, "signal levels");
        check_levels(row.noise, channels, "noise levels");
        ReportRow& merged = result.rows[g];
        if (k == 0) {
            merged.date = row.date;
            merged.data.assign(channels, 0.0);
        }
        // One block start anywhere in the group marks the whole drawn row, so two starts in one
        // group count as a single gap.
        merged.new_block = merged.new_block || row.new_block;
        for (std::size_t c = 0; c < channels; ++c) {
            // Signal and noise of the same row are combined first and the maximum is taken
            // afterwards; merging the levels separately would mix values of different rows.
            const double value = scale(row.signal[c], row.noise[c]);
            if (k == 0 || value > merged.data[c]) merged.data[c] = value;
        }
    });
    return result;
}

NoiseRows noise_rows(const AnalysisInfo10K& analysis) {
    const std::size_t channels = analysis_channel_count(analysis);
    NoiseRows result;
    result.zoom_out = row_zoom_out(analysis.data.size());
    result.rows.resize(reduced_row_count(analysis.data.size(), result.zoom_out));
    for_each_grouped_row(analysis.data, result.zoom_out, [&](std::size_t g, const AnalysisData& row, std::size_t k) {
        check_levels(row.noise, channels, "noise levels");
        NoiseRow& merged = result.rows[g];
        if (k == 0) {
            merged.date = row.date;
            // The first row is copied whole, which gives merged.noise the checked length that the
            // maximum loop below relies on.
            merged.noise = row.noise;
            return;
        }
        for (std::size_t c = 0; c < channels; ++c) merged.noise[c] = std::max(merged.noise[c], row.noise[c]);
    });
    return result;
}

std::size_t count_gaps(const std::vector<ReportRow>& rows) {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const ReportRow& row) { return row.new_block; }));
}

std::vector<bool> visible_channels(const AnalysisInfo10K& analysis) {
    const std::size_t channels = analysis_channel_count(analysis);
    const std::unordered_set<std::int64_t> hidden(analysis.hidden_channels_khz.begin(),
                                                  analysis.hidden_channels_khz.end());
    std::vector<bool> visible(channels, true);
    if (analysis.frequency_list_khz) {
        const auto& khz = *analysis.frequency_list_khz;
        // Channels beyond the end of a short frequency list stay visible, as do all channels when
        // there is no list.
        for (std::size_t c = 0; c < channels && c < khz.size(); ++c) visible[c] = !hidden.contains(khz[c]);
    }
    return visible;
}

}  // namespace brellix
