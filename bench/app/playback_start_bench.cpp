// Playback start in the main window (offscreen) on the demo set: from a click on
// a carrier's point of the overview to the first audio block the receiver hands
// to the sound device, and the longest time the GUI thread does not come back to
// its event loop from the click until a second after it (the click itself, the
// marker, the 50 ms polls of the receiver's info queue, repaints). Goals: click to
// first audio block at most 150 ms; no GUI stall over 16 ms.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "analysis/import_test_support.h"
#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/receiver_radio.h"
#include "app/widgets/hosted_player_panel.h"
#include "app/widgets/main_window.h"
#include "platform/widgets/qt_scheduler.h"
#include "platform/worker.h"
#include "player/panel_radio.h"
#include "recording/band_recording.h"
#include "support/temp_dir.h"

namespace {

using namespace brellix;
using namespace brellix::app;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A sound device that asks for frames every millisecond and notes when the first
// sound arrives after arm().
class FirstSoundBackend : public AudioBackend {
public:
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override {
        stop();
        const auto frames = static_cast<std::size_t>(std::max(1, parameters.frames_per_buffer));
        worker_.emplace("first_sound_device", [this, callback = std::move(callback), frames](std::stop_token stop) {
            std::vector<float> buffer(frames * 2);
            while (!stop.stop_requested()) {
                callback(buffer, 0);
                const bool sound = std::any_of(buffer.begin(), buffer.end(), [](float v) { return v != 0.0f; });
                if (sound && armed_.exchange(false)) first_sound_ = Clock::now();
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void stop() override {
        if (!worker_) return;
        worker_->request_stop();
        worker_->join();
        worker_.reset();
    }
    bool running() const override { return worker_.has_value(); }

    void arm() {
        first_sound_ = Clock::time_point{};
        armed_ = true;
    }
    std::optional<Clock::time_point> first_sound() const {
        if (armed_) return std::nullopt;
        return first_sound_.load();
    }

private:
    std::optional<Worker> worker_;
    std::atomic<bool> armed_{false};
    std::atomic<Clock::time_point> first_sound_{};
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string import_demo_set(const std::filesystem::path& folder) {
    write_demo_recordings(folder);
    Generator generator(test::import_parameters("f10k", folder.string()), 4);
    if (!generator.start().ok()) return {};
    const PollResult imported = test::poll_to_end(generator);
    return imported.tag() == "DONE" ? imported.data_file_path : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    test::TempDir dir;
    std::printf("writing and importing the demo set ...\n");
    const std::string data_file = import_demo_set(dir.path());
    if (data_file.empty()) return 1;

    auto device = std::make_unique<FirstSoundBackend>();
    FirstSoundBackend* backend = device.get();
    ReceiverRadio radio(std::move(device), make_null_backend());
    player::QuarvelPanelRadio panel_radio(radio.controller());
    HostedPlayerPanel panel(panel_radio);
    test::FakeWindowSeams fakes;
    fakes.radio = &radio;
    fakes.player_panel = &panel.seam();
    MemoryPreferences store;
    store.entries["update_check"] = "no";
    QtScheduler scheduler;
    MainWindowServices services;
    services.preferences = &store;
    services.scheduler = &scheduler;
    services.minimum_late_startup = 0ms;
    services.player_widget = panel.widget();
    MainWindow window(std::move(services), fakes.seams());
    window.resize(1300, 860);
    window.show();
    bool loaded = false;
    window.set_on_loaded([&] { loaded = true; });
    while (!window.started()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    window.load_callback(data_file);
    while (!loaded) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QWidget* view = window.findChild<QWidget*>("image_container_abs");

    // The GUI thread's heartbeat: the longest gap between two turns of its loop.
    Clock::time_point last_beat = Clock::now();
    double longest_gap = 0.0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest_gap = std::max(longest_gap, ms(now - last_beat));
        last_beat = now;
    });
    heartbeat.start(1);

    const double channels[] = {954.0, 1053.0, 930.0, 1000.0};
    const UtcTime begin = *window.loaded_data()->date_begin;
    std::vector<double> latencies;
    std::vector<double> stalls;
    for (int click = 0; click < 12; ++click) {
        // From silence: the previous playback halted and drained.
        radio.stop_player();
        const auto quiet = Clock::now() + 400ms;
        while (Clock::now() < quiet) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const UtcTime date = begin + std::chrono::seconds(20 + 11 * click);
        const auto x = window.conv_frequency_to_x(channels[click % 4]);
        const auto y = window.conv_date_to_y(date);
        if (!x || !y) {
            std::printf("click %2d: the point is not on the image\n", click);
            continue;
        }
        backend->arm();
        QApplication::processEvents();
        last_beat = Clock::now();
        longest_gap = 0.0;
        const auto clicked = Clock::now();
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(static_cast<int>(*x), view->height() - 1 - static_cast<int>(*y)));
        while (Clock::now() - clicked < 1s || (!backend->first_sound() && Clock::now() - clicked < 5s))
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        stalls.push_back(longest_gap);
        const auto heard = backend->first_sound();
        if (!heard) {
            std::printf("click %2d at %.0f kHz: no sound within 5 s\n", click, channels[click % 4]);
            continue;
        }
        latencies.push_back(ms(*heard - clicked));
        std::printf("click %2d at %6.0f kHz: first audio block after %6.1f ms, longest GUI stall %5.2f ms\n", click,
                    channels[click % 4], latencies.back(), longest_gap);
    }
    heartbeat.stop();
    if (latencies.size() < 2) return 1;
    // The first start of a run also makes the receiver's FFT plans (measured on
    // its workers, kept as wisdom by the program for its later runs).
    std::vector<double> later(latencies.begin() + 1, latencies.end());
    std::sort(later.begin(), later.end());
    std::sort(stalls.begin(), stalls.end());
    std::printf("click to first audio block: first click %.1f ms; later clicks median %.1f ms, worst %.1f ms "
                "(goal <= 150 ms: %s)\n",
                latencies.front(), later[later.size() / 2], later.back(), later.back() <= 150.0 ? "met" : "NOT met");
    std::printf("GUI thread's longest stall during playback start: median %.2f ms, worst %.2f ms (goal <= 16 ms: %s)\n",
                stalls[stalls.size() / 2], stalls.back(), stalls.back() <= 16.0 ? "met" : "NOT met");
    return 0;
}
