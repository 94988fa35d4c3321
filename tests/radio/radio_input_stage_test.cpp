#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "input_stage_fakes.h"
#include "radio/radio_input_stage.h"

namespace brellix {
namespace {

using test::FakeRecording;
using test::FakeRecordingStore;
using test::single_channel;

const UtcTime kStart = utc_time(2026, 1, 2, 3, 4, 5);

std::vector<std::complex<float>> noise(std::size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal;
    std::vector<std::complex<float>> samples(n);
    for (auto& s : samples) s = {normal(generator), normal(generator)};
    return samples;
}

FileInfo entry(const std::string& path, std::int64_t frames, UtcTime date, std::string format = "WAV") {
    FileInfo info;
    info.path = path;
    info.name = path;
    info.frames = frames;
    info.date = date;
    info.file_format = std::move(format);
    return info;
}

FileInfo closing_entry(UtcTime date) {
    FileInfo info;
    info.date = date;
    return info;
}

PlayerSettings start_settings(std::vector<FileInfo> files, std::int64_t hf_rate, double lo = 0.0,
                              std::int64_t frame = 0, std::int64_t index = 0) {
    PlayerSettings settings;
    settings.file_list = std::move(files);
    settings.file_index_start = index;
    settings.frame_number_start = frame;
    settings.processing_blocks_per_second = 20;
    settings.lo_frequency_hz = lo;
    settings.sampling_rate_hf_hz = hf_rate;
    settings.sampling_rate_if_hz = 48000;
    settings.sampling_rate_af_hz = 24000;
    settings.demodulator = "AM";
    return settings;
}

// A stage with its queues and an in-memory store of recordings.
struct StageRig {
    FakeRecordingStore store;
    InputQueue in = make_queue<InputRequest>();
    ProcessingQueue out = make_queue<ProcessingMessage>();
    InfoQueue info = make_queue<InfoMessage>();
    std::unique_ptr<RadioInputStage> stage;

    RadioInputStage& make() {
        stage = std::make_unique<RadioInputStage>(in, out, info, store.services());
        return *stage;
    }
    void start(PlayerSettings settings, int request_id = 7) {
        ASSERT_TRUE(stage->handle(HaltRequest{false, false}));
        ASSERT_TRUE(stage->handle(StartRequest{request_id, std::move(settings)}));
    }
    std::vector<IqDataMessage> take_data() {
        std::vector<IqDataMessage> blocks;
        while (auto message = out->try_get())
            if (auto* data = std::get_if<IqDataMessage>(&*message)) blocks.push_back(std::move(*data));
        return blocks;
    }
    std::vector<InfoMessage> take_info() {
        std::vector<InfoMessage> messages;
        while (auto message = info->try_get()) messages.push_back(std::move(*message));
        return messages;
    }
};

TEST(RadioInputStage, StartSendsConfigThenHoldsTheFirstBlockUntilTheSecond) {
    StageRig rig;
    rig.store.add("a.wav", single_channel(noise(4 * 2400, 1)));
    auto& stage = rig.make();
    rig.start(start_settings({entry("a.wav", 4 * 2400, kStart), closing_entry(kStart)}, 48000), 42);

    auto config = rig.out->try_get();
    ASSERT_TRUE(config && std::holds_alternative<ConfigMessage>(*config));
    const PlayerSettings& sent = std::get<ConfigMessage>(*config).settings;
    EXPECT_EQ(sent.samples_per_block_af, 1200);
    EXPECT_EQ(sent.overlap_size_if, 600);
    EXPECT_EQ(sent.overlap_size_af, 300);
    EXPECT_EQ(sent.demodulator, "AM");  // every start key goes on unchanged

    stage.player();  // three blocks in flight, the first one sent with the second
    EXPECT_EQ(stage.state().pipeline_filllevel, 3);
    const auto blocks = rig.take_data();
    ASSERT_EQ(blocks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[i].request_id, 42);
        EXPECT_EQ(blocks[i].block_count, static_cast<std::int64_t>(i));
        EXPECT_EQ(blocks[i].restart, i == 0);
        EXPECT_EQ(blocks[i].date, kStart + Microseconds(50000 * static_cast<std::int64_t>(i)));
        EXPECT_EQ(blocks[i].iq.size(), 3600u);  // history + block, no resampling at 48 kHz
    }
    // The first block starts at frame 0, with no recording before it: its history
    // is the mirror image of the frames after it. The next block's history is the
    // previous block's tail.
    EXPECT_EQ(blocks[0].mirrored, 1200u);
    EXPECT_EQ(blocks[0].iq[0], blocks[0].iq[2400]);
    EXPECT_EQ(blocks[0].iq[1199], blocks[0].iq[1201]);
    EXPECT_EQ(blocks[1].mirrored, 0u);
    EXPECT_EQ(blocks[1].iq[0], blocks[0].iq[1200 + 1200]);

