/*
 * Drives a shown player panel with mouse clicks and setter calls, and reads the outcome from its
 * child widgets and from two fakes that log what reaches the radio and the window. The fixture
 * sets the display density, builds the panel on those fakes and shows it; the tests then find the
 * controls by their ids. Layout and skip captions are tried at densities 1 and 2, the other
 * presses at 1. The logs gather until they are cleared or taken, so the order of steps and checks
 * matters.
 */
#include "player/widgets/player_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "player/player_fakes.h"
#include "player/widgets/panel_buttons.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::player {
namespace {

using Calls = std::vector<std::string>;

// Makes the panel at a display density and restores 1 afterwards.
class PlayerWidgetTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a density of 2 doesn't carry over into the
    // next test.
    void TearDown() override { set_display_density(1.0); }

    // The density is set before the panel is built, so that sizes computed during construction use
    // it. Events are processed after show so that the layout has settled before a test reads
    // positions. The caller owns the panel.
    std::unique_ptr<PlayerWidget> make_panel(double density) {
        set_display_density(density);
        auto widget = std::make_unique<PlayerWidget>();
        widget->panel().setup_player(window.callback(), radio);
        widget->resize(widget->width(), dp_int(900));
        widget->show();
        QApplication::processEvents();
        return widget;
    }
    // EXPECT notes a missing control but doesn't leave the function, so null is then returned. The
    // type must match too: an id on a widget of another class counts as missing.
    template <typename T>
    static T* child(const QWidget& widget, const char* id) {
        T* found = widget.findChild<T*>(id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    static void save(QWidget& widget, const QString& name) {
        QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
        widget.grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/" + name);
    }

    // The fakes belong to the fixture, so they outlive the panels that tests keep in local
    // variables.
    test::FakePanelRadio radio;
    test::FakeWindow window;
};

TEST_F(PlayerWidgetTest, EveryControlInItsPlaceAtScalingOneAndTwo) {
    for (const double density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        auto widget = make_panel(density);
        // Building and showing the panel must send nothing by itself. The logs are cleared at the
        // end of each pass, so the check holds for density 2 as well.
        EXPECT_TRUE(radio.calls.empty());
        EXPECT_TRUE(window.commands.empty());
        EXPECT_EQ(widget->width(), dp_int(350));
        EXPECT_EQ(widget->parts().bandpass_view->height(), dp_int(140));
        EXPECT_EQ(widget->parts().carrier_view->height(), dp_int(85));
        EXPECT_EQ(child<QWidget>(*widget, "bandpass_widget")->size(), widget->parts().bandpass_view->size());
        EXPECT_EQ(child<QWidget>(*widget, "carrier_widget")->width(), dp_int(350));

        // Top to bottom, as the panel stacks them.
        const char* column[] = {"label_frequency",    "bandpass_widget",   "btn_zoom_1",   "btn_play_pause",
                                "timeskip_n3",        "carrier_widget",    "demodulator_box",
                                "slider_output_highpass", "slider_spikefilter", "slider_phase", "switch_nce_l",
                                "binaural_button_box", "switch_recorder",  "slider_volume"};
        int last_y = -1;
        for (const char* id : column) {
            QWidget* w = child<QWidget>(*widget, id);
            // The controls may sit in different parents, so their positions are compared in the
            // panel's own coordinates.
            const int y = w->mapTo(widget.get(), QPoint(0, 0)).y();
            EXPECT_GT(y, last_y) << id;
            last_y = y;
        }
        for (const char* id : {"label_lock_mark", "btn_zoom_2", "btn_zoom_4", "btn_bw_0", "btn_bw_3", "label_time",
                               "timeskip_p3", "label_highpass_value", "spike_counter", "btn_phase_inv",
                               "slider_ph_balance", "switch_nce_r", "label_recorder"})
            child<QWidget>(*widget, id);
        EXPECT_EQ(child<QWidget>(*widget, "slider_volume")->parentWidget()->height(), dp_int(34));

        auto* demodulators = child<ToggleRow>(*widget, "demodulator_box");
        auto* binaural = child<ToggleRow>(*widget, "binaural_button_box");
        ASSERT_EQ(demodulators->count(), 6);
        ASSERT_EQ(binaural->count(), 5);
        EXPECT_EQ(demodulators->button(5)->text(), "FM");
        EXPECT_EQ(binaural->button(4)->text(), "I±Q");
        EXPECT_EQ(demodulators->chosen(), 0);
        EXPECT_EQ(binaural->chosen(), 0);
        EXPECT_LE(std::abs(demodulators->button(0)->width() - demodulators->button(5)->width()), 1);
        EXPECT_TRUE(child<ToggleButton>(*widget, "btn_zoom_1")->is_down());
        EXPECT_FALSE(child<ToggleButton>(*widget, "btn_zoom_2")->is_down());
        // The zoom row by its shares (0.85 per zoom button, 1 for the gap and per
        // preset), whatever the captions ask for.
        QWidget* zoom_4 = child<QWidget>(*widget, "btn_zoom_4");
        // Three zoom buttons at 0.85, the gap at 1 and four presets at 1 make 7.55 shares. Of 350
        // dp the gap gets 350 / 7.55, about 46.4 dp, and a zoom button about 39.4 dp; the
        // tolerance is 1 dp plus a pixel.
        const int gap = child<QWidget>(*widget, "btn_bw_0")->x() - (zoom_4->x() + zoom_4->width());
        EXPECT_NEAR(gap, dp(350 * 100 / 755.0), dp(1) + 1);
        EXPECT_NEAR(zoom_4->width(), dp(350 * 85 / 755.0), dp(1) + 1);
        EXPECT_EQ(child<QSlider>(*widget, "slider_output_highpass")->value(), 80);  // 100 Hz
        EXPECT_FALSE(child<QSlider>(*widget, "slider_phase")->isEnabled());
        EXPECT_FALSE(child<QWidget>(*widget, "btn_phase_inv")->isEnabled());

        // Shown as the window hands over its values and a channel plays.
        widget->panel().set_volume(0.6, false);
        widget->panel().set_spikefilter(0.3);
        widget->panel().set_highpass(150);
        widget->panel().set_frequency(1215);
        widget->panel().set_demodulator("SAM");
        // Without a frequency the channel stays at 1215 kHz and the carrier offset is applied to
        // it: 12.3 Hz less is 1214.9877 kHz, shown as 1214.988.
        widget->panel().set_frequency(std::nullopt, -12.3, true);
        widget->panel().radio_date_data(utc_time(2024, 1, 15, 21, 5, 9));
        QApplication::processEvents();
        EXPECT_EQ(child<QLabel>(*widget, "label_frequency")->text(), "1214.988 kHz");
        EXPECT_EQ(child<QLabel>(*widget, "label_lock_mark")->text(), "PLL lock");
        EXPECT_EQ(child<QLabel>(*widget, "label_time")->text(), "21:05:09");
        EXPECT_EQ(child<QLabel>(*widget, "label_highpass_value")->text(), "150 Hz");
        EXPECT_EQ(child<QSlider>(*widget, "slider_volume")->value(), 18);
        save(*widget, QString("player_panel_scaling_%1.png").arg(density));
        radio.calls.clear();
        window.commands.clear();
    }
}

// The rows a button's caption covers: those with pixels far from its face.
int caption_rows(const QImage& button) {
    // Row 4 at half width is taken as the bare face, so it must lie inside the frame and above the
    // caption.
    const QRgb face = button.pixel(button.width() / 2, 4);
    int first = -1, last = -1;
    for (int y = 3; y < button.height() - 3; ++y)
        for (int x = 3; x < button.width() - 3; ++x) {
            const QRgb c = button.pixel(x, y);
            // The differences of the three channels are summed, 765 at most, so faint edge pixels
            // of up to 150 don't count. One pixel beyond that is enough for its row.
            if (std::abs(qRed(c) - qRed(face)) + std::abs(qGreen(c) - qGreen(face)) + std::abs(qBlue(c) - qBlue(face)) >
                150) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    // Rows between the first and the last count even when empty: first 10 and last 19 give 10. A
    // button without a caption gives 0.
    return first < 0 ? 0 : last - first + 1;
}

// The marked look of a loop comes and goes; the caption keeps the panel's font,
// whether a second right click, a skip or a new channel ends the loop.
TEST_F(PlayerWidgetTest, ATimeSkipCaptionKeepsThePanelFontAfterItsLoop) {
    for (const double density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        auto widget = make_panel(density);
        // Lets the fake window answer a skip with the new date, as a restarted playback would.
        window.on_change_date = [&](UtcTime date) { widget->panel().radio_date_data(date); };
        widget->panel().set_frequency(999);
        widget->panel().radio_date_data(utc_time(2024, 1, 15, 12, 0, 0));
        auto* plus5 = child<SkipButton>(*widget, "timeskip_p1");
        auto* minus5 = child<SkipButton>(*widget, "timeskip_n1");
        const int caption = caption_rows(plus5->grab().toImage().convertToFormat(QImage::Format_RGB32));
        // With a count of 0 the comparisons below would also pass for a caption that is never
        // drawn.
        ASSERT_GT(caption, 0);
        const std::function<void()> loop_enders[] = {
            [&] { QTest::mouseClick(plus5, Qt::RightButton); },
            [&] { QTest::mouseClick(child<SkipButton>(*widget, "timeskip_p2"), Qt::LeftButton); },
            [&] { widget->panel().set_frequency(1008); },
        };
        // Each round marks the loop anew and relies on the round before having ended it, since a
        // right click on a marked button takes the loop away.
        for (const auto& end_loop : loop_enders) {
            QTest::mouseClick(plus5, Qt::RightButton);
            ASSERT_TRUE(plus5->loop_marked());
            end_loop();
            QApplication::processEvents();
            ASSERT_FALSE(plus5->loop_marked());
            EXPECT_EQ(plus5->font().pixelSize(), dp_int(14));
            // The -5 button never held a loop here, so its font is the unmarked reference; the row
            // count then covers what is really drawn.
            EXPECT_EQ(plus5->font(), minus5->font());
            EXPECT_EQ(caption_rows(plus5->grab().toImage().convertToFormat(QImage::Format_RGB32)), caption);
        }
    }
}

TEST_F(PlayerWidgetTest, PressesSlidersAndSwitchesReachThePanel) {
    auto widget = make_panel(1.0);
    const UtcTime noon = utc_time(2024, 1, 15, 12, 0, 0);
    window.on_change_date = [&](UtcTime date) { widget->panel().radio_date_data(date); };
    widget->panel().set_frequency(999);
    widget->panel().radio_date_data(noon);

    // The right button sets up a loop: the button shows it; the left one skips.
    auto* plus5 = child<SkipButton>(*widget, "timeskip_p1");
    QTest::mouseClick(plus5, Qt::RightButton);
    EXPECT_TRUE(plus5->loop_marked());
    EXPECT_TRUE(window.commands.empty());
    QTest::mouseClick(child<SkipButton>(*widget, "timeskip_p2"), Qt::LeftButton);
    EXPECT_FALSE(plus5->loop_marked());
    // The skip adds 10 s, 10000000 microseconds, to noon: setting up the loop had not moved the
    // date.
    EXPECT_EQ(window.take(), (Calls{"change_date " + std::to_string(microseconds_since_epoch(noon) + 10000000)}));

    auto* demodulators = child<ToggleRow>(*widget, "demodulator_box");
    QTest::mouseClick(demodulators->button(4), Qt::LeftButton);
    EXPECT_EQ(window.take(), (Calls{"property-demodulator USB"}));
    EXPECT_EQ(demodulators->chosen(), 4);
    QTest::mouseClick(demodulators->button(4), Qt::LeftButton);  // stays down
    EXPECT_EQ(demodulators->chosen(), 4);

    child<QSlider>(*widget, "slider_volume")->setValue(15);
    // The volume command is the second one gathered since the last take, a stretch that also
    // includes the repeated click on USB.
    EXPECT_EQ(window.take().at(1), "property-volume 0.5");
    EXPECT_EQ(radio.calls.back(), "volume 0.1111111111111111");

    // Without a tuned raster the eliminator switch goes straight back off.
    auto* nce = child<SwitchButton>(*widget, "switch_nce_l");
    widget->panel().set_analysis_name("analysis_1k");
    // The click checks the switch by itself, so finding it unchecked shows that the panel turned
    // it back.
    QTest::mouseClick(nce, Qt::LeftButton);
    EXPECT_FALSE(nce->isChecked());
    widget->panel().set_analysis_name("analysis_9k");
    QTest::mouseClick(nce, Qt::LeftButton);
    EXPECT_TRUE(nce->isChecked());
    EXPECT_EQ(radio.calls.back(), "eliminator [-9000.0 10000.0 0.5]");

    widget->panel().enable_phasing(true);
    QApplication::processEvents();
    auto* invert = child<QPushButton>(*widget, "btn_phase_inv");
    // Asserted because a click on a disabled button does nothing; the phasing controls start
    // disabled until enable_phasing.
    ASSERT_TRUE(invert->isEnabled());
    QTest::mouseClick(invert, Qt::LeftButton);
    EXPECT_EQ(child<QSlider>(*widget, "slider_phase")->value(), 0);  // -180°
    QTest::mouseClick(child<QPushButton>(*widget, "btn_play_pause"), Qt::LeftButton);
    EXPECT_EQ(window.commands.back(), "play_pause");
}

}  // namespace
}  // namespace brellix::player
