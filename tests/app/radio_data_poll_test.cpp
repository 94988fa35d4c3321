// The receiver's info queue drained into the panel, the play position and the
// window; the play marker's scroll rule; the level read-outs.
#include <gtest/gtest.h>

#include "app/player_fakes.h"
#include "app/player_marker.h"
#include "app/radio_data_poll.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using brellix::test::at;
using test::FakeHost;
using test::RecordingPanel;

// The poll under test works on the same host, panel and state that the tests change and read. They
// are declared before it because its initializer takes them.
struct PollTest : ::testing::Test {
    FakeHost host;
    RecordingPanel panel;
    PlayState state;
    RadioDataPoll poll{host, panel, state};
    InfoQueue queue = make_queue<InfoMessage>();

    void SetUp() override {
        // Request 7 is the playback under way in these tests. Messages with any other id stand for
        // playbacks that are over.
        state.play_request_id = 7;
        poll.set_queue(queue);
        host.position.set(999.0, at(11, 0));
    }
};

TEST_F(PollTest, WithoutTheQueueATickTakesNothing) {
    // SetUp gives the queue to the fixture's poll only, so this one has none. The error would open
    // a box if it were taken, whatever its id.
    RadioDataPoll idle{host, panel, state};
    queue->put(ProcessError{7, "x"});
    idle.poll_radio_data();
    EXPECT_EQ(queue->size(), 1u);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PollTest, OneSpectrumPerTickTheOthersDropped) {
    queue->put(FftDataInfo{7, {1.0}});
    queue->put(FftDataInfo{7, {2.0}});
    // The carrier analysis carries id 3, not 7, and still reaches the panel: the id check does not
    // apply to it.
    queue->put(CarrierAnalysisInfo{3, 4.0, std::vector<double>(6000)});
    queue->put(FftDataInfo{1, {3.0}});
    poll.poll_radio_data();
    EXPECT_EQ(panel.spectra, std::vector<std::vector<double>>{{1.0}});
    EXPECT_EQ(panel.calls, std::vector<std::string>{"carrier_data 4.0"});
    EXPECT_TRUE(queue->empty());
    // The limit counts per tick, so a spectrum queued after the first tick is shown by the next
    // one.
    queue->put(FftDataInfo{7, {4.0}});
    poll.poll_radio_data();
    EXPECT_EQ(panel.spectra.back(), std::vector<double>{4.0});
}

TEST_F(PollTest, ReportsOfEarlierPlaybacksAreDroppedAndTheTickGoesOn) {
    // What a burst of starts leaves queued: each earlier playback's last dates,
    // PLL reports and spectra ahead of the one playing.
    state.radio_data_last_time_second = 59;
    // A spectrum of ids 1 to 6 must not use up the tick's single spectrum, or the 7.0 queued
    // behind them would never show.
    for (int id = 1; id <= 6; ++id) {
        queue->put(FftDataInfo{id, {double(id)}});
        queue->put(RadioInfo{id, at(10, id)});
        queue->put(PllInfo{id, double(id), true, true});
    }
    // An error is shown even when its playback is over, unlike the dates, PLL reports and spectra
    // around it.
    queue->put(ProcessError{6, "File x not found."});
    queue->put(FftDataInfo{7, {7.0}});
    queue->put(RadioInfo{7, at(12, 0)});
    queue->put(PllInfo{7, 20.0, false, false});
    poll.poll_radio_data();
    EXPECT_TRUE(queue->empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], (std::pair<std::string, std::string>{"Error", "File x not found."}));
    EXPECT_EQ(panel.spectra, std::vector<std::vector<double>>{{7.0}});
    EXPECT_EQ(panel.dates, std::vector<UtcTime>{at(12, 0)});
    EXPECT_EQ(host.position.date(), at(12, 0));
    EXPECT_EQ(panel.calls, std::vector<std::string>{"frequency none 20.0"});
    EXPECT_EQ(state.frequency_offset_hz, 20.0);
}

TEST_F(PollTest, ThePositionFollowsEveryDateTheMarkerEverySecond) {
    state.radio_data_last_time_second = 59;
    // The 21 dates run from 12:00:00.000 to 12:00:01.000. The second changes twice, from the
    // preset 59 to 0 at k = 0 and from 0 to 1 at k = 20, hence two marker updates.
    for (int k = 0; k <= 20; ++k) queue->put(RadioInfo{7, at(12, 0) + k * 50ms});
    poll.poll_radio_data();
    EXPECT_EQ(host.position.date(), at(12, 0, 1));
    EXPECT_EQ(host.position.frequency_khz(), 999.0);
    EXPECT_EQ(panel.dates, (std::vector<UtcTime>{at(12, 0), at(12, 0, 1)}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"marker", "database time", "marker", "database time"}));
    // The seconds value survives a new playback: the same second waits.
    host.calls.clear();
    // Only the second of the minute is compared: 13:00:01 follows 12:00:01, so the marker stays
    // put though an hour has passed. The position takes the new date all the same.
    queue->put(RadioInfo{7, at(13, 0, 1)});
    poll.poll_radio_data();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.position.date(), at(13, 0, 1));
}

