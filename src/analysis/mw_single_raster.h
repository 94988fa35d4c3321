#pragma once
// The medium-wave kernel of one channel raster ("f10k" on 10 kHz, "f9k" on 9 kHz):
// levels of the main raster and the row averages of the channels only on the 10 kHz
// and only on the 9 kHz raster, the other raster read at its centre bins.

#include "analysis/import_jobs.h"
#include "analysis/kernel_common.h"
#include "platform/outcome.h"

namespace brellix::kernel {

struct SingleRasterKernel {
    std::int64_t main_step_khz;  // 10 or 9
    const char* analysis_name;   // "analysis_10k" or "analysis_9k"
    // Whether the other raster's average is scaled by the job's scale factor; the
    // 9 kHz kernel leaves it unscaled, as stored data files have it.
    bool other_average_scaled;
};

inline constexpr SingleRasterKernel kKernel10k{10, "analysis_10k", true};
inline constexpr SingleRasterKernel kKernel9k{9, "analysis_9k", false};

// One row: the record with the kernel's analysis, or "Array size mismatch (1)…" when
// the main raster's run differs from its channel count, or a message naming what of
// the job does not fit its spectrum. The import's parameters come from `params` (the
// work data's first job), the scale factor from `job`.
Outcome<AnalysisRowRecord> measure_single_raster_row(const SingleRasterKernel& kernel, const AnalysisJob& job,
                                                     const AnalysisJob& params, std::int64_t spectrum_length,
                                                     const SpectrumSource& spectra);

}  // namespace brellix::kernel
