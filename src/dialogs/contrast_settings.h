#pragma once
// The contrast of the analysis on show as the contrast dialog checks and stores
// it: three whole numbers of dB, minimum < highlight < maximum.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/data_container.h"
#include "platform/outcome.h"

namespace brellix::dialogs {

inline constexpr std::string_view kContrastErrorTitle = "Illegal input";

struct ContrastValues {
    std::int64_t db_min = 0;
    std::int64_t db_hil = 0;
    std::int64_t db_max = 0;
};

// The texts the three inputs open with (empty for a value the record lacks).
std::array<std::string, 3> contrast_texts(const ContrastInfo& contrast);

// Blanks around the digits allowed; the first refused input or the order is reported.
Outcome<ContrastValues> check_contrast_texts(std::string_view minimum, std::string_view highlight,
                                             std::string_view maximum);

// Writes the values into the record when one of them differs; true when it did.
bool apply_contrast(ContrastInfo& record, const ContrastValues& values);

}  // namespace brellix::dialogs
