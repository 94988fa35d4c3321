#include "player/play_loop.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

using std::chrono::seconds;

// A window as the loop meets it: a restart moves a date before the data up to
// the first date, ignores one after the last date, and hands the restart date
// back to the panel before it returns.
class FakeWindow {
public:
    FakeWindow(UtcTime first, UtcTime last) : first_(first), last_(last) {}

    PlayLoop loop{[this](UtcTime date) { change_date(date); }};
    std::vector<UtcTime> requested;
    std::vector<UtcTime> restarts;
    int depth = 0;
    int deepest = 0;

    // The receiver's reports of the playback that runs, one per second.
    void play_seconds(int count) {
        for (int i = 0; i < count; ++i) {
            playing_ += seconds(1);
            loop.take_date(playing_);
        }
    }
    UtcTime playing() const { return playing_; }
    void restart_at(UtcTime date) { change_date(date); }

private:
    void change_date(UtcTime date) {
        requested.push_back(date);
        if (date > last_) return;
        if (date < first_) date = first_;
        deepest = std::max(deepest, ++depth);
        restarts.push_back(date);
        playing_ = date;
        loop.take_date(date);
        --depth;
    }

    UtcTime first_, last_;
    UtcTime playing_{};
};

const UtcTime kFirst = utc_time(2024, 1, 15, 12, 0, 0);
const UtcTime kLast = utc_time(2024, 1, 15, 13, 0, 0);
const UtcTime kNoon = utc_time(2024, 1, 15, 12, 30, 0);

TEST(PlayLoop, NothingBeforeTheFirstDate) {
    FakeWindow window(kFirst, kLast);
    window.loop.on_time_skip(4, true);
    window.loop.on_time_skip(4, false);
    EXPECT_TRUE(window.requested.empty());
    EXPECT_FALSE(window.loop.enabled());
}

TEST(PlayLoop, LeftClickSkipsAndEndsTheLoop) {
    FakeWindow window(kFirst, kLast);
    window.restart_at(kNoon);
    window.loop.on_time_skip(5, false);  // loop on "+30s"
    ASSERT_EQ(window.loop.marked_button(), 5);
    window.loop.on_time_skip(4, true);  // "+10s", left
    EXPECT_EQ(window.requested.back(), kNoon + seconds(10));
    EXPECT_FALSE(window.loop.enabled());
    EXPECT_EQ(window.loop.marked_button(), std::nullopt);
    EXPECT_EQ(window.loop.date(), kNoon + seconds(10));
}

TEST(PlayLoop, ForwardLoopRepeatsTheSecondsAfterItsStart) {
    FakeWindow window(kFirst, kLast);
    window.restart_at(kNoon);
    const std::size_t before = window.restarts.size();
    window.loop.on_time_skip(5, false);  // "+30s": playback runs on
    EXPECT_EQ(window.restarts.size(), before);
    EXPECT_EQ(window.loop.end(), kNoon + seconds(30));
    window.play_seconds(29);
    EXPECT_EQ(window.restarts.size(), before);
    window.play_seconds(1);  // 12:30:30 reaches the end: back 30 s
    ASSERT_EQ(window.restarts.size(), before + 1);
    EXPECT_EQ(window.restarts.back(), kNoon);
    window.play_seconds(30);
    EXPECT_EQ(window.restarts.back(), kNoon);
    EXPECT_EQ(window.restarts.size(), before + 2);
    EXPECT_EQ(window.deepest, 1);
}

TEST(PlayLoop, BackwardLoopRepeatsTheSecondsBeforeItsStart) {
    FakeWindow window(kFirst, kLast);
    window.restart_at(kNoon);
    window.loop.on_time_skip(1, false);  // "-10s": back at once
    EXPECT_EQ(window.restarts.back(), kNoon - seconds(10));
    EXPECT_EQ(window.loop.end(), kNoon);
    EXPECT_EQ(window.loop.marked_button(), 1);
    window.play_seconds(10);  // the report of 12:30:00 sends it back again
    EXPECT_EQ(window.restarts.back(), kNoon - seconds(10));
    EXPECT_EQ(window.restarts.size(), 3u);
    // A right click on the marked button ends the loop without a skip.
    window.loop.on_time_skip(1, false);
    EXPECT_FALSE(window.loop.enabled());
    EXPECT_EQ(window.restarts.size(), 3u);
    window.play_seconds(20);
    EXPECT_EQ(window.restarts.size(), 3u);
}

TEST(PlayLoop, AnotherButtonMovesTheMarkAndStartsANewLoop) {
    FakeWindow window(kFirst, kLast);
    window.restart_at(kNoon);
    window.loop.on_time_skip(3, false);  // "+5s"
    window.play_seconds(2);
    window.loop.on_time_skip(4, false);  // "+10s" from 12:30:02
    EXPECT_EQ(window.loop.marked_button(), 4);
    EXPECT_EQ(window.loop.end(), kNoon + seconds(12));
    EXPECT_EQ(window.loop.length_seconds(), 10);
}

TEST(PlayLoop, BackwardLoopAtTheStartOfTheDataDoesNotRestartWithoutEnd) {
    FakeWindow window(kFirst, kLast);
    window.restart_at(kFirst);
    window.loop.on_time_skip(1, false);  // "-10s" at the very first date
    // One restart at the first date, no nesting, and the loop is over: nothing
    // before its end can be repeated.
    EXPECT_EQ(window.deepest, 1);
    EXPECT_EQ(window.restarts.size(), 2u);
    EXPECT_EQ(window.restarts.back(), kFirst);
    EXPECT_FALSE(window.loop.enabled());
    EXPECT_EQ(window.loop.marked_button(), std::nullopt);
    window.play_seconds(30);
    EXPECT_EQ(window.restarts.size(), 2u);
}

TEST(PlayLoop, SkipBeyondTheDataKeepsTheRequestedDateUntilTheNextReport) {
    FakeWindow window(kFirst, kLast);
    window.restart_at(kFirst + seconds(3));
    window.loop.on_time_skip(1, true);  // "-10s" before the first date
    EXPECT_EQ(window.restarts.back(), kFirst);
    EXPECT_EQ(window.loop.date(), kFirst - seconds(7));
    window.restart_at(kLast - seconds(5));
    window.loop.on_time_skip(5, true);  // after the last date: nothing restarts
    EXPECT_EQ(window.restarts.back(), kLast - seconds(5));
    EXPECT_EQ(window.loop.date(), kLast + seconds(25));
}

TEST(PlayLoop, ARestartOfTheWindowBeyondTheLoopJumpsOnceOnly) {
    FakeWindow window(kFirst, kLast);
    window.restart_at(kNoon);
    window.loop.on_time_skip(3, false);  // "+5s" loop
    // A click on the overview far later: its date reaches the loop's end, the
    // jump back runs inside that restart once, lands beyond the end, and the
    // loop is over.
    window.restart_at(kNoon + seconds(600));
    EXPECT_EQ(window.deepest, 2);
    EXPECT_EQ(window.restarts.back(), kNoon + seconds(595));
    EXPECT_FALSE(window.loop.enabled());
}

}  // namespace
}  // namespace brellix::player
