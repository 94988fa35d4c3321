// The output stage's per-channel chain: levels, fades, ramps, clipping, the
// band-pass warm-up and the spike blanker.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "radio/output_chain.h"
#include "radio/spike_blanker.h"

namespace brellix {
namespace {

std::vector<double> block_with_peak(double peak, std::size_t n = 1200) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = peak * std::sin(0.05 * static_cast<double>(i) + 0.3);
    const auto at = std::max_element(x.begin(), x.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    *at = *at > 0 ? peak : -peak;
    return x;
}

TEST(LevelControl, AttackAtOnceReleaseByAFortieth) {
    LevelControl level;
    level.sound_enabled = true;
    // After a restart the gain is the target at once; the same peak keeps it;
    // a quieter block moves a fortieth of the way.
    double gain = level.agc(block_with_peak(0.4), 0.0, true);
    EXPECT_DOUBLE_EQ(gain, 2.0);
    gain = level.agc(block_with_peak(0.4), gain, false);
    EXPECT_DOUBLE_EQ(gain, 2.0);
    gain = level.agc(block_with_peak(0.2), gain, false);
    EXPECT_DOUBLE_EQ(gain, 2.05);
    EXPECT_DOUBLE_EQ(level.agc(block_with_peak(0.8), gain, false), 1.0);  // louder: attack
    EXPECT_EQ(level.agc(std::vector<double>(1200, 0.0), 2.0, false), 0.0);
    level.sound_enabled = false;
    EXPECT_EQ(level.agc(block_with_peak(0.4), 1.0, true), 0.0);
}

TEST(LevelControl, GainFallsWithALogarithmicGlideOverASixteenth) {
    LevelControl level;
    level.sound_faded_out = false;
    std::vector<double> ones(1200, 0.1);
    level.equalize_volume(ones, FadeCommand::none, false, false, 2.0, 1.0);
    for (std::size_t k = 0; k < 75; ++k)
        ASSERT_NEAR(ones[k], 0.1 * std::pow(2.0, 1.0 - static_cast<double>(k) / 74.0), 1e-12) << k;
    EXPECT_NEAR(ones[37], 0.1 * std::sqrt(2.0), 1e-12);
    for (std::size_t k = 75; k < 1200; ++k) ASSERT_DOUBLE_EQ(ones[k], 0.1) << k;

    // A gain that falls to 0 stays finite and never exceeds input × pre.
    std::vector<double> to_zero(1200, 0.1);
    level.equalize_volume(to_zero, FadeCommand::none, false, false, 2.0, 0.0);
    for (double v : to_zero) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::abs(v), 0.2 + 1e-15);
    }
    EXPECT_EQ(to_zero[100], 0.0);
}

TEST(LevelControl, FadeTable) {
    // Each row: fade state before, fader, restart, stop, pre, post → first and last
    // factor, state after.
    struct Row {
        bool faded_out;
        FadeCommand fader;
        bool restart;
        bool stop;
        double pre, post;
        double first, last;
        bool faded_out_after;
    };
    const Row rows[] = {
        {false, FadeCommand::fade_out, false, false, 2.0, 3.0, 2.0, 0.0, true},   // fade out from pre
        {false, FadeCommand::none, false, true, 2.0, 3.0, 2.0, 0.0, true},        // stop request fades out too
        {true, FadeCommand::none, false, true, 2.0, 3.0, 0.0, 0.0, true},         // already out: silence
        {true, FadeCommand::fade_in, false, false, 2.0, 3.0, 0.0, 3.0, false},    // fade in to post
        {true, FadeCommand::none, true, false, 0.0, 3.0, 0.0, 3.0, false},        // restart fades in
        {true, FadeCommand::none, false, false, 2.0, 3.0, 0.0, 0.0, true},        // silence
        {false, FadeCommand::none, false, false, 2.0, 3.0, 2.0, 3.0, false},      // rises: linear ramp
        {false, FadeCommand::fade_in, false, false, 2.0, 2.0, 2.0, 2.0, false},   // "i" while playing: steady
    };
    for (const Row& row : rows) {
        LevelControl level;
        level.sound_faded_out = row.faded_out;
        std::vector<double> x(1200, 0.01);
        level.equalize_volume(x, row.fader, row.restart, row.stop, row.pre, row.post);
        EXPECT_NEAR(x.front(), 0.01 * row.first, 1e-15) << static_cast<char>(row.fader) << row.restart << row.stop;
        EXPECT_NEAR(x.back(), 0.01 * row.last, 1e-15) << static_cast<char>(row.fader) << row.restart << row.stop;
        EXPECT_EQ(level.sound_faded_out, row.faded_out_after);
    }
    // Clipping at ±0.99.
    LevelControl level;
    level.sound_faded_out = false;
    std::vector<double> loud{0.5, -0.7, 0.2};
    level.equalize_volume(loud, FadeCommand::none, false, false, 3.0, 3.0);
    EXPECT_EQ(loud, (std::vector<double>{0.99, -0.99, 0.6000000000000001}));
}

