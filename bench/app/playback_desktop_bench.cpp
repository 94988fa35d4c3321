#include "playback_desktop_bench.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <thread>

#include <portaudio.h>
#ifdef __linux__
#include <pa_linux_alsa.h>
#endif
#include <poll.h>
#include <unistd.h>

#include "playback_bench_sound.h"
#include "signal/fft.h"
#include "support/temp_dir.h"

extern char** environ;

namespace brellix::playback_bench {

namespace {

constexpr const char* kProgramSink = "brellix_bench";
constexpr const char* kPlainSink = "brellix_plain";
// The monitor asks for more latency than the program's stream: the sink's
// latency, the least its clients ask for, stays what the program's stream sets.
constexpr int kMonitorLatencyMs = 200;
// A monitor client attached throughout, for the check that it keeps the sink awake.
constexpr int kLargeMonitorLatencyMs = 2000;
// The two carriers of the starts and switches, and their tones.
const double kCarrierKhz[2] = {930.0, 1000.0};
const double kToneHz[2] = {400.0, 1300.0};
constexpr int kBusyProcesses = 16;

PrivateSoundServer::Setup desktop_server(bool with_plain_sink) {
    PrivateSoundServer::Setup setup;
    setup.sinks = {kProgramSink};
    if (with_plain_sink) setup.sinks.push_back(kPlainSink);
    setup.sink_options = "rate=48000 channels=2";
    setup.suspend_when_idle = true;
    return setup;
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Times passed between processes: the steady clock is the system's monotonic one.
std::string ticks_text(Clock::time_point t) { return std::to_string(t.time_since_epoch().count()); }
Clock::time_point from_ticks(const std::string& text) {
    return Clock::time_point(Clock::duration(std::stoll(text)));
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The program's device, watched; `device` is told where it is.
std::unique_ptr<AudioBackend> watched_portaudio(FirstSound& first, WatchedDevice*& device) {
    auto watched = std::make_unique<WatchedDevice>(make_portaudio_backend(), first);
    device = watched.get();
    return watched;
}

// The monitor of a sink, attached only while a stream plays on it: from the first
// buffer its device asks for to its stop. So the probe never keeps the sink awake.
class StreamMonitor {
public:
    StreamMonitor(std::string sink, std::function<bool()> stream_plays)
        : sink_(std::move(sink)), stream_plays_(std::move(stream_plays)) {
        worker_.emplace("streamMonitor", [this](std::stop_token stop) { watch(stop); });
    }
    ~StreamMonitor() {
        worker_->request_stop();
        worker_->join();
    }
    // The recording while attached; none otherwise.
    std::shared_ptr<MonitorRecording> recording() const {
        std::lock_guard lock(mutex_);
        return current_;
    }
    std::string problem() const {
        std::lock_guard lock(mutex_);
        return problem_;
    }

private:
    void watch(std::stop_token stop) {
        std::shared_ptr<MonitorRecording> attached;
        while (!stop.stop_requested()) {
            const bool plays = stream_plays_();
            if (plays && !attached) {
                attached = std::make_shared<MonitorRecording>();
                const std::string why = attached->start(sink_, kMonitorLatencyMs, false);
                std::lock_guard lock(mutex_);
                if (!why.empty()) problem_ = why;
                current_ = attached;
            } else if (!plays && attached) {
                attached->stop();
                attached.reset();
                std::lock_guard lock(mutex_);
                current_.reset();
            }
            std::this_thread::sleep_for(1ms);
        }
        if (attached) attached->stop();
    }

    std::string sink_;
    std::function<bool()> stream_plays_;
    mutable std::mutex mutex_;
    std::shared_ptr<MonitorRecording> current_;
    std::string problem_;
    std::optional<Worker> worker_;
};

// A start's sound at the monitor.
struct Heard {
    double ms = 0.0;
    // Already playing when the monitor's recording began: the time is when it
    // began, an upper bound.
    bool before_monitor = false;
};

// The start's sound in what the monitor has recorded, once 200 ms more are
// recorded after it; looked for up to `limit` after the start.
std::optional<Heard> heard_so_far(const MonitorRecording& recording, Clock::time_point started,
                                  const ToneChange& change, Clock::duration limit) {
    const MonitorRecording::Stretch s = recording.stretch(started, limit);
    const auto heard = heard_in(s, change);
    if (!heard || s.time_of(s.samples.size()) < *heard + 200ms) return std::nullopt;
    const bool first_window = *heard <= s.time_of(MonitorRecording::rate / 100);
    const bool began_after_start = s.first > started + 5ms;
    // Samples from soon after the attach: the sink was playing then, maybe this sound.
    const bool prompt = s.first - recording.attached_at() < 100ms;
    return Heard{ms(*heard - started), first_window && began_after_start && prompt};
}

// Waits, calling `pass` between looks, until the start's sound is heard; none when
// it is not within `limit`.
std::optional<Heard> await_heard(const StreamMonitor& monitor, Clock::time_point started, const ToneChange& change,
                                 Clock::duration limit, const std::function<void()>& pass) {
    for (;;) {
        if (const auto recording = monitor.recording())
            if (const auto heard = heard_so_far(*recording, started, change, limit)) return heard;
        if (Clock::now() > started + limit + 300ms) return std::nullopt;
        pass();
    }
}

double per_minute(int count, double seconds) { return seconds > 0.0 ? 60.0 * count / seconds : 0.0; }

// ---- starts and switches -------------------------------------------------------------

// The starts of one kind.
struct StartKind {
    explicit StartKind(const char* what) : name(what) {}
    const char* name;
    std::vector<double> written, heard, pauses;
    int count = 0, suspended = 0, unheard = 0, before_monitor = 0;
};

void print_kind(const StartKind& kind) {
    std::printf("  %s: %d starts, the sink suspended before %d\n", kind.name, kind.count, kind.suspended);
    print_series("  written (PortAudio takes the first buffer):", kind.written, false);
    print_series("  heard (at the sink's monitor):", kind.heard);
    if (kind.before_monitor > 0)
        std::printf("    %d already playing when the monitor attached: their time is when it did (an upper bound)\n",
                    kind.before_monitor);
    if (kind.unheard > 0) std::printf("    %d not heard within 4 s\n", kind.unheard);
    print_series("  longest wait between the stream's buffers:", kind.pauses, false);
}

// The window on the program's receiver, on the desktop server, with the monitor
// that attaches while the program's stream plays.
class DesktopPlayer {
public:
    DesktopPlayer(TimedApplication& app, Heartbeat& heartbeat, Figures& figures, const PrivateSoundServer& server,
                  const std::string& data_file)
        : app_(app), heartbeat_(heartbeat), figures_(figures), server_(server),
          radio_(watched_portaudio(first_, device_), make_null_backend()), window_(radio_, data_file),
          monitor_(kProgramSink, [this] { return device_->streaming(); }) {}

    // Each tone's level as it plays steadily; false when they are not heard.
    bool learn_levels() {
        for (int carrier = 0; carrier < 2; ++carrier) {
            window_.click(kCarrierKhz[carrier], 5 + 3 * carrier);
            run_events_for(carrier == 0 ? 4s : 1500ms);
            const auto recording = monitor_.recording();
            if (!recording) return false;
            level_[carrier] = tone_amplitude(recording->samples(Clock::now() - 500ms, 300ms), kToneHz[carrier]);
            if (carrier == 0) sink_latency_ms_ = server_.configured_latency_ms(kProgramSink);
        }
        stop_and_let_the_sink_suspend();
        return level_[0] > 1e-3 && level_[1] > 1e-3;
    }

    // A start timed to its first buffer and to its sound at the monitor; the
    // sound is taken to play steadily from a tenth of a second after it was heard.
    void measure(StartKind& kind, int carrier, std::optional<int> old_carrier, const std::function<bool()>& act) {
        ++kind.count;
        if (server_.sink_state(kProgramSink) == "SUSPENDED") ++kind.suspended;
        device_->take_longest_pause_ms();
        Clock::time_point started;
        if (const auto written = time_start(app_, heartbeat_, first_, window_, figures_, act, &started))
            kind.written.push_back(*written);
        const ToneChange change{kToneHz[carrier], level_[carrier],
                                old_carrier ? std::optional<double>(kToneHz[*old_carrier]) : std::nullopt,
                                old_carrier ? level_[*old_carrier] : 0.0};
        const auto heard = await_heard(monitor_, started, change, 4s, [] { run_events_for(20ms); });
        kind.pauses.push_back(device_->take_longest_pause_ms());
        playing_from_.reset();
        if (!heard) {
            ++kind.unheard;
            return;
        }
        kind.heard.push_back(heard->ms);
        if (heard->before_monitor) ++kind.before_monitor;
        playing_from_ = started + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double, std::milli>(heard->ms + 100.0));
    }

    // Lets it play, then counts the gaps heard while it played steadily.
    void play(Clock::duration d) {
        run_events_for(d);
        const auto now = Clock::now();
        const auto recording = monitor_.recording();
        if (playing_from_ && recording && recording->attached_at() <= *playing_from_ && now > *playing_from_) {
            gaps_ += heard_gaps(*recording, *playing_from_, now);
            playing_seconds_ += std::chrono::duration<double>(now - *playing_from_).count();
        }
        playing_from_.reset();
    }

    // A stop with Space, then the wait until the sink has suspended (at most 8 s).
    void stop_and_let_the_sink_suspend() {
        window_.space();
        const auto deadline = Clock::now() + 8s;
        run_events_for(1500ms);  // the program closes its stream after that much quiet
        while (Clock::now() < deadline) {
            if (server_.sink_state(kProgramSink) == "SUSPENDED") {
                run_events_for(200ms);
                return;
            }
            run_events_for(200ms);
        }
        ++not_suspended_;
    }

    PlayerWindow& window() { return window_; }
    const WatchedDevice& device() const { return *device_; }
    const ReceiverRadio& radio() const { return radio_; }
    std::string monitor_problem() const { return monitor_.problem(); }
    int gaps() const { return gaps_; }
    double playing_seconds() const { return playing_seconds_; }
    int not_suspended() const { return not_suspended_; }
    std::optional<double> sink_latency_ms() const { return sink_latency_ms_; }

private:
    TimedApplication& app_;
    Heartbeat& heartbeat_;
    Figures& figures_;
    const PrivateSoundServer& server_;
    FirstSound first_;
    WatchedDevice* device_ = nullptr;
    ReceiverRadio radio_;
    PlayerWindow window_;
    StreamMonitor monitor_;
    double level_[2] = {0.0, 0.0};
    std::optional<double> sink_latency_ms_;
    std::optional<Clock::time_point> playing_from_;
    int gaps_ = 0;
    double playing_seconds_ = 0.0;
    int not_suspended_ = 0;
};

struct StartKinds {
    StartKind after_silence{"click after silence (the sink let suspend)"};
    StartKind switches{"switch 930 <-> 1000 kHz while playing (old tone gone, new one dominant)"};
    StartKind short_restart{"restart with Space 1 s after a stop"};
    StartKind suspended_restart{"restart with Space after a stop long enough for the sink to suspend"};
};

// Five starts: a click after silence, two switches, a restart soon after a stop
// and one after the sink suspended; then a stop, and silence until the sink suspends.
void start_round(DesktopPlayer& player, StartKinds& kinds, int round) {
    PlayerWindow& window = player.window();
    const auto position = [round](int k) { return 5 + (round * 5 + k) * 7 % 160; };
    const auto space = [&window] {
        window.space();
        return true;
    };
    player.measure(kinds.after_silence, 0, std::nullopt, [&] { return window.click(kCarrierKhz[0], position(0)); });
    for (int k = 1; k <= 2; ++k) {
        player.play(1500ms);
        const int carrier = k % 2;
        player.measure(kinds.switches, carrier, 1 - carrier,
                       [&] { return window.click(kCarrierKhz[carrier], position(k)); });
    }
    player.play(1500ms);
    window.space();
    run_events_for(1s);
    player.measure(kinds.short_restart, 0, std::nullopt, space);
    player.play(1500ms);
    player.stop_and_let_the_sink_suspend();
    player.measure(kinds.suspended_restart, 0, std::nullopt, space);
    player.play(1500ms);
    player.stop_and_let_the_sink_suspend();
}

// Whether a monitor client attached throughout would keep the sink awake: the idle
// sink's state alone, and with a large-latency client attached for 2.5 s.
std::pair<std::string, std::string> probe_check(const PrivateSoundServer& server) {
    server.wait_for_state(kProgramSink, "SUSPENDED", 5s);
    const std::string alone = server.sink_state(kProgramSink);
    std::string with_client = "not measured";
    {
        MonitorRecording large;
        if (large.start(kProgramSink, kLargeMonitorLatencyMs, false).empty()) {
            std::this_thread::sleep_for(2500ms);
            with_client = server.sink_state(kProgramSink);
        }
    }
    server.wait_for_state(kProgramSink, "SUSPENDED", 5s);
    return {alone, with_client};
}

// ---- gaps --------------------------------------------------------------------------

// The plain client, started beside the program, and the monitor of its sink.
class PlainClient {
public:
    PlainClient(const PrivateSoundServer& server, int seconds) : monitor_(kPlainSink, [this] { return plays_.load(); }) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("ALSA_CONFIG_PATH=", 0) != 0) environment.emplace_back(*e);
        environment.push_back("ALSA_CONFIG_PATH=" + server.alsa_config_for(kPlainSink).string());
        problem_ = process_.start({self_path(), "--plain-client", std::to_string(seconds)},
                                  ChildProcess::Setup().with_environment(environment).with_output_pipe().with_input_pipe());
    }
    // Reads what the client said so far.
    void listen() {
        while (const auto line = process_.read_line(0ms)) {
            if (*line == "playing") plays_ = true;
            if (line->rfind("underflows ", 0) == 0) underflows_ = std::atoi(line->c_str() + 11);
            if (line->rfind("failed", 0) == 0) problem_ = *line;
        }
    }
    // Stops it; the number of buffers PortAudio flagged as underflows.
    std::optional<int> stop() {
        process_.write_line("stop");
        const auto deadline = Clock::now() + 5s;
        while (!underflows_ && Clock::now() < deadline) {
            if (const auto line = process_.read_line(deadline - Clock::now());
                line && line->rfind("underflows ", 0) == 0)
                underflows_ = std::atoi(line->c_str() + 11);
        }
        plays_ = false;
        process_.end();
        return underflows_;
    }
    std::shared_ptr<MonitorRecording> recording() const { return monitor_.recording(); }
    std::string problem() const { return problem_.empty() ? monitor_.problem() : problem_; }

private:
    ChildProcess process_;
    std::atomic<bool> plays_{false};
    std::optional<int> underflows_;
    std::string problem_;
    StreamMonitor monitor_;
};

// The gaps heard in `recording` once its sound plays steadily, from `from` to `to`.
struct Counted {
    int gaps = 0;
    double seconds = 0.0;
};
Counted count_gaps(const MonitorRecording& recording, Clock::time_point from, Clock::time_point to) {
    const auto steady = steady_from(recording, from, to);
    if (!steady) return {};
    return {heard_gaps(recording, *steady, to), std::chrono::duration<double>(to - *steady).count()};
}

void print_gaps(const char* who, const Counted& counted, std::optional<int> underflows, const std::string& more) {
    std::printf("    %-13s %4d gaps in %6.1f s of steady tone: %6.2f per minute; ", who, counted.gaps, counted.seconds,
                per_minute(counted.gaps, counted.seconds));
    if (underflows)
        std::printf("%d buffers flagged by PortAudio%s\n", *underflows, more.c_str());
    else
        std::printf("PortAudio's flags not told%s\n", more.c_str());
}

// The program and the plain client playing side by side for `seconds`.
void gap_run(const std::string& data_file, int seconds, const char* label) {
    test::TempDir folder;
    PrivateSoundServer server(folder.path(), desktop_server(true));
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  %s: skipped: %s\n", label, why.c_str());
        return;
    }
    std::printf("  %s (load average at the start: %s):\n", label, load_average().c_str());
    FirstSound first;
    WatchedDevice* device = nullptr;
    ReceiverRadio radio(watched_portaudio(first, device), make_null_backend());
    PlayerWindow window(radio, data_file);
    StreamMonitor program_monitor(kProgramSink, [device] { return device->streaming(); });
    PlainClient plain(server, seconds + 60);
    // The demo set lasts 180 s: the program plays it in parts, each from its start.
    Counted program;
    for (int left = seconds; left > 0;) {
        const int part = std::min(left, 150);
        left -= part;
        window.click(kCarrierKhz[0], 2);
        const auto from = Clock::now();
        // The first part also waits for the sink to wake.
        const auto to = from + std::chrono::seconds(part) + (program.seconds == 0.0 ? 3s : 1s);
        run_events_until([&] {
            plain.listen();
            return Clock::now() >= to;
        });
        if (const auto recording = program_monitor.recording()) {
            const Counted counted = count_gaps(*recording, from, to);
            program.gaps += counted.gaps;
            program.seconds += counted.seconds;
        }
    }
    const auto end = Clock::now();
    radio.stop_player();
    Counted beside;
    if (const auto recording = plain.recording()) beside = count_gaps(*recording, recording->attached_at(), end);
    const std::optional<int> plain_underflows = plain.stop();
    run_events_for(300ms);
    print_gaps("program:", program, device->underflows(),
               "; " + std::to_string(radio.sound_failures()) + " sound failures the program counted");
    print_gaps("plain client:", beside, plain_underflows, plain.problem().empty() ? "" : " (" + plain.problem() + ")");
    const double program_rate = per_minute(program.gaps, program.seconds);
    const double plain_rate = per_minute(beside.gaps, beside.seconds);
    if (plain_rate > 0.0)
        std::printf("    program / plain client: %.2f\n", program_rate / plain_rate);
    else
        std::printf("    program / plain client: %s\n",
                    program_rate > 0.0 ? "no ratio (the plain client had no gap)" : "no ratio (neither had a gap)");
    std::printf("    load average at the end: %s\n", load_average().c_str());
}

