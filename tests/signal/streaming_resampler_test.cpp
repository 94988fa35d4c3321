/*
 * Checks the streaming resampler against a slow sum written straight from the definition, which
 * shares only the default filter with it. The stream is announced with start, handed over in
 * pieces with push, and must be complete once the announced number of samples has arrived, with no
 * closing call. Other tests bound the memory held for a long stream, push more than was announced,
 * and take the output away while the stream is still running.
 */
#include "signal/streaming_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "signal/polyphase_resampler.h"

namespace brellix {
namespace {

using Samples = std::vector<std::complex<double>>;

// y[k] = Σ x[n]·h[k·down − n·up + (L − 1)/2], straight from the definition.
Samples resample_by_definition(const Samples& x, std::int64_t up, std::int64_t down) {
    const std::vector<double> h = PolyphaseResampler::default_filter(up, down);
    const auto half = static_cast<std::int64_t>((h.size() - 1) / 2);
    const auto n_in = static_cast<std::int64_t>(x.size());
    // Rounds up, so a last partial step still gives a value: 500 samples at 1/7 give (500 + 6) / 7
    // = 72.
    const std::int64_t n_out = (n_in * up + down - 1) / down;
    Samples y(static_cast<std::size_t>(n_out));
    for (std::int64_t k = 0; k < n_out; ++k)
        for (std::int64_t n = 0; n < n_in; ++n) {
            // The middle tap falls on the input sample at the output's own time, so the filter
            // adds no delay. With 1/2 and three taps, half is 1 and y[1] uses x[1], x[2] and x[3]
            // with taps 2, 1 and 0. Samples before and after the stream count as zero.
            const std::int64_t index = k * down - n * up + half;
            if (index >= 0 && index < static_cast<std::int64_t>(h.size()))
                y[static_cast<std::size_t>(k)] += x[static_cast<std::size_t>(n)] * h[static_cast<std::size_t>(index)];
        }
    return y;
}

Samples random_samples(std::size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal;
    Samples x(n);
    // The braces fix the order of the two draws, real part first; as function arguments their
    // order would be open.
    for (auto& v : x) v = {normal(generator), normal(generator)};
    return x;
}

TEST(StreamingResampler, EqualsTheDefinitionWhateverThePiecesTheStreamArrivesIn) {
    struct Case {
        std::int64_t up, down;
        std::size_t input, piece;
    };
    // Decimation with a filter longer than the input, odd ratios, up-sampling, and
    // pieces of one sample, of odd sizes and of the whole stream.
    const Case cases[] = {{1, 50, 3000, 1}, {1, 50, 3000, 777}, {1, 7, 500, 3000}, {3, 125, 2000, 64},
                          {18, 25, 400, 33},  {2, 1, 100, 7},     {1, 400, 300, 50}, {5, 5, 40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.up << "/" << c.down << " input " << c.input << " piece " << c.piece);
        // The seed depends on the ratio alone, so the two 1/50 cases resample the same 3000
        // samples, once singly and once in pieces of 777.
        const Samples x = random_samples(c.input, static_cast<unsigned>(c.up * 1000 + c.down));
        const Samples expected = resample_by_definition(x, c.up, c.down);
        StreamingResampler resampler(c.up, c.down);
        resampler.start(x.size());
        // The last piece may be short: 400 samples in pieces of 33 end with one of 4.
        for (std::size_t at = 0; at < x.size(); at += c.piece)
            resampler.push(std::span(x).subspan(at, std::min(c.piece, x.size() - at)));
        ASSERT_TRUE(resampler.complete());
        const auto y = resampler.output();
        ASSERT_EQ(y.size(), expected.size());
        for (std::size_t k = 0; k < y.size(); ++k) {
            EXPECT_NEAR(y[k].real(), expected[k].real(), 1e-9) << k;
            EXPECT_NEAR(y[k].imag(), expected[k].imag(), 1e-9) << k;
        }
    }
}

TEST(StreamingResampler, HoldsAboutOneFilterLengthOfALongStream) {
    StreamingResampler resampler(1, 100);  // 2001 taps
    const std::size_t length = 400000;
    resampler.start(length);
    const Samples piece = random_samples(4096, 7);
    for (std::size_t at = 0; at < length; at += piece.size())
        resampler.push(std::span(piece).first(std::min(piece.size(), length - at)));
    EXPECT_TRUE(resampler.complete());
    EXPECT_EQ(resampler.output().size(), 4000u);
    // The bound is 24388 samples for a stream of 400000, so a resampler that kept its whole input
    // would fail here.
    EXPECT_LT(resampler.history_capacity(), 4u * (2001 + 4096));
}

TEST(StreamingResampler, SamplesBeyondTheAnnouncedLengthAreIgnored) {
    StreamingResampler resampler(1, 2);
    resampler.start(4);
    const Samples x = {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {100, 0}, {100, 0}};
    resampler.push(x);
    ASSERT_TRUE(resampler.complete());
    // The expected values come from the first four samples alone. The values of 100 are large
    // enough to show if one of them reached the filter.
    const Samples expected = resample_by_definition(Samples(x.begin(), x.begin() + 4), 1, 2);
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(resampler.output()[k].real(), expected[k].real(), 1e-12);
}

}  // namespace
}  // namespace brellix

namespace brellix {
namespace {

TEST(StreamingResampler, AFilterOfItsOwnAndOutputPassedOnAsItComes) {
    const std::vector<double> h = {0.25, 0.5, 0.25};
    StreamingResampler resampler(1, 2, h);
    resampler.start(6);
    const std::vector<std::complex<double>> x = {{4, 0}, {8, 0}, {4, 0}, {0, 0}, {4, 0}, {8, 0}};
    std::vector<std::complex<double>> taken;
    resampler.push(std::span(x).first(3));
    // The first output needs only x[0] and x[1], while the second also needs x[3] from the next
    // push. Whichever call delivers a value, taken must end up with all three in order.
    resampler.take_output(taken);
    EXPECT_TRUE(resampler.output().empty());
    resampler.push(std::span(x).subspan(3));
    resampler.take_output(taken);
    ASSERT_TRUE(resampler.complete());
    // y[k] = Σ x[n]·h[2k − n + 1]: 0.5·4 + 0.25·8, then 0.25·8 + 0.5·4 + 0.25·0, then 0.25·0 + 0.5·4 + 0.25·8.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_DOUBLE_EQ(taken[0].real(), 4.0);
    EXPECT_DOUBLE_EQ(taken[1].real(), 4.0);
    EXPECT_DOUBLE_EQ(taken[2].real(), 4.0);
    // An even number of taps has no middle one to line up with the output's time.
    EXPECT_THROW(StreamingResampler(1, 2, std::vector<double>{0.5, 0.5}), std::invalid_argument);
}

}  // namespace
}  // namespace brellix
