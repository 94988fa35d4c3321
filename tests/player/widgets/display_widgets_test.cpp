// The pass-band editor and the carrier waterfall inside the panel, fed with
// spectra and analysis lines, grabbed, and driven by the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "player/player_fakes.h"
#include "player/widgets/player_widget.h"
#include "view/display_density.h"

namespace brellix::player {
namespace {

// An audio spectrum as the receiver sends it: noise floor, the carrier in the
// middle and a few stations' sidebands.
std::vector<double> spectrum(std::size_t count, double hz_per_value, int frame) {
    std::vector<double> levels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double hz = (static_cast<double>(i) - static_cast<double>(count / 2)) * hz_per_value;
        double level = -105.0 + 3.0 * std::sin(0.37 * static_cast<double>(i) + frame);
        level = std::max(level, -40.0 - std::abs(hz) / 40.0);  // the carrier
        if (std::abs(std::abs(hz) - 2500) < 600) level = std::max(level, -75.0 - std::abs(std::abs(hz) - 2500) / 30);
        if (std::abs(hz - 5200) < 60) level = std::max(level, -60.0);  // a heterodyne
        levels[i] = level;
    }
    return levels;
}

// A carrier analysis: 6000 values at 4 points per Hz, a carrier drifting near
// +3 Hz and a weaker one near -21 Hz.
std::vector<double> carrier_line(int line) {
    std::vector<double> levels(6000);
    const double main_hz = 3.0 + 0.02 * line;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double hz = (static_cast<double>(i) - 3000.0) / 4.0;
        double level = -120.0 + 2.0 * std::sin(0.9 * static_cast<double>(i) + line);
        level = std::max(level, -60.0 - 12.0 * std::abs(hz - main_hz));
        level = std::max(level, -85.0 - 12.0 * std::abs(hz + 21.0));
        levels[i] = level;
    }
    return levels;
}

class DisplayWidgetsTest : public ::testing::Test {
protected:
    void TearDown() override { set_display_density(1.0); }

    std::unique_ptr<PlayerWidget> make_panel(double density) {
        set_display_density(density);
        auto widget = std::make_unique<PlayerWidget>();
        widget->panel().setup_player(window.callback(), radio);
        BandpassCallbacks callbacks;
        callbacks.set_bandpass = [this](double c, double w) { bands.push_back({c, w}); };
        callbacks.set_bandstop = [this](std::vector<Notch> list) { notches = std::move(list); };
        callbacks.status_bar = [this](const std::string& text) { status = text; };
        widget->editor().set_callbacks(std::move(callbacks));
        widget->resize(widget->width(), dp_int(760));
        widget->show();
        QApplication::processEvents();
        parameters = std::make_shared<nlohmann::ordered_json>(
            nlohmann::ordered_json{{"bandstops", {{-1500, 200}, {5200, 120}}}});
        widget->panel().set_frequency(1215);
        widget->panel().set_player_parameters(parameters);
        widget->editor().set_player_parameters(parameters);
        widget->panel().set_demodulator("USB");
        widget->panel().set_fsam_offset(3.0);
        return widget;
    }
    void feed(PlayerWidget& widget, int spectra, int lines) {
        const double density = display_density();
        for (int i = 0; i < spectra; ++i)
            widget.panel().radio_fft_data(spectrum(static_cast<std::size_t>(std::lround(350 * density)),
                                                   46.875 / density, i));
        for (int i = 0; i < lines; ++i) widget.panel().radio_carrier_data(4.0, carrier_line(i));
        QApplication::processEvents();
    }
    static void save(QWidget& widget, const QString& name) {
        QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
        widget.grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/" + name);
    }
    static void send_mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
                           Qt::MouseButton button = Qt::NoButton) {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    test::FakePanelRadio radio;
    test::FakeWindow window;
    std::vector<PassBand> bands;
    std::vector<Notch> notches;
    std::string status;
    FrequencyParameters parameters;
};

