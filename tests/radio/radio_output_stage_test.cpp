// The output stage driven message by message on the capture backend.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "radio/radio_filter_design.h"
#include "radio/radio_output_stage.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

PlayerSettings audio_settings(std::int64_t block = 1200) {
    PlayerSettings s;
    s.sampling_rate_af_hz = 24000;
    s.samples_per_block_af = block;
    s.output_bandpass = design_output_bandpass(100.0, 3000.0, 24000.0);
    return s;
}

AudioDataMessage tone_block(int id, bool restart = false, int index = 0) {
    AudioDataMessage m;
    m.request_id = id;
    m.restart = restart;
    m.date = UtcTime{} + std::chrono::milliseconds(50 * index);
    m.left.resize(1200);
    for (std::size_t i = 0; i < 1200; ++i)
        m.left[i] = 0.4 * std::sin(2 * std::numbers::pi * 1000.0 * (index * 1200.0 + i) / 24000.0);
    return m;
}

using Clock = std::chrono::steady_clock;

struct Harness {
    // The device asks for buffers of `device_frames` (0: a block each).
    explicit Harness(int device_frames = 0) : backend(std::make_shared<CaptureAudioBackend>(device_frames)) {}
    InputQueue mainloop = make_queue<InputRequest>();
    InfoQueue info = make_queue<InfoMessage>();
    std::shared_ptr<CaptureAudioBackend> backend;
    RadioOutputStage stage{mainloop, info, backend};

    // The ids of the blocks reported played, in order.
    std::vector<int> played() {
        std::vector<int> ids;
        while (auto m = info->try_get())
            if (auto* r = std::get_if<RadioInfo>(&*m)) ids.push_back(r->request_id);
        return ids;
    }

    int sound_done(std::optional<int> with_id = std::nullopt) {
        int count = 0;
        while (auto m = mainloop->try_get()) {
            const auto& done = std::get<SoundDone>(*m);
            EXPECT_EQ(done.request_id, with_id);
            ++count;
        }
        return count;
    }
};

TEST(RadioOutputStage, DropsUntilARestartThenPlaysAndAcknowledgesEachBlockOnce) {
    Harness h;
    h.stage.handle(tone_block(3));  // no stream, no filter, sound off: dropped
    EXPECT_EQ(h.sound_done(3), 1);
    h.stage.handle(ConfigMessage{audio_settings()});
    h.stage.handle(ConfigMessage{audio_settings()});
    EXPECT_EQ(h.backend->starts(), 0);  // the stream waits for sound to play
    h.stage.handle(tone_block(4));
    EXPECT_EQ(h.sound_done(4), 1);  // still off without a restart

    h.stage.handle(VolumeMessage{1.0});
    h.stage.handle(BalanceMessage{1.0, 0.5});
    h.stage.handle(tone_block(5, true, 0));
    h.stage.handle(tone_block(5, false, 1));
    EXPECT_EQ(h.stage.queued_blocks(), 2u);
    // Two of the three blocks a start sends: the stream waits a little for the third,
    // then opens with what is there.
    h.stage.tend_stream(Clock::now());
    EXPECT_EQ(h.backend->starts(), 0);
    h.stage.tend_stream(Clock::now() + RadioOutputStage::prime_wait);
    EXPECT_EQ(h.backend->starts(), 1);
    EXPECT_EQ(h.backend->pump(3), 3);  // two blocks, then silence
    h.stage.forward_played();
    EXPECT_EQ(h.sound_done(), 2);
    std::vector<UtcTime> dates;
    while (auto m = h.info->try_get())
        if (auto* r = std::get_if<RadioInfo>(&*m)) {
            EXPECT_EQ(r->request_id, 5);
            dates.push_back(r->date);
        }
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[1] - dates[0], std::chrono::milliseconds(50));

    const auto frames = h.backend->frames();
    ASSERT_EQ(frames.size(), 3u * 2400u);
    float peak_left = 0, peak_right = 0;
    for (std::size_t i = 2400; i < 4800; i += 2) {
        peak_left = std::max(peak_left, std::abs(frames[i]));
        peak_right = std::max(peak_right, std::abs(frames[i + 1]));
        ASSERT_LE(std::abs(frames[i]), 0.99f);
    }
    // Levelled towards 0.8 (the release after the restart's settling is slow), mono
    // on both columns, the right one at balance 0.5.
    EXPECT_GT(peak_left, 0.5f);
    EXPECT_LE(peak_left, 0.8f + 1e-6f);
    EXPECT_NEAR(peak_right, 0.5f * peak_left, 1e-6);
    for (std::size_t i = 4800; i < frames.size(); ++i) ASSERT_EQ(frames[i], 0.0f);  // underrun: silence
}

