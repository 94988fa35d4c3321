// Playback start in the main window (offscreen) on the demo set: from a click on
// a carrier's point of the overview to the first audio, and the longest time the
// GUI thread does not come back to its event loop from the click until a second
// after it. Goals: click to sound at most 150 ms; no GUI stall over 16 ms.
//
// Two sound devices:
// - the capture backend: a device that asks for a buffer every millisecond, so
//   that the figure is the receiver's own (twelve clicks, each from silence);
// - the real one: PortAudio through ALSA's `default` device to a PulseAudio
//   server that the benchmark starts for itself (a null sink, a socket in a
//   private folder; ALSA is pointed at it for this process only). Two times for
//   each start: "written", the first buffer of the new playback that PortAudio's
//   thread takes from the receiver, and "heard", when the server puts the new
//   sound out, as recorded from the null sink's monitor (parec): for a start
//   from silence the new tone at a tenth of its settled level, for a switch to
//   another carrier while playing the old tone gone (a tenth of its level) and
//   the new one dominant. The goal is held against the heard time. Underruns are
//   counted as PortAudio reports them and as gaps heard at the monitor while a
//   tone plays. Without PulseAudio (or ALSA's pulse plugin, or parec) this part
//   says so and is skipped.
//
// The GUI thread waits in its event loop as the program's does (it sleeps until
// the next event); what it does between each click and its first audio is listed
// with its times.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <numbers>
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
            if (status & kOutputUnderflow) underflows_.fetch_add(1);
        });
    }
    std::optional<StreamFailure> check_stream(Clock::time_point now) override { return device_->check_stream(now); }
    bool takes_buffers() const override { return device_->takes_buffers(); }
    // Buffers PortAudio flagged as an output underflow.
    int underflows() const { return underflows_.load(); }
    void stop() override { device_->stop(); }
    bool running() const override { return device_->running(); }
    void terminate() override { device_->terminate(); }
    void look_for_devices() override { device_->look_for_devices(); }
    void playing(int request_id) override { first_.playing(request_id); }

private:
    static constexpr AudioStatusFlags kOutputUnderflow = 0x4;  // paOutputUnderflow
    std::unique_ptr<AudioBackend> device_;
    FirstSound& first_;
    std::atomic<int> underflows_{0};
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

// What the null sink puts out, recorded from its monitor by parec (mono, float,
// 24 kHz), with the time of every sample: the reads come late, never early, so
// the earliest read time less the samples before it is when the first sample
// went out.
class MonitorRecording {
public:
    static constexpr int rate = 24000;
    ~MonitorRecording() { stop(); }

    // An empty text when it records; otherwise why it does not.
    std::string start(const std::string& sink) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return "no pipe for parec";
        const std::vector<std::string> arguments = {"parec", "-d", sink + ".monitor", "--raw", "--format=float32le",
                                                    "--channels=1", "--rate=" + std::to_string(rate),
                                                    "--latency-msec=5"};
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const int spawned = posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        if (spawned != 0) {
            ::close(pipe_fds[0]);
            pid_ = -1;
            return std::string("parec does not run (") + std::strerror(spawned) +
                   "); scripts/setup.sh installs it with the benchmarks";
        }
        fd_ = pipe_fds[0];
        reader_.emplace("monitorRecording", [this] { read_all(); });
        const auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline && recorded() < rate / 10) std::this_thread::sleep_for(10ms);
        if (recorded() < rate / 10) return "parec records nothing from the monitor";
        return {};
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (reader_) {
            reader_->join();
            reader_.reset();
        }
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::size_t recorded() const {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    // Waits until the monitor has put out everything up to `until`.
    void wait_until_recorded(Clock::time_point until) const {
        while (Clock::now() < until + 200ms) std::this_thread::sleep_for(5ms);
    }
    // The samples from `from` for `duration`.
    std::vector<float> samples(Clock::time_point from, Clock::duration duration) const {
        std::lock_guard lock(mutex_);
        const auto begin = static_cast<std::ptrdiff_t>(std::max(0.0, seconds(from - origin_) * rate));
        const auto count = static_cast<std::ptrdiff_t>(seconds(duration) * rate);
        const auto size = static_cast<std::ptrdiff_t>(samples_.size());
        if (begin >= size) return {};
        return std::vector<float>(samples_.begin() + begin, samples_.begin() + std::min(size, begin + count));
    }

private:
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    void read_all() {
        std::vector<float> buffer(1024);
        std::size_t partial = 0;  // bytes of an unfinished sample
        std::array<char, 4> partial_bytes{};
        for (;;) {
            char bytes[4096];
            const ssize_t n = ::read(fd_, bytes, sizeof bytes);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                return;
            }
            const auto now = Clock::now();
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) {
                partial_bytes[partial++] = bytes[i];
                if (partial == 4) {
                    float v;
                    std::memcpy(&v, partial_bytes.data(), 4);
                    samples_.push_back(v);
                    partial = 0;
                }
            }
            const auto origin = now - std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(static_cast<double>(samples_.size()) / rate));
            if (!origin_set_ || origin < origin_) origin_ = origin;
            origin_set_ = true;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::optional<Worker> reader_;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    Clock::time_point origin_{};
    bool origin_set_ = false;
};

