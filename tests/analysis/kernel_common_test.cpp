// The kernels compare power bins |X|² and take the root only of the values they
// keep. These cases check that this gives exactly the levels of comparing the
// magnitudes themselves, under the scan rules of larger_of / smaller_of: NaN first
// wins, a later NaN is passed over, ties keep the earlier value. Neighbouring powers
// whose roots round to the same magnitude are the cases where the kept bin can
// differ while the kept level must not.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analysis/kernel_common.h"
#include "signal/extremes.h"

namespace brellix {
namespace {

using namespace kernel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Random powers with runs of neighbours, zeros, NaN and infinity mixed in.
std::vector<double> awkward_powers(std::mt19937_64& random, std::size_t n) {
    std::uniform_real_distribution<double> value(0.0, 1e-3);
    std::uniform_int_distribution<int> kind(0, 19);
    std::vector<double> powers(n);
    for (std::size_t i = 0; i < n; ++i) {
        switch (kind(random)) {
            case 0: powers[i] = kNaN; break;
            case 1: powers[i] = 0.0; break;
            case 2: powers[i] = std::numeric_limits<double>::infinity(); break;
            case 3:
            case 4:
            case 5: powers[i] = i > 0 ? std::nextafter(powers[i - 1], 1.0) : value(random); break;
            case 6: powers[i] = i > 0 ? std::nextafter(powers[i - 1], 0.0) : value(random); break;
            default: powers[i] = value(random);
        }
    }
    return powers;
}

double largest_root(std::span<const double> powers, double start) {
    double kept = start;
    for (const double power : powers) kept = larger_of(kept, std::sqrt(power));
    return kept;
}

double smallest_root(std::span<const double> powers) {
    double kept = std::sqrt(powers.front());
    for (const double power : powers.subspan(1)) kept = smaller_of(kept, std::sqrt(power));
    return kept;
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(KernelLevelsFromPowers, AreTheLevelsOfTheMagnitudes) {
    std::mt19937_64 random(7);
    const Raster raster{"test", 20, 180, 17, 10};  // centres 20, 30, …, 180
    const std::int64_t h = 3;
    const std::int64_t p = 2;
    const std::int64_t b = 2;
    for (int round = 0; round < 200; ++round) {
        const std::vector<double> powers = awkward_powers(random, 200);
        const double m = 3.0;

        std::vector<double> maxima(17, 0.0);
        add_channel_maxima(powers, raster, h, m, maxima);
        std::vector<double> centres(17, 0.0);
        add_channel_centres(powers, raster, m, centres);
        for (std::size_t k = 0; k < 17; ++k) {
            const auto centre = static_cast<std::size_t>(20 + 10 * k);
            const auto around = std::span<const double>(powers).subspan(centre - h, 2 * h + 1);
            ASSERT_TRUE(same(maxima[k], largest_root(around, 0.0) / m)) << round << ", channel " << k;
            ASSERT_TRUE(same(centres[k], std::sqrt(powers[centre]) / m)) << round << ", channel " << k;
        }

        std::vector<double> pieces;
        piece_maxima(powers, raster, p, pieces);
        std::vector<double> floors(17, 0.0);
        add_noise_floors(pieces, 5, b, 17, m, floors);
        std::vector<double> piece_levels(pieces.size());
        for (std::size_t j = 0; j < pieces.size(); ++j)
            piece_levels[j] = largest_root(std::span<const double>(powers).subspan(10 + j * p, p).subspan(1),
                                           std::sqrt(powers[10 + j * p]));
        for (std::size_t k = 0; k < 17; ++k) {
            double lowest = piece_levels[5 + 5 * k - b];
            for (std::size_t j = 5 + 5 * k - b + 1; j <= 5 + 5 * k + b; ++j) lowest = smaller_of(lowest, piece_levels[j]);
            ASSERT_TRUE(same(floors[k], lowest / m)) << round << ", channel " << k;
        }
        ASSERT_TRUE(same(lowest_piece_level(pieces), smallest_root(pieces))) << round;
    }
}

}  // namespace
}  // namespace brellix
