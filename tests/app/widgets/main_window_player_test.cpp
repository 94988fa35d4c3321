// The window's player link: keys that move and play, the marker that follows.
#include <gtest/gtest.h>

#include <QTest>
#include <thread>

#include "app/widgets/analysis_window_fixture.h"
#include "app/widgets/image_overlay.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

// Stands in for the receiver and makes no sound: each start request is appended to starts and the
// playing flag goes up. The tests lower that flag by hand to get a paused player, then count
// starts to see whether a key began a new playback.
struct PlayingRadio : test::FakeRadio {
    std::vector<PlaybackRequest> starts;
    void start_playback(const PlaybackRequest& request) override {
        starts.push_back(request);
        playing = true;
    }
};

struct RememberingPanel : test::FakePlayerPanel {
    std::vector<UtcTime> dates;
    std::string demodulator;
    // Empty until set_volume is called, so comparing it with true fails both for an unmuted call
    // and for no call at all.
    std::optional<bool> mute;
    void radio_date_data(UtcTime date) override { dates.push_back(date); }
    void set_demodulator(const std::string& name) override { demodulator = name; }
    void set_volume(double, bool muted) override { mute = muted; }
};

// A 5 kHz analysis of 5900 .. 6200 kHz, one row a minute from 20:00; the
// recording ends at 22:00:00.
std::shared_ptr<DataContainer> shortwave_analysis() {
    // The rows run from 20:00 to 21:59 (k = 119), one minute short of the 22:00 end, which comes
    // from the file dates instead.
    test::AnalysisBuilder builder;
    builder.raster(5900, 6200, 5).contrast(0, 10, 40);
    for (int k = 0; k < 120; ++k) builder.row(utc_time(2024, 3, 10, 20, k), false, 20.0f);
    auto dc = builder.build("analysis_5k");
    dc->sampling_rate_hz = 2000000;
    dc->center_frequency_hz = 6000000;
    dc->file_list.front().date = utc_time(2024, 3, 10, 20);
    // Needs a file list of at least two entries: with a single one this would overwrite the start
    // date set just before.
    dc->file_list.back().date = utc_time(2024, 3, 10, 22);
    // Two hours (7200 s) at 2 MHz are 14,400,000,000 frames, more than 32 bits hold, hence the LL.
    dc->file_list.front().frames = 7200LL * 2000000;
    dc->date_begin = dc->file_list.front().date;
    dc->date_end = dc->file_list.back().date;
    return dc;
}

struct PlayerKeysTest : AnalysisWindowTest {
    PlayingRadio radio;
    RememberingPanel panel;
    void add_services(MainWindowServices&) override {
        fakes.radio = &radio;
        fakes.player_panel = &panel;
    }
    // A reference to the overlay's state, so a test that compares before and after copies the
    // numbers out first.
    const ImageOverlayState& overlay() const { return window->findChild<ImageOverlay*>("image_overlay")->state(); }
    // The wait after each press is 10 ms longer than the step interval, so that presses in a loop
    // all count.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.get(), key, modifiers);
        // Held step keys act once per 0.18 s.
        std::this_thread::sleep_for(190ms);
    }
};

TEST_F(PlayerKeysTest, StepsWithoutPlaybackClampToTheEndMoveTheMarkerAndRightTakesTheNextChannel) {
    show_analysis(shortwave_analysis(), std::make_unique<InfoData>(), "analysis_5k");
    window->restart_player(6070.0, utc_time(2024, 3, 10, 21, 9, 52));
    radio.playing = false;  // paused: keys move without playing
    const double marker_y = overlay().player_marker().centre.y;
    const double marker_x = overlay().player_marker().centre.x;
    // Drops the dates reported by restart_player; what is found later comes from the keys.
    panel.dates.clear();

    // From 21:09:52 there are 50 min 8 s left, which the twelve steps together overrun, so the
    // date has to stop at exactly 22:00.
    for (int i = 0; i < 12; ++i) key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    key(Qt::Key_Right);
    EXPECT_EQ(window->coordinates_player().date(), utc_time(2024, 3, 10, 22));
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 6075.0);
    ASSERT_FALSE(overlay().player_marker_hidden());
    EXPECT_NE(overlay().player_marker().centre.y, marker_y);
    EXPECT_GT(overlay().player_marker().centre.x, marker_x);
    // The panel was told each date, and the channel's settings went out once more.
    ASSERT_FALSE(panel.dates.empty());
    EXPECT_EQ(panel.dates.back(), utc_time(2024, 3, 10, 22));
    // The one start is that of restart_player: none of the thirteen key presses began a playback.
    EXPECT_EQ(radio.starts.size(), 1u);
    window->info_data_update();
    // Read back under the same name that show_analysis was given.
    const auto [frequency, date] = window->analysis_view().info()->get_player_data("analysis_5k");
    EXPECT_EQ(frequency, 6075.0);
    EXPECT_EQ(date, utc_time(2024, 3, 10, 22));
}

TEST_F(PlayerKeysTest, SpacePlaysAtThePositionAndLettersReachThePanel) {
    show_analysis(shortwave_analysis(), std::make_unique<InfoData>(), "analysis_5k");
    window->restart_player(6070.0, utc_time(2024, 3, 10, 21));
    radio.playing = false;
    key(Qt::Key_U);
    EXPECT_EQ(panel.demodulator, "USB");
    key(Qt::Key_Space);
    // One start from restart_player and one from Space; the U pressed while paused adds none, yet
    // its demodulator is in the request.
    ASSERT_EQ(radio.starts.size(), 2u);
    EXPECT_EQ(radio.starts.back().demodulator, "USB");
    EXPECT_EQ(radio.starts.back().frequency_hz, 6070000.0);
    key(Qt::Key_Space);
    EXPECT_FALSE(radio.playing);
    key(Qt::Key_Q);
    EXPECT_EQ(panel.mute, true);
}

TEST_F(PlayerKeysTest, APlayedPointOutsideTheViewMovesTheImageOnlyByWhatIsMissing) {
    show_analysis(carriers_analysis(2000));
    window->zoom_levels().set_factors(1, 8);
    window->reload_screen();
    // Taken after the zoomed reload, so that only the jump to the played point can change it.
    const ImagePosition before = window->image_position();
    // Far below the view: the marker comes to stand 4 pixels above its bottom edge.
    window->restart_player(700.0, test::at(18, 0) + 1900min);
    ASSERT_FALSE(overlay().player_marker_hidden());
    const double y = overlay().player_marker().centre.y;
    // The marker's y counts upwards from the bottom edge; the range allows a fraction of a pixel
    // above the margin of 4.
    EXPECT_GE(y, 4.0);
    EXPECT_LT(y, 5.0);
    // 700 kHz is already in view across the image, so only the vertical position may change.
    EXPECT_EQ(window->image_position().x, before.x);
    EXPECT_NE(window->image_position().y, before.y);
}

}  // namespace
}  // namespace brellix::app
