#include "radio/audio_backend.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <portaudio.h>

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

class PortAudioBackend : public AudioBackend {
public:
    ~PortAudioBackend() override { terminate(); }

    void start(const AudioStreamParameters& parameters, AudioCallback callback) override {
        stop();
        if (!initialised_) {
            check(Pa_Initialize(), "PortAudio initialisation failed");
            initialised_ = true;
        }
        callback_ = std::move(callback);
        const PaDeviceIndex device = select_device(parameters);
        if (device == paNoDevice) throw std::runtime_error("no sound output device");
        PaStreamParameters output{};
        output.device = device;
        output.channelCount = 2;
        output.sampleFormat = paFloat32;
        output.suggestedLatency = Pa_GetDeviceInfo(device)->defaultHighOutputLatency;
        check(Pa_OpenStream(&stream_, nullptr, &output, parameters.sample_rate,
                            static_cast<unsigned long>(parameters.frames_per_buffer), paNoFlag, &PortAudioBackend::trampoline,
                            this),
              "cannot open the sound output");
        const PaError started = Pa_StartStream(stream_);
        if (started != paNoError) {
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            check(started, "cannot start the sound output");
        }
    }

    void stop() override {
        if (!stream_) return;
        Pa_StopStream(stream_);
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }

    bool running() const override { return stream_ != nullptr; }

    void terminate() override {
        stop();
        if (initialised_) Pa_Terminate();
        initialised_ = false;
    }

private:
    // The first device with exactly two output channels whose name and host API
    // name match exactly; otherwise the default output device.
    static PaDeviceIndex select_device(const AudioStreamParameters& parameters) {
        if (!parameters.device_name.empty()) {
            const PaDeviceIndex count = Pa_GetDeviceCount();
            for (PaDeviceIndex i = 0; i < count; ++i) {
                const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
                if (!info || info->maxOutputChannels != 2 || parameters.device_name != info->name) continue;
                const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
                if (api && parameters.api_name == api->name) return i;
            }
        }
        return Pa_GetDefaultOutputDevice();
    }

    static int trampoline(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                          PaStreamCallbackFlags status, void* self) {
        auto* backend = static_cast<PortAudioBackend*>(self);
        backend->callback_(std::span<float>(static_cast<float*>(output), frames * 2), status);
        return paContinue;
    }

    bool initialised_ = false;
    PaStream* stream_ = nullptr;
    AudioCallback callback_;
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

std::unique_ptr<AudioBackend> make_portaudio_backend() { return std::make_unique<PortAudioBackend>(); }
std::unique_ptr<AudioBackend> make_null_backend() { return std::make_unique<NullBackend>(); }

void CaptureAudioBackend::start(const AudioStreamParameters& parameters, AudioCallback callback) {
    stop();
    std::lock_guard lock(mutex_);
    parameters_ = parameters;
    callback_ = std::move(callback);
    buffer_.assign(static_cast<std::size_t>(std::max(0, parameters.frames_per_buffer)) * 2, 0.0f);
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
