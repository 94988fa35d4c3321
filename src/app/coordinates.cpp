/*
 * Keeps frequency and date independently, so partial updates add up until reset clears both.
 */
#include "app/coordinates.h"

namespace brellix::app {

void Coordinates::set(std::optional<double> frequency_khz, std::optional<UtcTime> date) {
    if (frequency_khz) frequency_khz_ = frequency_khz;
    if (date) date_ = date;
}

void Coordinates::reset() {
    frequency_khz_.reset();
    date_.reset();
}

}  // namespace brellix::app
