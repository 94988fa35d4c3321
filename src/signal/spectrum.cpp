#include "signal/spectrum.h"

#include <algorithm>
#include <cmath>

namespace brellix {

namespace {

inline double magnitude(const std::complex<double>& z) {
    const double re = z.real();
    const double im = z.imag();
    return std::sqrt(re * re + im * im);
}

}  // namespace

void multiply_window(const std::complex<float>* samples, const double* window, std::size_t n,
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
    const std::size_t half = n / 2;
    last = std::min(last, n);
    // Centred bins below n/2 come from the upper half of the transform, the others
    // from its lower half; two straight runs instead of a modulo per bin.
    for (std::size_t i = first; i < std::min(last, half); ++i) out[i] = magnitude(transform[i + (n - half)]);
    for (std::size_t i = std::max(first, half); i < last; ++i) out[i] = magnitude(transform[i - half]);
}

void add_centred_magnitudes(const std::complex<double>* transform, std::size_t n, double* sum) {
    const std::size_t half = n / 2;
    for (std::size_t i = 0; i < half; ++i) sum[i] += magnitude(transform[i + (n - half)]);
    for (std::size_t i = half; i < n; ++i) sum[i] += magnitude(transform[i - half]);
}

void WindowedSpectrum::transform(const std::complex<float>* samples, std::span<const double> window) {
    const std::size_t n = window.size();
    if (transform_.size() != n) transform_ = FftBuffer<std::complex<double>>(n);
    multiply_window(samples, window.data(), n, transform_.data());
    fft_forward_in_place(transform_.data(), n);
}

std::span<double> WindowedSpectrum::magnitudes(const std::complex<float>* samples,
                                               std::span<const double> window, std::size_t first,
                                               std::size_t last) {
    transform(samples, window);
    const std::size_t n = window.size();
    if (magnitudes_.size() != n) magnitudes_.assign(n, 0.0);
    centred_magnitudes(transform_.data(), n, first, last, magnitudes_.data());
    return magnitudes_;
}

void WindowedSpectrum::accumulate(const std::complex<float>* samples, std::span<const double> window,
                                  std::span<double> sum) {
    transform(samples, window);
    add_centred_magnitudes(transform_.data(), window.size(), sum.data());
}

}  // namespace brellix
