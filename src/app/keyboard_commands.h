#pragma once
// Keyboard commands of the main window: the time rules of the step and page keys,
// the throttle of held step keys, and the handler that maps a key press onto the
// window's operations.

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/utc_time.h"

namespace brellix::app {

// The play date cut to whole seconds, then 15 s before the previous full or half
// hour: +14 s, back to :00 or :30, -15 s (10:30:00 -> 10:29:45).
UtcTime page_up_date(UtcTime date);
// The same toward the next full or half hour: +15 s, back to :00 or :30,
// +30 min, -15 s (10:00:00 -> 10:29:45).
UtcTime page_down_date(UtcTime date);
// Step of "up" and "down": 5 s, 30 s with shift, 60 s with ctrl, 300 s with both.
std::chrono::seconds time_step(bool shift, bool ctrl);
UtcTime whole_seconds(UtcTime date);

// Lets a held step key act at most once per 0.18 s. It runs on a monotonic clock,
// so a wall-clock step (DST, NTP) never blocks a key.
class KeyRepeatThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit KeyRepeatThrottle(Clock clock);
    // False for a repetition of the last key let through within 0.18 s.
    bool let_through(int key_number, const std::string& key_name);

private:
    Clock clock_;
    std::pair<int, std::string> last_key_{0, ""};
    std::chrono::steady_clock::time_point last_time_;
};

// What the key handler needs of the window. Every operation is one the window
// already has; the handler only decides which to call.
class KeyboardTarget {
public:
    virtual ~KeyboardTarget() = default;
    virtual bool modal_view_on_top() const = 0;
    virtual bool log_editor_open() const = 0;
    virtual bool data_loaded() const = 0;
    // The play position: both present, or nothing.
    virtual std::optional<std::pair<double, UtcTime>> play_position() const = 0;
    virtual bool view_has_slots() const = 0;
    virtual double next_slot_frequency(double frequency_khz, bool up) const = 0;
    virtual void history_set(double frequency_khz) = 0;
    virtual std::optional<double> history_previous() = 0;
    virtual std::optional<double> history_next() = 0;
    virtual bool radio_playing() const = 0;
    virtual void stop_player() = 0;
    virtual void restart_player(std::optional<double> frequency_khz, std::optional<UtcTime> date) = 0;
    virtual void ask_log_frequency(const std::string& proposal) = 0;
    virtual void open_manual_tuning(const std::string& digit) = 0;
    virtual void set_demodulator(const std::string& name) = 0;
    virtual void toggle_mute() = 0;
    virtual void hide_player_marker() = 0;
    virtual void set_radio_test(bool enable) = 0;
    virtual void show_info_text(const std::string& text) = 0;
    // Moving without playback: the date is already clamped to the data's range.
    virtual std::pair<UtcTime, UtcTime> data_range() const = 0;
    virtual void move_without_playback(double frequency_khz, UtcTime date) = 0;
    virtual void update_panels(double frequency_khz) = 0;
};

// The key handler: `key_name` as the window's key names it ("up", "pageup",
// "numpad7", "spacebar", "+", letters in lower case), `modifiers` holding
// "shift" and "ctrl" when held.
void on_key_down(KeyboardTarget& target, KeyRepeatThrottle& throttle, int key_number, const std::string& key_name,
                 const std::set<std::string>& modifiers);

// The play frequency as the log question proposes it: its plain text in kHz.
std::string frequency_proposal_text(double frequency_khz);

}  // namespace brellix::app
