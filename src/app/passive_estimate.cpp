/*
 * Turns seconds of I/Q samples into a clock offset pair. The entry that reads a file checks its
 * input, feeds block after block to one SpectrumAccumulator and hands the sum to
 * estimate_from_spectrum, which chains the peak search, the choice of the strongest peaks and the
 * line fit. Since a transform has as many points as the sampling rate, one element is 1 Hz wide,
 * and element k stands for index_offset + k Hz throughout. Failures travel as Outcome messages,
 * and standard exceptions thrown while reading are turned into such messages too.
 */
#include "app/passive_estimate.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <numeric>

#include "platform/number_text.h"
#include "recording/sdr_data_file.h"
#include "signal/fft.h"
#include "signal/line_fit.h"
#include "signal/window.h"

namespace brellix::app {

namespace {

constexpr std::int64_t kRasterFirstHz = 531000;
constexpr std::int64_t kRasterLastHz = 1602000;
constexpr std::int64_t kRasterStepHz = 9000;
constexpr std::int64_t kEdgeMarginHz = 10000;
constexpr std::int64_t kPeakReachHz = 50;
// The trimming stops at this count; a set that starts at or below it still loses one peak.
constexpr std::size_t kPeaksKept = 10;
constexpr std::size_t kMinimumRasterFrequencies = 10;

// The three vectors of RasterPeaks run in parallel, so an entry is copied from all of them; the
// order of `kept` becomes the order of the result.
RasterPeaks keep_entries(const RasterPeaks& peaks, const std::vector<std::size_t>& kept) {
    RasterPeaks out;
    for (const std::size_t i : kept) {
        out.carrier_hz.push_back(peaks.carrier_hz[i]);
        out.slot_hz.push_back(peaks.slot_hz[i]);
        out.level.push_back(peaks.level[i]);
    }
    return out;
}

std::string not_enough_carriers(std::size_t count) {
    return "Not enough carriers found (" + integer_text(static_cast<std::int64_t>(count)) + ")";
}

}  // namespace

// At 2 000 000 samples per second around 1 250 000 Hz the offset is 250 000, and the usable band
// runs from 260 000 to 2 240 000 Hz.
PassiveBand passive_band(std::int64_t sample_rate, double center_frequency_hz) {
    const double half = static_cast<double>(sample_rate) / 2.0;
    PassiveBand band;
    band.index_offset = static_cast<std::int64_t>(std::trunc(center_frequency_hz - half));
    // A band reaching below zero, say with an offset of -500 000, starts its usable part at 10 000
    // Hz; index_offset itself stays negative because it maps frequencies to elements.
    band.hz_min = std::max<std::int64_t>(0, band.index_offset) + kEdgeMarginHz;
    band.hz_max = static_cast<std::int64_t>(std::trunc(center_frequency_hz + half)) - kEdgeMarginHz;
    return band;
}

// At most 120 points come out, since (1 602 000 - 531 000) / 9000 is 119 steps; a narrow or
// distant band gives fewer or none, and callers check the count.
std::vector<std::int64_t> passive_raster(const PassiveBand& band) {
    std::vector<std::int64_t> raster;
    for (std::int64_t f = kRasterFirstHz; f <= kRasterLastHz; f += kRasterStepHz)
        if (band.hz_min + kPeakReachHz <= f && f <= band.hz_max - (kPeakReachHz + 1)) raster.push_back(f);
    return raster;
}

// The rate must be positive: it is cast to the unsigned length of both the window and the sum.
SpectrumAccumulator::SpectrumAccumulator(std::int64_t sample_rate)
    : fs_(sample_rate),
      window_(blackman_window(static_cast<std::size_t>(sample_rate))),
      sum_(static_cast<std::size_t>(sample_rate), 0.0) {}

void SpectrumAccumulator::add_block(std::span<const float> iq_rows) {
    const std::size_t n = static_cast<std::size_t>(fs_);
    FftBuffer<std::complex<double>> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = std::complex<double>(iq_rows[2 * i], iq_rows[2 * i + 1]) * window_[i];
    fft_forward_in_place(data.data(), n);
    // Rotated so that the most negative frequency comes first.
    const std::size_t half = n / 2;
    // Magnitudes are added rather than complex values, so a line whose phase differs from block to
    // block does not cancel itself. With n = 8, element 0 of the transform goes to 4 and element
    // 4, the most negative frequency, to 0.
    for (std::size_t j = 0; j < n; ++j) sum_[(j + half) % n] += std::abs(data[j]);
}

RasterPeaks find_raster_peaks(std::span<const double> spectrum, const PassiveBand& band,
                              std::span<const std::int64_t> raster) {
    RasterPeaks peaks;
    // Looks up a level by radio frequency and gives none outside the spectrum, so a peak window
    // reaching past the end is skipped there instead of read out of bounds.
    const auto element = [&](std::int64_t hz) -> std::optional<double> {
        const std::int64_t k = hz - band.index_offset;
        if (k < 0 || k >= static_cast<std::int64_t>(spectrum.size())) return std::nullopt;
        return spectrum[static_cast<std::size_t>(k)];
    };
    for (const std::int64_t f : raster) {
        for (std::int64_t x = f - kPeakReachHz; x <= f + kPeakReachHz; ++x) {
            const auto s = element(x), below = element(x - 1), above = element(x + 1);
            if (!s || !below || !above) continue;
            // Both comparisons are strict, so two equal neighbouring elements yield no peak. One
            // raster point may contribute several peaks, all with the same slot_hz.
            if (*s > *below && *s > *above) {
                peaks.carrier_hz.push_back(static_cast<double>(x));
                peaks.slot_hz.push_back(static_cast<double>(f));
                peaks.level.push_back(*s);
            }
        }
    }
    return peaks;
}

RasterPeaks strongest_tenth(const RasterPeaks& peaks) {
    // The division rounds down: 57 peaks keep 5, while 9 give 0 and are returned unchanged.
    const std::size_t keep = peaks.level.size() / 10;
    if (keep == 0) return peaks;
    std::vector<std::size_t> order(peaks.level.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Of equal levels at the boundary the ones found first stay.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return peaks.level[a] > peaks.level[b]; });
    order.resize(keep);
    // The indices were ordered by level; sorting them again brings the kept peaks back to
    // ascending frequency.
    std::sort(order.begin(), order.end());
    return keep_entries(peaks, order);
}

