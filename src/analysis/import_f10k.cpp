/*
 * Analyses one job on the 10 kHz raster: do_analysis prepares the work data and passes the
 * recorded spectra to measure_row, which runs the shared single-raster code with kKernel10k.
 */
#include "analysis/import_f10k.h"

#include "analysis/mw_single_raster.h"

namespace brellix::import_f10k {

using namespace kernel;

Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data) {
    if (Status ready = prepare_work_data(work_data, job); !ready)
        return Outcome<AnalysisRowRecord>::failure(ready.message());
    // The window is dereferenced here, so prepare_work_data must have succeeded first; its size is
    // the spectrum length.
    return measure_row(job, work_data.params, static_cast<std::int64_t>(work_data.window->size()),
                       recorded_spectra(job, work_data));
}

Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const SpectrumSource& spectra) {
    return measure_single_raster_row(kKernel10k, job, params, spectrum_length, spectra);
}

}  // namespace brellix::import_f10k
