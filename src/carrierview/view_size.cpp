/*
 * Estimates the picture size and the recording time a requested carrier view needs, then judges
 * whether it can go ahead. estimate_view_size gets the numbers from the sampling rate and the
 * request; check_view_size compares them with the limits and words the message.
 */
#include "carrierview/view_size.h"

#include "carrierview/carrier_view_plan.h"
#include "carrierview/master_image.h"
#include "platform/number_text.h"

namespace brellix::carrierview {

namespace {

std::string size_text(const ViewSizeEstimate& estimate) {
    return std::to_string(estimate.width) + " x " + std::to_string(estimate.lines) + " pixels";
}

std::string hours_text(double seconds) { return fixed_text(seconds / 3600.0, 1) + " hours"; }

}  // namespace

ViewSizeEstimate estimate_view_size(const DataContainer& data, const CarrierViewRequest& request) {
    ViewSizeEstimate estimate;
    // A missing rate counts as 0. Both reading times then stay 0 instead of dividing by zero, and
    // only the pixels can lead to a warning or refusal.
    const double rate = data.sampling_rate_hz.value_or(0.0);
    const LineSizes sizes = line_sizes(rate, request.parameters.bandwidth_hz, request.parameters.resolution_hz);
    estimate.width = sizes.output_length;
    estimate.lines = time_step_count(request.time_range, request.parameters.resolution_seconds);
    estimate.seconds_per_line = rate > 0.0 ? static_cast<double>(sizes.sample_num_input) / rate : 0.0;
    // 300 lines of 60 seconds make 18000 seconds, or 5 hours, which is above the warning limit.
    estimate.seconds_read = estimate.seconds_per_line * static_cast<double>(estimate.lines);
    return estimate;
}

ViewSizeCheck check_view_size(const ViewSizeEstimate& estimate) {
    using Verdict = ViewSizeCheck::Verdict;
    // Refusal is tested first, since a view with too many pixels exceeds the warning limit too.
    // The limit itself is allowed: 4096 x 4096 is exactly 16 << 20 pixels and only warns.
    if (estimate.width > kMaxMasterWidth || estimate.pixels() > kMaxMasterPixels)
        return {Verdict::refuse, "This carrier view would be " + size_text(estimate) +
                                     ", more than the 16 million pixels a carrier view can have. Choose a shorter "
                                     "time range, a longer time resolution or a coarser frequency resolution."};
    if (estimate.pixels() > kWarnMasterPixels || estimate.seconds_read > kWarnSecondsRead)
        return {Verdict::warn, "This carrier view will be " + size_text(estimate) + " and reads " +
                                   hours_text(estimate.seconds_read) +
                                   " of recordings. Its generation takes long and it needs much memory to show."};
    return {};
}

}  // namespace brellix::carrierview
