// The processing stage's DSP blocks, each on its own without a stage around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>

#include "support/filter_vectors.h"

#include "radio/audio_decimator.h"
#include "radio/carrier_analyzer.h"
#include "radio/carrier_pll.h"
#include "radio/fm_demodulator.h"
#include "radio/if_filter.h"
#include "radio/if_spectrum.h"
#include "radio/neighbour_eliminator.h"
#include "radio/sideband_filters.h"
#include "signal/convolution.h"
#include "signal/fft.h"

namespace brellix {
namespace {

// Measured FFT plans of the analyzer's 192000 points would take seconds per test run.
class EstimatedPlans : public testing::Environment {
    void SetUp() override { set_fft_planning(FftPlanning::estimate); }
};
const auto* const estimated_plans = testing::AddGlobalTestEnvironment(new EstimatedPlans);

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;

std::vector<Complex> complex_tone(std::size_t n, double frequency, double rate, double amplitude = 1.0) {
    std::vector<Complex> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::polar(amplitude, 2.0 * pi * frequency * i / rate);
    return x;
}

// Gain of a filter applied by centred convolution at a frequency (fraction of the rate).
double gain_at(const std::vector<Complex>& taps, double fraction) {
    const auto tone = complex_tone(400, fraction, 1.0);
    const auto out = convolve_same(tone, taps);
    return std::abs(out[200]);
}

TEST(SidebandFilters, UpperKeepsPositiveAndLowerKeepsNegativeFrequencies) {
    const auto usb = upper_sideband_filter();
    const auto lsb = lower_sideband_filter();
    ASSERT_EQ(usb.size(), 20u);
    ASSERT_EQ(lsb.size(), 21u);
    EXPECT_NEAR(usb[10].imag(), 0.63662, 1e-5);
    EXPECT_NEAR(usb[18].imag(), 0.070736, 1e-6);
    EXPECT_EQ(usb[19], Complex(0.0));
    // The lower filter's transformer is antisymmetric and positive before its centre.
    for (std::size_t i = 0; i < 21; ++i) EXPECT_DOUBLE_EQ(lsb[i].imag(), -lsb[20 - i].imag());
    EXPECT_GT(lsb[9].imag(), 0.6);
    // Pass band 0.03 … 0.47 of the rate: gain near 2 on the kept side, near 0 on the other.
    for (double f : {0.05, 0.1, 0.25, 0.4, 0.45}) {
        EXPECT_NEAR(gain_at(lsb, -f), 2.0, 0.1) << f;
        EXPECT_LT(gain_at(lsb, f), 0.1) << f;
        EXPECT_NEAR(gain_at(usb, f), 2.0, 0.2) << f;
        EXPECT_LT(gain_at(usb, -f), 0.2) << f;
    }
}

TEST(IfFilter, EqualsTheDirectCentredConvolution) {
    std::vector<Complex> taps(599), block(3600);
    for (std::size_t i = 0; i < taps.size(); ++i) taps[i] = {std::sin(0.1 * i) / 300.0, std::cos(0.37 * i) / 500.0};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = {std::cos(0.01 * i * i), std::sin(1.3 * i)};
    IfFilter filter(taps);
    std::vector<Complex> fast(block.size());
    filter.process(block, fast);
    const auto direct = convolve_same(block, taps);
    for (std::size_t i = 0; i < block.size(); ++i) ASSERT_LT(std::abs(fast[i] - direct[i]), 1e-12) << i;
    // In place, twice (the spectrum is kept for the block length).
    filter.process(block, block);
    filter.process(std::span<const Complex>(block).first(3600), std::span(fast));
    EXPECT_LT(std::abs(block[1234] - direct[1234]), 1e-12);
    // Even taps: the centre is the left of the two middle taps.
    const std::vector<Complex> even{0.0, 1.0, 0.0, 0.0};
    const std::vector<Complex> ramp{1.0, 2.0, 3.0};
    EXPECT_EQ(convolve_same(ramp, even), (std::vector<Complex>{1.0, 2.0, 3.0}));
}

using test::filter_vectors;

TEST(AudioDecimator, MatchesPolyphaseResamplingReference) {
    for (const auto& c : filter_vectors()["decimate"]) {
        const AudioDecimator decimator(c["factor"].get<std::size_t>());
        EXPECT_EQ(decimator.taps().size(), 20 * decimator.factor() + 1);
        const auto out = decimator.process(c["input"].get<std::vector<double>>());
        const auto expected = c["output"].get<std::vector<double>>();
        ASSERT_EQ(out.size(), expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
    }
}

// A whole audio block, edges and middle: y[k] = Σ h[j]·x[k·r + 10·r − j], zeros outside.
TEST(AudioDecimator, WholeBlocksFollowTheDefinition) {
    for (std::size_t factor : {2u, 4u}) {
        const AudioDecimator decimator(factor);
        std::vector<double> x(3601);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.013 * i * i) + 0.1 * std::cos(2.1 * i);
        const auto y = decimator.process(x);
        ASSERT_EQ(y.size(), (x.size() + factor - 1) / factor);
        const auto& h = decimator.taps();
        for (std::size_t k = 0; k < y.size(); ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < h.size(); ++j) {
                const auto i = static_cast<std::ptrdiff_t>(k * factor + 10 * factor) - static_cast<std::ptrdiff_t>(j);
                if (i >= 0 && i < static_cast<std::ptrdiff_t>(x.size())) sum += h[j] * x[static_cast<std::size_t>(i)];
            }
            ASSERT_NEAR(y[k], sum, 1e-12) << factor << " " << k;
        }
    }
}

TEST(FmDemodulator, ToneGivesItsFrequencyAcrossTheWrap) {
    FmDemodulator fm;
    for (double f : {5000.0, -7300.0}) {
        fm.set_sample_rate(192000);
        std::vector<double> audio(FmDemodulator::output_length(14400));
        fm.process(complex_tone(14400, f, 192000.0), audio);
        ASSERT_EQ(audio.size(), 14399u);
        for (std::size_t i = 100; i < audio.size() - 100; i += 97) ASSERT_NEAR(audio[i], f, 1e-6) << i;
    }
    std::vector<double> constant(2400, 3.0);
    fm_deemphasis(constant, 48000);
    EXPECT_NEAR(constant[0], 3.0 * 0.937810, 1e-5);  // from rest
    EXPECT_NEAR(constant.back(), 3.0, 1e-12);
}

TEST(IfSpectrum, KeptBinsFollowResolutionAndCount) {
    struct Case {
        double resolution;
        int count;
        int rate;
        std::size_t core;
        std::size_t transform;
        std::size_t values;
        std::size_t tuned;  // index of the tuned frequency
    };
    const Case cases[] = {
        {46.875, 350, 48000, 2400, 1024, 350, 175},    // bins 337 … 686
        {571.43, 350, 192000, 9600, 335, 334, 167},    // 335.999 truncated; odd N
        {46.875, 1024, 48000, 2400, 1024, 1024, 512},  // the whole transform
        {46.875, 1, 48000, 2400, 1024, 0, 0},          // nothing kept, still sent
        {46.875 / 2.5, 350, 48000, 2400, 2400, 350, 175},  // capped at the core
    };
    for (const Case& c : cases) {
        IfSpectrum spectrum;
        spectrum.set_enabled(true);
        spectrum.set_mode(c.resolution, c.count);
        spectrum.configure(c.rate);
        // A tone exactly on a bin two bins above the tuned frequency.
        const double bin_hz = static_cast<double>(c.rate) / static_cast<double>(std::min(c.transform, c.core));
        const auto levels = spectrum.compute(complex_tone(c.core, 2.0 * bin_hz, c.rate));
        ASSERT_TRUE(levels.has_value());
        EXPECT_EQ(spectrum.transform_length(), c.transform) << c.resolution;
        ASSERT_EQ(levels->size(), c.values) << c.resolution;
        if (c.values == 0) continue;
        const auto peak = std::max_element(levels->begin(), levels->end()) - levels->begin();
        EXPECT_EQ(static_cast<std::size_t>(peak), c.tuned + 2) << c.resolution;
    }
}

TEST(IfSpectrum, NothingWithoutModeOrWhenOffAndZeroBinsAreFloored) {
    IfSpectrum spectrum;
    spectrum.set_enabled(true);
    spectrum.configure(48000);  // no resolution yet: no length, no division by zero
    EXPECT_FALSE(spectrum.compute(complex_tone(2400, 0.0, 48000)).has_value());
    spectrum.set_mode(46.875, 350);
    EXPECT_FALSE(spectrum.compute(complex_tone(2400, 0.0, 48000)).has_value());  // takes effect at configure
    spectrum.configure(48000);
    const auto silent = spectrum.compute(std::vector<Complex>(2400));
    ASSERT_TRUE(silent.has_value());
    EXPECT_NEAR(silent->front(), -758.6, 0.1);
    spectrum.set_enabled(false);
    EXPECT_FALSE(spectrum.compute(complex_tone(2400, 0.0, 48000)).has_value());
}

// The first spectrum is due with the first block the receiver ever plays: being
// withheld, it costs no window, plan or transform there. (A transform length no
// other test here uses: plans are kept for the whole test program.)
TEST(CarrierSpectrumBuffer, WithheldSpectraAreNotComputed) {
    set_fft_planning(FftPlanning::estimate);
    CarrierSpectrumBuffer analyzer;
    analyzer.configure(48000.0, 3.7);
    ASSERT_EQ(analyzer.transform_length(), 177600u);
    const auto core = complex_tone(2400, 20.0, 48000.0);
    const double planning_before = fft_planning_seconds();
    int block = 0;
    for (; block < 1000 && !analyzer.add(core); ++block) {
        EXPECT_EQ(fft_planning_seconds(), planning_before) << block;
    }
    EXPECT_EQ(block, 30);  // spectra at blocks 0, 10 and 20 withheld
    EXPECT_GT(fft_planning_seconds(), planning_before);
}

TEST(CarrierSpectrumBuffer, WithholdsThreeSpectraAndAdvancesHalfASecond) {
    CarrierSpectrumBuffer analyzer;
    analyzer.configure(48000.0, std::nullopt);
    EXPECT_EQ(analyzer.transform_length(), 192000u);
    const auto core = complex_tone(2400, 20.0, 48000.0);  // whole periods: seamless
    std::vector<int> blocks_with_spectrum;
    std::optional<CarrierSpectrum> last;
    for (int block = 0; block < 45; ++block) {
        auto spectrum = analyzer.add(core);
        if (spectrum) {
            blocks_with_spectrum.push_back(block);
            last = std::move(spectrum);
        }
    }
    // Spectra at blocks 0, 10, 20 (withheld), 30 and 40 (sent).
    EXPECT_EQ(blocks_with_spectrum, (std::vector<int>{30, 40}));
    EXPECT_EQ(analyzer.buffered(), 192000u - 24000u + 4 * 2400u);
    ASSERT_TRUE(last);
    ASSERT_EQ(last->levels_db.size(), 6000u);
    EXPECT_EQ(last->points_per_hz, 4.0);
    const auto peak = std::max_element(last->levels_db.begin(), last->levels_db.end()) - last->levels_db.begin();
    EXPECT_EQ(peak, 3000 + 80);  // 20 Hz at 4 points per Hz

    // A config without keys keeps rate and resolution; 8 points per Hz doubles N.
    analyzer.configure(std::nullopt, std::nullopt);
    EXPECT_EQ(analyzer.transform_length(), 192000u);
    analyzer.configure(std::nullopt, 8.0);
    EXPECT_EQ(analyzer.transform_length(), 384000u);
    analyzer.reset();
    EXPECT_EQ(analyzer.buffered(), 0u);
}

}  // namespace
}  // namespace brellix

