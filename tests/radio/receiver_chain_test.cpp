// The whole receiver stepped on the test's thread (controller, input, processing,
// carrier analyzer and output stages, capture device) on generated bands: what a
// listener hears across starts, seeks, settings changes and recordings of
// different rates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "recording/band_recording.h"
#include "recording/sdr_wav_header.h"
#include "signal/fft.h"
#include "support/audio_measure.h"
#include "support/temp_dir.h"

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

// ---- starts, seeks and settings changes ------------------------------------------

constexpr std::int64_t kRate = 2000000;
constexpr double kTuned = 150000.0;

// A clean station at the tuned frequency: AM 1 kHz at 50 %, or FM 1 kHz at 50 kHz
// deviation; a stronger AM neighbour 10 kHz above, and a little noise.
SynthBand listening_band(bool fm) {
    SynthBand band;
    band.rate = kRate;
    band.frames = 5 * kRate;
    if (fm) band.stations = {{kTuned, 0.2, 0.0, 50000.0, 1000.0}};
    else band.stations = {{kTuned, 0.1, 0.5, 0.0, 1000.0}, {kTuned + 10000.0, 0.2, 0.5, 0.0, 700.0}};
    band.noise_rms = 0.0005;
    return band;
}

struct Listening {
    std::string demodulator;
    bool eliminator = false;
};

std::string name_of(const Listening& l) { return l.demodulator + (l.eliminator ? " with eliminator" : ""); }

void tune(SequentialReceiver& rx, const Listening& l) {
    if (l.demodulator == "FM") rx.radio().set_bandpass(0.0, 180000.0);
    else rx.radio().set_bandpass(0.0, 6000.0);
    if (l.eliminator) rx.radio().set_eliminator({{10000.0, 1500.0, 0.5}});
}

double rms(std::span<const float> x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, x.size())));
}

double largest_step(std::span<const float> x) {
    double step = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i) step = std::max(step, std::abs(static_cast<double>(x[i]) - x[i - 1]));
    return step;
}

// Level of the two blocks that begin at `first` (the first faded in from 0 by
// design: its linear ramp is divided out) against the level of `settled`, in dB.
std::pair<double, double> opening_levels_db(std::span<const float> audio, std::size_t first, std::size_t block,
                                            std::span<const float> settled) {
    const double reference = rms(settled);
    double ramp = 0.0;
    for (std::size_t i = 0; i < block; ++i) ramp += std::pow(static_cast<double>(i) / static_cast<double>(block - 1), 2);
    ramp = std::sqrt(ramp / static_cast<double>(block));
    const double faded = rms(audio.subspan(first, block)) / ramp;
    const double next = rms(audio.subspan(first + block, block));
    return {20 * std::log10(faded / reference), 20 * std::log10(next / reference)};
}

// Index of the first played block of a playback.
std::size_t first_block_of(const SequentialReceiver& rx, int request_id) {
    std::size_t index = 0;
    for (const auto& m : rx.info)
        if (auto* r = std::get_if<RadioInfo>(&m)) {
            if (r->request_id == request_id) return index;
            ++index;
        }
    ADD_FAILURE() << "no block of playback " << request_id;
    return index;
}

const Listening kListenings[] = {{"AM"}, {"SAM"}, {"FM"}, {"AM", true}};

// A start in the middle of a recording plays at once at the level it keeps.
TEST(ReceiverChain, FirstHundredMillisecondsAfterAStartAtTheSettledLevel) {
    for (const Listening& l : kListenings) {
        SCOPED_TRACE(name_of(l));
        SequentialReceiver rx({{"band", listening_band(l.demodulator == "FM")}});
        tune(rx, l);
        rx.play("band", kRate, kTuned, l.demodulator);
        ASSERT_EQ(rx.run_blocks(60), 60);
        const auto audio = rx.left();
        const std::size_t block = audio.size() / 60;
        const auto [first, second] =
            opening_levels_db(audio, 0, block, std::span<const float>(audio).subspan(40 * block, 20 * block));
        EXPECT_NEAR(first, 0.0, 0.5);
        EXPECT_NEAR(second, 0.0, 0.5);
    }
}