    stage.player();  // nothing more while 3 are in flight
    EXPECT_TRUE(rig.take_data().empty());
    stage.handle(SoundDone{});
    stage.player();
    EXPECT_EQ(rig.take_data().size(), 1u);
    stage.handle(SoundDone{});
    stage.handle(SoundDone{});
    stage.handle(SoundDone{});
    stage.handle(SoundDone{});  // never below 0
    EXPECT_EQ(stage.state().pipeline_filllevel, 0);
    stage.player();  // the recording has run out
    const auto info = rig.take_info();
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(std::get<ProcessInfo>(info[0]).text, "Playback reached end of recording.");
    EXPECT_EQ(std::get<ProcessInfo>(info[0]).request_id, 42);
    EXPECT_FALSE(stage.state().player_enabled);
}

TEST(RadioInputStage, TwoBlocksEqualMixingTheirConcatenation) {
    // 48 kHz recording, no resampling: each IF block is the mixed history and block.
    const double lo = -0.0123;
    const auto samples = noise(3 * 2400, 2);
    StageRig rig;
    rig.store.add("a.wav", single_channel(samples));
    auto& stage = rig.make();
    rig.start(start_settings({entry("a.wav", 3 * 2400, kStart), closing_entry(kStart)}, 48000, lo));
    stage.player();
    const auto blocks = rig.take_data();
    ASSERT_EQ(blocks.size(), 3u);
    for (std::size_t b = 0; b < 3; ++b) {
        for (std::size_t k = 0; k < 2400; ++k) {
            const std::size_t n = b * 2400 + k;  // index in the whole recording
            const auto expected = std::complex<double>(samples[n]) * std::polar(1.0, std::numbers::pi * lo * static_cast<double>(n));
            ASSERT_LT(std::abs(blocks[b].iq[1200 + k] - expected), 2e-5) << "block " << b << " sample " << k;
        }
    }
    // The oscillator phase runs on modulo 2 toward minus infinity.
    const double turns = lo * 3 * 2400;
    EXPECT_NEAR(stage.state().oscillator_phase, turns - 2.0 * std::floor(turns / 2.0), 1e-9);
}

TEST(RadioInputStage, PhasingCancelsTheChosenDirection) {
    // Wave s reaches antenna B half a turn × 0.3 later than A; wave t reaches both
    // at once. Turning B by 0.7 half-turns puts s in opposition and keeps t.
    const std::size_t n = 3 * 2400;
    const auto s = noise(n, 3);
    const auto t = noise(n, 4);
    const auto delay = std::polar(1.0f, static_cast<float>(0.3 * std::numbers::pi));
    FakeRecording recording;
    recording.columns = 4;
    for (std::size_t k = 0; k < n; ++k) {
        const auto a = s[k] + t[k];
        const auto b = s[k] * delay + t[k];
        recording.values.insert(recording.values.end(), {a.real(), a.imag(), b.real(), b.imag()});
    }
    StageRig rig;
    rig.store.add("p.wav", recording);
    auto& stage = rig.make();
    stage.handle(PhasingRequest{0.7, 0.5, 0.5});
    rig.start(start_settings({entry("p.wav", n, kStart, "P22-dual"), closing_entry(kStart)}, 48000));
    stage.player();
    const auto blocks = rig.take_data();
    ASSERT_EQ(blocks.size(), 3u);
    const auto t_gain = 0.5 * (1.0 + std::polar(1.0, 0.7 * std::numbers::pi));
    for (std::size_t k = 0; k < 2400; ++k) {
        const auto expected = std::complex<double>(t[2400 + k]) * t_gain;
        ASSERT_LT(std::abs(blocks[1].iq[1200 + k] - expected), 2e-5) << k;
    }
}

TEST(RadioInputStage, BlocksRunAcrossRecordingsAndDateFromEachRecording) {
    // Two recordings of 1.5 blocks at 192 kHz (resampled 1/4), the second starting 7 s
    // after the first.
    const std::int64_t block = 9600;
    const auto first = noise(block * 3 / 2, 5);
    const auto second = noise(block * 3 / 2, 6);
    const UtcTime second_start = kStart + std::chrono::seconds(7);
    StageRig rig;
    rig.store.add("1.wav", single_channel(first));
    rig.store.add("2.wav", single_channel(second));
    auto& stage = rig.make();
    rig.start(start_settings({entry("1.wav", block * 3 / 2, kStart), entry("2.wav", block * 3 / 2, second_start),
                              closing_entry(second_start + std::chrono::seconds(1))},
                             192000));
    stage.player();
    auto blocks = rig.take_data();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].date, kStart);
    EXPECT_EQ(blocks[1].date, kStart + Microseconds(50000));  // split block: dated in the first
    EXPECT_EQ(blocks[2].date, second_start + Microseconds(25000));
    for (const auto& b : blocks) EXPECT_EQ(b.iq.size(), 3600u);
    EXPECT_EQ(stage.state().current_file_path, "2.wav");

    // The split block is the first recording's tail followed by the second's head.
    PolyphaseResampler quarter(1, 4);
    // Half a block of history and the first recording's last half block, then the second's first.
    std::vector<std::complex<float>> extended(first.begin() + block / 2, first.end());
    extended.insert(extended.end(), second.begin(), second.begin() + block / 2);
    std::vector<std::complex<float>> expected(quarter.output_length(extended.size()));
    quarter.process(extended, expected);
    for (std::size_t k = 0; k < expected.size(); ++k)
        ASSERT_LT(std::abs(blocks[1].iq[k] - std::complex<double>(expected[k])), 1e-5) << k;

    stage.handle(SoundDone{});
    stage.player();
    const auto info = rig.take_info();
    ASSERT_EQ(info.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ProcessInfo>(info[0]));  // the half block at the end is not played
}

