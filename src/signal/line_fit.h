#pragma once
// Least-squares straight line through measured points.

#include <optional>
#include <span>

namespace brellix {

struct Line {
    double slope = 0.0;
    double intercept = 0.0;
};

// The line y = slope·x + intercept of least squared error (unweighted). None when
// fewer than two distinct x values leave it undetermined or a value is not finite.
std::optional<Line> fit_line(std::span<const double> x, std::span<const double> y);

}  // namespace brellix
