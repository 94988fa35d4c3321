#include "app/receiver_radio.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/debug.h"
#include "radio/receiver_stages.h"

namespace brellix::app {

std::pair<double, double> balance_gains(double balance) {
    const double b = std::abs(balance);
    const double attenuated = 1.0 - b / (6.0 - 5.0 * b);
    if (balance > 0.0) return {attenuated, 1.0};
    if (balance < 0.0) return {1.0, attenuated};
    return {1.0, 1.0};
}

FallbackAudioBackend::FallbackAudioBackend(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback,
                                           std::chrono::milliseconds retry)
    : device_(std::move(device)), fallback_(std::move(fallback)), retry_(retry), retry_wait_(retry) {}

void FallbackAudioBackend::start(const AudioStreamParameters& parameters, AudioCallback callback) {
    stop();
    parameters_ = parameters;
    callback_ = std::move(callback);
    // A playback start is the user's: the device is tried now, and the waits
    // between later tries start short again. A device that failed last time
    // is tried behind the fallback, so that the playback goes on at once
    // however long the device takes to answer.
    retry_wait_ = retry_;
    if (!start_device(!device_failing_) || device_failing_) start_fallback();
}

bool FallbackAudioBackend::start_device(bool at_once) {
    // No device callback runs here (the device is off), so the gate is set freely.
    if (at_once)
        device_gate_.open();
    else
        device_gate_.close();
    device_started_.reset();
    device_playing_.reset();
    retry_at_.reset();
    try {
        device_->start(parameters_, [this](std::span<float> frames, AudioStatusFlags status) {
            if (!device_gate_.pass([&] { callback_(frames, status); })) std::fill(frames.begin(), frames.end(), 0.0f);
        });
        device_on_ = true;
        return true;
    } catch (const std::exception& error) {
        debug_print("Sound device not opened:", error.what());
        device_failing_ = true;
        failed({StreamFailure::Kind::not_opened, error.what()});
        return false;
    }
}

void FallbackAudioBackend::start_fallback() {
    if (fallback_on_) return;
    fallback_->start(parameters_, callback_);
    fallback_on_ = true;
    degraded_ = true;
}

void FallbackAudioBackend::stop_fallback() {
    if (fallback_on_) fallback_->stop();
    fallback_on_ = false;
    degraded_ = false;
}

void FallbackAudioBackend::failed(const SoundDeviceFailure& failure) {
    std::lock_guard lock(mutex_);
    ++failures_;
    if (told_) return;
    failure_ = failure;
    told_ = true;
}

std::optional<StreamFailure> FallbackAudioBackend::check_stream(std::chrono::steady_clock::time_point now) {
    if (device_on_) {
        check_device(now);
    } else if (fallback_on_) {
        // On the fallback: the device is tried again now and then, behind the
        // fallback, so that the sound comes back with it.
        if (!retry_at_) retry_at_ = now + retry_wait_;
        if (now >= *retry_at_ && !start_device(false)) {
            retry_wait_ = std::min(2 * retry_wait_, longest_retry);
            retry_at_ = now + retry_wait_;
        }
    }
    // The fallback never fails: nothing for the stage to stop.
    return std::nullopt;
}

void FallbackAudioBackend::check_device(std::chrono::steady_clock::time_point now) {
    if (!device_started_) device_started_ = now;
    if (const auto failure = device_->check_stream(now)) {
        device_failed(*failure, now);
        return;
    }
    const bool asking = device_->takes_buffers();
    if (!device_gate_.is_open()) {
        if (asking) hand_over_to_device(now);
        return;
    }
    if (asking) {
        if (!device_playing_) device_playing_ = now;
        if (now - *device_playing_ >= played_again) {
            retry_wait_ = retry_;
            device_failing_ = false;
            std::lock_guard lock(mutex_);
            told_ = false;
        }
        return;
    }
    // Still opening: after a while the fallback plays meanwhile, and the device
    // takes over once it asks.
    if (!fallback_on_ && now - *device_started_ >= open_patience) {
        debug_print("Sound device slow to open: playing without it meanwhile");
        device_gate_.close();
        start_fallback();
    }
}

void FallbackAudioBackend::device_failed(const StreamFailure& failure, std::chrono::steady_clock::time_point now) {
    const bool retried = !device_gate_.is_open() && !device_playing_;
    // A try behind the fallback fails quietly as long as the device stays away.
    if (!retried || !fallback_on_) debug_print("Sound device failed:", failure.why);
    device_->stop();
    device_on_ = false;
    device_failing_ = true;
    // Whatever comes back may be another device list.
    device_->look_for_devices();
    failed({failure.kind, failure.why});
    if (retried && fallback_on_) retry_wait_ = std::min(2 * retry_wait_, longest_retry);
    start_fallback();
    retry_at_ = now + retry_wait_;
}

void FallbackAudioBackend::hand_over_to_device(std::chrono::steady_clock::time_point now) {
    // The fallback's last call has ended when its stop returns; only then does the
    // device's sound take the ring.
    stop_fallback();
    device_gate_.open();
    device_playing_ = now;
    debug_print("Sound device plays");
}

void FallbackAudioBackend::look_for_devices() {
    device_->look_for_devices();
    // A device the user chooses is a new one: its failure is told.
    std::lock_guard lock(mutex_);
    told_ = false;
}

void FallbackAudioBackend::stop() {
    if (device_on_) device_->stop();
    device_on_ = false;
    stop_fallback();
    retry_at_.reset();
}

bool FallbackAudioBackend::running() const { return device_on_ || fallback_on_; }

void FallbackAudioBackend::terminate() {
    stop();
    device_->terminate();
    fallback_->terminate();
}

bool FallbackAudioBackend::degraded() const { return degraded_.load(); }

void FallbackAudioBackend::playing(int request_id) {
    // The callback's thread: no lock; both outputs live as long as this object.
    device_->playing(request_id);
    fallback_->playing(request_id);
}

std::optional<SoundDeviceFailure> FallbackAudioBackend::take_failure() {
    std::lock_guard lock(mutex_);
    return std::exchange(failure_, std::nullopt);
}

int FallbackAudioBackend::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

ReceiverRadio::ReceiverRadio() : ReceiverRadio(make_portaudio_backend(), make_null_backend()) {}

ReceiverRadio::ReceiverRadio(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback,
                             std::chrono::milliseconds retry)
    : output_(std::make_shared<FallbackAudioBackend>(std::move(device), std::move(fallback), retry)),
      radio_(std::make_unique<quarvelRadio>(receiver_stage_entries(output_))) {}

ReceiverRadio::~ReceiverRadio() {
    // The stages end first: the output stage stops its stream on its way out.
    radio_.reset();
    output_->terminate();
}

std::optional<std::string> ReceiverRadio::take_notice() {
    const auto failure = output_->take_failure();
    if (!failure) return std::nullopt;
    const char* what = failure->kind == StreamFailure::Kind::stopped ? "The sound output stopped ("
                                                                     : "The sound device could not be opened (";
    return what + failure->why + "). Playback goes on without sound.";
}

}  // namespace brellix::app
