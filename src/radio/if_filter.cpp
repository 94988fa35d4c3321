#include "radio/if_filter.h"

#include "signal/convolution.h"

namespace brellix {

IfFilter::IfFilter(std::vector<Complex> taps) : taps_(std::move(taps)) {}

void IfFilter::prepare(std::size_t block_length) {
    if (block_length == block_length_ && transform_length_ != 0) return;
    block_length_ = block_length;
    transform_length_ = fast_fft_length(block_length + taps_.size() - 1);
    taps_spectrum_ = FftBuffer<Complex>(transform_length_);
    work_ = FftBuffer<Complex>(transform_length_);
    // Taps scaled by 1/L, so that the inverse transform below needs no scaling.
    const double scale = 1.0 / static_cast<double>(transform_length_);
    for (std::size_t i = 0; i < taps_.size(); ++i) taps_spectrum_[i] = taps_[i] * scale;
    fft_forward_in_place(taps_spectrum_.data(), transform_length_);
}

void IfFilter::apply(std::span<const Complex> in, std::span<Complex> out) {
    const std::size_t n = in.size();
    if (n == 0 || taps_.empty()) return;
    prepare(n);
    const std::size_t centre = (taps_.size() - 1) / 2;
    std::fill(work_.data(), work_.data() + transform_length_, Complex(0.0));
    std::copy(in.begin(), in.end(), work_.data());
    fft_forward_in_place(work_.data(), transform_length_);
    // Inverse transform as the forward transform of the conjugate, conjugated.
    for (std::size_t i = 0; i < transform_length_; ++i) work_[i] = std::conj(work_[i] * taps_spectrum_[i]);
    fft_forward_in_place(work_.data(), transform_length_);
    for (std::size_t k = 0; k < n; ++k) out[k] = std::conj(work_[k + centre]);
}

}  // namespace brellix
