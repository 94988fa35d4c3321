// Click to hear: a generated import of AM stations opened in the window, a
// station's point clicked on the overview, its tone heard on the capture device,
// the play marker following the played dates, a second click switching stations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <complex>
#include <numbers>
#include <thread>

#include "analysis/import_test_support.h"
#include "app/parts_not_built.h"
#include "app/receiver_radio.h"
#include "app/widgets/analysis_window_fixture.h"
#include "app/widgets/image_overlay.h"
#include "signal/fft.h"
#include "support/audio_measure.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
constexpr double kPi = std::numbers::pi;
constexpr std::int64_t kRate = 192000;
constexpr std::int64_t kCentreHz = 1000000;
const UtcTime kStart = utc_time(2024, 1, 31, 20);

struct Station {
    double khz;
    double tone_hz;
};
constexpr Station kStations[] = {{950, 400}, {1020, 700}, {1070, 1100}};

// 30 s of three stations, each 50 % modulated with its own tone, imported with a
// row a second.
std::string imported_stations(const std::filesystem::path& folder) {
    test::write_iq_recording(folder / "stations.wav", kRate, 30 * kRate, kCentreHz, kStart, [](double t) {
        std::complex<double> sum;
        for (const Station& s : kStations)
            sum += std::polar(0.2 * (1.0 + 0.5 * std::cos(2 * kPi * s.tone_hz * t)),
                              2 * kPi * (s.khz * 1000 - kCentreHz) * t);
        return sum;
    });
    nlohmann::ordered_json parameters = test::import_parameters("f10k", folder.string());
    parameters["time_interval_ms"] = 1000;
    Generator generator(std::move(parameters), 2);
    if (!generator.start().ok()) return {};
    const PollResult imported = test::poll_to_end(generator);
    return imported.tag() == "DONE" ? imported.data_file_path : std::string();
}

double tone_margin_db(std::span<const float> audio, const Station& heard) {
    const double own = test::tone_amplitude(audio, heard.tone_hz, 24000.0);
    double other = 1e-12;
    for (const Station& s : kStations)
        if (s.tone_hz != heard.tone_hz) other = std::max(other, test::tone_amplitude(audio, s.tone_hz, 24000.0));
    return 20 * std::log10(own / other);
}

struct ListenTest : AnalysisWindowTest {
    test::TempDir dir;
    CaptureAudioBackend* capture = nullptr;
    std::unique_ptr<ReceiverRadio> receiver;
    // The program's own stand-in until the player panel is built.
    std::unique_ptr<PlayerPanelNotBuilt> panel;

    void add_services(MainWindowServices&) override {
        set_fft_planning(FftPlanning::estimate);
        auto device = std::make_unique<CaptureAudioBackend>();
        capture = device.get();
        receiver = std::make_unique<ReceiverRadio>(std::move(device), make_null_backend());
        panel = std::make_unique<PlayerPanelNotBuilt>(*receiver);
        fakes.radio = receiver.get();
        fakes.player_panel = panel.get();
    }
    void TearDown() override {
        window.reset();
        EXPECT_TRUE(receiver->radio_shutdown().first);
    }
    const ImageOverlayState& overlay() const { return window->findChild<ImageOverlay*>("image_overlay")->state(); }

    void click(double frequency_khz, UtcTime date) {
        const auto x = window->conv_frequency_to_x(frequency_khz);
        const auto y = window->conv_date_to_y(date);
        ASSERT_TRUE(x && y);
        const QPoint at(static_cast<int>(*x), view()->height() - 1 - static_cast<int>(*y));
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
    }
    // Plays, with the window's own timers running, until the play position is
    // `seconds` past `from`; the audio heard meanwhile.
    std::vector<float> listen(UtcTime from, std::chrono::seconds seconds) {
        const std::size_t before = capture->frames().size();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (window->coordinates_player().date() < from + seconds && std::chrono::steady_clock::now() < deadline) {
            capture->pump(1);
            QApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
        auto frames = capture->frames();
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(before));
        return test::played_left(frames, static_cast<std::size_t>(capture->parameters().frames_per_buffer));
    }
};

TEST_F(ListenTest, AClickedStationIsHeardTheMarkerFollowsAndASecondClickSwitches) {
    const std::string data_file = imported_stations(dir.path());
    ASSERT_FALSE(data_file.empty());
    bool loaded = false;
    window->set_on_loaded([&] { loaded = true; });
    window->load_callback(data_file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));

    const UtcTime first = kStart + 5s;
    click(1020, first);
    ASSERT_EQ(window->coordinates_player().frequency_khz(), 1020.0);
    ASSERT_TRUE(receiver->is_radio_playing());
    ASSERT_FALSE(overlay().player_marker_hidden());
    const double clicked_y = overlay().player_marker().centre.y;
    auto audio = listen(*window->coordinates_player().date(), 4s);
    ASSERT_GE(audio.size(), 24000u);
    EXPECT_GE(tone_margin_db(std::span<const float>(audio).subspan(audio.size() - 16384), kStations[1]), 30.0);
    // A row a second: four seconds later the marker stands lower on the image.
    EXPECT_LT(overlay().player_marker().centre.y, clicked_y);
    EXPECT_EQ(overlay().player_marker().centre.y, *window->conv_date_to_y(*window->coordinates_player().date()));
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    window->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/main_window_listening.png");

    click(1070, kStart + 15s);
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 1070.0);
    audio = listen(*window->coordinates_player().date(), 4s);
    ASSERT_GE(audio.size(), 24000u);
    EXPECT_GE(tone_margin_db(std::span<const float>(audio).subspan(audio.size() - 16384), kStations[2]), 30.0);
}

}  // namespace
}  // namespace brellix::app
