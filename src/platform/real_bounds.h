#pragma once
// Reals that come from files, or are computed from them: a range check that no
// NaN passes, and the conversion of a real to an integer type that holds the
// result within the type (a plain cast of a value the type cannot hold is
// undefined).

#include <concepts>
#include <limits>

namespace brellix {

// Whether `value` lies within [low, high]; NaN lies within no range.
constexpr bool is_within(double value, double low, double high) { return value >= low && value <= high; }

// `value` cut toward zero, as a cast does, but held within T: beyond T's range
// it gives T's end on that side, and NaN gives `if_nan`.
template <std::integral T>
constexpr T saturating_cast(double value, T if_nan = 0) {
    if (value != value) return if_nan;
    // The largest value of a 64-bit type rounds up to 2^63 (2^64) as a double: a
    // value from there on does not fit, one below it does.
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(value);
}

// The float nearest to `value`, an infinity of its sign beyond the float's
// range, as IEEE rounding gives them (a plain cast of such a value is undefined).
constexpr float nearest_float(double value) {
    constexpr double most = std::numeric_limits<float>::max();
    if (value >= -most && value <= most) return static_cast<float>(value);
    if (value != value) return std::numeric_limits<float>::quiet_NaN();
    // Below the midpoint to 2^128 a value rounds down to the largest float.
    constexpr double midpoint = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    const float end = value < midpoint && value > -midpoint ? std::numeric_limits<float>::max()
                                                            : std::numeric_limits<float>::infinity();
    return value < 0 ? -end : end;
}

}  // namespace brellix
