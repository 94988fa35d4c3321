#pragma once
// Convolution of complex sequences: direct for short filters, by FFT where it pays.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace brellix {

using ComplexSamples = std::vector<std::complex<double>>;

// The full convolution: a.size() + b.size() − 1 values (none when either is empty).
ComplexSamples convolve_full(std::span<const std::complex<double>> a, std::span<const std::complex<double>> b);

// The centred part of the full convolution, as long as x:
// out[k] = Σ h[i]·x[k + c − i] with c = (h.size() − 1) div 2, x taken as 0 outside.
ComplexSamples convolve_same(std::span<const std::complex<double>> x, std::span<const std::complex<double>> h);

// The smallest length ≥ n whose only prime factors are 2, 3, 5 and 7 (fast for FFTW).
std::size_t fast_fft_length(std::size_t n);

}  // namespace brellix