// ---- a freshly started program ---------------------------------------------------------

struct FreshRun {
    std::string load;
    std::string sink_state;
    std::optional<double> written;
    std::optional<Heard> heard;
    int failures = -1;
    std::string problem;
};

// A line of `program` that begins with `word`, what follows the word; none when
// none comes within `wait`.
std::optional<std::string> line_starting(ChildProcess& program, const std::string& word, Clock::duration wait) {
    const auto deadline = Clock::now() + wait;
    while (const auto line = program.read_line(deadline - Clock::now()))
        if (line->rfind(word, 0) == 0) return line->substr(word.size());
    return std::nullopt;
}

// The heard time of the click at `started` in what `recording` holds: its tone's
// level taken from 4 s after the click, when it plays steadily.
std::optional<Heard> fresh_click_heard(const MonitorRecording& recording, Clock::time_point started) {
    const double level = tone_amplitude(recording.samples(started + 4000ms, 600ms), kToneHz[0]);
    if (level < 1e-3) return std::nullopt;
    return heard_so_far(recording, started, {kToneHz[0], level, std::nullopt, 0.0}, 4600ms);
}

FreshRun fresh_run(const PrivateSoundServer& server, const std::string& data_file, const std::filesystem::path& wisdom,
                   const std::filesystem::path& log) {
    FreshRun run;
    server.wait_for_state(kProgramSink, "SUSPENDED", 8s);
    run.load = load_average();
    std::atomic<bool> plays{false};
    StreamMonitor monitor(kProgramSink, [&plays] { return plays.load(); });
    ChildProcess program;
    run.problem = program.start({self_path(), "--fresh-program", data_file, wisdom.string()},
                                ChildProcess::Setup().with_output_file(log.string()).with_output_pipe().with_input_pipe());
    if (!run.problem.empty()) return run;
    if (!line_starting(program, "loaded", 120s)) {
        run.problem = "the program did not load the data file (see " + log.string() + ")";
        return run;
    }
    run.sink_state = server.sink_state(kProgramSink);
    program.write_line("click");
    const auto clicked = line_starting(program, "clicked ", 10s);
    if (const auto written = clicked ? line_starting(program, "written ", 6s) : std::nullopt) {
        plays = true;
        run.written = ms(from_ticks(*written) - from_ticks(*clicked));
    }
    if (const auto done = line_starting(program, "done failures ", 15s)) run.failures = std::atoi(done->c_str());
    const auto recording = monitor.recording();
    plays = false;
    program.end(10s);
    if (!clicked) run.problem = "the program did not click";
    if (clicked && recording) run.heard = fresh_click_heard(*recording, from_ticks(*clicked));
    return run;
}

