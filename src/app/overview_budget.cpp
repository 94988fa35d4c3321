/*
 * Works out the size of an analysis's overview images from its geometry alone, before anything is
 * drawn, and turns a size over the budget into a message. The sum is channels times pixel width
 * times three colour bytes, multiplied by the line count of each vertical level.
 */
#include "app/overview_budget.h"

#include <algorithm>
#include <vector>

#include "view/overview_drawing.h"
#include "view/overview_tables.h"

namespace brellix::app {

std::uint64_t overview_image_bytes(const AnalysisInterface10kLowRes& geometry) {
    const AnalysisInfo10K& analysis = geometry.analysis();
    // A missing or negative channel count becomes 0, so the total is 0 and fits any budget.
    const auto channels = static_cast<std::uint64_t>(std::max<std::int64_t>(0, analysis.num_channels.value_or(0)));
    const std::uint64_t row_bytes = channels * kOverviewChannelWidth * 3;
    // The levels the build makes; a level's lines are those of its time strip.
    const std::vector<int> levels =
        analysis.highres_analysis ? hires_zoom_levels(analysis.data.size()) : std::vector<int>{1, 2, 3};
    std::uint64_t bytes = 0;
    for (const int level : levels)
        bytes += row_bytes * static_cast<std::uint64_t>(std::max(0LL, geometry.scale_length(StripSide::left, level)));
    return bytes;
}

std::optional<std::string> overview_budget_refusal(const AnalysisInterface10kLowRes& geometry, std::uint64_t budget) {
    const std::uint64_t bytes = overview_image_bytes(geometry);
    if (bytes <= budget) return std::nullopt;
    constexpr std::uint64_t MB = std::uint64_t{1} << 20;
    // The need is rounded up: one byte over 2048 MB reads as 2049 MB, not as equal to the budget.
    return "The overview images of this analysis would need " + std::to_string((bytes + MB - 1) / MB) +
           " MB of memory, more than the " + std::to_string(budget / MB) +
           " MB the window keeps for them; it cannot be shown.";
}

}  // namespace brellix::app
