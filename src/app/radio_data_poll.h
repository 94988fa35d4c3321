#pragma once
// The window's side of the receiver's info queue: every 50 ms (and when the panel
// or the recorder asks) the queue is drained and each message goes to the player
// panel, the play position and its marker, the station-database panel, the
// status line, a message box or the emergency shut-down. Play dates, PLL reports
// and IF spectra of an older playback are dropped, and the tick goes on, so a
// burst of starts leaves nothing behind for later ticks; at most one IF spectrum
// is drawn per tick. Also the level read-outs at the play position.

#include <cstdint>
#include <functional>
#include <optional>

#include "app/play_state.h"
#include "app/player_host.h"
#include "app/player_widget_interface.h"
#include "radio/radio_messages.h"

namespace brellix::app {

class RadioDataPoll {
public:
    RadioDataPoll(PlayerHost& host, PlayerWidgetInterface& panel, PlayState& state);

    // The receiver's info queue, taken when the panel starts; none keeps every
    // tick idle.
    void set_queue(InfoQueue queue) { queue_ = std::move(queue); }
    bool has_queue() const { return queue_ != nullptr; }

    // One tick: takes messages while the queue holds any.
    void poll_radio_data();

    // Told, after the box, of a clip the output stage gave up (its path).
    void set_on_clip_failed(std::function<void(const std::string& clip)> hook) { on_clip_failed_ = std::move(hook); }

    // Ends a tick under way and every timer chain started under the old
    // generation (a new file, the window's close).
    void retire() { ++generation_; }
    std::uint64_t generation() const { return generation_; }

    // The signal level in dB at the play position, or 0.
    double get_current_dbm() const;
    // Signal minus noise in dB at the play position, or 0.
    double get_current_snr_db() const;

private:
    void handle(InfoMessage& message, bool& spectrum_taken);
    void take_play_date(UtcTime date);
    void take_pll(const PllInfo& info);

    PlayerHost& host_;
    PlayerWidgetInterface& panel_;
    PlayState& state_;
    InfoQueue queue_;
    std::uint64_t generation_ = 0;
    std::function<void(const std::string&)> on_clip_failed_;
};

}  // namespace brellix::app