TEST(RadioInputStage, StartAtTheVeryEndOfARecordingReadsTheWholeBlockFromTheNext) {
    StageRig rig;
    rig.store.add("1.wav", single_channel(noise(3000, 7)));
    rig.store.add("2.wav", single_channel(noise(3 * 2400, 8)));
    auto& stage = rig.make();
    rig.start(start_settings({entry("1.wav", 3000, kStart), entry("2.wav", 3 * 2400, kStart + std::chrono::seconds(1)),
                              closing_entry(kStart + std::chrono::seconds(2))},
                             48000, 0.0, 3000));
    stage.player();  // the fake reader refuses a seek to frame 3000 of 1.wav, as real ones do
    const auto blocks = rig.take_data();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].date, kStart + Microseconds(62500));
    EXPECT_EQ(blocks[1].date, kStart + std::chrono::seconds(1) + Microseconds(50000));
    EXPECT_TRUE(rig.take_info().empty());
}

TEST(RadioInputStage, MissingRecordingsAndBadOffsetsAreReported) {
    struct Case {
        const char* what;
        std::vector<FileInfo> files;
        std::int64_t frame;
        std::string text;
    };
    const Case cases[] = {
        {"missing start recording", {entry("gone.wav", 9600, kStart), closing_entry(kStart)}, 0, "File gone.wav not found."},
        {"missing next recording across a block",
         {entry("1.wav", 3000, kStart), entry("gone.wav", 9600, kStart), closing_entry(kStart)}, 0,
         "File gone.wav not found."},
        {"start beyond a recording with a successor",
         {entry("1.wav", 3000, kStart), entry("2.wav", 9600, kStart), closing_entry(kStart)}, 4000,
         "file_offset exceeds frame count"},
        // Cut short since the data file was made: it holds 3000 frames, not 9600.
        {"recording shorter than the data file says", {entry("1.wav", 9600, kStart), closing_entry(kStart)}, 2400,
         "File 1.wav could not be read: read beyond the end."},
        // A block that runs from 1.wav into the next, which holds 1000 frames, not 9600.
        {"next recording shorter than the data file says across a block",
         {entry("1.wav", 3000, kStart), entry("short.wav", 9600, kStart), closing_entry(kStart)}, 2400,
         "File short.wav could not be read: read beyond the end."},
    };
    for (const Case& c : cases) {
        StageRig rig;
        rig.store.add("1.wav", single_channel(noise(3000, 9)));
        rig.store.add("2.wav", single_channel(noise(9600, 10)));
        rig.store.add("short.wav", single_channel(noise(1000, 11)));
        auto& stage = rig.make();
        rig.start(start_settings(c.files, 48000, 0.0, c.frame), 5);
        stage.player();
        EXPECT_TRUE(rig.take_data().empty()) << c.what;
        const auto info = rig.take_info();
        ASSERT_EQ(info.size(), 1u) << c.what;
        ASSERT_TRUE(std::holds_alternative<ProcessError>(info[0])) << c.what;
        EXPECT_EQ(std::get<ProcessError>(info[0]).text, c.text) << c.what;
        EXPECT_EQ(std::get<ProcessError>(info[0]).request_id, 5) << c.what;
        EXPECT_FALSE(stage.state().player_enabled) << c.what;
    }
}

