/*
 * Drives the overview's context menu, from captions and placement to commands, without a window:
 * the test target writes down requests as text, and the tests compare the whole list, so order
 * counts as much as content. A command first asks the target whether the menu still owns the
 * overview, then dismisses the menu, then acts. The fake gives up ownership on dismissal, so a
 * test that sends a second command to the same target must set it again. Time marks and bookmarks
 * live in the target and carry over from one command to the next.
 */
#include "app/context_menu_choice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

using Calls = std::vector<std::string>;

// Records what the menu's entries ask of the window.
class RecordingTarget : public ContextMenuTarget {
public:
    bool owned = true;
    bool playing = false;
    bool with_data = true;
    nlohmann::ordered_json bookmarks = nlohmann::ordered_json::array();
    TimeMarkCycle marks;
    Calls calls;

    bool menu_owns_overview() const override { return owned; }
    void dismiss_menu() override {
        owned = false;
        calls.push_back("dismiss");
    }
    bool is_radio_playing() const override { return playing; }
    void stop_player() override { calls.push_back("stop_player"); }
    void restart_player(double frequency_khz, UtcTime date) override {
        // The cast drops any fraction and keeps the log short: 999.0 is written as 999. The date
        // is kept in a field of its own, since the text leaves it out.
        calls.push_back("restart_player " + std::to_string(static_cast<int>(frequency_khz)));
        restart_date = date;
    }
    // Null stands for a window without a data file. Otherwise the pointer leads into this target,
    // so a toggle changes bookmarks directly.
    nlohmann::ordered_json* bookmark_list() override { return with_data ? &bookmarks : nullptr; }
    void reload_scales() override { calls.push_back("reload_scales"); }
    void align_content() override { calls.push_back("align_content"); }
    void update_player_marker(bool scroll) override {
        calls.push_back(scroll ? "update_player_marker scroll" : "update_player_marker");
    }
    void on_generate_carrier_view(double frequency_khz) override {
        calls.push_back("carrier_view " + std::to_string(static_cast<int>(frequency_khz)));
    }
    void set_slot_state(double frequency_khz) override {
        calls.push_back("set_slot_state " + std::to_string(static_cast<int>(frequency_khz)));
    }
    void on_reload_overview_image(bool change_analysis) override {
        calls.push_back(change_analysis ? "rebuild new analysis" : "rebuild");
    }
    TimeMarkCycle& time_marks() override { return marks; }
    void message_box(const std::string& title, const std::string& text) override {
        calls.push_back("box " + title + " / " + text);
    }

    UtcTime restart_date{};
};

const UtcTime at_21h = utc_time(2024, 3, 5, 21, 0, 0);
const UtcTime at_22h = utc_time(2024, 3, 5, 22, 0, 0);

TEST(ContextMenu, CaptionsAndHeightFollowTheClickedPoint) {
    EXPECT_EQ(ContextMenuEvent().MARK_TIME, "Mark start time");
    EXPECT_EQ(ContextMenuEvent().SHOWHIDE, "Show / hide frequency");

    // The first flag tells whether the channel is hidden, the second whether the next time mark is
    // an end. They change the wording of two captions, not the number of entries.
    const auto visible = context_menu_events(false, false);
    EXPECT_EQ(context_menu_captions(visible, true),
              (Calls{"Play / Pause", "High resolution carrier view", "Mark start time", "Toggle bookmark",
                     "Hide channel", "Dismiss"}));
    const auto hidden_end = context_menu_events(true, true);
    EXPECT_EQ(hidden_end.MARK_TIME, "Mark end time");
    EXPECT_EQ(hidden_end.SHOWHIDE, "Show channel");
    EXPECT_EQ(context_menu_captions(hidden_end, false), (Calls{"Play / Pause", "Dismiss"}));
    EXPECT_EQ(context_menu_height(true), 280);
    EXPECT_EQ(context_menu_height(false), 140);
}

