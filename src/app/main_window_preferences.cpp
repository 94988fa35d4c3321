/*
 * Turns stored preferences into WindowSettings and back into the entries written at close. Reading
 * goes through read_pref, which tests each stored value with preference_has_expected_form and
 * takes the default when the test fails, so the conversions in read_window_settings can rely on
 * the type. The defaults therefore serve twice, as fallback and as the pattern for keys without a
 * rule of their own. A new setting kept over a close needs a default, a read, a name in close_list
 * and a line in close_entries.
 */
#include "app/main_window_preferences.h"

#include <stdexcept>

#include "app/update_check_flow.h"
#include "model/data_loader.h"
#include "model/phasing_limits.h"
#include "platform/number_text.h"
#include "platform/os_platform.h"
#include "platform/constants.h"
#include "platform/real_bounds.h"

namespace brellix::app {

namespace {

// The range of a number that a key takes, as its control sets it; a stored
// number beyond (NaN too) takes the key's default.
struct NumberRange {
    std::string_view key;
    double low;
    double high;
    bool above_low = false;  // `low` itself is beyond too
};
// Window places and sizes in pixels: the toolkit's largest widget.
constexpr double kMostWindowPixels = 16777215;
// Pair keys such as "win_pos" have one entry here, which applies to both of their numbers.
constexpr NumberRange kNumberRanges[] = {
    {"volume", 0.0, 1.0},
    {"spikefilter", 0.0, 1.0},
    {"highpass", 20.0, 400.0},
    {"balance", -1.0, 1.0},
    {"phasing_balance_max", kLeastPhasingBalanceMaxPercent, kMostPhasingBalanceMaxPercent},
    {"manual_tuning_frequency_khz", -static_cast<double>(kMaxChannelKhz), static_cast<double>(kMaxChannelKhz)},
    {"win_size", 0.0, kMostWindowPixels},
    {"win_pos", -kMostWindowPixels, kMostWindowPixels},
    {"log_window_pos", -kMostWindowPixels, kMostWindowPixels},
    // What the compensation dialog takes: above -500 Hz, at most 500 Hz.
    {"sdr_sampling_rate_offset_manual", -500.0, 500.0, true},
};

// Gives null for a key without a range. The pointer is into the constant table, so it stays valid
// for the whole run.
const NumberRange* number_range(std::string_view key) {
    for (const NumberRange& range : kNumberRanges)
        if (range.key == key) return &range;
    return nullptr;
}

// A key without a range takes any number. For "sdr_sampling_rate_offset_manual" the lower end is
// open: -499.9 and 500 pass, -500 does not.
bool in_range(std::string_view key, const PrefValue& v) {
    const NumberRange* range = number_range(key);
    if (range == nullptr) return v.is_number();
    if (!v.is_number() || !is_within(v.get<double>(), range->low, range->high)) return false;
    return !range->above_low || v.get<double>() > range->low;
}

// Tests the first two elements only; callers that want exactly two compare the size themselves.
// The size test comes first because the loop indexes without a check.
bool is_number_pair(std::string_view key, const PrefValue& v, std::size_t at_least = 2) {
    if (!v.is_array() || v.size() < at_least) return false;
    for (std::size_t i = 0; i < 2; ++i)
        if (!in_range(key, v[i])) return false;
    return true;
}

// Whole pixels; the pair lies within kMostWindowPixels (the key's range).
std::pair<int, int> int_pair(const PrefValue& v) {
    // Indexes and converts without a test, so the value must have passed is_number_pair before.
    return {saturating_cast<int>(v[0].get<double>()), saturating_cast<int>(v[1].get<double>())};
}

// Throws if the value is not a string, so it is used on values whose form was tested.
std::string text(const PrefValue& v) { return v.get<std::string>(); }

}  // namespace

// The JSON kind of a default matters as much as its value: a key without a special rule accepts
// only stored values of the same kind. Turning a number into a string here would make stored
// numbers for that key fall back to the default.
PrefValue config_defaults_for(std::string_view today_utc_date, std::string_view os_name) {
    PrefValue d = PrefValue::object();
    d["csv_folder"] = ".";
    d["import_path"] = ".";
    d["import_method"] = "f10k";
    d["win_size"] = {1200, 800};
    // Null stands for no stored position; read_window_settings then leaves win_pos as it was
    // initialised.
    d["win_pos"] = nullptr;
    d["player_parameters"] = PrefValue::object();
    d["volume"] = 0.5;
    d["spikefilter"] = 0.5;
    d["highpass"] = 100;
    d["demodulator"] = nullptr;
    d["cat_serial_port_name"] = os_name == "Windows" ? "COM15" : "/dev/tty1";
    d["cat_serial_port_mode"] = "OFF";
    d["recording_path_selection"] = std::string(RecordPathSelection::CSV);
    d["recording_path"] = "";
    d["recording_file_format"] = "WAV";
    d["balance"] = 0;
    d["presentation_mode"] = false;
    d["frequency_resolution"] = "1.0";
    d["sound_device"] = "";
    d["sound_device_api"] = "";
    d["carrier_view_parameters"] = PrefValue::object();
    d["update_check"] = "ask";
    // The default is today, in the same text form that close_entries writes.
    d["update_check_next"] = std::string(today_utc_date);
    d["import_parameters"] = PrefValue::object();
    d["qth"] = "not set";
    d["max_threads"] = 0;
    // The explicit array() keeps this a list; a brace list around one single value is ambiguous
    // with the JSON library.
    d["flist_active_locations"] = PrefValue::array({"All"});
    d["manual_tuning_frequency_khz"] = nullptr;
    d["sdr_sampling_rate_offset_manual"] = {0, 0};
    d["mwlist_email"] = "";
    d["mwlist_omid"] = "";
    d["show_database"] = false;
    d["show_logbook"] = false;
    d["log_enable_mwlist_upload"] = false;
    d["log_window_pos"] = {0, 0};
    d["log_enable_exact_frequency"] = true;
    d["import_qth_uuid"] = "";
    d["lru_countries"] = PrefValue::array();
    d["lru_languages"] = PrefValue::array();
    d["logbook_search_parameters"] = PrefValue::object();
    d["phasing_default"] = "A";
    d["phasing_balance_max"] = 200;
    d["scaling"] = "auto";
    return d;
}

// Built once, on the first call. The date in "update_check_next" thus stays that of the first
// call, even if the program runs past midnight.
const PrefValue& config_defaults() {
    static const PrefValue defaults =
        config_defaults_for(utc_date_text(std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now())),
                            operating_system_name());
    return defaults;
}

