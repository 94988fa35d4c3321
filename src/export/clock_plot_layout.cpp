/*
 * Turns the calibration entries into the numbers and texts the clock plot is drawn from; nothing
 * is painted here and no state is kept between calls. clock_blocks collects the series,
 * clock_block_scale gives each block its range and labels, and clock_dot_x places a value within
 * that range. clock_page picks the rows per entry, and clock_row_dates has to be given that same
 * zoom_y so that dates and pixel rows match. A missing measurement travels through all of this as
 * not-a-number instead of being dropped, so an index into a series stays an index into the
 * entries.
 */
#include "export/clock_plot_layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "export/report_layout.h"
#include "platform/number_text.h"
#include "platform/real_bounds.h"

namespace brellix {

namespace {

constexpr const char* kRef1Hz = "measured_ref_1_hz";
constexpr const char* kRef2Hz = "measured_ref_2_hz";
constexpr const char* kSnr1Db = "measured_snr_1_db";
constexpr const char* kSnr2Db = "measured_snr_2_db";

// Only the first entry decides whether a series exists, so a key that first turns up in a later
// entry adds no block. The empty test keeps front() from being called on an empty list.
bool first_entry_has(const CalibrationInfo& calibration, const char* key) {
    if (calibration.data.empty()) return false;
    const auto& diagnostics = calibration.data.front().diagnostics;
    return diagnostics.is_object() && diagnostics.contains(key);
}

// An entry's value of a measurement; an entry without it, or with something else
// than a number, draws no dot.
double diagnostic_value(const CalibrationData& entry, const char* key) {
    const auto& diagnostics = entry.diagnostics;
    // at() throws on a missing key or a non-object, so both cases are answered before it is
    // reached.
    if (!diagnostics.is_object() || !diagnostics.contains(key)) return std::nan("");
    const auto& value = diagnostics.at(key);
    return value.is_number() ? value.get<double>() : std::nan("");
}

double reference_hz(const CalibrationInfo& calibration, std::size_t carrier) {
    // Reached only for a carrier that has a series, so a calibration without measurements may
    // leave its reference frequencies empty.
    if (calibration.reference_frequencies_hz.size() <= carrier)
        throw std::runtime_error("the calibration names no reference frequency for carrier " +
                                 std::to_string(carrier + 1));
    return calibration.reference_frequencies_hz[carrier];
}

std::vector<double> diagnostic_series(const CalibrationInfo& calibration, const char* key, double minus = 0.0) {
    std::vector<double> values;
    values.reserve(calibration.data.size());
    // Not-a-number minus the reference is still not-a-number, so a gap survives the subtraction. A
    // measured 1008002.5 Hz against 1008000 Hz becomes 2.5.
    for (const CalibrationData& entry : calibration.data) values.push_back(diagnostic_value(entry, key) - minus);
    return values;
}

// Smallest and largest finite value; none when there is none.
std::optional<std::pair<double, double>> finite_range(const std::vector<double>& values) {
    std::optional<std::pair<double, double>> range;
    for (double v : values) {
        // Skips infinities as well as not-a-number; either one would spoil the scale worked out
        // from this range.
        if (!std::isfinite(v)) continue;
        if (!range) range = std::pair{v, v};
        range->first = std::min(range->first, v);
        range->second = std::max(range->second, v);
    }
    return range;
}

}  // namespace

ClockSeriesFlags clock_series_flags(const CalibrationInfo& calibration) {
    return ClockSeriesFlags{first_entry_has(calibration, kRef1Hz), first_entry_has(calibration, kRef2Hz),
                            first_entry_has(calibration, kSnr1Db), first_entry_has(calibration, kSnr2Db)};
}

ClockPage clock_page(std::size_t entries, int block_count) {
    ClockPage page;
    // Whole division: 100 entries get 8 rows each, 300 get 2 (600 rows in all). Above 800 entries
    // it gives 0, which the next line raises to 1, and the plot grows taller than the target.
    const std::size_t rows_per_entry = entries == 0 ? kClockTargetHeight : kClockTargetHeight / entries;
    page.zoom_y = std::max(1, static_cast<int>(rows_per_entry));
    page.block_count = block_count;
    // Separators stand only between blocks: 4 blocks take 4 * 151 + 3 * 5 = 619 pixels, and the
    // margins of 70 on both sides make the image 759 wide.
    page.analysis_width = block_count * kClockBlockWidth + (block_count - 1) * kClockSeparatorWidth;
    page.analysis_height = static_cast<int>(entries) * page.zoom_y;
    page.image_width = page.analysis_width + 2 * 70;
    page.image_height = page.analysis_height + 110;
    // Leaves 20 rows below the data area before the footer and 20 for the footer itself.
    page.footer_top = page.analysis_height + 90;
    return page;
}

std::vector<UtcTime> clock_row_dates(const CalibrationInfo& calibration, int zoom_y) {
    std::vector<UtcTime> dates;
    const auto& entries = calibration.data;
    dates.reserve(entries.size() * static_cast<std::size_t>(zoom_y));
    // The first interval stands for all of them, so later entries with another spacing still get
    // rows stepped by it. Entries 60 s apart at zoom_y 8 give rows 7.5 s apart.
    const double interval_us =
        entries.size() >= 2 ? static_cast<double>((entries[1].date - entries[0].date).count()) : 0.0;
    const double step_seconds = interval_us / 1e6 / zoom_y;
    for (const CalibrationData& entry : entries)
        for (int z = 0; z < zoom_y; ++z)
            dates.push_back(entry.date + Microseconds(static_cast<std::int64_t>(round_half_even(z * step_seconds * 1e6))));
    return dates;
}

double clock_scale_rounding(double magnitude) {
    // Anything below 1, zero included, is scaled as 1. This also keeps the logarithm from going
    // negative, or to minus infinity for zero.
    const double s = std::max(magnitude, 1.0);
    const double exponent = std::ceil(std::log10(s));
    // One decimal place below the leading power of ten: 101 has exponent 3, base 100 and rounds up
    // to 200, while exactly 100 has exponent 2, base 10 and stays 100. The exponent is 0 only for
    // 1, where the power would give 0.1.
    const double base = exponent == 0.0 ? 1.0 : std::pow(10.0, exponent - 1.0);
    return base * std::ceil(s / base);
}

std::string trimmed_real_text(double value) {
    // Stripping zeros relies on the text having a decimal point: "100.0" becomes "100", but a bare
    // "100" would shrink to "1".
    std::string text = real_text(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string clock_khz_text(double hz) { return trimmed_real_text(hz / 1000.0); }

// The mere presence of the key counts, whatever its value. The flags keep the order of the
// entries, so a dot's index also finds its flag.
std::vector<bool> clock_corrected_entries(const CalibrationInfo& calibration) {
    std::vector<bool> corrected;
    corrected.reserve(calibration.data.size());
    for (const CalibrationData& entry : calibration.data)
        corrected.push_back(entry.diagnostics.is_object() && entry.diagnostics.contains("correction"));
    return corrected;
}

std::vector<ClockBlock> clock_blocks(const CalibrationInfo& calibration) {
    std::vector<ClockBlock> blocks;
    std::vector<double> absolute;
    std::vector<double> linear;
    for (const CalibrationData& entry : calibration.data) {
        absolute.push_back(entry.deviation_absolute);
        linear.push_back(entry.deviation_linear);
    }
    blocks.push_back({"Offset abs. (Hz)", std::move(absolute), ClockScaleMode::AUTO, std::nullopt});
    blocks.push_back({"Offset lin. (Hz/MHz)", std::move(linear), ClockScaleMode::SYMMETRIC, std::nullopt});

    const ClockSeriesFlags flags = clock_series_flags(calibration);
    std::vector<double> snr1;
    std::vector<double> snr2;
    // Both carriers' ratios share one scale so that their blocks can be compared. It has to be
    // complete before the first of them is added: peaks of 23.4 and 41 round to 30 and 50, and
    // both blocks get 50.
    double carrier_scale_max = 0.0;
    auto widen_carrier_scale = [&](const std::vector<double>& values) {
        const auto range = finite_range(values);
        const double magnitude = range ? std::max(std::fabs(range->first), std::fabs(range->second)) : 0.0;
        carrier_scale_max = std::max(carrier_scale_max, clock_scale_rounding(magnitude));
    };
    if (flags.carrier1_snr) {
        snr1 = diagnostic_series(calibration, kSnr1Db);
        widen_carrier_scale(snr1);
    }
    if (flags.carrier2_snr) {
        snr2 = diagnostic_series(calibration, kSnr2Db);
        widen_carrier_scale(snr2);
    }
    auto carrier_blocks = [&](std::size_t carrier, bool have_frequency, bool have_snr, const char* frequency_key,
                              std::vector<double>& snr) {
        // Returning before the lookup keeps an unused carrier from failing on a missing reference
        // frequency.
        if (!have_frequency && !have_snr) return;
        const double reference = reference_hz(calibration, carrier);
        const std::string khz = clock_khz_text(reference);
        if (have_frequency)
            blocks.push_back({"Offs.(Hz): " + khz + "kHz", diagnostic_series(calibration, frequency_key, reference),
                              ClockScaleMode::SYMMETRIC, std::nullopt});
        // The series is moved out of its vector, so each carrier may be added only once.
        if (have_snr)
            blocks.push_back({"SNR(dB): " + khz + "kHz", std::move(snr), ClockScaleMode::ONE_SIDED, carrier_scale_max});
    };
    carrier_blocks(0, flags.carrier1_frequency, flags.carrier1_snr, kRef1Hz, snr1);
    carrier_blocks(1, flags.carrier2_frequency, flags.carrier2_snr, kRef2Hz, snr2);
    return blocks;
}

ClockBlockScale clock_block_scale(const ClockBlock& block) {
    const auto range = finite_range(block.values);
    const double v_min = range ? range->first : 0.0;
    const double v_max = range ? range->second : 0.0;
    bool negative = false;
    double scale = 0.0;
    double sub_scale = 1.0;
    if (block.scale_max) {
        negative = *block.scale_max < 0.0;
        scale = std::fabs(*block.scale_max);
    } else {
        negative = v_min < 0.0;
        scale = clock_scale_rounding(std::max(std::fabs(v_min), std::fabs(v_max)));
        // The step of the AUTO range, a tenth of the scale but at least 1: scale 200 steps by 20,
        // scale 6 by 1.
        sub_scale = scale > 10.0 ? std::trunc(scale / 10.0) : 1.0;
    }
    ClockBlockScale result;
    switch (block.mode) {
        case ClockScaleMode::AUTO:
            // For values from 103.2 to 127.9 the step is 20: the minimum becomes 100, the maximum
            // climbs to 140, and the widening below gives 80 to 160.
            result.value_min = std::trunc(v_min / sub_scale) * sub_scale;
            result.value_max = result.value_min;
            while (result.value_max < v_max) result.value_max += sub_scale;
            // Truncation goes towards zero, so a minimum of -5.5 was cut to -5; this extra step
            // brings it to -6 and back under the value.
            result.value_min -= sub_scale;
            result.value_max += sub_scale;
            break;
        case ClockScaleMode::SYMMETRIC:
            result.value_min = -scale;
            result.value_max = scale;
            break;
        case ClockScaleMode::ONE_SIDED:
            result.value_min = negative ? -scale : 0.0;
            result.value_max = negative ? 0.0 : scale;
            break;
    }
    // Adding 0.0 turns a negative zero into a positive one, so no label shows a sign on zero.
    result.text_min = plain_number_text(result.value_min + 0.0);
    result.text_max = plain_number_text(result.value_max + 0.0);
    result.text_mid = trimmed_real_text((result.value_max + result.value_min) / 2.0);
    return result;
}

int clock_dot_x(const ClockBlockScale& scale, double value, int x, int width) {
    // Infinite values end up on the block's edge here. Not-a-number would pass through clamp
    // unchanged, so callers filter it out first.
    value = std::clamp(value, scale.value_min, scale.value_max);
    // Within the block; a scale too wide for a double's arithmetic puts it at the left.
    return x + saturating_cast<int>(std::clamp((value - scale.value_min) * width / (scale.value_max - scale.value_min),
                                               0.0, static_cast<double>(width)));
}

}  // namespace brellix
