/*
 * Analyses one job on the 9 kHz raster: do_analysis hands measure_row to the shared routine for
 * recorded jobs, and measure_row runs the shared single-raster code with kKernel9k.
 */
#include "analysis/import_f9k.h"

#include "analysis/mw_single_raster.h"

namespace brellix::import_f9k {

using namespace kernel;

Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data) {
    return analyse_recorded_job(job, work_data, measure_row);
}

Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const SpectrumSource& spectra) {
    return measure_single_raster_row(kKernel9k, job, params, spectrum_length, spectra);
}

}  // namespace brellix::import_f9k