// Takes the peaks by value because the trimming erases from them. Twelve peaks are fitted and
// trimmed twice, to eleven and then ten, before the final fit; three are trimmed once, and the
// line goes through the remaining two.
Outcome<TrimmedFit> trimmed_line_fit(RasterPeaks peaks) {
    // Reads `peaks` by reference, so each call fits what the trimming has left so far.
    const auto fit = [&]() -> std::optional<Line> {
        std::vector<double> shift(peaks.carrier_hz.size());
        for (std::size_t i = 0; i < shift.size(); ++i) shift[i] = peaks.carrier_hz[i] - peaks.slot_hz[i];
        return fit_line(peaks.slot_hz, shift);
    };
    if (peaks.carrier_hz.size() < 3) return Outcome<TrimmedFit>::failure(not_enough_carriers(peaks.carrier_hz.size()));
    TrimmedFit result;
    while (true) {
        // Refitted on every pass, because one far-off peak bends the line and thereby changes the
        // residuals of all the others.
        const auto line = fit();
        if (!line) return Outcome<TrimmedFit>::failure(not_enough_carriers(peaks.carrier_hz.size()));
        std::size_t worst = 0;
        // Starts below any possible distance, so that even a perfect fit with all residuals at 0
        // names a peak to drop; of equal residuals the first is taken.
        double worst_residual = -1.0;
        for (std::size_t i = 0; i < peaks.carrier_hz.size(); ++i) {
            const double residual = std::abs(peaks.carrier_hz[i] - peaks.slot_hz[i] -
                                             (peaks.slot_hz[i] * line->slope + line->intercept));
            if (residual > worst_residual) {
                worst_residual = residual;
                worst = i;
            }
        }
        // All three vectors lose the same index, otherwise carriers and raster points would no
        // longer match.
        peaks.carrier_hz.erase(peaks.carrier_hz.begin() + static_cast<std::ptrdiff_t>(worst));
        peaks.slot_hz.erase(peaks.slot_hz.begin() + static_cast<std::ptrdiff_t>(worst));
        peaks.level.erase(peaks.level.begin() + static_cast<std::ptrdiff_t>(worst));
        ++result.trims;
        if (peaks.carrier_hz.size() <= kPeaksKept) break;
    }
    // The line from the loop still included the peak dropped last, so the result needs one more
    // fit.
    const auto line = fit();
    if (!line) return Outcome<TrimmedFit>::failure(not_enough_carriers(peaks.carrier_hz.size()));
    // The intercept is the shift at 0 Hz. The slope is in Hz per Hz: 0.00002 becomes 20 Hz per
    // MHz.
    result.offsets = {line->intercept, line->slope * 1e6};
    result.peaks_used = peaks.carrier_hz.size();
    return Outcome<TrimmedFit>::success(result);
}

