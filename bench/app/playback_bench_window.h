#pragma once
// The program side of the playback benchmark: the main window with the player
// panel on the program's receiver, the GUI thread's timing, and sound devices
// that note when a playback's first sound leaves for the device.

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/receiver_radio.h"
#include "app/widgets/hosted_player_panel.h"
#include "app/widgets/main_window.h"
#include "platform/widgets/qt_scheduler.h"
#include "platform/worker.h"
#include "player/panel_radio.h"

namespace brellix::playback_bench {

using namespace brellix::app;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- what the GUI thread does -----------------------------------------------------

// Times every event the GUI thread handles while armed, by what it was.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
    void arm(bool on) { armed_ = on; }
    // What was handled since the last take, with each time.
    std::map<std::string, std::vector<double>> take() { return std::exchange(times_, {}); }

private:
    static std::string describe(QObject* receiver, int type);

    bool armed_ = false;
    int depth_ = 0;
    std::map<std::string, std::vector<double>> times_;
};

// The GUI thread's heartbeat: the longest gap between two turns of its event loop.
class Heartbeat {
public:
    Heartbeat();
    void reset() {
        last_ = Clock::now();
        longest_ = 0.0;
    }
    double longest() const { return longest_; }

private:
    QTimer timer_;
    Clock::time_point last_ = Clock::now();
    double longest_ = 0.0;
};

// Runs the GUI thread's event loop, sleeping between events as the program's loop does.
void run_events_until(const std::function<bool()>& done);
void run_events_for(Clock::duration d);

// ---- the sound devices -------------------------------------------------------------

// Notes when the first sound of an awaited playback leaves for the device.
class FirstSound {
public:
    void await(int request_id) {
        heard_.store(Clock::time_point{}.time_since_epoch().count());
        awaited_ = request_id;
    }
    std::optional<Clock::time_point> heard() const {
        const auto at = Clock::time_point(Clock::duration(heard_.load()));
        if (at == Clock::time_point{}) return std::nullopt;
        return at;
    }
    // From the device's thread: a buffer just filled (by the receiver's callback,
    // which named its playback through playing()).
    void filled(std::span<const float> frames);
    void playing(int request_id) { playing_.store(request_id); }

private:
    std::atomic<int> awaited_{-2};
    std::atomic<int> playing_{-3};
    std::atomic<Clock::rep> heard_{0};
};

// The capture backend: asks for a buffer every millisecond.
class EveryMillisecond final : public AudioBackend {
public:
    explicit EveryMillisecond(FirstSound& first) : first_(first) {}
    ~EveryMillisecond() override { stop(); }
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override;
    void stop() override;
    bool running() const override { return worker_.has_value(); }
    void playing(int request_id) override { first_.playing(request_id); }

private:
    FirstSound& first_;
    std::optional<Worker> worker_;
};

// The real device, watched: every buffer PortAudio's thread takes is checked, and
// every failure the device reports to the program's fallback output (a start
// that throws, a stream check that tells one) is counted, as the fallback counts
// them.
class WatchedDevice final : public AudioBackend {
public:
    WatchedDevice(std::unique_ptr<AudioBackend> device, FirstSound& first) : device_(std::move(device)), first_(first) {}
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override;
    std::optional<StreamFailure> check_stream(Clock::time_point now) override;
    bool takes_buffers() const override { return device_->takes_buffers(); }
    void stop() override;
    bool running() const override { return device_->running(); }
    void terminate() override { device_->terminate(); }
    void look_for_devices() override { device_->look_for_devices(); }
    void playing(int request_id) override { first_.playing(request_id); }

    // Buffers PortAudio flagged as an output underflow.
    int underflows() const { return underflows_.load(); }
    // True from the first buffer a stream's device asks for to the stream's stop.
    bool streaming() const { return streaming_.load(); }
    // The longest wait between two buffers of one stream since the last call.
    double take_longest_pause_ms() { return static_cast<double>(longest_pause_ns_.exchange(0)) / 1e6; }
    // The buffers its stream had taken before that wait began.
    long buffers_before_longest_pause() const { return buffers_before_longest_.load(); }

private:
    static constexpr AudioStatusFlags kOutputUnderflow = 0x4;  // paOutputUnderflow
    void note_buffer();

    std::unique_ptr<AudioBackend> device_;
    FirstSound& first_;
    std::atomic<int> underflows_{0};
    std::atomic<bool> streaming_{false};
    std::atomic<Clock::rep> last_buffer_ns_{0};
    std::atomic<Clock::rep> longest_pause_ns_{0};
    std::atomic<long> buffers_{0};  // of the stream open now
    std::atomic<long> buffers_before_longest_{0};
};

// ---- the window ----------------------------------------------------------------------

// Writes the demo set into `folder` and imports it; the data file's path, empty
// when the import fails.
std::string import_demo_set(const std::filesystem::path& folder);

// A sound device stored in the preferences: its name and its host API's name.
struct StoredSoundDevice {
    std::string name;
    std::string api;
};

// The main window with the player panel on `radio`, the demo set loaded; with a
// stored sound device, the window hands it to the receiver at its start as the
// program does with the one in its preferences.
class PlayerWindow {
public:
    PlayerWindow(ReceiverRadio& radio, const std::string& data_file, const StoredSoundDevice& stored = {});
    // Clicks the carrier at `khz`, `seconds` after the data's begin; false when
    // the point is off the image.
    bool click(double khz, int seconds);
    void space();
    int request_id() const { return radio_.controller().request_id(); }

private:
    ReceiverRadio& radio_;
    player::QuarvelPanelRadio panel_radio_;
    HostedPlayerPanel panel_;
    test::FakeWindowSeams fakes_;
    MemoryPreferences store_;
    QtScheduler scheduler_;
    std::unique_ptr<MainWindow> window_;
    QWidget* view_ = nullptr;
    UtcTime begin_{};
    bool loaded_ = false;
};

// ---- measuring -----------------------------------------------------------------------

struct Figures {
    std::vector<double> stalls;  // the GUI thread's longest stall of every start
    std::map<std::string, std::vector<double>> gui_work;  // click to first audio, every start
    int starts_without_sound = 0;
};

// Runs `act` (which starts a playback) and waits for its first audio, at most 5 s,
// and for a second after the start in any case. The time to the first audio, if
// any; the start's time in `at`.
std::optional<double> time_start(TimedApplication& app, Heartbeat& heartbeat, FirstSound& first, PlayerWindow& window,
                                 Figures& figures, const std::function<bool()>& act, Clock::time_point* at = nullptr);

double median(std::vector<double> v);
double worst(const std::vector<double>& v);
const char* verdict(double value, double goal);

// One line of times: median, worst and all of them, held against the goal of
// 150 ms when `goal`.
void print_series(const char* what, const std::vector<double>& times, bool goal = true);

}  // namespace brellix::playback_bench
