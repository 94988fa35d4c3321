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

// Eight floats at any address (a vector type that may alias floats).
using float8 = float __attribute__((vector_size(32)));
using float8_at = float __attribute__((vector_size(32), aligned(4), may_alias));
inline const float8_at& eight_at(const float* p) { return *reinterpret_cast<const float8_at*>(p); }

// The sum of the 32 lanes of a dot product as pairs of I and Q.
inline std::complex<float> lanes_to_complex(float8 a0, float8 a1, float8 a2, float8 a3) {
    const float8 s = (a0 + a1) + (a2 + a3);
    return {(s[0] + s[4]) + (s[2] + s[6]), (s[1] + s[5]) + (s[3] + s[7])};
}

// Σ x[i]·g[i] over `run` interleaved floats (a multiple of 16): even lanes sum I,
// odd lanes Q. Thirty-two lanes in four accumulators, so that no addition waits
// for the one before it. Each lane sums its products in the same order in every
// build, so all builds give the same samples.
[[gnu::always_inline]] inline std::complex<float> dot_eight(const float* x, const float* g, std::size_t run) {
    float8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
    std::size_t i = 0;
    for (; i + 32 <= run; i += 32) {
        a0 += eight_at(x + i) * eight_at(g + i);
        a1 += eight_at(x + i + 8) * eight_at(g + i + 8);
        a2 += eight_at(x + i + 16) * eight_at(g + i + 16);
        a3 += eight_at(x + i + 24) * eight_at(g + i + 24);
    }
    for (; i < run; i += 8) a0 += eight_at(x + i) * eight_at(g + i);
    return lanes_to_complex(a0, a1, a2, a3);
}

struct Resampling {
    const float* input;
    std::size_t input_length;  // complex samples
    const float* phase_taps;
    std::size_t taps_per_phase;
    std::size_t up, down, half_length;
    float* edge_window;  // 2·taps_per_phase floats
};

// Outputs first … last − 1 with the given dot product.
template <typename Dot>
[[gnu::always_inline]] inline void resample_outputs(const Resampling& r, std::size_t first, std::size_t last,
                                                    std::complex<float>* out, Dot dot) {
    const std::size_t k_taps = r.taps_per_phase;
    const std::size_t u = r.up;
    const std::size_t run = 2 * k_taps;
    // t = k·d + half walks in steps of d: its quotient and remainder by u follow
    // without a division per output.
    const std::size_t t0 = first * r.down + r.half_length;
    std::size_t newest = t0 / u;  // last input sample that meets a tap
    std::size_t phase = t0 - newest * u;
    const std::size_t step_whole = r.down / u, step_rest = r.down % u;
    for (std::size_t k = first; k < last; ++k) {
        const float* g = r.phase_taps + phase * run;
        // Input samples newest − k_taps + 1 … newest meet the phase's taps in order.
        const float* x;
        if (newest + 1 >= k_taps && newest < r.input_length) {
            x = r.input + 2 * (newest + 1 - k_taps);
        } else {
            // Near an end: zeros stand in for the samples beyond it.
            for (std::size_t m = 0; m < k_taps; ++m) {
                const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(newest + 1 + m) - static_cast<std::ptrdiff_t>(k_taps);
                const bool inside = n >= 0 && static_cast<std::size_t>(n) < r.input_length;
                r.edge_window[2 * m] = inside ? r.input[2 * n] : 0.0f;
                r.edge_window[2 * m + 1] = inside ? r.input[2 * n + 1] : 0.0f;
            }
            x = r.edge_window;
        }
        out[k] = dot(x, g, run);
        newest += step_whole;
        phase += step_rest;
        if (phase >= u) {
            phase -= u;
            ++newest;
        }
    }
}

// The loop is where the time goes: an AVX2 copy where the processor has it.
BRELLIX_VECTOR_CLONES void resample_outputs_eight(const Resampling& r, std::size_t first, std::size_t last,
                                                  std::complex<float>* out) {
    resample_outputs(r, first, last, out, [](const float* x, const float* g, std::size_t run) {
        return dot_eight(x, g, run);
    });
}



}  // namespace

void PolyphaseResampler::process(std::span<const std::complex<float>> in, std::span<std::complex<float>> out) {
    process(in, out, 0, out.size());
}

std::pair<std::size_t, std::size_t> PolyphaseResampler::outputs_within(std::size_t input_begin,
                                                                       std::size_t input_end) const {
    // Output k reads the k_taps samples up to t/u, t = k·d + half: from the first
    // k with t/u ≥ input_begin + k_taps − 1 to the last with t/u ≤ input_end − 1.
    const auto u = static_cast<std::size_t>(up_);
    const auto d = static_cast<std::size_t>(down_);
    const auto first_k = [&](std::size_t lowest_t) {
        return lowest_t <= half_length_ ? 0 : (lowest_t - half_length_ + d - 1) / d;
    };
    const std::size_t first = first_k((input_begin + taps_per_phase_ - 1) * u);
    const std::size_t last = first_k(input_end * u);  // t/u ≤ input_end − 1 ⇔ t < input_end·u
    return {first, std::max(first, last)};
}

void PolyphaseResampler::process(std::span<const std::complex<float>> in, std::span<std::complex<float>> out,
                                 std::size_t first, std::size_t last) {
    const std::size_t n_out = output_length(in.size());
    if (out.size() != n_out) throw std::invalid_argument("Resampler output has the wrong length");
    last = std::min(last, n_out);
    if (first >= last) return;
    edge_window_.resize(2 * taps_per_phase_);
    const Resampling r{reinterpret_cast<const float*>(in.data()),
                       in.size(),
                       phase_taps_.data(),
                       taps_per_phase_,
                       static_cast<std::size_t>(up_),
                       static_cast<std::size_t>(down_),
                       half_length_,
                       edge_window_.data()};
    resample_outputs_eight(r, first, last, out.data());
}

}  // namespace brellix
