/*
 * Turns the average records of a data file into colours for narrow columns beside the data area.
 * The steps build on each other: choose the columns present, read their values, merge them to the
 * image's zoom, scale them to fractions and multiply a base colour by each fraction. Records that
 * are absent altogether just mean no columns, but a gap within a chosen column throws.
 */
#include "export/report_averages.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brellix {

std::vector<AverageColumn> choose_average_columns(const nlohmann::ordered_json& averages,
                                                  const std::vector<AverageColumn>& candidates) {
    std::vector<AverageColumn> columns;
    if (!averages.is_array() || averages.empty() || !averages.front().is_object()) return columns;
    // The first record alone decides which columns exist. If a later one lacks the value,
    // average_values throws.
    const auto& first = averages.front();
    for (const AverageColumn& candidate : candidates)
        if (first.contains(candidate.source)) columns.push_back(candidate);
    return columns;
}

int average_columns_width(std::size_t column_count) {
    const int width = kAverageColumnWidth * static_cast<int>(column_count);
    // One extra pixel is added for the whole group of columns, and none when there are no columns.
    return width > 0 ? width + 1 : 0;
}

std::vector<double> average_values(const nlohmann::ordered_json& averages, std::string_view source) {
    std::vector<double> values;
    values.reserve(averages.size());
    const std::string key(source);
    for (const auto& record : averages) {
        // Skipping a bad record would shift the later values against their image rows, so it ends
        // the read instead.
        if (!record.is_object() || !record.contains(key))
            throw std::runtime_error("an average record has no " + key);
        const auto& value = record.at(key);
        if (!value.is_number()) throw std::runtime_error("an average record's " + key + " is not a number");
        values.push_back(value.get<double>());
    }
    return values;
}

std::vector<double> merge_average_values(const std::vector<double>& values, int zoom_out) {
    if (zoom_out <= 1) return values;
    const std::size_t group = static_cast<std::size_t>(zoom_out);
    std::vector<double> merged;
    merged.reserve(values.size() / group);
    // Only full groups count: ten values at zoom 4 give two means, and the last two values are
    // dropped.
    for (std::size_t start = 0; start + group <= values.size(); start += group) {
        double sum = 0.0;
        for (std::size_t k = 0; k < group; ++k) sum += values[start + k];
        merged.push_back(sum / static_cast<double>(group));
    }
    return merged;
}

std::vector<double> average_fractions(const std::vector<double>& values, std::string_view title) {
    std::vector<double> fractions;
    if (values.empty()) return fractions;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    double db_min = 0.0;
    double db_max = 0.0;
    if (title == kNoiseAverage.title) {
        db_min = *low;
        // The span is at least 1, which prevents a division by zero and keeps small variations
        // dim: values from -80.0 to -79.6 reach only 0.4.
        db_max = std::max(db_min + 1.0, *high);
    } else {
        constexpr double kAverageMinPercent = 70.0;
        // The scale starts 70 % of the way from lowest to highest. For values from 0 to 10 it
        // starts at 7, so 8.5 gives 0.55, 10 gives 1.1, and anything below 7 turns negative.
        db_min = (kAverageMinPercent * *high + (100.0 - kAverageMinPercent) * *low) / 100.0;
        db_max = std::max(db_min + 0.01, *high);
    }
    fractions.reserve(values.size());
    for (double value : values) {
        if (title == kNoiseAverage.title)
            fractions.push_back((value - db_min) / (db_max - db_min));
        else
            fractions.push_back(110.0 * (value - db_min) / (db_max - db_min) / 100.0);  // 110 % coverage
    }
    return fractions;
}

std::array<int, 3> average_line_color(const std::array<int, 3>& color, double fraction) {
    // Written as a negation so that NaN becomes 0 along with the negative fractions.
    if (!(fraction > 0.0)) fraction = 0.0;
    std::array<int, 3> scaled{};
    for (std::size_t i = 0; i < 3; ++i)
        scaled[i] = static_cast<int>(std::min(255.0, std::trunc(color[i] * fraction)));
    return scaled;
}

}  // namespace brellix
