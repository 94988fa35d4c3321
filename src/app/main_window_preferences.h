#pragma once
// The main window's settings: the default of every preference key, reading a key
// with its default, the settings the window keeps while it runs, and the one set
// written back at close.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"
#include "platform/store_file_problem.h"
#include "platform/utc_time.h"

namespace brellix::app {

using PrefValue = nlohmann::ordered_json;

// The preferences store as the window uses it.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    // The stored value, or nothing when the key is absent.
    virtual std::optional<PrefValue> get(std::string_view key) const = 0;
    // Adds or replaces one key and writes the file.
    virtual Status update(std::string_view key, const PrefValue& value) = 0;
    // Replaces the whole stored set (an object, in key order) and writes the file.
    virtual Status replace(const PrefValue& entries) = 0;
    // What was wrong with the file when it was opened; none for a store in memory.
    virtual std::optional<StoreFileProblem> file_problem() const { return std::nullopt; }
    // Moves a damaged file aside now, so that the user can be told where it went.
    virtual void set_damaged_file_aside() {}
};

// Every key the window reads, with its default, in the order of the table. The
// date of `update_check_next` is today's UTC date; the CAT port's name depends
// on the operating system.
PrefValue config_defaults_for(std::string_view today_utc_date, std::string_view os_name);
// The table of this run, made once at first use.
const PrefValue& config_defaults();

// The stored value of a key in the default table, or its default when the store
// has none or holds a value of another form than the key takes, or a number
// beyond its range (a hand-edited file never stops the window). A key outside
// the table throws std::out_of_range.
PrefValue read_pref(const PreferenceStore& store, std::string_view key, const PrefValue& defaults = config_defaults());
// Stores one key at once; a null value is skipped.
Status write_pref(PreferenceStore& store, std::string_view key, const PrefValue& value);

// True when `value` has the form the key takes; a number (of a pair too) must
// lie within what the key's control gives (a volume from 0 to 1, a window
// within the toolkit's largest size, ...).
bool preference_has_expected_form(std::string_view key, const PrefValue& value, const PrefValue& defaults);

// The settings the window keeps in its fields while it runs.
struct WindowSettings {
    PrefValue player_parameters = PrefValue::object();
    double volume_level = 0.5;
    PrefValue spikefilter = 0.5;
    PrefValue highpass = 100;
    std::optional<std::string> demodulator;
    std::string recording_path;
    std::string recording_path_selection;
    std::string recording_file_format;
    PrefValue balance = 0;
    bool presentation_mode = false;  // never read: every start begins without it
    std::string frequency_resolution;
    std::string sound_device;
    std::string sound_device_api;
    std::string csv_folder;
    PrefValue import_path;  // a path text or a list of them
    std::string import_method;
    std::string update_check_state;
    UtcTime update_check_next{};
    PrefValue import_parameters = PrefValue::object();
    std::string qth;
    std::int64_t max_threads = 0;
    PrefValue manual_tuning_frequency_khz;  // null: none
    PrefValue sdr_sampling_rate_offset_manual_absolute = 0;
    PrefValue sdr_sampling_rate_offset_manual_linear = 0;
    std::string mwlist_email;
    std::string mwlist_omid;
    bool log_enable_mwlist_upload = false;
    PrefValue log_window_pos;
    bool log_enable_exact_frequency = true;
    std::string import_qth_uuid;
    PrefValue lru_countries = PrefValue::array();
    PrefValue lru_languages = PrefValue::array();
    PrefValue logbook_search_parameters = PrefValue::object();
    std::string phasing_default;
    PrefValue phasing_balance_max = 200;
    std::string scaling;
    PrefValue carrier_view_last_parameters = PrefValue::object();
    // Applied to the window at construction, not kept.
    std::optional<std::pair<int, int>> win_size;
    std::optional<std::pair<int, int>> win_pos;
    // Read by the late start-up.
    std::string cat_serial_port_name;
    std::string cat_serial_port_mode;
};

// The construction's reading, in its order.
WindowSettings read_window_settings(const PreferenceStore& store, const PrefValue& defaults = config_defaults());
// The late start-up's reading of the CAT port.
void read_cat_settings(const PreferenceStore& store, WindowSettings& settings,
                       const PrefValue& defaults = config_defaults());

// The window's facts at close that are not settings.
struct CloseFacts {
    std::pair<int, int> window_size;
    std::pair<int, int> window_position;
    bool database_panel_open = false;
    bool logbook_panel_open = false;
    // The station-database panel's filter, which it stores at once while running.
    PrefValue flist_active_locations;
};

// The keys written at close, in their order (after `version`).
const std::vector<std::string_view>& close_list();
// The whole stored set after a close: `version` first, then the close list's keys
// that have a value. Written with one replace, so the file is never left half
// written.
PrefValue close_entries(const WindowSettings& settings, const CloseFacts& facts, std::int64_t program_build);

// Python's round(x, 3), as the volume is stored.
double round_to_three_decimals(double value);

}  // namespace brellix::app
