#pragma once
// Where the output stage's frames go: the sound device through PortAudio, a
// device-less null output that runs the callback at real-time pace, or a capture
// output that a test pumps by hand. Every backend plays interleaved stereo float
// frames. The null and capture outputs ask for buffers of `frames_per_buffer`
// frames; the sound device asks for shorter ones, so the callback fills any size.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brellix {

// PortAudio's output status bits as the callback sees them (underflow, overflow,
// priming).
using AudioStatusFlags = unsigned long;

struct AudioStreamParameters {
    int sample_rate = 0;
    int frames_per_buffer = 0;  // the stage's block
    std::string device_name;  // empty: the default output device
    std::string api_name;
};

// Fills `interleaved` (frames × 2 floats); runs on the backend's own thread and
// must not wait, lock or allocate.
using AudioCallback = std::function<void(std::span<float> interleaved, AudioStatusFlags status)>;

// Why a stream stopped playing although nobody stopped it.
struct StreamFailure {
    enum class Kind {
        not_opened,  // it never played: the device could not be opened
        stopped,     // it played, then its device or sound server failed
    };
    Kind kind = Kind::not_opened;
    std::string why;
};

// Lets a callback through until closed. Its calls come from one thread; close()
// comes from another and returns once a call under way has ended, so that after
// it nothing the callback touches is touched any more.
class CallbackGate {
public:
    explicit CallbackGate(bool open = true) : open_(open) {}
    template <typename Call>
    bool pass(Call&& call) {
        busy_.store(true);
        const bool open = open_.load();
        if (open) call();
        busy_.store(false, std::memory_order_release);
        return open;
    }
    void open() { open_.store(true); }
    void close();
    bool is_open() const { return open_.load(); }

private:
    std::atomic<bool> open_;
    std::atomic<bool> busy_{false};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a stream. A device whose open takes time opens it in the background
    // (check_stream() tells how that went); one that opens at once may throw
    // (std::runtime_error) when it cannot.
    virtual void start(const AudioStreamParameters& parameters, AudioCallback callback) = 0;
    // Stops and releases the stream; after it returns the callback runs no more.
    // What the device still holds is dropped, not played out.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // The receiver's end: the stream goes for good. (The sound device's audio
    // library itself ends with its owner, at the program's end.)
    virtual void terminate() { stop(); }
    // The devices may have changed (the user chose one): the device list is read
    // anew for the next start instead of the one read at an earlier start.
    virtual void look_for_devices() {}
    // True while the stream plays somewhere else than the device asked for (a
    // fallback after a failed start): a new playback start tries the device again.
    virtual bool degraded() const { return false; }
    // Called by the stage between blocks while its stream is open, on the thread
    // that started it: why the stream does not play although nobody stopped it
    // (it did not open, or its device failed), or none while it plays, opens, or
    // something else plays in its place. A stream that failed is stopped by the
    // stage.
    virtual std::optional<StreamFailure> check_stream(std::chrono::steady_clock::time_point /*now*/) {
        return std::nullopt;
    }
    // True once the stream is open and its device asks for buffers.
    virtual bool takes_buffers() const { return running(); }
    // Which playback the frames the callback just filled belong to (called on the
    // callback's thread, right after it filled them; must not wait, lock or
    // allocate). A device ignores it; the benchmarks time a playback's first sound
    // with it.
    virtual void playing(int /*request_id*/) {}
};

// Text of the status bits, for the debug output.
std::string audio_status_text(AudioStatusFlags status);

// The calls the sound library's owner makes to the audio library: PortAudio's,
// or a test's fake of the devices. Used from the owner's thread only.
class SoundDeviceLayer {
public:
    struct Device {
        std::string name;
        std::string api;  // the host API's name
        int output_channels = 0;
        double high_output_latency = 0.0;  // seconds: the device's default for robust playback (not used)
    };
    virtual ~SoundDeviceLayer() = default;
    // Starts the library and reads the device list, which stays as read until
    // terminate() (PortAudio's Pa_Initialize); a failure throws std::runtime_error.
    virtual void initialize() = 0;
    virtual void terminate() = 0;
    virtual std::vector<Device> devices() = 0;  // indexed by device number
    virtual int default_output_device() = 0;    // -1: none
    // Opens and starts the one stream of the layer: interleaved stereo float
    // frames, `callback` called on the stream's own thread once per buffer of
    // `frames_per_buffer` frames until stop_stream() returns. Throws on failure.
    virtual void start_stream(int device, int sample_rate, int frames_per_buffer, double suggested_latency,
                              AudioCallback* callback) = 0;
    // Stops at once (what the device holds is dropped) and closes the stream.
    virtual void stop_stream() = 0;
    // False once the library has ended the open stream by itself (its device or
    // sound server failed).
    virtual bool stream_active() = 0;
};

// PortAudio itself.
std::unique_ptr<SoundDeviceLayer> make_portaudio_layer();

class SoundLibrary;

// The sound device's stream: buffers of 10 ms, so that a new playback's sound
// goes out soon after the old one's instead of behind a block of it; and what
// the device holds ahead, in seconds: enough for a busy machine's scheduling
// delays (the thread that writes the device asks for real-time priority), short
// enough for a new playback to be heard soon after the click. (Above 30 ms
// PortAudio's ALSA host makes its periods 20 ms where the buffers are 10 ms, and
// holds that much more.)
int sound_device_buffer_frames(int sample_rate);
double sound_device_latency();

// The real sound device, through the audio library's one owner (the program's,
// or a test's on a fake layer). A stream opens in the background; check_stream()
// reports one that does not open in time or at all, one the library ends (its
// device or sound server failed) and one that asks for no buffer for a while (a
// hung server).
std::unique_ptr<AudioBackend> make_portaudio_backend(std::shared_ptr<SoundLibrary> library);
std::unique_ptr<AudioBackend> make_portaudio_backend();

// No device: a worker thread calls the callback once per buffer duration.
std::unique_ptr<AudioBackend> make_null_backend();

// A test's backend: nothing runs until pump() calls the callback on the caller's
// thread; the frames played are collected. Like a real stream's stop, stop()
// waits for a pump under way, so the stage may drain its ring afterwards.
class CaptureAudioBackend : public AudioBackend {
public:
    // Buffers of `frames_per_buffer` frames, as a sound device's; 0: the stream's.
    explicit CaptureAudioBackend(int frames_per_buffer = 0) : frames_per_buffer_(frames_per_buffer) {}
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
    int frames_per_buffer_;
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