// A start at a recording's first frame (a date at its start, before the data set
// or in a gap) has no recording before it for the first block's
// history. It plays at once at the level it keeps, as a start in the middle
// does, and does not swell: every block of the first second within 0.5 dB of the
// settled level. (Under noise the start block's level comes from fewer samples
// than a whole block's, whose largest noise peak is lower: its fade-in may end a
// little above; the next block's peak sets the gain at once.)
TEST(ReceiverChain, AStartAtARecordingsFirstFramesPlaysAtTheSettledLevelAtOnce) {
    struct Case {
        std::string demodulator;
        double cnr_db;  // of the carrier in 6 kHz; 0: clean
        std::int64_t start;
    };
    std::vector<Case> cases;
    for (const std::string d : {"AM", "SAM", "FM"})
        for (const std::int64_t start : {std::int64_t{0}, kRate / 100, kRate}) cases.push_back({d, 0.0, start});
    for (const std::int64_t start : {std::int64_t{0}, kRate / 100}) cases.push_back({"AM", 20.0, start});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demodulator + (c.cnr_db > 0 ? " CNR " + std::to_string(static_cast<int>(c.cnr_db)) + " dB" : "") +
                     " from frame " + std::to_string(c.start));
        const bool fm = c.demodulator == "FM";
        SynthBand band = listening_band(fm);
        if (c.cnr_db > 0)
            band.noise_rms = 0.1 * std::sqrt(static_cast<double>(kRate) / 6000.0 / std::pow(10.0, c.cnr_db / 10.0));
        SequentialReceiver rx({{"band", band}});
        tune(rx, {c.demodulator});
        rx.play("band", c.start, kTuned, c.demodulator);
        ASSERT_EQ(rx.run_blocks(60), 60);
        const auto audio = rx.left();
        const std::span<const float> all(audio);
        const std::size_t block = audio.size() / 60;
        const auto settled = all.subspan(40 * block, 20 * block);
        const auto [first, second] = opening_levels_db(audio, 0, block, settled);
        EXPECT_NEAR(first, 0.0, c.cnr_db > 0 ? 1.5 : 0.5);
        EXPECT_NEAR(second, 0.0, 0.5);
        double farthest = 0.0;
        for (std::size_t b = 2; b < 20; ++b)
            farthest = std::max(farthest, std::abs(20 * std::log10(rms(all.subspan(b * block, block)) / rms(settled))));
        EXPECT_LE(farthest, 0.5) << "dB from the settled level, blocks 2 to 19";
    }
}

