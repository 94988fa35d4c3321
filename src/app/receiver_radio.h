#pragma once
// The receiver as the window drives it: the controller (quarvelRadio) with the
// real stages, playing to the sound device. A sound device that cannot be
// opened, or that fails while it plays, does not end playback or the receiver:
// the output goes on at real-time pace without a device, and the failure is
// told once. Each playback start, and now and then a retry while playing, tries
// the device again; failures after the one told stay quiet until the device has
// played again or the user chooses a device in Setup.

#include <atomic>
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

// A failure of the sound device, as told to the user.
struct SoundDeviceFailure {
    StreamFailure::Kind kind = StreamFailure::Kind::not_opened;
    std::string why;
    bool operator==(const SoundDeviceFailure&) const = default;
};

// Plays to `device`; when its stream does not open, or fails while it plays,
// plays to `fallback` instead and keeps the failure for the owner to tell. While
// on the fallback it is degraded: the output stage tries the device again at the
// next playback start, and the stream itself tries it now and then while it
// plays: first after `retry`, then at twice the last wait, up to `longest_retry`.
// A device tried again opens behind the fallback, which plays on until the device
// asks for buffers; only then does the sound move over. So does a device that
// failed last time at a playback start, and one slow to open at a start has the
// fallback play meanwhile as well: the play marker always goes on.
class FallbackAudioBackend final : public AudioBackend {
public:
    static constexpr std::chrono::milliseconds default_retry{3000};
    static constexpr std::chrono::milliseconds longest_retry{30000};
    // How long the device must have played before a later failure is told again.
    static constexpr std::chrono::milliseconds played_again{1000};
    // How long a start waits for the device to open before the fallback plays.
    static constexpr std::chrono::milliseconds open_patience{1000};

    FallbackAudioBackend(std::unique_ptr<AudioBackend> device, std::unique_ptr<AudioBackend> fallback,
                         std::chrono::milliseconds retry = default_retry);
    void start(const AudioStreamParameters& parameters, AudioCallback callback) override;
    void stop() override;
    bool running() const override;
    void terminate() override;
    void look_for_devices() override;
    bool degraded() const override;
    void playing(int request_id) override;
    std::optional<StreamFailure> check_stream(std::chrono::steady_clock::time_point now) override;

    // The failure to tell, the first time it is asked; none until a failure comes
    // that is not a repeat of the one told.
    std::optional<SoundDeviceFailure> take_failure();
    // Every failure of the device so far, told or not (the benchmarks count them).
    int failures() const;

private:
    // Starts the device with the stream's parameters, its sound let through at
    // once or only once it asks for buffers; false (the failure kept) when its
    // start fails at once.
    bool start_device(bool at_once);
    void start_fallback();
    void stop_fallback();
    void failed(const SoundDeviceFailure& failure);
    // The device did not open or failed while playing: the fallback plays.
    void device_failed(const StreamFailure& failure, std::chrono::steady_clock::time_point now);
    // The device asks for buffers: the sound moves over from the fallback.
    void hand_over_to_device(std::chrono::steady_clock::time_point now);
    void check_device(std::chrono::steady_clock::time_point now);

    std::unique_ptr<AudioBackend> device_;
    std::unique_ptr<AudioBackend> fallback_;
    std::chrono::milliseconds retry_;
    // The stage's thread only: the stream's parameters and callback, for a move
    // between device and fallback, and where each stands.
    AudioStreamParameters parameters_;
    AudioCallback callback_;
    CallbackGate device_gate_{false};  // the device's sound reaches the stream
    bool device_on_ = false;
    bool device_failing_ = false;  // failed, and has not played for `played_again` since
    bool fallback_on_ = false;
    std::optional<std::chrono::steady_clock::time_point> device_started_;  // first check after a device start
    std::optional<std::chrono::steady_clock::time_point> device_playing_;  // since when the device plays the sound
    std::optional<std::chrono::steady_clock::time_point> retry_at_;
    std::chrono::milliseconds retry_wait_;
    std::atomic<bool> degraded_{false};
    mutable std::mutex mutex_;
    std::optional<SoundDeviceFailure> failure_;  // not told yet
    bool told_ = false;                          // a failure was told; its repeats stay quiet
    int failures_ = 0;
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
    // Every failure of the sound device so far, told or not (the benchmarks count them).
    int sound_failures() const { return output_->failures(); }

private:
    std::shared_ptr<FallbackAudioBackend> output_;
    std::unique_ptr<quarvelRadio> radio_;
};

}  // namespace brellix::app