// Keys whose default cannot describe them come first: those that may be null, pairs, dates and
// whole numbers. The rest are compared with the kind of their default. Only form and range are
// tested, so an unknown word for a text setting such as "scaling" passes. The key must exist in
// defaults, otherwise at() throws.
bool preference_has_expected_form(std::string_view key, const PrefValue& value, const PrefValue& defaults) {
    const PrefValue& fallback = defaults.at(std::string(key));
    if (key == "win_size" || key == "log_window_pos") return is_number_pair(key, value) && value.size() == 2;
    if (key == "win_pos") return value.is_null() || (is_number_pair(key, value) && value.size() == 2);
    // A longer array is accepted too; the reader takes the first two numbers, and close_entries
    // writes back just those.
    if (key == "sdr_sampling_rate_offset_manual") return is_number_pair(key, value);
    if (key == "demodulator") return value.is_null() || value.is_string();
    if (key == "manual_tuning_frequency_khz") return value.is_null() || in_range(key, value);
    // The text must also parse as a date, because read_window_settings dereferences the parsed
    // result.
    if (key == "update_check_next") return value.is_string() && parse_utc_date_text(text(value)).has_value();
    // One path or a list of paths; an empty list passes as well.
    if (key == "import_path") {
        if (value.is_string()) return true;
        if (!value.is_array()) return false;
        for (const auto& item : value)
            if (!item.is_string()) return false;
        return true;
    }
    // Stricter than the number rule below: 4 passes, while 4.0 is a real in JSON and gives the
    // default.
    if (key == "max_threads") return value.is_number_integer();
    if (fallback.is_boolean()) return value.is_boolean();
    // Integers and reals are alike here, so a stored 100 or 100.5 both suit "highpass".
    if (fallback.is_number()) return in_range(key, value);
    if (fallback.is_string()) return value.is_string();
    if (fallback.is_object()) return value.is_object();
    if (fallback.is_array()) return value.is_array();
    return true;
}