void print_fresh_run(const char* what, const FreshRun& run) {
    std::printf("    %s (load average %s; the sink %s before the click): ", what, run.load.c_str(),
                run.sink_state.empty() ? "unknown" : run.sink_state.c_str());
    if (!run.problem.empty()) {
        std::printf("%s\n", run.problem.c_str());
        return;
    }
    if (run.written)
        std::printf("written %.1f ms, ", *run.written);
    else
        std::printf("nothing written, ");
    if (run.heard)
        std::printf("heard %.1f ms%s", run.heard->ms, run.heard->before_monitor ? " (an upper bound)" : "");
    else
        std::printf("not heard");
    std::printf("; %d sound failures the program counted\n", run.failures);
}

// `runs` fresh programs, one after another; their figures printed.
void fresh_series(const PrivateSoundServer& server, const std::string& data_file, const std::filesystem::path& folder,
                  int runs, const char* label) {
    std::printf("  %s:\n", label);
    std::vector<double> written, heard;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        const FreshRun figures = fresh_run(server, data_file, folder / "wisdom", folder / "fresh.log");
        print_fresh_run(("run " + std::to_string(run + 1)).c_str(), figures);
        if (figures.written) written.push_back(*figures.written);
        if (figures.heard) heard.push_back(figures.heard->ms);
        failures += std::max(0, figures.failures);
    }
    print_series("  written (PortAudio takes the first buffer):", written, false);
    print_series("  heard (at the sink's monitor):", heard);
    std::printf("    sound failures the program counted: %d (goal 0)\n", failures);
}

