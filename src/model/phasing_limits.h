#pragma once
// What a stored phasing (a viewing state's per frequency, a log's) may hold:
// what the player's phasing controls can be set to. Anything beyond is refused
// where it is read.

#include <nlohmann/json.hpp>

#include "platform/real_bounds.h"

namespace brellix {

// The phase lies within ±180 degrees: the player's phase slider spans that, and
// its inversion keeps it there.
inline constexpr double kPhaseLimitDegrees = 180.0;
// The setting phasing_balance_max, the balance slider's bound in percent, as the
// Setup slider gives it.
inline constexpr double kLeastPhasingBalanceMaxPercent = 100.0;
inline constexpr double kMostPhasingBalanceMaxPercent = 1000.0;
// A balance lies within the widest bound the slider can have.
inline constexpr double kBalanceLimit = kMostPhasingBalanceMaxPercent / 100.0;

inline bool is_stored_phase(const nlohmann::ordered_json& phase) {
    return phase.is_number() && is_within(phase.get<double>(), -kPhaseLimitDegrees, kPhaseLimitDegrees);
}
// A number within the bound, or "A" or "B" (one channel alone).
inline bool is_stored_balance(const nlohmann::ordered_json& balance) {
    if (balance.is_number()) return is_within(balance.get<double>(), -kBalanceLimit, kBalanceLimit);
    return balance == "A" || balance == "B";
}

}  // namespace brellix
