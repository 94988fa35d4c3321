/*
 * Checks how a balance position becomes the weights of two channels, how it is written as a code,
 * and how a phase is inverted. The bound is the position of the slider's ends and comes from a
 * percentage.
 */
#include "player/phasing_weights.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

TEST(PhasingWeights, ChannelWeightsAtTheDefaultBound) {
    // Between the ends, a position b from 0 up gives 1 / (2 + b) and (1 + b) / (2 + b), mirrored
    // below 0: b = 1 gives 1/3 and 2/3. The ends are a jump: at 1.96 channel A still has about a
    // quarter, at 2.0 nothing.
    const double table[][3] = {{-2.0, 1, 0},           {-1.96, 0.7475, 0.2525}, {-1.0, 0.6667, 0.3333},
                               {-0.5, 0.6, 0.4},       {0, 0.5, 0.5},           {0.5, 0.4, 0.6},
                               {1.0, 0.3333, 0.6667}, {1.96, 0.2525, 0.7475},  {2.0, 0, 1}};
    for (const auto& row : table) {
        const ChannelWeights w = channel_weights(row[0], 2.0);
        EXPECT_NEAR(w.a, row[1], 5e-5) << row[0];
        EXPECT_NEAR(w.b, row[2], 5e-5) << row[0];
        EXPECT_DOUBLE_EQ(w.a + w.b, 1.0);
    }
}

TEST(PhasingWeights, OtherBoundsAndCodes) {
    // At 100 % every inner position weighs both channels equally.
    for (double b : {-0.99, -0.3, 0.0, 0.7}) {
        const ChannelWeights w = channel_weights(b, balance_bound(100));
        EXPECT_DOUBLE_EQ(w.a, 0.5);
        EXPECT_DOUBLE_EQ(w.b, 0.5);
    }
    EXPECT_DOUBLE_EQ(balance_bound(150), 1.5);
    EXPECT_DOUBLE_EQ(balance_bound(200), 2.0);
    EXPECT_DOUBLE_EQ(balance_bound(123.456), 1.23);
    // Bound 0: the middle is the lower end, channel A alone and code "A".
    EXPECT_DOUBLE_EQ(channel_weights(0.0, 0.0).a, 1.0);
    EXPECT_EQ(balance_code(0.0, 0.0), "A");
    EXPECT_EQ(balance_code(-2.0, 2.0), "A");
    EXPECT_EQ(balance_code(2.0, 2.0), "B");
    // Inside the range the code is a number with two decimals, not a letter.
    EXPECT_EQ(balance_code(-1.0, 2.0), -1.0);
    EXPECT_EQ(balance_code(0.456, 2.0), 0.46);
}

TEST(PhasingWeights, InvertKeepsThePhaseInRange) {
    // Phases from 0 up lose 180 and negative ones gain 180. Both 180 and -180 become 0, so
    // inverting 180 twice ends at -180.
    const std::pair<int, int> table[] = {{0, -180}, {-180, 0}, {180, 0}, {90, -90}, {30, -150}, {-30, 150}};
    for (const auto& [phase, inverted] : table) EXPECT_EQ(inverted_phase(phase), inverted) << phase;
}

}  // namespace
}  // namespace brellix::player
