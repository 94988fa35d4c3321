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

    RadioOutputStage(InputQueue queue_out, InfoQueue queue_info, std::shared_ptr<AudioBackend> backend);
    ~RadioOutputStage();
    RadioOutputStage(const RadioOutputStage&) = delete;
    RadioOutputStage& operator=(const RadioOutputStage&) = delete;

    void run(const OutputQueue& queue_in, std::stop_token stop = {});
    // One message; false when it ends the stage.
    bool handle(OutputMessage message);
    // Sends "sound_done" and "radio_info" for the blocks the callback played, and
    // the debug lines the callback could not write itself.
    void forward_played();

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
    };

    void process_config(const ConfigMessage& message);
    void process_request_data(AudioDataMessage& message);
    void process_request_recording_start(const RecordingStartMessage& message);
    void process_request_recording_stop(const RecordingStopMessage& message);
    void open_recording(const std::string& filepath);
    void process_request_sound_device(const SoundDeviceMessage& message);
    void dump(std::string_view stage, std::span<const double> data);
    void sound_device_start();
    void sound_device_stop();
    void shut_down();
    // How long the filters ring after a mirror point in the audio: 5 ms.
    std::size_t mirror_guard() const { return sample_rate_af_ > 0 ? static_cast<std::size_t>(sample_rate_af_) / 200 : 0; }

    InputQueue queue_out_;
    InfoQueue queue_info_;
    std::shared_ptr<AudioBackend> backend_;

    int request_id_ = 0;  // written by the main thread; the callback keeps its own
    int sample_rate_af_ = 0;
    int samples_per_block_af_ = 0;
    std::string sound_device_name_;
    std::string sound_device_api_;
    bool stream_open_ = false;
    bool binaural_mode_ = false;
    double volume_ = 0.0;
    double balance_l_ = 1.0;
    double balance_r_ = 1.0;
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
};

namespace radioOutputStage {
// Worker entry: raises the thread's priority and runs the stage on `backend`.
void start(OutputQueue queue_in, InputQueue queue_out, InfoQueue queue_info, std::shared_ptr<AudioBackend> backend,
           std::stop_token stop = {});
}  // namespace radioOutputStage

}  // namespace brellix
