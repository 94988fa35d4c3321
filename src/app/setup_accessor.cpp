#include "app/setup_accessor.h"

#include "app/update_check_flow.h"

namespace brellix::app {

namespace {
std::string text_of(const PrefValue& value) { return value.is_string() ? value.get<std::string>() : std::string(); }
}  // namespace

PrefValue setup_dialog_callback(WindowSettings& s, SetupEffects& effects, std::string_view key,
                                const std::optional<PrefValue>& value) {
    const bool write = value.has_value() && !value->is_null();
    if (key == "sound_device") {
        if (write && value->is_array() && value->size() >= 2) {
            s.sound_device = text_of((*value)[0]);
            s.sound_device_api = text_of((*value)[1]);
            effects.set_sound_device(s.sound_device, s.sound_device_api);
        }
        return PrefValue::array({s.sound_device, s.sound_device_api});
    }
    if (key == "recording_file_format") {
        if (write) s.recording_file_format = text_of(*value);
        return s.recording_file_format;
    }
    if (key == "balance") {
        if (write && value->is_number()) {
            s.balance = *value;
            effects.apply_balance(value->get<double>());
        }
        return s.balance;
    }
    if (key == "max_threads") {
        if (write && value->is_number_integer()) {
            s.max_threads = value->get<std::int64_t>();
            effects.set_carrier_view_max_threads(s.max_threads);
        }
        return s.max_threads;
    }
    if (key == "cat") {
        if (write) s.cat_serial_port_mode = text_of(*value);
        return s.cat_serial_port_mode;
    }
    if (key == "cat_comport") {
        if (write) {
            s.cat_serial_port_name = text_of(*value);
            effects.open_cat_serial_port();
        }
        return s.cat_serial_port_name;
    }
    if (key == "presentation_mode") {
        if (write && value->is_boolean()) {
            s.presentation_mode = value->get<bool>();
            effects.set_window_minimum_size();
        }
        return s.presentation_mode;
    }
    if (key == "check_for_updates") {
        if (write && value->is_boolean())
            s.update_check_state = value->get<bool>() ? update_check_state::YES : update_check_state::NO;
        return s.update_check_state == update_check_state::YES;
    }
    if (key == "enable_offset_logging") {
        if (write && value->is_boolean()) s.log_enable_exact_frequency = value->get<bool>();
        return s.log_enable_exact_frequency;
    }
    if (key == "frequency_resolution") {
        if (write) {
            s.frequency_resolution = text_of(*value);
            effects.set_player_frequency_resolution(s.frequency_resolution);
        }
        return s.frequency_resolution;
    }
    if (key == "recording_path_selection") {
        if (write) s.recording_path_selection = text_of(*value);
        return s.recording_path_selection;
    }
    if (key == "recording_path") {
        if (write) s.recording_path = text_of(*value);
        return s.recording_path;
    }
    if (key == "csv_path") return effects.data_loaded() ? s.csv_folder : std::string();
    if (key == "phasing_default") {
        if (write) {
            s.phasing_default = text_of(*value);
            if (effects.data_loaded()) effects.set_phasing_default(s.phasing_default);
        }
        return s.phasing_default;
    }
    if (key == "phasing_balance_max") {
        if (write && value->is_number()) {
            s.phasing_balance_max = *value;
            effects.set_player_phasing_balance_max(s.phasing_balance_max);
        }
        return s.phasing_balance_max;
    }
    if (key == "manage_qth") {
        effects.show_qth_manager();
        return nullptr;
    }
    if (key == "mwlist") {
        if (write && value->is_array() && value->size() >= 2) {
            s.mwlist_email = text_of((*value)[0]);
            s.mwlist_omid = text_of((*value)[1]);
        }
        return PrefValue::array({s.mwlist_email, s.mwlist_omid});
    }
    if (key == "scaling") {
        if (write) s.scaling = text_of(*value);
        return s.scaling;
    }
    if (key == "error") {
        if (write) effects.message_box("Error", text_of(*value));
        return nullptr;
    }
    return nullptr;
}

}  // namespace brellix::app
