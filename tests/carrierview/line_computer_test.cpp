/*
 * Tests LineComputer, which turns one stretch of complex samples into one spectrum line scaled to
 * 0 to 1, with the channel's carrier in the middle. The tests build a CarrierViewJob, feed it
 * generated tones, noise or flat input, and check where the peaks fall. An independent calculation
 * on whole arrays follows the same path of mixing, window, resampling, transform and scaling, and
 * serves as the reference for the streamed result. A sample source is made anew for each line,
 * while a computer may be kept, since it carries its oscillator from one line to the next.
 */
#include "carrierview/line_computer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "carrierview/line_samples.h"
#include "platform/helpers.h"
#include "signal/fft.h"
#include "signal/polyphase_resampler.h"
#include "signal/window.h"

namespace brellix::carrierview {
namespace {

using brellix::test::GeneratedSamples;

// A complex tone has one spectral line at hz and none at -hz, so the sign of an offset can be
// tested.
std::complex<double> tone(double hz, double t, double amplitude = 0.5) {
    return std::polar(amplitude, 2.0 * std::numbers::pi * hz * t);
}

// A job as the generator plans it for a 48 kHz recording centred on 1 MHz,
// channel 1005 kHz (5 kHz above the centre).
CarrierViewJob job_for(double resolution_hz, double bandwidth_hz) {
    const auto [up, down] = get_resample_factors(48000, static_cast<std::int64_t>(bandwidth_hz));
    CarrierViewJob job;
    job.sample_rate_input = 48000;
    job.resolution_hz = resolution_hz;
    // Centre minus channel, here -5000 Hz: mixing with it moves the channel from +5 kHz to 0 Hz.
    job.frequency_hz = 1'000'000.0 - 1'005'000.0;
    job.sample_up = up;
    job.sample_down = down;
    const auto output_length = static_cast<std::int64_t>(bandwidth_hz / resolution_hz);
    // Multiplies before dividing so that the integer division loses as little as possible. For 400
    // Hz at 1 Hz: 400 outputs and a ratio of 120 need 48000 samples, 1 s; at 0.5 Hz it is 96000, 2
    // s.
    job.sample_num_input = output_length * down / up;
    return job;
}

// On a tie the first of the highest bins is returned.
std::size_t peak_of(const SpectrumLine& line) {
    return static_cast<std::size_t>(std::max_element(line.begin(), line.end()) - line.begin());
}

TEST(CarrierViewLine, ACarrierSitsAtTheCentrePlusItsOffsetOverTheResolution) {
    struct Case {
        double resolution_hz, offset_hz;
    };
    for (const Case c : {Case{1.0, 37.0}, Case{1.0, -120.0}, Case{0.5, 10.5}, Case{5.0, 150.0}}) {
        SCOPED_TRACE(testing::Message() << c.resolution_hz << " Hz, offset " << c.offset_hz);
        const CarrierViewJob job = job_for(c.resolution_hz, 400);
        GeneratedSamples samples(48000, job.sample_num_input,
                                 [&](double t) { return tone(5000.0 + c.offset_hz, t); });
        LineComputer computer;
        const SpectrumLine line = computer.compute(job, samples).value();
        const std::size_t m = line.size();
        ASSERT_EQ(m, static_cast<std::size_t>(400 / c.resolution_hz));
        // A negative offset wraps around in the cast and the sum wraps back: -120 Hz at 1 Hz gives
        // 200 - 120 = bin 80. At 0.5 Hz, 10.5 Hz is 21 steps: bin 400 + 21.
        EXPECT_EQ(peak_of(line), m / 2 + static_cast<std::size_t>(std::lround(c.offset_hz / c.resolution_hz)));
        EXPECT_DOUBLE_EQ(*std::max_element(line.begin(), line.end()), 1.0);
        EXPECT_DOUBLE_EQ(*std::min_element(line.begin(), line.end()), 0.0);
    }
}

// The line computed the plain way: whole arrays of oscillator, window and
// product, resampling from its definition, one transform.
SpectrumLine line_by_definition(const std::vector<std::complex<double>>& x, const CarrierViewJob& job) {
    const std::size_t n = x.size();
    // Spans the input samples and is applied before the resampling, not to the shorter output.
    const std::vector<double> w = blackman_window(n);
    std::vector<std::complex<double>> product(n);
    for (std::size_t i = 0; i < n; ++i)
        product[i] = x[i] * std::polar(1.0, 2.0 * std::numbers::pi * job.frequency_hz * static_cast<double>(i) /
                                                job.sample_rate_input) * w[i];
    const std::vector<double> h = PolyphaseResampler::default_filter(job.sample_up, job.sample_down);
    // Middle of the filter. Adding it below cancels the filter's delay, so that output k is
    // centred on input k * down / up.
    const auto half = static_cast<std::int64_t>((h.size() - 1) / 2);
    const std::size_t m = line_length(job.sample_num_input, job.sample_up, job.sample_down);
    std::vector<std::complex<double>> y(m);
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t i = 0; i < n; ++i) {
            // Signed, since the difference is negative for inputs later than the output. With up 1
            // and down 3, output 1 puts the middle tap on input 3.
            const std::int64_t index = static_cast<std::int64_t>(k) * job.sample_down -
                                       static_cast<std::int64_t>(i) * job.sample_up + half;
            // Positions outside the filter add nothing, which treats the samples before the start
            // and after the end as zeros.
            if (index >= 0 && index < static_cast<std::int64_t>(h.size())) y[k] += product[i] * h[static_cast<std::size_t>(index)];
        }
    const auto spectrum = fft_forward(y);
    std::vector<std::complex<double>> centred(m);
    // Moves 0 Hz from bin 0 to bin m / 2. With m = 1667, bin 0 goes to 833 and the last bin, just
    // below 0 Hz, to 832.
    for (std::size_t k = 0; k < m; ++k) centred[(k + m / 2) % m] = spectrum[k];
    return normalised_log_spectrum(centred);
}

TEST(CarrierViewLine, StreamingGivesTheLineOfWholeArrays) {
    CarrierViewJob job;
    job.sample_rate_input = 3000;
    job.resolution_hz = 1.0;
    job.frequency_hz = 123.4;
    job.sample_up = 1;
    job.sample_down = 3;
    // Not a multiple of 3, so the line's length is rounded up as well: 1667 bins.
    job.sample_num_input = 5000;  // more than one piece of the stream and many oscillator blocks
    std::mt19937 generator(3);
    std::normal_distribution<double> normal;
    std::vector<std::complex<double>> x(static_cast<std::size_t>(job.sample_num_input));
    // Rounded to float first, so a source that passes samples on in single precision delivers
    // exactly the values the reference uses.
    for (auto& v : x) v = {static_cast<float>(normal(generator)), static_cast<float>(normal(generator))};
    // The source ignores the time and hands out x in call order, so the function must be called
    // once per sample; a second pass would read beyond the end.
    std::size_t at = 0;
    GeneratedSamples samples(3000, job.sample_num_input, [&](double) { return x[at++]; });
    LineComputer computer;
    const SpectrumLine line = computer.compute(job, samples).value();
    const SpectrumLine expected = line_by_definition(x, job);
    ASSERT_EQ(line.size(), expected.size());
    // Bins far down the filter's slope carry the transforms' rounding of the
    // strong bins: agreement to 1e-6 of the line's range.
    for (std::size_t k = 0; k < line.size(); ++k) EXPECT_NEAR(line[k], expected[k], 1e-6) << k;
}

TEST(CarrierViewLine, FlatInputGivesZerosThroughout) {
    const CarrierViewJob job = job_for(1.0, 400);
    GeneratedSamples samples(48000, job.sample_num_input, nullptr);
    LineComputer computer;
    const SpectrumLine line = computer.compute(job, samples).value();
    ASSERT_EQ(line.size(), 400u);
    // Highest and lowest value are equal here, so scaling by the range would be 0 / 0. A NaN would
    // fail this comparison too.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](double v) { return v == 0.0; }));
}

TEST(CarrierViewLine, TwoCarriersTwoHertzApartAreSeparatedAtHalfAHertz) {
    const CarrierViewJob job = job_for(0.5, 400);
    GeneratedSamples samples(48000, job.sample_num_input,
                             [](double t) { return tone(5010.0, t) + tone(5012.0, t, 0.3); });
    LineComputer computer;
    const SpectrumLine line = computer.compute(job, samples).value();
    ASSERT_EQ(line.size(), 800u);
    // 10 Hz and 12 Hz above the channel at 0.5 Hz per bin: 20 and 24 bins right of the middle, bin
    // 400.
    const std::size_t first = 400 + 20, second = 400 + 24;
    EXPECT_EQ(peak_of(line), first);
    const double dip = *std::min_element(line.begin() + first, line.begin() + second + 1);
    // About half a decade (10 dB) below the weaker carrier: two peaks, not one.
    EXPECT_LT(dip, line[second] - 0.05);
    // Starts two bins past the first peak, so that its slope is not taken for the second; the
    // range covers bins 422 to 426.
    EXPECT_EQ(std::max_element(line.begin() + first + 2, line.begin() + second + 3) - line.begin(),
              static_cast<std::ptrdiff_t>(second));
}

TEST(CarrierViewLine, LengthIsTheResampledFrameCountRoundedUp) {
    EXPECT_EQ(line_length(3000, 1, 3), 1000u);
    EXPECT_EQ(line_length(2997, 1, 3), 999u);
    EXPECT_EQ(line_length(2998, 1, 3), 1000u);
    // The carrier of a 999-bin line is element 499.
    CarrierViewJob job;
    job.sample_rate_input = 3000;
    job.resolution_hz = 1.0;
    job.sample_up = 1;
    job.sample_down = 3;
    job.sample_num_input = 2997;
    // A constant is a carrier at 0 Hz, so its peak marks the middle bin: 999 / 2 rounds down to
    // 499.
    GeneratedSamples samples(3000, job.sample_num_input, [](double) { return std::complex<double>(1.0, 0.0); });
    LineComputer computer;
    const SpectrumLine line = computer.compute(job, samples).value();
    ASSERT_EQ(line.size(), 999u);
    EXPECT_EQ(peak_of(line), 499u);
}

TEST(CarrierViewLine, TheOscillatorIsReusedWithinHalfTheResolution) {
    // Frequencies are compared in steps of half the resolution: 1000.2 and 1000.24 are 2000.4 and
    // 2000.48 steps, both rounding to 2000, while 1000.26 is 2000.52 and rounds to 2001.
    EXPECT_TRUE(oscillator_reusable(1000.2, 1000.24, 1.0));
    EXPECT_FALSE(oscillator_reusable(1000.2, 1000.26, 1.0));
    // Halfway quotients go to the even step: 2000.5 -> 2000, 2001.5 -> 2002.
    EXPECT_TRUE(oscillator_reusable(1000.0, 1000.25, 1.0));
    EXPECT_TRUE(oscillator_reusable(1001.0, 1000.75, 1.0));
    // The starting value matches no real frequency, not even 0 Hz, so a new computer has to build
    // its oscillator for the first line.
    EXPECT_FALSE(oscillator_reusable(LineComputer::kNoOscillatorHz, 0.0, 1.0));

    CarrierViewJob job = job_for(1.0, 400);
    LineComputer computer;
    for (const double hz : {1000.2, 1000.24, 1000.26}) {
        job.frequency_hz = hz;
        GeneratedSamples samples(48000, job.sample_num_input, nullptr);
        computer.compute(job, samples);
    }
    // Built for 1000.2, kept for 1000.24, built again for 1000.26.
    EXPECT_EQ(computer.oscillator_updates(), 2u);
    EXPECT_EQ(computer.oscillator_hz(), 1000.26);
}

TEST(CarrierViewLine, SamplesEndingEarlyFailAndAStopEndsTheLineWithoutResult) {
    const CarrierViewJob job = job_for(1.0, 400);
    LineComputer computer;
    GeneratedSamples short_samples(48000, job.sample_num_input - 10, nullptr);
    // Ten samples too few raise an exception, whereas a requested stop is an expected end and
    // gives an empty result. Callers have to handle the two separately.
    EXPECT_THROW(computer.compute(job, short_samples), std::runtime_error);

    std::stop_source stop;
    // Requested before the call, so the line has to notice it even though all its samples are
    // available.
    stop.request_stop();
    GeneratedSamples samples(48000, job.sample_num_input, nullptr);
    EXPECT_FALSE(computer.compute(job, samples, stop.get_token()).has_value());
}

}  // namespace
}  // namespace brellix::carrierview
