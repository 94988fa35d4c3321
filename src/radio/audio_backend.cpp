#include "radio/audio_backend.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stop_token>
#include <stdexcept>
#include <thread>

#include <portaudio.h>
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include "platform/number_text.h"
#include "platform/worker.h"
#include "radio/sound_library.h"
#include "radio/sound_system_messages.h"

namespace brellix {

std::string audio_status_text(AudioStatusFlags status) {
    std::string text;
    const auto add = [&](AudioStatusFlags bit, const char* name) {
        if (!(status & bit)) return;
        if (!text.empty()) text += ", ";
        text += name;
    };
    add(paOutputUnderflow, "output underflow");
    add(paOutputOverflow, "output overflow");
    add(paPrimingOutput, "priming output");
    add(paInputUnderflow, "input underflow");
    add(paInputOverflow, "input overflow");
    return text;
}

namespace {

void check(PaError error, const char* what) {
    if (error != paNoError) throw std::runtime_error(std::string(what) + ": " + Pa_GetErrorText(error));
}

class PortAudioLayer final : public SoundDeviceLayer {
public:
    ~PortAudioLayer() override {
        stop_stream();
        if (initialised_) Pa_Terminate();
    }

    void initialize() override {
        send_sound_system_messages_to_debug_output();
        check(Pa_Initialize(), "PortAudio initialisation failed");
        initialised_ = true;
    }

    void terminate() override {
        if (!initialised_) return;
        Pa_Terminate();
        initialised_ = false;
    }

    std::vector<Device> devices() override {
        std::vector<Device> found;
        const PaDeviceIndex count = Pa_GetDeviceCount();
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            const PaHostApiInfo* api = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
            if (!info) {
                found.emplace_back();
                continue;
            }
            found.push_back({info->name ? info->name : "", api && api->name ? api->name : "", info->maxOutputChannels,
                             info->defaultHighOutputLatency});
        }
        return found;
    }

    int default_output_device() override {
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        return device == paNoDevice ? -1 : device;
    }

    void start_stream(int device, int sample_rate, int frames_per_buffer, double suggested_latency,
                      AudioCallback* callback) override {
        PaStreamParameters output{};
        output.device = device;
        output.channelCount = 2;
        output.sampleFormat = paFloat32;
        output.suggestedLatency = suggested_latency;
        // A stream without a callback, which a thread of ours writes: before it asks
        // a callback stream for its first buffer, PortAudio's ALSA host fills all
        // the device holds with silence, which a PCM that plays its buffer in order
        // plays first; a written stream starts with the sound itself, as aplay does.
        check(Pa_OpenStream(&stream_, nullptr, &output, sample_rate, static_cast<unsigned long>(frames_per_buffer),
                            paNoFlag, nullptr, nullptr),
              "cannot open the sound output");
        const PaError started = Pa_StartStream(stream_);
        if (started != paNoError) {
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            check(started, "cannot start the sound output");
        }
        writer_.emplace(
            "sound_output",
            [stream = stream_, sample_rate, frames_per_buffer, callback](std::stop_token stop) {
                write_stream(stream, sample_rate, frames_per_buffer, *callback, stop);
            },
            Worker::CrashHandler{}, WorkerData::holds_none);
    }

    void stop_stream() override {
        if (!stream_) return;
        // The writer never waits for room inside the library (it sleeps until the
        // device may have room), so it ends within a buffer, even where the sound
        // server hangs. Abort, not stop: Pa_StopStream waits until the device has
        // played what it holds, which a sound server can take seconds to do.
        writer_->request_stop();
        writer_->join();
        writer_.reset();
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }

    // The writer ends by itself where the library fails to take a buffer (its
    // device or sound server failed).
    bool stream_active() override { return stream_ != nullptr && writer_ && !writer_->ended(); }

private:
    // A buffer whenever the device has room for one. The thread runs at real-time
    // priority where the system allows it, so that a busy machine does not starve
    // a device that holds little ahead (where it does not, at its usual priority).
    static void write_stream(PaStream* stream, int sample_rate, int frames, AudioCallback& callback,
                             const std::stop_token& stop) {
        ask_for_real_time();
        std::vector<float> buffer(static_cast<std::size_t>(frames) * 2);
        AudioStatusFlags status = 0;
        while (!stop.stop_requested()) {
            const long room = Pa_GetStreamWriteAvailable(stream);
            if (room < 0) return;
            if (room < frames) {
                // Until about when the device has played the frames that are missing.
                const auto missing = std::chrono::microseconds(1'000'000LL * (frames - room) / sample_rate);
                std::this_thread::sleep_for(std::max<std::chrono::microseconds>(missing, std::chrono::milliseconds(1)));
                continue;
            }
            callback(buffer, status);
            const PaError written = Pa_WriteStream(stream, buffer.data(), static_cast<unsigned long>(frames));
            if (written != paNoError && written != paOutputUnderflowed) return;
            status = written == paOutputUnderflowed ? paOutputUnderflow : 0;
        }
    }

    // Low among real-time threads: above every ordinary one, below a sound server's own.
    static void ask_for_real_time() {
#ifdef __linux__
        sched_param parameters{};
        parameters.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
#endif
    }

    bool initialised_ = false;
    PaStream* stream_ = nullptr;
    std::optional<Worker> writer_;
};

class PortAudioBackend final : public AudioBackend {
public:
    explicit PortAudioBackend(std::shared_ptr<SoundLibrary> library) : library_(std::move(library)) {}
    ~PortAudioBackend() override { stop(); }

    void start(const AudioStreamParameters& parameters, AudioCallback callback) override {
        stop();
        stream_ = library_->open({parameters.sample_rate, sound_device_buffer_frames(parameters.sample_rate), sound_device_latency(),
                                  parameters.device_name, parameters.api_name},
                                 std::move(callback));
        asked_at_.reset();
        seen_at_.reset();
    }

