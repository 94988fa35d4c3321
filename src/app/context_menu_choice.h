#pragma once
// The right-click menu of the overview image without its widget: the captions
// of its entries (each caption is also the word a press reports), which entries
// a menu shows, where it opens, and what a pressed entry does to the window.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/time_mark_cycle.h"
#include "app/window_constants.h"
#include "platform/utc_time.h"

namespace brellix::app {

// The captions of one menu. Two depend on the clicked point: the time-mark entry
// and the show/hide entry; the defaults are the captions before any menu.
struct ContextMenuEvent {
    std::string PLAYPAUSE = "Play / Pause";
    std::string CARRIER_DIAGRAM = "High resolution carrier view";
    std::string MARK_TIME = "Mark start time";
    std::string TOGGLE_BM = "Toggle bookmark";
    std::string SHOWHIDE = "Show / hide frequency";
    std::string DISMISS = "Dismiss";
};

// show_channel: the clicked channel is hidden; mark_endtime: the end mark is next.
ContextMenuEvent context_menu_events(bool show_channel, bool mark_endtime);

// Height of an entry, in dp.
inline constexpr int context_menu_button_height = 35;
// Captions from top to bottom: all six when show_carrier, else play/pause and
// dismiss only.
std::vector<std::string> context_menu_captions(const ContextMenuEvent& events, bool show_carrier);
// In window pixels: 70 dp plus 35 dp per entry, title included (280 or 140 at
// density 1). In dp like the popup's title and margins, so that every entry
// stays in the popup at any display scaling.
int context_menu_height(bool show_carrier);
// Width of the menu's popup, in dp.
inline constexpr int context_menu_width_dp = 250;

// The menu for a right click at a valid point of the image.
struct ContextMenuSetup {
    std::string title;  // "999 kHz"
    bool show_channel = false;
    bool show_carrier = false;
    bool mark_endtime = false;
    int height = 0;
    // Lower-left corner in window pixels, y upward.
    double x = 0.0;
    double y = 0.0;
};

// What the window knows of the click. Window positions have y upward; `local_x`
// is the pointer in the image container, `channel_centre_local_x` the centre
// line of the slot column under it there.
struct ContextMenuClick {
    OverviewMode mode = OverviewMode::CHANNELS_ALL;
    double frequency_khz = 0.0;
    double window_x = 0.0;
    double window_y = 0.0;
    double local_x = 0.0;
    double channel_centre_local_x = 0.0;
    int zoom_factor_x = 1;
    bool channel_hidden = false;
    bool end_mark_next = false;
};

// A carrier view gets the short menu 2 pixels right of the pointer; the overview
// gets the full one `zoom_factor_x` pixels right of the clicked column's centre
// line. Either hangs 2 pixels below the pointer and rests on the window's bottom
// edge when it would reach below it; nothing keeps it from the right edge.
ContextMenuSetup context_menu_setup(const ContextMenuClick& click);

// What the menu's entries act on.
class ContextMenuTarget {
public:
    virtual ~ContextMenuTarget() = default;
    // The open menu still owns the overview; dismissing it clears that.
    virtual bool menu_owns_overview() const = 0;
    virtual void dismiss_menu() = 0;
    virtual bool is_radio_playing() const = 0;
    virtual void stop_player() = 0;
    virtual void restart_player(double frequency_khz, UtcTime date) = 0;
    // The active analysis's bookmarks (kHz) as the sidecar keeps them; null
    // without a data file.
    virtual nlohmann::ordered_json* bookmark_list() = 0;
    virtual void reload_scales() = 0;
    virtual void align_content() = 0;
    virtual void update_player_marker(bool scroll) = 0;
    virtual void on_generate_carrier_view(double frequency_khz) = 0;
    // Hides a shown channel or shows a hidden one.
    virtual void set_slot_state(double frequency_khz) = 0;
    virtual void on_reload_overview_image(bool change_analysis) = 0;
    virtual TimeMarkCycle& time_marks() = 0;
    virtual void message_box(const std::string& title, const std::string& text) = 0;
};

// Removes the first bookmark equal to the frequency, or appends it (a whole
// number as an integer, as the sidecar has always held them).
void toggle_bookmark(nlohmann::ordered_json& bookmarks, double frequency_khz);

// A press on an entry of the menu built with `events`, for the point the menu
// was opened on. Runs only while that menu owns the overview and closes it first.
void context_menu_command(ContextMenuTarget& target, const ContextMenuEvent& events, double frequency_khz,
                          UtcTime date, const std::string& command);

}  // namespace brellix::app
