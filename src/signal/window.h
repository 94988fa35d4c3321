#pragma once
// Window functions of spectral analysis.

#include <cstddef>
#include <vector>

namespace brellix {

// Symmetric Blackman window of n points: 0.42 − 0.5·cos(2πk/(n−1)) + 0.08·cos(4πk/(n−1)),
// k = 0 … n−1; a single point is 1.0.
std::vector<double> blackman_window(std::size_t n);

// Symmetric Hamming window of n points: 0.54 − 0.46·cos(2πk/(n−1)); a single point is 1.0.
std::vector<double> hamming_window(std::size_t n);

// Symmetric Kaiser window of n points: I0(β·√(1 − (2k/(n−1) − 1)²)) ÷ I0(β).
std::vector<double> kaiser_window(std::size_t n, double beta);

// Modified Bessel function of the first kind, order 0, from its power series
// (our own: not every standard library has std::cyl_bessel_i).
double bessel_i0(double x);

}  // namespace brellix
