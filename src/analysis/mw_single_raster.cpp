/*
 * Measures one row from a job's spectra on the kernel's main raster, 9 or 10 kHz, and reads the
 * other raster at its centre bins for a signal average. Raster values come from `params`, while
 * the measurements and the scale factor come from `job`. Missing values, array size and bin
 * geometry are checked before a spectrum is read, because the summing code indexes unchecked. The
 * spectra are then summed in linear units, and conversion to dB, averaging and rounding follow
 * once all are in.
 */
#include "analysis/mw_single_raster.h"

#include "analysis/import_helpers.h"

namespace brellix::kernel {

namespace {

// A missing value comes back as 0 and is noted in `values`, so the raster means nothing until
// values.problem() has been asked. The step is in bins: at p = 2 the 10 kHz raster steps by 20.
Raster raster_of(JobValues& values, const AnalysisJob& params, std::int64_t step_khz, std::int64_t p) {
    if (step_khz == 10)
        return Raster{"10 kHz", values.get(params.fft_first_slot_10k, "fft_first_slot_10k"),
                      values.get(params.fft_last_slot_10k, "fft_last_slot_10k"),
                      values.get(params.num_channels_10k, "num_channels_10k"), 10 * p};
    return Raster{"9 kHz", values.get(params.fft_first_slot_9k, "fft_first_slot_9k"),
                  values.get(params.fft_last_slot_9k, "fft_last_slot_9k"),
                  values.get(params.num_channels_9k, "num_channels_9k"), 9 * p};
}

FrequencyRangeKhz range_of(JobValues& values, const AnalysisJob& params, std::int64_t step_khz) {
    return step_khz == 10 ? values.get(params.frequency_range_10k_khz, "frequency_range_10k_khz")
                          : values.get(params.frequency_range_9k_khz, "frequency_range_9k_khz");
}

bool counts_for_average(std::int64_t step_khz, std::int64_t frequency_khz) {
    return step_khz == 10 ? counts_for_10k_average(frequency_khz) : counts_for_9k_average(frequency_khz);
}

}  // namespace

Outcome<AnalysisRowRecord> measure_single_raster_row(const SingleRasterKernel& kernel, const AnalysisJob& job,
                                                     const AnalysisJob& params, std::int64_t spectrum_length,
                                                     const SpectrumSource& spectra) {
    using Result = Outcome<AnalysisRowRecord>;
    const std::int64_t main_step = kernel.main_step_khz;
    const std::int64_t other_step = main_step == 10 ? 9 : 10;
    const std::int64_t p = params.fft_measurements_per_khz;
    const std::int64_t b = params.noise_bandwidth_khz;
    JobValues values;
    const Raster main_raster = raster_of(values, params, main_step, p);
    const Raster other_raster = raster_of(values, params, other_step, p);
    const FrequencyRangeKhz main_range = range_of(values, params, main_step);
    const FrequencyRangeKhz other_range = range_of(values, params, other_step);
    const std::vector<OffChannelInclude> includes =
        main_step == 10 ? values.get(params.off_channel_includes_index_10k, "off_channel_includes_index_10k")
                        : values.get(params.off_channel_includes_index_9k, "off_channel_includes_index_9k");
    if (auto problem = values.problem()) return Result::failure(*problem);
    const auto h = signal_half_width(params.dbw_width_multiplier);
    if (!h) return Result::failure(h.message());
    // An empty list would make m zero and leave nothing measured to convert.
    if (job.measurement_list.empty()) return Result::failure("The analysis job has no measurements");

    // With p below 1 the step is below 1 too and run_length gives 0, so that case is left to
    // Geometry, which names the real cause.
    if (p >= 1 && run_length(main_raster) != main_raster.channels)
        return Result::failure(array_size_mismatch_message(main_raster.channels, run_length(main_raster),
                                                           job.fft_frames, p, spectrum_length,
                                                           params.dbw_width_multiplier));
    Geometry geometry(spectrum_length);
    geometry.channel_count(main_raster);
    geometry.channel_count(other_raster);
    geometry.channel_search(main_raster, h.value());
    geometry.channel_search(other_raster, 0);
    // Pieces are 1 kHz wide, so the channel spacing in kHz is also the spacing in pieces.
    geometry.pieces(main_raster, p, b, main_step);
    geometry.off_channel_includes(includes);
    if (auto problem = geometry.problem()) return Result::failure(*problem);

    RasterSums sums(main_raster);
    std::vector<double> other_centre_sum(static_cast<std::size_t>(other_raster.channels), 0.0);
    double noise_floor_avg_sum = 0.0;
    const double m = static_cast<double>(job.measurement_list.size());
    const Status measured = for_each_spectrum(job, spectra, geometry.needed(), [&](std::span<double> s) {
        // The includes come first so that the centres, maxima and noise pieces below all read the
        // raised bins.
        apply_off_channel_includes(s, includes);
        add_channel_centres(s, other_raster, m, other_centre_sum);
        // RasterSums::add returns the lowest piece level undivided, so it is divided by m here: a
        // level of 2 with m = 4 adds 2 / 4 * 8 = 4.
        noise_floor_avg_sum += sums.add(s, main_raster, h.value(), p, b, main_step, m) / m * 8.0;
    });
    if (!measured) return Result::failure(measured.message());

    // The job's own scale factor: its block's, whichever job the worker ran first.
    const double scale_factor = job.scale_factor;
    const RowLevelsDbm levels = row_levels_dbm(sums.signal, sums.noise, scale_factor);
    const double noise_avg_dbm = value_to_dbm(noise_floor_avg_sum * scale_factor);

    LevelAverage main_average;
    // Channel 0 lies at the range's first frequency: from 531 in steps of 9, channels 0 and 2 (531
    // and 549) count and channel 1 (540) does not.
    for (std::size_t k = 0; k < levels.signal.size(); ++k)
        if (counts_for_average(main_step, main_range.first + main_step * static_cast<std::int64_t>(k)))
            main_average.add(levels.signal[k]);
    const double other_factor = kernel.other_average_scaled ? scale_factor : 1.0;
    LevelAverage other_average;
    for (std::size_t k = 0; k < other_centre_sum.size(); ++k)
        if (counts_for_average(other_step, other_range.first + other_step * static_cast<std::int64_t>(k)))
            other_average.add(value_to_dbm(other_centre_sum[k] * other_factor));

    AnalysisRowRecord record = row_record_for(job);
    // The record's averages are named by raster and not by role, so main and other are sorted back
    // here; the other raster appears in the row through its average alone.
    const LevelAverage& average_9k = main_step == 9 ? main_average : other_average;
    const LevelAverage& average_10k = main_step == 10 ? main_average : other_average;
    record.signal_average_9k = average_9k.rounded_mean();
    record.signal_average_10k = average_10k.rounded_mean();
    record.noise_average_dbm = rounded_level(noise_avg_dbm);
    record_levels(record, kernel.analysis_name, levels);
    record.analysis_list = {kernel.analysis_name};
    return Result::success(std::move(record));
}

}  // namespace brellix::kernel
