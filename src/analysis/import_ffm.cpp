/*
 * Measures one row of FM channel levels. do_analysis hands measure_row to the shared routine for
 * recorded jobs. measure_row checks the job's values and the bins it will read, then adds each
 * spectrum's channel maxima and noise floors, and converts the sums to dBm with the job's scale
 * factor. The row noise is averaged separately from the noise of the channels.
 */
#include "analysis/import_ffm.h"

#include <cmath>

#include "analysis/import_helpers.h"
#include "signal/extremes.h"

namespace brellix::import_ffm {

using namespace kernel;

namespace {

// Bin counts fixed here, not read from the job. They agree with the FM defaults: 100 kHz per
// channel at 10000 Hz resolution is 10 bins, and 500 kHz of noise bandwidth is 50. A change to
// those defaults needs a change here too.
constexpr std::int64_t channel_step_bins = 10;
constexpr std::int64_t noise_piece_bins = 50;
constexpr double noise_factor = 5.0;

}  // namespace

Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data) {
    return analyse_recorded_job(job, work_data, measure_row);
}

Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const SpectrumSource& spectra) {
    using Result = Outcome<AnalysisRowRecord>;
    JobValues values;
    const Raster raster{"FM", values.get(params.fft_first_slot_fm, "fft_first_slot_fm"),
                        values.get(params.fft_last_slot_fm, "fft_last_slot_fm"),
                        values.get(params.num_channels_fm, "num_channels_fm"), channel_step_bins};
    if (auto problem = values.problem()) return Result::failure(*problem);
    const auto h = signal_half_width(params.dbw_width_multiplier);
    if (!h) return Result::failure(h.message());
    if (job.measurement_list.empty()) return Result::failure("The analysis job has no measurements");

    Geometry geometry(spectrum_length);
    geometry.channel_count(raster);
    geometry.channel_search(raster, h.value());
    // Each channel's noise piece: the 50 bins just below its centre bin.
    if (raster.channels >= 1)
        geometry.reads(raster.first_slot - noise_piece_bins,
                       raster.first_slot + (raster.channels - 1) * channel_step_bins - 1, "the noise search of the FM raster");
    if (auto problem = geometry.problem()) return Result::failure(*problem);

    const auto channels = static_cast<std::size_t>(raster.channels);
    std::vector<double> signal_strength_sum(channels, 0.0);
    std::vector<double> noise_floor_sum(channels, 0.0);
    // Scratch space reused for each spectrum; the loop over the channels overwrites every element
    // before the row minimum is taken from it.
    std::vector<double> noise_floor(channels, 0.0);
    double noise_floor_avg_sum = 0.0;
    const double m = static_cast<double>(job.measurement_list.size());

    const Status measured = for_each_spectrum(job, spectra, geometry.needed(), [&](std::span<const double> s) {
        add_channel_maxima(s, raster, h.value(), m, signal_strength_sum);
        for (std::size_t k = 0; k < channels; ++k) {
            const auto piece_start = raster.first_slot + static_cast<std::int64_t>(k) * channel_step_bins -
                                     noise_piece_bins;
            // A smallest value of 4 in the piece gives 5 * sqrt(4) = 10, of which a job with two
            // spectra adds 5 to the channel's sum.
            noise_floor[k] = noise_factor * std::sqrt(smallest_value(s.subspan(
                                                static_cast<std::size_t>(piece_start),
                                                static_cast<std::size_t>(noise_piece_bins))));
            noise_floor_sum[k] += noise_floor[k] / m;
        }
        // The minimum is taken per spectrum and then averaged. Floors of 10 and 20, then 30 and
        // 12, give (10 + 12) / 2 = 11, whereas the smallest channel average would be 16.
        noise_floor_avg_sum += smallest_value(noise_floor) / m;
    });
    if (!measured) return Result::failure(measured.message());

    // The job's own scale factor: its block's, whichever job the worker ran first.
    const double scale_factor = job.scale_factor;
    AnalysisRowRecord record = row_record_for(job);
    record.noise_average_dbm = rounded_level(value_to_dbm(noise_floor_avg_sum * scale_factor));
    record_levels(record, "analysis_fm", row_levels_dbm(signal_strength_sum, noise_floor_sum, scale_factor));
    record.analysis_list = {"analysis_fm"};
    return Result::success(std::move(record));
}

}  // namespace brellix::import_ffm