TEST_F(PollTest, PllReportsMoveTheReadOutAndTheExactFrequency) {
    // With both flags false the report moves the read-out and the stored offset but asks for no
    // exact frequency. Either flag alone is enough for that, as the next two reports show.
    queue->put(PllInfo{7, 12.5, false, false});
    poll.poll_radio_data();
    EXPECT_EQ(panel.calls, std::vector<std::string>{"frequency none 12.5"});
    EXPECT_EQ(state.frequency_offset_hz, 12.5);
    EXPECT_TRUE(host.calls.empty());
    queue->put(PllInfo{7, -250.0, true, false});
    queue->put(PllInfo{7, 30.0, false, true});
    poll.poll_radio_data();
    // The offset in Hz is added to the 999 kHz position: 999 - 0.250 = 998.75 and 999 + 0.030 =
    // 999.03.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"database exact 998.75", "database exact 999.03"}));
    // A stale one is dropped, what follows it taken in the same tick.
    queue->put(PllInfo{3, 1.0, true, true});
    // The spike count has the same stale id as the PLL report before it, yet it is shown.
    queue->put(SpikeCounterInfo{3, 42});
    poll.poll_radio_data();
    EXPECT_EQ(state.frequency_offset_hz, 30.0);
    EXPECT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(panel.spike_texts, std::vector<std::string>{"42"});
}

TEST_F(PollTest, NoticesRecordingEndsAndCrashesAreTakenWhateverTheirId) {
    queue->put(ProcessInfo{1, "Playback reached end of recording."});
    queue->put(RecordingCompleteInfo{2, "/clips/a-2.wav"});
    queue->put(ProcessCrash{-1, "Crash in process radioOutputStage\ntrace"});
    // Queued behind the crash to show that a crash does not end the tick. It accounts for the one
    // box, as the crash goes to the host by its own call.
    queue->put(ProcessError{3, "after the crash"});
    poll.poll_radio_data();
    EXPECT_EQ(host.status_text, "Playback reached end of recording.");
    EXPECT_TRUE(host.status_long);
    EXPECT_TRUE(state.recording_complete_flag);
    EXPECT_EQ(state.recorded_clip_path, "/clips/a-2.wav");
    EXPECT_EQ(host.crashes, std::vector<std::string>{"Crash in process radioOutputStage\ntrace"});
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(PollTest, ARetiredGenerationEndsTheTickUnderWay) {
    // Retires the poll from inside the message box, while the poll is still in its loop over the
    // queue.
    struct RetiringHost : FakeHost {
        RadioDataPoll* poll = nullptr;
        void message_box(const std::string& title, const std::string& text) override {
            FakeHost::message_box(title, text);
            poll->retire();
        }
    } retiring;
    RadioDataPoll own{retiring, panel, state};
    retiring.poll = &own;
    own.set_queue(queue);
    queue->put(ProcessError{1, "first"});
    queue->put(ProcessError{1, "second"});
    own.poll_radio_data();
    EXPECT_EQ(retiring.boxes.size(), 1u);
    // The second error stays queued: the poll must notice the retirement before it takes another
    // message.
    EXPECT_EQ(queue->size(), 1u);
}

TEST_F(PollTest, LevelReadOutsAtThePlayPosition) {
    // 500 .. 1710 kHz, rows from 18:00 a minute apart, SNR 20 everywhere (noise -100).
    brellix::test::AnalysisBuilder builder;
    builder.raster(500, 1710, 10).rows(at(18, 0), 30, 1min);
    auto dc = builder.build("analysis_10k");
    for (auto& row : dc->analysis_10k.data) std::fill(row.signal.begin(), row.signal.end(), -80.0f);
    AnalysisInterface10kLowRes geometry(dc, nullptr);
    // The host keeps a plain pointer to this local object and outlives it, so the pointer must not
    // be used after the test body.
    host.geometry = &geometry;
    host.position.set(1000.0, at(18, 5));
    EXPECT_DOUBLE_EQ(poll.get_current_dbm(), -80.0);
    EXPECT_DOUBLE_EQ(poll.get_current_snr_db(), 20.0);
    // One point lies above the raster's 1710 kHz, the other before the first row at 18:00. Both
    // read-outs then give 0.0.
    for (const auto& [khz, date] : {std::pair{1800.0, at(18, 5)}, std::pair{1000.0, at(17, 0)}}) {
        host.position.set(khz, date);
        EXPECT_EQ(poll.get_current_dbm(), 0.0);
        EXPECT_EQ(poll.get_current_snr_db(), 0.0);
    }
    host.geometry = nullptr;
    EXPECT_EQ(poll.get_current_dbm(), 0.0);
}

TEST(PlayerMarker, TheImageMovesOnlyByWhatIsMissing) {
    // The marker keeps 4 pixels from each edge, and the shift is the corrected place minus the
    // asked one: 4 - 1 = 3.
    const MarkerPlacement left = keep_marker_inside(1, 300, 800, 600);
    EXPECT_EQ(left.x, 4);
    EXPECT_EQ(left.shift_x, 3);
    EXPECT_EQ(left.shift_y, 0);
    // Each axis is corrected by itself: x goes from 900 to 800 - 4 = 796, a shift of -104, and y
    // from -20 to 4, a shift of 24.
    const MarkerPlacement corner = keep_marker_inside(900, -20, 800, 600);
    EXPECT_EQ(corner.x, 796);
    EXPECT_EQ(corner.shift_x, -104);
    EXPECT_EQ(corner.y, 4);
    EXPECT_EQ(corner.shift_y, 24);
    // Both limits belong to the inside: 4 and 600 - 4 = 596 need no shift.
    const MarkerPlacement inside = keep_marker_inside(4, 596, 800, 600);
    EXPECT_EQ(inside.shift_x, 0);
    EXPECT_EQ(inside.shift_y, 0);
    EXPECT_EQ(player_marker_zoom(3, false), 3);
    EXPECT_EQ(player_marker_zoom(3, true), 6);
}

}  // namespace
}  // namespace brellix::app