PrefValue read_pref(const PreferenceStore& store, std::string_view key, const PrefValue& defaults) {
    const auto entry = defaults.find(std::string(key));
    if (entry == defaults.end()) throw std::out_of_range("no default for the preference " + std::string(key));
    const PrefValue& fallback = *entry;
    const auto stored = store.get(key);
    if (!stored || !preference_has_expected_form(key, *stored, defaults)) return fallback;
    return *stored;
}

Status write_pref(PreferenceStore& store, std::string_view key, const PrefValue& value) {
    // A null is not written and still counts as success, so an earlier stored value for the key
    // stays in place.
    if (value.is_null()) return succeeded();
    return store.update(key, value);
}

// Fills all it can from the store and leaves some keys to others: the two serial port settings
// come from read_cat_settings, and the panel switches "show_database" and "show_logbook" are not
// read here.
WindowSettings read_window_settings(const PreferenceStore& store, const PrefValue& defaults) {
    auto read = [&](std::string_view key) { return read_pref(store, key, defaults); };
    WindowSettings s;
    s.player_parameters = read("player_parameters");
    s.volume_level = read("volume").get<double>();
    s.spikefilter = read("spikefilter");
    s.highpass = read("highpass");
    // A null leaves the optional as it is, and close_entries later omits an empty one.
    if (const auto demodulator = read("demodulator"); demodulator.is_string()) s.demodulator = text(demodulator);
    s.recording_path = text(read("recording_path"));
    s.recording_path_selection = text(read("recording_path_selection"));
    s.recording_file_format = text(read("recording_file_format"));
    s.balance = read("balance");
    // Starts switched off whatever the store holds, although the state is written at close.
    s.presentation_mode = false;
    s.frequency_resolution = text(read("frequency_resolution"));
    s.sound_device = text(read("sound_device"));
    s.sound_device_api = text(read("sound_device_api"));
    s.csv_folder = text(read("csv_folder"));
    s.import_path = read("import_path");
    s.import_method = text(read("import_method"));
    s.update_check_state = text(read("update_check"));
    // Dereferenced without a test, since read_pref let through only a text that parses. The
    // default has to be a valid date for the same reason.
    s.update_check_next = *parse_utc_date_text(text(read("update_check_next")));
    s.import_parameters = read("import_parameters");
    s.qth = text(read("qth"));
    s.max_threads = read("max_threads").get<std::int64_t>();
    s.manual_tuning_frequency_khz = read("manual_tuning_frequency_khz");
    // The absolute part comes first and the linear part second; close_entries writes them in the
    // same order.
    const PrefValue offset = read("sdr_sampling_rate_offset_manual");
    s.sdr_sampling_rate_offset_manual_absolute = offset[0];
    s.sdr_sampling_rate_offset_manual_linear = offset[1];
    s.mwlist_email = text(read("mwlist_email"));
    s.mwlist_omid = text(read("mwlist_omid"));
    s.log_enable_mwlist_upload = read("log_enable_mwlist_upload").get<bool>();
    s.log_window_pos = read("log_window_pos");
    s.log_enable_exact_frequency = read("log_enable_exact_frequency").get<bool>();
    s.import_qth_uuid = text(read("import_qth_uuid"));
    s.lru_countries = read("lru_countries");
    s.lru_languages = read("lru_languages");
    s.logbook_search_parameters = read("logbook_search_parameters");
    s.phasing_default = text(read("phasing_default"));
    s.phasing_balance_max = read("phasing_balance_max");
    s.scaling = text(read("scaling"));
    s.carrier_view_last_parameters = read("carrier_view_parameters");
    if (const auto size = read("win_size"); !size.is_null()) s.win_size = int_pair(size);
    if (const auto pos = read("win_pos"); !pos.is_null()) s.win_pos = int_pair(pos);
    return s;
}

// Has to run on the same settings before close_entries does, because that writes both fields back
// and would otherwise store their initial values.
void read_cat_settings(const PreferenceStore& store, WindowSettings& settings, const PrefValue& defaults) {
    settings.cat_serial_port_name = text(read_pref(store, "cat_serial_port_name", defaults));
    settings.cat_serial_port_mode = text(read_pref(store, "cat_serial_port_mode", defaults));
}

