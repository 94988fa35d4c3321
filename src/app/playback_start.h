#pragma once
// Playback at a point: the one entry through which every click, key, menu entry,
// time skip and compensation change starts or moves playback. It finds the
// recording and frame of the date, tunes to the frequency plus the clock
// correction, hands the panel that frequency's settings, moves the play position
// and its marker, and starts the receiver under a fresh request id.

#include <cstdint>
#include <optional>
#include <string>

#include "app/clock_compensation.h"
#include "app/play_state.h"
#include "app/player_host.h"
#include "app/player_parameters.h"
#include "app/player_radio.h"
#include "app/player_widget_interface.h"

namespace brellix::app {

// Where a date lies in the recordings: the recording's index in the file list and
// the frame in it. A date in the gap after a recording's last frame plays the next
// recording from its first frame.
struct PlaybackPoint {
    std::size_t file_index = 0;
    std::int64_t frame_offset = 0;
};
// None from the end of the last recording on (nothing left to play there).
std::optional<PlaybackPoint> playback_point(const DataContainer& dc, UtcTime date);

// The request id after `id`: 0 .. 9999, 9999 is followed by 0.
int next_request_id(int id);

class PlaybackStart {
public:
    PlaybackStart(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio, PlayerParameters& parameters,
                  const ClockCompensation& clock, const std::optional<std::string>& demodulator, PlayState& play);

    // Either value missing is taken from the play position; without one nothing
    // plays. A date before the data's begin plays from the begin; after its end
    // nothing changes; at the very end a notice says that nothing is left to play.
    void restart_player(std::optional<double> frequency_khz = std::nullopt,
                        std::optional<UtcTime> date = std::nullopt);

private:
    PlayerHost& host_;
    PlayerWidgetInterface& panel_;
    PlayerRadio& radio_;
    PlayerParameters& parameters_;
    const ClockCompensation& clock_;
    const std::optional<std::string>& demodulator_;
    PlayState& play_;
};

}  // namespace brellix::app
