#pragma once
// What the main window needs of the subsystems that sit beside it: the receiver
// controller, the receiving-location store and the player panel. Each is an
// interface with a do-nothing implementation, so the window runs whole before
// those subsystems are wired in.

#include <string>
#include <utility>
#include <vector>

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
};

}  // namespace brellix::app