// Every start plays from the end of its fade-in within 0.5 dB of the level it
// settles at seconds later: clicked anywhere in a recording or at its first
// frames, in every demodulator, with or without a neighbour eliminator, with the
// high-pass at its lowest, and a second start while the first plays. (The output
// band-pass rings for some milliseconds after its warm-up; a first gain taken
// from that ring started the playback up to 2 dB low, and the slow release took
// seconds to make up for it.) A steady tone in a 192 kHz band, as the demo's.
TEST(ReceiverChain, EveryStartPlaysAtItsSettledLevelFromTheEndOfItsFadeIn) {
    constexpr std::int64_t rate = 192000;
    constexpr double tuned = 50000.0;
    struct Case {
        std::string demodulator;
        std::int64_t start;
        std::optional<double> neighbour_off_hz = {};  // an eliminator for a neighbour 9 kHz above, so far off
        double highpass_hz = 100.0;
        std::optional<std::int64_t> second_start = {};  // after 20 blocks of the first
    };
    // Mid-recording starts where the tone's phase at the first sample gave the
    // largest ring.
    constexpr std::int64_t mid = 3 * rate / 2 + 48;
    const Case cases[] = {
        {"AM", 0},         {"AM", rate / 100}, {"AM", mid},
        {"SAM", 0},        {"SAM", mid},
        {"USB", 0},        {"USB", rate / 100}, {"USB", mid},
        {"LSB", mid},
        {"FM", 0},         {"FM", mid},
        {"AM", 0, 6.0},    {"AM", mid, 6.0},   {"AM", rate + 12345, 15.0},
        {"AM", mid, {}, 20.0},
        {"AM", rate / 2, {}, 100.0, 5 * rate / 2 + 48}, {"USB", rate / 2, {}, 100.0, 5 * rate / 2},
    };
    constexpr std::size_t blocks = 100, settled_from = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demodulator + " from frame " + std::to_string(c.start) +
                     (c.neighbour_off_hz ? ", eliminator, neighbour " + std::to_string(int(*c.neighbour_off_hz)) + " Hz off" : "") +
                     ", high-pass " + std::to_string(int(c.highpass_hz)) + " Hz" +
                     (c.second_start ? ", started again at frame " + std::to_string(*c.second_start) : ""));
        SynthBand band;
        band.rate = rate;
        band.frames = 8 * rate;
        band.noise_rms = 0.0005;
        double tone_hz = 1000.0;
        if (c.demodulator == "USB" || c.demodulator == "LSB") {
            tone_hz = 1200.0;
            band.stations = {{tuned + (c.demodulator == "USB" ? tone_hz : -tone_hz), 0.05, 0.0, 0.0, 1000.0}};
        } else if (c.demodulator == "FM") {
            band.stations = {{tuned, 0.2, 0.0, 50000.0, tone_hz}};
        } else if (c.neighbour_off_hz) {
            band.stations = {{tuned, 0.05, 0.5, 0.0, tone_hz}, {tuned + 9000.0 + *c.neighbour_off_hz, 0.5, 0.5, 0.0, 700.0}};
        } else {
            band.stations = {{tuned, 0.1, 0.5, 0.0, tone_hz}};
        }
        SequentialReceiver rx({{"band", band}});
        if (c.demodulator == "FM") rx.radio().set_bandpass(0.0, 180000.0);
        else if (c.demodulator == "USB") rx.radio().set_bandpass(1500.0, 2600.0);
        else if (c.demodulator == "LSB") rx.radio().set_bandpass(-1500.0, 2600.0);
        else rx.radio().set_bandpass(0.0, 6000.0);
        rx.radio().set_output_highpass(c.highpass_hz);
        if (c.neighbour_off_hz) rx.radio().set_eliminator({{9000.0, 1500.0, 0.5}});
        rx.play("band", c.start, tuned, c.demodulator);
        std::size_t first = 0;
        if (c.second_start) {
            ASSERT_EQ(rx.run_blocks(20), 20);
            rx.play("band", *c.second_start, tuned, c.demodulator, 2);
            // The first playback's blocks still under way play before the second's.
            ASSERT_EQ(rx.run_blocks(static_cast<int>(blocks) + 5), static_cast<int>(blocks) + 5);
            first = first_block_of(rx, 2);
        } else {
            ASSERT_EQ(rx.run_blocks(static_cast<int>(blocks)), static_cast<int>(blocks));
        }
        const auto audio = rx.left();
        const std::span<const float> all(audio);
        const std::size_t block = c.demodulator == "FM" ? 2400 : 1200;
        const double audio_rate = c.demodulator == "FM" ? 48000.0 : 24000.0;
        ASSERT_GE(all.size(), (first + blocks) * block);
        const auto tone_in = [&](std::size_t b, std::size_t count) {
            return test::tone_amplitude(all.subspan((first + b) * block, count * block), tone_hz, audio_rate);
        };
        const double settled = tone_in(settled_from, blocks - settled_from - 3);
        ASSERT_GT(settled, 0.1);
        double farthest = 0.0;
        std::size_t at = 0;
        for (std::size_t b = 1; b < settled_from; ++b) {
            const double db = std::abs(20 * std::log10(tone_in(b, 1) / settled));
            if (db > farthest) {
                farthest = db;
                at = b;
            }
        }
        EXPECT_LE(farthest, 0.5) << "dB from the settled level, at block " << at << " of the playback";
    }
}

