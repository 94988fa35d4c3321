// Playback start in the main window (offscreen) on the demo set: from a click on
// a carrier's point of the overview to the first audio the receiver hands to the
// sound device, and the longest time the GUI thread does not come back to its
// event loop from the click until a second after it. Goals: click to first audio
// at most 150 ms; no GUI stall over 16 ms.
//
// Two sound devices:
// - the capture backend: a device that asks for a buffer every millisecond, so
//   that the figure is the receiver's own (twelve clicks, each from silence);
// - the real one: PortAudio through ALSA's `default` device to a PulseAudio
//   server that the benchmark starts for itself (a null sink, a socket in a
//   private folder; ALSA is pointed at it for this process only). "First audio"
//   is the first buffer of the new playback that PortAudio's thread takes from
//   the receiver to write to the device: for the first click after loading, a
//   restart after a stop, and a switch to another carrier while playing.
//   Without PulseAudio (or ALSA's pulse plugin) this part says so and is skipped.
//
// The GUI thread waits in its event loop as the program's does (it sleeps until
// the next event); what it does between each click and its first audio is listed
// with its times.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

extern char** environ;

namespace {

using namespace brellix;
using namespace brellix::app;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- what the GUI thread does -----------------------------------------------------

// Times every event the GUI thread handles while armed, by what it was.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!armed_ || depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        const auto start = Clock::now();
        const int type = event->type();
        const bool result = QApplication::notify(receiver, event);
        const double took = ms(Clock::now() - start);
        --depth_;
        times_[describe(receiver, type)].push_back(took);
        return result;
    }

    void arm(bool on) { armed_ = on; }
    // What was handled since the last take, with each time.
    std::map<std::string, std::vector<double>> take() { return std::exchange(times_, {}); }

private:
    static std::string describe(QObject* receiver, int type) {
        std::string what;
        switch (type) {
            case QEvent::MouseButtonPress: what = "mouse press"; break;
            case QEvent::MouseButtonRelease: what = "mouse release (the click: playback start)"; break;
            case QEvent::KeyPress: what = "key press (Space: playback start)"; break;
            case QEvent::KeyRelease: what = "key release"; break;
            case QEvent::Paint: what = "paint"; break;
            case QEvent::UpdateRequest: what = "repaint and flush of the window"; break;
            case QEvent::Timer: what = "timer"; break;
            case QEvent::MetaCall: what = "queued call"; break;
            default: what = "event " + std::to_string(type); break;
        }
        std::string name = receiver->objectName().toStdString();
        if (name.empty() && receiver->parent() != nullptr) name = receiver->parent()->objectName().toStdString();
        if (name.empty()) name = receiver->metaObject()->className();
        return what + " [" + name + "]";
    }

    bool armed_ = false;
    int depth_ = 0;
    std::map<std::string, std::vector<double>> times_;
};

