#pragma once
// The sound server side of the playback benchmark: the processes it starts (a
// private PulseAudio or PipeWire, recorders of a sink's monitor, busy processes,
// copies of itself), and what is heard in a monitor's recording.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/worker.h"
#include "radio/audio_backend.h"

namespace brellix::playback_bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The program's stream as the sound device opens it, at the rate AM plays at
// (quarvelRadio): the plain client plays with the same.
inline constexpr int program_sample_rate = 24000;
inline int program_device_buffer_frames(int sample_rate) { return sound_device_buffer_frames(sample_rate); }
inline const double program_output_latency = sound_device_latency();

// A process the benchmark started, in a process group of its own, so that what
// it starts in turn ends with it.
class ChildProcess {
public:
    struct Setup {
        std::vector<std::string> environment;  // name=value; empty: this process's own
        std::string output_file;               // standard output and error; empty: none
        bool output_pipe = false;              // standard output into output_fd()
        bool input_pipe = false;               // standard input from write_line()
        int input_fd = -1;                     // standard input from this descriptor (the caller's)
        Setup& with_environment(std::vector<std::string> e) {
            environment = std::move(e);
            return *this;
        }
        Setup& with_output_file(std::string path) {
            output_file = std::move(path);
            return *this;
        }
        Setup& with_output_pipe() {
            output_pipe = true;
            return *this;
        }
        Setup& with_input_pipe() {
            input_pipe = true;
            return *this;
        }
        Setup& with_input_from(int fd) {
            input_fd = fd;
            return *this;
        }
    };
    ChildProcess() = default;
    ~ChildProcess() { end(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `arguments` (the program looked up on PATH); an empty text when it
    // runs, otherwise why it does not.
    std::string start(const std::vector<std::string>& arguments, const Setup& setup);
    // A termination request to its group, without waiting.
    void request_end();
    // A termination request to its group; killed when it has not ended after
    // `patience`. Its pipes are closed then.
    void end(Clock::duration patience = 3s);
    // True once it has ended (reaped here).
    bool ended();
    bool started() const { return pid_ > 0; }
    int output_fd() const { return output_fd_; }
    // A line of its standard output, waiting at most `wait`; none when it does not come.
    std::optional<std::string> read_line(Clock::duration wait);
    void write_line(const std::string& line);

private:
    pid_t pid_ = -1;
    int output_fd_ = -1;
    int input_fd_ = -1;
    std::string pending_;  // read but not yet a whole line
};

// What a command writes on its standard output; none when it does not run or
// takes more than `wait`.
std::optional<std::string> command_output(const std::vector<std::string>& arguments, Clock::duration wait = 5s);

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg has it.
std::string load_average();

// `count` processes that keep a processor busy each (shell loops), until end().
class BusyProcesses {
public:
    // An empty text when they run, otherwise why they do not.
    std::string start(int count);
    void end() { processes_.end(); }

private:
    ChildProcess processes_;
};

// Whether `path` is a Unix socket that accepts a connection.
bool unix_socket_accepts(const std::string& path);
// The last `bytes` of a file (all of a shorter one).
std::string file_tail(const std::filesystem::path& path, std::size_t bytes);
// This process's environment less the entries that begin with any of `prefixes`.
std::vector<std::string> environment_without(const std::vector<std::string>& prefixes);

enum class SoundServerKind { pulseaudio, pipewire };
const char* server_name(SoundServerKind kind);

class PipeWireProcesses;

// A sound server of the benchmark's own, as a desktop runs it: PulseAudio, or
// PipeWire with WirePlumber and pipewire-pulse; its sinks are null sinks,
// reached through sockets in a private folder. Both speak PulseAudio's protocol
// (pactl, parec and pacat work on both). ALSA's default device is pointed at it
// for this process only (ALSA_CONFIG_PATH, read anew at each stream open when
// it names another file); its default sink is the first one.
class PrivateSoundServer {
public:
    struct Setup {
        SoundServerKind kind = SoundServerKind::pulseaudio;
        std::vector<std::string> sinks = {"brellix_bench"};
        std::string sink_options;        // for every PulseAudio null sink: "rate=48000 channels=2"
        bool suspend_when_idle = false;  // after a second idle (module-suspend-on-idle; WirePlumber)
    };
    PrivateSoundServer(const std::filesystem::path& folder, Setup setup);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // An empty text when the server runs; otherwise why it does not.
    std::string start();
    void stop();

    SoundServerKind kind() const { return setup_.kind; }
    // The server as it says it is, its sinks, how they suspend and ALSA's way to
    // them, for the figures' headings.
    std::string description() const;
    // An ALSA configuration whose default device plays to `sink` (for a child's
    // ALSA_CONFIG_PATH).
    std::filesystem::path alsa_config_for(const std::string& sink) const;
    // An ALSA configuration with the default device as the server's own and
    // beside it a device named `pcm` that plays to `sink`, as a user defines one
    // to store it as the program's sound device: `type pipewire` with its
    // playback_node and two channels. None through ALSA's pulse plugin: its PCM
    // takes any number of channels, and a device of other than two is none the
    // program takes (behind a multi plugin of two, PortAudio's stream never runs).
    std::optional<std::filesystem::path> alsa_config_with_named(const std::string& pcm, const std::string& sink) const;
    // The sink's state as the server tells it: "SUSPENDED", "IDLE", "RUNNING";
    // empty when it does not answer.
    std::string sink_state(const std::string& sink) const;
    // Waits at most `limit` for the sink to be in `state`; false when it is not.
    bool wait_for_state(const std::string& sink, const std::string& state, Clock::duration limit) const;
    // The latency the sink is configured for (the least its clients ask for), in
    // milliseconds; none when the server does not tell it.
    std::optional<double> configured_latency_ms(const std::string& sink) const;

private:
    std::string start_pulseaudio();
    std::string start_pipewire();
    // Waits until every sink is there and the first one is the default.
    std::string wait_for_sinks() const;
    std::string last_lines() const;
    void write_alsa_config(const std::filesystem::path& path, const std::string& sink) const;

    std::filesystem::path folder_;
    Setup setup_;
    std::string socket_;       // PulseAudio's protocol
    std::string alsa_plugin_;  // ALSA's plugin to the server: "pulse" or "pipewire"
    std::string identity_;     // as the server names itself
    ChildProcess server_;
    std::unique_ptr<PipeWireProcesses> pipewire_;
    std::optional<std::string> pipewire_runtime_before_;  // this process's PIPEWIRE_RUNTIME_DIR
};

// What a sink puts out, recorded from its monitor by parec (mono, float, 24 kHz),
// with the time of every sample: the reads come late, never early, so the
// earliest read time less the samples before it is when the first sample went
// out (within one block of the sink, which renders that far ahead).
class MonitorRecording {
public:
    static constexpr int rate = 24000;
    ~MonitorRecording() { stop(); }

    // Attaches to the monitor of `sink`, asking for `latency_ms` (the sink's
    // latency follows the least its clients ask for). An empty text when it
    // records; otherwise why it does not. With `wait_for_samples` it returns once
    // samples come (at most 5 s); without, at once (a suspended sink sends none
    // until it wakes).
    std::string start(const std::string& sink, int latency_ms, bool wait_for_samples = true);
    void stop();
    std::size_t recorded() const;
    // When the recorder was started.
    Clock::time_point attached_at() const { return attached_at_; }
    // Waits until the monitor has put out everything up to `until`.
    void wait_until_recorded(Clock::time_point until) const;

    // Samples from `from` (or from the first one recorded, if later) for at most
    // `duration`, with the time of the first.
    struct Stretch {
        std::vector<float> samples;
        Clock::time_point first{};
        Clock::time_point time_of(std::size_t index) const {
            return first + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(static_cast<double>(index) / rate));
        }
    };
    Stretch stretch(Clock::time_point from, Clock::duration duration) const;
    std::vector<float> samples(Clock::time_point from, Clock::duration duration) const {
        return stretch(from, duration).samples;
    }

private:
    void read_all();

    ChildProcess recorder_;
    Clock::time_point attached_at_{};
    std::optional<Worker> reader_;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    Clock::time_point origin_{};
    bool origin_set_ = false;
};

// A tone's amplitude in a run of monitor samples (Goertzel).
double tone_amplitude(std::span<const float> x, double hz);

// When the start at `started` was heard: the first 10 ms after it in which the
// new tone is at a tenth of its settled level (0.6 to 0.9 s after the start) and,
// when another tone played before, that tone is down to a tenth of its level and
// below the new one. Milliseconds from the start to the end of that window.
std::optional<double> heard_after(const MonitorRecording& monitor, Clock::time_point started, double new_hz,
                                  std::optional<double> old_hz);

// A tone of known levels: the new one heard at `level` as it plays steadily, the
// one that played before (if any) at `old_level`.
struct ToneChange {
    double new_hz = 0.0;
    double level = 0.0;
    std::optional<double> old_hz;
    double old_level = 0.0;
};
// The same as heard_after for tones of known levels, in a recording that may
// begin after the start: the end of the first 10 ms window in `recorded` that
// has the new tone at a tenth of its level (and the old one down to a tenth of
// its own and below the new one), as a time.
std::optional<Clock::time_point> heard_in(const MonitorRecording::Stretch& recorded, const ToneChange& change);

// Gaps heard while a tone played: runs of 2 ms or more of exact silence.
int heard_gaps(const MonitorRecording& monitor, Clock::time_point from, Clock::time_point to);
// When the sound in `from`..`to` begins to play steadily: the end of the last run
// of 2 ms of exact silence before the first half second without one.
std::optional<Clock::time_point> steady_from(const MonitorRecording& monitor, Clock::time_point from,
                                             Clock::time_point to);

}  // namespace brellix::playback_bench
