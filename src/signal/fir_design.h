#pragma once
// FIR filters by the window method, and their frequency shift.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace brellix {

// Low-pass (pass_zero) or high-pass taps of length window.size() with the cut-off
// as a fraction of the Nyquist frequency (0 < cutoff < 1): the ideal response times
// the window, scaled to gain 1 at 0 Hz for a low-pass and at the Nyquist frequency
// for a high-pass. A high-pass needs an odd number of taps.
std::vector<double> firwin(double cutoff, std::span<const double> window, bool pass_zero);

// Hamming-window designs with the cut-off in Hz at the sampling rate in Hz.
std::vector<double> design_lowpass(std::size_t taps, double cutoff_hz, double sample_rate_hz);
std::vector<double> design_highpass(std::size_t taps, double cutoff_hz, double sample_rate_hz);

// Tap n times exp(j·2π·offset·n/rate): the filter moved by offset_hz. The first tap
// is the phase reference, which only turns the filtered signal by a constant.
std::vector<std::complex<double>> filter_fshift(std::span<const double> taps, double offset_hz,
                                                double sample_rate_hz);
std::vector<std::complex<double>> filter_fshift(std::span<const std::complex<double>> taps, double offset_hz,
                                                double sample_rate_hz);

}  // namespace brellix