// The GUI thread's heartbeat: the longest gap between two turns of its event loop.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            longest_ = std::max(longest_, ms(now - last_));
            last_ = now;
        });
        timer_.start(1);
    }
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
void run_events_until(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
void run_events_for(Clock::duration d) {
    const auto end = Clock::now() + d;
    run_events_until([end] { return Clock::now() >= end; });
}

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
    void filled(std::span<const float> frames) {
        const int id = playing_.load();
        if (id != awaited_.load() || heard()) return;
        if (std::any_of(frames.begin(), frames.end(), [](float v) { return v != 0.0f; }))
            heard_.store(Clock::now().time_since_epoch().count());
    }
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
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override {
        stop();
        const auto frames = static_cast<std::size_t>(std::max(1, parameters.frames_per_buffer));
        worker_.emplace("first_sound_device", [this, callback = std::move(callback), frames](std::stop_token stop) {
            std::vector<float> buffer(frames * 2);
            while (!stop.stop_requested()) {
                callback(buffer, 0);
                first_.filled(buffer);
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
    void playing(int request_id) override { first_.playing(request_id); }

private:
    FirstSound& first_;
    std::optional<Worker> worker_;
};

// The real device, watched: every buffer PortAudio's thread takes is checked.
class WatchedDevice final : public AudioBackend {
public:
    WatchedDevice(std::unique_ptr<AudioBackend> device, FirstSound& first) : device_(std::move(device)), first_(first) {}
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override {
        device_->start(parameters, [this, callback = std::move(callback)](std::span<float> frames, AudioStatusFlags status) {
            callback(frames, status);
            first_.filled(frames);
        });
    }
    void stop() override { device_->stop(); }
    bool running() const override { return device_->running(); }
    void terminate() override { device_->terminate(); }
    void look_for_devices() override { device_->look_for_devices(); }
    void playing(int request_id) override { first_.playing(request_id); }

private:
    std::unique_ptr<AudioBackend> device_;
    FirstSound& first_;
};

// A PulseAudio server of the benchmark's own: a null sink, reached through a
// socket in a private folder. ALSA's default device is pointed at it for this
// process only (ALSA_CONFIG_PATH, read when PortAudio first starts).
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const std::filesystem::path& folder) : folder_(folder) {}
    ~PrivateSoundServer() { stop(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // An empty text when the server runs; otherwise why it does not.
    std::string start() {
        const std::filesystem::path runtime = folder_ / "runtime", home = folder_ / "home";
        std::filesystem::create_directories(runtime);
        std::filesystem::create_directories(home);
        ::chmod(runtime.c_str(), 0700);
        socket_ = (runtime / "native").string();
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
                entry.rfind("PULSE_", 0) != 0)
                environment.push_back(entry);
        }
        environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
        environment.push_back("HOME=" + home.string());
        const std::vector<std::string> arguments = {
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr",
            "-L", "module-null-sink sink_name=brellix_bench",
            "-L", "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"};
        std::vector<char*> argv, envp;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (folder_ / "server.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const int spawned = posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            return std::string("pulseaudio does not run (") + std::strerror(spawned) +
                   "); scripts/setup.sh installs it with the benchmarks";
        }
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return "pulseaudio ended at once: " + last_lines(log);
            }
            if (accepts()) break;
            std::this_thread::sleep_for(20ms);
        }
        if (!accepts()) return "pulseaudio did not answer within 10 s: " + last_lines(log);

        const std::filesystem::path alsa = folder_ / "asound.conf";
        test::write_file(alsa, "pcm.!default {\n  type pulse\n  server \"unix:" + socket_ +
                                   "\"\n}\nctl.!default {\n  type pulse\n  server \"unix:" + socket_ + "\"\n}\n");
        ::setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        return {};
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + 3s;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        pid_ = -1;
    }

private:
    bool accepts() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }
    static std::string last_lines(const std::string& log) {
        std::string text = test::read_file(log);
        if (text.size() > 600) text = "..." + text.substr(text.size() - 600);
        return text;
    }

    std::filesystem::path folder_;
    std::string socket_;
    pid_t pid_ = -1;
};

// ---- the window ----------------------------------------------------------------------

std::string import_demo_set(const std::filesystem::path& folder) {
    write_demo_recordings(folder);
    Generator generator(test::import_parameters("f10k", folder.string()), 4);
    if (!generator.start().ok()) return {};
    const PollResult imported = test::poll_to_end(generator);
    return imported.tag() == "DONE" ? imported.data_file_path : std::string();
}