TEST(RadioInputStage, HaltWhilePlayingFlagsTheNextBlockAndClosesTheReaderAfterIt) {
    StageRig rig;
    rig.store.add("a.wav", single_channel(noise(10 * 2400, 11)));
    auto& stage = rig.make();
    rig.start(start_settings({entry("a.wav", 10 * 2400, kStart), closing_entry(kStart)}, 48000));
    stage.player();
    rig.take_data();
    for (int i = 0; i < 3; ++i) stage.handle(SoundDone{});
    stage.handle(HaltRequest{true, true});
    EXPECT_TRUE(stage.state().stop_request);
    EXPECT_TRUE(stage.reader_open());
    stage.player();  // the stop block ends the pass: nothing behind it
    const auto blocks = rig.take_data();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].stop);
    EXPECT_TRUE(blocks[0].disable);
    EXPECT_FALSE(stage.state().player_enabled);
    EXPECT_FALSE(stage.reader_open());
    stage.player();
    EXPECT_TRUE(rig.take_data().empty());
    EXPECT_EQ(rig.store.readers_opened, 1);

    // Idle: a halt with close_file closes the reader at once.
    stage.handle(HaltRequest{true, true});
    EXPECT_FALSE(stage.reader_open());
    EXPECT_FALSE(stage.state().current_file_path.has_value());
}

TEST(RadioInputStage, RequestsOfThePlaybackControl) {
    StageRig rig;
    auto& stage = rig.make();
    stage.handle(PhasingRequest{0.5, 0.3, 0.7});
    EXPECT_EQ(stage.state().phase, 0.5);
    EXPECT_EQ(stage.state().balance_a, 0.3);
    EXPECT_EQ(stage.state().balance_b, 0.7);
    stage.handle(TestRequest{true});
    EXPECT_TRUE(stage.state().test);
    EXPECT_FALSE(stage.state().player_enabled);

    // A live config goes on to the processing stage behind what was sent before.
    PlayerSettings live;
    live.binaural_mode = "CSB";
    stage.handle(ConfigRequest{live});
    auto forwarded = rig.out->try_get();
    ASSERT_TRUE(forwarded && std::holds_alternative<ConfigMessage>(*forwarded));
    EXPECT_EQ(std::get<ConfigMessage>(*forwarded).settings.binaural_mode, "CSB");

    // A start with a negative frame begins at frame 0 and takes the dual flag from entry 0.
    stage.handle(StartRequest{1, start_settings({entry("a.wav", 1, kStart, "P22-dual"), entry("b.wav", 1, kStart, "WAV")},
                                                48000, 0.0, -5, 1)});
    EXPECT_EQ(stage.state().file_offset, 0);
    EXPECT_EQ(stage.state().file_list_index, 1);
    EXPECT_TRUE(stage.state().is_dual_channel);

    // Any word without a handler ends the stage; what waits behind it stays unread.
    EXPECT_FALSE(stage.handle(StageEnd{"reset"}));
}

