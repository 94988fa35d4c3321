#include "radio/audio_backend.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <portaudio.h>
#ifdef __linux__
#include <pa_linux_alsa.h>
#endif

#include "platform/worker.h"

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
        check(Pa_OpenStream(&stream_, nullptr, &output, sample_rate, static_cast<unsigned long>(frames_per_buffer),
                            paNoFlag, &PortAudioLayer::trampoline, callback),
              "cannot open the sound output");
        ask_for_real_time(device);
        const PaError started = Pa_StartStream(stream_);
        if (started != paNoError) {
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            check(started, "cannot start the sound output");
        }
    }

    void stop_stream() override {
        if (!stream_) return;
        // Abort, not stop: Pa_StopStream waits until the device has played what it
        // holds, which a sound server can take seconds to do.
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }

    bool stream_active() override { return stream_ != nullptr && Pa_IsStreamActive(stream_) == 1; }

private:
    // The device holds little ahead: its thread runs at real-time priority where
    // the system allows it, so that a busy machine does not starve it. (Where it
    // does not, the thread runs at its usual priority.)
    void ask_for_real_time([[maybe_unused]] int device) {
#ifdef __linux__
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        const PaHostApiInfo* api = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
        if (api != nullptr && api->type == paALSA) PaAlsa_EnableRealtimeScheduling(stream_, 1);
#endif
    }

    static int trampoline(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                          PaStreamCallbackFlags status, void* callback) {
        (*static_cast<AudioCallback*>(callback))(std::span<float>(static_cast<float*>(output), frames * 2), status);
        return paContinue;
    }

    bool initialised_ = false;
    PaStream* stream_ = nullptr;
};

class PortAudioBackend final : public AudioBackend {
public:
    explicit PortAudioBackend(std::unique_ptr<SoundDeviceLayer> layer) : layer_(std::move(layer)) {}
    ~PortAudioBackend() override { terminate(); }

    void start(const AudioStreamParameters& parameters, AudioCallback callback) override {
        stop();
        try {
            // The device list is read at initialisation and stays as read: after a
            // failure or a change of device it is read anew.
            if (initialised_ && look_again_) release();
            if (!initialised_) {
                layer_->initialize();
                initialised_ = true;
            }
            look_again_ = false;
            // Counted, so that a stream that stops asking for buffers is noticed.
            callback_ = [this, callback = std::move(callback)](std::span<float> frames, AudioStatusFlags status) {
                callback(frames, status);
                buffers_.fetch_add(1, std::memory_order_relaxed);
            };
            const std::vector<SoundDeviceLayer::Device> devices = layer_->devices();
            const int device = select_device(parameters, devices, layer_->default_output_device());
            if (device < 0) throw std::runtime_error("no sound output device");
            const int frames = device_buffer_frames(parameters.sample_rate);
            layer_->start_stream(device, parameters.sample_rate, frames, output_latency(), &callback_);
            streaming_ = true;
            stall_limit_ = stall_limit(parameters.sample_rate, frames);
            seen_buffers_ = buffers_.load(std::memory_order_relaxed);
            seen_at_.reset();
        } catch (...) {
            // No stream is open: the library goes, so that the next start (and the
            // Setup dialog's list) finds the devices as they are then.
            release();
            throw;
        }
    }

    void stop() override {
        if (!streaming_) return;
        layer_->stop_stream();
        streaming_ = false;
    }

    bool running() const override { return streaming_; }

    std::optional<std::string> check_stream(std::chrono::steady_clock::time_point now) override {
        if (!streaming_) return std::nullopt;
        // PortAudio ends the stream by itself when writing to the device fails
        // (a sound server that went away); a device that hangs just stops asking.
        if (!layer_->stream_active()) return "the sound output stopped";
        const std::uint64_t buffers = buffers_.load(std::memory_order_relaxed);
        if (!seen_at_ || buffers != seen_buffers_) {
            seen_buffers_ = buffers;
            seen_at_ = now;
            return std::nullopt;
        }
        if (now - *seen_at_ >= stall_limit_) return "the sound output stopped asking for sound";
        return std::nullopt;
    }

    void terminate() override {
        stop();
        release();
    }

    void look_for_devices() override {
        look_again_ = true;
        if (!streaming_) release();
    }

private:
    void release() {
        if (initialised_) layer_->terminate();
        initialised_ = false;
    }

    // The device's buffers: 10 ms, so that a new playback's sound goes out soon
    // after the old one's instead of behind a block of it.
    static int device_buffer_frames(int sample_rate) { return std::max(64, sample_rate / 100); }
    // What the device holds ahead, in seconds: enough for a busy machine's
    // scheduling delays (none underran at 40 ms beside builds), short enough for a
    // new playback to be heard within 150 ms of the click.
    static double output_latency() { return 0.05; }
    // How long a stream may ask for no buffer before it counts as failed: many
    // buffer periods, and more than a busy machine's scheduling delays.
    static std::chrono::steady_clock::duration stall_limit(int sample_rate, int frames_per_buffer) {
        const double period = static_cast<double>(std::max(1, frames_per_buffer)) /
                              static_cast<double>(std::max(1, sample_rate));
        const auto periods = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(10.0 * period));
        return std::max<std::chrono::steady_clock::duration>(periods, std::chrono::milliseconds(500));
    }

    // The first device with exactly two output channels whose name and host API
    // name match exactly; otherwise the default output device.
    static int select_device(const AudioStreamParameters& parameters, const std::vector<SoundDeviceLayer::Device>& devices,
                             int default_device) {
        if (!parameters.device_name.empty()) {
            for (std::size_t i = 0; i < devices.size(); ++i) {
                const SoundDeviceLayer::Device& d = devices[i];
                if (d.output_channels == 2 && d.name == parameters.device_name && d.api == parameters.api_name)
                    return static_cast<int>(i);
            }
        }
        if (default_device < 0 || static_cast<std::size_t>(default_device) >= devices.size()) return -1;
        return default_device;
    }

    std::unique_ptr<SoundDeviceLayer> layer_;
    bool initialised_ = false;
    bool look_again_ = false;
    std::atomic<bool> streaming_{false};
    AudioCallback callback_;
    std::atomic<std::uint64_t> buffers_{0};  // buffers the stream has asked for
    std::uint64_t seen_buffers_ = 0;
    std::optional<std::chrono::steady_clock::time_point> seen_at_;  // when the count last moved
    std::chrono::steady_clock::duration stall_limit_{};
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
std::unique_ptr<AudioBackend> make_portaudio_backend(std::unique_ptr<SoundDeviceLayer> layer) {
    return std::make_unique<PortAudioBackend>(std::move(layer));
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
