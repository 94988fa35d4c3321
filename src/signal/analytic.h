#pragma once
// Whole-block helpers of demodulation: the analytic signal, phase unwrapping and
// the positions of local maxima.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "signal/fft.h"

namespace brellix {

// The analytic signal of a real block by the FFT method: transform, keep the
// zero-frequency bin (and the Nyquist bin of an even length), double the positive
// bins, zero the negative ones, transform back. Its imaginary part is the Hilbert
// transform of the block.
std::vector<std::complex<double>> analytic_signal(std::span<const double> data);

// The same into `out` (data.size() values) with the caller's transform buffer,
// which is resized only when the length changes.
void analytic_signal(std::span<const double> data, std::span<std::complex<double>> out,
                     FftBuffer<std::complex<double>>& work);

// In place: wherever two neighbouring phases differ by more than π, a multiple of
// 2π is added to the rest so that they no longer do.
void unwrap_phase(std::span<double> phase);

// Local maxima at or above `height`, in ascending order: a sample larger than both
// neighbours or, for a flat top, its middle sample (the left of the two middle ones
// for an even width). The first and the last sample are never maxima.
std::vector<std::size_t> find_peaks(std::span<const double> data, double height);
// The same into `peaks` (cleared first; its capacity is kept).
void find_peaks(std::span<const double> data, double height, std::vector<std::size_t>& peaks);

}  // namespace brellix