TEST(RadioInputStage, RunEndsOnTheEndWordAfterTheRequestsBeforeIt) {
    StageRig rig;
    auto& stage = rig.make();
    rig.in->put(PhasingRequest{1.0, 0.2, 0.8});
    rig.in->put(StageEnd{});
    rig.in->put(TestRequest{true});
    stage.run();
    EXPECT_EQ(stage.state().phase, 1.0);
    EXPECT_FALSE(stage.state().test);
    EXPECT_EQ(rig.in->size(), 1u);
}

TEST(RadioInputStage, ALiveConfigLandsBehindTheStartConfigItFollows) {
    // The controller's setter ran right after a start: its config comes behind the
    // start's, so the processing stage cannot overwrite the newer value.
    StageRig rig;
    auto& stage = rig.make();
    rig.in->put(StartRequest{3, start_settings({closing_entry(kStart)}, 48000)});
    PlayerSettings live;
    live.binaural_mode = "FIL";
    rig.in->put(ConfigRequest{live});
    rig.in->put(StageEnd{});
    stage.run();
    auto first = rig.out->try_get();
    auto second = rig.out->try_get();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(std::get<ConfigMessage>(*first).settings.sampling_rate_hf_hz.has_value());
    EXPECT_EQ(std::get<ConfigMessage>(*second).settings.binaural_mode, "FIL");
}

TEST(RadioInputStage, RunEndsOnAStopRequestAndClosesTheReader) {
    StageRig rig;
    rig.store.add("a.wav", single_channel(noise(10 * 2400, 13)));
    auto& stage = rig.make();
    rig.start(start_settings({entry("a.wav", 10 * 2400, kStart), closing_entry(kStart)}, 48000));
    stage.player();
    ASSERT_TRUE(stage.reader_open());
    std::stop_source stop;
    stop.request_stop();
    stage.run(stop.get_token());  // the program's end: returns without an end word
    EXPECT_FALSE(stage.reader_open());
}

TEST(RadioInputStage, OscillatorPhaseWrapsForNegativeFrequencies) {
    StageRig rig;
    rig.store.add("a.wav", single_channel(noise(30, 12)));
    auto& stage = rig.make();
    PlayerSettings settings = start_settings({entry("a.wav", 30, kStart), closing_entry(kStart)}, 200);
    settings.sampling_rate_if_hz = 200;
    settings.sampling_rate_af_hz = 100;
    settings.lo_frequency_hz = -0.25;
    rig.start(settings);
    SampleBlock block;
    block.values.assign(20, 0.0f);  // 10 frames
    stage.process_datablock(block, kStart);
    EXPECT_DOUBLE_EQ(stage.state().oscillator_phase, 1.5);  // −2.5 modulo 2
}

