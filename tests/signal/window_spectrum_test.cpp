/*
 * Checks the Blackman window, fftshift, the windowed spectrum and the line fit, mostly against
 * stored reference vectors. The spectrum is tested in two ways: within a tolerance against the
 * reference, and bit for bit against a plain computation built here from the same window and
 * transform. Bins are in centred order, with zero frequency at n / 2, and bin ranges include their
 * first bin but not their last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "reference_vectors.h"
#include "signal/line_fit.h"
#include "signal/spectrum.h"
#include "signal/window.h"

namespace brellix {
namespace {

using test::complex_values;
using test::reference_vectors;
using test::vector_of_size;

TEST(BlackmanWindow, MatchesReference) {
    for (const auto& [size, expected] : reference_vectors()["blackman"].items()) {
        const auto window = blackman_window(std::stoul(size));
        ASSERT_EQ(window.size(), expected.size());
        for (std::size_t i = 0; i < window.size(); ++i)
            EXPECT_NEAR(window[i], expected[i].get<double>(), 1e-15) << "point " << i << " of " << size;
    }
    EXPECT_TRUE(blackman_window(0).empty());
}

TEST(BlackmanWindow, SumsToItsClosedForm) {
    // The sum 0.42·(n − 1) gives the windowed magnitude of a tone on a bin.
    for (std::size_t n : {16u, 4000u, 40000u}) {
        const auto window = blackman_window(n);
        double sum = 0.0;
        for (double w : window) sum += w;
        // The last window point is 0.42 − 0.5 + 0.08 = 0, and over the other n − 1 points both
        // cosine terms sum to zero, so only the constant remains: 0.42 · 15 = 6.3 for 16 points.
        EXPECT_NEAR(sum, 0.42 * static_cast<double>(n - 1), 1e-9 * static_cast<double>(n));
    }
}

TEST(Fftshift, MatchesReference) {
    for (const auto& [size, expected] : reference_vectors()["fftshift"].items()) {
        std::vector<int> in(std::stoul(size));
        // Each value is its own index, so the result shows where every element came from; five of
        // them become 3, 4, 0, 1, 2.
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int>(i);
        EXPECT_EQ(fftshift<int>(in), expected.get<std::vector<int>>()) << size;
    }
}

TEST(WindowedSpectrum, MagnitudesMatchReference) {
    WindowedSpectrum spectrum;
    for (const auto& vector : reference_vectors()["windowed_magnitudes"]) {
        const auto samples = complex_values<float>(vector["input"]);
        const auto expected = vector["output"].get<std::vector<double>>();
        const auto window = blackman_window(samples.size());
        const auto magnitudes = spectrum.magnitudes(samples.data(), window, 0, samples.size());
        ASSERT_EQ(magnitudes.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(magnitudes[i], expected[i], 1e-12) << i;
    }
}

TEST(WindowedSpectrum, PartialRangeComputesOnlyThoseBinsAndAccumulateAdds) {
    const auto& vector = vector_of_size(reference_vectors()["windowed_magnitudes"], 1000);
    const auto samples = complex_values<float>(vector["input"]);
    const auto expected = vector["output"].get<std::vector<double>>();
    const auto window = blackman_window(samples.size());
    WindowedSpectrum spectrum;
    // The range crosses the centre bin, where the two halves of the transform meet.
    const auto magnitudes = spectrum.magnitudes(samples.data(), window, 480, 530);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Of 1000 bins, 500 is transform index 0 and 499 is index 999, so this range takes 20 bins
        // from the transform's end and 30 from its start. The result keeps its full length, with
        // exact zeros outside the range.
        if (i >= 480 && i < 530)
            EXPECT_NEAR(magnitudes[i], expected[i], 1e-12);
        else
            EXPECT_EQ(magnitudes[i], 0.0);
    }
    // Starting from 1 instead of 0 shows a call that overwrites the sum instead of adding to it.
    std::vector<double> sum(samples.size(), 1.0);
    spectrum.accumulate(samples.data(), window, sum);
    spectrum.accumulate(samples.data(), window, sum);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(sum[i], 1.0 + 2.0 * expected[i], 1e-11);
}

// Samples a reader wrote into the spectrum's own space, and samples given from
// outside, both give exactly the bits of the plain scalar computation: window
// product in double precision, the out-of-place transform, sqrt(re² + im²). A
// vectorised copy that fused or reordered any step would show here.
TEST(WindowedSpectrum, PlacedAndGivenSamplesGiveTheBitsOfThePlainComputation) {
    for (const std::size_t n : {std::size_t{1001}, std::size_t{4000}}) {
        std::vector<std::complex<float>> samples(n);
        for (std::size_t k = 0; k < n; ++k)
            samples[k] = {static_cast<float>(std::sin(0.37 * static_cast<double>(k))) * 0.3f,
                          static_cast<float>(std::cos(1.91 * static_cast<double>(k * k % 977))) * 0.01f};
        const auto window = blackman_window(n);
        FftBuffer<std::complex<double>> input(n);
        FftBuffer<std::complex<double>> output(n);
        // This run only brings a plan for n into being; its output is overwritten below. A
        // measured plan may replace the first one later, and two plans can round differently, so a
        // change between the expected and the tested transform could break the exact comparisons.
        fft_forward_out_of_place(input.data(), output.data(), n);
        wait_for_background_fft_planning();  // every transform below on one plan
        for (std::size_t k = 0; k < n; ++k)
            input[k] = {static_cast<double>(samples[k].real()) * window[k],
                        static_cast<double>(samples[k].imag()) * window[k]};
        fft_forward_out_of_place(input.data(), output.data(), n);
        std::vector<double> expected(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::complex<double> z = output[transform_index_of_centred_bin(i, n)];
            // The root is written out because std::abs may compute the magnitude another way and
            // differ in the last bit.
            expected[i] = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
        }

        WindowedSpectrum spectrum;
        // The subtraction is unsigned, so n must be at least 602. For 1001 the range is 199 to
        // 750, for 4000 it is 1699 to 2250.
        const std::size_t first = n / 2 - 301;  // across the centre, odd lengths on both sides
        const std::size_t last = n / 2 + 250;
        const auto given = spectrum.magnitudes(samples.data(), window, first, last);
        for (std::size_t i = first; i < last; ++i) ASSERT_EQ(given[i], expected[i]) << i << " of " << n;
        const std::span<float> space = spectrum.sample_space(n);
        ASSERT_EQ(space.size(), 2 * n);
        // A std::complex<float> is laid out as its real part followed by its imaginary part, so
        // the samples can be copied as 2n floats. placed_powers is given no samples and works on
        // what lies in this space, so the copy must come first.
        std::memcpy(space.data(), samples.data(), 2 * n * sizeof(float));
        // Placed samples give powers: the root of each is the magnitude, bit for bit.
        const auto powers = spectrum.placed_powers(window, 0, n);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(std::sqrt(powers[i]), expected[i]) << i << " of " << n;
    }
}

TEST(LineFit, MatchesReference) {
    for (const auto& vector : reference_vectors()["line_fit"]) {
        const auto x = vector["x"].get<std::vector<double>>();
        const auto y = vector["y"].get<std::vector<double>>();
        const auto line = fit_line(x, y);
        ASSERT_TRUE(line.has_value());
        // The relative part allows 2e-15 for a slope of 2e-5; the small absolute part keeps the
        // tolerance above zero when the slope itself is 0.
        EXPECT_NEAR(line->slope, vector["slope"].get<double>(), 1e-18 + 1e-10 * std::fabs(vector["slope"].get<double>()));
        EXPECT_NEAR(line->intercept, vector["intercept"].get<double>(), 1e-10);
    }
}

TEST(LineFit, UndeterminedLinesGiveNone) {
    const std::vector<double> one = {1.0};
    // With no spread in x, no slope can be computed, however many points there are.
    const std::vector<double> same_x = {531000.0, 531000.0, 531000.0};
    const std::vector<double> y = {1.0, 2.0, 3.0};
    EXPECT_FALSE(fit_line(one, one).has_value());
    EXPECT_FALSE(fit_line(same_x, y).has_value());
}

}  // namespace
}  // namespace brellix
