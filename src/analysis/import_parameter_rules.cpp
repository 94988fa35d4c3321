/*
 * Checks import parameters one key at a time and answers a broken rule with a phrase such as "must
 * be a number", which a caller can put after the key's name. A value first has to match the kind
 * of the method's default, then the rule of its key. checked_stored_parameters runs a whole stored
 * set through the same check, keeps the entries that pass and writes a note for each one it drops.
 */
#include "analysis/import_parameter_rules.h"

#include <cmath>
#include <functional>

#include "analysis/import_constants.h"
#include "analysis/import_output_file.h"
#include "platform/python_literal.h"

namespace brellix {

namespace {

using Json = nlohmann::ordered_json;
using Fault = std::optional<std::string>;

// A real without a fraction counts: 60.0 is whole, 60.5 is not, and infinity and NaN fail
// isfinite. Nothing is converted, so an accepted 60.0 stays a real for whoever reads it later.
bool is_whole(const Json& value) {
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    const double v = value.get<double>();
    return std::isfinite(v) && v == std::trunc(v);
}

bool is_finite_number(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

std::string number_text_of(double limit) {
    // Whole limits are printed without a decimal point, 1440.0 as 1440, and below 1e15 the cast to
    // long long cannot overflow. A limit such as 0.1 takes the other branch.
    return limit == std::trunc(limit) && std::fabs(limit) < 1e15 ? std::to_string(static_cast<long long>(limit))
                                                                 : python_literal_text(Json(limit));
}

// A number within [low, high], whole when `whole` is set.
Fault in_range(const Json& value, double low, double high, bool whole) {
    // The kind is tested first because get<double> throws on a text, and because NaN would slip
    // through the range test below, where both comparisons are false for it.
    if (whole ? !is_whole(value) : !is_finite_number(value))
        return std::string(whole ? "must be a whole number" : "must be a number");
    const double v = value.get<double>();
    if (v < low || v > high) return "must lie between " + number_text_of(low) + " and " + number_text_of(high);
    return std::nullopt;
}

Fault number_list(const Json& value) {
    if (!value.is_array()) return std::string("must be a list");
    // The size is tested first, so an oversized list is turned down without a walk through its
    // items.
    if (value.size() > 100000) return std::string("holds too many values");
    for (const Json& item : value)
        if (!is_finite_number(item)) return std::string("must hold numbers only");
    return std::nullopt;
}

// Any finite number serves where the default is a number: the keys that must
// be whole say so in their own rule.
Fault kind_of_default(const Json& value, const Json& default_value) {
    switch (default_value.type()) {
        case Json::value_t::string: return value.is_string() ? Fault() : Fault("must be a text");
        case Json::value_t::boolean: return value.is_boolean() ? Fault() : Fault("must be true or false");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return is_finite_number(value) ? Fault() : Fault("must be a number");
        case Json::value_t::array: return value.is_array() ? Fault() : Fault("must be a list");
        case Json::value_t::object: return value.is_object() ? Fault() : Fault("must be a mapping");
        default: return std::nullopt;
    }
}

// A value as the log shows it: its literal, cut short when long.
std::string shown(const Json& value) {
    std::string text = python_literal_text(value);
    // A literal of 150 bytes becomes its first 97 and three dots, 100 in all; one of exactly 100
    // stays whole.
    if (text.size() > 100) text = text.substr(0, 97) + "...";
    return text;
}

bool is_calibration_method(std::string_view method) {
    return method == CalibrationMethod::OFF || method == CalibrationMethod::KNOWN_1 ||
           method == CalibrationMethod::KNOWN_2 || method == CalibrationMethod::PASSIVE ||
           method == CalibrationMethod::SDR_HW;
}

// The rule of a key beyond the kind of its default; the method's own default
// always keeps it.
Fault rule_of_key(std::string_view key, const Json& value, const Json& defaults) {
    if (key == "measurements_per_minute") {
        // Equality with the default is tested before the range, so a default outside 24 to 240
        // still passes. JSON numbers compare by value: 60 equals 60.0.
        const auto found = defaults.find("measurements_per_minute");
        if (found != defaults.end() && value == *found) return std::nullopt;
        return in_range(value, kFewestMeasurementsPerMinute, kMostMeasurementsPerMinute, true);
    }
    if (key == "time_interval_ms") return in_range(value, 100, 3600000, true);
    if (key == "fft_resolution_hz") return in_range(value, 1, 100000, false);
    if (key == "dbw_width_multiplier") return in_range(value, 0.01, 1000, false);
    if (key == "noise_bandwidth_khz") return in_range(value, 0, 10000, true);
    if (key == "khz_per_channel") return in_range(value, 1, 1000, true);
    if (key == "calibration_interval_minutes") return in_range(value, 0.1, 1440, false);
    if (key == "calibration_measurements_per_interval") return in_range(value, 1, 1000, true);
    if (key == "calibration_reference1_hz" || key == "calibration_reference2_hz") return in_range(value, 0, 1e11, false);
    if (key == "calibration_sdr_clock_deviation") return is_finite_number(value) ? Fault() : Fault("must be a number");
    if (key.starts_with("contrast_")) return in_range(value, -1000, 1000, false);
    if (key == "off_channel_includes_khz" || key.starts_with("hidden_channels_")) return number_list(value);
    if (key == "calibration_method") {
        if (value.is_string() && is_calibration_method(value.get_ref<const std::string&>())) return std::nullopt;
        return std::string("names no calibration method");
    }
    if (key == "analysis_name") {
        const auto found = defaults.find("analysis_name");
        if (found != defaults.end() && value == *found) return std::nullopt;
        return std::string("must name the method itself");
    }
    // A value that is not a text gets past this rule; where the defaults hold a text for the key,
    // kind_of_default has refused it already.
    if (key == "file_suffix" && value.is_string() && !check_file_suffix(value.get_ref<const std::string&>()))
        return std::string("must not contain a path separator");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> import_parameter_fault(std::string_view key, const Json& value, const Json& method_defaults) {
    // The kind comes before the rule, and the first fault found is the only one reported. A key
    // the defaults lack is checked against its rule alone.
    if (method_defaults.is_object()) {
        const auto found = method_defaults.find(std::string(key));
        if (found != method_defaults.end())
            if (Fault fault = kind_of_default(value, *found)) return fault;
    }
    return rule_of_key(key, value, method_defaults);
}

CheckedImportParameters checked_stored_parameters(std::string_view method, const Json& stored) {
    CheckedImportParameters checked;
    const Json* defaults = default_parameters_of(method);
    // A method without defaults, or a stored value that is no object, gives an empty set and no
    // note, so a merge changes nothing.
    if (defaults == nullptr || !stored.is_object()) return checked;
    for (const auto& [key, value] : stored.items()) {
        const auto found = defaults->find(key);
        if (found == defaults->end()) {
            checked.notes.push_back("stored import parameter " + key + " of " + std::string(method) +
                                    " is not one of the method's: ignored");
            continue;
        }
        if (const Fault fault = import_parameter_fault(key, value, *defaults)) {
            checked.notes.push_back("stored import parameter " + key + " of " + std::string(method) + " " + *fault +
                                    " (" + shown(value) + "): the default " + shown(*found) +
                                    " is used");
            continue;
        }
        checked.parameters[key] = value;
    }
    return checked;
}

}  // namespace brellix
