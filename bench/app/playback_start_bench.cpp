// Playback start in the main window (offscreen) on the demo set: from a click on
// a carrier's point of the overview to the first audio, and the longest time the
// GUI thread does not come back to its event loop from the click until a second
// after it. Goals: click to sound at most 150 ms; no GUI stall over 16 ms; no
// sound failure on a sound server that stays up.
//
// Its parts (--only capture,real,desktop,wake,gaps,fresh; all by default):
// - capture: a device that asks for a buffer every millisecond, so that the
//   figure is the receiver's own (twelve clicks, each from silence);
// - real: PortAudio through ALSA's `default` device to a PulseAudio server that
//   the benchmark starts for itself (a null sink, a socket in a private folder;
//   ALSA is pointed at it for this process only). Two times for each start:
//   "written", the first buffer of the new playback that PortAudio's thread
//   takes from the receiver, and "heard", when the server puts the new sound
//   out, as recorded from the null sink's monitor (parec at 5 ms, attached
//   throughout): for a start from silence the new tone at a tenth of its settled
//   level, for a switch to another carrier while playing the old tone gone (a
//   tenth of its level) and the new one dominant. Underruns are counted as
//   PortAudio reports them and as gaps heard at the monitor while a tone plays;
// - desktop: the same server as a desktop has it, its sink suspending when idle
//   and nothing attached while the program starts: the monitor attaches only
//   while the program's stream plays (a client attached throughout would keep
//   the sink awake). 100 starts and switches (--desktop-starts), some after a
//   stop long enough for the sink to suspend, and the failures the program
//   counts;
// - wake: starts from a suspended sink side by side, heard as the desktop
//   part's are: the program's clicks after silence and restarts after the sink
//   suspended (the desktop part's when it ran, else --wake-runs of each), and as
//   many starts of plain clients anew: PortAudio with the program's device
//   buffer, aplay (alsa-utils) with the same buffer, PulseAudio's own pacat; then
//   whether a stream's first 80 ms are heard after the wake, and the program with
//   other choices for its PortAudio stream;
// - gaps: minutes (--gap-seconds, 180) of steady tone from the program beside a
//   plain PortAudio client with the same device buffer on a sink of its own,
//   gaps per minute for each; on the machine as it is and with 16 busy
//   processes (shell loops);
// - fresh: the first click of a freshly started program (a copy of this
//   benchmark in a new process) and its restart with Space after its stream
//   closed, written and heard, six times (--fresh-runs) on a suspended sink and
//   on one another client keeps awake at 100 ms, on the machine as it is and
//   with 16 busy processes; beside them aplay started anew the same way; then
//   all of it in a table. Each on ALSA's default device (nothing stored) and
//   on a named ALSA device stored as the program's sound device, with
//   `aplay -D` on it beside the latter (--fresh-devices default,named).
// The wake and fresh parts run on each server of --servers (pulseaudio,pipewire;
// both by default): PulseAudio, and PipeWire with WirePlumber and pipewire-pulse
// as a Debian 12 desktop has them; the other parts on PulseAudio. Without a
// server's packages (or ALSA's plugin, or parec) the parts on it say so and are
// skipped. Where pipewire-alsa is not installed (Debian 12 does not install it
// beside PulseAudio), BRELLIX_BENCH_ALSA_PLUGINS may name a folder with its
// plugins unpacked (`apt-get download pipewire-alsa; dpkg -x`), which ALSA is
// then told to load from there.
//
// The GUI thread waits in its event loop as the program's does (it sleeps until
// the next event); what it does between each click and its first audio is listed
// with its times.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "playback_bench_sound.h"
#include "playback_bench_window.h"
#include "playback_desktop_bench.h"
#include "playback_wake_bench.h"
#include "support/temp_dir.h"

