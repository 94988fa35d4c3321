#pragma once
// The import parameter set read once into typed values. The set is a mapping that
// comes from the preferences or the batch command line; a key that is missing or
// holds the wrong kind of value gives a message for the user instead of a fault
// deep inside the import.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/import_jobs.h"
#include "platform/outcome.h"

namespace brellix {

// A parameter that is missing or unusable; what() is the message for the user.
class ImportParameterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace import_parameter {
// Each throws ImportParameterError naming the key.
const nlohmann::ordered_json& value(const nlohmann::ordered_json& parameters, std::string_view key);
// An integer, or a real without fraction.
std::int64_t integer(const nlohmann::ordered_json& parameters, std::string_view key);
// Any finite number.
double number(const nlohmann::ordered_json& parameters, std::string_view key);
// A number kept as given (integer or real).
ParameterNumber number_as_given(const nlohmann::ordered_json& parameters, std::string_view key);
std::string text(const nlohmann::ordered_json& parameters, std::string_view key);
}  // namespace import_parameter

struct ImportSettings {
    std::string command;        // method code every analysis job carries
    std::string analysis_name;  // method code the grid and the planners follow
    std::int64_t time_interval_ms = 0;
    double measurements_per_minute = 0.0;
    double fft_resolution_hz = 0.0;
    std::vector<double> off_channel_includes_khz;  // medium-wave methods
    ParameterNumber dbw_width_multiplier = std::int64_t{0};
    std::int64_t noise_bandwidth_khz = 0;
    std::int64_t khz_per_channel = 0;
    std::string calibration_method;
    double calibration_interval_minutes = 0.0;
    std::int64_t calibration_measurements_per_interval = 0;
    double calibration_reference1_hz = 0.0;
    double calibration_reference2_hz = 0.0;
    double calibration_sdr_clock_deviation = 1.0;
    std::string file_suffix;

    // Calibration jobs are planned (not "OFF" or "SDR_HW").
    bool plans_calibration() const;
};

// Reads and checks the keys the import plans with. Failures are messages for the
// user, beginning "Error: ".
Outcome<ImportSettings> read_import_settings(const nlohmann::ordered_json& parameters);

}  // namespace brellix
