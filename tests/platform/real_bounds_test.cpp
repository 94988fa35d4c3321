/*
 * Pins the edge behaviour of the range check and of the two narrowing conversions from double.
 * Each test feeds chosen values, among them NaN, the infinities and numbers next to a type's
 * limits, and compares with a fixed result. The conversions have to settle these inputs
 * themselves, because a plain C++ cast of an out-of-range double to an integer is undefined.
 */
#include "platform/real_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace brellix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(IsWithin, TakesBothEndsAndNoNaN) {
    EXPECT_TRUE(is_within(-180.0, -180.0, 180.0));
    EXPECT_TRUE(is_within(180.0, -180.0, 180.0));
    EXPECT_FALSE(is_within(180.5, -180.0, 180.0));
    // NaN compares false with everything, so even the widest bounds do not hold it, while an
    // infinity equal to a bound counts as inside.
    EXPECT_FALSE(is_within(std::nan(""), -kInf, kInf));
    EXPECT_TRUE(is_within(kInf, 0.0, kInf));
}

TEST(SaturatingCast, CutsTowardZeroAndHoldsTheTypesEnds) {
    const struct {
        double value;
        int as_int;
        std::int64_t as_int64;
    } cases[] = {
        {-2.7, -2, -2},
        {2.7, 2, 2},
        {1e300, std::numeric_limits<int>::max(), std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<int>::min(), std::numeric_limits<std::int64_t>::min()},
        {kInf, std::numeric_limits<int>::max(), std::numeric_limits<std::int64_t>::max()},
        {-kInf, std::numeric_limits<int>::min(), std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 0, 0},
        // 2^63 is the first double that an int64 cannot hold; the one below it fits.
        {9223372036854775808.0, std::numeric_limits<int>::max(), std::numeric_limits<std::int64_t>::max()},
        {9223372036854774784.0, std::numeric_limits<int>::max(), 9223372036854774784},
        {2147483647.9, 2147483647, 2147483647},
        {-2147483648.9, std::numeric_limits<int>::min(), -2147483648},
    };
    // Each value goes through both widths, as a limit for one is ordinary for the other:
    // 9223372036854774784.0 saturates int but stays exact in int64. 2147483647.9 loses its
    // fraction first and so lands exactly on the int maximum.
    for (const auto& c : cases) {
        EXPECT_EQ(saturating_cast<int>(c.value), c.as_int) << c.value;
        EXPECT_EQ(saturating_cast<std::int64_t>(c.value), c.as_int64) << c.value;
    }
    // An unsigned target has zero as its lower end, so negatives stop there instead of wrapping
    // round.
    EXPECT_EQ(saturating_cast<std::size_t>(-5.0), 0u);
    EXPECT_EQ(saturating_cast<std::uint64_t>(1e300), std::numeric_limits<std::uint64_t>::max());
    // The second argument replaces the default result of 0 for NaN.
    EXPECT_EQ(saturating_cast<int>(std::nan(""), 200), 200);
}

TEST(NearestFloat, BeyondTheFloatRangeIsAnInfinityAsIeeeRoundingGivesIt) {
    const float most = std::numeric_limits<float>::max();
    EXPECT_EQ(nearest_float(1.5), 1.5f);
    EXPECT_EQ(nearest_float(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(nearest_float(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(nearest_float(-kInf), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(nearest_float(std::nan(""))));
    // Up to half a step above the largest float a value rounds down to it.
    EXPECT_EQ(nearest_float(static_cast<double>(most) * (1 + 1e-9)), most);
    // This lies exactly halfway between the largest float and 2^128; ties go to the even
    // neighbour, which is the infinity's side.
    EXPECT_EQ(nearest_float(-340282356779733661637539395458142568448.0), -std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace brellix
