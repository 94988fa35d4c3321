/*
 * Compares the building blocks of the receiver's filters with stored reference vectors: windows,
 * FIR designs, frequency shift, convolution and the polyphase resampler. Real results go through
 * expect_reals_near and complex ones through expect_complex_near, both with absolute tolerances
 * that the caller picks for the precision and length of the sums involved. Edge cases that need no
 * reference, such as refused arguments, empty input and reduced ratios, are checked with literal
 * values beside them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "reference_vectors.h"
#include "signal/convolution.h"
#include "signal/fir_design.h"
#include "signal/polyphase_resampler.h"
#include "signal/window.h"

namespace brellix {
namespace {

using test::complex_values;
using test::receiver_vectors;

void expect_reals_near(const std::vector<double>& actual, const nlohmann::json& expected, double tolerance,
                       const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i].get<double>(), tolerance) << what << ", value " << i;
}

// The bound is on the distance in the complex plane, not on each component. Single-precision
// results are widened to double before the subtraction, so the comparison adds no single-precision
// rounding of its own.
template <typename T>
void expect_complex_near(const std::vector<std::complex<T>>& actual, const std::vector<std::complex<double>>& expected,
                         double tolerance, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_LE(std::abs(std::complex<double>(actual[i]) - expected[i]), tolerance) << what << ", value " << i;
}

TEST(ReceiverWindows, HammingKaiserAndI0MatchReference) {
    for (const auto& [size, expected] : receiver_vectors()["hamming"].items())
        expect_reals_near(hamming_window(std::stoul(size)), expected, 1e-15, "hamming " + size);
    for (const auto& vector : receiver_vectors()["kaiser"]) {
        const auto n = vector["n"].get<std::size_t>();
        const auto beta = vector["beta"].get<double>();
        expect_reals_near(kaiser_window(n, beta), vector["window"], 1e-14,
                          "kaiser " + std::to_string(n) + " beta " + std::to_string(beta));
    }
    const auto& i0 = receiver_vectors()["bessel_i0"];
    for (std::size_t i = 0; i < i0["x"].size(); ++i) {
        const double expected = i0["value"][i].get<double>();
        // I0 grows roughly exponentially, so the tolerance has to be relative. I0 is at least 1
        // for real arguments, which keeps the bound positive: near x = 10 the value is about 2816
        // and the allowance about 2.8e-11.
        EXPECT_NEAR(bessel_i0(i0["x"][i].get<double>()), expected, 1e-14 * expected) << i0["x"][i];
    }
}

TEST(FirDesign, HammingDesignsMatchReference) {
    // Low-passes have gain 1 at 0 Hz, high-passes at half the rate (599 and 299 taps
    // at 48 and 192 kHz, as the receiver designs them).
    for (const auto& vector : receiver_vectors()["firwin"]) {
        const auto taps = vector["taps"].get<std::size_t>();
        const auto cutoff = vector["cutoff_hz"].get<double>();
        const auto rate = vector["rate_hz"].get<double>();
        const bool lowpass = vector["pass_zero"].get<bool>();
        const auto h = lowpass ? design_lowpass(taps, cutoff, rate) : design_highpass(taps, cutoff, rate);
        expect_reals_near(h, vector["h"], 1e-15,
                          std::to_string(taps) + " taps at " + std::to_string(cutoff) + "/" + std::to_string(rate));
    }
}

TEST(FirDesign, RefusesWhatCannotBeDesigned) {
    // Symmetric taps of even length force a zero at half the rate, just where a high-pass must
    // have gain 1. The other calls show that the cut-off must lie strictly between 0 and half the
    // rate (24000 of 48000 is already refused) and that there must be at least one tap.
    EXPECT_THROW(design_highpass(20, 100.0, 48000.0), std::invalid_argument);  // even high-pass
    EXPECT_THROW(design_lowpass(599, 0.0, 48000.0), std::invalid_argument);
    EXPECT_THROW(design_lowpass(599, 24000.0, 48000.0), std::invalid_argument);
    EXPECT_THROW(design_lowpass(0, 1000.0, 48000.0), std::invalid_argument);
}

TEST(FirDesign, FrequencyShiftTakesTheFirstTapAsPhaseReference) {
    // The shift back further down uses the literals 9000 and 48000, so it undoes this vector only
    // while its offset_hz is −9000 and its rate_hz 48000. Change them together.
    const auto& vector = receiver_vectors()["fshift"];
    const auto input = vector["input"].get<std::vector<double>>();
    const auto shifted = filter_fshift(input, vector["offset_hz"].get<double>(), vector["rate_hz"].get<double>());
    // The angle is summed in another order than the reference's: a few ulp apart.
    expect_complex_near(shifted, complex_values<double>(vector["output"]), 1e-14, "fshift");
    // The phase at the first tap is zero and its factor exactly 1, so this value must come through
    // without rounding.
    EXPECT_EQ(shifted[0], std::complex<double>(input[0]));
    // Shifting complex taps back gives the original taps.
    const auto back = filter_fshift(std::span<const std::complex<double>>(shifted), 9000.0, 48000.0);
    for (std::size_t i = 0; i < input.size(); ++i) EXPECT_NEAR(std::abs(back[i] - input[i]), 0.0, 1e-14);
}

TEST(Convolution, FullAndSameModesMatchReference) {
    // Short pairs take the direct sum, long ones the FFT; both must agree with the reference.
    for (const auto& vector : receiver_vectors()["convolve"]) {
        const auto a = complex_values<double>(vector["a"]);
        const auto b = complex_values<double>(vector["b"]);
        const auto full = complex_values<double>(vector["full"]);
        const std::string what = std::to_string(a.size()) + " with " + std::to_string(b.size());
        // The allowance grows with the root of the number of products in the longest sum: 100 of
        // them give 1e-10.
        const double tolerance = 1e-12 * std::sqrt(static_cast<double>(std::min(a.size(), b.size()))) * 10.0;
        expect_complex_near(convolve_full(a, b), full, tolerance, "full " + what);

        // The full result has a + b − 1 values, and the same mode keeps a of them from (b − 1) / 2
        // on. With 5 and 4 values, full has 8 and same is full[1] to full[5], so an even b drops
        // one more value at the end than at the start.
        const std::size_t centre = (b.size() - 1) / 2;
        const std::vector<std::complex<double>> same(full.begin() + static_cast<std::ptrdiff_t>(centre),
                                                     full.begin() + static_cast<std::ptrdiff_t>(centre + a.size()));
        expect_complex_near(convolve_same(a, b), same, tolerance, "same " + what);
    }
    EXPECT_TRUE(convolve_full({}, std::vector<std::complex<double>>{{1.0, 0.0}}).empty());
}

TEST(PolyphaseResampler, DefaultFilterMatchesReference) {
    for (const auto& vector : receiver_vectors()["resample_filter"]) {
        const auto up = vector["up"].get<std::int64_t>();
        const auto down = vector["down"].get<std::int64_t>();
        expect_reals_near(PolyphaseResampler::default_filter(up, down), vector["h"], 1e-14,
                          std::to_string(up) + "/" + std::to_string(down));
    }
}

TEST(PolyphaseResampler, OutputsMatchReferenceForTheReceiverRatios) {
    const auto input = complex_values<float>(receiver_vectors()["resample"]["input"]);
    for (const auto& vector : receiver_vectors()["resample"]["ratios"]) {
        const auto up = vector["up"].get<std::int64_t>();
        const auto down = vector["down"].get<std::int64_t>();
        const auto expected = complex_values<double>(vector["output"]);
        PolyphaseResampler resampler(up, down);
        // The length is checked first because process throws when the output has any other size.
        ASSERT_EQ(resampler.output_length(input.size()), expected.size());
        std::vector<std::complex<float>> out(expected.size());
        resampler.process(input, out);
        // Single-precision taps and sums over up to ~840 products.
        expect_complex_near(out, expected, 2e-5, std::to_string(up) + "/" + std::to_string(down));
    }
}

TEST(PolyphaseResampler, LengthsReduceFactorsAndRefuseWrongOutput) {
    PolyphaseResampler resampler(6, 250);
    EXPECT_EQ(resampler.up(), 3);
    EXPECT_EQ(resampler.down(), 125);
    // 150000 · 3 / 125 is exactly 3600; lengths that do not divide evenly are rounded up.
    EXPECT_EQ(resampler.output_length(150000), 3600u);
    EXPECT_EQ(resampler.output_length(1), 1u);  // ⌈3/125⌉
    EXPECT_EQ(resampler.output_length(0), 0u);
    std::vector<std::complex<float>> in(10), out(2);
    // Ten input samples give ⌈30/125⌉ = 1 output value, so room for two is refused too: the size
    // must match, not merely suffice.
    EXPECT_THROW(resampler.process(in, out), std::invalid_argument);
    EXPECT_THROW(PolyphaseResampler(0, 5), std::invalid_argument);
}

}  // namespace
}  // namespace brellix