// A playback's first block takes its level from the samples after the first
// 20 ms, where the band-pass rings after its warm-up; at a recording's first
// frames, from those 20 ms after the mirror point, the samples before which stand
// in for recording that does not exist. A burst there does not set the level: the
// next block plays its tone at the level control's target. A burst after them does.
TEST(RadioOutputStage, TheLevelOfAStartIsTakenOnceTheBandPassHasSettledOnTheRecording) {
    struct Case {
        const char* what;
        std::optional<std::size_t> mirrored;
        std::size_t burst_from;
        bool sets_level;
    };
    for (const Case& c : {Case{"a burst in the first 20 ms", {}, 0, false},
                          Case{"a burst after them", {}, 600, true},
                          Case{"mirrored, a burst before the mirror point", 180, 0, false},
                          Case{"mirrored, a burst in the 20 ms after it", 180, 300, false},
                          Case{"mirrored, a burst after them", 180, 700, true}}) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.stage.handle(ConfigMessage{audio_settings()});
        h.stage.handle(VolumeMessage{1.0});
        AudioDataMessage first = tone_block(1, true, 0);
        for (std::size_t i = c.burst_from; i < c.burst_from + 120; ++i) first.left[i] *= 5.0;  // 2.0 at 1 kHz
        first.mirrored = c.mirrored;
        h.stage.handle(std::move(first));
        h.stage.handle(tone_block(1, false, 1));
        h.stage.handle(tone_block(1, false, 2));  // the stream opens on the third block
        EXPECT_EQ(h.backend->pump(2), 2);
        const auto frames = h.backend->frames();
        float peak = 0;
        for (std::size_t i = 2400 + 2 * 600; i < 4800; i += 2) peak = std::max(peak, std::abs(frames[i]));
        // (The band-pass still rings a little from a burst after it.)
        if (c.sets_level) EXPECT_LT(peak, 0.25f);
        else EXPECT_GT(peak, 0.7f);
        EXPECT_LE(peak, 0.8f + 1e-6f);
    }
}

TEST(RadioOutputStage, TheStreamOpensOnTheFirstBlocksAndCloses) {
    Harness h;
    h.stage.handle(ConfigMessage{audio_settings()});
    h.stage.handle(VolumeMessage{1.0});
    h.stage.handle(tone_block(1, true, 0));
    h.stage.handle(tone_block(1, false, 1));
    EXPECT_FALSE(h.stage.stream_open());
    // The third block of the start opens the stream: its first buffers carry sound.
    h.stage.handle(tone_block(1, false, 2));
    EXPECT_TRUE(h.stage.stream_open());
    EXPECT_EQ(h.backend->starts(), 1);
    // A new block size closes the stream: the waiting blocks are answered, not played.
    h.stage.handle(ConfigMessage{audio_settings(1000)});
    EXPECT_FALSE(h.stage.stream_open());
    EXPECT_EQ(h.sound_done(), 3);
    EXPECT_TRUE(h.backend->frames().empty());

    // The block of a stop opens the stream at once and plays, fading out; the
    // stream stays open until it has been idle for a while.
    auto last = tone_block(1, false, 3);
    last.left.resize(1000);
    last.disable = true;
    h.stage.handle(std::move(last));
    EXPECT_EQ(h.backend->starts(), 2);
    EXPECT_EQ(h.backend->pump(2), 2);
    h.stage.forward_played();
    EXPECT_EQ(h.sound_done(), 1);
    EXPECT_EQ(h.played(), std::vector<int>{1});
    const auto now = Clock::now();
    h.stage.tend_stream(now);
    EXPECT_TRUE(h.stage.stream_open());
    h.stage.tend_stream(now + RadioOutputStage::default_idle_close);
    EXPECT_FALSE(h.stage.stream_open());
    EXPECT_EQ(h.backend->stops(), 2);
    h.stage.handle(tone_block(1, false, 4));  // sound off until the next restart
    EXPECT_EQ(h.sound_done(1), 1);
}

