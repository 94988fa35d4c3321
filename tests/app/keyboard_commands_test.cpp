/*
 * Checks the keyboard handling from plain time arithmetic up to whole key presses. The first tests
 * call the date, step and throttle code directly; the later ones send key names through
 * on_key_down to a FakeWindow, whose settable fields give the window's state and whose calls and
 * moved fields keep what the handler asked for. The tests move the throttle's clock by hand, so
 * nothing waits. A move does not change the fake's position: a press starts from the position the
 * test last set.
 */
#include "app/keyboard_commands.h"

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

UtcTime at(int hour, int minute, int second, int microsecond = 0) {
    return utc_time(2024, 3, 9, hour, minute, second, microsecond);
}

// The marks lie 15 seconds before the full and the half hour, at :59:45 and :29:45. Both keys go
// strictly past their start: 10:29:45 itself goes up to 9:59:45 and down to 10:59:45, while
// 10:29:44 goes down just one second, to 10:29:45.
TEST(KeyboardTime, PageKeysWalkFromQuarterToQuarter) {
    struct Case {
        UtcTime from;
        UtcTime up;
    };
    const std::vector<std::pair<UtcTime, UtcTime>> page_up = {
        {at(10, 30, 0), at(10, 29, 45)},
        {at(10, 29, 45), at(9, 59, 45)},
        {at(10, 29, 50), at(10, 29, 45)},
        {at(10, 12, 34), at(9, 59, 45)},
    };
    for (const auto& [from, expected] : page_up) EXPECT_EQ(page_up_date(from), expected);
    const std::vector<std::pair<UtcTime, UtcTime>> page_down = {
        {at(10, 0, 0), at(10, 29, 45)},
        {at(10, 29, 45), at(10, 59, 45)},
        {at(10, 29, 44), at(10, 29, 45)},
        {at(10, 45, 0), at(10, 59, 45)},
    };
    for (const auto& [from, expected] : page_down) EXPECT_EQ(page_down_date(from), expected);
    // The fraction of a second goes first.
    EXPECT_EQ(page_up_date(at(10, 30, 0, 999999)), at(10, 29, 45));
    // Across midnight.
    EXPECT_EQ(page_up_date(utc_time(2024, 3, 9, 0, 0, 10)), utc_time(2024, 3, 8, 23, 59, 45));
}

// Both flags together give 300 s. KeysWithAPlayPosition relies on this when shift and ctrl with
// "up" lead from 21:00:00 to 20:55:00.
TEST(KeyboardTime, Steps) {
    EXPECT_EQ(time_step(false, false), 5s);
    EXPECT_EQ(time_step(true, false), 30s);
    EXPECT_EQ(time_step(false, true), 60s);
    EXPECT_EQ(time_step(true, true), 300s);
}

// The interval is 180 ms, counted from the last press let through and not from a refused one: the
// press at 180 ms passes though one was refused at 179 ms. Another key in between ends the hold,
// so the last "down" passes 20 ms after the "down" before it.
TEST(KeyRepeatThrottle, HeldKeyActsOncePerIntervalOtherKeysAlways) {
    auto now = std::chrono::steady_clock::time_point(100s);
    KeyRepeatThrottle throttle([&] { return now; });
    EXPECT_TRUE(throttle.let_through(274, "down"));
    now += 100ms;
    EXPECT_FALSE(throttle.let_through(274, "down"));
    now += 79ms;
    EXPECT_FALSE(throttle.let_through(274, "down"));  // 179 ms after the one let through
    now += 1ms;
    EXPECT_TRUE(throttle.let_through(274, "down"));
    now += 10ms;
    EXPECT_TRUE(throttle.let_through(273, "up"));
    now += 10ms;
    EXPECT_TRUE(throttle.let_through(274, "down"));
}

// Records what the handler asks of the window.
class FakeWindow : public KeyboardTarget {
public:
    bool modal = false, log_editor = false, loaded = false, slots = true, playing = false;
    std::optional<std::pair<double, UtcTime>> position;
    std::vector<std::string> calls;
    // The last point asked for, through restart_player or move_without_playback. The latter adds
    // nothing to calls, so a move without playback shows up here alone.
    std::optional<std::pair<double, UtcTime>> moved;

