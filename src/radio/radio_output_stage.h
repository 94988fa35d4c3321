#pragma once
// The receiver's output stage: audio blocks in, frames to the sound device out.
// Per block: output band-pass, spike blanker, level control, fades and clipping,
// clip recorder, volume and balance, then the device ring that the audio callback
// empties. Every block is answered with "sound_done" exactly once: when dropped
// on arrival, when played, or when a stream stop drains it unplayed.
//
// The audio callback shares only lock-free state with the stage: the device ring
// of finished blocks, a ring of blocks it played, and a few atomics. The stage's
// loop forwards the played blocks' "sound_done" and "radio_info" messages, polling
// that ring every few milliseconds while it waits for its next message.
//
// The stream opens when a playback's first blocks wait in the device ring, so that
// the device's first buffers (which a stream fills at once when it starts) carry
// them rather than silence; it stays open through a stop, so that the stop's fade
// plays out, and closes once nothing has played for `idle_close`. A new playback
// (PlaybackCut) does not wait behind the old one's queued blocks: the sound
// playing fades out over `cut_fade` and the rest of it goes unplayed; when none
// of it waits for the device any more, the first of its late blocks is kept for
// that fade.
//
// The device may ask for buffers of any size: the callback plays the ring's
// blocks frame by frame across buffers, and a block counts as played (and is
// answered) when its first frames go to the device.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "radio/audio_backend.h"
#include "radio/audio_ring.h"
#include "radio/output_chain.h"
#include "radio/radio_messages.h"
#include "radio/recorder.h"
#include "radio/spike_blanker.h"

namespace brellix {

class RadioOutputStage {
public:
    // How often the loop forwards the callback's played blocks while idle.
    static constexpr std::chrono::milliseconds played_poll{5};
    // Blocks that wait in the ring before the stream opens (a stream fills its
    // first buffers at once): the input stage's blocks in flight.
    static constexpr std::size_t prime_blocks = 3;
    // The longest a playback's first block waits for the others before the stream opens.
    static constexpr std::chrono::milliseconds prime_wait{20};
    // How long the stream stays open with nothing to play (the device's latency
    // and then some: a stop's fade-out must have played).
    static constexpr std::chrono::milliseconds default_idle_close{1500};
    // How long the old playback's sound takes to fade out at a cut.
    static constexpr std::chrono::milliseconds cut_fade{20};

    RadioOutputStage(InputQueue queue_out, InfoQueue queue_info, std::shared_ptr<AudioBackend> backend,
                     std::chrono::milliseconds idle_close = default_idle_close);
    ~RadioOutputStage();
    RadioOutputStage(const RadioOutputStage&) = delete;
    RadioOutputStage& operator=(const RadioOutputStage&) = delete;

