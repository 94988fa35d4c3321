#pragma once
// The texts that name a carrier view: its storage key, the key prefix of one
// channel, its one-line description, and the number and time forms they use.

#include <string>

#include "carrierview/carrier_view_request.h"
#include "platform/utc_time.h"

namespace brellix::carrierview {

// A whole number as its digits ("999", "60"), any other number in its shortest
// decimal form ("0.5", "0.05"). A stored 60.0 therefore reads "60", like the list
// value it stands for.
std::string number_text(double value);

// "2024-01-15 18:00:00+00:00"; with microseconds "2024-01-15 18:00:00.250000+00:00".
std::string key_date_text(UtcTime date);

// "%H:%M" of the UTC time.
std::string hour_minute_text(UtcTime date);

// "999kHz_": every key of the channel's views begins with it.
std::string key_prefix(double frequency_khz);

// "999kHz_1_60_400_2024-01-15 18:00:00+00:00_2024-01-15 22:00:00+00:00". The
// marker width is not part of it.
std::string carrier_view_key(double frequency_khz, const CarrierViewParameters& parameters, const TimeRange& range);

// The values a description shows.
struct DescribedView {
    double resolution_hz = 0.0;
    double resolution_seconds = 0.0;
    double bandwidth_hz = 0.0;
    UtcTime time_begin{};
    UtcTime time_end{};
};

// "Res: 1Hz/60s - BW: 400Hz - Time: 18:00...22:00".
std::string get_friendly_description(const DescribedView& view);

}  // namespace brellix::carrierview