// A line from standard input, if one has come; "end" once it is closed.
std::optional<std::string> input_line() {
    static std::string pending;
    for (;;) {
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        pollfd ready{0, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0) return std::nullopt;
        char bytes[256];
        const ssize_t n = ::read(0, bytes, sizeof bytes);
        if (n <= 0) return std::string("end");
        pending.append(bytes, static_cast<std::size_t>(n));
    }
}

}  // namespace

void desktop_starts(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file, Figures& figures,
                    int starts) {
    test::TempDir folder;
    PrivateSoundServer server(folder.path(), desktop_server(false));
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    const auto [alone, with_client] = probe_check(server);
    std::printf("  probe: parec at %d ms on the sink's monitor, attached once the program's stream takes its first\n"
                "  buffer and detached when the stream closes: a client attached throughout keeps the sink awake\n"
                "  whatever its latency (the idle sink alone: %s; with a parec at %d ms attached for 2.5 s: %s)\n",
                kMonitorLatencyMs, alone.c_str(), kLargeMonitorLatencyMs, with_client.c_str());
    std::printf("  load average at the start: %s\n", load_average().c_str());
    DesktopPlayer player(app, heartbeat, figures, server, data_file);
    if (!player.learn_levels()) {
        std::printf("  skipped: the tones are not heard at the monitor%s\n",
                    player.monitor_problem().empty() ? "" : (" (" + player.monitor_problem() + ")").c_str());
        return;
    }
    StartKinds kinds;
    for (int round = 0; round * 5 < starts; ++round) start_round(player, kinds, round);
    for (const StartKind* kind : {&kinds.after_silence, &kinds.suspended_restart, &kinds.short_restart, &kinds.switches})
        print_kind(*kind);
    std::vector<double> all;
    int unheard = 0;
    for (const StartKind* kind : {&kinds.after_silence, &kinds.switches, &kinds.short_restart, &kinds.suspended_restart}) {
        all.insert(all.end(), kind->heard.begin(), kind->heard.end());
        unheard += kind->unheard;
    }
    print_series("heard, all starts:", all);
    if (unheard > 0) std::printf("  %d starts not heard within 4 s\n", unheard);
    std::printf("  sound failures the program counted: %d (goal 0)\n", player.radio().sound_failures());
    std::printf("  underruns: %d buffers flagged by PortAudio; %d gaps heard in %.1f s of steady tone\n",
                player.device().underflows(), player.gaps(), player.playing_seconds());
    if (const auto latency = player.sink_latency_ms())
        std::printf("  the sink's latency while the program played: %.1f ms (the least its clients ask for); the sink\n"
                    "  renders that far ahead, so a heard time may read up to that much early\n",
                    *latency);
    if (player.not_suspended() > 0)
        std::printf("  the sink did not suspend within 8 s after %d stops\n", player.not_suspended());
    std::printf("  load average at the end: %s\n", load_average().c_str());
}