namespace brellix::playback_bench {

namespace {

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
    PrivateSoundServer server(folder.path(), {});
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    MonitorRecording monitor;
    // At 5 ms, so that every start is timed closely; it keeps the sink awake and
    // its latency low (the desktop series measures without that).
    if (const std::string why = monitor.start("brellix_bench", 5); !why.empty()) {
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

struct Options {
    std::set<std::string> parts = {"capture", "real", "desktop", "wake", "gaps", "fresh"};
    int desktop_starts = 100;
    int wake_runs = 10;
    int gap_seconds = 180;
    int fresh_runs = 6;
    FreshDevices fresh_devices;
    std::vector<SoundServerKind> servers = {SoundServerKind::pulseaudio, SoundServerKind::pipewire};
};

const char* const kUsage =
    "usage: bench_playback_start [--only capture,real,desktop,wake,gaps,fresh] [--desktop-starts N]\n"
    "                            [--wake-runs N] [--gap-seconds N] [--fresh-runs N]\n"
    "                            [--servers pulseaudio,pipewire] [--fresh-devices default,named]\n";

// The servers of a --servers list; none when one is not known.
std::optional<std::vector<SoundServerKind>> read_servers(const std::string& list) {
    std::vector<SoundServerKind> servers;
    std::istringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
        if (name == "pulseaudio")
            servers.push_back(SoundServerKind::pulseaudio);
        else if (name == "pipewire")
            servers.push_back(SoundServerKind::pipewire);
        else
            return std::nullopt;
    }
    if (servers.empty()) return std::nullopt;
    return servers;
}

// The options; none (after saying why) when they do not read.
std::optional<Options> read_options(int argc, char** argv) {
    Options options;
    const std::set<std::string> known = options.parts;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s", kUsage);
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (name == "--only") {
            options.parts.clear();
            std::istringstream list(value);
            for (std::string part; std::getline(list, part, ',');) {
                if (!known.contains(part)) {
                    std::fprintf(stderr, "no part %s\n%s", part.c_str(), kUsage);
                    return std::nullopt;
                }
                options.parts.insert(part);
            }
            continue;
        }
        if (name == "--fresh-devices") {
            options.fresh_devices = {false, false};
            std::istringstream list(value);
            for (std::string device; std::getline(list, device, ',');) {
                bool& chosen = device == "default" ? options.fresh_devices.by_default : options.fresh_devices.named;
                if (device != "default" && device != "named") {
                    std::fprintf(stderr, "%s", kUsage);
                    return std::nullopt;
                }
                chosen = true;
            }
            continue;
        }
        if (name == "--servers") {
            const auto servers = read_servers(value);
            if (!servers) {
                std::fprintf(stderr, "%s", kUsage);
                return std::nullopt;
            }
            options.servers = *servers;
            continue;
        }
        int* number = name == "--desktop-starts" ? &options.desktop_starts
                      : name == "--wake-runs"    ? &options.wake_runs
                      : name == "--gap-seconds"  ? &options.gap_seconds
                      : name == "--fresh-runs"   ? &options.fresh_runs
                                                 : nullptr;
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (number == nullptr || *end != '\0' || n < 1 || n > 100000) {
            std::fprintf(stderr, "%s", kUsage);
            return std::nullopt;
        }
        *number = static_cast<int>(n);
    }
    return options;
}

void print_gui_work(const Figures& figures) {
    std::printf("what the GUI thread did between each start and its first audio (%zu starts):\n",
                figures.stalls.size());
    std::vector<std::pair<std::string, std::vector<double>>> work(figures.gui_work.begin(), figures.gui_work.end());
    std::sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return worst(a.second) > worst(b.second); });
    for (const auto& [what, times] : work) {
        if (worst(times) < 0.05) continue;
        std::printf("  %-64s %4zu times, median %6.3f ms, worst %6.3f ms\n", what.c_str(), times.size(), median(times),
                    worst(times));
    }
    std::printf("GUI thread's longest stall during playback start: median %.2f ms, worst of all %zu starts %.2f ms "
                "(goal <= 16 ms: %s)\n",
                median(figures.stalls), figures.stalls.size(), worst(figures.stalls),
                verdict(worst(figures.stalls), 16.0));
}

