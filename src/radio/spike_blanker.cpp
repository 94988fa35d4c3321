/*
 * Silences spikes in place, block by block. A fade-back left over from the block before is
 * finished first, so the deviation and the peaks are measured on samples already faded. Peaks are
 * then handled one after another on what the earlier ones left, so overlapping ramps multiply.
 * Only remaining_ links one block to the next.
 */
#include "radio/spike_blanker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "signal/analytic.h"

namespace brellix {

void apply_ramp(std::span<double> data, double from, double to) {
    const std::size_t n = data.size();
    if (n == 0) return;
    if (n == 1) {
        data[0] *= from;
        return;
    }
    const double step = (to - from) / static_cast<double>(n - 1);
    // The last factor is set to the end value itself, free of rounding from the steps.
    for (std::size_t i = 0; i < n; ++i) data[i] *= i + 1 == n ? to : from + step * static_cast<double>(i);
}

void SpikeBlanker::set_strength(double strength) {
    enabled_ = strength != 0.0;
    // Strength 0.5 gives 6 deviations, strength 1 gives 2.
    height_factor_ = 10.0 - 8.0 * strength;
}

std::size_t SpikeBlanker::process(std::span<const double> in, std::span<double> x) {
    if (x.data() != in.data()) std::copy(in.begin(), in.end(), x.begin());
    const std::size_t n = x.size();
    const auto dump = [&](std::string_view stage) {
        if (dump_) dump_(stage, x);
    };
    if (remaining_ > 0) {
        const std::size_t r = std::min(remaining_, n);
        dump("pre");
        // Resumes at the level where the last block stopped: with 260 of 360 samples left, the
        // ramp starts at 1 - 260/360 = 0.278.
        apply_ramp(x.first(r), 1.0 - static_cast<double>(remaining_) / fade_back_length, 1.0);
        dump("post");
        remaining_ = 0;
    }
    if (n == 0) return 0;

    double mean = 0.0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(n);
    double variance = 0.0;
    for (double v : x) variance += (v - mean) * (v - mean);
    const double threshold = std::sqrt(variance / static_cast<double>(n)) * height_factor_;

    magnitude_.resize(n);
    for (std::size_t i = 0; i < n; ++i) magnitude_[i] = std::abs(x[i]);
    find_peaks(magnitude_, threshold, peaks_);
    if (peaks_.empty()) return 0;

    dump("pre");
    for (const std::size_t p : peaks_) {
        std::size_t start = p, stop = p + 1;
        if (x[p] > 0.0) {
            while (start > 0 && x[start] > 0.0) --start;
            while (stop < n - 1 && x[stop] > 0.0) ++stop;
        } else {
            while (start > 0 && x[start] < 0.0) --start;
            while (stop < n - 1 && x[stop] < 0.0) ++stop;
        }
        // Both ends are included, so the samples at which the sign runs stopped are zeroed too.
        std::fill(x.begin() + static_cast<std::ptrdiff_t>(start), x.begin() + static_cast<std::ptrdiff_t>(stop) + 1, 0.0);
        if (start > 0) {
            const std::size_t b = std::min(start, fade_out_max);
            apply_ramp(x.subspan(start - b, b), 1.0, 0.0);
        }
        const std::size_t r = std::min(fade_back_length, n - stop);
        apply_ramp(x.subspan(stop, r), 0.0, static_cast<double>(r) / fade_back_length);
        // Each peak overwrites the carry, so the last one handled decides it. With 100 samples
        // left in the block, the ramp ends at 100/360 and 260 remain.
        remaining_ = fade_back_length - r;
    }
    dump("post");
    return peaks_.size();
}

}  // namespace brellix
