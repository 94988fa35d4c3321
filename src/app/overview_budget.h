#pragma once
// The memory the window allows the overview images of the analysis on show: it
// keeps the image of every vertical level (the horizontal levels are stretched
// from it where they are seen), so their size grows with the channels times the
// lines. An analysis whose images would need more is not shown, with a message.

#include <cstdint>
#include <optional>
#include <string>

#include "view/analysis_interface.h"

namespace brellix::app {

inline constexpr std::uint64_t kOverviewImageBudgetBytes = std::uint64_t{2} << 30;  // 2 GiB

// The bytes of the overview images of the analysis (8-bit RGB, every level).
std::uint64_t overview_image_bytes(const AnalysisInterface10kLowRes& geometry);

// The message for the user when the images would need more than `budget`; none
// when they fit.
std::optional<std::string> overview_budget_refusal(const AnalysisInterface10kLowRes& geometry,
                                                   std::uint64_t budget = kOverviewImageBudgetBytes);

}  // namespace brellix::app
