/*
 * Moves the play time by fixed skips and repeats a section by checking each date handed to
 * take_date against the loop's end, jumping back by the loop's length once it is reached.
 */
#include "player/play_loop.h"

#include <chrono>
#include <cstdlib>

namespace brellix::player {

void PlayLoop::on_time_skip(int button, bool left_button) {
    if (!date_ || button < 0 || button >= static_cast<int>(kSkipSeconds.size())) return;
    const int seconds = kSkipSeconds[static_cast<std::size_t>(button)];
    if (left_button) {
        end_loop();
        change_time(seconds);
        return;
    }
    if (enabled_ && marked_ == button) {
        end_loop();
        return;
    }
    marked_ = button;
    setup_loop(seconds);
    // The loop's end is taken from the date before this jump, so setup_loop must run first: at
    // 12:00:00 a step of -10 loops from 11:59:50 to 12:00:00, while +10 plays on to 12:00:10.
    if (seconds < 0) change_time(seconds);
}

void PlayLoop::end_loop() {
    enabled_ = false;
    marked_.reset();
}

void PlayLoop::setup_loop(int seconds) {
    end_ = *date_;
    if (seconds > 0) *end_ += std::chrono::seconds(seconds);
    length_ = std::abs(seconds);
    enabled_ = true;
}

void PlayLoop::change_time(int seconds) {
    if (!date_) return;
    const UtcTime target = *date_ + std::chrono::seconds(seconds);
    // While this is set, a take_date call made from inside change_date_ only records where the
    // jump landed instead of starting another jump.
    jumping_ = true;
    landed_.reset();
    change_date_(target);
    jumping_ = false;
    date_ = target;
    // A landing at or past the end would trigger the jump back again and again, so the loop stops.
    if (enabled_ && landed_ && *landed_ >= *end_) end_loop();
}

bool PlayLoop::take_date(UtcTime date) {
    date_ = date;
    if (jumping_) {
        landed_ = date;
        return true;
    }
    if (enabled_ && date >= *end_) {
        change_time(-*length_);
        return false;
    }
    return true;
}

}  // namespace brellix::player