// The amplitude of a tone in played block `index` (1200 samples at 24 kHz). The
// first block of a playback fades in from 0 by design: there the ramp is divided
// out and only its last 20 ms are taken (a whole number of periods of 700 Hz,
// 1 kHz and 9 kHz, as the whole block is).
double tone_in_block(std::span<const float> audio, std::size_t index, double tone_hz, bool faded_in) {
    constexpr std::size_t block = 1200, tail = 480;
    std::vector<float> x(audio.begin() + static_cast<std::ptrdiff_t>(index * block),
                         audio.begin() + static_cast<std::ptrdiff_t>((index + 1) * block));
    if (faded_in) {
        for (std::size_t i = block - tail; i < block; ++i)
            x[i] = static_cast<float>(x[i] * static_cast<double>(block - 1) / static_cast<double>(i));
        x.erase(x.begin(), x.end() - static_cast<std::ptrdiff_t>(tail));
    }
    return test::tone_amplitude(x, tone_hz, 24000.0);
}

// A neighbour eliminator locks on the start block before that block plays, on
// its first start as after a seek to a place where the neighbour has another
// phase: AM in a 20 kHz band, the wanted station 1 kHz at 50 %, a neighbour
// 9 kHz above it 20 dB stronger (700 Hz at 50 %; exactly on its channel or some
// hertz off it), the eliminator at 9 kHz. From the first block on the wanted tone
// plays within 0.5 dB of its settled level, and the neighbour's tone and the 9 kHz
// whistle of the two carriers stay 30 dB below it.
TEST(ReceiverChain, TheNeighbourEliminatorLocksBeforeTheFirstBlockPlays) {
    struct Case {
        std::int64_t start;
        double neighbour_off_hz;
    };
    for (const Case c : {Case{0, 0.0}, Case{kRate / 100, 0.0}, Case{kRate + 12345, 0.0}, Case{3 * kRate, 0.0},
                         Case{0, 6.0}, Case{kRate + 12345, 15.0}}) {
        SCOPED_TRACE("from frame " + std::to_string(c.start) + ", neighbour " +
                     std::to_string(static_cast<int>(c.neighbour_off_hz)) + " Hz off");
        SynthBand band;
        band.rate = kRate;
        band.frames = 6 * kRate;
        band.stations = {{kTuned, 0.05, 0.5, 0.0, 1000.0}, {kTuned + 9000.0 + c.neighbour_off_hz, 0.5, 0.5, 0.0, 700.0}};
        band.noise_rms = 0.0005;
        SequentialReceiver rx({{"band", band}});
        rx.radio().set_bandpass(0.0, 20000.0);
        rx.radio().set_eliminator({{9000.0, 1500.0, 0.5}});
        rx.play("band", c.start, kTuned, "AM");
        ASSERT_EQ(rx.run_blocks(50), 50);
        // A seek 1.2345 s on: the neighbour's phase there is not the old one's continuation.
        rx.play("band", c.start + kRate + 2469, kTuned, "AM", 2);
        ASSERT_GE(rx.run_blocks(10), 9);
        const auto audio = rx.left();
        const std::span<const float> all(audio);
        double settled = 0.0;
        for (std::size_t b = 30; b < 50; ++b) settled += tone_in_block(all, b, 1000.0, false) / 20.0;
        const auto db = [&](double amplitude) { return 20 * std::log10(amplitude / settled); };
        for (const std::size_t first : {std::size_t{0}, first_block_of(rx, 2)}) {
            for (std::size_t b = first; b < first + 3; ++b) {
                SCOPED_TRACE("block " + std::to_string(b) + " of a playback starting at block " + std::to_string(first));
                EXPECT_NEAR(db(tone_in_block(all, b, 1000.0, b == first)), 0.0, 0.5);
                EXPECT_LT(db(tone_in_block(all, b, 700.0, b == first)), -30.0);
                EXPECT_LT(db(tone_in_block(all, b, 9000.0, b == first)), -30.0);
            }
        }
    }
}