    bool modal_view_on_top() const override { return modal; }
    bool log_editor_open() const override { return log_editor; }
    bool data_loaded() const override { return loaded; }
    std::optional<std::pair<double, UtcTime>> play_position() const override { return position; }
    bool view_has_slots() const override { return slots; }
    // A 9 kHz raster with its floor at 531: going down from 531 gives 531 again, so the next slot
    // can equal the current one.
    double next_slot_frequency(double f, bool up) const override {
        return up ? f + 9 : std::max(531.0, f - 9);
    }
    void history_set(double f) override { calls.push_back("history " + std::to_string(static_cast<int>(f))); }
    std::optional<double> history_previous() override { return std::nullopt; }
    std::optional<double> history_next() override { return 1440.0; }
    bool radio_playing() const override { return playing; }
    void stop_player() override { calls.push_back("stop"); }
    void restart_player(std::optional<double> f, std::optional<UtcTime> d) override {
        calls.push_back(f ? "restart at" : "restart");
        if (f && d) moved = std::pair{*f, *d};
    }
    void ask_log_frequency(const std::string& proposal) override { calls.push_back("log '" + proposal + "'"); }
    void open_manual_tuning(const std::string& digit) override { calls.push_back("tune " + digit); }
    void set_demodulator(const std::string& name) override { calls.push_back("demodulator " + name); }
    void toggle_mute() override { calls.push_back("mute"); }
    void hide_player_marker() override { calls.push_back("hide"); }
    void set_radio_test(bool on) override { calls.push_back(on ? "test on" : "test off"); }
    void show_info_text(const std::string& text) override { calls.push_back("info " + text); }
    std::pair<UtcTime, UtcTime> data_range() const override { return {at(20, 0, 0), at(23, 0, 0)}; }
    void move_without_playback(double f, UtcTime d) override { moved = std::pair{f, d}; }
    void update_panels(double) override { calls.push_back("panels"); }
};

struct KeyboardHandler : ::testing::Test {
    FakeWindow window;
    std::chrono::steady_clock::time_point now{100s};
    KeyRepeatThrottle throttle{[this] { return now; }};
    // Presses carry key number 1 by default, so the clock moves on by a second after each; that is
    // well past the throttle's 180 ms, which would otherwise hold back a repeat.
    void press(const std::string& key, std::set<std::string> modifiers = {}, int number = 1) {
        on_key_down(window, throttle, number, key, modifiers);
        now += 1s;
    }
};

TEST_F(KeyboardHandler, NothingActsUnderAPopupOrTheLogEditor) {
    // With a play position and loaded data set, the popup or the log editor alone accounts for the
    // silence.
    window.position = std::pair{999.0, at(21, 0, 0)};
    window.loaded = true;
    window.modal = true;
    for (const char* key : {"+", "7", "spacebar", "down", "a"}) press(key);
    window.modal = false;
    window.log_editor = true;
    for (const char* key : {"+", "7", "spacebar", "down", "a"}) press(key);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_FALSE(window.moved);
}

TEST_F(KeyboardHandler, KeysWithoutAPlayPosition) {
    // Without a position the log question still opens, with an empty proposal.
    press("+");
    press("7");  // no data file loaded
    window.loaded = true;
    press("numpad7");
    for (const char* key : {"spacebar", "a", "q", "h", "t", "up", "left"}) press(key);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"log ''", "tune 7"}));
}

TEST_F(KeyboardHandler, KeysWithAPlayPosition) {
    window.position = std::pair{1440.0, at(21, 0, 0, 500000)};
    press("+");
    EXPECT_EQ(window.calls.back(), "log '1440'");
    press("up", {"shift", "ctrl"});
    EXPECT_EQ(window.moved, (std::pair{1440.0, at(20, 55, 0)}));
    // Starts again from 21:00:00.5, not from 20:55:00; the fraction is dropped before the 5 s are
    // added.
    press("down");
    EXPECT_EQ(window.moved, (std::pair{1440.0, at(21, 0, 5)}));
    // Without playback the date is clamped into the data's range.
    window.position = std::pair{1440.0, at(20, 0, 2)};
    // Five seconds back from 20:00:02 would be 19:59:57, before the start that data_range() gives.
    press("up");
    EXPECT_EQ(window.moved, (std::pair{1440.0, at(20, 0, 0)}));
    // With playback the player restarts at the new point.
    window.playing = true;
    press("pagedown");
    EXPECT_EQ(window.calls.back(), "restart at");
    EXPECT_EQ(window.moved, (std::pair{1440.0, at(20, 29, 45)}));
    press("spacebar");
    EXPECT_EQ(window.calls.back(), "stop");
    press("d");
    EXPECT_EQ(window.calls.back(), "demodulator DSB");
    press("t", {"shift"});
    EXPECT_EQ(window.calls.back(), "info Test enabled");
    press("t");
    EXPECT_EQ(window.calls.back(), "info Test disabled");
}

TEST_F(KeyboardHandler, ChannelKeysNeedSlots) {
    window.position = std::pair{531.0, at(21, 0, 0)};
    press("left");  // the lowest slot: recorded, but nothing moves
    EXPECT_EQ(window.calls, (std::vector<std::string>{"history 531"}));
    EXPECT_FALSE(window.moved);
    press("right");
    EXPECT_EQ(window.moved, (std::pair{540.0, at(21, 0, 0)}));
    // The fake's history_previous() returns nothing, so there is no frequency to go to; "n" then
    // takes 1440 from history_next() and keeps the time.
    press("b");  // start of the history
    press("n");
    EXPECT_EQ(window.moved, (std::pair{1440.0, at(21, 0, 0)}));
    window.calls.clear();
    window.slots = false;
    for (const char* key : {"left", "right", "b", "n"}) press(key);
    EXPECT_TRUE(window.calls.empty());
}

}  // namespace
}  // namespace brellix::app