TEST(AudioBandpass, WarmsUpAtAStartAndCarriesItsStateOtherwise) {
    const auto sos = butterworth_bandpass_sos(4, 100.0, 3000.0, 24000.0);
    AudioBandpass filter;
    EXPECT_FALSE(filter.has_filter());
    filter.set_filter(sos, sos_step_state(sos));
    EXPECT_TRUE(filter.has_filter());
    std::vector<double> block(1200);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::sin(2.0 * M_PI * 1000.0 * i / 24000.0);
    auto first = block;
    filter.reset();
    filter.process(first, first);
    // Warm-up: 3·n values from x[0] to x[n−1], then the block reversed, from the
    // filter's starting state; then the block itself.
    std::vector<double> warm(3 * block.size());
    for (std::size_t i = 0; i < warm.size(); ++i)
        warm[i] = block.front() + (block.back() - block.front()) * static_cast<double>(i) / (warm.size() - 1.0);
    warm.insert(warm.end(), block.rbegin(), block.rend());
    auto warm_state = sos_step_state(sos);
    sos_filter(sos, warm, warm_state);
    auto by_hand = block;
    sos_filter(sos, by_hand, warm_state);
    for (std::size_t i = 0; i < block.size(); i += 50) EXPECT_NEAR(first[i], by_hand[i], 1e-12) << i;

    // Without a start the state carries on: equal to filtering the two blocks in one run.
    auto second = block;
    const SosState carried = filter.state();
    filter.process(second, second);
    auto expected = block;
    auto state = carried;
    sos_filter(sos, expected, state);
    EXPECT_EQ(second, expected);
}

// A new filter while playing: the block begins exactly as the old filter goes on
// and ends as the new one, run in over the previous block, would give it.
TEST(AudioBandpass, NewFilterWhilePlayingFadesAcrossOneBlock) {
    const auto old_sos = butterworth_bandpass_sos(4, 100.0, 3000.0, 24000.0);
    const auto new_sos = butterworth_bandpass_sos(4, 300.0, 2000.0, 24000.0);
    std::vector<double> signal(4 * 1200);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 1.0 + 0.3 * std::sin(2.0 * M_PI * 700.0 * i / 24000.0);  // DC of a detector
    const auto block = [&](std::size_t b) { return std::vector<double>(signal.begin() + b * 1200, signal.begin() + (b + 1) * 1200); };
    AudioBandpass filter;
    filter.set_filter(old_sos, sos_step_state(old_sos));
    filter.reset();
    std::vector<double> out;
    for (std::size_t b = 0; b < 2; ++b) {
        auto x = block(b);
        filter.process(x, x);
        out.insert(out.end(), x.begin(), x.end());
    }
    const SosState old_state = filter.state();
    filter.set_filter(new_sos, sos_step_state(new_sos));
    auto changed = block(2);
    filter.process(changed, changed);
    auto old_way = block(2);
    auto s = old_state;
    sos_filter(old_sos, old_way, s);
    EXPECT_NEAR(changed.front(), old_way.front(), 1e-12);
    // The largest step at the seams stays that of the signal itself.
    double inside = 0.0;
    for (std::size_t i = 1; i < out.size(); ++i) inside = std::max(inside, std::abs(out[i] - out[i - 1]));
    EXPECT_LT(std::abs(changed.front() - out.back()), 1.5 * inside);
    auto next = block(3);
    filter.process(next, next);
    EXPECT_LT(std::abs(next.front() - changed.back()), 1.5 * inside);
}

std::vector<double> spike_fixture() {
    // Quiet alternating signal, a positive excursion 100 … 110 with its peak at 105.
    std::vector<double> x(1200);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i % 2 == 0 ? 0.01 : -0.01);
    for (std::size_t i = 100; i <= 110; ++i) x[i] = 0.2;
    x[105] = 1.0;
    x[99] = x[111] = -0.01;
    return x;
}

