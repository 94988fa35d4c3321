#pragma once
// Date texts, number tests and the comma-separated number lists typed by the user,
// and the integer factors of rational resampling.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/outcome.h"
#include "platform/utc_time.h"

namespace brellix {

// Full date text "%Y-%m-%d %H:%M:%S.%f" (six fraction digits when written, one to
// six accepted when read) and minute text "%Y-%m-%d %H:%M". The text is taken as
// UTC. A text that does not match throws std::invalid_argument.
UtcTime string_to_date(std::string_view text);
std::string date_to_string(UtcTime date);
UtcTime string_to_date_m(std::string_view text);
std::string date_to_string_m(UtcTime date);

// True when the text reads as a real number (see parse_real).
bool is_real_value(std::string_view element);
inline bool is_real_value(double) { return true; }

// Comma-separated lists; the message names the first bad piece.
Outcome<std::vector<double>> extract_csv_real(std::string_view text, std::string_view list_type);
Outcome<std::vector<std::int64_t>> extract_csv_integer(std::string_view text,
                                                       std::string_view list_type);

// "H:MM" with hour 0-23 and minute 0-59.
bool is_time(std::string_view text);

// (label, SINPO digit) of a level in dBm; a level of exactly 0 gives no reading.
struct SMeterReading {
    std::string label;
    int sinpo_digit = 0;
    bool operator==(const SMeterReading&) const = default;
};
std::optional<SMeterReading> s_meter_from_dbm(double dbm);

// Up and down factor of the resampling from one rate to another, the up factor
// kept at 32 or below by moving the input rate up in 1 Hz steps when needed.
std::pair<std::int64_t, std::int64_t> get_resample_factors(std::int64_t sampling_rate_in,
                                                           std::int64_t sampling_rate_out);

struct TwoStepResampling {
    std::int64_t best_U1, best_D1, best_U2, best_D2;
    bool operator==(const TwoStepResampling&) const = default;
};
// Splits a factor pair into a pure decimation followed by the rest, same ratio.
TwoStepResampling find_exact_two_step_resampling(std::int64_t U, std::int64_t D);

}  // namespace brellix
