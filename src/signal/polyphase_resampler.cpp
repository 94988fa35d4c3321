#include "signal/polyphase_resampler.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "signal/fir_design.h"
#include "signal/vector_clones.h"
#include "signal/window.h"

namespace brellix {

std::vector<double> PolyphaseResampler::default_filter(std::int64_t up, std::int64_t down) {
    const std::int64_t divisor = std::gcd(up, down);
    up /= divisor;
    down /= divisor;
    const std::int64_t max_rate = std::max(up, down);
    const auto taps = static_cast<std::size_t>(20 * max_rate + 1);
    if (max_rate == 1) return {1.0};
    std::vector<double> h = firwin(1.0 / static_cast<double>(max_rate), kaiser_window(taps, 5.0), true);
    for (double& v : h) v *= static_cast<double>(up);
    return h;
}

PolyphaseResampler::PolyphaseResampler(std::int64_t up, std::int64_t down) {
    if (up < 1 || down < 1) throw std::invalid_argument("Resampling factors must be positive");
    const std::int64_t divisor = std::gcd(up, down);
    up_ = up / divisor;
    down_ = down / divisor;
    const std::vector<double> h = default_filter(up_, down_);
    half_length_ = (h.size() - 1) / 2;
    const auto u = static_cast<std::size_t>(up_);
    taps_per_phase_ = (h.size() + u - 1) / u;
    taps_per_phase_ = (taps_per_phase_ + 7) / 8 * 8;
    const std::size_t k_taps = taps_per_phase_;
    phase_taps_.assign(u * 2 * k_taps, 0.0f);
    for (std::size_t p = 0; p < u; ++p) {
        float* row = &phase_taps_[p * 2 * k_taps];
        for (std::size_t m = 0; m < k_taps; ++m) {
            const std::size_t index = p + (k_taps - 1 - m) * u;
            const float tap = index < h.size() ? static_cast<float>(h[index]) : 0.0f;
            row[2 * m] = tap;
            row[2 * m + 1] = tap;
        }
    }
}

std::size_t PolyphaseResampler::output_length(std::size_t input_length) const {
    const auto product = static_cast<std::int64_t>(input_length) * up_;
    return static_cast<std::size_t>((product + down_ - 1) / down_);
}

namespace {

// Σ x[i]·g[i] over `run` interleaved floats (a multiple of 16): even lanes sum I,
// odd lanes Q. The dot product is where the time goes: an AVX2 copy where the
// processor has it. Sixteen independent sums vectorise without reordering any one sum.
BRELLIX_VECTOR_CLONES std::complex<float> interleaved_dot(const float* x, const float* g, std::size_t run) {
    float s[16] = {};
    for (std::size_t i = 0; i < run; i += 16)
        for (std::size_t lane = 0; lane < 16; ++lane) s[lane] += x[i + lane] * g[i + lane];
    float re = 0.0f, im = 0.0f;
    for (std::size_t lane = 0; lane < 16; lane += 2) {
        re += s[lane];
        im += s[lane + 1];
    }
    return {re, im};
}

}  // namespace

void PolyphaseResampler::process(std::span<const std::complex<float>> in, std::span<std::complex<float>> out) {
    const std::size_t n_out = output_length(in.size());
    if (out.size() != n_out) throw std::invalid_argument("Resampler output has the wrong length");
    const std::size_t k_taps = taps_per_phase_;
    const auto u = static_cast<std::size_t>(up_);
    const auto d = static_cast<std::size_t>(down_);
    const std::size_t run = 2 * k_taps;
    const auto* input = reinterpret_cast<const float*>(in.data());
    edge_window_.resize(run);
    for (std::size_t k = 0; k < n_out; ++k) {
        const std::size_t t = k * d + half_length_;
        const std::size_t newest = t / u;  // last input sample that meets a tap
        const std::size_t phase = t - newest * u;
        const float* g = phase_taps_.data() + phase * run;
        // Input samples newest − k_taps + 1 … newest meet the phase's taps in order.
        const float* x;
        if (newest + 1 >= k_taps && newest < in.size()) {
            x = input + 2 * (newest + 1 - k_taps);
        } else {
            // Near an end: zeros stand in for the samples beyond it.
            for (std::size_t m = 0; m < k_taps; ++m) {
                const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(newest + 1 + m) - static_cast<std::ptrdiff_t>(k_taps);
                const bool inside = n >= 0 && static_cast<std::size_t>(n) < in.size();
                edge_window_[2 * m] = inside ? input[2 * n] : 0.0f;
                edge_window_[2 * m + 1] = inside ? input[2 * n + 1] : 0.0f;
            }
            x = edge_window_.data();
        }
        out[k] = interleaved_dot(x, g, run);
    }
}

}  // namespace brellix
