#include "radio/if_filter.h"

#include <algorithm>

#include "signal/convolution.h"

namespace brellix {

IfFilter::IfFilter(std::vector<Complex> taps, int passes) : taps_(std::move(taps)), passes_(passes) {}

void IfFilter::set_taps(std::vector<Complex> taps) {
    taps_ = std::move(taps);
    transform_length_ = 0;  // the spectrum is made again at the next block
}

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

void IfFilter::process(std::span<const Complex> in, std::span<Complex> out) {
    if (out.data() != in.data()) std::copy(in.begin(), in.end(), out.begin());
    if (in.empty() || taps_.empty()) return;
    prepare(in.size());
    for (int pass = 0; pass < passes_; ++pass) convolve(out);
}

void IfFilter::convolve(std::span<Complex> block) {
    const std::size_t n = block.size();
    const std::size_t centre = (taps_.size() - 1) / 2;
    std::fill(work_.data(), work_.data() + transform_length_, Complex(0.0));
    std::copy(block.begin(), block.end(), work_.data());
    fft_forward_in_place(work_.data(), transform_length_);
    // Inverse transform as the forward transform of the conjugate, conjugated.
    for (std::size_t i = 0; i < transform_length_; ++i) work_[i] = std::conj(work_[i] * taps_spectrum_[i]);
    fft_forward_in_place(work_.data(), transform_length_);
    for (std::size_t k = 0; k < n; ++k) block[k] = std::conj(work_[k + centre]);
}

}  // namespace brellix
