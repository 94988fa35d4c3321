#include "app/receiver_radio.h"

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
    : device_(std::move(device)), fallback_(std::move(fallback)), retry_(retry) {}

void FallbackAudioBackend::start(const AudioStreamParameters& parameters, AudioCallback callback) {
    parameters_ = parameters;
    callback_ = std::move(callback);
    tried_at_.reset();
    if (!start_device(false)) start_fallback();
}

bool FallbackAudioBackend::start_device(bool retry) {
    try {
        device_->start(parameters_, callback_);
        device_since_.reset();
        set_active(device_.get());
        return true;
    } catch (const std::exception& error) {
        // A retry while playing fails quietly as long as the device stays away.
        if (!retry) debug_print("Sound device not opened:", error.what());
        failed(error.what());
        return false;
    }
}

void FallbackAudioBackend::start_fallback() {
    fallback_->start(parameters_, callback_);
    set_active(fallback_.get());
}

void FallbackAudioBackend::set_active(AudioBackend* active) {
    std::lock_guard lock(mutex_);
    active_ = active;
}

void FallbackAudioBackend::failed(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (told_) return;
    failure_ = why;
    told_ = true;
}

std::optional<std::string> FallbackAudioBackend::check_stream(std::chrono::steady_clock::time_point now) {
    AudioBackend* active = nullptr;
    {
        std::lock_guard lock(mutex_);
        active = active_;
    }
    if (active == nullptr) return std::nullopt;
    if (active == device_.get()) {
        if (const auto why = device_->check_stream(now)) {
            fall_back(*why, now);
        } else if (!device_since_) {
            device_since_ = now;
        } else if (now - *device_since_ >= played_again) {
            std::lock_guard lock(mutex_);
            told_ = false;
        }
        return std::nullopt;
    }
    // On the fallback: the device is tried again now and then, so that the sound
    // comes back with it. The ring stays as it is while the stream moves.
    if (!tried_at_) tried_at_ = now;
    if (now - *tried_at_ < retry_) return fallback_->check_stream(now);
    tried_at_ = now;
    fallback_->stop();
    set_active(nullptr);
    if (!start_device(true)) start_fallback();
    return std::nullopt;
}

void FallbackAudioBackend::fall_back(const std::string& why, std::chrono::steady_clock::time_point now) {
    debug_print("Sound device failed while playing:", why);
    device_->stop();
    // Whatever comes back may be another device list.
    device_->look_for_devices();
    failed(why);
    start_fallback();
    tried_at_ = now;
}

void FallbackAudioBackend::look_for_devices() {
    device_->look_for_devices();
    // A device the user chooses is a new one: its failure is told.
    std::lock_guard lock(mutex_);
    told_ = false;
}

void FallbackAudioBackend::stop() {
    AudioBackend* active = nullptr;
    {
        std::lock_guard lock(mutex_);
        active = std::exchange(active_, nullptr);
    }
    if (active != nullptr) active->stop();
}

bool FallbackAudioBackend::running() const {
    std::lock_guard lock(mutex_);
    return active_ != nullptr && active_->running();
}

void FallbackAudioBackend::terminate() {
    stop();
    device_->terminate();
    fallback_->terminate();
}

bool FallbackAudioBackend::degraded() const {
    std::lock_guard lock(mutex_);
    return active_ != nullptr && active_ == fallback_.get();
}

void FallbackAudioBackend::playing(int request_id) {
    // The callback's thread: no lock; both outputs live as long as this object.
    device_->playing(request_id);
    fallback_->playing(request_id);
}

std::optional<std::string> FallbackAudioBackend::take_failure() {
    std::lock_guard lock(mutex_);
    return std::exchange(failure_, std::nullopt);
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
    return "The sound device could not be opened (" + *failure + "). Playback goes on without sound.";
}

}  // namespace brellix::app
