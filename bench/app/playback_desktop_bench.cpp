/*
 * Measures the program's playback as it is heard at the monitor of a private sound server's sink:
 * the time from a start to its sound, the gaps in a steady tone, and the first click of a freshly
 * started process. The first two play in this process; for the gaps a plain PortAudio client runs
 * beside it, and for fresh starts a child runs the whole program. This executable starts itself
 * again for both children, and parent and child talk in lines over pipes, where the order of the
 * words matters. Starts are compared only from a known sink state, so most steps first wait for
 * the sink to suspend or to be idle.
 */
#include "playback_desktop_bench.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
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
#include "playback_wake_bench.h"
#include "radio/sound_library.h"
#include "signal/fft.h"
#include "support/temp_dir.h"

// POSIX gives the process's environment as an array of "NAME=value" strings that ends with a null
// pointer.
extern char** environ;

namespace brellix::playback_bench {

namespace {

// A monitor client attached throughout, for the check that it keeps the sink awake.
constexpr int kLargeMonitorLatencyMs = 2000;
// Two labels further down spell this number out as text and have to change with it.
constexpr int kBusyProcesses = 16;

// 3 gaps in 90 s give 2.0 per minute. No measured time gives 0 instead of a division by zero.
double per_minute(int count, double seconds) { return seconds > 0.0 ? 60.0 * count / seconds : 0.0; }

// ---- starts and switches -------------------------------------------------------------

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
    // Spreads the clicks over the data, from second 5 to 164 at most, within the demo set's 180 s.
    // Round 0 clicks at 5, 12 and 19, round 1 starts at 40, and round 5 wraps: 25 * 7 % 160 is 15,
    // so second 20.
    const auto position = [round](int k) { return 5 + (round * 5 + k) * 7 % 160; };
    // space() reports nothing, while the act to be measured has to tell whether it was carried
    // out.
    const auto space = [&window] {
        window.space();
        return true;
    };
    player.measure(kinds.after_silence, 0, std::nullopt, [&] { return window.click(kCarrierKhz[0], position(0)); });
    for (int k = 1; k <= 2; ++k) {
        player.play(1500ms);
        // The first switch goes from carrier 0 to 1 and the second back to 0. The round thus ends
        // on carrier 0, which the two restarts with Space below expect to hear.
        const int carrier = k % 2;
        player.measure(kinds.switches, carrier, 1 - carrier,
                       [&] { return window.click(kCarrierKhz[carrier], position(k)); });
    }
    player.play(1500ms);
    window.space();
    // The pause runs the event loop instead of sleeping, so that the window and the receiver can
    // carry out the stop meanwhile.
    run_events_for(1s);
    player.measure(kinds.short_restart, 0, std::nullopt, space);
    player.play(1500ms);
    player.stop_and_let_the_sink_suspend();
    player.measure(kinds.suspended_restart, 0, std::nullopt, space);
    player.play(1500ms);
    // Leaves the sink suspended, as the next round's click after silence needs it.
    player.stop_and_let_the_sink_suspend();
}

// Whether a monitor client attached throughout would keep the sink awake: the idle
// sink's state alone, and with a large-latency client attached for 2.5 s.
std::pair<std::string, std::string> probe_check(const PrivateSoundServer& server) {
    // Without this wait the state read next could still be that of a sink just falling asleep.
    server.wait_for_state(kProgramSink, "SUSPENDED", 5s);
    const std::string alone = server.sink_state(kProgramSink);
    std::string with_client = "not measured";
    {
        // The inner block ends the recording's life, so that the client is gone before the sink is
        // awaited as suspended again. An empty text from start means that it attached.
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
        // The child gets this process's environment with its ALSA_CONFIG_PATH, if any, replaced: a
        // second entry of the same name would leave it open which one counts.
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("ALSA_CONFIG_PATH=", 0) != 0) environment.emplace_back(*e);
        environment.push_back("ALSA_CONFIG_PATH=" + server.alsa_config_for(kPlainSink).string());
        problem_ = process_.start({self_path(), "--plain-client", std::to_string(seconds)},
                                  ChildProcess::Setup().with_environment(environment).with_output_pipe().with_input_pipe());
    }
    // Reads what the client said so far.
    void listen() {
        // A wait of 0 ms takes just the lines already there, since this runs inside the GUI
        // thread's event loop and must not hold it up.
        while (const auto line = process_.read_line(0ms)) {
            // The monitor asks for this flag from its predicate, so "playing" is what lets it
            // attach to the plain sink.
            if (line->rfind("playing", 0) == 0) plays_ = true;
            if (line->rfind("underflows ", 0) == 0) underflows_ = std::atoi(line->c_str() + 11);
            if (line->rfind("failed", 0) == 0) problem_ = *line;
        }
    }
    // Stops it; the number of buffers PortAudio flagged as underflows.
    std::optional<int> stop() {
        // The client answers with a "pause" line and then "underflows"; lines other than the
        // latter are passed over. If no number comes within 5 s the result is empty, which
        // print_gaps tells apart from 0. The 11 skips the length of "underflows ".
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
    // A problem of the client itself comes before the monitor's, which may merely follow from it.
    std::string problem() const { return problem_.empty() ? monitor_.problem() : problem_; }

private:
    ChildProcess process_;
    std::atomic<bool> plays_{false};
    std::optional<int> underflows_;
    std::string problem_;
    // Declared last, so that it is built after the flag its predicate reads and destroyed before
    // it.
    StreamMonitor monitor_;
};

// The gaps heard in `recording` once its sound plays steadily, from `from` to `to`.
struct Counted {
    int gaps = 0;
    double seconds = 0.0;
};
Counted count_gaps(const MonitorRecording& recording, Clock::time_point from, Clock::time_point to) {
    // The time counts from where the tone is steady, not from the click, so the rate is not
    // thinned by the silence before. Without a steady stretch both figures are zero and add
    // nothing to a sum.
    const auto steady = steady_from(recording, from, to);
    if (!steady) return {};
    return {heard_gaps(recording, *steady, to), std::chrono::duration<double>(to - *steady).count()};
}

void print_gaps(const char* who, const Counted& counted, std::optional<int> underflows, const std::string& more) {
    std::printf("    %-13s %4d gaps in %6.1f s of steady tone: %6.2f per minute; ", who, counted.gaps, counted.seconds,
                per_minute(counted.gaps, counted.seconds));
    // An empty count means that the client never told its number, which must not read as no
    // underflows.
    if (underflows)
        std::printf("%d buffers flagged by PortAudio%s\n", *underflows, more.c_str());
    else
        std::printf("PortAudio's flags not told%s\n", more.c_str());
}

// The program and the plain client playing side by side for `seconds`.
void gap_run(const std::string& data_file, int seconds, const char* label) {
    // Declared before the server, so that the folder outlives it.
    test::TempDir folder;
    PrivateSoundServer server(folder.path(), desktop_server(true));
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  %s: skipped: %s\n", label, why.c_str());
        return;
    }
    std::printf("  %s (load average at the start: %s):\n", label, load_average().c_str());
    FirstSound first;
    WatchedDevice* device = nullptr;
    // This call fills in the device pointer. The monitor's predicate below copies the pointer, so
    // it has to be made after this line, and being destroyed before the radio it does not ask a
    // device that is gone.
    ReceiverRadio radio(watched_portaudio(first, device), make_null_backend());
    PlayerWindow window(radio, data_file);
    StreamMonitor program_monitor(kProgramSink, [device] { return device->streaming(); });
    // The extra 60 s keep the client playing through the settling time of the parts, until stop()
    // ends it: 300 s are two parts of 153 s and 151 s, 304 s in all.
    PlainClient plain(server, seconds + 60);
    // The demo set lasts 180 s: the program plays it in parts, each from its start.
    Counted program;
    for (int left = seconds; left > 0;) {
        // 400 s are played as 150, 150 and 100. From second 2, even the longest part with its 3 s
        // of waking ends at second 155 of the data.
        const int part = std::min(left, 150);
        left -= part;
        window.click(kCarrierKhz[0], 2);
        const auto from = Clock::now();
        // The first part also waits for the sink to wake.
        const auto to = from + std::chrono::seconds(part) + (program.seconds == 0.0 ? 3s : 1s);
        // The client's lines are read at each turn of the loop, so that its monitor can attach
        // while the program already plays.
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
    // Taken before the program is stopped, so that the plain client is counted just for the time
    // in which both played.
    const auto end = Clock::now();
    radio.stop_player();
    Counted beside;
    if (const auto recording = plain.recording()) beside = count_gaps(*recording, recording->attached_at(), end);
    const std::optional<int> plain_underflows = plain.stop();
    run_events_for(300ms);
    // The flags are read after the stop and 300 ms of events, so they cover the whole run, while
    // the gaps are those of the steady stretches.
    print_gaps("program:", program, device->underflows(),
               "; " + std::to_string(radio.sound_failures()) + " sound failures the program counted");
    print_gaps("plain client:", beside, plain_underflows, plain.problem().empty() ? "" : " (" + plain.problem() + ")");
    const double program_rate = per_minute(program.gaps, program.seconds);
    const double plain_rate = per_minute(beside.gaps, beside.seconds);
    // A rate of zero cannot be divided by, so it is told in words. 4 gaps a minute against 2 print
    // as 2.00.
    if (plain_rate > 0.0)
        std::printf("    program / plain client: %.2f\n", program_rate / plain_rate);
    else
        std::printf("    program / plain client: %s\n",
                    program_rate > 0.0 ? "no ratio (the plain client had no gap)" : "no ratio (neither had a gap)");
    std::printf("    load average at the end: %s\n", load_average().c_str());
}

// ---- a freshly started program ---------------------------------------------------------

// Another client keeping the sink awake, attached to its monitor throughout: at
// the largest latency the goal allows such a client.
constexpr int kKeeperLatencyMs = 100;
// The goal for a fresh program's first click: written within this of a later
// restart's, so that the click waits for nothing a restart does not.
constexpr double kFirstClickGoalMs = 10.0;

// One start of the fresh program: its first buffer taken, its sound heard.
struct FreshStart {
    std::string sink_state;  // before the start
    // Milliseconds from the act to its first buffer with sound; empty when the child told none in
    // time.
    std::optional<double> written;
    std::optional<Heard> heard;
};

struct FreshRun {
    std::string load;
    FreshStart first;    // the click
    FreshStart restart;  // Space, after a stop long enough for the stream to close
    // Stays -1 when the child never told its count; fresh_series adds that as 0.
    int failures = -1;
    std::string problem;
};

// A line of `program` that begins with `word`, what follows the word; none when
// none comes within `wait`.
std::optional<std::string> line_starting(ChildProcess& program, const std::string& word, Clock::duration wait) {
    // One deadline for the whole search, so that other lines do not prolong it. Lines that do not
    // match are read and dropped, so callers must ask for words in the order the child says them.
    // With "clicked " as the word, "clicked 123" gives "123".
    const auto deadline = Clock::now() + wait;
    while (const auto line = program.read_line(deadline - Clock::now()))
        if (line->rfind(word, 0) == 0) return line->substr(word.size());
    return std::nullopt;
}

// The heard time of the click at `started` in what `recording` holds: its tone's
// level taken from 4 s after the click, when it plays steadily.
std::optional<Heard> fresh_click_heard(const MonitorRecording& recording, Clock::time_point started) {
    // The 600 ms taken from 4000 ms on end at 4600 ms, the same end that fresh_start waits for
    // before it calls this and that the search below uses. The child plays for 5 s, so the tone
    // still sounds there.
    const double level = tone_amplitude(recording.samples(started + 4000ms, 600ms), kToneHz[0]);
    // A tone this weak counts as not heard; a level near zero would be no measure for finding
    // where the tone sets in.
    if (level < 1e-3) return std::nullopt;
    return heard_so_far(recording, started, {kToneHz[0], level, std::nullopt, 0.0}, 4600ms);
}

// The start the program makes when told `command`, which it tells as `word` and
// its time: when it wrote its first buffer, and when that was heard at the
// monitor (which attaches once the program says it wrote).
FreshStart fresh_start(const PrivateSoundServer& server, ChildProcess& program, const StreamMonitor& monitor,
                       std::atomic<bool>& plays, const std::string& command, const std::string& word) {
    FreshStart start;
    // Read before the command is sent, because the start itself wakes the sink.
    start.sink_state = server.sink_state(kProgramSink);
    program.write_line(command);
    const auto at = line_starting(program, word, 10s);
    if (!at) return start;
    // The child's times can be compared with this process's because both come from steady_clock,
    // which on Linux counts from one origin for the whole machine.
    const Clock::time_point started = from_ticks(*at);
    if (const auto written = line_starting(program, "written ", 6s)) {
        // Lets the monitor attach now. Attached earlier, it would itself keep the sink awake and
        // change the state that is being measured. The child gives up waiting for sound after 5 s,
        // so the 6 s here cover that.
        plays = true;
        start.written = ms(from_ticks(*written) - started);
    }
    // The child says this 5 s after the start, so the recording can hold the 4.6 s that are
    // needed.
    if (line_starting(program, "played", 10s)) {
        if (const auto recording = monitor.recording()) {
            recording->wait_until_recorded(started + 4600ms);
            start.heard = fresh_click_heard(*recording, started);
        }
    }
    // Lets the monitor detach, since otherwise the sink would not suspend before the next start.
    plays = false;
    return start;
}

// One fresh program's click and then its restart with Space, each from a sink
// that suspended or, with `keep_awake`, one that another client keeps awake (a
// monitor client at kKeeperLatencyMs attached throughout, as another program
// holding the sink would be: the sink is IDLE, not SUSPENDED, when the program's
// stream comes).
FreshRun fresh_run(const PrivateSoundServer& server, const std::string& data_file, const std::filesystem::path& wisdom,
                   const std::filesystem::path& log, bool keep_awake, const std::optional<NamedAlsaDevice>& named) {
    FreshRun run;
    // The state each start must find: with a client holding the sink it goes no lower than IDLE,
    // so waiting for SUSPENDED would only run out.
    const std::string wanted = keep_awake ? "IDLE" : "SUSPENDED";
    // Lives until the function returns, so the same client holds the sink for the click, the stop
    // and the restart.
    MonitorRecording keeper;
    if (keep_awake) {
        if (const std::string why = keeper.start(kProgramSink, kKeeperLatencyMs, false); !why.empty()) {
            run.problem = "no client to keep the sink awake: " + why;
            return run;
        }
    }
    server.wait_for_state(kProgramSink, wanted, 8s);
    run.load = load_average();
    // Declared before the monitor, whose predicate reads it by reference.
    std::atomic<bool> plays{false};
    StreamMonitor monitor(kProgramSink, [&plays] { return plays.load(); });
    ChildProcess program;
    // The order is the one fresh_program_main takes: data file, wisdom folder and, if there is
    // one, the stored device's name.
    std::vector<std::string> arguments = {self_path(), "--fresh-program", data_file, wisdom.string()};
    std::vector<std::string> environment;  // this process's own
    if (named) {
        arguments.push_back(named->name);
        // The configuration that defines the named device takes the place of the one inherited.
        environment = environment_without({"ALSA_CONFIG_PATH="});
        environment.push_back("ALSA_CONFIG_PATH=" + named->alsa_config.string());
    }
    run.problem = program.start(arguments, ChildProcess::Setup()
                                               .with_environment(environment)
                                               .with_output_file(log.string())
                                               .with_output_pipe()
                                               .with_input_pipe());
    if (!run.problem.empty()) return run;
    // "loaded" is said once the window has its data, so loading is not part of the click's time.
    if (!line_starting(program, "loaded", 120s)) {
        run.problem = "the program did not load the data file (see " + log.string() + ")";
        return run;
    }
    run.first = fresh_start(server, program, monitor, plays, "click", "clicked ");
    if (!run.first.written) run.problem = "the program's click was not written";
    if (const auto stopped = line_starting(program, "stopped", 20s)) {
        // The child adds words after "stopped" when its stream did not close within 10 s. The
        // restart is still made and printed, but fresh_series leaves it out of the figures because
        // of the problem noted here.
        if (!stopped->empty()) run.problem = "the stream did not close after the stop";
        server.wait_for_state(kProgramSink, wanted, 8s);
        run.restart = fresh_start(server, program, monitor, plays, "restart", "restarted ");
    }
    // atoi stops at the first character that is no digit: what follows the word in "done failures
    // 2 underflows 5" gives 2.
    if (const auto done = line_starting(program, "done failures ", 15s)) run.failures = std::atoi(done->c_str());
    // The child looks its device up after its "done" line, so this has to be asked last. An
    // earlier problem is kept rather than replaced.
    if (named) {
        const auto found = line_starting(program, "stored device ", 10s);
        if (found && *found != "listed" && run.problem.empty())
            run.problem = "the stored device " + named->name + " is not in the program's device list";
    }
    program.end(10s);
    return run;
}

std::string fresh_start_text(const FreshStart& start) {
    char text[160];
    // The text stands unless a heard time replaces it. A start gives, for instance, "written 5.2
    // ms, heard 88.0 ms (the sink SUSPENDED)"; with nothing written the heard part is left out.
    char heard[64] = "not heard";
    if (start.heard)
        std::snprintf(heard, sizeof heard, "heard %.1f ms%s", start.heard->ms,
                      start.heard->before_monitor ? " (an upper bound)" : "");
    if (start.written)
        std::snprintf(text, sizeof text, "written %.1f ms, %s", *start.written, heard);
    else
        std::snprintf(text, sizeof text, "nothing written");
    return std::string(text) + " (the sink " + (start.sink_state.empty() ? "unknown" : start.sink_state) + ")";
}

void print_fresh_run(const char* what, const FreshRun& run) {
    std::printf("    %s (load average %s): ", what, run.load.c_str());
    // Without a written click there are no figures, so the problem stands alone; a later problem
    // is added after the figures instead.
    if (!run.problem.empty() && !run.first.written) {
        std::printf("%s\n", run.problem.c_str());
        return;
    }
    std::printf("click %s; restart %s; %d sound failures the program counted%s%s\n",
                fresh_start_text(run.first).c_str(), fresh_start_text(run.restart).c_str(), run.failures,
                run.problem.empty() ? "" : "; ", run.problem.c_str());
}

// The figures of one series, for the table at the end.
struct FreshSeries {
    std::string label;
    // The lists may differ in length, as a run adds just what it measured. An entry in differences
    // comes from a click and a restart of the same run.
    std::vector<double> first_written, restart_written, differences, first_heard, restart_heard, aplay_heard;
    // Heard times that are upper bounds: the sound already played when the monitor attached.
    int first_upper = 0, restart_upper = 0, aplay_upper = 0;
};

// `runs` fresh programs, one after another, and as many starts of aplay anew on
// the sink in the same state; their figures printed.
FreshSeries fresh_series(const PrivateSoundServer& server, const std::string& data_file,
                         const std::filesystem::path& folder, int runs, bool keep_awake, const std::string& label,
                         const std::optional<NamedAlsaDevice>& named) {
    std::printf("  the sink %s:\n", label.c_str());
    FreshSeries series{label, {}, {}, {}, {}, {}, {}, 0, 0, 0};
    std::vector<double>& first_written = series.first_written;
    std::vector<double>& restart_written = series.restart_written;
    std::vector<double>& differences = series.differences;
    std::vector<double>& first_heard = series.first_heard;
    std::vector<double>& restart_heard = series.restart_heard;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        const FreshRun figures =
            fresh_run(server, data_file, folder / "wisdom", folder / "fresh.log", keep_awake, named);
        print_fresh_run(("run " + std::to_string(run + 1)).c_str(), figures);
        // The click's figures are kept even when the run has a problem, since what goes wrong
        // later, at the stop, does not touch them.
        if (figures.first.written) first_written.push_back(*figures.first.written);
        if (figures.first.heard) {
            first_heard.push_back(figures.first.heard->ms);
            series.first_upper += figures.first.heard->before_monitor ? 1 : 0;
        }
        failures += std::max(0, figures.failures);
        // A restart on a stream still open is not a start like the click's.
        if (!figures.problem.empty()) continue;
        if (figures.restart.written) restart_written.push_back(*figures.restart.written);
        // Compared run by run, so that what slows a whole run cancels out. A click written after
        // 14 ms and a restart after 9 ms give 5; a faster click gives a negative value, and the
        // worst is the largest with its sign.
        if (figures.first.written && figures.restart.written)
            differences.push_back(*figures.first.written - *figures.restart.written);
        if (figures.restart.heard) {
            restart_heard.push_back(figures.restart.heard->ms);
            series.restart_upper += figures.restart.heard->before_monitor ? 1 : 0;
        }
    }
    // Printed without a verdict, because the 150 ms goal is for heard times; the written ones are
    // judged by their difference below.
    print_series("  written, the first click:", first_written, false);
    print_series("  written, its restart with Space:", restart_written, false);
    print_series("  written, the click less the restart:", differences, false);
    if (!differences.empty())
        std::printf("    the first click written within %.0f ms of the restart's: %s (worst %.1f ms)\n",
                    kFirstClickGoalMs, verdict(worst(differences), kFirstClickGoalMs), worst(differences));
    print_series("  heard, the first click:", first_heard);
    print_series("  heard, its restart with Space:", restart_heard);
    std::printf("    sound failures the program counted: %d (goal 0)\n", failures);

