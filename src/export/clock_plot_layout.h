#pragma once
// Arithmetic of the clock-compensation plot: which series the calibration holds,
// the page geometry (about 800 rows, one 151-pixel block per series), the date of
// every pixel row, and each block's value range, labels and dot columns.

#include <optional>
#include <string>
#include <vector>

#include "model/data_container.h"
#include "platform/utc_time.h"

namespace brellix {

inline constexpr int kClockTargetHeight = 800;
inline constexpr int kClockHeadHeight = 20;
inline constexpr int kClockScaleHeight = 40;
inline constexpr int kClockSpacer = 10;
inline constexpr int kClockDataTop = kClockHeadHeight + kClockScaleHeight + kClockSpacer;  // 70
inline constexpr int kClockBlockWidth = 151;
inline constexpr int kClockSeparatorWidth = 5;

// The series the first calibration entry's measurement details name.
struct ClockSeriesFlags {
    bool carrier1_frequency = false;
    bool carrier2_frequency = false;
    bool carrier1_snr = false;
    bool carrier2_snr = false;

    int count() const { return carrier1_frequency + carrier2_frequency + carrier1_snr + carrier2_snr; }
};
ClockSeriesFlags clock_series_flags(const CalibrationInfo& calibration);

struct ClockPage {
    int zoom_y = 1;  // pixel rows per calibration entry
    int block_count = 2;
    int analysis_width = 0;
    int analysis_height = 0;
    int image_width = 0;
    int image_height = 0;
    int footer_top = 0;  // hist_line_y
};
ClockPage clock_page(std::size_t entries, int block_count);

// First column of the block at a place (0 from the left).
inline int clock_block_x(int place) { return 70 + place * (kClockBlockWidth + kClockSeparatorWidth); }

// One date per pixel row: each entry's date, then steps of the first interval
// divided by zoom_y. A single entry has no interval; its rows share its date.
std::vector<UtcTime> clock_row_dates(const CalibrationInfo& calibration, int zoom_y);

// Whole-number scale of a magnitude: 0.4 -> 1, 3.2 -> 4, 10.5 -> 20, 101 -> 200.
double clock_scale_rounding(double magnitude);

enum class ClockScaleMode { AUTO, SYMMETRIC, ONE_SIDED };

struct ClockBlock {
    std::string title;
    std::vector<double> values;  // one per entry; not-a-number draws no dot
    ClockScaleMode mode = ClockScaleMode::AUTO;
    std::optional<double> scale_max;
};

// The blocks in drawing order: absolute and linear offset, then per carrier its
// frequency offset and its signal-to-noise ratio, as far as the series exist.
std::vector<ClockBlock> clock_blocks(const CalibrationInfo& calibration);
// Per entry: its deviations were replaced while loading (drawn red).
std::vector<bool> clock_corrected_entries(const CalibrationInfo& calibration);

struct ClockBlockScale {
    double value_min = 0.0;
    double value_max = 0.0;
    std::string text_min;
    std::string text_mid;
    std::string text_max;
};
ClockBlockScale clock_block_scale(const ClockBlock& block);

// Column of a value's dot: clamped into the range; value_max lands on x + width.
int clock_dot_x(const ClockBlockScale& scale, double value, int x, int width);

// A reference frequency in kHz as the titles show it: 1008000 Hz -> "1008",
// 1500 Hz -> "1.5".
std::string clock_khz_text(double hz);

// A real's default text without trailing zeros and point: 5.5 -> "5.5", 4.0 -> "4".
std::string trimmed_real_text(double value);

}  // namespace brellix
