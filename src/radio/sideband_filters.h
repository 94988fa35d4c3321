#pragma once
// The two short sideband filters of the binaural mode "FIL", applied by centred
// convolution: the upper one keeps positive frequencies (gain 2), the lower one
// negative frequencies (gain 2); neither delays the signal.

#include <complex>
#include <vector>

namespace brellix {

// 20 taps, centre 9: a unit impulse plus j times a truncated ideal Hilbert
// transformer 2/(π·m) at the odd offsets m.
std::vector<std::complex<double>> upper_sideband_filter();

// 21 taps, centre 10: a unit impulse plus j times a 21-tap equiripple Hilbert
// transformer (band 0.03 … 0.47 of the rate) whose response is +j·sgn(ω).
std::vector<std::complex<double>> lower_sideband_filter();

}  // namespace brellix
