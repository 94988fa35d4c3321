/*
 * Builds the table of default import parameters once and hands out views or copies of it.
 * build_default_parameters makes one entry per method through method_defaults, DefaultParameters
 * holds the table in a function-local static, and default_parameters_of looks a method up in it.
 * default_import_parameters copies one method's entry into a new object between fixed leading and
 * trailing keys, so a caller can change the result without touching the shared table. Key order
 * matters throughout, because ordered_json keeps keys in the order in which they are first
 * inserted.
 */
#include "analysis/import_constants.h"

#include <stdexcept>
#include <string>

#include "recording/sdr_wav_header.h"

namespace brellix {

namespace {

using Json = nlohmann::ordered_json;

// Every 90 kHz from 540 to 1530 kHz.
Json hidden_channels_10k_default() {
    Json list = Json::array();
    // The end value is included: (1530 - 540) / 90 = 11 steps give 12 entries. Each entry is a
    // multiple of both 9 and 10.
    for (int khz = 540; khz <= 1530; khz += 90) list.push_back(khz);
    return list;
}

// The suffix completes three key names: {"sw", 1, 18, 36} yields contrast_minimum_sw = 1,
// contrast_highlight_sw = 18 and contrast_maximum_sw = 36.
struct Contrast {
    const char* suffix;
    int minimum, highlight, maximum;
};

// Rows in the fixed key order; a method leaves out the keys it has no use for.
Json method_defaults(std::string_view method, int measurements_per_minute, int fft_resolution_hz,
                     bool off_channel_includes, int dbw_width_multiplier, int noise_bandwidth_khz,
                     std::initializer_list<Contrast> contrasts, bool hidden_9k, bool hidden_10k,
                     int reference1_hz, int reference2_hz, int khz_per_channel) {
    Json d = Json::object();
    d["time_interval_ms"] = 7500;
    d["measurements_per_minute"] = measurements_per_minute;
    d["fft_resolution_hz"] = fft_resolution_hz;
    // The empty array says that the key applies but has no entries; for the short-wave and FM
    // methods the key itself is absent.
    if (off_channel_includes) d["off_channel_includes_khz"] = Json::array();
    d["dbw_width_multiplier"] = dbw_width_multiplier;
    d["noise_bandwidth_khz"] = noise_bandwidth_khz;
    // Contrast keys go minimum, highlight, maximum per analysis, 10k before 9k.
    for (const Contrast& c : contrasts) {
        d[std::string("contrast_minimum_") + c.suffix] = c.minimum;
        d[std::string("contrast_highlight_") + c.suffix] = c.highlight;
        d[std::string("contrast_maximum_") + c.suffix] = c.maximum;
    }
    if (hidden_9k) d["hidden_channels_9k_khz"] = Json::array();
    if (hidden_10k) d["hidden_channels_10k_khz"] = hidden_channels_10k_default();
    d["calibration_method"] = CalibrationMethod::OFF;
    d["calibration_interval_minutes"] = 5;
    d["calibration_measurements_per_interval"] = 2;
    d["calibration_reference1_hz"] = reference1_hz;
    d["calibration_reference2_hz"] = reference2_hz;
    d["calibration_sdr_clock_deviation"] = 1.0;
    d["analysis_name"] = method;
    d["title"] = "";
    d["file_suffix"] = "";
    d["khz_per_channel"] = khz_per_channel;
    return d;
}

Json build_default_parameters() {
    const Contrast c10k{"10k", 4, 18, 24};
    const Contrast c9k{"9k", 4, 18, 24};
    Json all = Json::object();
    all[std::string(ImportMethod::CARRIER_10K)] = method_defaults(
        ImportMethod::CARRIER_10K, 120, 50, true, 3, 3, {c10k}, false, true, 460000, 1766400, 10);
    all[std::string(ImportMethod::CARRIER_9K)] = method_defaults(
        ImportMethod::CARRIER_9K, 120, 500, true, 1, 3, {c9k}, true, false, 460000, 1766400, 10);
    all[std::string(ImportMethod::CARRIER_MW)] = method_defaults(
        ImportMethod::CARRIER_MW, 120, 50, true, 3, 3, {c10k, c9k}, true, true, 460000, 1766400, 10);
    all[std::string(ImportMethod::CARRIER_5K)] = method_defaults(
        ImportMethod::CARRIER_5K, 120, 100, false, 3, 5, {{"sw", 1, 18, 36}}, false, false, 5500000, 6500000, 5);
    all[std::string(ImportMethod::CARRIER_1K)] = method_defaults(
        ImportMethod::CARRIER_1K, 120, 100, false, 1, 5, {{"sw", 6, 30, 48}}, false, false, 5500000, 6500000, 1);
    all[std::string(ImportMethod::CARRIER_FM)] = method_defaults(
        ImportMethod::CARRIER_FM, 600, 10000, false, 5, 500, {{"fm", 4, 12, 20}}, false, false, 76000000,
        108000000, 100);
    return all;
}

}  // namespace

bool is_medium_wave_method(std::string_view method) {
    return method == ImportMethod::CARRIER_10K || method == ImportMethod::CARRIER_9K ||
           method == ImportMethod::CARRIER_MW;
}

const nlohmann::ordered_json& DefaultParameters() {
    // Initialised on the first call, and by the language rule for local statics just once even
    // when several threads arrive together. Later calls return the same object, so references and
    // pointers into it stay valid between calls.
    static const Json defaults = build_default_parameters();
    return defaults;
}

const nlohmann::ordered_json* default_parameters_of(std::string_view method) {
    const Json& all = DefaultParameters();
    const auto found = all.find(std::string(method));
    // The address is that of the element inside the shared table, not of a copy.
    return found == all.end() ? nullptr : &*found;
}

const nlohmann::ordered_json& import_advanced_settings() { return default_import_header_settings(); }

nlohmann::ordered_json default_import_parameters(std::string_view method, nlohmann::ordered_json import_path) {
    const nlohmann::ordered_json* defaults = default_parameters_of(method);
    if (defaults == nullptr) throw std::invalid_argument("unknown import method " + std::string(method));
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    parameters["advanced_settings"] = import_advanced_settings();
    parameters["command"] = method;
    // Assigning to a key that is not yet present appends it, so the defaults land after command
    // and ahead of import_path. Neither trailing key occurs in the defaults, so both become new
    // entries at the end.
    for (const auto& [key, value] : defaults->items()) parameters[key] = value;
    parameters["import_path"] = std::move(import_path);
    parameters["qth_name"] = "not set";
    return parameters;
}

}  // namespace brellix
