#pragma once
// Small texts of the player link: compact dates of clip names and CAT answers,
// zero- and blank-padded integers, the frequency keys of per-frequency settings.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"

namespace brellix::app {

// "%Y%m%d_%H%M%S": 20240131_210509.
std::string compact_date_text(UtcTime date);

// At least `width` digits, zeros in front ("%0Nd"); a minus sign counts in the width.
std::string zero_padded(std::int64_t value, int width);
// Right-aligned in at least `width` characters, blanks in front ("%Nd").
std::string blank_padded(std::int64_t value, int width);

// A frequency in kHz as the settings store it: a whole number as an integer (999),
// any other as a real (1549.31).
nlohmann::ordered_json frequency_json(double frequency_khz);
// Its key in the per-frequency mappings: "999", "1549.31".
std::string frequency_key_text(double frequency_khz);

}  // namespace brellix::app
