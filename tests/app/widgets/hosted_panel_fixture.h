#pragma once
// The window as the program makes it for listening: the real receiver playing to
// the capture device, the player panel hosted beside the image and joined to the
// window's player link; and the generated import of medium-wave stations to play.

#include <QApplication>
#include <QTest>
#include <thread>

#include "app/receiver_radio.h"
#include "app/widgets/analysis_window_fixture.h"
#include "app/widgets/hosted_player_panel.h"
#include "app/widgets/stations_import.h"
#include "player/panel_radio.h"
#include "signal/fft.h"
#include "support/audio_measure.h"
#include "support/temp_dir.h"

namespace brellix::app {

struct HostedPanelWindowTest : AnalysisWindowTest {
    test::TempDir dir;
    CaptureAudioBackend* capture = nullptr;
    std::unique_ptr<ReceiverRadio> receiver;
    std::unique_ptr<player::QuarvelPanelRadio> panel_radio;
    std::unique_ptr<HostedPlayerPanel> hosted;

    void add_services(MainWindowServices& s) override {
        set_fft_planning(FftPlanning::estimate);
        auto device = std::make_unique<CaptureAudioBackend>();
        capture = device.get();
        receiver = std::make_unique<ReceiverRadio>(std::move(device), make_null_backend());
        panel_radio = std::make_unique<player::QuarvelPanelRadio>(receiver->controller());
        hosted = std::make_unique<HostedPlayerPanel>(*panel_radio);
        s.player_widget = hosted->widget();
        fakes.radio = receiver.get();
        fakes.player_panel = &hosted->seam();
    }
    void TearDown() override {
        window.reset();
        EXPECT_TRUE(receiver->radio_shutdown().first);
    }

    player::PlayerWidget& panel_widget() const { return *hosted->widget(); }
    player::PlayerPanel& panel() const { return hosted->widget()->panel(); }
    template <typename T>
    T* control(const char* id) const {
        T* found = hosted->widget()->findChild<T*>(id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }

    // Imports the stations and opens the data file in the window.
    void load_stations() {
        const std::string data_file = imported_stations(dir.path());
        ASSERT_FALSE(data_file.empty());
        load(data_file);
    }
    void load(const std::string& data_file) {
        bool loaded = false;
        window->set_on_loaded([&] { loaded = true; });
        window->load_callback(data_file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
        window->set_on_loaded({});
    }

    void click(double frequency_khz, UtcTime date) {
        const auto x = window->conv_frequency_to_x(frequency_khz);
        const auto y = window->conv_date_to_y(date);
        ASSERT_TRUE(x && y);
        const QPoint at(static_cast<int>(*x), view()->height() - 1 - static_cast<int>(*y));
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
    }
    UtcTime played_date() const { return window->coordinates_player().date().value_or(UtcTime{}); }
    // Plays, with the window's own timers running, until the play position is
    // `duration` past where it stands; the audio heard meanwhile (left channel).
    std::vector<float> listen(std::chrono::milliseconds duration) {
        const UtcTime until = played_date() + duration;
        const std::size_t before = capture->frames().size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (played_date() < until && std::chrono::steady_clock::now() < deadline) {
            capture->pump(1);
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        auto frames = capture->frames();
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(before));
        return test::played_left(frames, static_cast<std::size_t>(capture->parameters().frames_per_buffer));
    }
    // Plays until `done` holds (at most 10 s); whether it did.
    bool play_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            capture->pump(1);
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The amplitude of a tone over the last 16384 samples heard.
    static double tone(std::span<const float> audio, double frequency_hz) {
        if (audio.size() > 16384) audio = audio.subspan(audio.size() - 16384);
        return test::tone_amplitude(audio, frequency_hz, kAudioRate);
    }
};

}  // namespace brellix::app
