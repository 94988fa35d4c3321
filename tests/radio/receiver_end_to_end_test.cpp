// The whole receiver in one process: controller, input, processing, carrier
// analyzer and output stages as workers, the capture backend as the sound device,
// generated recordings as input.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include <sndfile.h>

#include "radio/receiver_stages.h"
#include "recording/sdr_wav_header.h"
#include "signal/fft.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
constexpr double pi = std::numbers::pi;
// Recorded signals are written at baseband, as offsets from this frequency, so a test that puts a
// carrier at +10000 Hz tunes to kCentreHz + 10000.
constexpr std::int64_t kCentreHz = 1000000;
const UtcTime kStart = utc_time(2026, 3, 4, 5, 6, 7);

using test::Baseband;

// The frame count is seconds times rate with any fraction cut off: 3.0 s at 48000 gives 144000
// frames. The recording is dated kStart, which play() and the date checks rely on.
FileInfo write_recording(const std::filesystem::path& path, std::int64_t rate, double seconds, const Baseband& signal) {
    return test::write_iq_recording(path, rate, static_cast<std::int64_t>(seconds * static_cast<double>(rate)),
                                    kCentreHz, kStart, signal);
}

// What one call of run() collected. Buffers of pure silence are left out of `left`, so an index
// into it is not elapsed device time; `info` keeps messages of every kind in order of arrival, and
// radio_infos counts the RadioInfo ones among them.
struct Played {
    std::vector<float> left;  // every frame the device played
    std::vector<InfoMessage> info;
    int radio_infos = 0;
};

// Owns a started radio and shares its sound device, so a test decides when audio is consumed:
// nothing is played until it pumps the backend.
class Receiver {
public:
    Receiver() {
        set_fft_planning(FftPlanning::estimate);
        radio_ = std::make_unique<quarvelRadio>(receiver_stage_entries(backend_));
        radio_->radio_startup();
        info_ = radio_->get_radio_data_queue(true);
        radio_->set_volume(1.0);
        radio_->set_balance(1.0, 1.0);
    }
    // The shutdown runs in the destructor body, while the backend and the queue are still alive;
    // the members go only afterwards, in reverse order of declaration.
    ~Receiver() { EXPECT_TRUE(radio_->radio_shutdown().first); }

    quarvelRadio& radio() { return *radio_; }
    CaptureAudioBackend& backend() { return *backend_; }

    // The playlist is the file followed by an entry that carries only the date at which the
    // recording ends. Multiplying before dividing keeps the microseconds: 144000 frames at 48000
    // give 3000000, whereas dividing first would cut to whole seconds. The id comes back as
    // request_id in each RadioInfo the AM test checks.
    void play(const FileInfo& file, std::int64_t rate, double tuned_hz, const std::string& demodulator, int id = 1) {
        FileInfo end;
        end.date = kStart + std::chrono::microseconds(file.frames * 1000000 / rate);
        radio_->start_playback({file, end}, 0, 0, rate, static_cast<double>(kCentreHz), tuned_hz, demodulator, id);
    }

    // Counts the "radio_info" messages waiting, without playing anything.
    int played_blocks_waiting() {
        // Emptying the queue is part of the job: messages of other kinds are dropped, and a later
        // run() counts from zero with fresh ones.
        int count = 0;
        while (auto m = info_->try_get()) count += std::holds_alternative<RadioInfo>(*m);
        return count;
    }

