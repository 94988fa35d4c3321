#include "playback_wake_bench.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "playback_desktop_bench.h"
#include "radio/sound_library.h"
#include "support/temp_dir.h"

namespace brellix::playback_bench {

namespace {

// How long a client plays its tone, and when its settled level is taken: well
// after the longest wake seen (about 2 s, on a null sink that rewinds).
constexpr auto kClientSound = 5s;
constexpr auto kSettledFrom = 4000ms;
constexpr auto kSettledFor = 500ms;
constexpr auto kHeardWithin = 4600ms;
constexpr int kMarkerMs = 80;
constexpr int kBytesPerFrame = 4;  // 16-bit stereo
constexpr std::size_t kWavHeader = 44;

// ---- the clients' tone -------------------------------------------------------------------

void put_le(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The plain client's tone as 16-bit stereo at the program's rate: 400 Hz at a
// quarter of full scale, its first `marker_ms` at the marker's tone; a WAV file
// when `wav`.
std::string tone_bytes(int marker_ms, bool wav) {
    const auto frames = static_cast<std::uint32_t>(program_sample_rate * std::chrono::seconds(kClientSound).count());
    std::string bytes;
    if (wav) {
        const std::uint32_t data = frames * kBytesPerFrame;
        bytes += "RIFF";
        put_le(bytes, 36 + data, 4);
        bytes += "WAVEfmt ";
        put_le(bytes, 16, 4);
        put_le(bytes, 1, 2);  // PCM
        put_le(bytes, 2, 2);  // channels
        put_le(bytes, program_sample_rate, 4);
        put_le(bytes, program_sample_rate * kBytesPerFrame, 4);
        put_le(bytes, kBytesPerFrame, 2);
        put_le(bytes, 16, 2);  // bits
        bytes += "data";
        put_le(bytes, data, 4);
    }
    const auto marker_frames = static_cast<std::uint32_t>(marker_ms * program_sample_rate / 1000);
    double phase = 0.0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto value = static_cast<std::int16_t>(std::lround(0.25 * 32767.0 * std::sin(phase)));
        put_le(bytes, static_cast<std::uint16_t>(value), 2);
        put_le(bytes, static_cast<std::uint16_t>(value), 2);
        const double hz = i < marker_frames ? kMarkerHz : 400.0;
        phase = std::fmod(phase + 2.0 * std::numbers::pi * hz / program_sample_rate, 2.0 * std::numbers::pi);
    }
    return bytes;
}

// Feeds a client's standard input through a pipe of one page, noting when each
// piece goes in: the client reads as its stream asks for sound, so a wait in the
// feed is a wait in the stream's requests (give or take the pipe's 21 ms).
class ToneFeed {
public:
    ~ToneFeed() { finish(); }
    // An empty text when the pipe is made.
    std::string open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return "no pipe";
        read_end_ = ends[0];
        write_end_ = ends[1];
        capacity_ = std::max(0, ::fcntl(write_end_, F_SETPIPE_SZ, 4096));
        return {};
    }
    int read_end() const { return read_end_; }
    // Once the client holds its end: feeds `bytes`, of which the first `header` are no sound.
    void start(std::string bytes, std::size_t header) {
        ::close(std::exchange(read_end_, -1));
        header_ = header;
        feeder_.emplace("toneFeed", [this, bytes = std::move(bytes)] { feed(bytes); });
    }
    // Waits until all is fed or the client has ended.
    void finish() {
        if (feeder_) {
            feeder_->join();
            feeder_.reset();
        }
        for (int* end : {&read_end_, &write_end_})
            if (*end >= 0) ::close(std::exchange(*end, -1));
    }
    // After finish(): the longest wait between two pieces and the sound the client
    // had taken before it (what was fed less the pipe and the header), in ms.
    std::optional<std::pair<double, double>> longest_pause() const {
        if (fed_.size() < 2) return std::nullopt;
        Clock::duration longest{};
        std::size_t before = 0;
        for (std::size_t i = 1; i < fed_.size(); ++i)
            if (fed_[i].first - fed_[i - 1].first > longest) {
                longest = fed_[i].first - fed_[i - 1].first;
                before = fed_[i - 1].second;
            }
        const double taken = static_cast<double>(before) - static_cast<double>(capacity_ + header_);
        return std::pair{ms(longest), std::max(0.0, 1000.0 * taken / (program_sample_rate * kBytesPerFrame))};
    }

private:
    void feed(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            // 5 ms of sound at a time
            const ssize_t n = ::write(write_end_, bytes.data() + at, std::min<std::size_t>(480, bytes.size() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the client has ended
            at += static_cast<std::size_t>(n);
            fed_.emplace_back(Clock::now(), at);
        }
        ::close(std::exchange(write_end_, -1));
    }

    int read_end_ = -1, write_end_ = -1;
    int capacity_ = 0;
    std::size_t header_ = 0;
    std::vector<std::pair<Clock::time_point, std::size_t>> fed_;
    std::optional<Worker> feeder_;
};

// The streams the server makes, as `pactl subscribe` tells them: how the monitor
// knows that aplay's or pacat's stream is there.
class NewStreams {
public:
    std::string start() { return watcher_.start({"pactl", "subscribe"}, ChildProcess::Setup().with_output_pipe()); }
    // Whether one was made since the last call.
    bool take() {
        bool made = false;
        while (const auto line = watcher_.read_line(0ms))
            if (line->find("'new' on sink-input") != std::string::npos) made = true;
        return made;
    }

private:
    ChildProcess watcher_;
};

// ---- the clients -------------------------------------------------------------------------

enum class ClientKind { plain, aplay, pacat };

struct Client {
    ClientKind kind;
    std::string name;
    std::vector<std::string> arguments;  // aplay's and pacat's
    std::vector<std::string> environment;  // aplay's and pacat's; empty: this process's own
};

// A series of starts from a suspended sink, one line of the comparison.
struct Row {
    explicit Row(std::string what) : name(std::move(what)) {}
    std::string name;
    int starts = 0, suspended = 0, unheard = 0, before_monitor = 0;
    std::vector<double> heard, pauses, taken_ms, marker_heard;
    int marker_unheard = 0;
    std::optional<double> sink_latency_ms;
    std::string problem;
    int failures = -1;  // the sound failures the program counted, for its rows
};

Row row_of(const StartKind& kind, std::string name, int frames) {
    Row row(std::move(name));
    row.starts = kind.count;
    row.suspended = kind.suspended;
    row.unheard = kind.unheard;
    row.before_monitor = kind.before_monitor;
    row.heard = kind.heard;
    row.pauses = kind.pauses;
    for (const double buffers : kind.buffers_before_pause)
        row.taken_ms.push_back(1000.0 * buffers * frames / program_sample_rate);
    row.sink_latency_ms = kind.sink_latency_ms;
    return row;
}

// The client's start at `started` as heard in `recording`, added to `row`: its
// tone's level taken once it plays steadily, and with a marker when that was heard.
void add_heard(const MonitorRecording& recording, Clock::time_point started, int marker_ms, Row& row) {
    const double level = tone_amplitude(recording.samples(started + kSettledFrom, kSettledFor), 400.0);
    const auto heard =
        level < 1e-3 ? std::nullopt : heard_so_far(recording, started, {400.0, level, std::nullopt, 0.0}, kHeardWithin);
    if (!heard) {
        ++row.unheard;
        return;
    }
    row.heard.push_back(heard->ms);
    if (heard->before_monitor) ++row.before_monitor;
    if (marker_ms == 0) return;
    if (const auto at = heard_in(recording.stretch(started, kHeardWithin), {kMarkerHz, level, std::nullopt, 0.0}))
        row.marker_heard.push_back(ms(*at - started));
    else
        ++row.marker_unheard;
}

// One start of a client from a suspended sink (or one in `sink_state`), added to
// `row`; the client plays for kClientSound and is heard as the program is, the
// monitor attached once its stream plays (the plain client's first buffer;
// aplay's and pacat's stream made).
void client_start(const PrivateSoundServer& server, NewStreams& streams, const Client& client, int marker_ms,
                  const std::filesystem::path& log, Row& row, const std::string& sink_state = "SUSPENDED") {
    ++row.starts;
    if (server.wait_for_state(kProgramSink, sink_state, 8s)) ++row.suspended;
    streams.take();
    std::atomic<bool> plays{false};
    StreamMonitor monitor(kProgramSink, [&plays] { return plays.load(); });
    ChildProcess process;
    ToneFeed feed;
    auto started = Clock::now();
    std::string problem;
    const PlainClientChoice plain{std::chrono::duration<double>(kClientSound).count() + 0.5};
    if (client.kind == ClientKind::plain) {
        problem = process.start({self_path(), "--plain-client", std::to_string(plain.seconds),
                                 std::to_string(plain.latency), std::to_string(plain.frames), std::to_string(marker_ms)},
                                // its standard input open: it stops when that closes
                                ChildProcess::Setup().with_output_pipe().with_input_pipe().with_output_file(
                                    log.string()));
    } else if (problem = feed.open(); problem.empty()) {
        started = Clock::now();
        problem = process.start(client.arguments, ChildProcess::Setup()
                                                      .with_environment(client.environment)
                                                      .with_input_from(feed.read_end())
                                                      .with_output_file(log.string()));
        const bool wav = client.kind == ClientKind::aplay;
        if (problem.empty()) feed.start(tone_bytes(marker_ms, wav), wav ? kWavHeader : 0);
    }
    std::shared_ptr<MonitorRecording> recording;
    for (bool done = !problem.empty(); !done && Clock::now() < started + kClientSound + 4s;) {
        if (client.kind == ClientKind::plain) {
            while (const auto line = process.read_line(0ms)) {
                if (line->rfind("opening ", 0) == 0) started = from_ticks(line->substr(8));
                if (line->rfind("playing", 0) == 0) plays = true;
                if (line->rfind("failed", 0) == 0) problem = *line;
                if (line->rfind("underflows", 0) == 0) done = true;
                double pause = 0.0;
                long buffers = 0;
                if (std::sscanf(line->c_str(), "pause %lf after %ld", &pause, &buffers) == 2) {
                    row.pauses.push_back(pause);
                    row.taken_ms.push_back(1000.0 * static_cast<double>(buffers) * plain.frames / program_sample_rate);
                }
            }
            done = done || process.output_fd() < 0;
        } else {
            if (streams.take()) plays = true;
            done = process.ended();
        }
        if (plays && !recording) recording = monitor.recording();
        if (!row.sink_latency_ms && Clock::now() > started + 3s)
            row.sink_latency_ms = server.configured_latency_ms(kProgramSink);
        std::this_thread::sleep_for(1ms);
    }
    if (!recording) recording = monitor.recording();
    plays = false;
    process.end();
    feed.finish();
    if (const auto pause = feed.longest_pause()) {
        row.pauses.push_back(pause->first);
        row.taken_ms.push_back(pause->second);
    }
    if (!problem.empty() || !recording) {
        row.problem = problem.empty() ? "the monitor did not attach" : problem;
        ++row.unheard;
        return;
    }
    add_heard(*recording, started, marker_ms, row);
}

Row client_series(const PrivateSoundServer& server, NewStreams& streams, const Client& client, int runs,
                  int marker_ms, const std::filesystem::path& log, const std::string& sink_state = "SUSPENDED") {
    Row row(client.name);
    for (int run = 0; run < runs; ++run) client_start(server, streams, client, marker_ms, log, row, sink_state);
    return row;
}

// ---- the program ---------------------------------------------------------------------------

// The program's audio library with other choices for its stream: PortAudio is
// asked for these in place of the program's device buffer and latency.
class ChosenStream final : public SoundDeviceLayer {
public:
    ChosenStream(int frames, double latency) : layer_(make_portaudio_layer()), frames_(frames), latency_(latency) {}
    void initialize() override { layer_->initialize(); }
    void terminate() override { layer_->terminate(); }
    std::vector<Device> devices() override { return layer_->devices(); }
    int default_output_device() override { return layer_->default_output_device(); }
    void start_stream(int device, int sample_rate, int, double, AudioCallback* callback) override {
        layer_->start_stream(device, sample_rate, frames_, latency_, callback);
    }
    void stop_stream() override { layer_->stop_stream(); }
    bool stream_active() override { return layer_->stream_active(); }

private:
    std::unique_ptr<SoundDeviceLayer> layer_;
    int frames_;
    double latency_;
};

// `runs` clicks after silence and, `with_restarts`, as many restarts with Space
// after the sink suspended, with the program's device (on `library`, none: its
// own); the sound failures the program counted in `failures`.
std::vector<StartKind> program_wake_starts(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file,
                                           Figures& figures, const PrivateSoundServer& server, int runs,
                                           bool with_restarts, std::shared_ptr<SoundLibrary> library, int& failures) {
    DesktopPlayer player(app, heartbeat, figures, server, data_file, std::move(library));
    if (!player.learn_levels()) return {};
    StartKind clicks("click after silence (the sink let suspend)");
    StartKind restarts("restart with Space after a stop long enough for the sink to suspend");
    PlayerWindow& window = player.window();
    for (int run = 0; run < runs; ++run) {
        player.measure(clicks, 0, std::nullopt, [&] { return window.click(kCarrierKhz[0], 5 + 13 * run % 160); });
        player.play(1500ms);
        player.stop_and_let_the_sink_suspend();
        if (!with_restarts) continue;
        player.measure(restarts, 0, std::nullopt, [&] {
            window.space();
            return true;
        });
        player.play(1500ms);
        player.stop_and_let_the_sink_suspend();
    }
    clicks.sink_latency_ms = restarts.sink_latency_ms = player.sink_latency_ms();
    failures = player.radio().sound_failures();
    return {clicks, restarts};
}

// The program's clicks after silence with another choice for its stream.
Row program_choice(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file,
                   const PrivateSoundServer& server, int frames, double latency, int runs) {
    char name[96];
    std::snprintf(name, sizeof name, "program, %d frames, suggested latency %.2f s", frames, latency);
    // Not the program's own starts: they stay out of the GUI thread's figures.
    Figures scratch;
    auto library = std::make_shared<SoundLibrary>(std::make_unique<ChosenStream>(frames, latency));
    int failures = 0;
    auto kinds = program_wake_starts(app, heartbeat, data_file, scratch, server, runs, false, library, failures);
    kinds.resize(1, StartKind("click after silence"));
    Row row = row_of(kinds.front(), name, frames);
    if (row.starts == 0) row.problem = "the tones are not heard at the monitor";
    row.failures = failures;
    return row;
}

// ---- printing ------------------------------------------------------------------------------

std::string median_worst(const std::vector<double>& v) {
    if (v.empty()) return "     none        ";
    char text[40];
    std::snprintf(text, sizeof text, "%7.1f %7.1f", median(v), worst(v));
    return text;
}

void print_header() {
    std::printf("    %-52s %9s  %-15s  %-15s  %6s  %7s\n", "", "from a", "heard (ms)", "longest pause", "taken",
                "sink");
    std::printf("    %-52s %9s  %-15s  %-15s  %6s  %7s\n", "", "suspended", " median   worst", "(ms) med   worst",
                "before", "latency");
}

void print_row(const Row& row) {
    char latency[16] = "   ?";
    if (row.sink_latency_ms) std::snprintf(latency, sizeof latency, "%5.1f ms", *row.sink_latency_ms);
    char taken[16] = "  ?";
    if (!row.taken_ms.empty()) std::snprintf(taken, sizeof taken, "%3.0f ms", median(row.taken_ms));
    std::printf("    %-52s %4d of %2d  %s  %s  %6s  %7s\n", row.name.c_str(), row.suspended, row.starts,
                median_worst(row.heard).c_str(), median_worst(row.pauses).c_str(), taken, latency);
}

std::string all_of(const std::vector<double>& v) {
    std::string text;
    for (const double t : v) text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(std::lround(t)));
    return "[" + text + "]";
}

void print_details(const Row& row) {
    std::printf("    %s:\n      heard %s\n      longest pause %s\n", row.name.c_str(), all_of(row.heard).c_str(),
                all_of(row.pauses).c_str());
    if (row.unheard > 0) std::printf("      %d not heard within %.1f s\n", row.unheard, ms(kHeardWithin) / 1000.0);
    if (row.before_monitor > 0)
        std::printf("      %d already playing when the monitor attached (their time an upper bound)\n",
                    row.before_monitor);
    if (row.failures >= 0) std::printf("      sound failures the program counted: %d\n", row.failures);
    if (!row.problem.empty()) std::printf("      %s\n", row.problem.c_str());
}

void print_marker_row(const Row& row) {
    std::printf("    %-52s ", row.name.c_str());
    if (row.marker_heard.empty())
        std::printf("its first sound never heard in %d starts", row.starts);
    else
        std::printf("its first sound heard at median %.1f ms (%zu of %d starts), its 400 Hz at %.1f ms",
                    median(row.marker_heard), row.marker_heard.size(), row.starts, median(row.heard));
    std::printf("\n      first sound %s, 400 Hz %s%s%s\n", all_of(row.marker_heard).c_str(), all_of(row.heard).c_str(),
                row.problem.empty() ? "" : "; ", row.problem.c_str());
}

bool aplay_runs() { return command_output({"aplay", "--version"}).has_value(); }

// aplay with a buffer of 50 ms in periods of 10 ms (the program's are of 10 ms
// too; what it holds ahead is sound_device_latency()).
const Client kAplay{ClientKind::aplay, "aplay --buffer-time=50000 --period-time=10000",
                    {"aplay", "-q", "--buffer-time=50000", "--period-time=10000", "-"},
                    {}};

// The plain clients, aplay when it runs.
std::vector<Client> plain_clients(bool with_aplay) {
    std::vector<Client> clients = {{ClientKind::plain, "plain client (PortAudio, ALSA's default device)", {}, {}}};
    if (with_aplay) clients.push_back(kAplay);
    clients.push_back({ClientKind::pacat, "pacat --latency-msec=50 (PulseAudio's own API)",
                       {"pacat", "--raw", "--format=s16le", "--rate=" + std::to_string(program_sample_rate),
                        "--channels=2", "--latency-msec=50"},
                       {}});
    return clients;
}

void print_rows(const std::vector<Row>& rows) {
    print_header();
    for (const Row& row : rows) print_row(row);
    std::printf("  in full (ms):\n");
    for (const Row& row : rows) print_details(row);
}

void print_how(const PrivateSoundServer& server) {
    std::printf("  the server: %s\n", server.description().c_str());
    std::printf(
        "  every start from a sink suspended after 1 s idle, on a server of its own as the desktop part's;\n"
        "  heard at the sink's monitor (parec at %d ms, attached once the stream plays: the program's\n"
        "  and the plain client's first buffer, aplay's and pacat's stream made, as pactl subscribe tells it) when\n"
        "  the 400 Hz tone first reaches a tenth of its settled level. Times from the program's click or Space,\n"
        "  the plain client's stream open (PortAudio as the program has it: %d frames, %.2f s, real-time\n"
        "  scheduling asked for), aplay's and pacat's process start (a few ms more), with a tone of %d s\n"
        "  generated on their standard input through a pipe of one page. Longest pause: between the stream's\n"
        "  buffers (the program, the plain client), between aplay's or pacat's reads of their input (within the\n"
        "  pipe's 21 ms; counted from the process start); taken before it (median): the sound the stream had\n"
        "  taken by then (for aplay and pacat, what they had read less the pipe's page: pacat reads ahead)\n",
        kMonitorLatencyMs, program_device_buffer_frames(program_sample_rate), program_output_latency,
        static_cast<int>(std::chrono::seconds(kClientSound).count()));
}

}  // namespace