    // Each run's own keeper ended with that run, so the aplay starts need another. It has to live
    // until aplay_starts returns, and is not started at all for a sink that should suspend.
    MonitorRecording keeper;
    if (keep_awake && !keeper.start(kProgramSink, kKeeperLatencyMs, false).empty()) {
        std::printf("    aplay: skipped: no client to keep the sink awake\n");
        return series;
    }
    const ClientStarts aplay =
        aplay_starts(server, runs, keep_awake ? "IDLE" : "SUSPENDED", folder / "aplay.log", named);
    // The program's figures are already in the series, so it is returned without aplay's instead
    // of being dropped.
    if (aplay.starts == 0) {
        std::printf("    aplay: skipped: %s\n", aplay.problem.c_str());
        return series;
    }
    series.aplay_heard = aplay.heard;
    series.aplay_upper = aplay.before_monitor;
    std::printf("    aplay%s started anew the same way (%d of %d starts from a sink %s):\n",
                named ? (" -D " + named->name).c_str() : "", aplay.in_state, aplay.starts,
                keep_awake ? "kept awake" : "that suspended");
    print_series("  heard, aplay:", aplay.heard);
    if (aplay.unheard > 0 || aplay.before_monitor > 0 || !aplay.problem.empty())
        std::printf("    %d not heard, %d already playing when the monitor attached%s%s\n", aplay.unheard,
                    aplay.before_monitor, aplay.problem.empty() ? "" : "; ", aplay.problem.c_str());
    // A difference of medians, since aplay's starts are not paired with the runs. Below zero the
    // program was heard sooner.
    if (!first_heard.empty() && !aplay.heard.empty())
        std::printf("    the first click heard less aplay heard (medians): %.1f ms\n",
                    median(first_heard) - median(aplay.heard));
    return series;
}

