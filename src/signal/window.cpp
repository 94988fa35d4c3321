/*
 * Computes window tables point by point in double precision: two as plain cosine sums, the Kaiser
 * window as a quotient of two Bessel series. No state is kept between calls, and n = 0 gives an
 * empty vector.
 */
#include "signal/window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brellix {

std::vector<double> blackman_window(std::size_t n) {
    // A single point would make the denominator 0 and the phase 0/0, a NaN.
    if (n == 1) return {1.0};
    std::vector<double> window(n);
    const double denominator = static_cast<double>(n) - 1.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(k) / denominator;
        window[k] = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
    }
    return window;
}

std::vector<double> hamming_window(std::size_t n) {
    if (n == 1) return {1.0};
    std::vector<double> window(n);
    const double denominator = static_cast<double>(n) - 1.0;
    for (std::size_t k = 0; k < n; ++k)
        window[k] = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / denominator);
    return window;
}

double bessel_i0(double x) {
    // Σ ((x/2)^k / k!)²; every term is positive, so the sum stops once a term no
    // longer changes it.
    const double quarter_square = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 500; ++k) {
        // Each term comes from the one before, so no factorial is formed that could overflow; for
        // x = 2 the terms are 1, 1, 0.25, 0.0278.
        term *= quarter_square / (static_cast<double>(k) * static_cast<double>(k));
        if (term < sum * 1e-17) break;
        sum += term;
    }
    return sum;
}

std::vector<double> kaiser_window(std::size_t n, double beta) {
    if (n == 1) return {1.0};
    std::vector<double> window(n);
    const double denominator = static_cast<double>(n) - 1.0;
    const double scale = bessel_i0(beta);
    for (std::size_t k = 0; k < n; ++k) {
        const double r = 2.0 * static_cast<double>(k) / denominator - 1.0;
        // r runs from −1 to 1; the clamp keeps a rounding error from putting a negative number
        // under the root.
        window[k] = bessel_i0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / scale;
    }
    return window;
}

}  // namespace brellix
