#pragma once
// Channel levels of both medium-wave rasters from one spectrum ("fmw"): the 10 kHz
// and the 9 kHz analysis, their row averages and the row noise of the 10 kHz band.

#include "analysis/import_jobs.h"
#include "analysis/kernel_common.h"
#include "platform/outcome.h"

namespace brellix::import_fmw {

// One row: (true, record with analysis_10k and analysis_9k), or a message naming
// what of the job does not fit its spectrum. Reader failures are thrown.
Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data);

// The numeric part. This kernel takes the rasters and parameters from the job and
// only the frequency ranges from `params` (the work data's first job).
Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const kernel::SpectrumSource& spectra);

}  // namespace brellix::import_fmw
