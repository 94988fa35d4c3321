/*
 * Converts the JSON parameter set into ImportSettings and refuses it at the first fault. The
 * accessors in import_parameter check presence and type and throw ImportParameterError;
 * read_settings adds the range checks and then runs the rules that also apply to typed input.
 * read_import_settings is the border where that exception becomes a failed Outcome, so callers of
 * it get the message as a value. Callers that use the accessors directly have to catch the
 * exception themselves.
 */
#include "analysis/import_settings.h"

#include <cmath>

#include "analysis/import_constants.h"
#include "analysis/import_parameter_rules.h"

namespace brellix {

namespace import_parameter {

namespace {

// Declared as not returning, which lets the accessors below end in a refusal without a return
// value after it.
[[noreturn]] void refuse(std::string_view key, std::string_view problem) {
    throw ImportParameterError("Error: Import parameter '" + std::string(key) + "' " + std::string(problem) + ".");
}

}  // namespace

// Returns a reference into the caller's parameters, valid only while that JSON lives and the entry
// is not changed. The object test comes first so that a list or a plain value is reported as such
// and not as a missing key.
const nlohmann::ordered_json& value(const nlohmann::ordered_json& parameters, std::string_view key) {
    if (!parameters.is_object()) throw ImportParameterError("Error: The import parameters are not a mapping.");
    const auto found = parameters.find(std::string(key));
    if (found == parameters.end()) refuse(key, "is missing");
    return *found;
}

std::int64_t integer(const nlohmann::ordered_json& parameters, std::string_view key) {
    const auto& v = value(parameters, key);
    if (v.is_number_integer()) {
        // The JSON library counts unsigned values as integers too. One above INT64_MAX would turn
        // negative in the conversion below, so it is refused first.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            refuse(key, "is too large");
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 250.0 is accepted as 250, while 250.5 is refused. Below 9e15 a double holds every whole
        // number exactly and the cast stays in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
    }
    refuse(key, "is not a whole number");
}

double number(const nlohmann::ordered_json& parameters, std::string_view key) {
    const auto& v = value(parameters, key);
    // The type is tested before the value is fetched, because fetching a double from a text would
    // throw the JSON library's own exception instead of ImportParameterError. Integers pass and
    // are converted.
    if (!v.is_number() || !std::isfinite(v.get<double>())) refuse(key, "is not a number");
    return v.get<double>();
}

ParameterNumber number_as_given(const nlohmann::ordered_json& parameters, std::string_view key) {
    const auto& v = value(parameters, key);
    // Integers have to be picked out first, since number() would accept them as well and turn them
    // into reals: 3 stays an integer, 3.0 stays a real.
    if (v.is_number_integer()) return integer(parameters, key);
    return number(parameters, key);
}

std::string text(const nlohmann::ordered_json& parameters, std::string_view key) {
    const auto& v = value(parameters, key);
    if (!v.is_string()) refuse(key, "is not a text");
    return v.get<std::string>();
}

}  // namespace import_parameter

// True for KNOWN_1, KNOWN_2 and PASSIVE. The test only excludes two names, so it depends on
// read_settings having refused unknown methods.
bool ImportSettings::plans_calibration() const {
    return calibration_method != CalibrationMethod::OFF && calibration_method != CalibrationMethod::SDR_HW;
}

namespace {

void require(bool condition, std::string_view key, std::string_view problem) {
    if (!condition)
        throw ImportParameterError("Error: Import parameter '" + std::string(key) + "' " + std::string(problem) +
                                   ".");
}

// A code counts as known when a set of default parameters exists for it, the same lookup
// check_rules uses.
bool is_method_code(std::string_view code) { return default_parameters_of(code) != nullptr; }

bool is_calibration_method(std::string_view method) {
    return method == CalibrationMethod::OFF || method == CalibrationMethod::KNOWN_1 ||
           method == CalibrationMethod::KNOWN_2 || method == CalibrationMethod::PASSIVE ||
           method == CalibrationMethod::SDR_HW;
}

// The values a user can set keep the rules they keep when typed: a stored set
// that slipped past them must not plan an import no recording needs.
void check_rules(const nlohmann::ordered_json& p, std::string_view method) {
    const nlohmann::ordered_json* defaults = default_parameters_of(method);
    // Not reached from read_settings, which has already refused a name without defaults.
    if (defaults == nullptr) return;
    static constexpr std::string_view kChecked[] = {
        "time_interval_ms", "measurements_per_minute", "fft_resolution_hz", "dbw_width_multiplier",
        "noise_bandwidth_khz", "khz_per_channel", "calibration_method", "calibration_interval_minutes",
        "calibration_measurements_per_interval", "calibration_reference1_hz", "calibration_reference2_hz",
        "calibration_sdr_clock_deviation", "file_suffix"};
    // The first fault throws, so the order of kChecked decides which message the user sees when
    // several values are bad.
    for (const std::string_view key : kChecked)
        if (const auto fault = import_parameter_fault(key, import_parameter::value(p, key), *defaults))
            require(false, key, *fault);
    // Checked apart from the others because only the medium-wave methods need this key; for the
    // rest it may be absent.
    if (is_medium_wave_method(method))
        if (const auto fault = import_parameter_fault("off_channel_includes_khz",
                                                      import_parameter::value(p, "off_channel_includes_khz"), *defaults))
            require(false, "off_channel_includes_khz", *fault);
}

// Reads each key in turn and throws at the first one that is missing, of the wrong type or out of
// range. A partly filled result never leaves the function.
ImportSettings read_settings(const nlohmann::ordered_json& p) {
    namespace param = import_parameter;
    ImportSettings s;
    s.command = param::text(p, "command");
    require(is_method_code(s.command), "command", "names no import method");
    s.analysis_name = param::text(p, "analysis_name");
    require(is_method_code(s.analysis_name), "analysis_name", "names no import method");

    s.time_interval_ms = param::integer(p, "time_interval_ms");
    require(s.time_interval_ms > 0, "time_interval_ms", "must be above 0");
    s.measurements_per_minute = param::number(p, "measurements_per_minute");
    require(s.measurements_per_minute >= 0, "measurements_per_minute", "must not be negative");
    s.fft_resolution_hz = param::number(p, "fft_resolution_hz");
    require(s.fft_resolution_hz > 0, "fft_resolution_hz", "must be above 0");
    s.dbw_width_multiplier = param::number_as_given(p, "dbw_width_multiplier");
    s.noise_bandwidth_khz = param::integer(p, "noise_bandwidth_khz");
    require(s.noise_bandwidth_khz >= 0, "noise_bandwidth_khz", "must not be negative");
    s.khz_per_channel = param::integer(p, "khz_per_channel");
    require(s.khz_per_channel > 0, "khz_per_channel", "must be above 0");

    if (is_medium_wave_method(s.analysis_name)) {
        const auto& list = param::value(p, "off_channel_includes_khz");
        // Has to precede the loop: iterating over a null would simply run zero times and pass as
        // an empty list.
        require(list.is_array(), "off_channel_includes_khz", "is not a list");
        for (const auto& f : list) {
            require(f.is_number() && std::isfinite(f.get<double>()), "off_channel_includes_khz",
                    "holds a value that is not a number");
            s.off_channel_includes_khz.push_back(f.get<double>());
        }
    }

    s.calibration_method = param::text(p, "calibration_method");
    require(is_calibration_method(s.calibration_method), "calibration_method", "names no calibration method");
    s.calibration_interval_minutes = param::number(p, "calibration_interval_minutes");
    require(s.calibration_interval_minutes > 0, "calibration_interval_minutes", "must be above 0");
    s.calibration_measurements_per_interval = param::integer(p, "calibration_measurements_per_interval");
    require(s.calibration_measurements_per_interval > 0, "calibration_measurements_per_interval",
            "must be above 0");
    s.calibration_reference1_hz = param::number(p, "calibration_reference1_hz");
    s.calibration_reference2_hz = param::number(p, "calibration_reference2_hz");
    s.calibration_sdr_clock_deviation = param::number(p, "calibration_sdr_clock_deviation");
    s.file_suffix = param::text(p, "file_suffix");
    // Runs last, when types and basic ranges are settled, and follows analysis_name rather than
    // command, as the two codes may differ.
    check_rules(p, s.analysis_name);
    return s;
}

}  // namespace

Outcome<ImportSettings> read_import_settings(const nlohmann::ordered_json& parameters) {
    try {
        return Outcome<ImportSettings>::success(read_settings(parameters));
    } catch (const ImportParameterError& error) {
        // Only ImportParameterError is turned into a message; any other exception passes on to the
        // caller.
        return Outcome<ImportSettings>::failure(error.what());
    }
}

}  // namespace brellix
