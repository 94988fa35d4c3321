/*
 * Sets up the desktop sound server, watches the program's stream on it, and times each start
 * twice: at the first buffer written and at the sink's monitor. StreamMonitor's worker thread
 * polls the device and publishes a recording while the stream plays; the GUI thread fetches it
 * through await_heard and judges it in heard_so_far. DesktopPlayer needs learn_levels before
 * measure, since the learned levels go into each ToneChange. A heard start leaves playing_from_
 * behind, which the next play uses to count gaps and then clears.
 */
#include "playback_desktop_player.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "radio/sound_library.h"

namespace brellix::playback_bench {

PrivateSoundServer::Setup desktop_server(bool with_plain_sink, SoundServerKind kind) {
    PrivateSoundServer::Setup setup;
    setup.kind = kind;
    setup.sinks = {kProgramSink};
    if (with_plain_sink) setup.sinks.push_back(kPlainSink);
    // PulseAudio's null sink without rewinds. With them, a null sink that wakes
    // while no client asks for a latency renders its whole block, 2 s of silence,
    // at once, and then takes back no more than the new stream's latency (10 ms):
    // every start from a suspended sink would be heard about 1.9 s late, which on
    // a sound card's sink (it takes back all it rendered ahead) it is not. Without
    // rewinds the block is at most 50 ms, which such a start may wait for.
    setup.sink_options = "rate=48000 channels=2 norewinds=1";
    setup.suspend_when_idle = true;
    return setup;
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::string ticks_text(Clock::time_point t) { return std::to_string(t.time_since_epoch().count()); }

// Reads back what ticks_text wrote: a bare count in Clock's own unit, so both processes need the
// same Clock. Text that does not begin with a number makes std::stoll throw.
Clock::time_point from_ticks(const std::string& text) {
    return Clock::time_point(Clock::duration(std::stoll(text)));
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Standard output to a pipe is buffered in blocks; without the flush the reading process would
    // wait for the line.
    std::fflush(stdout);
}

std::unique_ptr<AudioBackend> watched_portaudio(FirstSound& first, WatchedDevice*& device,
                                                std::shared_ptr<SoundLibrary> library) {
    auto watched = std::make_unique<WatchedDevice>(
        library ? make_portaudio_backend(std::move(library)) : make_portaudio_backend(), first);
    // The returned backend owns the device, so this pointer is good only while that backend lives.
    // DesktopPlayer passes its device_ here while radio_ is being built: device_ must stay
    // declared before radio_, or its nullptr initializer would run later and wipe the pointer.
    device = watched.get();
    return watched;
}

// ---- the monitor while a stream plays ----------------------------------------------------

StreamMonitor::StreamMonitor(std::string sink, std::function<bool()> stream_plays)
    : sink_(std::move(sink)), stream_plays_(std::move(stream_plays)) {
    worker_.emplace("streamMonitor", [this](std::stop_token stop) { watch(stop); });
}

StreamMonitor::~StreamMonitor() {
    worker_->request_stop();
    worker_->join();
}

std::shared_ptr<MonitorRecording> StreamMonitor::recording() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::string StreamMonitor::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

void StreamMonitor::watch(std::stop_token stop) {
    std::shared_ptr<MonitorRecording> attached;
    while (!stop.stop_requested()) {
        const bool plays = stream_plays_();
        if (plays && !attached) {
            attached = std::make_shared<MonitorRecording>();
            // Started before the lock is taken, so recording() and problem() do not wait for it.
            // After a failed start `attached` stays set: the next try comes only once the stream
            // has stopped and begun again.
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

std::optional<Heard> heard_so_far(const MonitorRecording& recording, Clock::time_point started,
                                  const ToneChange& change, Clock::duration limit) {
    const MonitorRecording::Stretch s = recording.stretch(started, limit);
    const auto heard = heard_in(s, change);
    // A sound found at 120 ms counts only once the recording reaches 320 ms; until then the caller
    // looks again.
    if (!heard || s.time_of(s.samples.size()) < *heard + 200ms) return std::nullopt;
    // Example: attached 30 ms after the start, first sample at 40 ms, tone found at 45 ms. That
    // lies in the first 10 ms recorded, so the tone may be older than the recording and 45 ms is
    // an upper bound.
    const bool first_window = *heard <= s.time_of(MonitorRecording::rate / 100);
    const bool began_after_start = s.first > started + 5ms;
    // Samples from soon after the attach: the sink was playing then, maybe this sound.
    const bool prompt = s.first - recording.attached_at() < 100ms;
    return Heard{ms(*heard - started), first_window && began_after_start && prompt};
}

std::optional<Heard> await_heard(const StreamMonitor& monitor, Clock::time_point started, const ToneChange& change,
                                 Clock::duration limit, const std::function<void()>& pass) {
    for (;;) {
        // Fetched anew on each pass, because the monitor attaches only after the stream has begun.
        if (const auto recording = monitor.recording())
            if (const auto heard = heard_so_far(*recording, started, change, limit)) return heard;
        // The extra 300 ms leave room for the 200 ms that heard_so_far wants recorded after a
        // sound near the limit.
        if (Clock::now() > started + limit + 300ms) return std::nullopt;
        pass();
    }
}

void print_kind(const StartKind& kind) {
    std::printf("  %s: %d starts, the sink suspended before %d\n", kind.name, kind.count, kind.suspended);
    print_series("  written (PortAudio takes the first buffer):", kind.written, false);
    print_series("  heard (at the sink's monitor):", kind.heard);
    if (kind.before_monitor > 0)
        std::printf("    %d already playing when the monitor attached: their time is when it did (an upper bound)\n",
                    kind.before_monitor);
    // The 4 s are the limit measure() gives await_heard; change both together.
    if (kind.unheard > 0) std::printf("    %d not heard within 4 s\n", kind.unheard);
    print_series("  longest wait between the stream's buffers:", kind.pauses, false);
}

// ---- the program's window ------------------------------------------------------------------

DesktopPlayer::DesktopPlayer(TimedApplication& app, Heartbeat& heartbeat, Figures& figures,
                             const PrivateSoundServer& server, const std::string& data_file,
                             std::shared_ptr<SoundLibrary> library)
    : app_(app), heartbeat_(heartbeat), figures_(figures), server_(server),
      radio_(watched_portaudio(first_, device_, std::move(library)), make_null_backend()), window_(radio_, data_file),
      monitor_(kProgramSink, [this] { return device_->streaming(); }) {}

bool DesktopPlayer::learn_levels() {
    for (int carrier = 0; carrier < 2; ++carrier) {
        window_.click(kCarrierKhz[carrier], 5 + 3 * carrier);
        run_events_for(carrier == 0 ? 4s : 1500ms);
        const auto recording = monitor_.recording();
        if (!recording) return false;
        // The window runs from 500 to 200 ms ago; the last 200 ms, as long as the monitor's
        // requested latency, are left out.
        level_[carrier] = tone_amplitude(recording->samples(Clock::now() - 500ms, 300ms), kToneHz[carrier]);
        if (carrier == 0) sink_latency_ms_ = server_.configured_latency_ms(kProgramSink);
    }
    stop_and_let_the_sink_suspend();
    return level_[0] > 1e-3 && level_[1] > 1e-3;
}

void DesktopPlayer::measure(StartKind& kind, int carrier, std::optional<int> old_carrier,
                            const std::function<bool()>& act) {
    ++kind.count;
    // Asked before `act` runs, since the start itself wakes the sink.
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
    kind.buffers_before_pause.push_back(static_cast<double>(device_->buffers_before_longest_pause()));
    // Cleared first, so that after an unheard start play() counts neither gaps nor seconds.
    playing_from_.reset();
    if (!heard) {
        ++kind.unheard;
        return;
    }
    kind.heard.push_back(heard->ms);
    if (heard->before_monitor) ++kind.before_monitor;
    // Heard at 87.5 ms, the steady stretch begins 187.5 ms after the start.
    playing_from_ = started + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double, std::milli>(heard->ms + 100.0));
}

void DesktopPlayer::play(Clock::duration d) {
    run_events_for(d);
    const auto now = Clock::now();
    const auto recording = monitor_.recording();
    // A recording attached after the steady stretch began would not cover all of it, so such a
    // stretch is left out.
    if (playing_from_ && recording && recording->attached_at() <= *playing_from_ && now > *playing_from_) {
        gaps_ += heard_gaps(*recording, *playing_from_, now);
        playing_seconds_ += std::chrono::duration<double>(now - *playing_from_).count();
    }
    playing_from_.reset();
}

void DesktopPlayer::stop_and_let_the_sink_suspend() {
    // Space also restarts a stopped player, so call this only while it plays.
    window_.space();
    // The deadline includes the 1.5 s below, leaving about 6.5 s of looks 200 ms apart.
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

}  // namespace brellix::playback_bench
