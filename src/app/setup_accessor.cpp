/*
 * Serves the Setup dialog's reads and writes of settings by key. A key is looked up first among
 * the plain text members, then among functions that share one signature. Such a function stores a
 * fitting value, tells SetupEffects where something running depends on it, and returns what is now
 * in force. A value it refuses is not reported as an error: the caller gets the old setting back.
 */
#include "app/setup_accessor.h"

#include "app/update_check_flow.h"

namespace brellix::app {

namespace {

// A value that is no text becomes the empty text, so writing the number 5 to a text setting
// empties it.
std::string text_of(const PrefValue& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// A setting's read and write: `written` is the value to store, or null to read.
using Access = PrefValue (*)(WindowSettings& s, SetupEffects& effects, const PrefValue* written);

// Settings that are texts kept as they are, with nothing to pass on.
struct PlainText {
    std::string_view key;
    // A pointer to member lets one table row serve both the read and the write.
    std::string WindowSettings::*member;
};
constexpr PlainText kPlainTexts[] = {
    {"recording_file_format", &WindowSettings::recording_file_format},
    {"cat", &WindowSettings::cat_serial_port_mode},
    {"recording_path_selection", &WindowSettings::recording_path_selection},
    {"recording_path", &WindowSettings::recording_path},
    {"scaling", &WindowSettings::scaling},
};

PrefValue sound_device(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    // Anything but an array of at least two elements is ignored; elements after the second are not
    // looked at.
    if (v != nullptr && v->is_array() && v->size() >= 2) {
        s.sound_device = text_of((*v)[0]);
        s.sound_device_api = text_of((*v)[1]);
        effects.set_sound_device(s.sound_device, s.sound_device_api);
    }
    return PrefValue::array({s.sound_device, s.sound_device_api});
}

PrefValue balance(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    if (v != nullptr && v->is_number()) {
        // Kept as the number came, so a whole number stays one in the settings, while the effect
        // gets it as a double.
        s.balance = *v;
        effects.apply_balance(v->get<double>());
    }
    return s.balance;
}

PrefValue max_threads(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    // A fractional number or a text changes nothing, and the old limit is returned.
    if (v != nullptr && v->is_number_integer()) {
        s.max_threads = v->get<std::int64_t>();
        effects.set_carrier_view_max_threads(s.max_threads);
    }
    return s.max_threads;
}

PrefValue cat_comport(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    if (v != nullptr) {
        s.cat_serial_port_name = text_of(*v);
        // The call carries no port name, so the setting is stored before it.
        effects.open_cat_serial_port();
    }
    return s.cat_serial_port_name;
}

PrefValue presentation_mode(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    if (v != nullptr && v->is_boolean()) {
        s.presentation_mode = v->get<bool>();
        // As with the serial port, the new mode is in the settings before this call, which passes
        // no value.
        effects.set_window_minimum_size();
    }
    return s.presentation_mode;
}

PrefValue check_for_updates(WindowSettings& s, SetupEffects&, const PrefValue* v) {
    // A boolean answer ends the "ask" state for good. A read never changes it, and "ask" then
    // reads as false, just like "no".
    if (v != nullptr && v->is_boolean()) s.update_check_state = v->get<bool>() ? update_check_state::YES : update_check_state::NO;
    return s.update_check_state == update_check_state::YES;
}

PrefValue enable_offset_logging(WindowSettings& s, SetupEffects&, const PrefValue* v) {
    if (v != nullptr && v->is_boolean()) s.log_enable_exact_frequency = v->get<bool>();
    return s.log_enable_exact_frequency;
}

PrefValue frequency_resolution(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    if (v != nullptr) {
        s.frequency_resolution = text_of(*v);
        effects.set_player_frequency_resolution(s.frequency_resolution);
    }
    return s.frequency_resolution;
}

// Read only: a written value is ignored, and the folder is reported only while data is loaded.
PrefValue csv_path(WindowSettings& s, SetupEffects& effects, const PrefValue*) {
    return effects.data_loaded() ? s.csv_folder : std::string();
}

PrefValue phasing_default(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    if (v != nullptr) {
        s.phasing_default = text_of(*v);
        // Without loaded data the change is only stored; there is nothing yet to pass it on to.
        if (effects.data_loaded()) effects.set_phasing_default(s.phasing_default);
    }
    return s.phasing_default;
}

PrefValue phasing_balance_max(WindowSettings& s, SetupEffects& effects, const PrefValue* v) {
    if (v != nullptr && v->is_number()) {
        s.phasing_balance_max = *v;
        effects.set_player_phasing_balance_max(s.phasing_balance_max);
    }
    return s.phasing_balance_max;
}

// A command: it opens the manager whether or not a value comes with the key.
PrefValue manage_qth(WindowSettings&, SetupEffects& effects, const PrefValue*) {
    effects.show_qth_manager();
    return nullptr;
}

// Both texts are replaced together or not at all, and are returned in the order they are accepted.
PrefValue mwlist(WindowSettings& s, SetupEffects&, const PrefValue* v) {
    if (v != nullptr && v->is_array() && v->size() >= 2) {
        s.mwlist_email = text_of((*v)[0]);
        s.mwlist_omid = text_of((*v)[1]);
    }
    return PrefValue::array({s.mwlist_email, s.mwlist_omid});
}

PrefValue error(WindowSettings&, SetupEffects& effects, const PrefValue* v) {
    // Only a call with a value shows the box; a plain read does nothing.
    if (v != nullptr) effects.message_box("Error", text_of(*v));
    return nullptr;
}

struct Keyed {
    std::string_view key;
    Access access;
};
// Searched after kPlainTexts, so a key listed in both tables would never reach its function here.
constexpr Keyed kAccesses[] = {
    {"sound_device", sound_device},
    {"balance", balance},
    {"max_threads", max_threads},
    {"cat_comport", cat_comport},
    {"presentation_mode", presentation_mode},
    {"check_for_updates", check_for_updates},
    {"enable_offset_logging", enable_offset_logging},
    {"frequency_resolution", frequency_resolution},
    {"csv_path", csv_path},
    {"phasing_default", phasing_default},
    {"phasing_balance_max", phasing_balance_max},
    {"manage_qth", manage_qth},
    {"mwlist", mwlist},
    {"error", error},
};

}  // namespace

PrefValue setup_dialog_callback(WindowSettings& s, SetupEffects& effects, std::string_view key,
                                const std::optional<PrefValue>& value) {
    // A null value counts as a read, so no setting can be cleared by writing null. The pointer
    // refers into `value` and is used only during this call.
    const PrefValue* written = value.has_value() && !value->is_null() ? &*value : nullptr;
    for (const PlainText& setting : kPlainTexts) {
        if (setting.key != key) continue;
        if (written != nullptr) s.*setting.member = text_of(*written);
        return s.*setting.member;
    }
    for (const Keyed& entry : kAccesses)
        if (entry.key == key) return entry.access(s, effects, written);
    return nullptr;
}

}  // namespace brellix::app