    // Plays until `blocks` blocks came back as "radio_info" (or a time-out).
    Played run(int blocks) {
        Played played;
        // A stalled receiver ends the loop after 20 s with a short count instead of hanging, so
        // callers check radio_infos or the amount of audio.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (played.radio_infos < blocks && std::chrono::steady_clock::now() < deadline) {
            // One buffer at a time, with a short sleep, gives the worker threads time to deliver
            // the next block. The inner loop empties the whole queue, so the count can end above
            // `blocks`.
            backend_->pump(1);
            std::this_thread::sleep_for(2ms);
            while (auto m = info_->try_get()) {
                played.radio_infos += std::holds_alternative<RadioInfo>(*m);
                played.info.push_back(std::move(*m));
            }
        }
        // The test pumps faster than blocks come: leave out the buffers of silence
        // between them, so that the audio reads as a device at real-time pace heard it.
        const auto frames = backend_->frames();
        // Samples are interleaved left and right, hence two per frame. A buffer size of zero is
        // kept out of the loop below, which would otherwise never advance; an incomplete last
        // buffer is ignored.
        const std::size_t buffer = 2 * static_cast<std::size_t>(backend_->parameters().frames_per_buffer);
        for (std::size_t start = 0; buffer > 0 && start + buffer <= frames.size(); start += buffer) {
            const auto first = frames.begin() + static_cast<std::ptrdiff_t>(start);
            // Only a buffer in which every sample is exactly zero is skipped. One non-zero sample
            // keeps the whole buffer, so timing inside a block stays intact.
            if (std::all_of(first, first + static_cast<std::ptrdiff_t>(buffer), [](float v) { return v == 0.0f; }))
                continue;
            for (std::size_t i = 0; i < buffer; i += 2) played.left.push_back(first[static_cast<std::ptrdiff_t>(i)]);
        }
        return played;
    }

private:
    std::shared_ptr<CaptureAudioBackend> backend_ = std::make_shared<CaptureAudioBackend>();
    std::unique_ptr<quarvelRadio> radio_;
    InfoQueue info_;
};

// Amplitude of the tone at `frequency` in the samples (Goertzel).
double tone_amplitude(std::span<const float> x, double frequency, double rate) {
    // Phase step per sample: 1000 Hz at a rate of 24000 gives 2π/24, about 0.262.
    const double w = 2 * pi * frequency / rate;
    double s1 = 0.0, s2 = 0.0;
    for (float v : x) {
        const double s0 = v + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    // A real tone of amplitude A over N samples has a magnitude of about A·N/2, hence the factor
    // 2/N. Rounding can push the power slightly below zero, which the max keeps away from the
    // square root.
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(x.size());
}

// The played audio of the later blocks, after the level control has settled.
std::span<const float> settled(const Played& played, std::size_t skip, std::size_t length) {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The span is a view into played.left, so the Played object must outlive it.
    EXPECT_GE(played.left.size(), skip + length);
    return std::span<const float>(played.left).subspan(skip, std::min(length, played.left.size() - skip));
}

TEST(ReceiverEndToEnd, AmToneAtTheLevelControlTargetWithPlainSeamsAndDatesStepping) {
    test::TempDir dir;
    const double carrier_offset = 10000.0;
    const auto file = write_recording(dir / "am.wav", 48000, 3.0, [&](double t) {
        return std::polar(0.3 * (1.0 + 0.5 * std::cos(2 * pi * 1000.0 * t)), 2 * pi * carrier_offset * t);
    });
    Receiver rx;
    rx.play(file, 48000, kCentreHz + carrier_offset, "AM");
    const auto played = rx.run(40);
    ASSERT_GE(played.radio_infos, 40);

    // 1 kHz at the level the control aims at (peak 0.8 after the band-pass).
    const auto audio = settled(played, 24000, 16384);
    // Audio comes at 24000 Hz here, 1200 samples per 50 ms block, so the 24000 skipped samples are
    // the first 20 blocks.
    const double amplitude = tone_amplitude(audio, 1000.0, 24000.0);
    EXPECT_GT(amplitude, 0.6);
    EXPECT_LT(amplitude, 0.81);

    // Seams between blocks leave no spurs above −60 dBc.
    const std::size_t n = 16384;
    std::vector<std::complex<double>> spectrum(n);
    for (std::size_t i = 0; i < n; ++i) {
        // 1000 Hz falls between bins, near 682.7, so without a window the leakage of the tone
        // itself would exceed the −60 dB limit.
        const double hann = 0.5 - 0.5 * std::cos(2 * pi * i / (n - 1));
        spectrum[i] = audio[i] * hann;
    }
    fft_forward_in_place(spectrum.data(), n);
    double tone = 0.0, spur = 0.0;
    const double bin_hz = 24000.0 / n;
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double f = k * bin_hz;
        const double magnitude = std::abs(spectrum[k]);
        // Bins are about 1.46 Hz apart. The tone is the peak within 10 Hz; the zone from 10 to 30
        // Hz on either side counts as neither, since the window widens the tone's foot.
        if (std::abs(f - 1000.0) < 10.0) tone = std::max(tone, magnitude);
        else if (f > 150.0 && f < 2900.0 && std::abs(f - 1000.0) > 30.0) spur = std::max(spur, magnitude);
    }
    EXPECT_LT(20 * std::log10(spur / tone), -60.0);

    // Dates step by 50 ms, all of this playback.
    std::vector<UtcTime> dates;
    for (const auto& m : played.info)
        if (auto* r = std::get_if<RadioInfo>(&m)) {
            EXPECT_EQ(r->request_id, 1);
            dates.push_back(r->date);
        }
    for (std::size_t i = 1; i < dates.size(); ++i) ASSERT_EQ(dates[i] - dates[i - 1], 50ms) << i;
    EXPECT_EQ(dates.front(), kStart);
}

