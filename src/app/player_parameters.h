#pragma once
// Per-frequency player settings. The band pass, notches and eliminator switches
// of every tuned frequency live in the preference `player_parameters`; the
// synchronous-AM carrier offset and the phasing live in the data file's viewing
// state. When the player moves to another frequency, send_player_parameters
// hands that frequency's settings to the player panel and its band-pass editor.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/main_window_preferences.h"
#include "app/player_host.h"
#include "app/player_widget_interface.h"
#include "platform/key_index.h"

namespace brellix::app {

// The per-frequency mappings. The panel keeps the mapping of the frequency it
// plays and changes it in place, so each lives in a shared object of its own
// (a mapping inside one JSON object would move when a new key is added).
class PlayerParameterStore {
public:
    // From the preference (an object of frequency key -> mapping); anything else
    // starts empty.
    explicit PlayerParameterStore(const nlohmann::ordered_json& stored);
    bool contains(const std::string& key) const { return place_of(key) < entries_.size(); }
    // The mapping of a key, made empty on first use.
    FrequencyParameters entry(const std::string& key);
    // Every mapping as the preference stores it, in the order of first use.
    nlohmann::ordered_json to_json() const;

private:
    // The entry's place, or entries_.size() when there is none.
    std::size_t place_of(std::string_view key) const;
    // Appends a new key's entry.
    FrequencyParameters& add(std::string key, nlohmann::ordered_json mapping);

    std::vector<std::pair<std::string, FrequencyParameters>> entries_;
    KeyIndex index_;  // the keys of entries_
};

class PlayerParameters {
public:
    PlayerParameters(PlayerHost& host, PlayerWidgetInterface& panel, WindowSettings& settings);

    // Hands the panel the settings of `frequency_khz`; nothing when the play
    // position already holds that frequency.
    void send_player_parameters(double frequency_khz);

    PlayerParameterStore& store() { return store_; }
    // Writes the mappings back into the settings (before they are saved).
    void store_into_settings();

private:
    PlayerHost& host_;
    PlayerWidgetInterface& panel_;
    WindowSettings& settings_;
    PlayerParameterStore store_;
};

}  // namespace brellix::app
