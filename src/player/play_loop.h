#pragma once
// Time skip and play loops of the player panel. A left click on a skip button
// asks the window to play from the play date plus the button's seconds; any other
// button sets up a loop on that button (or ends the loop it marks): a forward
// loop repeats the seconds after the present date, a backward loop the seconds
// before it. Each play date handed in is tested against the loop's end; one at
// or after it asks for a jump back by the loop's length.
//
// The window restarts playback inside the "change date" call and hands the
// restart date back (take_date) before the call returns. Dates that come back
// while a jump of the panel's own is under way are only shown: they never start
// another jump, so restarts never nest. A jump whose restart lands at or after
// the loop's end (the window moved it up to the first date of the data, so
// nothing before the end can be repeated) ends the loop.

#include <array>
#include <functional>
#include <optional>

#include "platform/utc_time.h"

namespace brellix::player {

class PlayLoop {
public:
    // The six skip buttons, left to right.
    static constexpr std::array<int, 6> kSkipSeconds{-30, -10, -5, 5, 10, 30};

    using ChangeDate = std::function<void(UtcTime date)>;
    explicit PlayLoop(ChangeDate change_date) : change_date_(std::move(change_date)) {}

    // A press on skip button `button` (0 … 5); `left_button` tells the primary
    // button from any other. Nothing happens before the first play date.
    void on_time_skip(int button, bool left_button);
    // Ends a loop (the channel changed, or a left click).
    void end_loop();
    // A play date: true when it is to be shown, false when it started a jump.
    bool take_date(UtcTime date);
    // The date the panel starts with (none before any playback).
    void seed_date(std::optional<UtcTime> date) { date_ = date; }

    const std::optional<UtcTime>& date() const { return date_; }
    bool enabled() const { return enabled_; }
    const std::optional<UtcTime>& end() const { return end_; }
    std::optional<int> length_seconds() const { return length_; }
    // The skip button that shows the running loop.
    std::optional<int> marked_button() const { return enabled_ ? marked_ : std::nullopt; }

private:
    void setup_loop(int seconds);
    void change_time(int seconds);

    ChangeDate change_date_;
    std::optional<UtcTime> date_;
    bool enabled_ = false;
    std::optional<UtcTime> end_;
    std::optional<int> length_;
    std::optional<int> marked_;
    bool jumping_ = false;
    std::optional<UtcTime> landed_;
};

}  // namespace brellix::player
