#pragma once
// A frequency in kHz paired with a UTC date; either may be missing. Used for the
// position under the pointer and for the play position.

#include <optional>

#include "platform/utc_time.h"

namespace brellix::app {

class Coordinates {
public:
    // Replaces each value that is given; a missing argument never clears one.
    void set(std::optional<double> frequency_khz = std::nullopt, std::optional<UtcTime> date = std::nullopt);
    void reset();
    // Both values present (0 kHz counts as a value).
    bool is_valid() const { return frequency_khz_.has_value() && date_.has_value(); }
    std::optional<double> frequency_khz() const { return frequency_khz_; }
    std::optional<UtcTime> date() const { return date_; }

private:
    std::optional<double> frequency_khz_;
    std::optional<UtcTime> date_;
};

}  // namespace brellix::app
