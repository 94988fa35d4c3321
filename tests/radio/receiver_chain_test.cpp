// The whole receiver stepped on the test's thread (controller, input, processing,
// carrier analyzer and output stages, capture device) on generated bands: what a
// listener hears across starts, seeks, settings changes and recordings of
// different rates.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "signal/fft.h"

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


// ---- audio quality -------------------------------------------------------------

// Signal to noise and distortion of a tone in played audio: all power between 200
// and 3000 Hz against what is left without the tone's own bins (Hann window).
double sinad_db(std::span<const float> audio, double tone_hz, double rate) {
    const std::size_t n = 16384;
    EXPECT_GE(audio.size(), n);
    std::vector<std::complex<double>> spectrum(n);
    for (std::size_t i = 0; i < n && i < audio.size(); ++i)
        spectrum[i] = audio[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (n - 1)));
    fft_forward_in_place(spectrum.data(), n);
    double total = 0.0, tone = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double f = static_cast<double>(k) * rate / static_cast<double>(n);
        if (f < 200.0 || f > 3000.0) continue;
        const double power = std::norm(spectrum[k]);
        total += power;
        if (std::abs(f - tone_hz) <= 4.0 * rate / static_cast<double>(n)) tone += power;
    }
    return 10.0 * std::log10(total / (total - tone));
}

// A weak AM station (1 kHz at 50 %, 20 dB above the noise in 6 kHz) with a
// neighbour 20 dB stronger 10 kHz above it, far from the recording's centre, and
// strong stations 45 and 90 kHz to either side on the 9 kHz raster, as the
// medium waves are at night. An oscillator whose phase is not exact modulates
// every strong carrier; on a raster such sidebands fall into the weak channel.
SynthBand weak_station_band(std::int64_t rate, double seconds, double offset_hz, double shift_hz) {
    SynthBand band;
    band.rate = rate;
    band.frames = static_cast<std::int64_t>(seconds * static_cast<double>(rate));
    const double carrier = 0.0005;
    band.stations = {{offset_hz, carrier, 0.5, 0.0, 1000.0}, {offset_hz + 10000.0, 10.0 * carrier, 0.5, 0.0, 700.0}};
    for (double strong : {-90000.0, -45000.0, 45000.0, 90000.0})
        band.stations.push_back({offset_hz + strong, 0.15, 0.3, 0.0, 400.0});
    band.noise_rms = carrier * std::sqrt(static_cast<double>(rate) / 6000.0 / 100.0);
    band.shift_hz = shift_hz;
    return band;
}

// The played audio of a station tuned `tuned_offset_hz` from the centre, after
// `skip` seconds.
std::vector<float> play_settled(SynthBand band, double tuned_offset_hz, double skip, int blocks) {
    SequentialReceiver rx({{"band", std::move(band)}});
    rx.radio().set_bandpass(0.0, 6000.0);
    rx.play("band", 0, tuned_offset_hz, "AM");
    rx.run_blocks(blocks);
    const auto left = rx.left();
    return {left.begin() + static_cast<std::ptrdiff_t>(skip * 24000.0), left.end()};
}

// The mixer of the input stage must not add noise of its own: the same band,
// shifted to the centre exactly beforehand (a mixer at 0 Hz changes nothing),
// gives the reference.
TEST(ReceiverChain, MixerKeepsTheSinadOfAWeakStationBesideAStrongOne) {
    set_fft_planning(FftPlanning::estimate);
    struct Case {
        std::int64_t rate;
        double offset_hz;
    };
    for (const Case c : {Case{2000000, 731234.0}, Case{10000000, 3581437.0}}) {
        SCOPED_TRACE(c.rate);
        const double seconds = 1.25;
        const int blocks = 24;
        const auto mixed = play_settled(weak_station_band(c.rate, seconds, c.offset_hz, 0.0), c.offset_hz, 0.45, blocks);
        const auto exact = play_settled(weak_station_band(c.rate, seconds, c.offset_hz, c.offset_hz), 0.0, 0.45, blocks);
        const double reference = sinad_db(exact, 1000.0, 24000.0);
        EXPECT_GT(reference, 10.0);
        EXPECT_NEAR(sinad_db(mixed, 1000.0, 24000.0), reference, 1.5);
    }
}

}  // namespace
}  // namespace brellix