TEST(RadioOutputStage, ANewPlaybackDoesNotWaitBehindTheOldOnesQueuedBlocks) {
    Harness h;
    h.stage.handle(ConfigMessage{audio_settings()});
    h.stage.handle(VolumeMessage{1.0});
    for (int i = 0; i < 3; ++i) h.stage.handle(tone_block(1, i == 0, i));
    EXPECT_EQ(h.backend->pump(1), 1);  // block 0 of playback 1
    h.stage.handle(PlaybackCut{2});
    auto late = tone_block(1, false, 3);  // the old playback's stop block comes later
    late.stop = true;
    h.stage.handle(std::move(late));
    EXPECT_EQ(h.sound_done(1), 1);  // dropped on arrival
    EXPECT_EQ(h.stage.queued_blocks(), 2u);

    // The next buffer fades block 1 out; block 2 goes unplayed.
    EXPECT_EQ(h.backend->pump(1), 1);
    EXPECT_EQ(h.stage.queued_blocks(), 0u);
    h.stage.forward_played();
    EXPECT_EQ(h.sound_done(), 3);
    EXPECT_EQ(h.played(), (std::vector<int>{1, 1}));
    const auto frames = h.backend->frames();
    ASSERT_EQ(frames.size(), 2u * 2400u);
    const auto peak = [&](std::size_t from, std::size_t to) {
        float p = 0;
        for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(frames[i]));
        return p;
    };
    const float fade_start = peak(2400, 2640), fade_end = peak(4560, 4800);
    EXPECT_GT(fade_start, 0.5f * peak(0, 2400));  // the level goes on at the start of the buffer
    EXPECT_LT(fade_end, 0.15f * fade_start);      // and is close to silence at its end

    // The new playback's first block is the next sound.
    h.stage.handle(tone_block(2, true, 0));
    EXPECT_EQ(h.backend->pump(1), 1);
    h.stage.forward_played();
    EXPECT_EQ(h.played(), std::vector<int>{2});
    EXPECT_EQ(h.stage.queued_blocks(), 0u);
}

// A sound device asks for buffers of its own size: the blocks play frame by frame
// across them, the same sound as with a block a buffer, each block answered once.
TEST(RadioOutputStage, BuffersOfAnySizePlayTheBlocksWithoutAGap) {
    const auto play = [](int device_frames) {
        Harness h(device_frames);
        h.stage.handle(ConfigMessage{audio_settings()});
        h.stage.handle(VolumeMessage{1.0});
        for (int i = 0; i < 3; ++i) h.stage.handle(tone_block(1, i == 0, i));
        for (int i = 3; i < 6; ++i) {
            while (h.stage.queued_blocks() > 1) h.backend->pump(1);
            h.stage.handle(tone_block(1, false, i));
        }
        while (h.backend->frames().size() < 6u * 2400u) h.backend->pump(1);
        h.stage.forward_played();
        EXPECT_EQ(h.sound_done(), 6);
        EXPECT_EQ(h.played(), std::vector<int>(6, 1));
        auto frames = h.backend->frames();
        frames.resize(6u * 2400u);
        return frames;
    };
    const std::vector<float> blocks = play(0);
    for (const int device_frames : {240, 256, 1000}) {
        SCOPED_TRACE(device_frames);
        EXPECT_EQ(play(device_frames), blocks);
    }
}

// A 215 Hz tone, so that blocks end at different phases of it.
AudioDataMessage low_tone_block(int id, bool restart, int index) {
    AudioDataMessage m = tone_block(id, restart, index);
    for (std::size_t i = 0; i < m.left.size(); ++i)
        m.left[i] = 0.4 * std::sin(2 * std::numbers::pi * 215.0 * (index * 1200.0 + i) / 24000.0);
    return m;
}

