/*
 * Turns a key press into calls on the window. on_key_down() first deals with keys that need no
 * play position, then either acts at once or works out a new frequency and date. These meet in a
 * common tail that does nothing when neither changed, restarts a playing radio at the new
 * position, or else moves without playback. The throttle keeps state between presses and covers
 * only the up, down and page keys.
 */
#include "app/keyboard_commands.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/number_text.h"

namespace brellix::app {

namespace {
using namespace std::chrono_literals;

constexpr auto kRepeatInterval = 180ms;

// Back to the latest full or half hour at or before `date`.
UtcTime floor_half_hour(UtcTime date) {
    const auto since_epoch = std::chrono::floor<std::chrono::minutes>(date).time_since_epoch();
    const auto minutes = since_epoch.count();
    // The double remainder keeps dates before the epoch right: minute -10 gives 20 and so goes
    // back to -30, where a plain % would give 0, later than the date.
    return UtcTime(std::chrono::minutes(minutes - (((minutes % 30) + 30) % 30)));
}

// Looked up before "q", "h" and "t" in on_key_down(), so adding one of those letters here would
// take the key from its present command.
const std::map<std::string, std::string>& demodulator_keys() {
    static const std::map<std::string, std::string> keys = {
        {"a", "AM"}, {"s", "SAM"}, {"f", "FSAM"}, {"l", "LSB"}, {"u", "USB"}, {"d", "DSB"}, {"m", "FM"}};
    return keys;
}

std::optional<std::string> digit_of(const std::string& key_name) {
    if (key_name.size() == 1 && key_name[0] >= '0' && key_name[0] <= '9') return key_name;
    // "numpad" has six letters, so the digit is at index 6; the length test keeps out longer
    // names.
    if (key_name.size() == 7 && key_name.starts_with("numpad") && key_name[6] >= '0' && key_name[6] <= '9')
        return key_name.substr(6);
    return std::nullopt;
}
}  // namespace

UtcTime whole_seconds(UtcTime date) { return std::chrono::floor<std::chrono::seconds>(date); }

// 14 s, not 15, lets a repeated press move on: 10:29:45 becomes 10:29:59, goes back to 10:00:00
// and ends at 09:59:45. With 15 s it would stay at 10:29:45.
UtcTime page_up_date(UtcTime date) { return floor_half_hour(whole_seconds(date) + 14s) - 15s; }

// Here the full 15 s is needed: 10:29:45 reaches 10:30:00 and ends at 10:59:45, where 14 s would
// give 10:29:45 again.
UtcTime page_down_date(UtcTime date) { return floor_half_hour(whole_seconds(date) + 15s) + 30min - 15s; }

std::chrono::seconds time_step(bool shift, bool ctrl) {
    if (shift && ctrl) return 300s;
    if (ctrl) return 60s;
    if (shift) return 30s;
    return 5s;
}

// Reads the member clock_, as the parameter has been moved from; clock_ must stay declared before
// last_time_ so that it is initialised first.
KeyRepeatThrottle::KeyRepeatThrottle(Clock clock) : clock_(std::move(clock)), last_time_(clock_()) {}

bool KeyRepeatThrottle::let_through(int key_number, const std::string& key_name) {
    const auto now = clock_();
    std::pair<int, std::string> key{key_number, key_name};
    // A refused press leaves last_time_ alone, so a held key acts again 180 ms after the last one
    // let through. A different key passes at once.
    if (key == last_key_ && now - last_time_ < kRepeatInterval) return false;
    last_key_ = std::move(key);
    last_time_ = now;
    return true;
}

std::string frequency_proposal_text(double frequency_khz) { return plain_number_text(frequency_khz); }

void on_key_down(KeyboardTarget& target, KeyRepeatThrottle& throttle, int key_number, const std::string& key_name,
                 const std::set<std::string>& modifiers) {
    if (target.modal_view_on_top() || target.log_editor_open()) return;
    const auto position = target.play_position();
    if (key_name == "+") {
        target.ask_log_frequency(position ? frequency_proposal_text(position->first) : std::string());
        return;
    }
    if (const auto digit = digit_of(key_name)) {
        if (target.data_loaded()) target.open_manual_tuning(*digit);
        return;
    }
    // The keys below start from the play position; "+" and the digits above work without one.
    if (!position) return;

    const bool shift = modifiers.contains("shift");
    const bool ctrl = modifiers.contains("ctrl");
    std::optional<double> frequency = position->first;
    UtcTime date = position->second;

    if (key_name == "up" || key_name == "down") {
        if (!throttle.let_through(key_number, key_name)) return;
        const auto step = time_step(shift, ctrl);
        date = key_name == "up" ? whole_seconds(date) - step : whole_seconds(date) + step;
    } else if (key_name == "pageup" || key_name == "pagedown") {
        if (!throttle.let_through(key_number, key_name)) return;
        date = key_name == "pageup" ? page_up_date(date) : page_down_date(date);
    } else if (key_name == "left" || key_name == "right") {
        if (!target.view_has_slots()) return;
        frequency = target.next_slot_frequency(*frequency, key_name == "right");
        // Only slot steps are recorded; "b" and "n" move the history's own cursor instead.
        target.history_set(*frequency);
    } else if (key_name == "b" || key_name == "n") {
        if (!target.view_has_slots()) return;
        frequency = key_name == "b" ? target.history_previous() : target.history_next();
    } else if (const auto demodulator = demodulator_keys().find(key_name); demodulator != demodulator_keys().end()) {
        target.set_demodulator(demodulator->second);
        return;
    } else if (key_name == "spacebar") {
        if (target.radio_playing())
            target.stop_player();
        else
            target.restart_player(std::nullopt, std::nullopt);
        return;
    } else if (key_name == "q") {
        target.toggle_mute();
        return;
    } else if (key_name == "h") {
        // No return is needed here or for "t": frequency and date are unchanged, so the comparison
        // below ends the call.
        target.hide_player_marker();
    } else if (key_name == "t") {
        target.set_radio_test(shift);
        target.show_info_text(shift ? "Test enabled" : "Test disabled");
    } else {
        return;
    }

    // Empty when the history has nothing to step to.
    if (!frequency) return;
    if (*frequency == position->first && date == position->second) return;
    target.update_panels(*frequency);
    if (target.radio_playing()) {
        target.restart_player(frequency, date);
        return;
    }
    const auto [begin, end] = target.data_range();
    // Unlike std::clamp, this order is defined even if begin lies after end; the result is then
    // end.
    date = std::min(std::max(date, begin), end);
    target.move_without_playback(*frequency, date);
}

}  // namespace brellix::app
