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

FallbackAudioBackend::FallbackAudioBackend(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback)
    : device_(std::move(device)), fallback_(std::move(fallback)) {}

void FallbackAudioBackend::start(const AudioStreamParameters& parameters, AudioCallback callback) {
    try {
        device_->start(parameters, callback);
        std::lock_guard lock(mutex_);
        active_ = device_.get();
        return;
    } catch (const std::exception& error) {
        debug_print("Sound device not opened:", error.what());
        std::lock_guard lock(mutex_);
        failure_ = error.what();
    }
    fallback_->start(parameters, std::move(callback));
    std::lock_guard lock(mutex_);
    active_ = fallback_.get();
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

ReceiverRadio::ReceiverRadio(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback)
    : output_(std::make_shared<FallbackAudioBackend>(std::move(device), std::move(fallback))),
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
