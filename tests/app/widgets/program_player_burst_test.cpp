// Fast switching in the program's window: a burst of starts, a click every
// 0.1 s, leaves the earlier playbacks' reports queued behind it; the window's
// own poll still shows the playback that plays, at its first tick after the
// last start, and a stop keeps that picture.
#include <QLabel>
#include <algorithm>

#include "app/widgets/program_window_fixture.h"
#include "app/widgets/stations_import.h"
#include "player/panel_texts.h"
#include "support/audio_measure.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

struct ProgramBurstTest : ProgramWindowTest {
    const player::SpectrumTrace& trace() const { return program->player_panel().widget()->editor().trace(); }
    // The device plays on while no timer of the window runs, until the station
    // `heard` is heard and a few blocks more: whatever the receiver reports
    // meanwhile waits in the info queue.
    void play_without_ticks_until(const Station& heard) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!dominates(heard) && std::chrono::steady_clock::now() < deadline) {
            capture->pump(1);
            std::this_thread::sleep_for(5ms);
        }
        for (int k = 0; k < 10; ++k) {
            capture->pump(1);
            std::this_thread::sleep_for(5ms);
        }
    }
    bool dominates(const Station& heard) const {
        const std::vector<float> audio =
            test::played_left(capture->frames(), static_cast<std::size_t>(capture->parameters().frames_per_buffer));
        if (audio.size() < 4096) return false;
        const std::span<const float> last = std::span<const float>(audio).last(4096);
        double other = 1e-9;
        for (const Station& s : kStations)
            if (s.tone_hz != heard.tone_hz) other = std::max(other, test::tone_amplitude(last, s.tone_hz, kAudioRate));
        return test::tone_amplitude(last, heard.tone_hz, kAudioRate) > 10 * other;
    }
    // How far the drawn spectrum's strongest value near `tone_hz` above the
    // carrier lies below the carrier, in dB.
    double sideband_below_carrier_db(double tone_hz) const {
        const std::vector<double>& levels = trace().smoothed();
        if (levels.size() < 64) return 1000.0;
        const std::size_t middle = levels.size() / 2;
        const auto bin = middle + static_cast<std::size_t>(std::lround(tone_hz / 46.875));
        const double sideband = *std::max_element(levels.begin() + static_cast<std::ptrdiff_t>(bin - 2),
                                                  levels.begin() + static_cast<std::ptrdiff_t>(bin + 3));
        return levels[middle] - sideband;
    }
};

TEST_F(ProgramBurstTest, AfterABurstOfStartsTheFirstTickShowsThePlaybackThatPlays) {
    const std::string data_file = imported_stations(home.path());
    ASSERT_FALSE(data_file.empty());
    start();
    load(data_file);
    const UtcTime clicked = kStationsStart + 5s;
    // Forty starts on the two outer stations; their spectra have nothing 700 Hz off the carrier.
    for (int k = 0; k < 40; ++k) {
        window().restart_player(kStations[k % 2 == 0 ? 0 : 2].khz, clicked);
        run_for(100ms);
    }
    ASSERT_GT(trace().generation(), 0);
    ASSERT_GT(sideband_below_carrier_db(kStations[1].tone_hz), 40.0);

    // The last start: the middle station, its tone 700 Hz.
    window().restart_player(kStations[1].khz, clicked);
    play_without_ticks_until(kStations[1]);
    window().player().poll().poll_radio_data();
    const UtcTime played = window().coordinates_player().date().value_or(UtcTime{});
    EXPECT_GT(played, clicked);
    EXPECT_EQ(window().coordinates_player().frequency_khz(), kStations[1].khz);
    EXPECT_LT(sideband_below_carrier_db(kStations[1].tone_hz), 20.0);

    // The time read-out moves on with the playback.
    const auto* time = program->player_panel().widget()->findChild<QLabel*>("label_time");
    ASSERT_NE(time, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            capture->pump(1);
            return window().coordinates_player().date().value_or(UtcTime{}) > clicked + 1500ms;
        },
        10000));
    EXPECT_EQ(time->text().toStdString(), player::play_time_text(*window().coordinates_player().date()));

    // Space stops it; what is drawn then stays the station that played.
    QTest::keyClick(&window(), Qt::Key_Space);
    ASSERT_FALSE(receiver->is_radio_playing());
    run_for(500ms);
    EXPECT_LT(sideband_below_carrier_db(kStations[1].tone_hz), 20.0);
}

}  // namespace
}  // namespace brellix::app
