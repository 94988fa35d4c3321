#pragma once
// Channel levels of the short-wave rasters ("f5k" and "f1k"; the job's
// khz_per_channel gives the spacing), with the row noise of the band.

#include "analysis/import_jobs.h"
#include "analysis/kernel_common.h"
#include "platform/outcome.h"

namespace brellix::import_f5k {

// One row: (true, record with "analysis_" + khz_per_channel + "k"), or a message
// naming what of the job does not fit its spectrum. Reader failures are thrown.
Outcome<AnalysisRowRecord> do_analysis(const AnalysisJob& job, KernelWorkData& work_data);

// The numeric part (see import_f10k::measure_row); khz_per_channel comes from the job.
Outcome<AnalysisRowRecord> measure_row(const AnalysisJob& job, const AnalysisJob& params,
                                       std::int64_t spectrum_length, const kernel::SpectrumSource& spectra);

}  // namespace brellix::import_f5k