// The main window with the player panel on `radio`, the demo set loaded.
class PlayerWindow {
public:
    PlayerWindow(ReceiverRadio& radio, const std::string& data_file)
        : radio_(radio), panel_radio_(radio.controller()), panel_(panel_radio_) {
        fakes_.radio = &radio;
        fakes_.player_panel = &panel_.seam();
        store_.entries["update_check"] = "no";
        MainWindowServices services;
        services.preferences = &store_;
        services.scheduler = &scheduler_;
        services.minimum_late_startup = 0ms;
        services.player_widget = panel_.widget();
        window_ = std::make_unique<MainWindow>(std::move(services), fakes_.seams());
        window_->resize(1300, 860);
        window_->show();
        window_->set_on_loaded([this] { loaded_ = true; });
        run_events_until([&] { return window_->started(); });
        window_->load_callback(data_file);
        run_events_until([&] { return loaded_; });
        view_ = window_->findChild<QWidget*>("image_container_abs");
        begin_ = *window_->loaded_data()->date_begin;
    }

    // Clicks the carrier at `khz`, `seconds` after the data's begin; false when
    // the point is off the image.
    bool click(double khz, int seconds) {
        const auto x = window_->conv_frequency_to_x(khz);
        const auto y = window_->conv_date_to_y(begin_ + std::chrono::seconds(seconds));
        if (!x || !y) return false;
        QTest::mouseClick(view_, Qt::LeftButton, {},
                          QPoint(static_cast<int>(*x), view_->height() - 1 - static_cast<int>(*y)));
        return true;
    }
    void space() { QTest::keyClick(window_.get(), Qt::Key_Space); }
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
// and for a second after the start in any case. The time to the first audio, if any.
std::optional<double> time_start(TimedApplication& app, Heartbeat& heartbeat, FirstSound& first, PlayerWindow& window,
                                 Figures& figures, const std::function<bool()>& act) {
    QApplication::processEvents();
    heartbeat.reset();
    app.take();
    app.arm(true);
    const auto started = Clock::now();
    // The id the start will use is known only after it: the first sound is awaited
    // for any id other than the one playing now, then pinned to the new one.
    first.await(-1);
    if (!act()) {
        app.arm(false);
        return std::nullopt;
    }
    first.await(window.request_id());
    bool armed = true;
    run_events_until([&] {
        const auto now = Clock::now();
        if (armed && (first.heard() || now - started > 5s)) {
            app.arm(false);
            armed = false;
        }
        return now - started >= 1s && (first.heard() || now - started >= 5s);
    });
    app.arm(false);
    for (auto& [what, times] : app.take())
        figures.gui_work[what].insert(figures.gui_work[what].end(), times.begin(), times.end());
    figures.stalls.push_back(heartbeat.longest());
    const auto heard = first.heard();
    if (!heard) {
        ++figures.starts_without_sound;
        return std::nullopt;
    }
    return ms(*heard - started);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double worst(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }
const char* verdict(double value, double goal) { return value <= goal ? "met" : "NOT met"; }

void print_series(const char* what, const std::vector<double>& times) {
    if (times.empty()) {
        std::printf("  %-44s no sound\n", what);
        return;
    }
    if (times.size() == 1) {
        std::printf("  %-44s %7.1f ms             (goal <= 150 ms: %s)\n", what, times[0], verdict(times[0], 150.0));
        return;
    }
    std::printf("  %-44s median %6.1f ms, worst %6.1f ms of %zu (goal <= 150 ms: %s)\n", what, median(times),
                worst(times), times.size(), verdict(worst(times), 150.0));
}

const double kChannels[] = {954.0, 1053.0, 930.0, 1000.0};

// Twelve clicks, each from silence, on the capture backend.
void capture_backend_clicks(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file, Figures& figures) {
    FirstSound first;
    ReceiverRadio radio(std::make_unique<EveryMillisecond>(first), make_null_backend());
    PlayerWindow window(radio, data_file);
    std::vector<double> latencies;
    for (int click = 0; click < 12; ++click) {
        radio.stop_player();
        run_events_for(400ms);
        const double khz = kChannels[click % 4];
        const auto latency = time_start(app, heartbeat, first, window, figures,
                                        [&] { return window.click(khz, 20 + 11 * click); });
        if (!latency) {
            std::printf("  click %2d at %6.0f kHz: no sound within 5 s\n", click, khz);
            continue;
        }
        latencies.push_back(*latency);
        std::printf("  click %2d at %6.0f kHz: first audio after %6.1f ms, longest GUI stall %5.2f ms\n", click, khz,
                    *latency, figures.stalls.back());
    }
    if (latencies.size() < 2) return;
    // The first start of a run also makes the receiver's FFT plans (measured on
    // its workers, kept as wisdom by the program for its later runs).
    const std::vector<double> later(latencies.begin() + 1, latencies.end());
    std::printf("  click to first audio: first click %.1f ms; later clicks median %.1f ms, worst %.1f ms "
                "(goal <= 150 ms: %s)\n",
                latencies.front(), median(later), worst(later), verdict(worst(later), 150.0));
}

// The real device: the first click after loading, carrier switches while playing,
// restarts after a stop.
void real_device_starts(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file, Figures& figures) {
    test::TempDir folder;
    PrivateSoundServer server(folder.path());
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    FirstSound first;
    std::vector<double> first_click, switches, restarts;
    {
        ReceiverRadio radio(std::make_unique<WatchedDevice>(make_portaudio_backend(), first), make_null_backend());
        PlayerWindow window(radio, data_file);
        const auto device_failed = [&] {
            if (const auto notice = radio.take_notice()) {
                std::printf("  the sound device failed: %s\n", notice->c_str());
                return true;
            }
            return false;
        };
        if (const auto t = time_start(app, heartbeat, first, window, figures, [&] { return window.click(kChannels[0], 20); }))
            first_click.push_back(*t);
        if (device_failed()) return;
        for (int round = 0; round < 4; ++round) {
            // A carrier switch while playing (past the device's start).
            run_events_for(1500ms);
            if (const auto t = time_start(app, heartbeat, first, window, figures,
                                          [&] { return window.click(kChannels[(round + 1) % 4], 30 + 10 * round); }))
                switches.push_back(*t);
            // Stop, and play again a second later.
            run_events_for(1500ms);
            window.space();
            run_events_for(1s);
            if (const auto t = time_start(app, heartbeat, first, window, figures, [&] {
                    window.space();
                    return true;
                }))
                restarts.push_back(*t);
        }
        if (device_failed()) return;
        radio.stop_player();
        run_events_for(300ms);
    }
    print_series("first click after Load:", first_click);
    print_series("restart after Stop (Space, 1 s, Space):", restarts);
    print_series("carrier switch while playing:", switches);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TimedApplication application(argc, argv);
    test::TempDir dir;
    std::printf("writing and importing the demo set ...\n");
    const std::string data_file = import_demo_set(dir.path());
    if (data_file.empty()) return 1;
    Heartbeat heartbeat;
    Figures figures;

    std::printf("capture backend (a device asking every millisecond), click to first audio block:\n");
    capture_backend_clicks(application, heartbeat, data_file, figures);
    std::printf("real sound device (PortAudio, ALSA's default device, a private PulseAudio with a null sink),\n"
                "click to the first audio PortAudio writes:\n");
    real_device_starts(application, heartbeat, data_file, figures);

    std::printf("what the GUI thread did between each start and its first audio (%zu starts):\n",
                figures.stalls.size());
    std::vector<std::pair<std::string, std::vector<double>>> work(figures.gui_work.begin(), figures.gui_work.end());
    std::sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return worst(a.second) > worst(b.second); });
    for (const auto& [what, times] : work) {
        if (worst(times) < 0.05) continue;
        std::printf("  %-64s %4zu times, median %6.3f ms, worst %6.3f ms\n", what.c_str(), times.size(), median(times),
                    worst(times));
    }
    if (figures.stalls.empty()) return 1;
    std::printf("GUI thread's longest stall during playback start: median %.2f ms, worst of all %zu starts %.2f ms "
                "(goal <= 16 ms: %s)\n",
                median(figures.stalls), figures.stalls.size(), worst(figures.stalls),
                verdict(worst(figures.stalls), 16.0));
    return 0;
}
