/*
 * Builds the menu's texts, size and position from plain values, then turns a pressed caption into
 * calls on a ContextMenuTarget. The flags context_menu_setup puts in its result are the ones
 * context_menu_events and context_menu_captions take as arguments. Nothing is remembered here
 * between opening and press, so the caller must pass context_menu_command the captions the menu
 * was built with.
 */
#include "app/context_menu_choice.h"

#include <algorithm>
#include <cmath>

#include "view/display_density.h"
#include "app/hover_readout.h"

namespace brellix::app {

ContextMenuEvent context_menu_events(bool show_channel, bool mark_endtime) {
    ContextMenuEvent events;
    events.MARK_TIME = mark_endtime ? "Mark end time" : "Mark start time";
    events.SHOWHIDE = show_channel ? "Show channel" : "Hide channel";
    return events;
}

std::vector<std::string> context_menu_captions(const ContextMenuEvent& events, bool show_carrier) {
    if (!show_carrier) return {events.PLAYPAUSE, events.DISMISS};
    return {events.PLAYPAUSE, events.CARRIER_DIAGRAM, events.MARK_TIME,
            events.TOGGLE_BM, events.SHOWHIDE,        events.DISMISS};
}

int context_menu_height(bool show_carrier) {
    return dp_int(70 + (show_carrier ? 6 : 2) * context_menu_button_height);
}

ContextMenuSetup context_menu_setup(const ContextMenuClick& click) {
    ContextMenuSetup setup;
    setup.title = frequency_khz_text(click.frequency_khz) + " kHz";
    // Window minus container coordinates.
    const double x_offset = click.window_x - click.local_x;
    if (click.mode == OverviewMode::CHANNELS_ONE) {
        // The local parts cancel out: window_x 500 and local_x 420 give an offset of 80, so x is
        // 420 + 80 + 2 = 502.
        setup.x = click.local_x + x_offset + 2;
    } else {
        setup.show_channel = click.channel_hidden;
        setup.mark_endtime = click.end_mark_next;
        setup.show_carrier = click.mode == OverviewMode::CHANNELS_ALL;
        setup.x = click.channel_centre_local_x + x_offset + click.zoom_factor_x;
    }
    setup.height = context_menu_height(setup.show_carrier);
    // The height must be known first, since y is the lower edge. At density 1 the full menu is 280
    // high: window_y 300 gives 18, while 200 gives -82 and is raised to 0.
    setup.y = std::max(0.0, click.window_y - setup.height - 2);
    return setup;
}

namespace {

bool same_frequency(const nlohmann::ordered_json& entry, double frequency_khz) {
    // The type test comes first because get<double>() throws on a text entry. A stored integer 999
    // still equals 999.0.
    return entry.is_number() && entry.get<double>() == frequency_khz;
}

void mark_time(ContextMenuTarget& target, UtcTime date) {
    // When mark() returns false, nothing is redrawn.
    if (!target.time_marks().mark(date)) return;
    target.reload_scales();
    target.align_content();
    target.update_player_marker(false);
}

}  // namespace

void toggle_bookmark(nlohmann::ordered_json& bookmarks, double frequency_khz) {
    if (!bookmarks.is_array()) bookmarks = nlohmann::ordered_json::array();
    const auto found = std::find_if(bookmarks.begin(), bookmarks.end(),
                                    [&](const auto& entry) { return same_frequency(entry, frequency_khz); });
    if (found != bookmarks.end()) {
        // Only one entry goes, so a frequency stored twice stays bookmarked until the next toggle.
        bookmarks.erase(found);
    } else if (std::trunc(frequency_khz) == frequency_khz && std::abs(frequency_khz) < 1e15) {
        // The bound of 1e15 keeps this cast within the integer's range. 999.0 is stored as 999,
        // while 4.5 takes the branch below.
        bookmarks.push_back(static_cast<std::int64_t>(frequency_khz));
    } else {
        bookmarks.push_back(frequency_khz);
    }
}

void context_menu_command(ContextMenuTarget& target, const ContextMenuEvent& events, double frequency_khz,
                          UtcTime date, const std::string& command) {
    // Must be tested before dismiss_menu, which clears the ownership.
    if (!target.menu_owns_overview()) return;
    target.dismiss_menu();
    if (command == events.PLAYPAUSE) {
        if (target.is_radio_playing()) {
            target.stop_player();
        } else {
            target.restart_player(frequency_khz, date);
        }
    } else if (command == events.TOGGLE_BM) {
        nlohmann::ordered_json* bookmarks = target.bookmark_list();
        if (bookmarks == nullptr) return;
        toggle_bookmark(*bookmarks, frequency_khz);
        target.reload_scales();
        target.align_content();
        // The alignment draws the marker shifted by the image's move since the last
        // press; placing it again puts it back on the play position.
        target.update_player_marker(false);
    } else if (command == events.CARRIER_DIAGRAM) {
        target.on_generate_carrier_view(frequency_khz);
    } else if (command == events.SHOWHIDE) {
        target.set_slot_state(frequency_khz);
        target.on_reload_overview_image(false);
    } else if (command == events.MARK_TIME) {
        mark_time(target, date);
    } else if (command == events.DISMISS) {
        // Closing the menu was all.
    } else {
        target.message_box("Not implemented", "Sorry, feature is not implemented");
    }
}

}  // namespace brellix::app
