#include "radio/audio_decimator.h"

#include "signal/polyphase_resampler.h"

namespace brellix {

AudioDecimator::AudioDecimator(std::size_t factor) : factor_(factor == 0 ? 1 : factor) {
    if (factor_ > 1) taps_ = PolyphaseResampler::default_filter(1, static_cast<std::int64_t>(factor_));
}

void AudioDecimator::process(std::span<const double> in, std::span<double> out) const {
    const std::size_t n = in.size();
    const std::size_t count = output_length(n, factor_);
    if (factor_ == 1) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    // y[k] = Σ_j h[j]·x[k·r + 10·r − j]
    const std::ptrdiff_t half = static_cast<std::ptrdiff_t>(10 * factor_);
    const std::ptrdiff_t taps = static_cast<std::ptrdiff_t>(taps_.size());
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(n);
    for (std::size_t k = 0; k < count; ++k) {
        const std::ptrdiff_t anchor = static_cast<std::ptrdiff_t>(k * factor_) + half;
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, anchor - length + 1);
        const std::ptrdiff_t last = std::min<std::ptrdiff_t>(taps - 1, anchor);
        double sum = 0.0;
        for (std::ptrdiff_t j = first; j <= last; ++j)
            sum += taps_[static_cast<std::size_t>(j)] * in[static_cast<std::size_t>(anchor - j)];
        out[k] = sum;
    }
}

std::vector<double> AudioDecimator::process(std::span<const double> in) const {
    std::vector<double> out(output_length(in.size(), factor_));
    process(in, out);
    return out;
}

}  // namespace brellix