// A seek while playing: the halt's stop block still comes from the old place
// with the old settings; then the new playback's config and its first block,
// whose history is the recording just before the new place, mixed by the same
// oscillator.
TEST(RadioInputStage, SeekSendsTheStopBlockFirstAndStartsWithTheFramesBeforeTheNewPlace) {
    StageRig rig;
    const auto samples = noise(40 * 2400, 14);
    rig.store.add("a.wav", single_channel(samples));
    auto& stage = rig.make();
    const std::vector<FileInfo> files{entry("a.wav", 40 * 2400, kStart), closing_entry(kStart)};
    rig.start(start_settings(files, 48000, 0.25));
    stage.player();
    rig.out->clear();
    for (int i = 0; i < 3; ++i) stage.handle(SoundDone{});

    const std::int64_t new_place = 20 * 2400 + 7;
    rig.in->put(HaltRequest{false, false});
    rig.in->put(StartRequest{8, start_settings(files, 48000, 0.25, new_place)});
    PlayerSettings live;
    live.binaural_mode = "I/Q";
    rig.in->put(ConfigRequest{live});
    while (auto request = rig.in->try_get()) stage.handle(std::move(*request));
    stage.player();

    std::vector<ProcessingMessage> sent;
    while (auto message = rig.out->try_get()) sent.push_back(std::move(*message));
    ASSERT_GE(sent.size(), 5u);
    const auto& stop = std::get<IqDataMessage>(sent[0]);
    EXPECT_TRUE(stop.stop);
    EXPECT_EQ(stop.request_id, 7);
    EXPECT_EQ(stop.date, kStart + Microseconds(150000));  // the old place goes on
    EXPECT_EQ(std::get<ConfigMessage>(sent[1]).settings.frame_number_start, new_place);
    EXPECT_EQ(std::get<ConfigMessage>(sent[2]).settings.binaural_mode, "I/Q");
    const auto& first = std::get<IqDataMessage>(sent[3]);
    EXPECT_TRUE(first.restart);
    EXPECT_EQ(first.request_id, 8);
    // History of 1200 frames, then the block: all of it the recording from
    // new_place − 1200 on, mixed by exp(jπ·0.25·k) with k = 0 at new_place.
    for (std::size_t i = 0; i < 3600; i += 7) {
        const auto k = static_cast<std::int64_t>(i) - 1200;
        const std::complex<double> expected =
            std::complex<double>(samples[static_cast<std::size_t>(new_place + k)]) *
            std::polar(1.0, std::numbers::pi * 0.25 * static_cast<double>(k));
        ASSERT_LT(std::abs(first.iq[i] - expected), 2e-5) << i;
    }
}

// A start with less recording before it than a history (at or near a
// recording's first frame): the IF samples up to the first one made of recorded
// frames alone mirror those after it, so the carrier does not start with a step.
// From that sample on the block is what a recording with frames before the start
// gives. Cases: no resampling and a 96 kHz recording (one step 1/2), started at
// frame 0, a few frames in, and a whole history in.
TEST(RadioInputStage, AStartNearARecordingsFirstFrameMirrorsTheMissingHistory) {
    struct Case {
        std::int64_t rate;
        std::int64_t start;
    };
    for (const Case c : {Case{48000, 0}, Case{48000, 500}, Case{96000, 0}, Case{96000, 1000}, Case{96000, 2400}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz from frame " + std::to_string(c.start));
        const std::int64_t block = c.rate / 20, history = block / 2;
        const auto samples = noise(static_cast<std::size_t>(4 * block), 21);
        // The same frames with a whole history of other frames in front.
        auto longer = noise(static_cast<std::size_t>(history), 22);
        longer.insert(longer.end(), samples.begin(), samples.end());
        const auto play = [&](const std::vector<std::complex<float>>& recording, std::int64_t start) {
            StageRig rig;
            rig.store.add("a.wav", single_channel(recording));
            auto& stage = rig.make();
            const auto frames = static_cast<std::int64_t>(recording.size());
            rig.start(start_settings({entry("a.wav", frames, kStart), closing_entry(kStart)}, c.rate, 0.1, start));
            stage.player();
            return rig.take_data();
        };
        const auto mirrored = play(samples, c.start);
        const auto whole = play(longer, c.start + history);
        ASSERT_FALSE(mirrored.empty());
        ASSERT_FALSE(whole.empty());
        const auto& first = mirrored.front().iq;
        const std::size_t point = mirrored.front().mirrored;
        EXPECT_EQ(whole.front().mirrored, 0u);
        if (c.start >= history) {
            EXPECT_EQ(point, 0u);
        } else {
            // The first IF sample made of recorded frames alone: the frames missing,
            // taken to the IF rate, plus the reach of the resampler's filter.
            const std::size_t missing_if = static_cast<std::size_t>((history - c.start) * 48000 / c.rate);
            EXPECT_GE(point, missing_if);
            EXPECT_LE(point, missing_if + (c.rate == 48000 ? 0 : 24));
            for (std::size_t k = 1; k <= point; ++k) ASSERT_EQ(first[point - k], first[point + k]) << k;
        }
        for (std::size_t i = point; i < first.size(); ++i)
            ASSERT_LT(std::abs(first[i] - whole.front().iq[i]), 1e-5) << i;
    }
}

}  // namespace
}  // namespace brellix
