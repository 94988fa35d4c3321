/*
 * Drives quarvelRadio from outside and reads what it sends on its stages' queues. Most tests use
 * fake stages that hand over their queues and return, so the test is the only reader and sees each
 * message in the order it was sent. The shut-down and crash tests need stages that keep running,
 * throw or hang, and replace single entries for that. The last test puts the real input stage
 * behind the controller and plays a generated file to its end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "fake_radio_stages.h"
#include "recording/band_recording.h"
#include "support/temp_dir.h"
#include "radio/quarvel_radio.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::FakeStages;

// Takes what is queued now without waiting, so it suits messages the controller has already put
// there before its call returned. No stage may be reading the same queue, or it would take some of
// them. A second drain returns only what was sent in between.
template <typename Message>
std::vector<Message> drain(const QueueHandle<Message>& queue) {
    std::vector<Message> messages;
    while (auto m = queue->try_get()) messages.push_back(std::move(*m));
    return messages;
}

// One recording followed by a default-constructed closing entry. The path need not exist, since
// the fake input stage opens nothing.
std::vector<FileInfo> recordings() {
    FileInfo file;
    file.path = "/r/a.wav";
    file.frames = 2000000;
    file.file_format = "WAV";
    return {file, FileInfo{}};
}

TEST(QuarvelRadio, StartCarriesEveryDesignThenOnlyWhatChanged) {
    FakeStages fakes;
    // Without serve the stages return right after handing over their queues, which leaves the
    // messages for drain().
    quarvelRadio radio(fakes.entries());
    radio.radio_startup();
    // The queues are empty handles until each stage has run, so this wait must come before the
    // first drain.
    auto& q = fakes.ready();
    EXPECT_TRUE(radio.is_radio_running());
    EXPECT_EQ(radio.get_demodulator(), "AM");

    radio.set_bandpass(0, 6000);  // not playing: waits for the start
    EXPECT_TRUE(drain(q.input).empty());
    EXPECT_TRUE(drain(q.processing).empty());

    radio.start_playback(recordings(), 0, 1000, 2000000, 1000000, 1010000, "AM", 1);
    auto sent = drain(q.input);
    // A start is a pair of messages: the halt comes first, then the new playback. That is why the
    // later checks look for the start at index 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<HaltRequest>(sent[0]));
    const auto& first = std::get<StartRequest>(sent[1]);
    EXPECT_EQ(first.request_id, 1);
    // The playback as asked for, and every design, as the stages hold none yet.
    const PlayerSettings& start = first.settings;
    EXPECT_EQ(start.demodulator, "AM");
    ASSERT_TRUE(start.file_list.has_value());
    EXPECT_EQ(start.file_list->front().path, "/r/a.wav");
    EXPECT_EQ(start.file_index_start, 0);
    EXPECT_EQ(start.frame_number_start, 1000);
    EXPECT_EQ(start.sampling_rate_hf_hz, 2000000);
    EXPECT_EQ(start.center_frequency_hz, 1000000.0);
    EXPECT_EQ(start.playback_frequency_hz, 1010000.0);
    EXPECT_EQ(start.processing_blocks_per_second, 20);
    for (const bool present : {start.bandpass.has_value(), start.output_bandpass.has_value(),
                               start.carrier_offset.has_value(), start.bfo.has_value(), start.bandstop.has_value(),
                               start.eliminators.has_value(), start.binaural_mode.has_value(),
                               start.carrier_view_fft_resolution_hz.has_value(), start.sampling_rate_af_hz.has_value()})
        EXPECT_TRUE(present);
    // 2 x (1 000 000 - 1 010 000) / 2 000 000 half-turns per sample.
    EXPECT_DOUBLE_EQ(*first.settings.lo_frequency_hz, -0.01);
    EXPECT_EQ(first.settings.sampling_rate_if_hz, 48000);
    ASSERT_TRUE(first.settings.bfo.has_value());
    // The outer optional is set and the inner one empty: the key is sent, and its content says
    // off. An absent key would leave a stage with what it already held.
    EXPECT_FALSE(first.settings.bfo->has_value());       // AM: oscillator off
    EXPECT_FALSE(first.settings.bandstop->has_value());  // no notches
    EXPECT_TRUE(first.settings.eliminators->empty());
    // Set by the start call itself; the fake stages never report back.
    EXPECT_TRUE(radio.is_radio_playing());

    // While playing a setter's designs go at once, through the input stage.
    radio.set_bandpass(0, 8000);
    sent = drain(q.input);
    // One setter call gives one message, even though two designs changed.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<ConfigRequest>(sent[0]).settings.key_names(),
              (std::vector<std::string>{"bandpass", "output_bandpass"}));
    radio.set_bandpass(0, 8000);  // unchanged: an empty config all the same
    sent = drain(q.input);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::get<ConfigRequest>(sent[0]).settings.empty());

    // Same recording and demodulator, another frequency: only the playback keys.
    radio.start_playback(recordings(), 0, 5000, 2000000, 1000000, 990000, "AM", 2);
    sent = drain(q.input);
    ASSERT_EQ(sent.size(), 2u);
    const auto& second = std::get<StartRequest>(sent[1]).settings;
    // Designs that the stages already hold are left out, so a retune need not repeat them.
    EXPECT_FALSE(second.bandpass.has_value());
    EXPECT_FALSE(second.bfo.has_value());
    // The sign follows centre minus playback frequency: 2 × (1000000 - 990000) / 2000000 = 0.01,
    // against -0.01 for the first start.
    EXPECT_DOUBLE_EQ(*second.lo_frequency_hz, 0.01);
    EXPECT_EQ(second.playback_frequency_hz, 1010000);  // kept from the start that changed the chain

    // FM changes both rates and redesigns everything that depends on them.
    radio.start_playback(recordings(), 0, 0, 2000000, 1000000, 990000, "FM", 3);
    sent = drain(q.input);
    // Index 0 is again the halt; at() throws if the start is missing instead of reading past the
    // end.
    const auto& fm = std::get<StartRequest>(sent.at(1)).settings;
    EXPECT_EQ(fm.sampling_rate_if_hz, 192000);
    EXPECT_EQ(fm.sampling_rate_af_hz, 48000);
    // Searches by name, so the test does not depend on the order of the keys or on further keys in
    // the message.
    for (const char* key : {"bandpass", "output_bandpass", "carrier_offset", "bandstop", "eliminators"}) {
        const auto names = fm.key_names();
        EXPECT_NE(std::find(names.begin(), names.end(), key), names.end()) << key;
    }
    EXPECT_FALSE(fm.binaural_mode.has_value());  // depends on no rate
}

TEST(QuarvelRadio, CarrierOffsetReportsAndRedesignsOnlyForManualTuning) {
    FakeStages fakes;
    quarvelRadio radio(fakes.entries());
    radio.radio_startup();
    auto& q = fakes.ready();
    radio.set_carrier_offset(12.5);  // before any playback: request id 0, AM: no design
    auto info = drain(q.info);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(std::get<PllInfo>(info[0]).request_id, 0);
    EXPECT_FALSE(std::get<PllInfo>(info[0]).manual_tuning);
    // In AM the offset is reported but not taken into the next settings.
    EXPECT_FALSE(radio.player_settings_next().carrier_offset == 12.5);

    radio.start_playback(recordings(), 0, 0, 2000000, 1000000, 1001000, "USB", 4);
    // Clears the halt and the start, so that the next drain shows only what the offset change
    // sends.
    drain(q.input);
    radio.set_carrier_offset(1000);
    info = drain(q.info);
    ASSERT_EQ(info.size(), 1u);
    // The report carries the id of the latest start, where it was 0 before any playback.
    EXPECT_EQ(std::get<PllInfo>(info[0]).request_id, 4);
    EXPECT_TRUE(std::get<PllInfo>(info[0]).manual_tuning);
    auto sent = drain(q.input);
    ASSERT_EQ(sent.size(), 1u);
    const auto& live = std::get<ConfigRequest>(sent[0]).settings;
    // The manual offset also moves the oscillator, so both designs must travel in the same
    // message.
    EXPECT_EQ(live.key_names(), (std::vector<std::string>{"carrier_offset", "bfo"}));
    // At an IF rate of 48000 Hz one period of 1000 Hz is 48 samples, so a table length divisible
    // by 48 holds whole periods.
    EXPECT_EQ(live.bfo->value().size() % 48, 0u);
}

// Changes notches and eliminators in turn and checks that each message names only the design that
// was touched. A shared cache would resend the other one or miss a change.
TEST(QuarvelRadio, NotchesAndEliminatorsKeepTheirOwnCaches) {
    FakeStages fakes;
    quarvelRadio radio(fakes.entries());
    radio.radio_startup();
    auto& q = fakes.ready();
    radio.start_playback(recordings(), 0, 0, 2000000, 1000000, 1001000, "AM", 1);
    // Removes the start, which carries both designs, before the single changes are read.
    drain(q.input);
    radio.set_bandstop({{1000, 200}});
    auto sent = drain(q.input);
    EXPECT_EQ(std::get<ConfigRequest>(sent.at(0)).settings.key_names(), std::vector<std::string>{"bandstop"});
    radio.set_eliminator({{-9000, 5000, 0.5}});
    sent = drain(q.input);
    EXPECT_EQ(std::get<ConfigRequest>(sent.at(0)).settings.key_names(), std::vector<std::string>{"eliminators"});
    radio.set_bandstop({});  // none switches the notches off
    sent = drain(q.input);
    const auto& off = std::get<ConfigRequest>(sent.at(0)).settings;
    // Present but empty is the message that turns the notches off; if the key were absent, the
    // stages would keep the 1000 Hz notch.
    ASSERT_TRUE(off.bandstop.has_value());
    EXPECT_FALSE(off.bandstop->has_value());
    // An impossible notch keeps the previous design instead of failing.
    radio.set_bandstop({{1000, 0}});
    // The width of 0 is the impossible part. The call still sends its config, with no key in it,
    // so the earlier state stands.
    sent = drain(q.input);
    EXPECT_TRUE(std::get<ConfigRequest>(sent.at(0)).settings.empty());
}

// Nothing is playing here, yet these operations send at once, unlike the filter setters, which
// wait for a start.
TEST(QuarvelRadio, ControlOperationsSendOneMessageToTheirStage) {
    FakeStages fakes;
    quarvelRadio radio(fakes.entries());
    radio.radio_startup();
    auto& q = fakes.ready();
    radio.stop_player(true);
    radio.set_phasing(90, 1.0, 0.5);
    radio.test(true);
    auto input = drain(q.input);
    ASSERT_EQ(input.size(), 3u);
    // The single argument true sets both flags of the halt.
    EXPECT_TRUE(std::get<HaltRequest>(input[0]).disable);
    EXPECT_TRUE(std::get<HaltRequest>(input[0]).close_file);
    // Degrees go out as half-turns: 90 / 180 = 0.5. That the second balance is also 0.5 comes from
    // the third argument.
    EXPECT_EQ(std::get<PhasingRequest>(input[1]).phase, 0.5);
    EXPECT_EQ(std::get<PhasingRequest>(input[1]).balance_b, 0.5);
    EXPECT_TRUE(std::get<TestRequest>(input[2]).enabled);
    EXPECT_FALSE(radio.is_radio_playing());

    radio.set_volume(0.7);
    radio.set_balance(0.2, 0.9);
    radio.set_spikefilter(1.0);
    radio.start_recording("/tmp/clip.wav");
    radio.stop_recording(true);
    radio.test_wav_dump("/tmp", 3);
    radio.set_sound_device("", "ALSA");
    // The output queue keeps the order of the calls above, so each index below stands for one
    // call.
    auto output = drain(q.output);
    ASSERT_EQ(output.size(), 7u);
    EXPECT_EQ(std::get<VolumeMessage>(output[0]).volume, 0.7);
    EXPECT_EQ(std::get<BalanceMessage>(output[1]).volume_r, 0.9);
    EXPECT_EQ(std::get<SpikeFilterMessage>(output[2]).strength, 1.0);
    EXPECT_EQ(std::get<RecordingStartMessage>(output[3]).filepath, "/tmp/clip.wav");
    EXPECT_TRUE(std::get<RecordingStopMessage>(output[4]).force);
    EXPECT_EQ(std::get<TestWavDumpMessage>(output[5]).file_count, 3);
    EXPECT_EQ(std::get<SoundDeviceMessage>(output[6]).api, "ALSA");

    EXPECT_EQ(radio.get_radio_data_queue(false), q.info);
    radio.set_fftdata(10.0, 200, true);
    auto processing = drain(q.processing);
    // The first message comes from get_radio_data_queue(false), which switches the FFT data off
    // besides returning the queue; the second comes from set_fftdata.
    ASSERT_EQ(processing.size(), 2u);
    EXPECT_FALSE(std::get<FftDataEnable>(processing[0]).enabled);
    EXPECT_EQ(std::get<FftDataMode>(processing[1]).sample_num, 200);
    EXPECT_EQ(radio.get_demodulator_list().size(), 6u);
    EXPECT_EQ(radio.get_binaural_modes().back(), "I±Q");
}

// Records which requests the input stage takes, to pin the order of the shut-down.
TEST(QuarvelRadio, ShutdownEndsEveryStageInOrderAndOnlyOnce) {
    FakeStages fakes;
    // With serve the other stages wait for their end words, so the shut-down has running stages to
    // end.
    auto entries = fakes.entries(true);
    // Written by the stage's thread without a lock, so the test reads it only after the shut-down
    // has succeeded. The shared pointer keeps it alive for as long as the entry exists.
    auto seen = std::make_shared<std::vector<std::size_t>>();  // alternatives the input stage took
    entries.input = [seen](InputQueue in, ProcessingQueue, InfoQueue, std::stop_token) {
        for (;;) {
            const InputRequest request = in->get();
            seen->push_back(request.index());
            if (std::holds_alternative<StageEnd>(request)) return;
        }
    };
    quarvelRadio radio(entries);
    radio.radio_startup();
    radio.start_playback(recordings(), 0, 0, 2000000, 1000000, 1001000, "AM", 1);
    EXPECT_EQ(radio.radio_shutdown(), std::make_pair(true, std::string()));
    // halt, start, then the shut-down's halt (disable) before the end word.
    const std::vector<std::size_t> expected{InputRequest(HaltRequest{}).index(), InputRequest(StartRequest{}).index(),
                                            InputRequest(HaltRequest{}).index(), InputRequest(StageEnd{}).index()};
    // Comparing whole vectors also rules out extra messages and any request taken after the end
    // word.
    EXPECT_EQ(*seen, expected);
    EXPECT_FALSE(radio.is_radio_running());
    EXPECT_FALSE(radio.is_radio_playing());
    // A repeated shut-down with no stage left reports success again, with an empty text.
    EXPECT_EQ(radio.radio_shutdown(), std::make_pair(true, std::string()));
}

TEST(QuarvelRadio, AStageThatThrowsReportsItsCrashText) {
    FakeStages fakes;
    auto entries = fakes.entries(true);
    // Stands for a stage that fails as soon as it starts. The exception must be caught on the
    // stage's own thread, since one that leaves a thread function ends the program.
    entries.output = [](OutputQueue, InputQueue, InfoQueue, std::stop_token) { throw std::runtime_error("no sound device"); };
    quarvelRadio radio(entries);
    radio.radio_startup();
    const InfoQueue info = radio.get_radio_data_queue(true);
    // Waits with a limit, because the crash is reported from another thread at some later moment;
    // without a report the test fails after 5 seconds instead of hanging.
    auto crash = info->get(5s);
    ASSERT_TRUE(crash.has_value());
    const auto& report = std::get<ProcessCrash>(*crash);
    // The report belongs to no playback, so its id is -1, which differs from the 0 used before a
    // first start.
    EXPECT_EQ(report.request_id, -1);
    EXPECT_TRUE(report.text.starts_with("Crash in process radioOutputStage\n")) << report.text;
    EXPECT_NE(report.text.find("no sound device"), std::string::npos);
    EXPECT_EQ(radio.radio_shutdown().first, true);  // the crashed stage has ended already
}

TEST(QuarvelRadio, AStuckStageIsNamedWhenTheBudgetRunsOut) {
    // The fake clock moves one second per look, so the 5-second budget runs out
    // while the input stage still waits.
    FakeStages fakes;
    auto entries = fakes.entries();  // the other stages end at once
    // The stage shares this flag with the test. It must be set before the end, or the input stage
    // would loop for ever, as it ignores its queue and its stop token.
    auto release = fakes.release_stuck;
    entries.input = [release](InputQueue, ProcessingQueue, InfoQueue, std::stop_token) {
        while (!release->load()) std::this_thread::sleep_for(1ms);
    };
    // Starts at the clock's zero point; only differences matter for the budget. Each call adds a
    // second before returning, and the sleep does nothing, so the budget runs out without real
    // waiting.
    auto fake_now = std::make_shared<std::chrono::steady_clock::time_point>();
    quarvelRadio::Timing timing{[fake_now] { return *fake_now += 1s; }, [](std::chrono::milliseconds) {}};
    quarvelRadio radio(entries, {}, timing);
    radio.radio_startup();
    // The input stage never hands over its queues; wait for the other three to end.
    for (int i = 0; i < 2000; ++i) {
        {
            // ready() would not do here: it also waits for the input queue, which this entry never
            // stores, and would record a failure.
            std::lock_guard lock(fakes.handles->mutex);
            if (fakes.handles->processing && fakes.handles->output && fakes.handles->carrier) break;
        }
        std::this_thread::sleep_for(1ms);
    }
    // A stage stores its queue shortly before its function returns. The pause lets those threads
    // finish, as one still running could add its name to the exact text expected below.
    std::this_thread::sleep_for(50ms);
    const auto [ok, message] = radio.radio_shutdown();
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Some processes failed to exit:\n- proc_mainloop\n");
    // The radio stays running after a failed shut-down, which is what lets the call be repeated.
    EXPECT_TRUE(radio.is_radio_running());
    release->store(true);
    // A later shut-down, with a fresh budget, succeeds once the stage has ended.
    for (int i = 0; i < 1000 && !radio.radio_shutdown().first; ++i) {}
    // The loop above also ends after 1000 failures, so this check tells whether a shut-down did
    // succeed.
    EXPECT_FALSE(radio.is_radio_running());
}

// Counts the controller's sleeps to see how many passes clear_queues makes.
TEST(QuarvelRadio, ClearQueuesTakesOneMessagePerQueueAndPass) {
    FakeStages fakes;
    int sleeps = 0;
    // The clock is the real one; only the sleep is replaced, by a counter.
    quarvelRadio::Timing timing{[] { return std::chrono::steady_clock::now(); },
                                [&sleeps](std::chrono::milliseconds) { ++sleeps; }};
    quarvelRadio radio(fakes.entries(), {}, timing);
    radio.radio_startup();
    auto& q = fakes.ready();
    for (int i = 0; i < 3; ++i) radio.set_volume(0.5);
    radio.clear_queues(true, true, true, true, true);
    // Three messages in one queue need three passes with a sleep each. The pass that finds nothing
    // ends the call without sleeping, so the second call leaves the count at 3.
    EXPECT_EQ(sleeps, 3);
    EXPECT_TRUE(q.output->empty());
    radio.clear_queues(true, true, true, true, true);
    EXPECT_EQ(sleeps, 3);
}

TEST(QuarvelRadio, PlaysAGeneratedRecordingThroughTheRealInputStage) {
    // Controller and input stage as in the program, the stages behind them passing
    // blocks straight through: 1.5 s at 192 kHz are exactly 30 blocks of 50 ms,
    // then the end of the recording.
    test::TempDir folder;
    BandRecording spec;
    spec.sampling_rate_hz = 192000;
    spec.center_frequency_hz = 1000000;
    spec.start = utc_time(2026, 3, 4, 5, 6, 7);
    // 288000 frames. At 20 blocks per second a block is 9600 frames, and 288000 / 9600 = 30 leaves
    // no remainder.
    spec.frames = 192000 * 3 / 2;
    spec.carriers = {{1010000.0, 0.3, 0.0}};
    const auto path = folder.path() / "band.wav";
    write_band_recording(path, spec);
    FileInfo file;
    file.path = path.string();
    file.name = "band.wav";
    file.frames = spec.frames;
    file.date = spec.start;
    file.file_format = "WAV";
    // The list ends with an entry that has no path, only the time at which the recording stops:
    // 1.5 s after its start.
    FileInfo closing;
    closing.date = spec.start + std::chrono::milliseconds(1500);

    FakeStages fakes;
    auto entries = fakes.entries();
    // An empty function in an entry makes the controller run its own stage there.
    entries.input = {};  // the real one
    auto blocks = std::make_shared<std::atomic<int>>(0);
    // Replaces the three entries behind the input stage. Its SoundDone messages tell the input
    // stage that a block has been played.
    fakes.pass_through(entries, blocks);
    quarvelRadio radio(entries);
    radio.radio_startup();
    const InfoQueue info = radio.get_radio_data_queue(true);
    radio.start_playback({file, closing}, 0, 0, 192000, 1000000, 1010000, "AM", 9);

    // Filled from the play reports, one per block, in the order the output stage handled them.
    std::vector<UtcTime> dates;
    std::optional<ProcessInfo> end;
    // The end notice and the last blocks' play reports come from different stages,
    // in either order.
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         (!end || dates.size() < 30) && std::chrono::steady_clock::now() < deadline;) {
        // The short limit returns control to the loop, so that the 20-second deadline is checked
        // even when no message comes.
        auto message = info->get(100ms);
        if (!message) continue;
        if (auto* played = std::get_if<RadioInfo>(&*message)) dates.push_back(played->date);
        if (auto* notice = std::get_if<ProcessInfo>(&*message)) end = *notice;
        // The crash text is read only if the check fails, that is, when the message does hold a
        // ProcessCrash; otherwise std::get would throw.
        ASSERT_FALSE(std::holds_alternative<ProcessCrash>(*message)) << std::get<ProcessCrash>(*message).text;
    }
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->text, "Playback reached end of recording.");
    EXPECT_EQ(end->request_id, 9);
    EXPECT_EQ(radio.radio_shutdown().first, true);
    // Checked before the loop below, so that a missing block shows up as a wrong count and not
    // just as fewer comparisons.
    ASSERT_EQ(dates.size(), 30u);
    // Block i starts 50 × i ms into the recording, so the last one, with i = 29, is dated 1450 ms
    // after the start. A lost, repeated or reordered block would shift the dates.
    for (std::size_t i = 0; i < dates.size(); ++i) EXPECT_EQ(dates[i], spec.start + std::chrono::milliseconds(50 * i));
    // The processing stage took no more blocks than were played.
    EXPECT_EQ(blocks->load(), 30);
}

}  // namespace
}  // namespace brellix
