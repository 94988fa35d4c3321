/*
 * Fits the line in closed form in two passes, first the means and then the sums about them, and
 * returns nothing when the input does not settle a finite line.
 */
#include "signal/line_fit.h"

#include <cmath>

namespace brellix {

std::optional<Line> fit_line(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = x.size();
    if (n < 2 || y.size() != n) return std::nullopt;
    bool distinct = false;
    for (std::size_t i = 1; i < n; ++i) distinct = distinct || x[i] != x[0];
    if (!distinct) return std::nullopt;
    double mean_x = 0.0;
    double mean_y = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mean_x += x[i];
        mean_y += y[i];
    }
    mean_x /= static_cast<double>(n);
    mean_y /= static_cast<double>(n);
    // Sums about the means keep large x values (frequencies in Hz) from cancelling.
    double sxx = 0.0;
    double sxy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mean_x;
        sxx += dx * dx;
        sxy += dx * (y[i] - mean_y);
    }
    // Distinct x values can still give a zero sum when their tiny squares underflow, and a NaN
    // makes every comparison false, so the negated test rejects both.
    if (!(sxx > 0.0)) return std::nullopt;
    Line line{sxy / sxx, 0.0};
    // The fitted line passes through the point of means.
    line.intercept = mean_y - line.slope * mean_x;
    if (!std::isfinite(line.slope) || !std::isfinite(line.intercept)) return std::nullopt;
    return line;
}

}  // namespace brellix