// "median/worst" of `v` and, with a goal, whether the worst meets it.
std::string median_worst_cell(const std::vector<double>& v, std::optional<double> goal = std::nullopt) {
    if (v.empty()) return "none";
    char text[48];
    // The verdict uses the exact worst value while the text shows it rounded: a median of 120 and
    // a worst of 150.4 ms give "120/150 NOT".
    std::snprintf(text, sizeof text, "%.0f/%.0f%s", median(v), worst(v),
                  goal ? (worst(v) <= *goal ? " met" : " NOT") : "");
    return text;
}

void print_fresh_table(const PrivateSoundServer& server, const std::vector<FreshSeries>& all) {
    std::printf("  in short, on %s (ms, median/worst; goals: the click less the restart written <= %.0f,\n"
                "  heard <= 150):\n",
                server_name(server.kind()), kFirstClickGoalMs);
    std::printf("    %-50s %-10s %-10s %-12s %-38s %s\n", "the device, the sink", "written", "", "click less", "heard",
                "upper bounds");
    std::printf("    %-50s %-10s %-10s %-12s %-12s %-12s %-12s %s\n", "", "click", "restart", "restart", "click",
                "restart", "aplay", "of them");
    // The last column counts the upper bounds in the order click, restart, aplay: 0/1/2 means
    // none, one and two.
    for (const FreshSeries& s : all)
        std::printf("    %-50s %-10s %-10s %-12s %-12s %-12s %-12s %d/%d/%d\n", s.label.c_str(),
                    median_worst_cell(s.first_written).c_str(), median_worst_cell(s.restart_written).c_str(),
                    median_worst_cell(s.differences, kFirstClickGoalMs).c_str(),
                    median_worst_cell(s.first_heard, 150.0).c_str(), median_worst_cell(s.restart_heard, 150.0).c_str(),
                    median_worst_cell(s.aplay_heard, 150.0).c_str(), s.first_upper, s.restart_upper, s.aplay_upper);
    std::printf("    (upper bounds: heard times of the click, the restart and aplay whose sound already played when\n"
                "    the monitor attached; their time is when it did)\n");
}

