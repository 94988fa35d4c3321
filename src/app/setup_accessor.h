#pragma once
// The settings accessor the Setup dialog works through: it reads every setting
// by key and writes each change at once into the window's settings, passing it
// on where a running part depends on it. Nothing reaches the preferences file
// before the window closes.

#include <optional>
#include <string>
#include <string_view>

#include "app/main_window_preferences.h"

namespace brellix::app {

// What a change sets going outside the settings themselves.
class SetupEffects {
public:
    virtual ~SetupEffects() = default;
    virtual void set_sound_device(const std::string& name, const std::string& api) = 0;
    virtual void apply_balance(double balance) = 0;
    virtual void set_carrier_view_max_threads(std::int64_t max_threads) = 0;
    virtual void open_cat_serial_port() = 0;
    virtual void set_window_minimum_size() = 0;
    virtual void set_player_frequency_resolution(const std::string& resolution) = 0;
    virtual void set_phasing_default(const std::string& phasing_default) = 0;
    virtual void set_player_phasing_balance_max(const PrefValue& value) = 0;
    virtual void show_qth_manager() = 0;
    virtual void message_box(const std::string& title, const std::string& text) = 0;
    // Nothing while no data file is loaded.
    virtual bool data_loaded() const = 0;
};

// Reads `key` (no value given) or writes it and returns the value now in force;
// null for a key it does not know and for the commands.
PrefValue setup_dialog_callback(WindowSettings& settings, SetupEffects& effects, std::string_view key,
                                const std::optional<PrefValue>& value = std::nullopt);

}  // namespace brellix::app