// A tone's amplitude in a run of monitor samples (Goertzel).
double tone_amplitude(std::span<const float> x, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / MonitorRecording::rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (const float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return x.empty() ? 0.0 : 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(x.size());
}

constexpr std::size_t kWindow = MonitorRecording::rate / 100;  // 10 ms

// When the start at `started` was heard: the first 10 ms after it in which the
// new tone is at a tenth of its settled level (0.6 to 0.9 s after the start) and,
// when another tone played before, that tone is down to a tenth of its level and
// below the new one. Milliseconds from the start to the end of that window.
std::optional<double> heard_after(const MonitorRecording& monitor, Clock::time_point started, double new_hz,
                                  std::optional<double> old_hz) {
    monitor.wait_until_recorded(started + 1s);
    const std::vector<float> before = monitor.samples(started - 200ms, 200ms);
    const std::vector<float> after = monitor.samples(started, 1s);
    if (after.size() < MonitorRecording::rate * 9 / 10) return std::nullopt;
    const std::span<const float> all(after);
    const double settled = tone_amplitude(all.subspan(MonitorRecording::rate * 6 / 10, MonitorRecording::rate * 3 / 10), new_hz);
    const double old_level = old_hz ? tone_amplitude(before, *old_hz) : 0.0;
    for (std::size_t at = 0; at + kWindow <= after.size(); at += kWindow / 2) {
        const auto window = all.subspan(at, kWindow);
        const double level = tone_amplitude(window, new_hz);
        if (level < 0.1 * settled) continue;
        if (old_hz) {
            const double old = tone_amplitude(window, *old_hz);
            if (old > 0.1 * old_level || old > level) continue;
        }
        return 1000.0 * static_cast<double>(at + kWindow) / MonitorRecording::rate;
    }
    return std::nullopt;
}

// Gaps heard while a tone played: runs of 2 ms or more of exact silence.
int heard_gaps(const MonitorRecording& monitor, Clock::time_point from, Clock::time_point to) {
    if (to <= from) return 0;
    const std::vector<float> x = monitor.samples(from, to - from);
    int gaps = 0;
    std::size_t silent = 0;
    for (const float v : x) {
        silent = v == 0.0f ? silent + 1 : 0;
        if (silent == MonitorRecording::rate / 500) ++gaps;
    }
    return gaps;
}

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
                                 Figures& figures, const std::function<bool()>& act, Clock::time_point* at = nullptr) {
    QApplication::processEvents();
    heartbeat.reset();
    app.take();
    app.arm(true);
    const auto started = Clock::now();
    if (at != nullptr) *at = started;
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

// One line of times: median, worst and all of them, held against the goal when
// `goal` (the heard times, and the capture backend's).
void print_series(const char* what, const std::vector<double>& times, bool goal = true) {
    if (times.empty()) {
        std::printf("  %-44s no sound\n", what);
        return;
    }
    std::string all;
    for (const double t : times) all += (all.empty() ? "" : " ") + std::to_string(static_cast<int>(std::lround(t)));
    std::printf("  %-44s median %6.1f ms, worst %6.1f ms of %zu", what, median(times), worst(times), times.size());
    if (goal) std::printf(" (goal <= 150 ms: %s)", verdict(worst(times), 150.0));
    std::printf("\n  %-44s [%s]\n", "", all.c_str());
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

// Written and heard times of one kind of start on the real device.
struct StartTimes {
    std::vector<double> written, heard;
    int unheard = 0;
};

void print_start_times(const char* what, const StartTimes& t) {
    std::printf("  %s\n", what);
    print_series("  written (PortAudio takes the first buffer):", t.written, false);
    print_series("  heard (the server puts the sound out):", t.heard);
    if (t.unheard > 0) std::printf("    %d starts not heard within a second\n", t.unheard);
}

// The real device: the first click after loading, switches between 930 and
// 1000 kHz while playing, restarts with Space 1.5 s after a stop with Space.
void real_device_starts(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file, Figures& figures) {
    test::TempDir folder;
    PrivateSoundServer server(folder.path());
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    MonitorRecording monitor;
    if (const std::string why = monitor.start("brellix_bench"); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    // The two carriers and their tones.
    const double carrier_khz[2] = {930.0, 1000.0};
    const double tone_hz[2] = {400.0, 1300.0};
    FirstSound first;
    StartTimes first_click, switches, restarts;
    int heard_gap_count = 0, underflows = 0;
    double playing_seconds = 0.0;
    {
        auto watched = std::make_unique<WatchedDevice>(make_portaudio_backend(), first);
        WatchedDevice* device = watched.get();
        ReceiverRadio radio(std::move(watched), make_null_backend());
        PlayerWindow window(radio, data_file);
        const auto device_failed = [&] {
            if (const auto notice = radio.take_notice()) {
                std::printf("  the sound device failed: %s\n", notice->c_str());
                return true;
            }
            return false;
        };
        // A start timed both ways; the sound is taken to play steadily from a
        // tenth of a second after it was heard.
        std::optional<Clock::time_point> playing_from;
        const auto measure = [&](StartTimes& times, int carrier, std::optional<int> old_carrier,
                                 const std::function<bool()>& act) {
            Clock::time_point started;
            const auto written = time_start(app, heartbeat, first, window, figures, act, &started);
            if (written) times.written.push_back(*written);
            const auto heard = heard_after(monitor, started, tone_hz[carrier],
                                           old_carrier ? std::optional<double>(tone_hz[*old_carrier]) : std::nullopt);
            if (heard) {
                times.heard.push_back(*heard);
                playing_from = started + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double, std::milli>(*heard + 100.0));
            } else {
                ++times.unheard;
                playing_from.reset();
            }
        };
        const auto playing_until_now = [&] {
            const auto now = Clock::now();
            if (!playing_from || now <= *playing_from) return;
            heard_gap_count += heard_gaps(monitor, *playing_from, now);
            playing_seconds += std::chrono::duration<double>(now - *playing_from).count();
            playing_from.reset();
        };
        int carrier = 0;
        measure(first_click, carrier, std::nullopt, [&] { return window.click(carrier_khz[carrier], 20); });
        if (device_failed()) return;
        for (int round = 0; round < 6; ++round) {
            run_events_for(1500ms);
            playing_until_now();
            const int old = carrier;
            carrier = 1 - carrier;
            measure(switches, carrier, old, [&] { return window.click(carrier_khz[carrier], 30 + 10 * round); });
            run_events_for(1500ms);
            playing_until_now();
            window.space();
            run_events_for(1500ms);
            measure(restarts, carrier, std::nullopt, [&] {
                window.space();
                return true;
            });
        }
        run_events_for(1000ms);
        playing_until_now();
        if (device_failed()) return;
        underflows = device->underflows();
        radio.stop_player();
        run_events_for(300ms);
    }
    print_start_times("first click after Load:", first_click);
    print_start_times("restart with Space 1.5 s after a stop:", restarts);
    print_start_times("switch 930 <-> 1000 kHz while playing (old tone gone, new one dominant):", switches);
    std::printf("  underruns: %d buffers flagged by PortAudio; %d gaps heard in %.1f s of steady tone\n", underflows,
                heard_gap_count, playing_seconds);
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
                "click to the first audio PortAudio writes and to the sound the server puts out:\n");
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