// A line from standard input, if one has come; "end" once it is closed.
std::optional<std::string> input_line() {
    // Kept between calls, because a read may end in the middle of a line or bring several at once.
    static std::string pending;
    for (;;) {
        // Lines already read are served first. After "click\nrestart\n" came in one read, the next
        // call finds "restart" here; a poll would tell of no input.
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        pollfd ready{0, POLLIN, 0};
        // A timeout of 0 makes this a mere look, so the event loop and the plain client's wait are
        // not held up. An error counts as no line yet.
        if (::poll(&ready, 1, 0) <= 0) return std::nullopt;
        char bytes[256];
        const ssize_t n = ::read(0, bytes, sizeof bytes);
        // A parent that closes the pipe or dies is thus read as "end", so the child does not wait
        // forever. An unfinished line is given up.
        if (n <= 0) return std::string("end");
        pending.append(bytes, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::vector<StartKind> desktop_starts(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file,
                                      Figures& figures, int starts) {
    // The order of declaration matters: the player is destroyed first, then the server it plays
    // to, then the folder.
    test::TempDir folder;
    PrivateSoundServer server(folder.path(), desktop_server(false));
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return {};
    }
    // Done before the player is made, while no stream of the program holds the sink.
    const auto [alone, with_client] = probe_check(server);
    std::printf("  probe: parec at %d ms on the sink's monitor, attached once the program's stream takes its first\n"
                "  buffer and detached when the stream closes: a client attached throughout keeps the sink awake\n"
                "  whatever its latency (the idle sink alone: %s; with a parec at %d ms attached for 2.5 s: %s)\n",
                kMonitorLatencyMs, alone.c_str(), kLargeMonitorLatencyMs, with_client.c_str());
    std::printf("  load average at the start: %s\n", load_average().c_str());
    DesktopPlayer player(app, heartbeat, figures, server, data_file);
    // The later starts are judged by how loud each tone is at the monitor, so without these levels
    // nothing can be measured.
    if (!player.learn_levels()) {
        std::printf("  skipped: the tones are not heard at the monitor%s\n",
                    player.monitor_problem().empty() ? "" : (" (" + player.monitor_problem() + ")").c_str());
        return {};
    }
    StartKinds kinds;
    // Whole rounds of five are played, so the number is rounded up: 12 starts asked for give
    // rounds 0, 1 and 2, 15 in all.
    for (int round = 0; round * 5 < starts; ++round) start_round(player, kinds, round);
    for (const StartKind* kind : {&kinds.after_silence, &kinds.suspended_restart, &kinds.short_restart, &kinds.switches})
        print_kind(*kind);
    // Joined so that the 150 ms goal is also held against the worst start of any kind. Starts not
    // heard have no time to add and are counted apart.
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
    // One latency, learned over all the rounds, goes to both kinds. They are the two returned, the
    // starts from a sink that had suspended.
    kinds.after_silence.sink_latency_ms = kinds.suspended_restart.sink_latency_ms = player.sink_latency_ms();
    return {kinds.after_silence, kinds.suspended_restart};
}

void gap_counts(const std::string& data_file, int seconds) {
    std::printf("  the program plays 930 kHz (400 Hz tone) into the default sink; beside it a plain client plays\n"
                "  400 Hz into a null sink of its own on the same server through PortAudio with the program's\n"
                "  device buffer (%d frames at %d Hz, %.0f ms suggested latency, real-time scheduling asked for as\n"
                "  the program does); each counted at its sink's monitor (parec at %d ms, attached once it plays)\n",
                program_device_buffer_frames(program_sample_rate), program_sample_rate, 1000.0 * program_output_latency,
                kMonitorLatencyMs);
    // Runs before the busy processes are started, so that the second run differs from it by their
    // load. Each run has a server of its own.
    gap_run(data_file, seconds, "on the machine as it is");
    BusyProcesses busy;
    // The first run's figures are already printed, so a failure here skips just the loaded run.
    if (const std::string why = busy.start(kBusyProcesses); !why.empty()) {
        std::printf("  with %d busy processes: skipped: %s\n", kBusyProcesses, why.c_str());
        return;
    }
    gap_run(data_file, seconds, "with 16 busy processes beside it (shell loops)");
    busy.end();
}

void fresh_program_starts(const std::string& data_file, int runs, SoundServerKind kind, const FreshDevices& devices) {
    test::TempDir folder;
    PrivateSoundServer server(folder.path(), desktop_server(false, kind));
    if (const std::string why = server.start(); !why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    // Shared by all the runs that follow, so that the FFT plans the first of them leaves here
    // serve the later ones.
    std::filesystem::create_directories(folder.path() / "wisdom");
    std::printf("  the server: %s\n", server.description().c_str());
    std::printf("  each a new process that makes the window and the receiver as the program does, loads the demo\n"
                "  set and clicks 930 kHz once; 5 s later it stops, and once its stream has closed (and the sink\n"
                "  is as before the click) it restarts with Space. Written: when PortAudio takes the start's\n"
                "  first buffer; heard at the sink's monitor (parec at %d ms, attached once the program's stream\n"
                "  takes its first buffer). The sink is suspended at each start, or kept awake (IDLE) by another\n"
                "  client on its monitor at %d ms, attached throughout as a program holding the sink would be.\n"
                "  Beside them aplay with a 50 ms buffer of 10 ms periods, started anew on the sink in the same state and\n"
                "  heard the same way. Goals: the first click written within %.0f ms of the restart's, heard\n"
                "  within 150 ms\n",
                kMonitorLatencyMs, kKeeperLatencyMs, kFirstClickGoalMs);
    // The named device plays to the same sink, so that it is heard as the default is.
    const auto named_config = server.alsa_config_with_named(kNamedDevice, kProgramSink);
    // With no configuration the path is empty, but then both_series leaves the named device out
    // and it is not used.
    const NamedAlsaDevice named{kNamedDevice, named_config.value_or(std::filesystem::path())};
    if (devices.named && named_config)
        std::printf("  The named device: ALSA's %s (type pipewire, its playback_node the program's sink, channels 2),\n"
                    "  stored as the program's sound device, which the window hands to the receiver at its start;\n"
                    "  aplay -D %s beside it\n",
                    kNamedDevice, kNamedDevice);
    else if (devices.named)
        std::printf("  The named device: skipped: ALSA's pulse plugin has no PCM of two channels, and the program\n"
                    "  takes no device of other than two (pipewire-alsa's has: BRELLIX_BENCH_ALSA_PLUGINS)\n");
    // Made to fill the wisdom folder. Its click may include measuring the plans, so it is printed
    // by itself and not mixed with the series.
    const FreshRun first = fresh_run(server, data_file, folder.path() / "wisdom", folder.path() / "fresh.log", false,
                                     std::nullopt);
    print_fresh_run("first run, no FFT plans kept yet, not in the series", first);
    std::vector<FreshSeries> all;
    // Adds up to four series for one load: the default device and the named one, each from a
    // suspended sink and from one kept awake.
    const auto both_series = [&](const char* busy_label) {
        for (const bool on_named : {false, true}) {
            // The named device needs both the caller's wish and a configuration; the default one
            // just the wish.
            if (!(on_named ? devices.named && named_config : devices.by_default)) continue;
            for (const bool keep_awake : {false, true})
                all.push_back(fresh_series(server, data_file, folder.path(), runs, keep_awake,
                                           std::string(on_named ? "named, " : "default, ") +
                                               (keep_awake ? "kept awake, " : "suspended, ") + busy_label,
                                           on_named ? std::optional(named) : std::nullopt));
        }
    };
    both_series("on the machine as it is");
    BusyProcesses busy;
    // If the load cannot be made, the table still shows the series taken without it.
    if (const std::string why = busy.start(kBusyProcesses); !why.empty())
        std::printf("  with %d busy processes: skipped: %s\n", kBusyProcesses, why.c_str());
    else
        both_series("with 16 busy processes");
    busy.end();
    print_fresh_table(server, all);
}

namespace {

// A start made in the fresh program: when it began, when its first buffer was
// written, and when it has played 5 s.
void fresh_program_start(PlayerWindow& window, FirstSound& first, const char* word, const std::function<bool()>& act) {
    // Clears the time noted for an earlier start and awaits an id no playback should have, until
    // the act has given the new one.
    first.await(-1);
    const auto started = Clock::now();
    if (!act()) return;
    first.await(window.request_id());
    // Said after the act but with the time from before it, so writing to the pipe does not count.
    // The order of this word, "written" and "played" is the one in which fresh_start reads them.
    say(word + ticks_text(started));
    // Without sound the wait ends after 5 s and no "written" is said, which leaves the parent's
    // figure empty.
    run_events_until([&] { return first.heard() || Clock::now() - started > 5s; });
    if (const auto at = first.heard()) say("written " + ticks_text(*at));
    // Plays on to 5 s from the start however soon the sound came, because the parent listens to
    // the first 4.6 s.
    run_events_until([&] { return Clock::now() - started >= 5s; });
    say("played");
}

// The next word on standard input, the event loop running meanwhile.
std::string next_word() {
    std::optional<std::string> word;
    // Input is looked for at each turn of the loop, so the window stays alive while it waits. The
    // heartbeat's ticks keep the loop turning when nothing else happens.
    run_events_until([&] { return (word = input_line()).has_value(); });
    return *word;
}

}  // namespace

int fresh_program_main(const std::string& data_file, const std::string& wisdom_folder,
                       const std::string& stored_device) {
    // As the program does at its start: plans measured in earlier runs are used.
    use_fft_wisdom_folder(wisdom_folder);
    // Declared before the radio, because the device made for it keeps reporting its buffers here
    // while the radio lives.
    FirstSound first;
    WatchedDevice* device = nullptr;
    ReceiverRadio radio(watched_portaudio(first, device), make_null_backend());
    Heartbeat heartbeat;  // the event loop turns every millisecond, as in the window's other measurements
    // An empty name stores no device, and the program then plays to the default one. The
    // constructor returns once the data is loaded, which makes "loaded" true.
    PlayerWindow window(radio, data_file, {stored_device, stored_device.empty() ? "" : "ALSA"});
    say("loaded");
    // Any other word ends the process, also the "end" that a closed pipe gives.
    if (next_word() != "click") return 1;
    fresh_program_start(window, first, "clicked ", [&] { return window.click(kCarrierKhz[0], 20); });
    // A stop long enough for the output to close its stream: the restart opens a new one.
    window.space();
    const auto stopped = Clock::now();
    // Waits for the stream to close, but for no less than 500 ms: closed after 200 ms, it goes on
    // at 500. A stream that stays open is given up after 10 s and told as such in the next line.
    run_events_until([&] {
        const auto since = Clock::now() - stopped;
        return (!device->streaming() && since > 500ms) || since > 10s;
    });
    say(device->streaming() ? "stopped, its stream still open" : "stopped");
    if (next_word() == "restart") {
        fresh_program_start(window, first, "restarted ", [&] {
            window.space();
            return true;
        });
    }
    // The parent searches for "done failures " and reads the number right after it, so the
    // failures have to come first.
    say("done failures " + std::to_string(radio.sound_failures()) + " underflows " + std::to_string(device->underflows()));
    radio.stop_player();
    run_events_for(300ms);
    if (!stored_device.empty()) {
        // Asked only now: a reading starts the library anew, which would change the starts measured.
        const auto library = program_sound_library();
        const auto list = library->devices(library->read_devices(), 5000ms);
        // The name alone is not enough: the entry must be ALSA's and have exactly two output
        // channels to count as listed.
        const bool listed = std::any_of(list.devices.begin(), list.devices.end(), [&](const auto& d) {
            return d.name == stored_device && d.api == "ALSA" && d.output_channels == 2;
        });
        say(std::string("stored device ") + (listed ? "listed" : "absent"));
    }
    return 0;
}

int plain_client_main(const PlainClientChoice& choice) {
    // Shared with PortAudio's callback. What the main thread reads while the stream runs is
    // atomic; marker_frames is set before the stream opens, and frame and phase belong to the
    // callback.
    struct Tone {
        std::atomic<long> buffers{0};
        std::atomic<int> underflows{0};
        std::atomic<Clock::rep> first_at{0}, last_at{0}, longest_pause{0};
        std::atomic<long> buffers_before_pause{0};
        long marker_frames = 0;
        long frame = 0;
        double phase = 0.0;
    } tone;
    // At 48000 Hz, for example, a marker of 50 ms is 2400 frames; 0 ms means no marker at all.
    tone.marker_frames = static_cast<long>(choice.marker_ms) * program_sample_rate / 1000;
    // A lambda without captures can be passed as a C callback, so the tone comes in through the
    // data pointer.
    const auto fill = [](const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                         PaStreamCallbackFlags status, void* data) {
        auto& t = *static_cast<Tone*>(data);
        const Clock::rep now = Clock::now().time_since_epoch().count();
        auto* out = static_cast<float*>(output);
        for (unsigned long i = 0; i < frames; ++i, ++t.frame) {
            // The marker's pitch sounds first and the 400 Hz follow, which makes the beginning of
            // the sound recognisable at the monitor.
            const double hz = t.frame < t.marker_frames ? kMarkerHz : 400.0;
            out[2 * i] = out[2 * i + 1] = static_cast<float>(0.25 * std::sin(t.phase));
            // The phase is carried from frame to frame, so the wave does not jump at a buffer's
            // edge or where the pitch changes. The remainder keeps it below one turn, so it stays
            // precise however long the tone lasts.
            t.phase = std::fmod(t.phase + 2.0 * std::numbers::pi * hz / program_sample_rate, 2.0 * std::numbers::pi);
        }
        if (status & paOutputUnderflow) t.underflows.fetch_add(1);
        const long taken = t.buffers.fetch_add(1);
        if (taken == 0) t.first_at.store(now);
        // Reading and then storing is enough here, as the callback is the one writer. The first
        // buffer has none before it and makes no pause; last_at is renewed after the comparison,
        // which still needs the old value.
        if (taken > 0 && now - t.last_at.load() > t.longest_pause.load()) {
            t.longest_pause.store(now - t.last_at.load());
            t.buffers_before_pause.store(taken);
        }
        t.last_at.store(now);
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
    output.suggestedLatency = choice.latency;
    PaStream* stream = nullptr;
    say("opening " + ticks_text(Clock::now()));
    // A missing device is tested first, so that no stream is opened on it. The parent takes the
    // line that begins with "failed" as the client's problem.
    if (output.device == paNoDevice ||
        Pa_OpenStream(&stream, nullptr, &output, program_sample_rate, static_cast<unsigned long>(choice.frames),
                      paNoFlag, fill, &tone) != paNoError) {
        say("failed: the stream does not open");
        Pa_Terminate();
        return 1;
    }
#ifdef __linux__
    // As the program's stream asks for it.
    const PaHostApiInfo* api = Pa_GetHostApiInfo(Pa_GetDeviceInfo(output.device)->hostApi);
    // Has to come before the stream is started, because the setting applies to the audio thread
    // that the start creates.
    if (api != nullptr && api->type == paALSA) PaAlsa_EnableRealtimeScheduling(stream, 1);
#endif
    Pa_StartStream(stream);
    bool told = false;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(choice.seconds));
    while (Clock::now() < end) {
        // Polled here rather than said by the callback, so that the audio thread does not write to
        // a pipe. The time told is the callback's own, not that of this check.
        if (!told && tone.buffers.load() > 0) {
            say("playing " + std::to_string(tone.first_at.load()));
            told = true;
        }
        // "end" stands for a closed input, so the client does not play on after its parent is
        // gone.
        if (const auto word = input_line(); word && (*word == "stop" || *word == "end")) break;
        // Told within a millisecond: the monitor attaches when it hears of the first buffer.
        std::this_thread::sleep_for(told ? 20ms : 1ms);
    }
    // Told before the stream is closed, so that the parent need not wait for that. PlainClient
    // passes over this line and takes the next.
    say("pause " + std::to_string(ms(Clock::duration(tone.longest_pause.load()))) + " after " +
        std::to_string(tone.buffers_before_pause.load()));
    say("underflows " + std::to_string(tone.underflows.load()));
    // Abort drops the buffers still queued, where a normal stop would first play them out.
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    Pa_Terminate();
    return 0;
}

}  // namespace brellix::playback_bench