TEST(SpikeBlanker, SilencesBetweenSignChangesWithFadeOutAndFadeBack) {
    SpikeBlanker blanker;
    blanker.set_strength(0.5);
    EXPECT_EQ(blanker.height_factor(), 6.0);
    const auto original = spike_fixture();
    auto x = original;
    EXPECT_EQ(blanker.process(x, x), 1u);
    for (std::size_t i = 99; i <= 111; ++i) EXPECT_EQ(x[i], 0.0) << i;
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_NEAR(x[87 + k], original[87 + k] * (1.0 - k / 11.0), 1e-15) << 87 + k;
    for (std::size_t k = 1; k < 360; ++k)
        EXPECT_NEAR(x[111 + k], original[111 + k] * k / 359.0, 1e-15) << 111 + k;
    EXPECT_EQ(x[471], original[471]);
    EXPECT_EQ(x[86], original[86]);
    EXPECT_EQ(blanker.carried(), 0u);

    blanker.set_strength(1.0);
    EXPECT_EQ(blanker.height_factor(), 2.0);
    blanker.set_strength(0.0);
    EXPECT_FALSE(blanker.enabled());
}

TEST(SpikeBlanker, CarriesTheFadeBackIntoTheNextBlock) {
    // A stretch ending at 1195: five samples 0 … 5/360, 355 carried.
    SpikeBlanker second;
    second.set_strength(0.5);
    std::vector<double> z(1200);
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = (i % 2 == 0 ? 0.01 : -0.01);
    for (std::size_t i = 1185; i <= 1194; ++i) z[i] = 0.3;
    z[1190] = 1.0;
    z[1184] = -0.01;
    z[1195] = -0.01;
    const auto before = z;
    EXPECT_EQ(second.process(z, z), 1u);
    for (std::size_t i = 1184; i <= 1195; ++i) EXPECT_EQ(z[i], 0.0) << i;
    for (std::size_t k = 1; k < 5; ++k) EXPECT_NEAR(z[1195 + k], before[1195 + k] * (5.0 / 360.0) * k / 4.0, 1e-15);
    EXPECT_EQ(second.carried(), 355u);
    std::vector<double> next(1200, 0.01);
    EXPECT_EQ(second.process(next, next), 0u);
    EXPECT_NEAR(next[0], 0.01 * 5.0 / 360.0, 1e-15);
    EXPECT_NEAR(next[354], 0.01, 1e-15);
    EXPECT_EQ(second.carried(), 0u);
}

// Volume and balance glide across the block after a change, per column, and a
// one-channel block plays on both columns; a playback's first block (which fades
// in from silence) takes a change at once.
TEST(VolumeBalance, AChangeGlidesAcrossTheNextBlockAndAStartTakesItAtOnce) {
    VolumeBalance volume;
    const std::vector<double> ones(5, 1.0);
    std::vector<float> frames(10);
    const auto column = [&](std::size_t c) {
        std::vector<float> values;
        for (std::size_t i = c; i < frames.size(); i += 2) values.push_back(frames[i]);
        return values;
    };
    volume.set_volume(0.5);
    volume.to_frames(ones, std::nullopt, true, frames);
    EXPECT_EQ(column(0), std::vector<float>(5, 0.5f));
    EXPECT_EQ(column(1), std::vector<float>(5, 0.5f));
    volume.set_balance(1.0, 0.0);
    volume.to_frames(ones, std::nullopt, false, frames);
    EXPECT_EQ(column(0), std::vector<float>(5, 0.5f));
    EXPECT_EQ(column(1), (std::vector<float>{0.5f, 0.375f, 0.25f, 0.125f, 0.0f}));
    volume.set_volume(1.0);
    const std::vector<double> right(5, -1.0);
    volume.to_frames(ones, std::span<const double>(right), false, frames);
    EXPECT_EQ(column(0), (std::vector<float>{0.5f, 0.625f, 0.75f, 0.875f, 1.0f}));
    EXPECT_EQ(column(1), std::vector<float>(5, -0.0f));
    volume.to_frames(ones, std::span<const double>(right), false, frames);
    EXPECT_EQ(column(0), std::vector<float>(5, 1.0f));
}

TEST(SpikeBlanker, TwoPeaksInOneExcursionAndFlatBlocks) {
    SpikeBlanker blanker;
    blanker.set_strength(1.0);
    std::vector<double> x(1200);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i % 2 == 0 ? 0.01 : -0.01);
    for (std::size_t i = 500; i <= 520; ++i) x[i] = 0.3;
    x[505] = 1.0;
    x[515] = 0.9;
    x[499] = x[521] = -0.01;
    EXPECT_EQ(blanker.process(x, x), 2u);  // both counted
    for (std::size_t i = 499; i <= 521; ++i) EXPECT_EQ(x[i], 0.0) << i;
    EXPECT_EQ(blanker.carried(), 0u);

    std::vector<double> flat(1200, 0.0);
    EXPECT_EQ(blanker.process(flat, flat), 0u);
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](double v) { return v == 0.0; }));
}

}  // namespace
}  // namespace brellix
