/*
 * Measures the 10 kHz and 9 kHz medium-wave rasters of one row in a single pass over the job's
 * spectra. measure_row first reads its parameters and checks that both rasters fit the spectrum,
 * then adds every spectrum to one set of sums per raster. Levels and averages are formed only
 * after the last spectrum, so a failed pass yields a message and no partial record.
 */
#include "analysis/import_fmw.h"

#include "analysis/import_helpers.h"

namespace brellix::import_fmw {

using namespace kernel;

// Passes measure_row on as the numeric step, which keeps it callable with another spectrum source.
Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data) {
    return analyse_recorded_job(job, work_data, measure_row);
}

Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const SpectrumSource& spectra) {
    using Result = Outcome<AnalysisRowRecord>;
    // The import's geometry from `params` (the work data's first job), as the
    // single-raster kernels take it; of `job` only its measurements and its scale.
    const std::int64_t p = params.fft_measurements_per_khz;
    const std::int64_t b = params.noise_bandwidth_khz;
    // Collects problems from the reads below; they are tested together by values.problem() before
    // the geometry is checked.
    JobValues values;
    const Raster raster10{"10 kHz", values.get(params.fft_first_slot_10k, "fft_first_slot_10k"),
                          values.get(params.fft_last_slot_10k, "fft_last_slot_10k"),
                          values.get(params.num_channels_10k, "num_channels_10k"), 10 * p};
    const Raster raster9{"9 kHz", values.get(params.fft_first_slot_9k, "fft_first_slot_9k"),
                         values.get(params.fft_last_slot_9k, "fft_last_slot_9k"),
                         values.get(params.num_channels_9k, "num_channels_9k"), 9 * p};
    const std::vector<OffChannelInclude> includes =
        values.get(params.off_channel_includes_index_10k, "off_channel_includes_index_10k");
    const FrequencyRangeKhz range9 = values.get(params.frequency_range_9k_khz, "frequency_range_9k_khz");
    const FrequencyRangeKhz range10 = values.get(params.frequency_range_10k_khz, "frequency_range_10k_khz");
    if (auto problem = values.problem()) return Result::failure(*problem);
    const auto h = signal_half_width(params.dbw_width_multiplier);
    if (!h) return Result::failure(h.message());
    // The number of measurements is a divisor below, so it must not be zero.
    if (job.measurement_list.empty()) return Result::failure("The analysis job has no measurements");

    // Every access the two rasters and the off-channel includes will make is registered here,
    // before any spectrum is read. The same object then says how much of each spectrum is needed.
    Geometry geometry(spectrum_length);
    geometry.channel_count(raster10);
    geometry.channel_count(raster9);
    geometry.channel_search(raster10, h.value());
    geometry.channel_search(raster9, h.value());
    geometry.pieces(raster10, p, b, 10);
    geometry.pieces(raster9, p, b, 9);
    geometry.off_channel_includes(includes);
    if (auto problem = geometry.problem()) return Result::failure(*problem);

    RasterSums sums10(raster10);
    RasterSums sums9(raster9);
    double noise_floor_avg_sum = 0.0;
    const double m = static_cast<double>(job.measurement_list.size());
    // The order inside the callback matters: the includes change the spectrum in place, and both
    // rasters must see the changed values.
    const Status measured = for_each_spectrum(job, spectra, geometry.needed(), [&](std::span<double> s) {
        // One changed spectrum for both rasters: an included carrier reaches the 9 kHz
        // search too wherever it covers the raised bin.
        apply_off_channel_includes(s, includes);
        // Dividing each contribution by m turns the sum into a mean: with four measurements
        // returning 2, 4, 4 and 6, the parts 0.5, 1, 1 and 1.5 add up to 4, before the factor 8.
        // The result of the 9 kHz call is not used, so the row noise comes from the 10 kHz raster
        // alone.
        noise_floor_avg_sum += sums10.add(s, raster10, h.value(), p, b, 10, m) / m * 8.0;
        sums9.add(s, raster9, h.value(), p, b, 9, m);
    });
    if (!measured) return Result::failure(measured.message());

    const double scale_factor = job.scale_factor;
    const RowLevelsDbm levels_9k = row_levels_dbm(sums9.signal, sums9.noise, scale_factor);
    const RowLevelsDbm levels_10k = row_levels_dbm(sums10.signal, sums10.noise, scale_factor);
    const double noise_avg_dbm = value_to_dbm(noise_floor_avg_sum * scale_factor);

    LevelAverage average_9k;
    // Index k stands for a channel frequency: with a first channel of 531 kHz, k = 2 is 549 kHz.
    // The average takes only the channels its filter accepts, while the record keeps all levels.
    for (std::size_t k = 0; k < levels_9k.signal.size(); ++k)
        if (counts_for_9k_average(range9.first + 9 * static_cast<std::int64_t>(k))) average_9k.add(levels_9k.signal[k]);
    LevelAverage average_10k;
    for (std::size_t k = 0; k < levels_10k.signal.size(); ++k)
        if (counts_for_10k_average(range10.first + 10 * static_cast<std::int64_t>(k)))
            average_10k.add(levels_10k.signal[k]);

    AnalysisRowRecord record = row_record_for(job);
    record.signal_average_9k = average_9k.rounded_mean();
    record.signal_average_10k = average_10k.rounded_mean();
    record.noise_average_dbm = rounded_level(noise_avg_dbm);
    record_levels(record, "analysis_10k", levels_10k);
    record_levels(record, "analysis_9k", levels_9k);
    record.analysis_list = {"analysis_9k", "analysis_10k"};
    return Result::success(std::move(record));
}

}  // namespace brellix::import_fmw
