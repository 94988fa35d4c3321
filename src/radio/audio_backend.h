#pragma once
// Where the output stage's frames go: the sound device through PortAudio, a
// device-less null output that runs the callback at real-time pace, or a capture
// output that a test pumps by hand. Every backend plays interleaved stereo float
// frames, one callback per buffer of `frames_per_buffer` frames.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace brellix {

// PortAudio's output status bits as the callback sees them (underflow, overflow,
// priming).
using AudioStatusFlags = unsigned long;

struct AudioStreamParameters {
    int sample_rate = 0;
    int frames_per_buffer = 0;
    std::string device_name;  // empty: the default output device
    std::string api_name;
};

// Fills `interleaved` (frames × 2 floats); runs on the backend's own thread and
// must not wait, lock or allocate.
using AudioCallback = std::function<void(std::span<float> interleaved, AudioStatusFlags status)>;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Opens and starts a stream; a failure throws (std::runtime_error).
    virtual void start(const AudioStreamParameters& parameters, AudioCallback callback) = 0;
    // Stops and releases the stream; after it returns the callback runs no more.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Shuts the audio library down as a whole (program end).
    virtual void terminate() { stop(); }
};

// Text of the status bits, for the debug output.
std::string audio_status_text(AudioStatusFlags status);

// The real sound device. The library is initialised at the first start.
std::unique_ptr<AudioBackend> make_portaudio_backend();

// No device: a worker thread calls the callback once per buffer duration.
std::unique_ptr<AudioBackend> make_null_backend();

// A test's backend: nothing runs until pump() calls the callback on the caller's
// thread; the frames played are collected. Like a real stream's stop, stop()
// waits for a pump under way, so the stage may drain its ring afterwards.
class CaptureAudioBackend : public AudioBackend {
public:
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override;
    void stop() override;
    bool running() const override { return running_.load(); }

    // Runs the callback `buffers` times if a stream runs; returns the buffers run.
    int pump(int buffers);

    const AudioStreamParameters& parameters() const { return parameters_; }
    // Every frame played so far, interleaved left/right.
    std::vector<float> frames() const;
    int starts() const { return starts_; }
    int stops() const { return stops_; }

private:
    mutable std::mutex mutex_;
    AudioStreamParameters parameters_;
    AudioCallback callback_;
    std::atomic<bool> running_{false};
    std::vector<float> frames_;
    std::vector<float> buffer_;
    std::atomic<int> starts_{0};
    std::atomic<int> stops_{0};
};

}  // namespace brellix