// Names the preferences handled at close. The "version" entry that close_entries adds is not among
// them, and a listed key can be absent from its result when its value is null.
const std::vector<std::string_view>& close_list() {
    static const std::vector<std::string_view> keys = {
        "win_size", "win_pos", "player_parameters", "volume", "spikefilter", "highpass", "demodulator",
        "recording_path", "recording_path_selection", "recording_file_format", "cat_serial_port_name",
        "cat_serial_port_mode", "balance", "presentation_mode", "frequency_resolution", "sound_device",
        "sound_device_api", "carrier_view_parameters", "update_check", "update_check_next", "csv_folder",
        "import_path", "import_method", "import_parameters", "max_threads", "manual_tuning_frequency_khz",
        "sdr_sampling_rate_offset_manual", "mwlist_email", "mwlist_omid", "show_database", "show_logbook",
        "log_enable_mwlist_upload", "log_window_pos", "log_enable_exact_frequency", "import_qth_uuid",
        "lru_countries", "lru_languages", "logbook_search_parameters", "phasing_default", "phasing_balance_max",
        "scaling",
        // Stored by the station-database panel while running; kept over a close.
        "flist_active_locations"};
    return keys;
}

// Goes through text so that the result is the real nearest to the short decimal: 0.123456 becomes
// "0.123" and then 0.123.
double round_to_three_decimals(double value) { return *parse_real(fixed_text(value, 3)); }

// Joins the settings with what only the window knows at close: its size and position, which panels
// are open, and the active locations. It builds the entries and returns them without touching a
// store.
PrefValue close_entries(const WindowSettings& s, const CloseFacts& facts, std::int64_t program_build) {
    PrefValue v = PrefValue::object();
    v["version"] = program_build;
    v["win_size"] = {facts.window_size.first, facts.window_size.second};
    v["win_pos"] = {facts.window_position.first, facts.window_position.second};
    v["player_parameters"] = s.player_parameters;
    v["volume"] = round_to_three_decimals(s.volume_level);
    v["spikefilter"] = s.spikefilter;
    v["highpass"] = s.highpass;
    // Both branches have to be a PrefValue; the empty one is null and is dropped below.
    v["demodulator"] = s.demodulator ? PrefValue(*s.demodulator) : PrefValue();
    v["recording_path"] = s.recording_path;
    v["recording_path_selection"] = s.recording_path_selection;
    v["recording_file_format"] = s.recording_file_format;
    v["cat_serial_port_name"] = s.cat_serial_port_name;
    v["cat_serial_port_mode"] = s.cat_serial_port_mode;
    v["balance"] = s.balance;
    v["presentation_mode"] = s.presentation_mode;
    v["frequency_resolution"] = s.frequency_resolution;
    v["sound_device"] = s.sound_device;
    v["sound_device_api"] = s.sound_device_api;
    v["carrier_view_parameters"] = s.carrier_view_last_parameters;
    v["update_check"] = s.update_check_state;
    v["update_check_next"] = utc_date_text(s.update_check_next);
    v["csv_folder"] = s.csv_folder;
    v["import_path"] = s.import_path;
    v["import_method"] = s.import_method;
    v["import_parameters"] = s.import_parameters;
    v["max_threads"] = s.max_threads;
    v["manual_tuning_frequency_khz"] = s.manual_tuning_frequency_khz;
    v["sdr_sampling_rate_offset_manual"] = {s.sdr_sampling_rate_offset_manual_absolute,
                                            s.sdr_sampling_rate_offset_manual_linear};
    v["mwlist_email"] = s.mwlist_email;
    v["mwlist_omid"] = s.mwlist_omid;
    v["show_database"] = facts.database_panel_open;
    v["show_logbook"] = facts.logbook_panel_open;
    v["log_enable_mwlist_upload"] = s.log_enable_mwlist_upload;
    v["log_window_pos"] = s.log_window_pos;
    v["log_enable_exact_frequency"] = s.log_enable_exact_frequency;
    v["import_qth_uuid"] = s.import_qth_uuid;
    v["lru_countries"] = s.lru_countries;
    v["lru_languages"] = s.lru_languages;
    v["logbook_search_parameters"] = s.logbook_search_parameters;
    v["phasing_default"] = s.phasing_default;
    v["phasing_balance_max"] = s.phasing_balance_max;
    v["scaling"] = s.scaling;
    v["flist_active_locations"] = facts.flist_active_locations;
    // A key without a value is left out, as a single write of it would be.
    PrefValue written = PrefValue::object();
    // Looks at top-level values only, so a null inside an array or object would be kept.
    for (auto& [key, value] : v.items())
        if (!value.is_null()) written[key] = value;
    return written;
}

}  // namespace brellix::app