namespace brellix {
namespace {

TEST(SyncAmDetector, ExactCarrierClimbsOneLevelPerBlockToFiveAtTheSixthBlock) {
    SyncAmDetector detector;
    detector.set_rates(24000, 20);
    detector.set_overlap(600);
    detector.reset();
    std::vector<int> levels;
    std::vector<bool> locked;
    std::vector<std::complex<double>> block;
    for (int b = 0; b < 8; ++b) {
        block.assign(3600, std::complex<double>(0.5, 0.0));
        detector.process(block, block);
        levels.push_back(detector.state().lock_level);
        locked.push_back(detector.state().locked);
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5}));
    EXPECT_EQ(locked, (std::vector<bool>{false, false, false, false, true, true, true, true}));
    // A carrier locked with zero phase comes out as the real constant amplitude + 1.
    EXPECT_NEAR(block[1800].real(), 1.5, 1e-9);
    EXPECT_NEAR(block[1800].imag(), 0.0, 1e-9);
    EXPECT_EQ(detector.state().fo_hist->size(), 60u);
}

TEST(SyncAmDetector, ReportsOncePerSecondAndFixedModeKeepsItsFrequency) {
    SyncAmDetector detector;
    detector.set_rates(24000, 20);
    detector.set_overlap(600);
    detector.reset();
    int reports = 0;
    for (int b = 0; b < 40; ++b) {
        std::vector<std::complex<double>> block(3600, 0.5);
        detector.process(block, block);
        reports += detector.report().has_value();
    }
    EXPECT_EQ(reports, 2);

    SyncAmDetector fixed;
    fixed.set_rates(24000, 20);
    fixed.set_overlap(600);
    fixed.set_fixed(true);
    fixed.reset();
    fixed.set_fixed_frequency(1e-4);
    for (int b = 0; b < 25; ++b) {
        std::vector<std::complex<double>> block(3600, 0.5);
        fixed.process(block, block);
        EXPECT_FALSE(fixed.report().has_value());
    }
    EXPECT_DOUBLE_EQ(fixed.state().freq, 1e-4);
    EXPECT_EQ(fixed.state().lock_level, 0);
}

}  // namespace
}  // namespace brellix

