#pragma once
// The number checks the dialogs share on top of the program's number grammar
// (platform/number_text.h): lists and values that must be finite.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace brellix::dialogs {

// extract_csv_real, refusing the infinities and not-a-number as it refuses any
// other entry that is no number (same message naming the entry), so that no
// stored list holds them and sorting stays well-defined.
Outcome<std::vector<double>> extract_csv_finite_real(std::string_view text, std::string_view list_type);

// A real number text (blanks around allowed) that is finite.
std::optional<double> parse_finite_real(std::string_view text);

// The SDR clock deviation of a one-carrier calibration: any finite real, as batch
// mode takes it. The message names 0.9 to 1.1, the plausible factors, but a value
// beyond them still gives a defined line (only a deviation that puts 0 Hz onto
// the reference gives none, and the calibration says so for that job), so
// nothing is refused for its size.
std::optional<double> parse_clock_deviation(std::string_view text);

}  // namespace brellix::dialogs
