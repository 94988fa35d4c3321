#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "signal/extremes.h"

namespace brellix {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The same value, NaN equal to NaN.
::testing::AssertionResult same_value(double expected, double actual) {
    if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual) ||
        (std::isnan(expected) && std::isnan(actual)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// Sequences whose NaNs sit first, last, alone and among ties, at every place a
// four-way split of the work could put them.
std::vector<std::vector<double>> sequences() {
    std::vector<std::vector<double>> result = {
        {3.0}, {kNaN}, {2.0, 2.0, 2.0}, {kNaN, 5.0, 1.0}, {1.0, kNaN, 5.0}, {5.0, 1.0, kNaN},
        {kNaN, kNaN}, {0.0, 7.5, 7.5, -1.0, 7.5}, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0},
    };
    for (std::size_t nan_at = 0; nan_at < 11; ++nan_at) {
        std::vector<double> values;
        for (std::size_t i = 0; i < 11; ++i) values.push_back(std::fmod(static_cast<double>(i) * 7.3, 5.0));
        values[nan_at] = kNaN;
        result.push_back(values);
    }
    return result;
}

// The rule of a forward scan (what std::max_element and std::min_element keep),
// however the work is split.
TEST(Extremes, BlockMaximaAndSmallestKeepTheForwardScansResultNaNsIncluded) {
    for (const auto& values : sequences()) {
        EXPECT_TRUE(same_value(*std::min_element(values.begin(), values.end()), smallest_value(values)));
        for (std::size_t block = 1; block <= values.size(); ++block) {
            std::vector<double> maxima(values.size() / block, -1.0);
            block_maxima(values, block, maxima);
            for (std::size_t k = 0; k < maxima.size(); ++k) {
                const auto begin = values.begin() + static_cast<std::ptrdiff_t>(k * block);
                EXPECT_TRUE(same_value(*std::max_element(begin, begin + static_cast<std::ptrdiff_t>(block)), maxima[k]))
                    << "block " << k << " of " << block << " values";
            }
        }
    }
}

}  // namespace
}  // namespace brellix
