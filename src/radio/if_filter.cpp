#include "radio/if_filter.h"

#include <algorithm>

#include "signal/convolution.h"

namespace brellix {

IfFilter::IfFilter(std::vector<Complex> taps, int passes) : passes_(passes) { now_.taps = std::move(taps); }

void IfFilter::set_taps(std::vector<Complex> taps) {
    // A second change before the next block keeps fading out what was heard.
    if (!fading_) std::swap(before_, now_);
    fading_ = true;
    now_.taps = std::move(taps);
    now_.transform_length = 0;  // the spectrum is made again at the next block
}

void IfFilter::prepare(Kernel& kernel, std::size_t block_length) {
    const std::size_t transform_length = fast_fft_length(block_length + kernel.taps.size() - 1);
    if (work_.size() < transform_length) work_ = FftBuffer<Complex>(transform_length);
    if (block_length == kernel.block_length && kernel.transform_length != 0) return;
    kernel.block_length = block_length;
    kernel.transform_length = transform_length;
    kernel.spectrum = FftBuffer<Complex>(transform_length);
    // Taps scaled by 1/L, so that the inverse transform below needs no scaling.
    const double scale = 1.0 / static_cast<double>(transform_length);
    std::fill(kernel.spectrum.data(), kernel.spectrum.data() + transform_length, Complex(0.0));
    for (std::size_t i = 0; i < kernel.taps.size(); ++i) kernel.spectrum[i] = kernel.taps[i] * scale;
    fft_forward_in_place(kernel.spectrum.data(), transform_length);
}

void IfFilter::prepare_for(std::size_t block_length) {
    if (block_length == 0) return;
    if (!now_.taps.empty()) prepare(now_, block_length);
    if (fading_ && !before_.taps.empty()) prepare(before_, block_length);
}

void IfFilter::filter(Kernel& kernel, std::span<Complex> block) {
    if (block.empty() || kernel.taps.empty()) return;
    prepare(kernel, block.size());
    const std::size_t n = block.size();
    const std::size_t length = kernel.transform_length;
    const std::size_t centre = (kernel.taps.size() - 1) / 2;
    for (int pass = 0; pass < passes_; ++pass) {
        std::fill(work_.data(), work_.data() + length, Complex(0.0));
        std::copy(block.begin(), block.end(), work_.data());
        fft_forward_in_place(work_.data(), length);
        // Inverse transform as the forward transform of the conjugate, conjugated.
        for (std::size_t i = 0; i < length; ++i) work_[i] = std::conj(work_[i] * kernel.spectrum[i]);
        fft_forward_in_place(work_.data(), length);
        for (std::size_t k = 0; k < n; ++k) block[k] = std::conj(work_[k + centre]);
    }
}

void IfFilter::process(std::span<const Complex> in, std::span<Complex> out) {
    if (out.data() != in.data()) std::copy(in.begin(), in.end(), out.begin());
    if (!fading_) {
        filter(now_, out);
        return;
    }
    fading_ = false;
    faded_out_.assign(out.begin(), out.end());
    filter(before_, faded_out_);
    filter(now_, out);
    // Old result before the core, new one after it, a straight fade across it.
    const std::size_t n = out.size();
    const std::size_t overlap = std::min(overlap_, n / 2);
    const std::size_t core = n - 2 * overlap;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = i < overlap ? 0.0
                         : i >= overlap + core ? 1.0
                                               : static_cast<double>(i - overlap + 1) / static_cast<double>(core + 1);
        out[i] = faded_out_[i] * (1.0 - r) + out[i] * r;
    }
}

}  // namespace brellix