void gap_counts(const std::string& data_file, int seconds) {
    std::printf("  the program plays 930 kHz (400 Hz tone) into the default sink; beside it a plain client plays\n"
                "  400 Hz into a null sink of its own on the same server through PortAudio with the program's\n"
                "  device buffer (%d frames at %d Hz, %.0f ms suggested latency, real-time scheduling asked for as\n"
                "  the program does); each counted at its sink's monitor (parec at %d ms, attached once it plays)\n",
                program_device_buffer_frames(program_sample_rate), program_sample_rate, 1000.0 * program_output_latency,
                kMonitorLatencyMs);
    gap_run(data_file, seconds, "on the machine as it is");
    BusyProcesses busy;
    if (const std::string why = busy.start(kBusyProcesses); !why.empty()) {
        std::printf("  with %d busy processes: skipped: %s\n", kBusyProcesses, why.c_str());
        return;
    }
    gap_run(data_file, seconds, "with 16 busy processes beside it, stress-ng --cpu 16");
    busy.end();
}

void fresh_program_starts(const std::string& data_file, int runs) {
    test::TempDir folder;
    PrivateSoundServer server(folder.path(), desktop_server(false));
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    std::filesystem::create_directories(folder.path() / "wisdom");
    std::printf("  each a new process that makes the window and the receiver as the program does, loads the demo\n"
                "  set and clicks 930 kHz once, the sink suspended; heard at its monitor (parec at %d ms, attached\n"
                "  once the program's stream takes its first buffer)\n",
                kMonitorLatencyMs);
    const FreshRun first = fresh_run(server, data_file, folder.path() / "wisdom", folder.path() / "fresh.log");
    print_fresh_run("first run, no FFT plans kept yet, not in the series", first);
    fresh_series(server, data_file, folder.path(), runs, "on the machine as it is");
    BusyProcesses busy;
    if (const std::string why = busy.start(kBusyProcesses); !why.empty()) {
        std::printf("  with %d busy processes: skipped: %s\n", kBusyProcesses, why.c_str());
        return;
    }
    fresh_series(server, data_file, folder.path(), runs, "with 16 busy processes beside it, stress-ng --cpu 16");
    busy.end();
}