TEST(ContextMenu, OpensBesideThePointerOrTheClickedColumn) {
    struct Case {
        const char* what;
        ContextMenuClick click;
        bool full;
        double x, y;
    };
    // The container lies 50 pixels right of the window's left edge.
    ContextMenuClick overview{OverviewMode::CHANNELS_ALL, 999, 187, 500, 137, 133.5, 3, false, false};
    ContextMenuClick carrier_view = overview;
    carrier_view.mode = OverviewMode::CHANNELS_ONE;
    ContextMenuClick near_bottom = overview;
    // 100 − 280 − 2 would be −182, so y is held at 0.
    near_bottom.window_y = 100;
    ContextMenuClick far_right = carrier_view;
    // The result is 5000 + 2 = 5002 as it stands: x has no such limit on the right.
    far_right.window_x = 5000;
    const Case cases[] = {
        {"overview: zoom_factor_x right of the column centre", overview, true, 50 + 133.5 + 3, 500 - 280 - 2},
        {"carrier view: 2 right of the pointer", carrier_view, false, 187 + 2, 500 - 140 - 2},
        {"near the bottom: rests on the edge", near_bottom, true, 186.5, 0},
        {"near the right edge: not moved", far_right, false, 5002, 358},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // y counts upwards, so the menu hangs below the pointer: 500 − 280 − 2 = 218. In the
        // overview x is the container's left edge, 187 − 137 = 50, plus the column centre 133.5
        // and the zoom factor 3, which makes 186.5 wherever in the column the click fell.
        const ContextMenuSetup setup = context_menu_setup(c.click);
        EXPECT_EQ(setup.show_carrier, c.full);
        EXPECT_EQ(setup.height, c.full ? 280 : 140);
        EXPECT_DOUBLE_EQ(setup.x, c.x);
        EXPECT_DOUBLE_EQ(setup.y, c.y);
        EXPECT_EQ(setup.title, "999 kHz");
    }

    // A carrier view offers no channel or time-mark entries, whatever the state.
    ContextMenuClick hidden = carrier_view;
    hidden.channel_hidden = true;
    hidden.end_mark_next = true;
    const ContextMenuSetup short_menu = context_menu_setup(hidden);
    EXPECT_FALSE(short_menu.show_channel);
    EXPECT_FALSE(short_menu.mark_endtime);
    // The same click with just the mode changed: both flags now come through, so it was the mode
    // that held them back.
    hidden.mode = OverviewMode::CHANNELS_ALL;
    const ContextMenuSetup full_menu = context_menu_setup(hidden);
    EXPECT_TRUE(full_menu.show_channel);
    EXPECT_TRUE(full_menu.mark_endtime);
}

TEST(ContextMenu, EntriesActOnTheWindow) {
    // These captions are for a visible channel, so "Hide channel" is known, while "Show channel"
    // matches nothing and ends in the message box.
    const ContextMenuEvent events = context_menu_events(false, false);
    struct Case {
        std::string command;
        bool playing;
        Calls calls;
    };
    const Case cases[] = {
        {"Play / Pause", false, {"dismiss", "restart_player 999"}},
        // Whatever plays, even another channel, stops.
        {"Play / Pause", true, {"dismiss", "stop_player"}},
        {"High resolution carrier view", false, {"dismiss", "carrier_view 999"}},
        {"Hide channel", false, {"dismiss", "set_slot_state 999", "rebuild"}},
        {"Toggle bookmark", false, {"dismiss", "reload_scales", "align_content", "update_player_marker"}},
        {"Dismiss", false, {"dismiss"}},
        // A caption of an earlier menu is no longer a command.
        {"Show channel", false, {"dismiss", "box Not implemented / Sorry, feature is not implemented"}},
    };
    for (const auto& c : cases) {
        // A new target for each case, since a command takes the ownership away and the log must
        // start empty.
        RecordingTarget target;
        target.playing = c.playing;
        context_menu_command(target, events, 999, at_21h, c.command);
        EXPECT_EQ(target.calls, c.calls) << c.command;
    }

    RecordingTarget target;
    context_menu_command(target, events, 999, at_21h, "Play / Pause");
    EXPECT_EQ(target.restart_date, at_21h);
}

