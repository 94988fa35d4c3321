#pragma once
// Density-independent pixels: dp(x) = x times the display density, which the
// preference `scaling` sets once at start ("auto" keeps 1.0). Pixel values that
// are not dp stay as they are, so images and scales are never resampled.

#include <cmath>

namespace brellix {

void set_display_density(double density);
double display_density();
inline double dp(double value) { return value * display_density(); }
inline int dp_int(double value) { return static_cast<int>(std::lround(dp(value))); }

}  // namespace brellix
