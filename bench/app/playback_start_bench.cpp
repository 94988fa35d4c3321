// Playback start on the demo set: from the click (the player link's
// restart_player on this thread, which stands for the GUI thread) to the first
// audio block the output stage hands to the sound device, and the longest time
// the GUI thread is busy meanwhile (the start itself, then the 50 ms polls of the
// receiver's info queue). Goals: click to first audio block at most 150 ms; no GUI
// stall over 16 ms.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/headless_player_widget.h"
#include "app/window_player_link.h"
#include "platform/worker.h"
#include "app/receiver_radio.h"
#include "recording/band_recording.h"
#include "recording/sdr_wav_header.h"
#include "support/fake_scheduler.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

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

// The window as far as a start needs it.
class BenchHost : public PlayerHost {
public:
    std::shared_ptr<DataContainer> dc;
    InfoData info;
    Coordinates position;
    const DataContainer* loaded_data() const override { return dc.get(); }
    InfoData* info_data() override { return &info; }
    std::string active_analysis_name() const override { return "analysis_10k"; }
    Coordinates& coordinates_player() override { return position; }
    const ViewGeometry* analysis_geometry() const override { return nullptr; }
    void update_player_marker(bool) override {}
    void database_on_time_changed(UtcTime) override {}
    void database_on_frequency_exact(double) override {}
    void message_box(const std::string& title, const std::string& text) override {
        std::printf("message: %s: %s\n", title.c_str(), text.c_str());
    }
    void set_status_bar_info_text(const std::string&, bool) override {}
    void clear_status_bar_info_text() override {}
    void show_string_input(StringInputRequest) override {}
    std::unique_ptr<ProgressPopup> show_progress(const std::string&) override { return nullptr; }
    void emergency_shutdown(const std::string& text) override { std::printf("crash: %s\n", text.c_str()); }
};

std::shared_ptr<DataContainer> demo_set(const std::filesystem::path& folder) {
    write_demo_recordings(folder);
    auto dc = std::make_shared<DataContainer>();
    for (const char* name : {"demo_band_1.wav", "demo_band_2.wav"}) {
        const std::string path = (folder / name).string();
        const SdrWavHeader header(path);
        dc->append_file(name, *header.datetimeutc, *header.frames, header.format.value_or(""));
        dc->file_list.back().path = path;
        dc->file_list.back().accessible = true;
        dc->sampling_rate_hz = static_cast<double>(*header.sampling_rate_hz);
        dc->center_frequency_hz = static_cast<double>(*header.center_frequency_hz);
    }
    const FileInfo& last = dc->file_list.back();
    dc->append_file(std::nullopt, last.date + Microseconds(last.frames * 1000000 / static_cast<std::int64_t>(*dc->sampling_rate_hz)), 0);
    dc->date_begin = dc->file_list.front().date;
    dc->date_end = dc->file_list.back().date;
    return dc;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace
}  // namespace brellix::app

int main() {
    using namespace brellix;
    using namespace brellix::app;
    test::TempDir dir;
    std::printf("writing the demo set ...\n");
    BenchHost host;
    host.dc = demo_set(dir.path());
    auto device = std::make_unique<FirstSoundBackend>();
    FirstSoundBackend* backend = device.get();
    ReceiverRadio radio(std::move(device), make_null_backend());
    radio.radio_startup();
    HeadlessPlayerWidget panel([&](double v) { radio.controller().set_volume(v); });
    test::FakeScheduler scheduler;
    WindowSettings settings;
    settings.demodulator = "AM";
    settings.volume_level = 1.0;
    WindowPlayerLink link(host, panel, radio, scheduler, settings, {});
    link.set_balance(0.0);
    link.init_player_widget();

    const double channels[] = {954.0, 1053.0, 930.0, 1000.0};
    std::vector<double> latencies;
    double worst_stall = 0.0;
    for (int click = 0; click < 12; ++click) {
        // From silence: the previous playback halted and drained.
        radio.stop_player();
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(50ms);
            link.poll_radio_data();
        }
        backend->arm();
        const UtcTime date = *host.dc->date_begin + std::chrono::seconds(5 + 11 * click);
        const auto clicked = Clock::now();
        link.restart_player(channels[click % 4], date);
        double stall = ms(Clock::now() - clicked);
        // The GUI thread polls every 50 ms, for a second, while the sound comes.
        auto next_poll = clicked + 50ms;
        while (Clock::now() - clicked < 1s || (!backend->first_sound() && Clock::now() - clicked < 5s)) {
            std::this_thread::sleep_until(std::min(next_poll, Clock::now() + 1ms));
            if (Clock::now() < next_poll) continue;
            const auto polled = Clock::now();
            link.poll_radio_data();
            stall = std::max(stall, ms(Clock::now() - polled));
            next_poll += 50ms;
        }
        const std::optional<Clock::time_point> heard = backend->first_sound();
        worst_stall = std::max(worst_stall, stall);
        if (!heard) {
            std::printf("click %2d at %.0f kHz: no sound within 5 s\n", click, channels[click % 4]);
            continue;
        }
        const double latency = ms(*heard - clicked);
        latencies.push_back(latency);
        std::printf("click %2d at %6.0f kHz: first audio block after %6.1f ms, GUI thread busy at most %5.2f ms\n",
                    click, channels[click % 4], latency, stall);
    }
    radio.radio_shutdown();
    if (latencies.empty()) return 1;
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("click to first audio block: first %.1f ms, median %.1f ms, worst %.1f ms (goal <= 150 ms: %s)\n",
                latencies.front(), median, sorted.back(), sorted.back() <= 150.0 ? "met" : "NOT met");
    std::printf("GUI thread's longest stall during playback start: %.2f ms (goal <= 16 ms: %s)\n", worst_stall,
                worst_stall <= 16.0 ? "met" : "NOT met");
    return 0;
}
