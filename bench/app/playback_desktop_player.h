#pragma once
// The program on the playback benchmark's desktop sound server (a private
// PulseAudio or PipeWire whose sinks suspend when idle): the monitor of a sink attached only
// while a stream plays on it, what a start's sound is heard as there, and the
// window on the program's receiver with the starts it times.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "playback_bench_sound.h"
#include "playback_bench_window.h"

namespace brellix {
class SoundLibrary;
}

namespace brellix::playback_bench {

inline constexpr const char* kProgramSink = "brellix_bench";
inline constexpr const char* kPlainSink = "brellix_plain";
// The monitor asks for more latency than the program's stream: the sink's
// latency, the least its clients ask for, stays what the program's stream sets.
inline constexpr int kMonitorLatencyMs = 200;
// The two carriers of the starts and switches, and their tones.
inline constexpr double kCarrierKhz[2] = {930.0, 1000.0};
inline constexpr double kToneHz[2] = {400.0, 1300.0};

// The server as a desktop has it: null sinks at 48 kHz that suspend when idle;
// the program's sink first (the default), the plain client's beside it if asked.
PrivateSoundServer::Setup desktop_server(bool with_plain_sink, SoundServerKind kind = SoundServerKind::pulseaudio);

std::string self_path();
// Times passed between processes: the steady clock is the system's monotonic one.
std::string ticks_text(Clock::time_point t);
Clock::time_point from_ticks(const std::string& text);
// A line on standard output, at once (for the process that reads it).
void say(const std::string& line);

// The program's device on `library` (none: the program's own), watched; `device`
// is told where it is.
std::unique_ptr<AudioBackend> watched_portaudio(FirstSound& first, WatchedDevice*& device,
                                                std::shared_ptr<SoundLibrary> library = nullptr);

// The monitor of a sink, attached only while a stream plays on it (from when
// `stream_plays` first says so to when it no longer does). So the probe never
// keeps the sink awake.
class StreamMonitor {
public:
    StreamMonitor(std::string sink, std::function<bool()> stream_plays);
    ~StreamMonitor();
    // The recording while attached; none otherwise.
    std::shared_ptr<MonitorRecording> recording() const;
    std::string problem() const;

private:
    void watch(std::stop_token stop);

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
                                  const ToneChange& change, Clock::duration limit);

// Waits, calling `pass` between looks, until the start's sound is heard; none when
// it is not within `limit`.
std::optional<Heard> await_heard(const StreamMonitor& monitor, Clock::time_point started, const ToneChange& change,
                                 Clock::duration limit, const std::function<void()>& pass);

// The starts of one kind.
struct StartKind {
    explicit StartKind(const char* what) : name(what) {}
    const char* name;
    std::vector<double> written, heard, pauses, buffers_before_pause;
    int count = 0, suspended = 0, unheard = 0, before_monitor = 0;
    std::optional<double> sink_latency_ms;  // the sink's while the program played, when known
};

void print_kind(const StartKind& kind);

// The window on the program's receiver, on the desktop server, with the monitor
// that attaches while the program's stream plays. Its device is on `library`
// (none: the program's own audio library).
class DesktopPlayer {
public:
    DesktopPlayer(TimedApplication& app, Heartbeat& heartbeat, Figures& figures, const PrivateSoundServer& server,
                  const std::string& data_file, std::shared_ptr<SoundLibrary> library = nullptr);

    // Each tone's level as it plays steadily; false when they are not heard.
    bool learn_levels();
    // A start timed to its first buffer and to its sound at the monitor; the
    // sound is taken to play steadily from a tenth of a second after it was heard.
    void measure(StartKind& kind, int carrier, std::optional<int> old_carrier, const std::function<bool()>& act);
    // Lets it play, then counts the gaps heard while it played steadily.
    void play(Clock::duration d);
    // A stop with Space, then the wait until the sink has suspended (at most 8 s).
    void stop_and_let_the_sink_suspend();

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

}  // namespace brellix::playback_bench
