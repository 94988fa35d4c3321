#include "signal/window.h"

#include <cmath>
#include <numbers>

namespace brellix {

std::vector<double> blackman_window(std::size_t n) {
    if (n == 1) return {1.0};
    std::vector<double> window(n);
    const double denominator = static_cast<double>(n) - 1.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(k) / denominator;
        window[k] = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
    }
    return window;
}

}  // namespace brellix
