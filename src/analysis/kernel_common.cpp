/*
 * Turns the power spectra of a job's measurements into channel signal levels, noise floors and row
 * averages. A kernel first describes its bins to Geometry, which checks them against the spectrum
 * length and gathers the range to transform. recorded_spectra then delivers one spectrum at a time
 * through for_each_spectrum, and RasterSums adds it to running sums whose parts are already
 * divided by the measurement count. The adding functions index without checks of their own, so
 * they rely on Geometry having found no problem. Scaling, decibels and rounding come last, in that
 * order.
 */
#include "analysis/kernel_common.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/import_helpers.h"
#include "platform/number_text.h"
#include "signal/extremes.h"
#include "signal/window.h"

namespace brellix::kernel {

namespace {

// The 1-kHz pieces reach this far below the first and beyond the last channel.
constexpr std::int64_t envelope_size_khz = 5;

std::string text(std::int64_t value) { return integer_text(value); }

}  // namespace

// The window is made once and then kept, so a later job with another fft_frames still gets the
// first window, and its length decides how many samples a measurement must hold. A failure here
// leaves the window unset, and the next call tries again.
Status prepare_work_data(KernelWorkData& work_data, const AnalysisJob& job) {
    if (!work_data.current_filepath) {
        work_data.current_filepath = std::string();
        work_data.file.reset();
    }
    if (!work_data.window) {
        if (job.fft_frames < 1)
            return failed("The analysis job asks for measurements of " + text(job.fft_frames) + " frames");
        work_data.window = blackman_window(static_cast<std::size_t>(job.fft_frames));
    }
    return succeeded();
}

// The span handed to `add` has to be used up before `add` returns, because recorded_spectra puts
// the next measurement into the same work_data.spectrum. On a failure the earlier measurements are
// already in the caller's sums, which then have to be dropped.
Status for_each_spectrum(const AnalysisJob& job, const SpectrumSource& spectra, BinRange needed,
                         const std::function<void(std::span<double> spectrum)>& add) {
    for (std::size_t i = 0; i < job.measurement_list.size(); ++i) {
        auto spectrum = spectra(i, needed);
        if (!spectrum) return failed(spectrum.message());
        add(spectrum.value());
    }
    return succeeded();
}

double RasterSums::add(std::span<const double> spectrum, const Raster& raster, std::int64_t h, std::int64_t p,
                       std::int64_t b, std::int64_t piece_step, double m) {
    add_channel_maxima(spectrum, raster, h, m, signal);
    piece_maxima(spectrum, raster, p, pieces);
    // Needs the pieces of this measurement, so piece_maxima has to run first; the vector still
    // holds those of the measurement before.
    add_noise_floors(pieces, piece_step, b, raster.channels, m, noise);
    return lowest_piece_level(pieces);
}

Outcome<AnalysisRowRecord> analyse_recorded_job(const AnalysisJob& job, KernelWorkData& work_data,
                                                MeasureRow measure_row) {
    if (Status ready = prepare_work_data(work_data, job); !ready)
        return Outcome<AnalysisRowRecord>::failure(ready.message());
    return measure_row(job, work_data.params, static_cast<std::int64_t>(work_data.window->size()),
                       recorded_spectra(job, work_data));
}

// The returned source keeps references to the job and the work data, so both must outlive it.
// prepare_work_data must have succeeded before the first call, because the window is dereferenced
// unchecked.
SpectrumSource recorded_spectra(const AnalysisJob& job, KernelWorkData& work_data) {
    return [&job, &work_data](std::size_t index, BinRange needed) -> Outcome<std::span<double>> {
        const Measurement& measurement = job.measurement_list[index];
        const std::vector<double>& window = *work_data.window;
        const auto wrong_length = [&](std::size_t samples) {
            return Outcome<std::span<double>>::failure("A measurement holds " +
                                                       text(static_cast<std::int64_t>(samples)) +
                                                       " samples instead of " +
                                                       text(static_cast<std::int64_t>(window.size())));
        };
        // A measurement of another length is read all the same, so that a reader's
        // failure is still what the job reports first.
        if (measurement_frames(measurement) != window.size())
            return wrong_length(load_samples(work_data, measurement).size());
        // The samples go straight into the transform's buffers.
        const std::size_t samples =
            load_samples_into(work_data, measurement, work_data.spectrum.sample_space(window.size()));
        // The loaded count may differ from what measurement_frames gave, and the transform covers
        // window.size() points whatever was loaded.
        if (samples != window.size()) return wrong_length(samples);
        return Outcome<std::span<double>>::success(work_data.spectrum.placed_powers(
            window, static_cast<std::size_t>(needed.first), static_cast<std::size_t>(needed.last)));
    };
}

// A last slot between two positions is rounded down: slots 100 to 195 in steps of 10 give 95 / 10
// + 1 = 10 values, the last at 190. A backward run or a step below 1 gives 0, which also avoids
// dividing by a zero step.
std::int64_t run_length(const Raster& raster) {
    if (raster.step < 1 || raster.last_slot < raster.first_slot) return 0;
    return (raster.last_slot - raster.first_slot) / raster.step + 1;
}

Outcome<std::int64_t> signal_half_width(const ParameterNumber& dbw_width_multiplier) {
    const double half = std::trunc(number_value(dbw_width_multiplier) / 2.0);
    // Anything wider than this cannot fit any spectrum.
    if (!(std::fabs(half) < 1e15))
        return Outcome<std::int64_t>::failure("The analysis job has a dbw_width_multiplier of " +
                                              number_text(dbw_width_multiplier));
    // The cast is defined in this range; the negated comparison above turns away NaN as well.
    // Truncation makes multipliers 4 and 5 both give h = 2.
    return Outcome<std::int64_t>::success(static_cast<std::int64_t>(half));
}

// Later problems are ignored, so checks can run on after a failure, and the order of the calls
// decides which text is reported.
void Geometry::fail(std::string problem) {
    if (!problem_) problem_ = std::move(problem);
}

void Geometry::channel_count(const Raster& raster) {
    if (raster.step < 1) {
        fail("the " + std::string(raster.name) + " channels lie less than one bin apart");
        return;
    }
    // Without this test a raster of 0 channels with an empty run would match, 0 == 0, and pass.
    if (raster.channels < 1) {
        fail("the " + std::string(raster.name) + " raster has no channel");
        return;
    }
    const std::int64_t positions = run_length(raster);
    if (positions != raster.channels)
        fail("the " + std::string(raster.name) + " raster of " + text(raster.channels) + " channels has " +
             text(positions) + " channel positions");
}

void Geometry::reads(std::int64_t first, std::int64_t last_inclusive, std::string_view what) {
    if (first < 0 || last_inclusive >= n_) {
        fail(std::string(what) + " reaches " +
             (first == last_inclusive ? "bin " + text(first) : "bins " + text(first) + " to " + text(last_inclusive)));
        return;
    }
    // any_read_ is needed because lowest_ starts at 0 and a plain minimum would stay there. Reads
    // of bins 95 to 195 and then 40 to 42 give needed() = {40, 196}, one range that also covers
    // the gap.
    lowest_ = any_read_ ? std::min(lowest_, first) : first;
    highest_ = any_read_ ? std::max(highest_, last_inclusive) : last_inclusive;
    any_read_ = true;
}

void Geometry::channel_search(const Raster& raster, std::int64_t h) {
    const std::int64_t positions = run_length(raster);
    if (positions < 1 || h < 0) return;
    const std::int64_t last_centre = raster.first_slot + (positions - 1) * raster.step;
    reads(raster.first_slot - h, last_centre + h, "the signal search of the " + std::string(raster.name) + " raster");
}

// With p = 2, slots 100 to 140 and 10 pieces per channel, the pieces start at bins 90 to 150, so
// count = 60 / 2 + 1 = 31 and bins 90 to 151 are read. Without the 5 pieces at either end 21
// remain, and (21 + 9) / 10 = 3 groups serve the channels at 100, 120 and 140.
void Geometry::pieces(const Raster& raster, std::int64_t p, std::int64_t b, std::int64_t piece_step) {
    if (p < 1) {
        fail("fft_measurements_per_khz " + text(p) + " gives no 1-kHz pieces");
        return;
    }
    // The pieces reach 5 beyond the outer channels, so a wider group would start before piece 0.
    if (b < 0 || b > envelope_size_khz) {
        fail("noise_bandwidth_khz " + text(b) + " lies outside 0 to 5");
        return;
    }
    if (piece_step < 1 || raster.last_slot < raster.first_slot) return;  // reported by channel_count
    const std::int64_t first_slot = raster.first_slot - envelope_size_khz * p;
    const std::int64_t last_slot = raster.last_slot + envelope_size_khz * p;
    const std::int64_t count = (last_slot - first_slot) / p + 1;
    reads(first_slot, first_slot + count * p - 1, "the noise search of the " + std::string(raster.name) + " raster");
    const std::int64_t inner = count - 2 * envelope_size_khz;
    const std::int64_t groups = inner > 0 ? (inner + piece_step - 1) / piece_step : 0;
    // Equal counts, together with the limit on b, keep every group of add_noise_floors inside the
    // pieces.
    if (groups != raster.channels)
        fail("the " + std::string(raster.name) + " raster has " + text(groups) + " noise groups for " +
             text(raster.channels) + " channels");
}

void Geometry::off_channel_includes(const std::vector<OffChannelInclude>& includes) {
    // Both bins also widen the needed range, since a source promises valid values just there.
    for (const OffChannelInclude& include : includes) {
        reads(include.src, include.src, "an off-channel include");
        reads(include.dst, include.dst, "an off-channel include");
    }
}

std::optional<std::string> Geometry::problem() const {
    if (!problem_) return std::nullopt;
    return "The analysis job does not fit its spectrum of " + text(n_) + " bins: " + *problem_;
}

std::optional<std::string> JobValues::problem() const {
    if (!missing_) return std::nullopt;
    return "The analysis job has no " + *missing_;
}

std::string array_size_mismatch_message(std::int64_t dstlen, std::int64_t srclen, std::int64_t fft_frames,
                                        std::int64_t fft_measurements_per_khz, std::int64_t fft_result_len,
                                        const ParameterNumber& dbw_width_multiplier) {
    return "Array size mismatch (1)\ndstlen: " + text(dstlen) + " srclen: " + text(srclen) +
           "\nfft_frames: " + text(fft_frames) + " fft_measurements_per_khz: " + text(fft_measurements_per_khz) +
           "\nfft_result_len: " + text(fft_result_len) + "\ndbw_width_multiplier: " +
           number_text(dbw_width_multiplier);
}

// Powers are not negative, so 0 is a neutral start. Dividing each part by m makes the finished sum
// a mean of magnitudes: with m = 2 and largest bins of 16 and 4, a channel gets 4 / 2 + 2 / 2 = 3.
void add_channel_maxima(std::span<const double> spectrum, const Raster& raster, std::int64_t h, double m,
                        std::vector<double>& sum) {
    for (std::int64_t k = 0; k < raster.channels; ++k) {
        const std::int64_t centre = raster.first_slot + k * raster.step;
        double largest = 0.0;
        for (std::int64_t offset = -h; offset <= h; ++offset)
            largest = larger_of(largest, spectrum[static_cast<std::size_t>(centre + offset)]);
        sum[static_cast<std::size_t>(k)] += std::sqrt(largest) / m;
    }
}

void add_channel_centres(std::span<const double> spectrum, const Raster& raster, double m,
                         std::vector<double>& sum) {
    for (std::int64_t k = 0; k < raster.channels; ++k)
        sum[static_cast<std::size_t>(k)] +=
            std::sqrt(spectrum[static_cast<std::size_t>(raster.first_slot + k * raster.step)]) / m;
}

void piece_maxima(std::span<const double> spectrum, const Raster& raster, std::int64_t p,
                  std::vector<double>& pieces) {
    const std::int64_t first_slot = raster.first_slot - envelope_size_khz * p;
    const std::int64_t last_slot = raster.last_slot + envelope_size_khz * p;
    // This count must stay the same as in Geometry::pieces, which checked these bins; the subspan
    // below runs on to the end of the spectrum.
    pieces.resize(static_cast<std::size_t>((last_slot - first_slot) / p + 1));
    block_maxima(spectrum.subspan(static_cast<std::size_t>(first_slot)), static_cast<std::size_t>(p), pieces);
}

// A strong signal raises the pieces it falls into, while the quietest piece of the group still
// shows the floor. With piece_step = 10 and b = 2, channel 0 takes pieces 3 to 7 and channel 1
// pieces 13 to 17.
void add_noise_floors(const std::vector<double>& pieces, std::int64_t piece_step, std::int64_t b,
                      std::int64_t channels, double m, std::vector<double>& sum) {
    for (std::int64_t k = 0; k < channels; ++k) {
        const std::int64_t centre = envelope_size_khz + k * piece_step;
        const auto group = std::span<const double>(pieces).subspan(static_cast<std::size_t>(centre - b),
                                                                   static_cast<std::size_t>(2 * b + 1));
        sum[static_cast<std::size_t>(k)] += std::sqrt(smallest_value(group)) / m;
    }
}

double lowest_piece_level(const std::vector<double>& pieces) { return std::sqrt(smallest_value(pieces)); }

// Entries work in place and in order, so a raise can travel on: an entry from bin 3 to 4 followed
// by one from 4 to 5 can carry bin 3 into bin 5.
void apply_off_channel_includes(std::span<double> spectrum, const std::vector<OffChannelInclude>& includes) {
    for (const OffChannelInclude& include : includes) {
        double& target = spectrum[static_cast<std::size_t>(include.dst)];
        target = larger_of(target, spectrum[static_cast<std::size_t>(include.src)]);
    }
}

std::vector<double> scaled(const std::vector<double>& values, double factor) {
    std::vector<double> result(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) result[i] = values[i] * factor;
    return result;
}

double rounded_level(double level) { return round_decimals(level, 1); }

std::vector<double> rounded_levels(const std::vector<double>& levels) {
    std::vector<double> result(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) result[i] = rounded_level(levels[i]);
    return result;
}

RowLevelsDbm row_levels_dbm(const std::vector<double>& signal_sum, const std::vector<double>& noise_sum,
                            double scale_factor) {
    return RowLevelsDbm{numpy_array_to_dbm(scaled(signal_sum, scale_factor)),
                        numpy_array_to_dbm(scaled(noise_sum, scale_factor))};
}

void record_levels(AnalysisRowRecord& record, std::string analysis_name, const RowLevelsDbm& levels) {
    record.levels.emplace_back(std::move(analysis_name),
                               LevelLists{rounded_levels(levels.signal), rounded_levels(levels.noise)});
}

std::optional<double> LevelAverage::rounded_mean() const {
    if (count == 0) return std::nullopt;
    return rounded_level(total / static_cast<double>(count));
}

// A frequency on both rasters counts for neither average: 531 counts here, but 540 is a multiple
// of 10 and does not, and counts_for_10k_average rejects it because 9 % 9 = 0. That function takes
// 550, where 19 % 9 = 1.
bool counts_for_9k_average(std::int64_t frequency_khz) {
    return (frequency_khz - 531) % 9 == 0 && frequency_khz % 10 != 0;
}

bool counts_for_10k_average(std::int64_t frequency_khz) {
    return frequency_khz % 10 == 0 && (frequency_khz - 531) % 9 != 0;
}

AnalysisRowRecord row_record_for(const AnalysisJob& job) {
    AnalysisRowRecord record;
    record.command = job.command;
    record.index = job.index;
    record.date = job.date;
    record.new_block = job.new_block;
    return record;
}

}  // namespace brellix::kernel
