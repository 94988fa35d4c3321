/*
 * Turns the summed spectrum of a calibration job into a straight line, offset = intercept + slope
 * · nominal frequency, kept as Hz and parts per million. do_calibration chooses the method; its
 * wrapper has acquire_data add up the spectra and passes the sum to the matching function on a
 * spectrum, which reads no recording itself. Bin numbers count from 0 Hz, so bin · resolution is a
 * frequency, and bin − fft_index_offset is the place in the array. Failures take two ways: a
 * failed Outcome when the job or its samples cannot be used, and a successful one whose record
 * holds a no_measurement reason when the spectrum gives no line.
 */
#include "analysis/import_calibration.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "analysis/import_constants.h"
#include "analysis/import_helpers.h"
#include "platform/number_text.h"
#include "signal/line_fit.h"
#include "signal/window.h"

namespace brellix::import_calibration {

namespace {

// Width of the carrier search and of the SNR window around a known reference.
constexpr double reference_width_hz = 100.0;

// The 9 kHz medium-wave channels that passive calibration takes as carriers.
constexpr std::int64_t passive_first_channel_hz = 531000;
constexpr std::int64_t passive_channel_step_hz = 9000;
// The count includes the first channel, so the last one is 531000 + 119 · 9000 = 1602000 Hz.
constexpr std::int64_t passive_channel_count = 120;  // up to 1602 kHz
// Applied to either side of a channel, whereas reference_width_hz is a full width that is halved
// where it is used.
constexpr double passive_window_hz = 50.0;
constexpr std::size_t passive_points_kept = 10;

std::string count_text(std::size_t count) { return integer_text(static_cast<std::int64_t>(count)); }

// Copies what identifies the job, so that a record can be matched to its job whether or not it
// holds a measurement.
CalibrationRecord record_for(const CalibrationJob& job) {
    CalibrationRecord record;
    record.command = job.command;
    record.index = job.index;
    record.date = job.date;
    return record;
}

CalibrationRecord no_measurement(const CalibrationJob& job, std::string reason) {
    CalibrationRecord record = record_for(job);
    record.no_measurement = std::move(reason);
    return record;
}

// Checks the two line coefficients only. The callers use it last, after rounding, to replace a
// record holding NaN or infinity with a no_measurement one.
bool finite_line(const CalibrationRecord& record) {
    return std::isfinite(record.deviation_absolute) && std::isfinite(record.deviation_linear);
}

}  // namespace

Outcome<std::vector<double>> acquire_data(const CalibrationJob& job, CalibrationWorkData& work_data) {
    using Result = Outcome<std::vector<double>>;
    // The window is built on first use and stays in work_data. Later calls take it as it is and do
    // not look at fft_frames again, so jobs that share work_data need the same fft_frames.
    if (!work_data.window) {
        // Tested before the cast, since a negative count would become a huge size_t.
        if (job.fft_frames < 1)
            return Result::failure("The calibration job asks for measurements of " + integer_text(job.fft_frames) +
                                   " frames");
        work_data.window = blackman_window(static_cast<std::size_t>(job.fft_frames));
    }
    const std::vector<double>& window = *work_data.window;
    std::vector<double> accumulated(window.size(), 0.0);
    for (const Measurement& measurement : job.measurement_list) {
        const auto samples = load_samples(work_data, measurement);
        // accumulate gets a bare pointer without a length, so the sample count has to be checked
        // against the window here.
        if (samples.size() != window.size())
            return Result::failure("A measurement holds " + count_text(samples.size()) + " samples instead of " +
                                   count_text(window.size()));
        work_data.spectrum.accumulate(samples.data(), window, accumulated);
    }
    return Result::success(std::move(accumulated));
}

// Starts at the bin nearest to reference_hz and moves to the magnitude centroid of ever smaller
// windows, so a strong carrier draws the centre towards itself while distant noise drops out. Only
// then does the interpolation refine the result below one bin.
Outcome<double> find_reference_carrier(std::span<const double> accumulated_fft_result, double reference_hz,
                                       double fft_resolution_hz, std::int64_t fft_index_offset, double width_hz) {
    using Result = Outcome<double>;
    const auto n = static_cast<std::int64_t>(accumulated_fft_result.size());
    const std::string near = " near " + plain_number_text(reference_hz) + " Hz";
    const double window_size_dest = width_hz / (2.0 * fft_resolution_hz);
    // Written as !(x > 0) so that NaN is refused too. A resolution of zero gives infinity or NaN
    // and ends here as well, before the logarithm is taken.
    if (!(window_size_dest > 0.0) || !std::isfinite(window_size_dest) || !std::isfinite(reference_hz))
        return Result::failure("No carrier search" + near + " with a width of " + plain_number_text(width_hz) + " Hz");
    // The half width is rounded up to a power of two: 100 Hz at 1 Hz per bin gives 50, log2 is
    // 5.64, so 6 iterations and a start of 64 bins. The passes then use 64, 32, 16, 8, 4, 2 and 1.
    // A half width of 0.5 bins or less makes iterations negative; the loop is skipped and the
    // rounded reference bin is used directly.
    const int iterations = static_cast<int>(std::ceil(std::log2(window_size_dest)));
    double window_size = std::ldexp(1.0, iterations);
    double fft_index = round_half_even(reference_hz / fft_resolution_hz);
    // Converting a double outside the range of int64 is undefined, so the size is limited before
    // each cast. The negated test also catches NaN, and whole numbers below 1e15 are exact in a
    // double.
    if (!(std::fabs(fft_index) < 1e15)) return Result::failure("The carrier search" + near + " leaves the spectrum");

    for (int pass = 0; pass <= iterations; ++pass) {
        // A centroid of samples beyond every number may be one too (NaN).
        if (!(std::fabs(fft_index) < 1e15)) return Result::failure("The carrier search" + near + " leaves the spectrum");
        const auto first = static_cast<std::int64_t>(round_half_even(fft_index - window_size)) - fft_index_offset;
        // stop is exclusive, which is why it may equal n. Centre 1000 with half width 64 sums bins
        // 936 to 1063.
        const auto stop = static_cast<std::int64_t>(round_half_even(fft_index + window_size)) - fft_index_offset;
        if (first < 0 || stop > n) return Result::failure("The carrier search" + near + " leaves the spectrum");
        double sum = 0.0;
        double weighted = 0.0;
        for (std::int64_t i = first; i < stop; ++i) {
            const double value = accumulated_fft_result[static_cast<std::size_t>(i)];
            sum += value;
            // Weighted with the bin number counted from 0 Hz, not the array position, so the
            // centroid is on the same scale as reference_hz / fft_resolution_hz and needs no
            // conversion for the next pass.
            weighted += value * static_cast<double>(i + fft_index_offset);
        }
        // A silent window has no centroid.
        if (!(sum > 0.0)) return Result::failure("No carrier" + near + ": the spectrum is silent there");
        // The centroid is usually fractional: magnitudes 1 and 3 in bins 10 and 11 give 43 / 4 =
        // 10.75. It is kept unrounded, and only the window edges are rounded.
        fft_index = weighted / sum;
        window_size /= 2.0;
    }

    // The test in the loop sees the centroid of the pass before, so the one from the last pass is
    // still unchecked here.
    if (!(std::fabs(fft_index) < 1e15)) return Result::failure("The carrier search" + near + " leaves the spectrum");
    const auto full = static_cast<std::int64_t>(round_half_even(fft_index));
    const std::int64_t centre = full - fft_index_offset;
    // The interpolation reads one bin on either side of the peak, so a peak in the first or last
    // bin cannot be refined.
    if (centre - 1 < 0 || centre + 1 >= n) return Result::failure("The carrier search" + near + " leaves the spectrum");
    const double p_left = accumulated_fft_result[static_cast<std::size_t>(centre - 1)];
    const double p_center = accumulated_fft_result[static_cast<std::size_t>(centre)];
    const double p_right = accumulated_fft_result[static_cast<std::size_t>(centre + 1)];
    // Vertex of the parabola through the logarithms of the three bins, as a fraction of a bin.
    // Logarithms 0, 2 and 1 give 0.5 · 1 / (4 − 0 − 1), about 0.17 bins to the right. A common
    // factor in the magnitudes cancels out, so the unscaled sum can be used. Three equal bins, or
    // a zero beside a positive peak, give NaN, which the finite test below turns into a failure.
    const double delta_k = 0.5 * (std::log(p_right) - std::log(p_left)) /
                           (2.0 * std::log(p_center) - std::log(p_left) - std::log(p_right));
    const double frequency = (static_cast<double>(full) + delta_k) * fft_resolution_hz;
    if (!std::isfinite(frequency)) return Result::failure("No carrier peak" + near);
    return Result::success(frequency);
}

// The callers pass the measured carrier frequency as reference_hz, not the nominal one, so the bin
// taken as the signal is the one nearest to the carrier found.
Outcome<double> get_snr(std::span<const double> accumulated_fft_result, double reference_hz,
                        double fft_resolution_hz, std::int64_t fft_index_offset, double width_hz) {
    using Result = Outcome<double>;
    const auto n = static_cast<std::int64_t>(accumulated_fft_result.size());
    const std::string outside = "The noise window of the carrier at " + plain_number_text(reference_hz) + " Hz leaves the spectrum";
    const double index_real = round_half_even(reference_hz / fft_resolution_hz);
    const double window_real = round_half_even(width_hz / fft_resolution_hz);
    if (!(std::fabs(index_real) < 1e15) || !(std::fabs(window_real) < 1e15)) return Result::failure(outside);
    const auto fft_index = static_cast<std::int64_t>(index_real);
    const auto window_size = static_cast<std::int64_t>(window_real);
    // At 1 Hz per bin, a width of 100 Hz around bin 1000 gives start 950 and stop 1050. The
    // candidates are then 950 to 998 and 1002 to 1049: the bins next to the carrier are left out,
    // so its own flanks do not count as noise.
    const auto start = static_cast<std::int64_t>(
        round_half_even(static_cast<double>(fft_index) - static_cast<double>(window_size) / 2.0));
    const auto stop = static_cast<std::int64_t>(
        round_half_even(static_cast<double>(fft_index) + static_cast<double>(window_size) / 2.0));

    // value() does not check its index, so the ranges are tested with inside() before the loops
    // run. The bins are contiguous, so testing both ends of a range is enough.
    auto inside = [&](std::int64_t bin) { return bin - fft_index_offset >= 0 && bin - fft_index_offset < n; };
    auto value = [&](std::int64_t bin) { return accumulated_fft_result[static_cast<std::size_t>(bin - fft_index_offset)]; };
    if (!inside(fft_index)) return Result::failure(outside);
    // Candidates with their neighbours: start − 1 … fft_index − 1 and fft_index + 1 … stop.
    if (start <= fft_index - 2 && (!inside(start - 1) || !inside(fft_index - 1))) return Result::failure(outside);
    // Each side is tested only if it has candidates. With a window of two bins neither side has
    // one, and only the carrier's own bin must lie in the spectrum.
    if (fft_index + 2 <= stop - 1 && (!inside(fft_index + 1) || !inside(stop))) return Result::failure(outside);

    const double p_global_maximum = value(fft_index);
    // Also the divisor when no candidate is a local maximum: the ratio is then taken against this
    // start value, and the call still succeeds.
    double p_local_maximum = get_smallest_normal32();
    auto consider = [&](std::int64_t bin) {
        const double left = value(bin - 1);
        const double middle = value(bin);
        const double right = value(bin + 1);
        // Strict on both sides, so a plateau such as 3, 5, 5, 3 does not count as a maximum.
        if (middle > p_local_maximum && left < middle && right < middle) p_local_maximum = middle;
    };
    for (std::int64_t bin = start; bin <= fft_index - 2; ++bin) consider(bin);
    for (std::int64_t bin = fft_index + 2; bin < stop; ++bin) consider(bin);
    return Result::success(value_to_dbm(p_global_maximum / p_local_maximum));
}

// Looks for both carriers before it computes an SNR, so a missing carrier is reported ahead of a
// noise window that leaves the spectrum. Each failure becomes a no_measurement record with the
// message of the step that failed.
CalibrationRecord known_2_from_spectrum(const CalibrationJob& job, std::span<const double> spectrum) {
    const double reference1_hz = job.calibration.reference1_hz;
    const double reference2_hz = job.calibration.reference2_hz;
    // Reference 1 at 0 Hz stands for the origin of the frequency scale: exact, not searched.
    const bool origin = reference1_hz == 0.0;
    double frequency1_hz = 0.0;
    double snr1_db = 0.0;
    // With the origin as reference 1, frequency and SNR stay 0 and the offset is 0 − 0, which pins
    // the line to zero error at 0 Hz.
    if (!origin) {
        const auto found = find_reference_carrier(spectrum, reference1_hz, job.fft_resolution_hz,
                                                  job.fft_index_offset, reference_width_hz);
        if (!found) return no_measurement(job, found.message());
        frequency1_hz = found.value();
    }
    const auto found2 = find_reference_carrier(spectrum, reference2_hz, job.fft_resolution_hz, job.fft_index_offset,
                                               reference_width_hz);
    if (!found2) return no_measurement(job, found2.message());
    const double frequency2_hz = found2.value();
    if (!origin) {
        const auto snr = get_snr(spectrum, frequency1_hz, job.fft_resolution_hz, job.fft_index_offset,
                                 reference_width_hz);
        if (!snr) return no_measurement(job, snr.message());
        snr1_db = snr.value();
    }
    const auto snr2 = get_snr(spectrum, frequency2_hz, job.fft_resolution_hz, job.fft_index_offset,
                              reference_width_hz);
    if (!snr2) return no_measurement(job, snr2.message());

    const double slot_table[] = {reference1_hz, reference2_hz};
    // Measured minus nominal. References at 1000000 and 2000000 Hz found at 1000003 and 2000005 Hz
    // have offsets 3 and 5: the slope is 2e-6, stored as 2 ppm, and the intercept is 1 Hz.
    const double offset_list[] = {frequency1_hz - reference1_hz, frequency2_hz - reference2_hz};
    const auto line = fit_line(slot_table, offset_list);
    if (!line) return no_measurement(job, "The two reference frequencies are the same");

    CalibrationRecord record = record_for(job);
    record.deviation_absolute = round_decimals(line->intercept, 6);
    record.deviation_linear = round_decimals(line->slope * 1000000.0, 6);
    record.measured_ref_1_hz = round_decimals(frequency1_hz, 6);
    record.measured_snr_1_db = round_decimals(snr1_db, 1);
    record.measured_ref_2_hz = round_decimals(frequency2_hz, 6);
    record.measured_snr_2_db = round_decimals(snr2.value(), 1);
    // Tells a reader of the record that the zeros stored for reference 1 were set, not measured.
    record.reference1_is_origin = origin;
    if (!finite_line(record)) return no_measurement(job, "The reference carriers give no finite clock deviation");
    return record;
}

CalibrationRecord known_1_from_spectrum(const CalibrationJob& job, std::span<const double> spectrum) {
    const double reference1_hz = job.calibration.reference1_hz;
    const double d = job.calibration.sdr_clock_deviation;
    // At exactly 1.0 the term (1 − d) · centre used further down is zero, so the second point of
    // the line is the origin. A reference of 0 Hz yields no measurement on this path, because both
    // points would coincide.
    if (d == 1.0) {
        // A line through the origin and the one reference: the two-reference method
        // with reference 1 at 0 Hz, its record reshaped to one reference.
        CalibrationJob through_origin = job;
        // Changed in a copy; the caller's job keeps its one reference.
        through_origin.calibration.reference2_hz = reference1_hz;
        through_origin.calibration.reference1_hz = 0.0;
        CalibrationRecord record = known_2_from_spectrum(through_origin, spectrum);
        // A record without a measurement has nothing to move and goes back with its reason intact.
        if (record.no_measurement) return record;
        // The carrier was searched as reference 2. It moves to place 1 and place 2 is emptied, so
        // the record has the same form as one from the path below. The origin mark goes too, as
        // place 1 now holds a real measurement.
        record.measured_ref_1_hz = record.measured_ref_2_hz;
        record.measured_snr_1_db = record.measured_snr_2_db;
        record.measured_ref_2_hz.reset();
        record.measured_snr_2_db.reset();
        record.reference1_is_origin = false;
        return record;
    }
    const auto found = find_reference_carrier(spectrum, reference1_hz, job.fft_resolution_hz, job.fft_index_offset,
                                              reference_width_hz);
    if (!found) return no_measurement(job, found.message());
    const double frequency1_hz = found.value();
    const auto snr = get_snr(spectrum, frequency1_hz, job.fft_resolution_hz, job.fft_index_offset, reference_width_hz);
    if (!snr) return no_measurement(job, snr.message());

    // The line through (nominal (1 − d)·centre, measured 0) and (reference, measured carrier).
    const double denominator = reference1_hz - (1.0 - d) * job.center_frequency_hz;
    // The two points would share one nominal frequency, and the division below would have no
    // finite result.
    if (denominator == 0.0)
        return no_measurement(job, "The reference lies where the clock deviation puts 0 Hz; it gives no line");
    // Slope from nominal to measured frequency. With d = 1.000001, a centre of 7000000 Hz and a
    // reference of 1000000 Hz found at 1000003 Hz, the denominator is 1000007, m is about 0.999996
    // and b_ref about 7 Hz.
    const double m = frequency1_hz / denominator;
    const double b_ref = frequency1_hz - m * reference1_hz;
    // m maps nominal to measured frequency, while the record holds the error between them. Taking
    // off 1 gives the same kind of slope as the two-reference method, about −4 ppm in the example
    // above.
    const double m_ref = m - 1.0;

    CalibrationRecord record = record_for(job);
    record.deviation_absolute = round_decimals(b_ref, 6);
    record.deviation_linear = round_decimals(m_ref * 1000000.0, 6);
    record.measured_ref_1_hz = round_decimals(frequency1_hz, 6);
    record.measured_snr_1_db = round_decimals(snr.value(), 1);
    if (!finite_line(record)) return no_measurement(job, "The reference carrier gives no finite clock deviation");
    return record;
}

// Takes both vectors by value because it erases from them. They are parallel: entry i of each
// belongs to the same peak, and a channel may occur several times in slot_hz.
CalibrationRecord passive_line(const CalibrationJob& job, std::vector<double> slot_hz, std::vector<double> carrier_hz) {
    const std::string undetermined = "The carriers found lie too close together to determine a line";
    std::vector<double> offsets;
    // Also refills offsets, which the loop reads for its differences, so it has to run again after
    // each erase to keep the three vectors in step.
    auto fit = [&]() {
        offsets.resize(slot_hz.size());
        for (std::size_t i = 0; i < slot_hz.size(); ++i) offsets[i] = carrier_hz[i] - slot_hz[i];
        return fit_line(slot_hz, offsets);
    };
    // Fits anew in each round, since a far point also tilts the line by which the others are
    // judged. The size is tested after the drop, so at least one point goes: 12 points leave 10,
    // and 3 leave 2.
    while (true) {
        const auto line = fit();
        if (!line) return no_measurement(job, undetermined);
        // Drop the point farthest from the line (the first of equals).
        std::size_t worst = 0;
        // Below any possible difference, so the first point is always taken at the start. If all
        // differences are NaN, none compares greater and index 0 is dropped.
        double worst_difference = -1.0;
        for (std::size_t i = 0; i < slot_hz.size(); ++i) {
            const double difference = std::fabs(offsets[i] - (slot_hz[i] * line->slope + line->intercept));
            if (difference > worst_difference) {
                worst_difference = difference;
                worst = i;
            }
        }
        slot_hz.erase(slot_hz.begin() + static_cast<std::ptrdiff_t>(worst));
        carrier_hz.erase(carrier_hz.begin() + static_cast<std::ptrdiff_t>(worst));
        if (slot_hz.size() <= passive_points_kept) break;
    }
    // The last line in the loop still included the point dropped after it, so the remaining points
    // need a fit of their own.
    const auto line = fit();
    if (!line) return no_measurement(job, undetermined);
    CalibrationRecord record = record_for(job);
    record.deviation_absolute = round_decimals(line->intercept, 6);
    record.deviation_linear = round_decimals(line->slope * 1000000.0, 6);
    if (!finite_line(record)) return no_measurement(job, undetermined);
    return record;
}

Outcome<CalibrationRecord> passive_from_spectrum(const CalibrationJob& job, std::span<const double> spectrum) {
    using Result = Outcome<CalibrationRecord>;
    // A missing range is an error in the job and fails the Outcome; too few peaks, further down,
    // is a result of the data and becomes a no_measurement record.
    if (!job.frequency_range_9k_khz) return Result::failure("The calibration job has no frequency_range_9k_khz");
    const double hz_min = static_cast<double>(job.frequency_range_9k_khz->first) * 1000.0;
    const double hz_max = static_cast<double>(job.frequency_range_9k_khz->last) * 1000.0;
    const double resolution = job.fft_resolution_hz;
    const auto n = static_cast<std::int64_t>(spectrum.size());

    // Every strict local maximum within ±50 Hz of each candidate channel.
    std::vector<std::int64_t> carrier_index_table;
    std::vector<double> slot_table;
    for (std::int64_t channel = 0; channel < passive_channel_count; ++channel) {
        const auto f = static_cast<double>(passive_first_channel_hz + channel * passive_channel_step_hz);
        // Both limits are inclusive, so a range that starts or ends on a channel keeps that
        // channel.
        if (f < hz_min || f > hz_max) continue;
        // At 0.5 Hz per bin the channel at 531000 Hz covers bins 1061900 to 1062100, both
        // included.
        const double first = round_half_even((f - passive_window_hz) / resolution);
        const double last = round_half_even((f + passive_window_hz) / resolution);
        // A channel whose bins cannot be represented is skipped, as are single bins outside the
        // spectrum, so a range wider than the recording merely yields fewer peaks.
        if (!(std::fabs(first) < 1e15) || !(std::fabs(last) < 1e15)) continue;
        for (auto k = static_cast<std::int64_t>(first); k <= static_cast<std::int64_t>(last); ++k) {
            const std::int64_t i = k - job.fft_index_offset;
            // Bins without both neighbours in the spectrum cannot be judged.
            if (i - 1 < 0 || i + 1 >= n) continue;
            const double value = spectrum[static_cast<std::size_t>(i)];
            // One channel can add several peaks, noise among them; the choice of the strongest
            // tenth below is what thins these out.
            if (value > spectrum[static_cast<std::size_t>(i - 1)] && value > spectrum[static_cast<std::size_t>(i + 1)]) {
                carrier_index_table.push_back(k);
                slot_table.push_back(f);
            }
        }
    }

    // Keep the strongest tenth, in the order found (ties go to the peak found first).
    const std::size_t found = carrier_index_table.size();
    // Integer division: 347 peaks keep 34, and 29 keep only 2, which is below the minimum of 3 and
    // explains the 30 in the message.
    const std::size_t fselect = found / 10;
    std::vector<std::size_t> order(found);
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto strength = [&](std::size_t peak) {
        return spectrum[static_cast<std::size_t>(carrier_index_table[peak] - job.fft_index_offset)];
    };
    // Sorts indices rather than the tables, so slot and carrier stay paired. Stability is what
    // settles ties in favour of the earlier peak.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return strength(a) > strength(b); });
    order.resize(fselect);
    // Back to the order found, which matters later: passive_line drops the first of equally
    // distant points.
    std::sort(order.begin(), order.end());
    if (fselect < 3)
        return Result::success(no_measurement(
            job, "Passive calibration found " + count_text(found) + " carrier peaks; it needs at least 30"));

    std::vector<double> kept_slots;
    std::vector<double> kept_carriers;
    for (std::size_t peak : order) {
        kept_slots.push_back(slot_table[peak]);
        // The centre frequency of the bin, without the interpolation used for known references, so
        // a single carrier is only as fine as the resolution.
        kept_carriers.push_back(static_cast<double>(carrier_index_table[peak]) * resolution);
    }
    return Result::success(passive_line(job, std::move(kept_slots), std::move(kept_carriers)));
}

Outcome<CalibrationRecord> calibration_method_known_1(const CalibrationJob& job, CalibrationWorkData& work_data) {
    auto spectrum = acquire_data(job, work_data);
    if (!spectrum) return Outcome<CalibrationRecord>::failure(spectrum.message());
    // Success here means that a spectrum was available; callers still have to look at
    // no_measurement in the record.
    return Outcome<CalibrationRecord>::success(known_1_from_spectrum(job, spectrum.value()));
}

Outcome<CalibrationRecord> calibration_method_known_2(const CalibrationJob& job, CalibrationWorkData& work_data) {
    auto spectrum = acquire_data(job, work_data);
    if (!spectrum) return Outcome<CalibrationRecord>::failure(spectrum.message());
    return Outcome<CalibrationRecord>::success(known_2_from_spectrum(job, spectrum.value()));
}

Outcome<CalibrationRecord> calibration_method_passive(const CalibrationJob& job, CalibrationWorkData& work_data) {
    auto spectrum = acquire_data(job, work_data);
    if (!spectrum) return Outcome<CalibrationRecord>::failure(spectrum.message());
    // Passed on unwrapped, since this method can itself fail on a job without a frequency range.
    return passive_from_spectrum(job, spectrum.value());
}

Outcome<CalibrationRecord> do_calibration(const CalibrationJob& job, CalibrationWorkData& work_data) {
    const std::string& method = job.calibration.method;
    if (method == CalibrationMethod::KNOWN_1) return calibration_method_known_1(job, work_data);
    if (method == CalibrationMethod::KNOWN_2) return calibration_method_known_2(job, work_data);
    if (method == CalibrationMethod::PASSIVE) return calibration_method_passive(job, work_data);
    // Reached before any measurement is loaded, because each wrapper acquires its data only after
    // it has been chosen.
    throw std::invalid_argument("Unknown calibration method " + method);
}

}  // namespace brellix::import_calibration
