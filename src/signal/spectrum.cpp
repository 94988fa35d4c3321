#include "signal/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "signal/vector_clones.h"

#if BRELLIX_HAS_VECTOR_CLONES
#include <immintrin.h>
#endif

namespace brellix {

namespace {

// out[i] = |z[i]| for `count` values. Written on plain doubles so that it
// vectorises; every step is exact IEEE arithmetic, so each copy gives the same bits.
BRELLIX_VECTOR_CLONES void magnitudes_of(const std::complex<double>* z, std::size_t count, double* out) {
    const double* values = reinterpret_cast<const double*>(z);
    for (std::size_t i = 0; i < count; ++i) {
        const double re = values[2 * i];
        const double im = values[2 * i + 1];
        out[i] = std::sqrt(re * re + im * im);
    }
}

// out[i] = |z[i]|², the magnitude before its root.
BRELLIX_VECTOR_CLONES void powers_of(const std::complex<double>* z, std::size_t count, double* out) {
    const double* values = reinterpret_cast<const double*>(z);
    for (std::size_t i = 0; i < count; ++i) {
        const double re = values[2 * i];
        const double im = values[2 * i + 1];
        out[i] = re * re + im * im;
    }
}

using BinRun = void (*)(const std::complex<double>* z, std::size_t count, double* out);

// `run` over the centred bins first ≤ i < last, into out[i]. Centred bins below n/2 come from the
// upper half of the transform, the others from its lower half: two straight runs.
void centred_bins(BinRun run, const std::complex<double>* transform, std::size_t n, std::size_t first,
                  std::size_t last, double* out) {
    const std::size_t half = n / 2;
    last = std::min(last, n);
    if (first < std::min(last, half)) run(transform + first + (n - half), std::min(last, half) - first, out + first);
    const std::size_t upper = std::max(first, half);
    if (upper < last) run(transform + (upper - half), last - upper, out + upper);
}

BRELLIX_VECTOR_CLONES void add_magnitudes_of(const std::complex<double>* z, std::size_t count, double* sum) {
    const double* values = reinterpret_cast<const double*>(z);
    for (std::size_t i = 0; i < count; ++i) {
        const double re = values[2 * i];
        const double im = values[2 * i + 1];
        sum[i] += std::sqrt(re * re + im * im);
    }
}

// The window product of samples placed as float I, Q pairs in the upper half of
// `data` (n complex doubles), written as doubles over the whole of it, front to
// back. Sample k is read before anything is written over it: the product of
// samples up to k ends at byte 16(k + 1), sample k + 1 starts at byte
// 8n + 8(k + 1). Every access below keeps its order against the others (memcpy
// and the intrinsics may alias), so no compiler moves a store ahead of a load.
void window_placed_from(std::size_t k, std::complex<double>* data, const double* window, std::size_t n) {
    const auto* in = reinterpret_cast<const unsigned char*>(data) + n * sizeof(std::complex<float>);
    auto* out = reinterpret_cast<unsigned char*>(data);
    for (; k < n; ++k) {
        float pair[2];
        std::memcpy(pair, in + k * sizeof(pair), sizeof(pair));
        const double product[2] = {static_cast<double>(pair[0]) * window[k], static_cast<double>(pair[1]) * window[k]};
        std::memcpy(out + k * sizeof(product), product, sizeof(product));
    }
}

#if BRELLIX_HAS_VECTOR_CLONES
// Four samples a step; each window value meets its sample's I and Q by one lane
// move. The loads of a step come before its stores.
__attribute__((target("avx2"))) void window_placed_avx2(std::complex<double>* data, const double* window,
                                                        std::size_t n) {
    const float* in = reinterpret_cast<const float*>(data) + 2 * n;
    double* out = reinterpret_cast<double*>(data);
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d w = _mm256_loadu_pd(window + k);
        const __m256d first = _mm256_cvtps_pd(_mm_loadu_ps(in + 2 * k));
        const __m256d second = _mm256_cvtps_pd(_mm_loadu_ps(in + 2 * k + 4));
        _mm256_storeu_pd(out + 2 * k, _mm256_mul_pd(first, _mm256_permute4x64_pd(w, 0x50)));
        _mm256_storeu_pd(out + 2 * k + 4, _mm256_mul_pd(second, _mm256_permute4x64_pd(w, 0xFA)));
    }
    window_placed_from(k, data, window, n);
}

const bool processor_has_avx2 = __builtin_cpu_supports("avx2");
#endif

void window_placed(std::complex<double>* data, const double* window, std::size_t n) {
#if BRELLIX_HAS_VECTOR_CLONES
    if (processor_has_avx2) return window_placed_avx2(data, window, n);
#endif
    window_placed_from(0, data, window, n);
}

}  // namespace