// A seek fades the old place out and the new one in, once, without a step.
TEST(ReceiverChain, SeekFadesOnceWithoutAStepAndPlaysAtTheSettledLevel) {
    for (const Listening& l : kListenings) {
        SCOPED_TRACE(name_of(l));
        SequentialReceiver rx({{"band", listening_band(l.demodulator == "FM")}});
        tune(rx, l);
        rx.play("band", kRate / 2, kTuned, l.demodulator);
        ASSERT_EQ(rx.run_blocks(30), 30);
        rx.play("band", 2 * kRate, kTuned, l.demodulator, 2);
        ASSERT_GE(rx.run_blocks(60), 59);
        const auto audio = rx.left();
        const std::size_t samples = l.demodulator == "FM" ? 2400 : 1200;
        const std::size_t restart = first_block_of(rx, 2);
        const std::span<const float> all(audio);
        const auto settled = all.subspan((restart + 35) * samples, 20 * samples);
        const auto [first, second] = opening_levels_db(audio, restart * samples, samples, settled);
        EXPECT_NEAR(first, 0.0, 0.5);
        EXPECT_NEAR(second, 0.0, 0.5);
        const auto around = all.subspan((restart - 4) * samples, 8 * samples);
        EXPECT_LE(largest_step(around), largest_step(settled)) << "restart block " << restart;
        // Exactly one block faded out before the new place: no silence, no second fade.
        EXPECT_GT(rms(all.subspan((restart - 1) * samples, samples)), 0.2 * rms(settled));
        EXPECT_GT(rms(all.subspan((restart - 2) * samples, samples)), 0.8 * rms(settled));
    }
}

