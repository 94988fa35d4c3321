// The player panel steering the real receiver, heard on the capture device.
#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include "player/widgets/panel_buttons.h"
#include "player/widgets/panel_receiver.h"
#include "view/widgets/toggle_row.h"

namespace brellix::player {
namespace {

using namespace std::chrono_literals;
constexpr double pi = std::numbers::pi;

// A tone 1000 Hz above the tuned frequency: silence in AM (a steady envelope),
// the tone itself in USB.
test::PanelReceiver usb_tone_receiver(double seconds) {
    return test::PanelReceiver(seconds, 20000.0, [](double t) { return 0.3 * std::polar(1.0, 2 * pi * 21000.0 * t); });
}

TEST(PanelEndToEnd, SwitchingAmToUsbBringsTheToneToItsFrequency) {
    auto rx = usb_tone_receiver(4.0);
    auto& panel = rx.widget().panel();
    panel.set_volume(1.0, false);
    rx.radio().set_bandpass(1750, 3480);
    rx.restart(rx.start());
    const auto am = rx.play(25);
    ASSERT_FALSE(am.empty());

    auto* demodulators = rx.widget().findChild<ToggleRow*>("demodulator_box");
    QTest::mouseClick(demodulators->button(4), Qt::LeftButton);  // USB: the window restarts
    EXPECT_EQ(panel.demodulator(), "USB");
    EXPECT_EQ(rx.radio().get_demodulator(), "USB");
    const auto usb = rx.play(25);
    const double in_am = test::tone_amplitude(am, 1000.0);
    const double in_usb = test::tone_amplitude(usb, 1000.0);
    EXPECT_GT(in_usb, 0.3);
    EXPECT_LT(in_am, 0.1 * in_usb);
    // The restart kept the play date.
    ASSERT_FALSE(rx.dates().empty());
    EXPECT_GT(rx.dates().front(), rx.start() + 1s);
}

TEST(PanelEndToEnd, VolumeSliderChangesTheLevelByTheCurvesRatio) {
    auto rx = usb_tone_receiver(5.0);
    auto& panel = rx.widget().panel();
    panel.set_demodulator("USB");
    panel.set_volume(1.0, false);
    rx.radio().set_bandpass(1750, 3480);
    rx.restart(rx.start());
    const double full = test::tone_amplitude(rx.play(30), 1000.0);
    rx.widget().findChild<QSlider*>("slider_volume")->setValue(15);  // position 0.5: a ninth
    rx.play(10);  // blocks already on their way keep the old level
    const double half = test::tone_amplitude(rx.play(20), 1000.0);
    ASSERT_GT(full, 0.3);
    EXPECT_NEAR(half / full, 1.0 / 9.0, 0.01);
}

TEST(PanelEndToEnd, TimeSkipMovesThePlayedDateByTheSkip) {
    auto rx = usb_tone_receiver(14.0);
    rx.widget().panel().set_demodulator("USB");
    rx.restart(rx.start() + 1s);
    rx.play(10);
    const UtcTime before = *rx.widget().panel().date();
    QTest::mouseClick(rx.widget().findChild<SkipButton*>("timeskip_p2"), Qt::LeftButton);  // "+10s"
    rx.play(5);
    ASSERT_FALSE(rx.dates().empty());
    EXPECT_EQ(rx.dates().front(), before + 10s);
    for (std::size_t i = 1; i < rx.dates().size(); ++i) EXPECT_EQ(rx.dates()[i] - rx.dates()[i - 1], 50ms);
    EXPECT_EQ(*rx.widget().panel().date(), rx.dates().back());
}

}  // namespace
}  // namespace brellix::player
