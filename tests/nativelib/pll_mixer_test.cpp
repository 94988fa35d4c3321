// Carrier PLLs and complex mixers through the binding.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "recording/quarvel_lib.h"

namespace brellix {
namespace {

using cd = std::complex<double>;
using cf = std::complex<float>;
constexpr double kPi = std::numbers::pi;

cd turn(double half_turns) { return std::polar(1.0, kPi * half_turns); }

TEST(PllCore, UnitSampleAtRestIsUnchangedApartFromTheCarrier) {
    for (bool fshift : {true, false}) {
        std::vector<cd> block{{1.0, 0.0}};
        const auto r = quarvel_lib::pll_core(block, 0.3, 0.7, 0.0, 0.0, 0.0, fshift);
        EXPECT_EQ(block[0], cd(2.0, 0.0)) << "fshift " << fshift;
        EXPECT_EQ(r.freq, 0.0);
        EXPECT_EQ(r.phase, 0.0);
        EXPECT_EQ(r.phase_difference, 0.0);
        EXPECT_EQ(r.freq_avg, 0.0);
    }
}

TEST(PllCore, QuarterTurnOscillatorMixesItsCarrierToZeroHertz) {
    std::vector<cd> block{{0.0, 1.0}};
    const auto r = quarvel_lib::pll_core(block, 0.0, 0.0, 0.0, 0.5, 0.0, true);
    EXPECT_NEAR(block[0].real(), 2.0, 1e-15);  // mixed (1, 0) plus the carrier
    EXPECT_NEAR(block[0].imag(), 0.0, 1e-15);
    EXPECT_NEAR(r.phase_difference, 0.0, 1e-15);
}

// The stored error acts at the first sample of the next call, which still uses the
// entering phase; the phase update takes the frequency already updated.
TEST(PllCore, StoredErrorActsFromTheSecondSampleOn) {
    std::vector<cd> block(3, cd(0.0, 0.0));  // zero input: the output is the oscillator
    const double bandwidth = 0.5, beta = 1.0, error = 0.25;
    const auto r = quarvel_lib::pll_core(block, bandwidth, beta, 0.0, 0.0, error, false);
    const double f1 = error * bandwidth;  // 0.125
    const double p1 = error * beta + f1;  // 0.375, not 0.25
    EXPECT_EQ(block[0], cd(1.0, 0.0));
    EXPECT_NEAR(std::abs(block[1] - turn(p1)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(block[2] - turn(p1 + f1)), 0.0, 1e-15);  // zero input gives zero error
    EXPECT_EQ(r.freq, f1);
    EXPECT_DOUBLE_EQ(r.phase, p1 + 2 * f1);
    EXPECT_EQ(r.freq_avg, f1);
}

TEST(PllCore, PhaseLeavesReducedKeepingItsSign) {
    const std::pair<double, double> cases[] = {{3.5, 1.5}, {-2.5, -0.5}, {-0.25, -0.25}, {4.0, 0.0}};
    for (const auto& [entering, leaving] : cases) {
        std::vector<cd> block{{1.0, 0.0}};
        EXPECT_EQ(quarvel_lib::pll_core(block, 0.1, 0.1, 0.0, entering, 0.0, true).phase, leaving) << entering;
        std::vector<cd> vco(1);
        EXPECT_EQ(quarvel_lib::pll_core_passive(block, 0.1, 0.0, entering, 0.0, vco).phase, leaving) << entering;
    }
}

TEST(PllCore, MeanFrequencyOfTheBlockAndOfAnEmptyBlock) {
    std::vector<cd> block(5, cd(0.3, -0.2));
    EXPECT_EQ(quarvel_lib::pll_core(block, 0.0, 0.01, 0.0625, 0.0, 0.0, true).freq_avg, 0.0625);
    std::vector<cd> empty;
    const auto r = quarvel_lib::pll_core(empty, 0.5, 0.5, 0.0625, 2.5, 0.1, true);
    EXPECT_EQ(r.freq_avg, 0.0625);
    EXPECT_EQ(r.phase, 0.5);
}

// A carrier slightly off zero, with a little noise-like wobble.
std::vector<cd> test_signal(int n) {
    std::vector<cd> signal;
    for (int k = 0; k < n; ++k)
        signal.push_back(0.8 * std::polar(1.0, 0.013 * k + 0.4) + cd(0.05 * std::sin(1.7 * k), 0.03 * std::cos(2.9 * k)));
    return signal;
}

TEST(PllCore, SplitBlocksGiveWhatOneBlockGives) {
    const auto input = test_signal(3000);
    const double bandwidth = 0.001, beta = std::sqrt(bandwidth);
    for (bool fshift : {true, false}) {
        auto whole = input;
        const auto one = quarvel_lib::pll_core(whole, bandwidth, beta, 0.001, 0.3, 0.0, fshift);

        auto split = input;
        quarvel_lib::PllCoreResult state{0.001, 0.3, 0.0, 0.0};
        std::size_t start = 0;
        for (std::size_t length : {1, 2, 997, 500, 1, 1499}) {
            state = quarvel_lib::pll_core(std::span(split).subspan(start, length), bandwidth, beta, state.freq,
                                          state.phase, state.phase_difference, fshift);
            start += length;
        }
        ASSERT_EQ(start, input.size());
        for (std::size_t k = 0; k < input.size(); ++k) ASSERT_NEAR(std::abs(split[k] - whole[k]), 0.0, 1e-9) << k;
        EXPECT_NEAR(state.freq, one.freq, 1e-12);
        EXPECT_NEAR(std::remainder(state.phase - one.phase, 2.0), 0.0, 1e-9);
        EXPECT_NEAR(state.phase_difference, one.phase_difference, 1e-9);
        EXPECT_NEAR(one.freq, 0.013 / kPi, 1e-4);  // it locked onto the carrier
    }
}

TEST(PllCorePassive, ReportsTheOscillatorAndLeavesTheBlock) {
    const auto input = test_signal(2000);
    auto block = input;
    std::vector<cd> vco(block.size() + 1, cd(9.0, 9.0));
    const auto state = quarvel_lib::pll_core_passive(block, 0.001, 0.0, 0.25, 0.0, vco);
    EXPECT_EQ(block, input);
    EXPECT_EQ(vco[0], turn(0.25));
    EXPECT_EQ(vco.back(), cd(9.0, 9.0));  // exactly one oscillator sample per input sample

    // It follows the same loop as the active PLL with beta = sqrt(bw).
    auto active = input;
    const auto r = quarvel_lib::pll_core(active, 0.001, std::sqrt(0.001), 0.0, 0.25, 0.0, false);
    for (std::size_t k = 0; k < input.size(); ++k) ASSERT_NEAR(std::abs(vco[k] - (active[k] - input[k])), 0.0, 1e-12);
    EXPECT_EQ(state.freq, r.freq);
    EXPECT_EQ(state.phase, r.phase);
    EXPECT_EQ(state.phase_difference, r.phase_difference);

    std::vector<cd> too_short(block.size() - 1);
    EXPECT_THROW(quarvel_lib::pll_core_passive(block, 0.001, 0.0, 0.0, 0.0, too_short), std::length_error);
}

TEST(Mixers, RotateEachSampleByItsOwnAngle) {
    const double frequency = 0.3, phase = 0.2;
    for (int size : {0, 1, 2, 7, 8}) {
        SCOPED_TRACE(size);
        std::vector<cd> wide(size, cd(1.0, 0.5));
        std::vector<cf> narrow(size, cf(1.0f, 0.5f));
        quarvel_lib::mixer64(wide, frequency, phase);
        quarvel_lib::mixer32(narrow, frequency, phase);
        for (int k = 0; k < size; ++k) {
            const cd expected = cd(1.0, 0.5) * std::polar(1.0, phase + k * frequency);
            EXPECT_NEAR(std::abs(wide[k] - expected), 0.0, 1e-15) << k;
            EXPECT_NEAR(std::abs(cd(narrow[k]) - expected), 0.0, 1e-6) << k;
        }
    }
    std::vector<cd> one{{1.0, 0.0}};
    quarvel_lib::mixer64(one, 5.0, kPi / 2);
    EXPECT_EQ(one[0], std::polar(1.0, kPi / 2));
}

// The last sample of an odd block takes the angle accumulated in double steps of
// two samples.
TEST(Mixers, OddTailOfTheDoubleMixer) {
    const double frequency = 0.1, phase = 1.0;
    std::vector<cd> block(5, cd(1.0, 0.0));
    quarvel_lib::mixer64(block, frequency, phase);
    const double accumulated = ((phase + (frequency + frequency)) + (frequency + frequency));
    EXPECT_EQ(block[4], cd(std::cos(accumulated), std::sin(accumulated)));
}

// Blocks as long as an input block at 10 MS/s: every sample of the single-precision
// mixer is the exactly rotated sample to single precision, at any frequency (an
// angle rounded to single precision would be off by up to 0.06 rad here), and the
// oscillator keeps unit amplitude.
TEST(Mixers, SinglePrecisionMixerFollowsTheExactAngleOverLongBlocks) {
    const std::size_t n = 500001;
    for (const double frequency : {0.01234, -2.29725, 3.1, kPi * 0.7162474}) {
        SCOPED_TRACE(frequency);
        const double phase = 5.5;
        std::vector<cf> block(n);
        for (std::size_t k = 0; k < n; ++k) block[k] = cf(0.6f + 0.1f * static_cast<float>(k % 7), -0.3f);
        const auto input = block;
        quarvel_lib::mixer32(block, frequency, phase);
        double worst = 0.0;
        for (std::size_t k = 0; k < n; k += 13) {
            const double angle = std::fmod(phase + std::fmod(frequency * static_cast<double>(k), 2 * kPi), 2 * kPi);
            const cd exact = cd(input[k]) * std::polar(1.0, angle);
            worst = std::max(worst, std::abs(cd(block[k]) - exact) / std::abs(exact));
        }
        EXPECT_LT(worst, 3e-7);
    }
}
}  // namespace
}  // namespace brellix
