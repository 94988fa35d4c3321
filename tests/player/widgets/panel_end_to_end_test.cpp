// The player panel steering the real receiver, heard on the capture device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include "player/widgets/panel_buttons.h"
#include "player/widgets/panel_receiver.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::player {
namespace {

using namespace std::chrono_literals;
constexpr double pi = std::numbers::pi;

// A tone 1000 Hz above the tuned frequency: silence in AM (a steady envelope),
// the tone itself in USB.
test::PanelReceiver usb_tone_receiver(double seconds) {
    // The signal is given relative to the recording's centre, so 21000 Hz is the tuned 20000 Hz
    // plus the tone's 1000 Hz.
    return test::PanelReceiver(seconds, 20000.0, [](double t) { return 0.3 * std::polar(1.0, 2 * pi * 21000.0 * t); });
}

TEST(PanelEndToEnd, SwitchingAmToUsbBringsTheToneToItsFrequency) {
    auto rx = usb_tone_receiver(4.0);
    auto& panel = rx.widget().panel();
    panel.set_volume(1.0, false);
    // Centre 1750 and width 3480 pass 10 to 3490 Hz, so in USB the 1000 Hz tone lies well inside
    // the band.
    rx.radio().set_bandpass(1750, 3480);
    rx.restart(rx.start());
    const auto am = rx.play(25);
    ASSERT_FALSE(am.empty());

    auto* demodulators = rx.widget().findChild<ToggleRow*>("demodulator_box");
    // The click sends "property-demodulator" to PanelReceiver, which restarts at the panel's
    // current date, clears the dates and raises the request id; the next play then counts blocks
    // of the new playback alone.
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
    // 25 blocks of 50 ms had played, 1.25 s in all, so a restart at the panel's date begins beyond
    // 1 s; one from the beginning would report the start date again.
    EXPECT_GT(rx.dates().front(), rx.start() + 1s);
}

TEST(PanelEndToEnd, VolumeSliderChangesTheLevelByTheCurvesRatio) {
    auto rx = usb_tone_receiver(5.0);
    auto& panel = rx.widget().panel();
    panel.set_demodulator("USB");
    panel.set_volume(1.0, false);
    rx.radio().set_bandpass(1750, 3480);
    rx.restart(rx.start());
    // 30 blocks make about 1.5 s of audio and tone_amplitude measures the last 8192 samples, about
    // 0.34 s at 24000 Hz, so the onset of the playback stays out of the level.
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
    // Starting at 1 s and playing half a second puts the skip's target near 11.5 s, inside the 14
    // s recording with room for five more blocks.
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

namespace brellix::player {
namespace {

// Sends press, move and release straight to the widget, without waiting for the event loop. By
// Qt's convention a move names no causing button but lists the left one as held, while a release
// names it as the cause and no longer as held.
void drag(QWidget* target, double from_x, double to_x, double y) {
    const auto send = [target](QEvent::Type type, double x, double at_y, Qt::MouseButtons buttons, Qt::MouseButton b) {
        QMouseEvent event(type, QPointF(x, at_y), target->mapToGlobal(QPointF(x, at_y)), b, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from_x, y, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to_x, y, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, to_x, y, Qt::NoButton, Qt::LeftButton);
}

double db(double ratio) { return 20 * std::log10(ratio); }

TEST(PanelEndToEnd, NarrowingThePassBandInTheEditorRemovesTheFourKilohertzTone) {
    // An AM station: carrier 15 kHz above the centre, tones of 1 and 4 kHz.
    test::PanelReceiver rx(6.0, 15000.0, [](double t) {
        // The envelope runs between 0.4 and 1.6 and never reaches zero, so AM detection can
        // recover both tones from it undistorted.
        const double envelope = 1.0 + 0.3 * std::cos(2 * pi * 1000.0 * t) + 0.3 * std::cos(2 * pi * 4000.0 * t);
        return std::polar(0.2 * envelope, 2 * pi * 15000.0 * t);
    });
    auto& panel = rx.widget().panel();
    panel.set_volume(1.0, false);
    rx.widget().show();
    QApplication::processEvents();
    const auto parameters = rx.tune(1015);
    panel.press_preset(3);  // ±6000 Hz: both tones pass
    rx.restart(rx.start());
    const auto wide = rx.play(30);

    // Both edges dragged in to ±2000 Hz (32 dp each at 46.875 Hz per dp × 4 … 2 kHz).
    QWidget* editor = rx.widget().findChild<QWidget*>("bandpass_widget");
    const double d = display_density();
    const double y = 60 * d;
    // The middle of the editor is at 175 dp, so the edge at +6000 Hz is 128 dp to its right, at
    // 303 dp, and goes to about 217.7 dp. The second drag mirrors this and needs the left edge
    // still at -6000 Hz.
    drag(editor, (175 + 6000 / 46.875) * d, (175 + 2000 / 46.875) * d, y);
    drag(editor, (175 - 6000 / 46.875) * d, (175 - 2000 / 46.875) * d, y);
    EXPECT_EQ(rx.widget().editor().pass_band(), (PassBand{0, 4000}));
    EXPECT_EQ((*parameters)["bandwidth"], 4000);
    rx.play(10);  // blocks already under way
    const auto narrow = rx.play(30);

    const double wide_ratio = db(test::tone_amplitude(wide, 4000.0) / test::tone_amplitude(wide, 1000.0));
    const double narrow_ratio = db(test::tone_amplitude(narrow, 4000.0) / test::tone_amplitude(narrow, 1000.0));
    std::printf("4 kHz against 1 kHz: %.1f dB wide, %.1f dB narrow\n", wide_ratio, narrow_ratio);
    // Both tones have the same depth, so a flat receiver would give 0 dB. Ratios cancel the
    // overall gain; the last check shows that the 1 kHz tone itself survived the narrowing.
    EXPECT_GT(wide_ratio, -6.0);
    EXPECT_LT(narrow_ratio, wide_ratio - 30.0);
    EXPECT_GT(test::tone_amplitude(narrow, 1000.0), 0.1);
}

TEST(PanelEndToEnd, ACarrierOffsetSetInTheWaterfallRetunesUsb) {
    auto rx = usb_tone_receiver(5.0);
    auto& panel = rx.widget().panel();
    panel.set_volume(1.0, false);
    rx.widget().show();
    QApplication::processEvents();
    rx.tune(1020, {{"center-USB", 1750}, {"bandwidth-USB", 3480}});
    panel.set_demodulator("USB");
    rx.restart(rx.start());
    const auto before = rx.play(25);

    // A click 40 Hz right of the centre line: the receiver tunes 40 Hz higher,
    // so the tone 1000 Hz above the channel is heard at 960 Hz.
    QWidget* waterfall = rx.widget().findChild<QWidget*>("carrier_widget");
    const double d = display_density();
    // 4 dp stand for 1 Hz, so 40 Hz is 160 dp from the middle: x is 335 dp, 15 dp short of the
    // right edge.
    QTest::mouseClick(waterfall, Qt::LeftButton, Qt::NoModifier, QPoint(int((175 + 40 * 4) * d), int(60 * d)));
    EXPECT_EQ(panel.get_carrier_offset_hz(), 40.0);
    rx.play(10);
    const auto after = rx.play(25);
    EXPECT_GT(test::tone_amplitude(before, 1000.0), 0.3);
    EXPECT_GT(test::tone_amplitude(after, 960.0), 0.3);
    // 8192 samples at 24000 Hz resolve about 2.9 Hz, so 960 and 1000 Hz are clearly told apart and
    // little of one leaks into the other.
    EXPECT_LT(test::tone_amplitude(after, 1000.0), 0.1 * test::tone_amplitude(after, 960.0));
}

TEST(PanelEndToEnd, ACarrierOffsetSetInTheWaterfallIsTheFixedSynchronousAmCarrier) {
    // An AM carrier 12.5 Hz above the channel.
    test::PanelReceiver rx(4.0, 15000.0, [](double t) {
        return std::polar(0.2 * (1.0 + 0.3 * std::cos(2 * pi * 1000.0 * t)), 2 * pi * 15012.5 * t);
    });
    auto& panel = rx.widget().panel();
    rx.widget().show();
    QApplication::processEvents();
    rx.tune(1015);
    panel.set_demodulator("FSAM");
    rx.restart(rx.start());
    rx.play(10);
    QWidget* waterfall = rx.widget().findChild<QWidget*>("carrier_widget");
    const double d = display_density();
    QTest::mouseClick(waterfall, Qt::LeftButton, Qt::NoModifier, QPoint(int((175 + 12.5 * 4) * d), int(60 * d)));
    EXPECT_EQ(panel.get_carrier_offset_hz(), 12.5);
    rx.play(20);
    ASSERT_FALSE(rx.pll_offsets().empty());
    // A restart doesn't clear this list, so the newest report is the one that counts.
    EXPECT_NEAR(rx.pll_offsets().back(), 12.5, 0.01);
    // 1015 kHz plus 12.5 Hz is 1015.0125 kHz, shown rounded to three decimals.
    EXPECT_EQ(rx.widget().findChild<QLabel*>("label_frequency")->text(), "1015.013 kHz");
}

}  // namespace
}  // namespace brellix::player
