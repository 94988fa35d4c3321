/*
 * Carries the view parameters to and from the mapping kept in the preferences. Reading is lenient
 * member by member, so one damaged number becomes 0 without losing the others.
 */
#include "carrierview/carrier_view_request.h"

#include <cmath>
#include <cstdint>

namespace brellix::carrierview {

namespace {

double member_number(const nlohmann::ordered_json& value, const char* key) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_number()) return 0.0;
    const double number = it->get<double>();
    return std::isfinite(number) ? number : 0.0;
}

}  // namespace

std::optional<CarrierViewParameters> parameters_from_json(const nlohmann::ordered_json& value) {
    if (!value.is_object()) return std::nullopt;
    CarrierViewParameters parameters;
    parameters.resolution_hz = member_number(value, "resolution_hz");
    parameters.resolution_seconds = member_number(value, "resolution_seconds");
    parameters.bandwidth_hz = member_number(value, "bandwidth_hz");
    const double marker = member_number(value, "marker_width");
    // The range is tested before the cast, as converting a double that does not fit an int is
    // undefined. 3.7 becomes 3, while 64.5 becomes 0.
    parameters.marker_width = marker >= 0.0 && marker <= 64.0 ? static_cast<int>(marker) : 0;
    return parameters;
}

nlohmann::ordered_json number_json(double value) {
    // The limit lies just below 2^53, up to which a double holds every whole number exactly. 5.0
    // is written as 5; 0.5 stays a real.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return static_cast<std::int64_t>(value);
    return value;
}

nlohmann::ordered_json parameters_to_json(const CarrierViewParameters& parameters) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["resolution_hz"] = number_json(parameters.resolution_hz);
    value["resolution_seconds"] = number_json(parameters.resolution_seconds);
    value["bandwidth_hz"] = number_json(parameters.bandwidth_hz);
    value["marker_width"] = parameters.marker_width;
    return value;
}

}  // namespace brellix::carrierview
