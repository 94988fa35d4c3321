/*
 * Turns the text of one -import= task into a parameter set plus log lines. parse_batch_task splits
 * the text at commas, fills a JSON object layer by layer, and hands each option to the apply_
 * helpers. A helper returns a reason when it refuses a value and nothing when it accepts it or
 * does not know the option. The set is moved into the task only at the very end, so a refusal or
 * an exception leaves the task with its log lines but no configuration.
 */
#include "batch/batch_task.h"

#include <algorithm>
#include <cmath>

#include "analysis/import_constants.h"
#include "analysis/import_parameter_rules.h"
#include "platform/number_text.h"
#include "platform/python_literal.h"
#include "stations/qth_container.h"

namespace brellix {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view import_prefix = "-import=";

// Folds only A to Z. Other bytes, such as those of UTF-8 letters beyond ASCII, pass through
// unchanged, whatever the locale.
std::string lower_case(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return result;
}

// Only the option is folded, so the name passed in must already be in lower case.
bool starts_with_name(std::string_view option, std::string_view name) {
    return option.size() >= name.size() && lower_case(option.substr(0, name.size())) == name;
}

std::string blanks_for_underscores(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), '_', ' ');
    return result;
}

// An empty text, a sign, a blank or a decimal point makes this false, so "+5" and "5.0" are both
// refused.
bool decimal_digits_only(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Always gives at least one part, which lets callers read part 0 unchecked: an empty text gives
// one empty part, and "a,,b" gives "a", "" and "b".
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // For the last part end is npos, and the oversized length is cut by substr to what remains
        // of the text.
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// ['passive', '5']
std::string parts_list_text(const std::vector<std::string>& parts) {
    std::string text = "[";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += ", ";
        text += python_literal_text(parts[i]);
    }
    return text + "]";
}

// Whole number of a digits-only text; texts too long for 64 bits stay text.
Json whole_number(const std::string& digits) {
    if (const auto value = parse_digits(digits)) return *value;
    // Null marks a number that does not fit. Callers test for it before they store the value.
    return nullptr;
}

// Gives the digits as a plain number for messages, without converting them, so it works for any
// length: "007" becomes "7" and "000" becomes "0".
std::string without_leading_zeros(const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}


// Sets the measurement rate; the reason for a refusal otherwise. The limits hold
// for every method, but a method's own default is always accepted (the FM rate
// lies above the upper limit).
std::optional<std::string> apply_measurements_per_minute(const std::string& value, Json& configuration,
                                                         const Json& method_defaults) {
    if (!decimal_digits_only(value)) return "illegal measurements_per_minute: " + value;
    const Json number = whole_number(value);
    // The defaults are const, and a const JSON object cannot be asked for a missing key with [],
    // so each method's defaults must hold this one.
    const Json& own_default = method_defaults["measurements_per_minute"];
    const bool in_range = number.is_number_integer() && number.get<std::int64_t>() >= kFewestMeasurementsPerMinute &&
                          number.get<std::int64_t>() <= kMostMeasurementsPerMinute;
    // A number too long to convert is null here. It is out of range and differs from a numeric
    // default, so it is refused as well.
    if (!in_range && number != own_default) return "measurements_per_minute out of range: " + without_leading_zeros(value);
    configuration["measurements_per_minute"] = number;
    return std::nullopt;
}

// A typed reference keeps the rule a stored one keeps.
std::optional<std::string> reference_refusal(const char* key, const std::string& digits, const Json& method_defaults) {
    // Expects digits only, checked by the caller. The default parameters go along because the rule
    // is looked up per key and method.
    if (import_parameter_fault(key, whole_number(digits), method_defaults))
        return std::string(key) + " out of range: " + without_leading_zeros(digits);
    return std::nullopt;
}

// Takes METHOD or METHOD:ARG:ARG. For example "known_1:5000000:1.5" splits into three parts: the
// method, the reference in Hz and the deviation. All checks of a method come before its first
// write, so a refused value leaves the configuration as it was.
std::optional<std::string> apply_calibration(const std::string& value, Json& configuration, const Json& method_defaults) {
    const std::vector<std::string> parts = split(value, ':');
    const std::string& method = parts[0];
    if (method != "off" && method != "passive" && method != "known_1" && method != "known_2")
        return "calibration illegal method: " + method;
    // The method itself counts as a part, so "passive" has one and the known methods have three.
    // "passive:5" is refused with the list ['passive', '5'].
    if ((method == "passive" && parts.size() != 1) ||
        ((method == "known_1" || method == "known_2") && parts.size() != 3))
        return "calibration illegal number of arguments: " + parts_list_text(parts);
    if (method == "known_1" || method == "known_2") {
        if (!decimal_digits_only(parts[1]) || whole_number(parts[1]).is_null())
            return "calibration_reference1_hz not a number: " + parts[1];
        // The third part is a frequency only for known_2. For known_1 it is a real number, checked
        // further down.
        if (method == "known_2" && (!decimal_digits_only(parts[2]) || whole_number(parts[2]).is_null()))
            return "calibration_reference2_hz not a number: " + parts[2];
        if (auto refusal = reference_refusal("calibration_reference1_hz", parts[1], method_defaults)) return refusal;
        if (method == "known_2")
            if (auto refusal = reference_refusal("calibration_reference2_hz", parts[2], method_defaults)) return refusal;
    }
    // "off" and "passive" write the method alone. References and deviation from the defaults or
    // the stored settings stay in the set.
    if (method == "off") {
        configuration["calibration_method"] = CalibrationMethod::OFF;
    } else if (method == "passive") {
        configuration["calibration_method"] = CalibrationMethod::PASSIVE;
    } else if (method == "known_1") {
        // Any finite factor, as the method dialog takes it; not-a-number and the
        // infinities are no decimal number.
        const std::optional<double> deviation = parse_real(parts[2]);
        if (!deviation || !std::isfinite(*deviation)) return "calibration_sdr_clock_deviation not a number: " + parts[2];
        configuration["calibration_method"] = CalibrationMethod::KNOWN_1;
        configuration["calibration_reference1_hz"] = whole_number(parts[1]);
        configuration["calibration_sdr_clock_deviation"] = *deviation;
    } else {
        configuration["calibration_method"] = CalibrationMethod::KNOWN_2;
        configuration["calibration_reference1_hz"] = whole_number(parts[1]);
        configuration["calibration_reference2_hz"] = whole_number(parts[2]);
    }
    return std::nullopt;
}

