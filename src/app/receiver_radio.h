#pragma once
// The receiver as the window drives it: the controller (quarvelRadio) with the
// real stages, playing to the sound device. A sound device that cannot be
// opened does not end playback or the receiver: the output goes on at real-time
// pace without a device, and the failure is told. The next playback start (or a
// device chosen in Setup) looks at the devices again; a failure then is told
// again, once for each such start.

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

// Plays to `device`; when a start of it fails, plays to `fallback` instead and
// keeps the failure for the owner to tell. While on the fallback it is degraded:
// the output stage tries the device again at the next playback start.
class FallbackAudioBackend final : public AudioBackend {
public:
    FallbackAudioBackend(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback);
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override;
    void stop() override;
    bool running() const override;
    void terminate() override;
    void look_for_devices() override { device_->look_for_devices(); }
    bool degraded() const override;
    void playing(int request_id) override;

    // The text of the last failed start, the first time it is asked after that
    // start; none until another start fails.
    std::optional<std::string> take_failure();

private:
    std::unique_ptr<AudioBackend> device_;
    std::unique_ptr<AudioBackend> fallback_;
    mutable std::mutex mutex_;
    AudioBackend* active_ = nullptr;
    std::optional<std::string> failure_;  // not told yet
};

class ReceiverRadio final : public RadioControl {
public:
    // The sound device through PortAudio, the device-less output as its fallback.
    ReceiverRadio();
    // Other outputs (tests).
    ReceiverRadio(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback);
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