namespace brellix {
namespace {

TEST(NeighbourEliminator, FactorZeroTracksWithoutChangingTheBlockAndTheLadderStopsAtThree) {
    NeighbourEliminator eliminator;
    std::vector<std::complex<double>> taps(597, 0.0);
    taps[298] = 1.0;
    eliminator.set_overlap(600);
    eliminator.rebuild({{3000.0, taps, 0.0}}, 24000);
    std::vector<int> levels;
    for (int b = 0; b < 6; ++b) {
        std::vector<std::complex<double>> block(3600);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = std::polar(0.5, 2 * std::numbers::pi * 3000.0 * (b * 2400.0 + i) / 48000.0);
        const auto original = block;
        eliminator.process(block, block);
        EXPECT_EQ(block, original);
        levels.push_back(eliminator.entries()[0].pll_par->lock_level);
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 3, 3}));
    // Two values join the history per block: the core's and the look-ahead's.
    EXPECT_EQ(eliminator.entries()[0].pll_par->fo_hist->size(), 200u);
    EXPECT_EQ(eliminator.entries()[0].phase_in_data_vco->size(), 600u);
}

}  // namespace
}  // namespace brellix

#include "radio/if_resampler.h"

namespace brellix {
namespace {

// Blocks of a stream, each with the previous block's tail as its history: the
// outputs taken over from the block before equal those computed afresh.
TEST(IfResampler, TakesOverTheHistorysOutputsExactly) {
    for (const auto& [hf, if_rate] : {std::pair<std::int64_t, std::int64_t>{2000000, 48000}, {2000000, 192000},
                                      {10000000, 48000}, {333333, 48000}}) {
        SCOPED_TRACE(hf);
        const InputBlockPlan plan = plan_input_blocks(hf, if_rate, if_rate / 4, 20);
        const auto block = static_cast<std::size_t>(plan.samples_per_block_hf);
        const auto history = static_cast<std::size_t>(plan.overlap_size_hf);
        std::vector<std::complex<float>> stream(history + 3 * block);
        for (std::size_t i = 0; i < stream.size(); ++i)
            stream[i] = {std::sin(0.37f * static_cast<float>(i % 1000)), std::cos(0.011f * static_cast<float>(i % 777))};
        IfResampler reusing;
        reusing.set_plan(plan);
        for (std::size_t b = 0; b < 3; ++b) {
            const std::span<const std::complex<float>> extended(stream.data() + b * block, history + block);
            std::vector<std::complex<float>> out(reusing.output_length(extended.size()));
            reusing.process(extended, out);
            IfResampler fresh;
            fresh.set_plan(plan);
            std::vector<std::complex<float>> expected(out.size());
            fresh.process(extended, expected);
            EXPECT_EQ(out.size(), static_cast<std::size_t>(plan.samples_per_block_if * 3 / 2));
            ASSERT_EQ(out, expected) << "block " << b;
            // From the second block on, about a third of each step is taken over.
            if (b == 0) continue;
            for (std::size_t step = 0; step < reusing.reused().size(); ++step)
                EXPECT_GT(reusing.reused()[step], out.size() / 10) << step;
        }
    }
}

}  // namespace
}  // namespace brellix