ClientStarts aplay_starts(const PrivateSoundServer& server, int runs, const std::string& sink_state,
                          const std::filesystem::path& log, const std::optional<NamedAlsaDevice>& named) {
    ClientStarts starts;
    NewStreams streams;
    if (!aplay_runs()) {
        starts.problem = "aplay does not run (alsa-utils is not installed)";
        return starts;
    }
    if (const std::string why = streams.start(); !why.empty()) {
        starts.problem = why;
        return starts;
    }
    Client aplay = kAplay;
    if (named) {
        aplay.arguments.insert(aplay.arguments.begin() + 1, {"-D", named->name});
        aplay.environment = environment_without({"ALSA_CONFIG_PATH="});
        aplay.environment.push_back("ALSA_CONFIG_PATH=" + named->alsa_config.string());
    }
    const Row row = client_series(server, streams, aplay, runs, 0, log, sink_state);
    starts.heard = row.heard;
    starts.starts = row.starts;
    starts.in_state = row.suspended;
    starts.unheard = row.unheard;
    starts.before_monitor = row.before_monitor;
    starts.problem = row.problem;
    return starts;
}

void wake_comparison(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file, Figures& figures,
                     int runs, std::vector<StartKind> program, SoundServerKind kind) {
    test::TempDir folder;
    PrivateSoundServer server(folder.path(), desktop_server(false, kind));
    NewStreams streams;
    std::string why = server.start();
    if (why.empty()) why = streams.start();
    if (!why.empty()) {
        std::printf("  skipped: %s\n", why.c_str());
        return;
    }
    print_how(server);
    std::printf("  load average at the start: %s\n", load_average().c_str());
    const bool measured_here = program.size() < 2;
    int failures = -1;
    if (measured_here)
        program = program_wake_starts(app, heartbeat, data_file, figures, server, runs, true, nullptr, failures);
    const int frames = program_device_buffer_frames(program_sample_rate);
    std::vector<Row> rows;
    if (program.size() == 2) {
        rows.push_back(row_of(program[0], "program, click after silence", frames));
        rows.push_back(row_of(program[1], "program, restart with Space after the sink suspended", frames));
        rows[0].failures = failures;
    }
    const std::filesystem::path log = folder.path() / "client.log";
    const bool with_aplay = aplay_runs();
    const std::vector<Client> clients = plain_clients(with_aplay);
    for (const Client& client : clients) rows.push_back(client_series(server, streams, client, runs, 0, log));
    std::printf("  starts from a suspended sink%s:\n",
                measured_here ? "" : " (the program's series are the desktop part's above)");
    if (!with_aplay) std::printf("    aplay: skipped: it does not run (alsa-utils is not installed)\n");
    print_rows(rows);
    std::printf("  load average: %s\n", load_average().c_str());

    // Is a stream's first sound heard after the wake, or rendered at once while
    // nothing could hear it?
    const int marker_runs = std::max(2, (runs + 2) / 3);
    std::printf("  is a stream's first sound heard after the wake? The first %d ms of each client's tone at %.0f Hz,\n"
                "  then 400 Hz, %d starts each, heard as above (ms from the start):\n",
                kMarkerMs, kMarkerHz, marker_runs);
    for (const Client& client : clients)
        print_marker_row(client_series(server, streams, client, marker_runs, kMarkerMs, log));

    const int choice_runs = std::max(2, (runs + 1) / 2);
    std::printf("  the program with other choices for its PortAudio stream, %d clicks after silence each (load "
                "average %s):\n",
                choice_runs, load_average().c_str());
    std::vector<Row> choices;
    for (const double latency : {0.02, 0.2, 0.5})
        choices.push_back(program_choice(app, heartbeat, data_file, server, frames, latency, choice_runs));
    choices.push_back(program_choice(app, heartbeat, data_file, server, 2400, program_output_latency, choice_runs));
    print_rows(choices);
    std::printf("  load average at the end: %s\n", load_average().c_str());
}

}  // namespace brellix::playback_bench