int fresh_program_main(const std::string& data_file, const std::string& wisdom_folder) {
    // As the program does at its start: plans measured in earlier runs are used.
    use_fft_wisdom_folder(wisdom_folder);
    FirstSound first;
    WatchedDevice* device = nullptr;
    ReceiverRadio radio(watched_portaudio(first, device), make_null_backend());
    Heartbeat heartbeat;  // the event loop turns every millisecond, as in the window's other measurements
    PlayerWindow window(radio, data_file);
    say("loaded");
    std::optional<std::string> word;
    run_events_until([&] { return (word = input_line()).has_value(); });
    if (*word != "click") return 1;
    first.await(-1);
    const auto started = Clock::now();
    if (!window.click(kCarrierKhz[0], 20)) return 1;
    first.await(window.request_id());
    say("clicked " + ticks_text(started));
    run_events_until([&] { return first.heard() || Clock::now() - started > 5s; });
    if (const auto at = first.heard()) say("written " + ticks_text(*at));
    run_events_until([&] { return Clock::now() - started >= 5s; });
    say("done failures " + std::to_string(radio.sound_failures()) + " underflows " + std::to_string(device->underflows()));
    radio.stop_player();
    run_events_for(300ms);
    return 0;
}

int plain_client_main(double seconds) {
    struct Tone {
        std::atomic<long> buffers{0};
        std::atomic<int> underflows{0};
        double phase = 0.0;
    } tone;
    const auto fill = [](const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                         PaStreamCallbackFlags status, void* data) {
        auto& t = *static_cast<Tone*>(data);
        auto* out = static_cast<float*>(output);
        for (unsigned long i = 0; i < frames; ++i) {
            out[2 * i] = out[2 * i + 1] = static_cast<float>(0.25 * std::sin(t.phase));
            t.phase = std::fmod(t.phase + 2.0 * std::numbers::pi * 400.0 / program_sample_rate, 2.0 * std::numbers::pi);
        }
        if (status & paOutputUnderflow) t.underflows.fetch_add(1);
        t.buffers.fetch_add(1);
        return static_cast<int>(paContinue);
    };
    if (Pa_Initialize() != paNoError) {
        say("failed: PortAudio does not start");
        return 1;
    }
    PaStreamParameters output{};
    output.device = Pa_GetDefaultOutputDevice();
    output.channelCount = 2;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = program_output_latency;
    PaStream* stream = nullptr;
    if (output.device == paNoDevice ||
        Pa_OpenStream(&stream, nullptr, &output, program_sample_rate,
                      static_cast<unsigned long>(program_device_buffer_frames(program_sample_rate)), paNoFlag, fill,
                      &tone) != paNoError) {
        say("failed: the stream does not open");
        Pa_Terminate();
        return 1;
    }
#ifdef __linux__
    // As the program's stream asks for it.
    const PaHostApiInfo* api = Pa_GetHostApiInfo(Pa_GetDeviceInfo(output.device)->hostApi);
    if (api != nullptr && api->type == paALSA) PaAlsa_EnableRealtimeScheduling(stream, 1);
#endif
    Pa_StartStream(stream);
    bool told = false;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        if (!told && tone.buffers.load() > 0) {
            say("playing");
            told = true;
        }
        if (const auto word = input_line(); word && (*word == "stop" || *word == "end")) break;
        std::this_thread::sleep_for(20ms);
    }
    say("underflows " + std::to_string(tone.underflows.load()));
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    Pa_Terminate();
    return 0;
}

}  // namespace brellix::playback_bench