// Changing the bandwidth or the high-pass while playing makes no click.
TEST(ReceiverChain, BandwidthAndHighPassChangesMakeNoClick) {
    struct Change {
        std::string demodulator;
        double bandpass_centre;  // a 6000 Hz band for AM, 2600 Hz for USB
        std::function<void(quarvelRadio&)> apply;
    };
    const Change changes[] = {
        {"AM", 0.0, [](quarvelRadio& r) { r.set_bandpass(0.0, 4000.0); }},
        {"AM", 0.0, [](quarvelRadio& r) { r.set_output_highpass(300.0); }},
        {"USB", 1500.0, [](quarvelRadio& r) { r.set_bandpass(1500.0, 2000.0); }},
        {"USB", 1500.0, [](quarvelRadio& r) { r.set_output_highpass(250.0); }},
        {"AM", 0.0, [](quarvelRadio& r) { r.set_eliminator({{10000.0, 1500.0, 0.5}}); }},
        {"AM", 0.0, [](quarvelRadio& r) { r.set_bandstop({{2500.0, 300.0}}); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.demodulator);
        SynthBand band = listening_band(false);
        // Sideband: a single tone 1200 Hz above the tuned frequency.
        if (c.demodulator == "USB") band.stations = {{kTuned + 1200.0, 0.05, 0.0, 0.0, 1000.0}};
        SequentialReceiver rx({{"band", band}});
        rx.radio().set_bandpass(c.bandpass_centre, c.demodulator == "USB" ? 2600.0 : 6000.0);
        rx.play("band", kRate / 2, kTuned, c.demodulator);
        ASSERT_EQ(rx.run_blocks(40), 40);
        const std::size_t before = rx.left().size();
        c.apply(rx.radio());
        ASSERT_EQ(rx.run_blocks(40), 40);
        const auto audio = rx.left();
        const std::span<const float> all(audio);
        const double settled = largest_step(all.subspan(before - 24000, 24000));
        const double after = largest_step(all.subspan(before + 24000, 12000));
        const double change = largest_step(all.subspan(before - 1200, 6 * 1200));
        EXPECT_LE(change, 1.5 * std::max(settled, after));
    }
}

// Dragging the volume slider sends a new volume every block or two. Each change
// glides across the block it reaches, so no sample steps further from the one
// before than the tone itself does, and the block after it plays at the new
// volume throughout.
TEST(ReceiverChain, AVolumeDragMakesNoStepBeyondTheTonesOwn) {
    SynthBand band = listening_band(false);
    // A tone whose phase at the block edges differs from edge to edge.
    band.stations = {{kTuned, 0.1, 0.5, 0.0, 1037.0}};
    SequentialReceiver rx({{"band", band}});
    tune(rx, {"AM"});
    rx.play("band", kRate / 2, kTuned, "AM");
    ASSERT_EQ(rx.run_blocks(30), 30);
    const std::size_t before = rx.left().size();
    const double volumes[] = {0.6, 0.33, 0.18, 0.1, 0.18, 0.33, 0.6, 1.0, 0.5, 1.0};
    for (const double volume : volumes) {
        rx.radio().set_volume(volume);
        ASSERT_EQ(rx.run_blocks(2), 2);
    }
    ASSERT_EQ(rx.run_blocks(4), 4);
    const auto audio = rx.left();
    const std::span<const float> all(audio);
    const auto steady = all.subspan(before - 12000, 12000);
    const auto dragged = all.subspan(before);
    EXPECT_LE(largest_step(dragged), 1.01 * largest_step(steady));

    const double reference = test::tone_amplitude(steady, 1037.0, 24000.0);
    const auto level = [&](std::size_t b) {
        return test::tone_amplitude(dragged.subspan(b * 1200, 1200), 1037.0, 24000.0) / reference;
    };
    // The blocks already on their way when the drag began play at the old volume.
    std::size_t first = 0;
    while (first < 4 && std::abs(level(first) - 1.0) < 0.02) ++first;
    for (std::size_t i = 0; i < std::size(volumes); ++i)
        EXPECT_NEAR(level(first + 2 * i + 1), volumes[i], 0.02 * volumes[i]) << "the block after change " << i;
}

// The demo set the run command writes: a click on any of its carriers plays a
// steady tone of its own, not hiss. AM plays the carrier's tone; the carrier with
// independent sidebands plays 600 Hz in USB, 1200 Hz in LSB and both in AM.
// Measured: the tone's share of the played power between 200 and 3000 Hz.
TEST(ReceiverChain, TheDemoCarriersPlayTheirOwnTones) {
    test::TempDir folder;
    write_demo_recordings(folder.path());
    const std::string path = (folder.path() / "demo_band_1.wav").string();
    FileInfo file;
    file.path = path;
    file.name = "demo_band_1.wav";
    file.frames = kDemoSamplingRateHz * 90;
    file.date = utc_time(2024, 1, 15, 22, 0, 0);
    file.file_format = SdrWavHeader(path).format.value_or("");
    file.accessible = true;
    FileInfo closing;
    closing.date = file.date + std::chrono::seconds(90);

    struct Case {
        double khz;
        std::string demodulator;
        std::vector<double> tones_hz;
    };
    const Case cases[] = {{930, "AM", {400}},  {1000, "AM", {1300}},      {1060, "AM", {700}},
                          {1080, "AM", {1500}}, {1053, "AM", {800}},       {954, "AM", {600, 1200}},
                          {954, "USB", {600}},  {954, "LSB", {1200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.khz)) + " kHz " + c.demodulator);
        SequentialReceiver rx;
        if (c.demodulator == "USB") rx.radio().set_bandpass(1500.0, 2600.0);
        else if (c.demodulator == "LSB") rx.radio().set_bandpass(-1500.0, 2600.0);
        else rx.radio().set_bandpass(0.0, 6000.0);
        rx.radio().start_playback({file, closing}, 0, kDemoSamplingRateHz, kDemoSamplingRateHz,
                                  static_cast<double>(kDemoCenterFrequencyHz), c.khz * 1000, c.demodulator, 1);
        ASSERT_EQ(rx.run_blocks(30), 30);
        const auto audio = rx.left();
        // The second half second: 0.5 s = 12000 samples at 24 kHz.
        const std::span<const float> settled = std::span<const float>(audio).subspan(audio.size() / 2, 12000);
        double tones = 0.0;
        for (const double tone : c.tones_hz) tones += std::pow(test::tone_amplitude(settled, tone, 24000.0), 2) / 2;
        double total = 0.0;
        {
            std::vector<std::complex<double>> spectrum(settled.begin(), settled.end());
            spectrum.resize(16384);
            fft_forward_in_place(spectrum.data(), spectrum.size());
            for (std::size_t k = 1; k < spectrum.size() / 2; ++k) {
                const double f = static_cast<double>(k) * 24000.0 / 16384.0;
                if (f >= 200.0 && f <= 3000.0) total += 2 * std::norm(spectrum[k]) / (16384.0 * 12000.0);  // Parseval
            }
        }
        EXPECT_GT(tones / total, 0.9) << "the tones' share of the audio";
        EXPECT_GT(rms(settled), 0.1) << "the level control brings the tone up";
    }
}

}  // namespace
}  // namespace brellix
