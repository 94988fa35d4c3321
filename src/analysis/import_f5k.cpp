/*
 * Measures one row of a short-wave raster whose channel spacing comes from the job. do_analysis
 * hands measure_row to the shared routine for recorded jobs. measure_row first checks the values
 * and the geometry, then accumulates signal and noise over the job's spectra, and converts the
 * sums to dBm levels at the end.
 */
#include "analysis/import_f5k.h"

#include "analysis/import_helpers.h"
#include "platform/number_text.h"

namespace brellix::import_f5k {

using namespace kernel;

Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data) {
    return analyse_recorded_job(job, work_data, measure_row);
}

Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const SpectrumSource& spectra) {
    using Result = Outcome<AnalysisRowRecord>;
    const std::int64_t p = params.fft_measurements_per_khz;
    const std::int64_t b = params.noise_bandwidth_khz;
    JobValues values;
    const std::int64_t khz_per_channel = values.get(job.khz_per_channel, "khz_per_channel");
    // The last member is the channel step in bins: khz_per_channel 5 with 10 bins per kHz gives
    // 50.
    const Raster raster{"short-wave", values.get(params.fft_first_slot_sw, "fft_first_slot_sw"),
                        values.get(params.fft_last_slot_sw, "fft_last_slot_sw"),
                        values.get(params.num_channels_sw, "num_channels_sw"), khz_per_channel * p};
    // One check covers all the reads above, so the raster must not be used before it.
    if (auto problem = values.problem()) return Result::failure(*problem);
    const auto h = signal_half_width(params.dbw_width_multiplier);
    if (!h) return Result::failure(h.message());
    if (job.measurement_list.empty()) return Result::failure("The analysis job has no measurements");

    Geometry geometry(spectrum_length);
    // A spacing below 1 would make the channel step zero or negative.
    if (khz_per_channel < 1) geometry.fail("khz_per_channel " + integer_text(khz_per_channel) + " is below 1");
    geometry.channel_count(raster);
    geometry.channel_search(raster, h.value());
    geometry.pieces(raster, p, b, khz_per_channel);
    if (auto problem = geometry.problem()) return Result::failure(*problem);

    RasterSums sums(raster);
    double noise_floor_avg_sum = 0.0;
    // At least 1, because an empty measurement list was refused above; the divisions by m rely on
    // that.
    const double m = static_cast<double>(job.measurement_list.size());
    const Status measured = for_each_spectrum(job, spectra, geometry.needed(), [&](std::span<double> s) {
        // Adds up to 8 times the mean of what sums.add returns: 2 and 4 from two spectra give 8 +
        // 16 = 24, which is 3 * 8.
        noise_floor_avg_sum += sums.add(s, raster, h.value(), p, b, khz_per_channel, m) / m * 8.0;
    });
    if (!measured) return Result::failure(measured.message());

    // The job's own scale factor: its block's, whichever job the worker ran first.
    const double scale_factor = job.scale_factor;
    AnalysisRowRecord record = row_record_for(job);
    record.noise_average_dbm = rounded_level(value_to_dbm(noise_floor_avg_sum * scale_factor));
    // A spacing of 5 gives analysis_5k. The data file writer looks this name up in its own table,
    // where the short-wave entries are analysis_5k and analysis_1k.
    const std::string name = "analysis_" + integer_text(khz_per_channel) + "k";
    record_levels(record, name, row_levels_dbm(sums.signal, sums.noise, scale_factor));
    record.analysis_list = {name};
    return Result::success(std::move(record));
}

}  // namespace brellix::import_f5k