TEST(ContextMenu, NothingRunsOnceTheMenuNoLongerOwnsTheOverview) {
    RecordingTarget target;
    // The ownership test comes before the dismissal, so even "dismiss" is absent from the log: a
    // late command must not close or change what took the menu's place.
    target.owned = false;
    context_menu_command(target, context_menu_events(false, false), 999, at_21h, "Play / Pause");
    EXPECT_TRUE(target.calls.empty());
}

TEST(ContextMenu, ToggleBookmarkTwiceLeavesTheListAsItWas) {
    RecordingTarget target;
    // 999.5 stands beside the 999 to be toggled, so a comparison on whole kHz would remove the
    // wrong entry.
    target.bookmarks = nlohmann::ordered_json::parse("[1000, 999.5, 531]");
    const ContextMenuEvent events = context_menu_events(false, false);
    context_menu_command(target, events, 999, at_21h, "Toggle bookmark");
    // A new bookmark goes to the end, and a whole frequency is stored as an integer: 999, not
    // 999.0.
    EXPECT_EQ(target.bookmarks.dump(), "[1000,999.5,531,999]");
    target.owned = true;
    context_menu_command(target, events, 999, at_21h, "Toggle bookmark");
    EXPECT_EQ(target.bookmarks.dump(), "[1000,999.5,531]");

    // Stored as reals by an older sidecar: still the same channel.
    nlohmann::ordered_json reals = nlohmann::ordered_json::parse("[1000.0, 1000.0]");
    // The integer 1000 equals the stored 1000.0. One match is removed, not both, so a duplicate
    // takes two toggles to vanish.
    toggle_bookmark(reals, 1000);
    EXPECT_EQ(reals.dump(), "[1000.0]");
    toggle_bookmark(reals, 999.5);
    EXPECT_EQ(reals.dump(), "[1000.0,999.5]");

    // Without a data file nothing is redrawn.
    RecordingTarget empty;
    empty.with_data = false;
    context_menu_command(empty, events, 999, at_21h, "Toggle bookmark");
    EXPECT_EQ(empty.calls, Calls{"dismiss"});
}

TEST(ContextMenu, TimeMarksCycleAndRedrawWhenTheRangeChanges) {
    const Calls redraw{"dismiss", "reload_scales", "align_content", "update_player_marker"};
    const Calls quiet{"dismiss"};
    struct Step {
        UtcTime date;
        Calls calls;
        bool end_next;
        std::optional<UtcTime> start, end;
    };
    const UtcTime at_20h = utc_time(2024, 3, 5, 20, 0, 0);
    const Step steps[] = {
        {at_22h, quiet, true, at_22h, std::nullopt},      // first start: nothing drawn yet
        {at_21h, redraw, false, at_21h, at_22h},          // earlier end: the two change places
        {at_20h, redraw, true, at_20h, std::nullopt},     // a new start drops the range
        {at_20h, redraw, false, at_20h, at_20h},          // the same date twice
    };
    // One target serves all the steps, because each row starts from the marks the row before it
    // left behind.
    RecordingTarget target;
    for (const auto& step : steps) {
        target.owned = true;
        target.calls.clear();
        // The caption alternates between start and end, so the events are built anew from the
        // marks before each command; the caption of the step before would no longer match.
        const ContextMenuEvent events = context_menu_events(false, target.marks.end_is_next());
        context_menu_command(target, events, 999, step.date, events.MARK_TIME);
        EXPECT_EQ(target.calls, step.calls);
        EXPECT_EQ(target.marks.end_is_next(), step.end_next);
        EXPECT_EQ(target.marks.start(), step.start);
        EXPECT_EQ(target.marks.end(), step.end);
    }
    // The last row set start and end to the same date, and such an empty range still counts as
    // complete.
    EXPECT_TRUE(target.marks.complete());
    target.marks.reset();  // a new session
    EXPECT_FALSE(target.marks.end_is_next());
    EXPECT_FALSE(target.marks.start());
    EXPECT_EQ(context_menu_events(false, target.marks.end_is_next()).MARK_TIME, "Mark start time");
}

}  // namespace
}  // namespace brellix::app