TEST_F(DisplayWidgetsTest, EditorAndWaterfallGrabbedAtScalingOneAndTwo) {
    for (const double density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        auto widget = make_panel(density);
        feed(*widget, 40, 80);
        auto* editor = widget->findChild<QWidget*>("bandpass_widget");
        auto* waterfall = widget->findChild<QWidget*>("carrier_widget");
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(waterfall, nullptr);
        EXPECT_EQ(editor->size(), QSize(dp_int(350), dp_int(140)));
        EXPECT_EQ(waterfall->size(), QSize(dp_int(350), dp_int(85)));
        EXPECT_EQ(widget->editor().pass_band(), (PassBand{1750, 3480}));
        save(*editor, QString("bandpass_editor_scaling_%1.png").arg(density));
        save(*waterfall, QString("carrier_waterfall_scaling_%1.png").arg(density));
        save(*widget, QString("player_panel_fed_scaling_%1.png").arg(density));

        const QImage e = editor->grab().toImage();
        const QImage w = waterfall->grab().toImage();
        const auto at = [density](double x, double y) { return QPoint(int(x * density), int(y * density)); };
        // Inside the USB pass band (lighter) and outside it, in the pass-band area.
        const QColor in_band = e.pixelColor(at(175 + 3000 / 46.875, 60));
        const QColor out_band = e.pixelColor(at(175 - 4000 / 46.875 + 3, 60));
        EXPECT_GT(in_band.lightness(), out_band.lightness() + 20);
        // The notch at 5200 Hz is red over the strip.
        const QColor notch = e.pixelColor(at(175 + 5200 / 46.875, 10));
        EXPECT_GT(notch.red(), notch.green() + 100);
        // The waterfall: the carrier line near +3 Hz is bright under the centre, a
        // point 30 Hz off is dark; the centre line is cyan in the scale band.
        const QColor carrier = w.pixelColor(at(175 + 4.55 * 4, 83));  // the newest lines at 4.5 Hz
        const QColor beside = w.pixelColor(at(175 + 30 * 4 + 2, 80));
        EXPECT_GT(carrier.lightness(), 180);
        EXPECT_LT(beside.lightness(), 60);
        const QColor tick = w.pixelColor(at(215, 30));
        EXPECT_GT(tick.blue(), 200);
        EXPECT_GT(tick.green(), 150);
        EXPECT_LT(tick.red(), 120);
    }
}

TEST_F(DisplayWidgetsTest, DraggingTheUpperEdgeChangesWhatTheReceiverGets) {
    for (const double density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        auto widget = make_panel(density);
        auto* editor = widget->findChild<QWidget*>("bandpass_widget");
        bands.clear();
        const double right_edge = (175 + 3490 / 46.875) * density;  // USB 10 … 3490 Hz
        const double y = 60 * density;
        send_mouse(editor, QEvent::MouseButtonPress, {right_edge, y}, Qt::LeftButton, Qt::LeftButton);
        send_mouse(editor, QEvent::MouseMove, {right_edge - 32 * density, y}, Qt::LeftButton);
        send_mouse(editor, QEvent::MouseButtonRelease, {right_edge - 32 * density, y}, Qt::NoButton, Qt::LeftButton);
        ASSERT_FALSE(bands.empty());
        // 32 dp is 1500 Hz: 10 … 1990 Hz, rounded.
        EXPECT_EQ(bands.back(), (PassBand{1000, 1980}));
        EXPECT_EQ(status, "Bandpass: 10..1990 Hz");
        EXPECT_EQ((*parameters)["bandwidth-USB"], 1980);
        // The panel pressed the 2.0 kHz preset? No: 10 Hz is not the preset's 20 Hz.
        EXPECT_EQ(widget->panel().display().preset_down, (std::array<bool, 4>{}));

        // A click in the waterfall sets the carrier offset in USB.
        auto* waterfall = widget->findChild<QWidget*>("carrier_widget");
        radio.calls.clear();
        QTest::mouseClick(waterfall, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int((175 + 4 * 12.5) * density), int(60 * density)));
        EXPECT_EQ(radio.calls, (std::vector<std::string>{"carrier_offset 12.5"}));
        EXPECT_EQ(widget->panel().get_carrier_offset_hz(), 12.5);
        EXPECT_EQ(widget->carrier().carrier_offset_hz(), 12.5);
    }
}

}  // namespace
}  // namespace brellix::player
