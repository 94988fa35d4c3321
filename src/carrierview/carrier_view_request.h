#pragma once
// What the user asks for when a carrier view is generated: a channel, three
// resolutions with the marker width, a time range, and whether it runs in the
// background.

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"

namespace brellix::carrierview {

struct CarrierViewParameters {
    double resolution_hz = 0.0;       // width of one spectrum bin
    double resolution_seconds = 0.0;  // time from one line to the next
    double bandwidth_hz = 0.0;        // width of the spectrum
    int marker_width = 0;             // bins of the peak marking
    friend bool operator==(const CarrierViewParameters&, const CarrierViewParameters&) = default;
};

struct TimeRange {
    UtcTime begin{};
    UtcTime end{};
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

struct CarrierViewRequest {
    double frequency_khz = 0.0;
    CarrierViewParameters parameters;
    TimeRange time_range;
    bool background = false;
    friend bool operator==(const CarrierViewRequest&, const CarrierViewRequest&) = default;
};

// The parameters as the preferences keep them between runs: a mapping of the four
// numbers. Missing or unusable members read as 0 (the dialog puts its defaults in
// their place); none for a value that is not a mapping.
std::optional<CarrierViewParameters> parameters_from_json(const nlohmann::ordered_json& value);
// Whole numbers are written as integers, so that the mapping reads as it was kept.
nlohmann::ordered_json parameters_to_json(const CarrierViewParameters& parameters);

// A number as a JSON value: an integer when it is whole, else a real.
nlohmann::ordered_json number_json(double value);

}  // namespace brellix::carrierview
