/*
 * Turns a setup into minute-aligned dates and sorted carrier buttons, then answers the dialog's
 * questions from that state. The slider position is not stored: it is derived from date_ and
 * date_begin_, so moving the slider just rewrites date_. Checking a typed frequency changes
 * nothing in the model.
 */
#include "dialogs/manual_tuning.h"

#include <algorithm>

#include "platform/helpers.h"
#include "platform/number_text.h"

namespace brellix::dialogs {

UtcTime floor_to_minute(UtcTime time) { return std::chrono::floor<std::chrono::minutes>(time); }

int minutes_between(UtcTime from, UtcTime to) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(to - from).count());
}

// All three dates are floored before any subtraction: 12:00:40 to 12:02:10 spans 2 slider steps,
// while the raw difference of 90 seconds would give 1.
ManualTuningModel::ManualTuningModel(const ManualTuningSetup& setup)
    : frequency_khz_(setup.frequency_khz),
      frequency_text_(setup.frequency_text),
      frequency_khz_min_(setup.frequency_khz_min),
      frequency_khz_max_(setup.frequency_khz_max),
      date_(floor_to_minute(setup.date)),
      date_begin_(floor_to_minute(setup.date_begin)),
      date_end_(floor_to_minute(setup.date_end)),
      select_input_(setup.select_input) {
    // The setup is const, so a copy is sorted.
    std::vector<double> sorted = setup.reference_frequencies_hz;
    std::sort(sorted.begin(), sorted.end());
    for (const double hz : sorted) references_.push_back({real_text(hz / 1000.0) + " kHz", hz / 1000.0});
}

std::string ManualTuningModel::initial_frequency_text() const {
    if (frequency_text_) return *frequency_text_;
    return frequency_khz_ ? real_text(*frequency_khz_) : std::string();
}

// An end before the beginning gives 0 instead of a negative range.
int ManualTuningModel::slider_maximum() const { return std::max(0, minutes_between(date_begin_, date_end_)); }

int ManualTuningModel::slider_value() const { return minutes_between(date_begin_, date_); }

// The value is not clamped; keeping it within 0 and slider_maximum() is up to the caller.
void ManualTuningModel::set_slider(int minutes) { date_ = date_begin_ + std::chrono::minutes(minutes); }

std::string ManualTuningModel::date_text() const { return date_to_string_m(date_); }

std::variant<double, std::string> ManualTuningModel::check_frequency(std::string_view text) const {
    const auto frequency = parse_real(text);
    if (!frequency) return std::string("Enter a valid frequency in kHz (e.g. 1370 or 1549.31)");
    if (*frequency >= frequency_khz_min_ && *frequency <= frequency_khz_max_) return *frequency;
    return "Frequency must be in range " + real_text(frequency_khz_min_) + ".." + real_text(frequency_khz_max_);
}

}  // namespace brellix::dialogs
