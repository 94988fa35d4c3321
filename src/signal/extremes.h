#pragma once
// Largest and smallest values by the rule of a forward scan that keeps what it has
// unless a later value is larger (smaller): a NaN in first place is the result, a
// NaN anywhere else is passed over. The loops have no branch on the values, so
// noisy spectra cost no mispredicted jumps.

#include <cstddef>
#include <span>

namespace brellix {

inline double larger_of(double kept, double candidate) { return kept < candidate ? candidate : kept; }
inline double smaller_of(double kept, double candidate) { return candidate < kept ? candidate : kept; }

// maxima[k] = the largest of values[k·block_size] … values[k·block_size + block_size − 1]
// for every k < maxima.size(); values must hold maxima.size() whole blocks.
void block_maxima(std::span<const double> values, std::size_t block_size, std::span<double> maxima);

// The smallest of values (which must not be empty).
double smallest_value(std::span<const double> values);

}  // namespace brellix