// A cut (a seek, a demodulator change) while the device takes each block as it
// comes, so that the ring holds nothing or only the block being played: the
// sound playing still fades out, with no step, before the new playback's.
TEST(RadioOutputStage, ACutFadesOutTheSoundPlayingWhateverTheRingHolds) {
    struct Case {
        const char* what;
        int device_frames;
        int buffers_of_the_last_block;  // played before the cut
    };
    for (const Case& c : {Case{"a block a buffer, all played", 0, 1}, Case{"short buffers, all played", 240, 5},
                          Case{"short buffers, a block begun", 240, 2}}) {
        SCOPED_TRACE(c.what);
        Harness h(c.device_frames);
        const int per_block = c.device_frames > 0 ? 1200 / c.device_frames : 1;
        h.stage.handle(ConfigMessage{audio_settings()});
        h.stage.handle(VolumeMessage{1.0});
        for (int i = 0; i < 3; ++i) h.stage.handle(low_tone_block(1, i == 0, i));
        EXPECT_EQ(h.backend->pump(3 * per_block), 3 * per_block);
        h.stage.handle(low_tone_block(1, false, 3));
        EXPECT_EQ(h.backend->pump(per_block), per_block);
        h.stage.handle(low_tone_block(1, false, 4));
        EXPECT_EQ(h.backend->pump(c.buffers_of_the_last_block), c.buffers_of_the_last_block);
        const std::size_t cut_at = h.backend->frames().size();

        // The cut comes before the old playback's last blocks; then the new one's.
        h.stage.handle(PlaybackCut{2});
        auto stop = low_tone_block(1, false, 5);
        stop.stop = true;
        h.stage.handle(std::move(stop));
        h.backend->pump(per_block);
        h.stage.handle(low_tone_block(2, true, 40));
        h.stage.handle(low_tone_block(2, false, 41));
        h.backend->pump(2 * per_block);

        const auto frames = h.backend->frames();
        ASSERT_GT(frames.size(), cut_at + 2400);
        float step = 0;
        for (std::size_t i = 2400; i + 2 < frames.size(); i += 2) step = std::max(step, std::abs(frames[i + 2] - frames[i]));
        EXPECT_LT(step, 0.1f);  // the tone itself moves up to 0.05 a sample
        float after_cut = 0;
        for (std::size_t i = cut_at; i < cut_at + 2 * 120; i += 2) after_cut = std::max(after_cut, std::abs(frames[i]));
        EXPECT_GT(after_cut, 0.4f);  // the old sound goes on, fading
        h.stage.forward_played();
        const std::vector<int> played = h.played();
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back(), 2);
    }
}

// Cuts in quick succession (fast clicks, key repeat, CAT tuning): once the old
// sound has faded out, a second cut before the new playback plays keeps the
// silence, and no late block of an older playback sounds again.
TEST(RadioOutputStage, ACutAfterAFinishedFadePlaysNothingOfTheOldStation) {
    Harness h(240);
    h.stage.handle(ConfigMessage{audio_settings()});
    h.stage.handle(VolumeMessage{1.0});
    for (int i = 0; i < 3; ++i) h.stage.handle(low_tone_block(1, i == 0, i));
    h.backend->pump(15);
    h.stage.handle(low_tone_block(1, false, 3));
    h.backend->pump(5);
    h.stage.handle(low_tone_block(1, false, 4));
    h.backend->pump(1);
    h.stage.handle(PlaybackCut{2});
    h.backend->pump(3);  // the 20 ms fade, then silence
    const std::size_t faded_at = h.backend->frames().size() - 2 * 240;

    h.stage.handle(PlaybackCut{3});
    h.stage.handle(low_tone_block(1, false, 5));  // late blocks of both playbacks left
    h.stage.handle(low_tone_block(2, true, 0));
    h.backend->pump(5);
    const std::size_t new_from = h.backend->frames().size();
    h.stage.handle(low_tone_block(3, true, 40));
    h.stage.handle(low_tone_block(3, false, 41));
    h.backend->pump(10);

    const auto frames = h.backend->frames();
    float between = 0, after = 0;
    for (std::size_t i = faded_at; i < new_from; ++i) between = std::max(between, std::abs(frames[i]));
    for (std::size_t i = new_from; i < frames.size(); ++i) after = std::max(after, std::abs(frames[i]));
    EXPECT_LT(between, 0.01f);
    EXPECT_GT(after, 0.2f);  // the newest playback plays
    h.stage.forward_played();
    const std::vector<int> played = h.played();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), 3);
    EXPECT_EQ(std::count(played.begin(), played.end(), 2), 0);
}

