#pragma once
// Channel levels of the medium-wave 9 kHz raster ("f9k"), with the row averages of
// the channels only on the 9 kHz and only on the 10 kHz raster.

#include "analysis/import_jobs.h"
#include "analysis/kernel_common.h"
#include "platform/outcome.h"

namespace brellix::import_f9k {

// One row: (true, record with analysis_9k) or the failure "Array size mismatch (1)…"
// when the 9 kHz raster's run differs from its channel count, or a message naming
// what of the job does not fit its spectrum. Reader failures are thrown.
Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data);

// The numeric part (see import_f10k::measure_row).
Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const kernel::SpectrumSource& spectra);

}  // namespace brellix::import_f9k