    void stop() override {
        if (!stream_) return;
        stream_->mute();
        library_->close(std::move(stream_));
        stream_.reset();
    }

    bool running() const override { return stream_ != nullptr; }

    bool takes_buffers() const override {
        return stream_ && stream_->state() == OutputStream::State::open && stream_->buffers() > 0;
    }

    std::optional<StreamFailure> check_stream(std::chrono::steady_clock::time_point now) override {
        if (!stream_) return std::nullopt;
        if (!asked_at_) asked_at_ = now;
        switch (stream_->state()) {
            case OutputStream::State::opening:
                if (now - *asked_at_ < open_limit) return std::nullopt;
                return StreamFailure{StreamFailure::Kind::not_opened,
                                     "it did not open within " + integer_text(open_limit.count() / 1000) + " s"};
            case OutputStream::State::not_opened:
                return StreamFailure{StreamFailure::Kind::not_opened, stream_->failure()};
            case OutputStream::State::ended:
            case OutputStream::State::closed:
                // The library ends the stream by itself when writing to the device
                // fails (a sound server that went away).
                return StreamFailure{StreamFailure::Kind::stopped, "the device or sound server ended it"};
            case OutputStream::State::open: break;
        }
        // A device that hangs just stops asking. A sound server may also take a new
        // stream's first buffers and then ask for nothing for a second or two
        // while its sink wakes up: that is not a failure.
        const std::uint64_t buffers = stream_->buffers();
        if (!seen_at_ || buffers != seen_buffers_) {
            seen_buffers_ = buffers;
            seen_at_ = now;
            return std::nullopt;
        }
        if (now - *seen_at_ < stall_limit) return std::nullopt;
        return StreamFailure{buffers == 0 ? StreamFailure::Kind::not_opened : StreamFailure::Kind::stopped,
                             "the device or sound server stopped asking for sound"};
    }

    void look_for_devices() override { library_->look_for_devices(); }

private:
    // How long an open may take before it counts as failed (a hung sound server).
    static constexpr std::chrono::milliseconds open_limit{4000};
    // How long an open stream may ask for no buffer before it counts as failed:
    // longer than a sound server's pause while its sink wakes up from suspension
    // (up to 2 s seen), short enough to notice a hung server within seconds.
    static constexpr std::chrono::milliseconds stall_limit{4000};

    std::shared_ptr<SoundLibrary> library_;
    std::shared_ptr<OutputStream> stream_;  // the stage's thread only
    std::optional<std::chrono::steady_clock::time_point> asked_at_;  // first check after the start
    std::uint64_t seen_buffers_ = 0;
    std::optional<std::chrono::steady_clock::time_point> seen_at_;  // when the count last moved
};

class NullBackend : public AudioBackend {
public:
    ~NullBackend() override { stop(); }

    void start(const AudioStreamParameters& parameters, AudioCallback callback) override {
        stop();
        stopping_ = std::make_shared<std::atomic<bool>>(false);
        const auto period = std::chrono::duration<double>(static_cast<double>(parameters.frames_per_buffer) /
                                                          std::max(1, parameters.sample_rate));
        worker_ = std::make_unique<Worker>(
            "nullAudioOutput",
            [stopping = stopping_, callback = std::move(callback), period,
             frames = static_cast<std::size_t>(std::max(0, parameters.frames_per_buffer))] {
                std::vector<float> buffer(frames * 2);
                auto next = std::chrono::steady_clock::now();
                while (!stopping->load()) {
                    callback(buffer, 0);
                    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                    std::this_thread::sleep_until(next);
                }
            });
    }

    void stop() override {
        if (!worker_) return;
        stopping_->store(true);
        worker_->join();
        worker_.reset();
    }

    bool running() const override { return worker_ != nullptr; }

private:
    std::shared_ptr<std::atomic<bool>> stopping_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace

std::unique_ptr<SoundDeviceLayer> make_portaudio_layer() { return std::make_unique<PortAudioLayer>(); }
int sound_device_buffer_frames(int sample_rate) { return std::max(64, sample_rate / 100); }
// 20 ms ahead: PortAudio's ALSA host holds three periods of 10 ms.
double sound_device_latency() { return 0.02; }

std::unique_ptr<AudioBackend> make_portaudio_backend(std::shared_ptr<SoundLibrary> library) {
    return std::make_unique<PortAudioBackend>(std::move(library));
}
std::unique_ptr<AudioBackend> make_portaudio_backend() { return make_portaudio_backend(program_sound_library()); }

void CallbackGate::close() {
    open_.store(false);
    while (busy_.load()) std::this_thread::yield();
}
std::unique_ptr<AudioBackend> make_null_backend() { return std::make_unique<NullBackend>(); }

void CaptureAudioBackend::start(const AudioStreamParameters& parameters, AudioCallback callback) {
    stop();
    std::lock_guard lock(mutex_);
    parameters_ = parameters;
    callback_ = std::move(callback);
    const int frames = frames_per_buffer_ > 0 ? frames_per_buffer_ : parameters.frames_per_buffer;
    buffer_.assign(static_cast<std::size_t>(std::max(0, frames)) * 2, 0.0f);
    running_ = true;
    ++starts_;
}

void CaptureAudioBackend::stop() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    ++stops_;
}

std::vector<float> CaptureAudioBackend::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

int CaptureAudioBackend::pump(int buffers) {
    std::lock_guard lock(mutex_);
    int run = 0;
    for (; run < buffers && running_; ++run) {
        callback_(buffer_, 0);
        frames_.insert(frames_.end(), buffer_.begin(), buffer_.end());
    }
    return run;
}

}  // namespace brellix
