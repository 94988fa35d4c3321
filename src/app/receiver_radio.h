#pragma once
// The receiver as the window drives it: the controller (quarvelRadio) with the
// real stages, playing to the sound device. A sound device that cannot be
// opened, or that fails while it plays, does not end playback or the receiver:
// the output goes on at real-time pace without a device, and the failure is
// told once. Each playback start, and now and then a retry while playing, tries
// the device again; failures after the one told stay quiet until the device has
// played again or the user chooses a device in Setup.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/window_seams.h"
#include "radio/audio_backend.h"
#include "radio/quarvel_radio.h"

namespace brellix::app {

// The left and right gains of a balance b (-1 to 1): the side away from the
// balance falls by b / (6 - 5b), slowly near the centre and to silence at the end.
std::pair<double, double> balance_gains(double balance);

// Plays to `device`; when a start of it fails, or its stream fails while it
// plays, plays to `fallback` instead and keeps the failure for the owner to tell.
// While on the fallback it is degraded: the output stage tries the device again
// at the next playback start, and the stream itself every `retry` while it plays.
class FallbackAudioBackend final : public AudioBackend {
public:
    static constexpr std::chrono::milliseconds default_retry{3000};
    // How long the device must have played before a later failure is told again.
    static constexpr std::chrono::milliseconds played_again{1000};

    FallbackAudioBackend(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback,
                         std::chrono::milliseconds retry = default_retry);
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override;
    void stop() override;
    bool running() const override;
    void terminate() override;
    void look_for_devices() override;
    bool degraded() const override;
    void playing(int request_id) override;
    std::optional<std::string> check_stream(std::chrono::steady_clock::time_point now) override;

    // The text of a failure to tell, the first time it is asked; none until a
    // failure comes that is not a repeat of the one told.
    std::optional<std::string> take_failure();

private:
    // Starts the device with the stream's parameters; false (the failure kept) when it fails.
    bool start_device(bool retry);
    void start_fallback();
    void set_active(AudioBackend* active);
    void failed(const std::string& why);
    // The device's stream failed while it played: the fallback takes over.
    void fall_back(const std::string& why, std::chrono::steady_clock::time_point now);

    std::unique_ptr<AudioBackend> device_;
    std::unique_ptr<AudioBackend> fallback_;
    std::chrono::milliseconds retry_;
    // The stream's parameters and callback, for a move between device and fallback
    // (stage's thread only).
    AudioStreamParameters parameters_;
    AudioCallback callback_;
    std::optional<std::chrono::steady_clock::time_point> device_since_;  // first check after a device start
    std::optional<std::chrono::steady_clock::time_point> tried_at_;      // last try of the device
    mutable std::mutex mutex_;
    AudioBackend* active_ = nullptr;
    std::optional<std::string> failure_;  // not told yet
    bool told_ = false;                   // a failure was told; its repeats stay quiet
};

class ReceiverRadio final : public RadioControl {
public:
    // The sound device through PortAudio, the device-less output as its fallback.
    ReceiverRadio();
    // Other outputs (tests).
    ReceiverRadio(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback,
                  std::chrono::milliseconds retry = FallbackAudioBackend::default_retry);
    ~ReceiverRadio() override;

    void radio_startup() override { radio_->radio_startup(); }
    std::pair<bool, std::string> radio_shutdown() override { return radio_->radio_shutdown(); }
    void set_carrier_view_resolution_hz(double resolution) override { radio_->set_carrier_view_resolution_hz(resolution); }
    void set_sound_device(const std::string& name, const std::string& api) override {
        radio_->set_sound_device(name, api);
    }
    std::vector<std::string> get_demodulator_list() const override { return radio_->get_demodulator_list(); }
    void test(bool enable) override { radio_->test(enable); }
    std::optional<std::string> take_notice() override;

    // ---- what the player link drives
    bool is_radio_running() const override { return radio_->is_radio_running(); }
    bool is_radio_playing() const override { return radio_->is_radio_playing(); }
    std::string get_demodulator() const override { return radio_->get_demodulator(); }
    InfoQueue get_radio_data_queue(bool enable) override { return radio_->get_radio_data_queue(enable); }
    void start_playback(const PlaybackRequest& r) override {
        radio_->start_playback(r.file_list, r.file_index, r.frame_offset, r.sampling_rate_hz, r.center_frequency_hz,
                               r.frequency_hz, r.demodulator, r.request_id);
    }
    void stop_player(bool close_file = false) override { radio_->stop_player(close_file); }
    void set_volume(double volume) override { radio_->set_volume(volume); }
    void set_balance(double left, double right) override { radio_->set_balance(left, right); }
    void set_bandpass(double center, double bandwidth) override { radio_->set_bandpass(center, bandwidth); }
    void set_bandstop(std::vector<Notch> bandstops) override { radio_->set_bandstop(std::move(bandstops)); }
    void start_recording(const std::string& path) override { radio_->start_recording(path); }
    void stop_recording(bool force) override { radio_->stop_recording(force); }

    // The controller itself, for the player link.
    quarvelRadio& controller() { return *radio_; }

private:
    std::shared_ptr<FallbackAudioBackend> output_;
    std::unique_ptr<quarvelRadio> radio_;
};

}  // namespace brellix::app
