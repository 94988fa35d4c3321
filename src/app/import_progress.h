#pragma once
// The text of the import's progress popup: the percentage done and a remaining
// time estimate that follows a falling estimate at once and a rising one only
// halfway, so the figure does not jump about while the workers' pace settles.

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brellix::app {

class ImportProgress {
public:
    using Clock = std::chrono::steady_clock;

    // A new import measures its own time.
    void reset();

    // The popup text for a poll that found `fraction` (0 up to below 1) of the
    // jobs done at `now`: "Importing... " followed by the percentage, taken up to
    // the next whole number, and from 3 % on the remaining time in parentheses.
    // The clock starts at the first report above 0 %.
    std::string label(double fraction, Clock::time_point now);

    std::optional<long long> estimate_s() const { return estimate_s_; }

private:
    std::optional<Clock::time_point> time_start_;
    std::optional<long long> estimate_s_;
};

// " (59s)", " (1m)" (minutes taken up to the next whole one), or nothing below 1 s.
std::string remaining_time_suffix(long long estimate_s);

// What the popup title names: the path, or for a list of paths "<n> selected recordings".
std::string import_source_text(const nlohmann::ordered_json& import_path);

}  // namespace brellix::app
