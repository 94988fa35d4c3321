/*
 * Turns the fraction a generation has done into the text the user sees. Between polls it keeps the
 * start time and the estimate of the time left, so each result depends on earlier calls. A reset
 * must come before the first update of a new generation, or the old start time would count towards
 * it.
 */
#include "carrierview/generation_progress.h"

#include <cmath>

namespace brellix::carrierview {

namespace {

// 61 seconds give 2 minutes, 60 give 1.
long long whole_minutes_up(long long seconds) { return (seconds + 59) / 60; }

}  // namespace

void GenerationProgress::reset() {
    time_start_.reset();
    estimate_seconds_.reset();
}

std::string GenerationProgress::update(double fraction_done, Clock::time_point now) {
    const double percent = fraction_done * 100.0;
    std::string text;
    if (percent > 0.0) {
        // A product such as 0.07 × 100 lands a hair above 7: that is still 7 %.
        text = std::to_string(static_cast<long long>(std::ceil(percent - 1e-9))) + "%";
        if (!time_start_) time_start_ = now;
    }
    if (percent >= 3.0 && time_start_) {
        const double elapsed = std::chrono::duration<double>(now - *time_start_).count();
        // 30 seconds for 10 % project 300 in all, so 270 remain.
        const double total = elapsed * (100.0 / percent);
        const auto fresh = static_cast<long long>(std::nearbyint(total - elapsed));
        // After an estimate of 100 s, a fresh 80 is taken as it is, while a fresh 140 gives 120.
        if (!estimate_seconds_ || fresh < *estimate_seconds_)
            estimate_seconds_ = fresh;
        else
            estimate_seconds_ = (*estimate_seconds_ + fresh) / 2;
        text += remaining_time_suffix(*estimate_seconds_);
    }
    return text;
}

std::string remaining_time_suffix(long long seconds) {
    if (seconds < 1) return {};
    if (seconds < 60) return " (" + std::to_string(seconds) + "s)";
    return " (" + std::to_string(whole_minutes_up(seconds)) + "m)";
}

std::string remaining_time_sentence(std::optional<long long> seconds) {
    if (!seconds || *seconds == 0) return {};
    if (*seconds < 60) return " Remaining time: " + std::to_string(*seconds) + "s.";
    return " Remaining time: " + std::to_string(whole_minutes_up(*seconds)) + "m.";
}

}  // namespace brellix::carrierview