int run(int argc, char** argv) {
    // The copies of this benchmark that the desktop parts start.
    if ((argc == 3 || argc == 6) && std::strcmp(argv[1], "--plain-client") == 0) {
        PlainClientChoice choice{std::atof(argv[2])};
        if (argc == 6) {
            choice.latency = std::atof(argv[3]);
            choice.frames = std::atoi(argv[4]);
            choice.marker_ms = std::atoi(argv[5]);
        }
        return plain_client_main(choice);
    }
    const bool fresh_program = (argc == 4 || argc == 5) && std::strcmp(argv[1], "--fresh-program") == 0;
    const std::optional<Options> options = fresh_program ? Options{} : read_options(argc, argv);
    if (!options) return 2;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    int toolkit_argc = 1;
    TimedApplication application(toolkit_argc, argv);
    if (fresh_program) return fresh_program_main(argv[2], argv[3], argc == 5 ? argv[4] : "");

    test::TempDir dir;
    std::printf("writing and importing the demo set ...\n");
    const std::string data_file = import_demo_set(dir.path());
    if (data_file.empty()) return 1;
    Heartbeat heartbeat;
    Figures figures;
    const auto runs = [&](const char* part) { return options->parts.contains(part); };
    std::vector<StartKind> program_wake;  // the desktop part's starts from a suspended sink
    if (runs("capture")) {
        std::printf("capture backend (a device asking every millisecond), click to first audio block (load average %s):\n",
                    load_average().c_str());
        capture_backend_clicks(application, heartbeat, data_file, figures);
    }
    if (runs("real")) {
        std::printf("real sound device (PortAudio, ALSA's default device, a private PulseAudio with a null sink),\n"
                    "click to the first audio PortAudio writes and to the sound the server puts out (load average %s):\n",
                    load_average().c_str());
        real_device_starts(application, heartbeat, data_file, figures);
    }
    if (runs("desktop")) {
        std::printf("desktop sound server (a private PulseAudio whose sink suspends when idle, nothing attached while\n"
                    "the program starts), %d starts and switches, to the first buffer and to the sound at the monitor:\n",
                    options->desktop_starts);
        program_wake = desktop_starts(application, heartbeat, data_file, figures, options->desktop_starts);
    }
    if (runs("wake")) {
        for (const SoundServerKind server : options->servers) {
            std::printf("wake from a suspended sink on %s: the program beside plain clients started anew (%d starts\n"
                        "of each client), heard as the desktop part's starts are:\n",
                        server_name(server), options->wake_runs);
            // The desktop part's series are PulseAudio's.
            wake_comparison(application, heartbeat, data_file, figures, options->wake_runs,
                            server == SoundServerKind::pulseaudio ? std::move(program_wake) : std::vector<StartKind>{},
                            server);
        }
    }
    if (runs("gaps")) {
        std::printf("gaps in %d s of steady tone on the desktop sound server (runs of >= 2 ms of exact silence):\n",
                    options->gap_seconds);
        gap_counts(data_file, options->gap_seconds);
    }
    if (runs("fresh")) {
        for (const SoundServerKind server : options->servers) {
            std::printf("first click of a freshly started program on the desktop sound server, %s, %d runs each:\n",
                        server_name(server), options->fresh_runs);
            fresh_program_starts(data_file, options->fresh_runs, server, options->fresh_devices);
        }
    }
    if (!figures.stalls.empty()) print_gui_work(figures);
    return 0;
}

}  // namespace

}  // namespace brellix::playback_bench

int main(int argc, char** argv) {
    // A child that ended leaves its pipe closed: writing to it is not to end the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    return brellix::playback_bench::run(argc, argv);
}
