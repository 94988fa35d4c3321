#pragma once
// What the window's player link asks of the receiver controller: starting and
// halting playback, the info queue, clip recording, the channel gains and the
// pass band the panel's editor sets. The program's receiver (ReceiverRadio)
// hands every call to its controller (quarvelRadio) unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "model/data_container.h"
#include "radio/radio_filter_design.h"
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
    // The output level, 0 (silence) to 1; the player panel sets it.
    virtual void set_volume(double volume) = 0;
    virtual void set_balance(double volume_left, double volume_right) = 0;
    virtual void set_bandpass(double center_hz, double bandwidth_hz) = 0;
    virtual void set_bandstop(std::vector<Notch> bandstops) = 0;
    virtual void start_recording(const std::string& path) = 0;
    virtual void stop_recording(bool force) = 0;
};

}  // namespace brellix::app
