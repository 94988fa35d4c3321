/*
 * Builds complex taps whose real part passes the signal and whose imaginary part is a Hilbert
 * transformer, so that the two add on one side of the spectrum and cancel on the other.
 */
#include "radio/sideband_filters.h"

#include <array>
#include <numbers>

namespace brellix {
namespace {

// Equiripple (Parks-McClellan) Hilbert transformer of 21 taps, pass band 0.03 to
// 0.47 of the sample rate, desired amplitude 1; antisymmetric, positive just
// before the centre.
constexpr std::array<double, 21> lower_hilbert_taps{
    -8.35889141412254e-05, 0.07280728376943497,   7.11334936045025e-05,  0.0679343477428666,
    -7.215132981333605e-06, 0.11011161294780986,  2.678093021942693e-05, 0.20151635397893686,
    -8.963561821936821e-06, 0.6329715015148307,   0.0,                   -0.6329715015148307,
    8.963561821936821e-06,  -0.20151635397893686, -2.678093021942693e-05, -0.11011161294780986,
    7.215132981333605e-06,  -0.0679343477428666,  -7.11334936045025e-05, -0.07280728376943497,
    8.35889141412254e-05};

}  // namespace

std::vector<std::complex<double>> upper_sideband_filter() {
    std::vector<std::complex<double>> taps(20, 0.0);
    taps[9] = 1.0;
    // Odd m skips the division by zero and fills the even indices 0 to 18: m = 1 puts about 0.637j
    // at index 10. Index 19 stays zero.
    for (int m = -9; m <= 9; m += 2) taps[static_cast<std::size_t>(9 + m)] = {0.0, 2.0 / (std::numbers::pi * m)};
    return taps;
}

std::vector<std::complex<double>> lower_sideband_filter() {
    std::vector<std::complex<double>> taps(21);
    // The table is 0 at index 10, so the centre is exactly 1.
    for (std::size_t i = 0; i < taps.size(); ++i) taps[i] = {i == 10 ? 1.0 : 0.0, lower_hilbert_taps[i]};
    return taps;
}

}  // namespace brellix
