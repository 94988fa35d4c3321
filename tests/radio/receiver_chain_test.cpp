// The whole receiver stepped on the test's thread (controller, input, processing,
// carrier analyzer and output stages, capture device) on generated bands: what a
// listener hears across starts, seeks, settings changes and recordings of
// different rates.
#include <gtest/gtest.h>

#include <cmath>

#include "support/sequential_receiver.h"

namespace brellix {
namespace {

using test::SequentialReceiver;
using test::SynthBand;
using test::SynthStation;

SynthBand am_band(std::int64_t rate, double seconds, double offset_hz) {
    SynthBand band;
    band.rate = rate;
    band.frames = static_cast<std::int64_t>(seconds * static_cast<double>(rate));
    band.stations = {{offset_hz, 0.2, 0.5, 0.0, 1000.0}, {offset_hz + 10000.0, 0.4, 0.5, 0.0, 700.0}};
    band.noise_rms = 0.001;
    return band;
}

// An eliminator kept from one playback to the next must fit each playback's
// blocks: 2 MS/s has an IF overlap of 600 samples, 333333 S/s a longer one.
TEST(ReceiverChain, EliminatorKeptAcrossRecordingsOfDifferentRates) {
    SequentialReceiver rx({{"fast", am_band(2000000, 0.5, 50000.0)}, {"odd", am_band(333333, 1.5, 50000.0)}});
    rx.radio().set_eliminator({{10000.0, 1000.0, 1.0}});
    rx.radio().set_bandpass(0.0, 6000.0);  // another setting after it
    rx.play("fast", 0, 50000.0, "AM");
    ASSERT_EQ(rx.run_blocks(6), 6);
    rx.play("odd", 0, 50000.0, "AM", 2);
    ASSERT_EQ(rx.run_blocks(12), 12);
    const auto& entries = rx.processing().eliminator().entries();
    ASSERT_EQ(entries.size(), 1u);
    const auto overlap = static_cast<std::size_t>(rx.input().state().plan.overlap_size_if);
    EXPECT_GT(overlap, 600u);
    EXPECT_EQ(entries[0].phase_in_data_vco->size(), overlap);
    // And back to the first rate.
    rx.play("fast", 0, 50000.0, "AM", 3);
    ASSERT_EQ(rx.run_blocks(4), 4);
    EXPECT_EQ(rx.processing().eliminator().entries()[0].phase_in_data_vco->size(), 600u);
}

}  // namespace
}  // namespace brellix
