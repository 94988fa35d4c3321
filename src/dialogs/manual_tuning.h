#pragma once
// The manual tuning dialog without widgets: the frequency field's first text,
// the minute slider over the recordings, the reference-carrier buttons and the
// check of the typed frequency.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/utc_time.h"

namespace brellix::dialogs {

inline constexpr std::string_view kManualTuningErrorTitle = "Illegal Input";

struct ManualTuningSetup {
    // The number the field opens with, none for an empty field; `frequency_text`
    // replaces its text when given (a digit typed over the window).
    std::optional<double> frequency_khz;
    std::optional<std::string> frequency_text;
    double frequency_khz_min = 0.0;
    double frequency_khz_max = 0.0;
    UtcTime date{};
    UtcTime date_begin{};
    UtcTime date_end{};
    std::vector<double> reference_frequencies_hz;
    // Select the whole text when the field gets the focus; else the cursor goes behind it.
    bool select_input = true;
};

struct ReferenceButton {
    std::string text;  // "693.0 kHz"
    double frequency_khz = 0.0;
};

class ManualTuningModel {
public:
    explicit ManualTuningModel(const ManualTuningSetup& setup);

    std::string initial_frequency_text() const;
    bool select_input() const { return select_input_; }

    // The slider counts whole minutes from the first minute of the recordings.
    int slider_maximum() const;
    int slider_value() const;
    void set_slider(int minutes);
    UtcTime date() const { return date_; }
    std::string date_text() const;

    // In ascending order of frequency.
    const std::vector<ReferenceButton>& reference_buttons() const { return references_; }
    // 240 dp, 275 dp with reference buttons.
    double popup_height_dp() const { return references_.empty() ? 240.0 : 275.0; }

    // The frequency in kHz, or the message for the user. The limits are inclusive;
    // not-a-number and the infinities lie outside.
    std::variant<double, std::string> check_frequency(std::string_view text) const;

private:
    std::optional<double> frequency_khz_;
    std::optional<std::string> frequency_text_;
    double frequency_khz_min_;
    double frequency_khz_max_;
    UtcTime date_;
    UtcTime date_begin_;
    UtcTime date_end_;
    std::vector<ReferenceButton> references_;
    bool select_input_;
};

// A time on its whole minute (seconds and below dropped).
UtcTime floor_to_minute(UtcTime time);
// Whole minutes from `from` to `to`, truncated toward zero.
int minutes_between(UtcTime from, UtcTime to);

}  // namespace brellix::dialogs