// The rate and centre must be those the spectrum was summed with, as they alone tie its elements
// to radio frequencies.
Outcome<ClockOffsetPair> estimate_from_spectrum(std::span<const double> spectrum, std::int64_t sample_rate,
                                                double center_frequency_hz) {
    const PassiveBand band = passive_band(sample_rate, center_frequency_hz);
    const auto raster = passive_raster(band);
    if (raster.size() < kMinimumRasterFrequencies)
        return Outcome<ClockOffsetPair>::failure("Not enough usable frequencies found (" +
                                                 integer_text(static_cast<std::int64_t>(raster.size())) + ")");
    auto fitted = trimmed_line_fit(strongest_tenth(find_raster_peaks(spectrum, band, raster)));
    if (!fitted) return Outcome<ClockOffsetPair>::failure(fitted.message());
    return Outcome<ClockOffsetPair>::success(fitted.value().offsets);
}

Outcome<ClockOffsetPair> calculate_samping_rate_offset_passive(const std::string& filepath,
                                                               const std::string& file_format, std::int64_t offset,
                                                               int blocks, std::int64_t sample_rate,
                                                               double center_frequency_hz,
                                                               const std::atomic<bool>* cancelled) {
    using Result = Outcome<ClockOffsetPair>;
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::exists(filepath, error)) return Result::failure("File " + filepath + " does not exist");
    // Must come before the accumulator is built, whose vectors are sized from the rate.
    if (sample_rate <= 0 || blocks <= 0) return Result::failure("No samples to measure in " + filepath);
    // Without usable raster frequencies nothing needs to be read.
    const auto raster = passive_raster(passive_band(sample_rate, center_frequency_hz));
    if (raster.size() < kMinimumRasterFrequencies)
        return Result::failure("Not enough usable frequencies found (" +
                               integer_text(static_cast<std::int64_t>(raster.size())) + ")");
    SpectrumAccumulator accumulator(sample_rate);
    try {
        const auto reader = get_data_file(filepath, file_format);
        reader->seek(offset);
        // One buffer serves all blocks, with two floats for each frame.
        std::vector<float> rows(static_cast<std::size_t>(sample_rate) * 2);
        for (int block = 0; block < blocks; ++block) {
            if (cancelled != nullptr && cancelled->load()) return Result::failure("Cancelled");
            const std::size_t read = reader->read_into(rows, sample_rate);
            // A block must be complete: a short read would leave older samples at the end of the
            // reused buffer, so the whole estimate fails instead.
            if (read != static_cast<std::size_t>(sample_rate))
                return Result::failure("Reading " + filepath + " failed: the recording ends too early");
            accumulator.add_block(rows);
        }
        reader->close();
    } catch (const std::exception& failure) {
        return Result::failure("Reading " + filepath + " failed: " + failure.what());
    }
    return estimate_from_spectrum(accumulator.sum(), sample_rate, center_frequency_hz);
}

Outcome<ClockOffsetPair> calculate_samping_rate_offset_passive(const PassiveEstimateInput& input,
                                                               const std::atomic<bool>* cancelled) {
    return calculate_samping_rate_offset_passive(input.filepath, input.file_format, input.offset, input.blocks,
                                                 input.sample_rate, input.center_frequency_hz, cancelled);
}

}  // namespace brellix::app
