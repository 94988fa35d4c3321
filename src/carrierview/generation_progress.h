#pragma once
// The progress of a running carrier-view generation as the user sees it: the
// percentage done and, from 3 % on, the time left, estimated from the time since
// the first progress and smoothed so that it drops at once and rises only by
// halves.

#include <chrono>
#include <optional>
#include <string>

namespace brellix::carrierview {

class GenerationProgress {
public:
    using Clock = std::chrono::steady_clock;

    // Back to the start of a generation.
    void reset();
    // The progress text of one poll at `now`: "" while nothing is done, "12%",
    // "42% (45s)", "42% (3m)".
    std::string update(double fraction_done, Clock::time_point now);
    // The remaining seconds last estimated; none before 3 %.
    std::optional<long long> estimate_seconds() const { return estimate_seconds_; }

private:
    std::optional<Clock::time_point> time_start_;
    std::optional<long long> estimate_seconds_;
};

// " (45s)", " (3m)" (minutes rounded up), or "" below one second.
std::string remaining_time_suffix(long long seconds);
// " Remaining time: 45s.", " Remaining time: 3m.", or "" without an estimate or at 0.
std::string remaining_time_sentence(std::optional<long long> seconds);

}  // namespace brellix::carrierview
