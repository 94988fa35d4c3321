#pragma once
// The IF spectrum behind the player's band-pass editor: the newest N samples of a
// block core, Blackman window, unscaled transform shifted to zero frequency at
// ⌊N/2⌋, 2·w bins around it in dB (magnitudes floored at 2^−126). N is the IF rate
// divided by the wanted resolution, truncated, and never more than the core holds.

#include <complex>
#include <optional>
#include <span>
#include <vector>

#include "signal/fft.h"

namespace brellix {

class IfSpectrum {
public:
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    // Resolution (Hz per bin) and bin count take effect as the stage's settings
    // say: the resolution at the next configure(), the count at the next range.
    void set_mode(double resolution_hz, int bin_count);

    // At every settings mapping: the transform length from the IF rate; the range
    // is computed again at the next spectrum. Without a resolution yet, the length
    // is 0 and no spectrum is made.
    void configure(int sample_rate_if);

    // Readies the transform for cores of `core_length` samples ahead of the
    // first one.
    void prepare_for(std::size_t core_length);

    // One block core; nothing when off or without a transform length.
    std::optional<std::vector<double>> compute(std::span<const std::complex<double>> core);

    std::size_t transform_length() const { return length_; }

private:
    void set_length(std::size_t length);

    bool enabled_ = false;
    double resolution_hz_ = 0.0;
    int requested_bins_ = 0;
    std::size_t configured_length_ = 0;
    std::size_t length_ = 0;
    std::vector<double> window_;
    std::optional<std::pair<std::size_t, std::size_t>> range_;
    FftBuffer<std::complex<double>> buffer_;
    bool transformed_ = false;  // a transform of length_ has run, so its plan is made
};

// 20·log10 of a magnitude floored at the smallest normal float (2^−126).
double level_db(double magnitude);

}  // namespace brellix
