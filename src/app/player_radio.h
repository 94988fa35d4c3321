#pragma once
// What the window's player link asks of the receiver controller: starting and
// halting playback, the info queue, clip recording, the channel gains and the
// pass band the panel's editor sets. QuarvelPlayerRadio hands every call to the
// program's controller (quarvelRadio) unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "model/data_container.h"
#include "radio/quarvel_radio.h"
#include "radio/radio_messages.h"

namespace brellix::app {

// One playback as the controller starts it.
struct PlaybackRequest {
    std::vector<FileInfo> file_list;
    std::int64_t file_index = 0;
    std::int64_t frame_offset = 0;
    std::int64_t sampling_rate_hz = 0;
    double center_frequency_hz = 0.0;
    double frequency_hz = 0.0;  // the tuned frequency, clock correction included
    std::string demodulator;
    int request_id = 0;
};

class PlayerRadio {
public:
    virtual ~PlayerRadio() = default;
    virtual bool is_radio_running() const = 0;
    virtual bool is_radio_playing() const = 0;
    virtual std::string get_demodulator() const = 0;
    // Switches the spectrum reports on or off and hands back the info queue.
    virtual InfoQueue get_radio_data_queue(bool enable) = 0;
    virtual void start_playback(const PlaybackRequest& request) = 0;
    virtual void stop_player(bool close_file = false) = 0;
    virtual void set_balance(double volume_left, double volume_right) = 0;
    virtual void set_bandpass(double center_hz, double bandwidth_hz) = 0;
    virtual void set_bandstop(std::vector<Notch> bandstops) = 0;
    virtual void start_recording(const std::string& path) = 0;
    virtual void stop_recording(bool force) = 0;
};

class QuarvelPlayerRadio final : public PlayerRadio {
public:
    explicit QuarvelPlayerRadio(quarvelRadio& radio) : radio_(radio) {}
    bool is_radio_running() const override { return radio_.is_radio_running(); }
    bool is_radio_playing() const override { return radio_.is_radio_playing(); }
    std::string get_demodulator() const override { return radio_.get_demodulator(); }
    InfoQueue get_radio_data_queue(bool enable) override { return radio_.get_radio_data_queue(enable); }
    void start_playback(const PlaybackRequest& r) override {
        radio_.start_playback(r.file_list, r.file_index, r.frame_offset, r.sampling_rate_hz, r.center_frequency_hz,
                              r.frequency_hz, r.demodulator, r.request_id);
    }
    void stop_player(bool close_file = false) override { radio_.stop_player(close_file); }
    void set_balance(double left, double right) override { radio_.set_balance(left, right); }
    void set_bandpass(double center, double bandwidth) override { radio_.set_bandpass(center, bandwidth); }
    void set_bandstop(std::vector<Notch> bandstops) override { radio_.set_bandstop(std::move(bandstops)); }
    void start_recording(const std::string& path) override { radio_.start_recording(path); }
    void stop_recording(bool force) override { radio_.stop_recording(force); }

private:
    quarvelRadio& radio_;
};

}  // namespace brellix::app
