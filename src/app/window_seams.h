#pragma once
// What the main window needs of the subsystems that sit beside it: the receiver
// controller, the receiving-location store and the player panel. Each is an
// interface with a do-nothing implementation, so the window runs whole before
// those subsystems are wired in.

#include <string>
#include <utility>
#include <vector>

#include "platform/utc_time.h"

namespace brellix::app {

class RadioControl {
public:
    virtual ~RadioControl() = default;
    virtual void radio_startup() {}
    // (true, "") at once when the receiver is not running.
    virtual std::pair<bool, std::string> radio_shutdown() { return {true, {}}; }
    virtual void set_carrier_view_resolution_hz(double /*resolution*/) {}
    virtual void set_sound_device(const std::string& /*name*/, const std::string& /*api*/) {}
    // The player link turns the balance (-1 to 1) into the two channel gains.
    virtual void apply_balance(double /*balance*/) {}
    virtual std::vector<std::string> get_demodulator_list() const {
        return {"AM", "SAM", "FSAM", "LSB", "USB", "FM"};
    }
    virtual bool is_radio_playing() const { return false; }
    virtual void stop_player(bool /*close_file*/ = false) {}
    virtual void test(bool /*enable*/) {}
};

class LocationStore {
public:
    virtual ~LocationStore() = default;
    virtual bool empty() const { return false; }
    virtual void add_qth_entry(const std::string& /*name*/, const std::string& /*mwlist_id*/) {}
};

class PlayerPanel {
public:
    virtual ~PlayerPanel() = default;
    virtual void set_frequency_resolution(const std::string& /*resolution*/) {}
    virtual void set_phasing_balance_max(double /*value*/) {}
    virtual void set_demodulator(const std::string& /*name*/) {}
    virtual void set_volume(double /*level*/, bool /*mute*/) {}
    // --- pointer and hover (analysis view) ---
    // The carrier offset of the last click in a carrier view, in Hz.
    virtual void set_fsam_offset(double /*offset_hz*/) {}
    // The band-pass editor under a window position (pixels, y downward).
    virtual bool bandpass_contains(int /*x*/, int /*y*/) const { return false; }
    virtual void bandpass_on_mouse_pos(int /*x*/, int /*y*/) {}
    virtual void bandpass_on_mouse_pos_outside() {}
};

// --- pointer and hover (analysis view) ---
// The player link: playback at a point and the panels that follow the tuned
// frequency. Until it is wired in, a click only records the frequency.
class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    // Starts playback of the channel at the date.
    virtual void restart_player(double /*frequency_khz*/, UtcTime /*date*/) {}
    virtual void send_player_parameters() {}
    virtual void update_database_widget(double /*frequency_khz*/) {}
    virtual void update_logbook_widget(double /*frequency_khz*/) {}
    // Opens the carrier-view configuration for the channel.
    virtual void on_generate_carrier_view(double /*frequency_khz*/) {}
};

// The floating log editor, while one is open.
class LogEditorLink {
public:
    virtual ~LogEditorLink() = default;
    virtual bool is_open() const { return false; }
    // Its title bar is being dragged.
    virtual bool is_dragging() const { return false; }
    // It lies under a window position (pixels, y downward).
    virtual bool contains(int /*x*/, int /*y*/) const { return false; }
};

}  // namespace brellix::app