// The options whose value counts in lower case; the reason for a refusal, if any.
std::optional<std::string> apply_lower_case_option(const std::string& option, Json& configuration,
                                                   const Json& method_defaults, const LocationLookup& find_location) {
    // Each number given to substr is the length of the prefix just matched, "=" included: 24, 12
    // and 4. Change both together.
    if (option.starts_with("measurements_per_minute="))
        return apply_measurements_per_minute(option.substr(24), configuration, method_defaults);
    if (option.starts_with("calibration=")) return apply_calibration(option.substr(12), configuration, method_defaults);
    if (option.starts_with("qth=")) {
        // An unknown name, or a missing lookup function, is no refusal: the location from the
        // earlier layers stays. Name, locator and uuid are written together so that they describe
        // the same place.
        if (const QthEntry* location = find_location ? find_location(option.substr(4)) : nullptr) {
            configuration["qth_name"] = location->name;
            configuration["qth_locator"] = location->locator;
            configuration["qth_uuid"] = location->uuid;
        }
    }
    // Options with other names, including path, title and file_suffix, end here without a refusal.
    return std::nullopt;
}

}  // namespace

BatchTask parse_batch_task(std::string_view task_text, const std::optional<Json>& stored_import_parameters,
                           const LocationLookup& find_location) {
    BatchTask task;
    // A refusal: the reason ends the log lines and there is no configuration.
    if (!starts_with_name(task_text, import_prefix)) {
        task.illegal_command = true;
        task.log_lines.push_back("  Illegal import command, aborting");
        for (const std::string_view line : batch_task_syntax) task.log_lines.emplace_back(line);
        return task;
    }

    // "-import=F10K,qth=Home" gives the pieces "F10K" and "qth=Home": the first is the method, the
    // rest are options. A comma always ends a piece, so no value can contain one.
    std::vector<std::string> pieces = split(task_text.substr(import_prefix.size()), ',');
    const std::string method = lower_case(pieces[0]);
    const std::vector<std::string> options(pieces.begin() + 1, pieces.end());

    // Anything stored that is not a JSON object counts as nothing stored.
    const Json stored = stored_import_parameters && stored_import_parameters->is_object() ? *stored_import_parameters
                                                                                          : Json::object();
    Json configuration = Json::object();
    // The contains test has to come first, because [] on a const object requires the key to exist.
    if (stored.contains("advanced_settings") && stored["advanced_settings"].is_object())
        configuration["advanced_settings"] = stored["advanced_settings"];
    else
        configuration["advanced_settings"] = import_advanced_settings();

    const Json* method_defaults = default_parameters_of(method);
    // An unknown method is refused with illegal_command still false, so the caller can tell it
    // from a command that is no import task.
    if (method_defaults == nullptr) {
        task.log_lines.push_back("illegal analysis import method: " + method);
        return task;
    }
    configuration["command"] = method;
    for (const auto& [key, value] : method_defaults->items()) configuration[key] = value;
    // The settings kept for the method keep the rules of typed ones; what breaks
    // them falls back to the default, and the log says so.
    if (stored.contains(method) && stored[method].is_object()) {
        CheckedImportParameters kept = checked_stored_parameters(method, stored[method]);
        for (std::string& note : kept.notes) task.log_lines.push_back("  " + std::move(note));
        // Runs after the defaults and before the options, so a kept value replaces a default and a
        // typed option replaces both.
        for (auto& [key, value] : kept.parameters.items()) configuration[key] = std::move(value);
    }

    for (const std::string& option : options) {
        // Logged before it is applied, so that a reason for refusal follows directly after the
        // option that caused it.
        task.log_lines.push_back("    " + option);
        // These three take their value from the option as typed, which keeps the letter case of
        // paths and titles. If an option is repeated, the last one wins.
        if (starts_with_name(option, "path=")) configuration["import_path"] = option.substr(5);
        if (starts_with_name(option, "title=")) configuration["title"] = blanks_for_underscores(option.substr(6));
        if (starts_with_name(option, "file_suffix="))
            configuration["file_suffix"] = blanks_for_underscores(option.substr(12));

        std::optional<std::string> refusal;
        try {
            // The lowered copy makes "Calibration=PASSIVE" work, and it also means the location
            // lookup gets its name in lower case.
            refusal = apply_lower_case_option(lower_case(option), configuration, *method_defaults, find_location);
        } catch (...) {
            // Kept as an exception pointer instead of being thrown on, so the caller still gets
            // the lines logged so far.
            task.failure = std::current_exception();
            return task;
        }
        if (refusal) {
            task.log_lines.push_back(std::move(*refusal));
            return task;
        }
    }
    // Fills the name only if neither the defaults, the stored settings nor an option supplied one.
    if (!configuration.contains("qth_name")) configuration["qth_name"] = "not set";
    task.configuration = std::move(configuration);
    return task;
}

}  // namespace brellix