    void run(const OutputQueue& queue_in, std::stop_token stop = {});
    // One message; false when it ends the stage.
    bool handle(OutputMessage message);
    // Sends "sound_done" and "radio_info" for the blocks the callback played, and
    // the debug lines the callback could not write itself.
    void forward_played();
    // Between messages: forward_played, then closes a stream that failed, opens a
    // stream whose first blocks waited long enough and closes one that has been
    // idle for `idle_close`.
    void tend_stream(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

    // The stream callback (public for the backends' adapters and tests).
    void sound_callback(std::span<float> interleaved, AudioStatusFlags status);

    const LevelControl& level() const { return level_; }
    std::size_t queued_blocks() const { return device_ring_.size(); }
    bool stream_open() const { return stream_open_; }

private:
    struct DeviceEntry {
        int request_id = 0;
        UtcTime date{};
        std::vector<float> frames;  // interleaved, capacity reserved at stream start
    };
    struct PlayedEntry {
        int request_id = 0;
        UtcTime date{};
        bool played = true;  // false: skipped at a cut, answered unplayed
    };
    static constexpr int no_cut = -1;

    void process_config(const ConfigMessage& message);
    void process_request_data(AudioDataMessage& message);
    void write_clip(std::span<const double> left, std::optional<std::span<const double>> right);
    // After a recorder call: the clip it closed is complete, or the clip it ended
    // could not be written (a box tells the file, the cause and what is left).
    void report_clip(bool closed);
    void queue_for_device(const AudioDataMessage& m, std::span<const double> left);
    void process_request_recording_start(const RecordingStartMessage& message);
    void process_request_recording_stop(const RecordingStopMessage& message);
    void open_recording(const std::string& filepath);
    void process_request_sound_device(const SoundDeviceMessage& message);
    void process_cut(const PlaybackCut& message);
    // Whether a block of the playback that a cut ended is still played: the first
    // one to arrive while the callback has none of that playback's sound to fade.
    bool keep_for_cut_fade();
    // The callback's part: plays `out.size() / 2` frames from the ring, fading the
    // old sound out at a cut; the frames written.
    std::size_t play_from_ring(std::span<float> out);
    // Opens the stream once the blocks waiting in the ring can fill its first buffers.
    void open_when_primed(std::chrono::steady_clock::time_point now);
    void note_played(const DeviceEntry& entry, bool played);
    void dump(std::string_view stage, std::span<const double> data);
    void sound_device_start();
    void sound_device_stop();
    void shut_down();
    // How long the output band-pass rings after a mirror point in the audio: 20 ms.
    std::size_t mirror_guard() const { return sample_rate_af_ > 0 ? static_cast<std::size_t>(sample_rate_af_) / 50 : 0; }

    InputQueue queue_out_;
    InfoQueue queue_info_;
    std::shared_ptr<AudioBackend> backend_;

    int request_id_ = 0;  // written by the main thread; the callback keeps its own
    int sample_rate_af_ = 0;
    int samples_per_block_af_ = 0;
    std::string sound_device_name_;
    std::string sound_device_api_;
    bool stream_open_ = false;
    std::chrono::milliseconds idle_close_;
    std::optional<std::chrono::steady_clock::time_point> first_queued_;  // a block waits for the stream
    std::optional<std::chrono::steady_clock::time_point> idle_since_;    // open, nothing queued, sound off
    std::optional<int> cut_id_;  // blocks of other playbacks are dropped on arrival until this one's come
    bool binaural_mode_ = false;
    VolumeBalance volume_;
    std::int64_t spike_count_ = 0;

    AudioBandpass bandpass_left_;
    AudioBandpass bandpass_right_;
    LevelControl level_;
    SpikeBlanker blanker_;
    Recorder recorder_;
    // A clip asked for before the audio rate was known.
    std::optional<std::string> pending_recording_;
    std::filesystem::path wav_dump_path_ = ".";
    std::int64_t wav_dump_filecount_ = 0;
    std::int64_t wav_dump_fileidx_ = 0;

    SpscRing<DeviceEntry, 16> device_ring_;
    SpscRing<PlayedEntry, 64> played_ring_;
    std::atomic<bool> sound_blackout_{true};
    std::atomic<bool> gap_started_{false};
    std::atomic<AudioStatusFlags> status_flags_{0};
    std::atomic<int> cut_to_{no_cut};  // the callback skips other playbacks' blocks until this one's
    std::atomic<bool> cut_faded_{false};  // the callback has faded the old sound out for the pending cut
    bool late_kept_ = false;  // a late block of the cut playback was kept for the fade
    std::size_t cut_fade_frames_ = 1;
    // The callback's own (read by the main thread only while no stream runs):
    std::size_t head_played_ = 0;  // frames of the oldest block in the ring already played
    bool cut_fading_ = false;
    std::size_t cut_faded_frames_ = 0;
};

namespace radioOutputStage {
// Worker entry: raises the thread's priority and runs the stage on `backend`.
void start(OutputQueue queue_in, InputQueue queue_out, InfoQueue queue_info, std::shared_ptr<AudioBackend> backend,
           std::stop_token stop = {});
}  // namespace radioOutputStage

}  // namespace brellix
