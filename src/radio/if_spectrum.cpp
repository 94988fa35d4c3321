#include "radio/if_spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "signal/window.h"

namespace brellix {

double level_db(double magnitude) {
    constexpr double floor = std::numeric_limits<float>::min();
    return 20.0 * std::log10(magnitude < floor ? floor : magnitude);
}

void IfSpectrum::set_mode(double resolution_hz, int bin_count) {
    resolution_hz_ = resolution_hz;
    requested_bins_ = bin_count;
}

void IfSpectrum::configure(int sample_rate_if) {
    configured_length_ =
        resolution_hz_ > 0.0 ? static_cast<std::size_t>(std::max(0.0, std::trunc(sample_rate_if / resolution_hz_))) : 0;
    set_length(configured_length_);
}

void IfSpectrum::set_length(std::size_t length) {
    length_ = length;
    window_ = blackman_window(length);
    buffer_ = FftBuffer<std::complex<double>>(length);
    range_.reset();
    transformed_ = false;
}

void IfSpectrum::prepare_for(std::size_t core_length) {
    if (!enabled_ || configured_length_ == 0) return;
    const std::size_t wanted = std::min(configured_length_, core_length);
    if (wanted != length_) set_length(wanted);
    // A transform of the zeros makes its plan; compute() overwrites them. A
    // config while playing (a slider moved) finds the plan made already.
    if (length_ > 0 && !transformed_) fft_forward_in_place(buffer_.data(), length_);
    transformed_ = true;
}

std::optional<std::vector<double>> IfSpectrum::compute(std::span<const std::complex<double>> core) {
    if (!enabled_ || configured_length_ == 0) return std::nullopt;
    // A fine resolution on a dense display asks for more points than a core holds.
    const std::size_t wanted = std::min(configured_length_, core.size());
    if (wanted != length_) set_length(wanted);
    if (length_ == 0) return std::nullopt;
    const std::size_t n = length_;
    if (!range_) {
        const std::size_t kept = std::min<std::size_t>(n, static_cast<std::size_t>(std::max(0, requested_bins_)));
        const double middle = static_cast<double>(n) / 2.0;
        const double half = static_cast<double>(kept / 2);
        range_.emplace(static_cast<std::size_t>(middle - half), static_cast<std::size_t>(middle + half));
    }
    const auto newest = core.last(n);
    for (std::size_t i = 0; i < n; ++i) buffer_[i] = newest[i] * window_[i];
    fft_forward_in_place(buffer_.data(), n);
    transformed_ = true;
    // Shifted index s holds bin (s − ⌊N/2⌋) mod N.
    std::vector<double> levels;
    levels.reserve(range_->second - range_->first);
    for (std::size_t s = range_->first; s < range_->second; ++s)
        levels.push_back(level_db(std::abs(buffer_[(s + n - n / 2) % n])));
    return levels;
}

}  // namespace brellix