BRELLIX_VECTOR_CLONES void multiply_window(const std::complex<float>* samples, const double* window, std::size_t n,
                                           std::complex<double>* out) {
    // Plain float loads keep the loop vectorisable.
    const float* in = reinterpret_cast<const float*>(samples);
    double* result = reinterpret_cast<double*>(out);
    for (std::size_t k = 0; k < n; ++k) {
        result[2 * k] = static_cast<double>(in[2 * k]) * window[k];
        result[2 * k + 1] = static_cast<double>(in[2 * k + 1]) * window[k];
    }
}

void centred_magnitudes(const std::complex<double>* transform, std::size_t n, std::size_t first,
                        std::size_t last, double* out) {
    centred_bins(magnitudes_of, transform, n, first, last, out);
}

void centred_powers(const std::complex<double>* transform, std::size_t n, std::size_t first, std::size_t last,
                    double* out) {
    centred_bins(powers_of, transform, n, first, last, out);
}

void add_centred_magnitudes(const std::complex<double>* transform, std::size_t n, double* sum) {
    centred_bins(add_magnitudes_of, transform, n, 0, n, sum);
}

void WindowedSpectrum::prepare(std::size_t n) {
    if (input_.size() != n) input_ = FftBuffer<std::complex<double>>(n);
    if (output_.size() != n) output_ = FftBuffer<std::complex<double>>(n);
}

std::span<float> WindowedSpectrum::sample_space(std::size_t n) {
    prepare(n);
    return {reinterpret_cast<float*>(input_.data()) + 2 * n, 2 * n};  // the upper half of the input
}

std::span<double> WindowedSpectrum::transformed_bins(std::size_t n, std::size_t first, std::size_t last,
                                                     bool powers) {
    fft_forward_out_of_place(input_.data(), output_.data(), n);
    if (bins_.size() != n) bins_.assign(n, 0.0);
    (powers ? centred_powers : centred_magnitudes)(output_.data(), n, first, last, bins_.data());
    return bins_;
}

std::span<double> WindowedSpectrum::magnitudes(const std::complex<float>* samples,
                                               std::span<const double> window, std::size_t first,
                                               std::size_t last) {
    const std::size_t n = window.size();
    prepare(n);
    multiply_window(samples, window.data(), n, input_.data());
    return transformed_bins(n, first, last, false);
}

std::span<double> WindowedSpectrum::placed_powers(std::span<const double> window, std::size_t first,
                                                  std::size_t last) {
    const std::size_t n = window.size();
    prepare(n);
    window_placed(input_.data(), window.data(), n);
    return transformed_bins(n, first, last, true);
}

void WindowedSpectrum::accumulate(const std::complex<float>* samples, std::span<const double> window,
                                  std::span<double> sum) {
    // In place: the calibration's transforms are few and large, and a second
    // buffer of their size would cost more memory than its copies cost time.
    const std::size_t n = window.size();
    if (input_.size() != n) input_ = FftBuffer<std::complex<double>>(n);
    multiply_window(samples, window.data(), n, input_.data());
    fft_forward_in_place(input_.data(), n);
    add_centred_magnitudes(input_.data(), n, sum.data());
}

}  // namespace brellix
