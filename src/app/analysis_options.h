#pragma once
// The command handler behind the "Analysis" and "More" menu buttons: every answer
// of the analysis selection dialog, the "Analysis Options" menu and the manual
// tuning dialog arrives here as a command word with its data and becomes window
// actions, further dialogs, PNG exports and message boxes.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/coordinates.h"
#include "model/data_container.h"
#include "platform/outcome.h"
#include "platform/utc_time.h"

namespace brellix::app {

// The manual tuning dialog's answer: both missing when it was cancelled.
struct ManualTuningResult {
    std::optional<double> frequency_khz;
    std::optional<UtcTime> date;
};

// No data, an analysis name ("open_analysis"), or the tuning answer.
using AnalysisOptionsData = std::variant<std::monostate, std::string, ManualTuningResult>;

// What the manual tuning dialog opens with.
struct ManualTuningRequest {
    double frequency_khz = 0.0;
    // What the frequency field shows when it is not the number itself (a typed digit).
    std::string frequency_text;
    double frequency_khz_min = 0.0;
    double frequency_khz_max = 0.0;
    UtcTime date{};
    UtcTime date_begin{};
    UtcTime date_end{};
    std::vector<double> reference_frequencies_hz;
    bool select_input = true;
};

// The window as the handler sees it.
class AnalysisOptionsWindow {
public:
    virtual ~AnalysisOptionsWindow() = default;

    virtual const DataContainer* data() const = 0;
    virtual std::string active_analysis_name() const = 0;
    virtual const Coordinates& coordinates_player() const = 0;
    virtual std::optional<double> manual_tuning_frequency_khz() const = 0;
    virtual void set_manual_tuning_frequency_khz(double frequency_khz) = 0;
    // Lowest and highest channel of the analysis on screen.
    virtual std::optional<long long> minimum_slot_khz() const = 0;
    virtual std::optional<long long> maximum_slot_khz() const = 0;

    // Shows another analysis of the loaded file (keeping the player position).
    virtual void change_analysis(const std::string& analysis_name) = 0;
    virtual void show_contrast_settings() = 0;
    virtual void show_manual_tuning(const ManualTuningRequest& request) = 0;
    virtual void show_sdr_compensation(bool passive_possible) = 0;
    virtual void restart_player(double frequency_khz, UtcTime date) = 0;
    virtual void update_database_widget(double frequency_khz) = 0;
    // The two reports: (true, image path) or (false, message).
    virtual Outcome<std::string> export_clock_compensation() = 0;
    virtual Outcome<std::string> export_noise_map() = 0;
    virtual bool open_file_browser(const std::string& path) = 0;
    virtual bool open_generic(const std::string& path) = 0;
    virtual void message_box(const std::string& title, const std::string& text) = 0;
};

void analysis_options_callback(AnalysisOptionsWindow& window, const std::string& command,
                               const AnalysisOptionsData& data = {});

// The passive compensation needs some of the medium-wave band (530 to 1710 kHz,
// both ends included) in the analysis.
bool passive_compensation_possible(std::optional<long long> minimum_slot_khz, std::optional<long long> maximum_slot_khz);

// The recording whose folder "Show Current Recording" opens: the one holding the
// player date, else the first accessible recording, else the data file itself.
std::string recording_to_show(const DataContainer& data, const Coordinates& coordinates_player);

// The manual tuning dialog's starting values.
ManualTuningRequest manual_tuning_request(const DataContainer& data, const Coordinates& coordinates_player,
                                          std::optional<double> remembered_frequency_khz);
// The dialog a digit key opens: the digit in the field with the cursor behind it,
// so the user types on.
ManualTuningRequest manual_tuning_request_for_digit(const DataContainer& data, const Coordinates& coordinates_player,
                                                    const std::string& digit);

}  // namespace brellix::app
