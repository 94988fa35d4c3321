#pragma once
// The band-average columns beside an exported image: which averages the data set
// holds, their values merged like the image rows, and the brightness of each line.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix {

struct AverageColumn {
    std::string_view title;   // "U", "9" or "Q"
    std::string_view source;  // key of the average records
    std::array<int, 3> color;
};

inline constexpr AverageColumn kSignalAverage10k{"U", "signal_average_10k", {0, 255, 0}};
inline constexpr AverageColumn kSignalAverage9k{"9", "signal_average_9k", {255, 127, 0}};
inline constexpr AverageColumn kNoiseAverage{"Q", "noise_average_dbm", {255, 255, 255}};

inline constexpr int kAverageColumnWidth = 11;

// The candidates whose key the first record holds, in candidate order; none for an
// empty list.
std::vector<AverageColumn> choose_average_columns(const nlohmann::ordered_json& averages,
                                                  const std::vector<AverageColumn>& candidates);

// 11 pixels per column, plus one black column at the right when there is any.
int average_columns_width(std::size_t column_count);

// The values of one key, one per record; a record without it, or with a value that
// is not a number, is a fault of the data file.
std::vector<double> average_values(const nlohmann::ordered_json& averages, std::string_view source);

// Means of consecutive groups of zoom_out values; a trailing short group is
// dropped, as the image rows drop theirs.
std::vector<double> merge_average_values(const std::vector<double>& values, int zoom_out);

// Brightness fractions of a column: the noise column spans its own range (at least
// 1 dB); the signal columns show only the upper 30 % of theirs, reaching 1.1 at
// the top.
std::vector<double> average_fractions(const std::vector<double>& values, std::string_view title);

// The column colour scaled by a fraction (0 below zero), truncated, limited to 255.
std::array<int, 3> average_line_color(const std::array<int, 3>& color, double fraction);

}  // namespace brellix