TEST(ReceiverEndToEnd, NeverMoreThanThreeBlocksInFlight) {
    test::TempDir dir;
    const auto file = write_recording(dir / "am.wav", 48000, 2.0, [](double t) {
        return std::polar(0.3, 2 * pi * 5000.0 * t);
    });
    Receiver rx;
    rx.play(file, 48000, kCentreHz + 5000.0, "AM");
    // Gives the stages time to fill up as far as their limit lets them.
    std::this_thread::sleep_for(400ms);  // nothing is played meanwhile
    rx.backend().pump(10);               // three blocks, then silence
    std::this_thread::sleep_for(100ms);
    // Blocks that arrive after the burst of pumping stay unplayed and so unreported; a fourth
    // block queued beforehand would have shown up here.
    EXPECT_EQ(rx.played_blocks_waiting(), 3);
    // Each acknowledged block frees a slot: playing goes on block by block.
    EXPECT_GE(rx.run(6).radio_infos, 6);
}

TEST(ReceiverEndToEnd, UpperSidebandRecoversItsToneAndRejectsTheImage) {
    test::TempDir dir;
    // Equal tones 1500 Hz above and 1000 Hz below the tuned frequency.
    const auto file = write_recording(dir / "usb.wav", 48000, 2.0, [](double t) {
        // Relative to the tuning at 20000 Hz these lie at +1500 and −1000 Hz.
        return 0.3 * std::polar(1.0, 2 * pi * 21500.0 * t) + 0.3 * std::polar(1.0, 2 * pi * 19000.0 * t);
    });
    Receiver rx;
    // Centre and width: 1500 ± 1200 Hz. An image at 1000 Hz would fall inside this passband, so it
    // must be removed by the choice of sideband.
    rx.radio().set_bandpass(1500.0, 2400.0);  // the upper sideband, 300 … 2700 Hz
    rx.play(file, 48000, kCentreHz + 20000.0, "USB");
    const auto played = rx.run(30);
    const auto audio = settled(played, 12000, 8192);
    const double wanted = tone_amplitude(audio, 1500.0, 24000.0);
    const double image = tone_amplitude(audio, 1000.0, 24000.0);
    EXPECT_GT(wanted, 0.4);
    EXPECT_LT(20 * std::log10(image / wanted), -40.0);
}

TEST(ReceiverEndToEnd, SynchronousAmReportsTheCarrierOffsetLocked) {
    test::TempDir dir;
    const double offset = 3.7;
    const auto file = write_recording(dir / "sam.wav", 48000, 4.0, [&](double t) {
        return std::polar(0.3 * (1.0 + 0.3 * std::cos(2 * pi * 800.0 * t)), 2 * pi * (15000.0 + offset) * t);
    });
    Receiver rx;
    rx.play(file, 48000, kCentreHz + 15000.0, "SAM");
    const auto played = rx.run(70);
    std::vector<PllInfo> reports;
    // Reports flagged as manual tuning are left out. Only the last of the others is judged, since
    // earlier ones may precede the lock.
    for (const auto& m : played.info)
        if (auto* p = std::get_if<PllInfo>(&m); p && !p->manual_tuning) reports.push_back(*p);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_NEAR(reports.back().carrier_offset_hz, offset, 0.2);
    EXPECT_TRUE(reports.back().pll_locked);
}

