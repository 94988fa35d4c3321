/*
 * Turns successive poll results into the popup text, carrying the start time and the last estimate
 * from one call to the next. reset() must come between two imports, or the second would be
 * measured from the first one's start.
 */
#include "app/import_progress.h"

#include <cmath>

namespace brellix::app {

void ImportProgress::reset() {
    time_start_.reset();
    estimate_s_.reset();
}

std::string ImportProgress::label(double fraction, Clock::time_point now) {
    const double percent = fraction * 100.0;
    std::string progress;
    if (percent > 0.0) {
        progress = std::to_string(static_cast<long long>(std::ceil(percent))) + "%";
        if (!time_start_) time_start_ = now;
    }
    // A first report already at 3 % or more has zero time elapsed, so its estimate is 0 and no
    // time is shown.
    if (percent >= 3.0 && time_start_) {
        const double elapsed = std::chrono::duration<double>(now - *time_start_).count();
        // Assumes a steady pace: 30 s elapsed at 25 % gives a total of 120 s and 90 s remaining.
        const double total = elapsed * (100.0 / percent);
        // Halves go to the even neighbour.
        const auto remaining = static_cast<long long>(std::nearbyint(total - elapsed));
        // After an estimate of 90 s, a new value of 131 s shows 110 s, the halved sum cut to a
        // whole number.
        if (!estimate_s_ || remaining < *estimate_s_)
            estimate_s_ = remaining;
        else
            estimate_s_ = (*estimate_s_ + remaining) / 2;
        progress += remaining_time_suffix(*estimate_s_);
    }
    return "Importing... " + progress;
}

std::string remaining_time_suffix(long long estimate_s) {
    if (estimate_s < 1) return {};
    if (estimate_s < 60) return " (" + std::to_string(estimate_s) + "s)";
    // Adding 59 rounds up: 60 s gives 1m, 61 s gives 2m.
    return " (" + std::to_string((estimate_s + 59) / 60) + "m)";
}

std::string import_source_text(const nlohmann::ordered_json& import_path) {
    if (import_path.is_array()) return std::to_string(import_path.size()) + " selected recordings";
    if (import_path.is_string()) return import_path.get<std::string>();
    return import_path.is_null() ? std::string() : import_path.dump();
}

}  // namespace brellix::app
