#include "radio/audio_decimator.h"

#include <algorithm>

#include "signal/polyphase_resampler.h"
#include "signal/vector_clones.h"

namespace brellix {
namespace {

// Four doubles at any address (a vector type that may alias doubles).
using double4 = double __attribute__((vector_size(32)));
using double4_at = double __attribute__((vector_size(32), aligned(8), may_alias));
inline const double4_at& four_at(const double* p) { return *reinterpret_cast<const double4_at*>(p); }

// Outputs whose taps lie inside the block: Σ over `run` (a multiple of 8) of
// reversed taps times the samples from `first` on, with two accumulators.
BRELLIX_VECTOR_CLONES void interior_outputs(const double* in, const double* reversed_taps, std::size_t run,
                                            std::size_t factor, std::size_t first_output, std::size_t last_output,
                                            std::size_t window_offset, double* out) {
    for (std::size_t k = first_output; k < last_output; ++k) {
        const double* x = in + (k * factor - window_offset);
        double4 a0 = {}, a1 = {};
        for (std::size_t i = 0; i < run; i += 8) {
            a0 += four_at(x + i) * four_at(reversed_taps + i);
            a1 += four_at(x + i + 4) * four_at(reversed_taps + i + 4);
        }
        const double4 s = a0 + a1;
        out[k] = (s[0] + s[2]) + (s[1] + s[3]);
    }
}

}  // namespace

AudioDecimator::AudioDecimator(std::size_t factor) : factor_(factor == 0 ? 1 : factor) {
    if (factor_ == 1) return;
    taps_ = PolyphaseResampler::default_filter(1, static_cast<std::int64_t>(factor_));
    // Reversed, with zeros in front up to a multiple of 8.
    const std::size_t run = (taps_.size() + 7) / 8 * 8;
    reversed_taps_.assign(run - taps_.size(), 0.0);
    reversed_taps_.insert(reversed_taps_.end(), taps_.rbegin(), taps_.rend());
}

void AudioDecimator::process(std::span<const double> in, std::span<double> out) const {
    const std::size_t n = in.size();
    const std::size_t count = output_length(n, factor_);
    if (factor_ == 1) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    // y[k] = Σ_j h[j]·x[k·r + 10·r − j]: inside the block the reversed taps meet
    // the samples anchor − run + 1 … anchor in order.
    const std::size_t half = 10 * factor_;
    const std::size_t run = reversed_taps_.size();
    const std::size_t window_offset = run - 1 - half;  // anchor − run + 1 = k·r − window_offset
    const std::size_t first_inside = std::min(count, (window_offset + factor_ - 1) / factor_);
    const std::size_t last_inside =
        n < half + 1 ? first_inside : std::max(first_inside, std::min(count, (n - 1 - half) / factor_ + 1));
    const auto edge = [&](std::size_t k) {
        const std::ptrdiff_t anchor = static_cast<std::ptrdiff_t>(k * factor_ + half);
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, anchor - static_cast<std::ptrdiff_t>(n) + 1);
        const std::ptrdiff_t last = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(taps_.size()) - 1, anchor);
        double sum = 0.0;
        for (std::ptrdiff_t j = first; j <= last; ++j)
            sum += taps_[static_cast<std::size_t>(j)] * in[static_cast<std::size_t>(anchor - j)];
        out[k] = sum;
    };
    for (std::size_t k = 0; k < first_inside; ++k) edge(k);
    interior_outputs(in.data(), reversed_taps_.data(), run, factor_, first_inside, last_inside, window_offset,
                     out.data());
    for (std::size_t k = last_inside; k < count; ++k) edge(k);
}

std::vector<double> AudioDecimator::process(std::span<const double> in) const {
    std::vector<double> out(output_length(in.size(), factor_));
    process(in, out);
    return out;
}

}  // namespace brellix