// A clip whose disk fills ends with a message naming the clip, the cause and what
// is left, and playback goes on; a clip that cannot be opened names its clip too.
TEST(RadioOutputStage, AClipWhoseDiskFillsEndsWithAMessageAndPlaybackGoesOn) {
    test::TempDir dir;
    Harness h;
    h.stage.handle(ConfigMessage{audio_settings()});
    h.stage.handle(VolumeMessage{1.0});
    const std::string clip = (dir / "clip.wav").string();
    h.stage.handle(tone_block(1, true, 0));
    set_clip_space_for_testing(2 * 3600 + 1000);  // the header, two blocks and some
    h.stage.handle(RecordingStartMessage{clip});
    for (int i = 1; i < 4; ++i) h.stage.handle(tone_block(1, false, i));
    set_clip_space_for_testing(std::nullopt);
    std::vector<ProcessError> errors;
    while (auto m = h.info->try_get())
        if (auto* error = std::get_if<ProcessError>(&*m)) errors.push_back(*error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].clip, clip);
    EXPECT_EQ(errors[0].text, "Could not write the recording " + clip +
                                  ": No space left on device.\nThe recording has stopped. What was recorded before it stopped "
                                  "is kept in " + clip + ".");
    EXPECT_EQ(h.backend->pump(4), 4);
    h.stage.forward_played();
    EXPECT_EQ(h.played(), (std::vector<int>{1, 1, 1, 1}));

    const std::string full = (dir / "full.wav").string();
    set_clip_space_for_testing(0);
    h.stage.handle(RecordingStartMessage{full});
    set_clip_space_for_testing(std::nullopt);
    const auto error = std::get<ProcessError>(h.info->get());
    EXPECT_EQ(error.text, "Could not open file " + full + " for writing.");
    EXPECT_EQ(error.clip, full);
    h.stage.handle(tone_block(1, false, 4));
    EXPECT_FALSE(h.info->try_get());
    EXPECT_FALSE(std::filesystem::exists(full));
}

TEST(RadioOutputStage, RecordingsReportAndAreClosedByTheEndMessage) {
    test::TempDir dir;
    Harness h;
    h.stage.handle(ConfigMessage{audio_settings()});
    h.stage.handle(RecordingStartMessage{(dir / "missing" / "clip.wav").string()});
    const auto error = std::get<ProcessError>(h.info->get());
    EXPECT_EQ(error.text, "Could not open file " + (dir / "missing" / "clip.wav").string() + " for writing.");

    h.stage.handle(tone_block(2, true, 0));
    h.stage.handle(RecordingStartMessage{(dir / "gentle.wav").string()});
    h.stage.handle(tone_block(2, false, 1));
    h.stage.handle(RecordingStopMessage{false});
    h.stage.handle(tone_block(2, false, 2));  // faded out and closed
    bool complete = false;
    while (auto m = h.info->try_get()) {
        if (const auto* info = std::get_if<RecordingCompleteInfo>(&*m)) {
            complete = true;
            EXPECT_EQ(info->path, (dir / "gentle.wav").string());  // where the clip went
        }
    }
    EXPECT_TRUE(complete);

    h.stage.handle(RecordingStartMessage{(dir / "open_at_end.wav").string()});
    h.stage.handle(tone_block(2, false, 3));
    h.stage.handle(tone_block(2, false, 4));
    EXPECT_FALSE(h.stage.handle(StageEnd{"end"}));
    for (const char* name : {"gentle.wav", "open_at_end.wav"}) {
        SF_INFO info{};
        SNDFILE* file = sf_open((dir / name).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(info.frames, 2400) << name;  // the header holds every frame written
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        sf_close(file);
    }
}

TEST(RadioOutputStage, SpikeCountsAreReportedPerChannelAndDumped) {
    test::TempDir dir;
    Harness h;
    h.stage.handle(ConfigMessage{audio_settings()});
    h.stage.handle(SpikeFilterMessage{1.0});
    h.stage.handle(TestWavDumpMessage{dir.path().string(), 1});
    auto block = tone_block(9, true, 0);
    block.left[600] = 5.0;
    h.stage.handle(std::move(block));
    std::int64_t count = 0;
    while (auto m = h.info->try_get())
        if (auto* s = std::get_if<SpikeCounterInfo>(&*m)) count = s->count;
    EXPECT_GE(count, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "pre_000.wav"));
    EXPECT_TRUE(std::filesystem::exists(dir / "post_000.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir / "pre_001.wav"));  // one pair asked for
}

}  // namespace
}  // namespace brellix
