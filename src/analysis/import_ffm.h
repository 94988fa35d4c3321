#pragma once
// Channel levels of the FM band on its 100 kHz raster ("ffm"), for the FM parameter
// set's 10 kHz bins: channels 10 bins apart, noise pieces of 50 bins.

#include "analysis/import_jobs.h"
#include "analysis/kernel_common.h"
#include "platform/outcome.h"

namespace brellix::import_ffm {

// One row: (true, record with analysis_fm), or a message naming what of the job does
// not fit its spectrum. Reader failures are thrown.
Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data);

// The numeric part (see import_f10k::measure_row).
Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const kernel::SpectrumSource& spectra);

}  // namespace brellix::import_ffm
