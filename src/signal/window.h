#pragma once
// Window functions of spectral analysis.

#include <cstddef>
#include <vector>

namespace brellix {

// Symmetric Blackman window of n points: 0.42 − 0.5·cos(2πk/(n−1)) + 0.08·cos(4πk/(n−1)),
// k = 0 … n−1; a single point is 1.0.
std::vector<double> blackman_window(std::size_t n);

}  // namespace brellix