TEST(ReceiverEndToEnd, FmFromA768kHzRecordingRecoversItsTone) {
    test::TempDir dir;
    const double deviation = 50000.0, tone = 1000.0;
    const auto file = write_recording(dir / "fm.wav", 768000, 1.2, [&](double t) {
        // The sine's factor is 50000 / 1000 = 50 radians; differentiating the phase gives a swing
        // of ±50 kHz around the 100 kHz carrier.
        const double phase = 2 * pi * 100000.0 * t + deviation / tone * std::sin(2 * pi * tone * t);
        return std::polar(0.3, phase);
    });
    Receiver rx;
    // ±90 kHz around the carrier, enough for the roughly 102 kHz that this deviation and tone
    // occupy.
    rx.radio().set_bandpass(0.0, 180000.0);
    rx.play(file, 768000, kCentreHz + 100000.0, "FM");
    const auto played = rx.run(16);
    ASSERT_GE(played.radio_infos, 16);
    // Skips the first 0.4 s, at an audio rate of 48000 here.
    const auto audio = settled(played, 48000 * 4 / 10, 16384);
    EXPECT_GT(tone_amplitude(audio, tone, 48000.0), 0.4);
    for (const auto& m : played.info) EXPECT_FALSE(std::holds_alternative<CarrierAnalysisInfo>(m));
}

TEST(ReceiverEndToEnd, RecordedClipHasACompleteHeaderAndItsLength) {
    test::TempDir dir;
    const auto file = write_recording(dir / "am.wav", 48000, 2.0, [](double t) {
        return std::polar(0.3 * (1.0 + 0.5 * std::cos(2 * pi * 700.0 * t)), 2 * pi * 8000.0 * t);
    });
    Receiver rx;
    rx.play(file, 48000, kCentreHz + 8000.0, "AM");
    rx.run(4);
    rx.radio().start_recording((dir / "clip.wav").string());
    rx.run(10);
    rx.radio().stop_recording(false);
    // The completion message is looked for only in this last run, so it has to come after the
    // stop; it also keeps the device going while the clip is finished.
    const auto played = rx.run(4);
    bool complete = false;
    for (const auto& m : played.info) complete |= std::holds_alternative<RecordingCompleteInfo>(m);
    EXPECT_TRUE(complete);
    // libsndfile needs the format field to be zero when opening an ordinary file for reading.
    SF_INFO info{};
    SNDFILE* clip = sf_open((dir / "clip.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(clip, nullptr);
    sf_close(clip);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(info.samplerate, 24000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames % 1200, 0);  // whole blocks
    // A loose lower bound of two blocks, although ten were played between start and stop.
    EXPECT_GE(info.frames, 1200 * 2);
}

TEST(ReceiverEndToEnd, AClipAskedForRightAfterTheStartOpensWithTheFirstBlock) {
    test::TempDir dir;
    const auto file = write_recording(dir / "am.wav", 48000, 2.0, [](double t) {
        return std::polar(0.3 * (1.0 + 0.5 * std::cos(2 * pi * 700.0 * t)), 2 * pi * 8000.0 * t);
    });
    Receiver rx;
    rx.play(file, 48000, kCentreHz + 8000.0, "AM");
    // Before any block reached the output stage, which does not know the audio rate yet.
    rx.radio().start_recording((dir / "clip.wav").string());
    rx.run(10);
    rx.radio().stop_recording(false);
    const auto played = rx.run(4);
    for (const auto& m : played.info) EXPECT_FALSE(std::holds_alternative<ProcessError>(m));
    bool complete = false;
    for (const auto& m : played.info) complete |= std::holds_alternative<RecordingCompleteInfo>(m);
    EXPECT_TRUE(complete);
    SF_INFO info{};
    SNDFILE* clip = sf_open((dir / "clip.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(clip, nullptr);
    sf_close(clip);
    EXPECT_EQ(info.samplerate, 24000);
    // At least 8 of the 10 blocks, 9600 frames: a much tighter bound than in the previous test,
    // because the clip was requested before playing began.
    EXPECT_GE(info.frames, 1200 * 8);
}

}  // namespace
}  // namespace brellix
