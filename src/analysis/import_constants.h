#pragma once
// The import vocabulary: method codes and clock calibration methods, the default
// parameter set of every method, the keys never kept in the stored import
// parameters, and the default advanced import settings. The text of each code is
// what is stored in preferences, jobs and data files.

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brellix {

namespace ImportMethod {
inline constexpr std::string_view CARRIER_10K = "f10k";
inline constexpr std::string_view CARRIER_9K = "f9k";
inline constexpr std::string_view CARRIER_MW = "fmw";
inline constexpr std::string_view CARRIER_5K = "f5k";
inline constexpr std::string_view CARRIER_1K = "f1k";
inline constexpr std::string_view CARRIER_FM = "ffm";
}  // namespace ImportMethod

namespace CalibrationMethod {
inline constexpr std::string_view OFF = "OFF";
inline constexpr std::string_view KNOWN_1 = "Known_1";
inline constexpr std::string_view KNOWN_2 = "Known_2";
inline constexpr std::string_view PASSIVE = "Passive";
inline constexpr std::string_view SDR_HW = "SDR_HW";
}  // namespace CalibrationMethod

// The medium-wave methods: they lay the 10 kHz and 9 kHz rasters.
bool is_medium_wave_method(std::string_view method);

// Method code -> that method's default parameter mapping, in the order f10k, f9k,
// fmw, f5k, f1k, ffm; each mapping's keys in their fixed order. Built once, never
// changed: callers copy what they want to change.
const nlohmann::ordered_json& DefaultParameters();

// One method's defaults; null for a code that has none.
const nlohmann::ordered_json* default_parameters_of(std::string_view method);

// Keys that each import takes from the defaults, never from the stored parameters.
inline constexpr std::array<std::string_view, 9> DoNotSaveParameterKeys = {
    "fft_resolution_hz", "dbw_width_multiplier", "noise_bandwidth_khz",
    "calibration_interval_minutes", "calibration_measurements_per_interval", "analysis_name",
    "title", "file_suffix", "khz_per_channel"};

// {"sdrsharp_filenametime_mode": false}: times in recording file names are UTC
// unless this says "LOCAL".
const nlohmann::ordered_json& import_advanced_settings();

// The parameter set of an unattended import of `method` (the batch processor's,
// the import tool's): the advanced settings, the command, the method's defaults,
// the import path (a folder or file text, or a list of paths) and no location.
// std::invalid_argument for an unknown method.
nlohmann::ordered_json default_import_parameters(std::string_view method, nlohmann::ordered_json import_path);

}  // namespace brellix
