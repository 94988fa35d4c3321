// Click to hear: a generated import of AM stations opened in the window, a
// station's point clicked on the overview, its tone heard on the capture device,
// the play marker following the played dates, a second click switching stations.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "app/widgets/hosted_panel_fixture.h"
#include "app/widgets/image_overlay.h"
#include "player/panel_texts.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

double tone_margin_db(std::span<const float> audio, const Station& heard) {
    const double own = test::tone_amplitude(audio, heard.tone_hz, kAudioRate);
    double other = 1e-12;
    for (const Station& s : kStations)
        if (s.tone_hz != heard.tone_hz) other = std::max(other, test::tone_amplitude(audio, s.tone_hz, kAudioRate));
    return 20 * std::log10(own / other);
}

struct ListenTest : HostedPanelWindowTest {
    const ImageOverlayState& overlay() const { return window->findChild<ImageOverlay*>("image_overlay")->state(); }
};

TEST_F(ListenTest, AClickedStationIsHeardTheMarkerFollowsAndASecondClickSwitches) {
    load_stations();
    const UtcTime first = kStationsStart + 5s;
    click(1020, first);
    ASSERT_EQ(window->coordinates_player().frequency_khz(), 1020.0);
    ASSERT_TRUE(receiver->is_radio_playing());
    ASSERT_FALSE(overlay().player_marker_hidden());
    const double clicked_y = overlay().player_marker().centre.y;
    auto audio = listen(4s);
    ASSERT_GE(audio.size(), 24000u);
    EXPECT_GE(tone_margin_db(std::span<const float>(audio).subspan(audio.size() - 16384), kStations[1]), 30.0);
    // A row a second: four seconds later the marker stands lower on the image.
    EXPECT_LT(overlay().player_marker().centre.y, clicked_y);
    EXPECT_EQ(overlay().player_marker().centre.y, *window->conv_date_to_y(played_date()));
    // The panel beside the image shows the channel and the play time.
    EXPECT_EQ(control<QLabel>("label_frequency")->text(), "1020 kHz");
    EXPECT_EQ(control<QLabel>("label_time")->text().toStdString(), player::play_time_text(played_date()));
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    window->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/main_window_listening.png");

    click(1070, kStationsStart + 15s);
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 1070.0);
    audio = listen(4s);
    ASSERT_GE(audio.size(), 24000u);
    EXPECT_GE(tone_margin_db(std::span<const float>(audio).subspan(audio.size() - 16384), kStations[2]), 30.0);
}

}  // namespace
}  // namespace brellix::app
