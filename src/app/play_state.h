#pragma once
// The playback's state that the start, the receiver poll and the recorder share.

#include <string>

namespace brellix::app {

struct PlayState {
    // The current playback's id (0 .. 9999); reports of other ids are stale.
    int play_request_id = 0;
    // The carrier offset of the last PLL report taken, or of a click in a carrier view.
    double frequency_offset_hz = 0.0;
    // Seconds field of the play date that last moved the marker; never reset.
    int radio_data_last_time_second = -1;
    // The output stage reported the clip file complete, and where it went.
    bool recording_complete_flag = false;
    std::string recorded_clip_path;
};

}  // namespace brellix::app
