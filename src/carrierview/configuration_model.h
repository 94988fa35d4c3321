#pragma once
// The carrier-view configuration of one channel: the dialog's state and rules
// without its widgets. Five rows of toggles (start and end times, frequency
// resolution, time resolution, spectrum bandwidth) and two time fields; the time
// choices come from the recordings of the data set that are on disk. Each rule
// answers what the dialog does next: send a command to the window (the dialog
// closes first), open the view chooser, or nothing.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "carrierview/carrier_view_request.h"
#include "carrierview/carrier_view_storage.h"
#include "model/data_container.h"

namespace brellix::carrierview {

struct ConfigurationInput {
    double frequency_khz = 0.0;
    SharedDataContainer data;
    // The carrier-view storage of the analysis; only read.
    const nlohmann::ordered_json* storage = nullptr;
    CarrierViewParameters parameters;  // the last used; values off the lists get the defaults
    TimeRange time_range;
    bool background_only = false;      // "Generate Diagram" is disabled
    std::function<bool(const std::string& path)> file_exists;  // default: a regular file
};

// A command for the window: "GENERATE" (request), "EXISTING" (key), "CANCEL" or
// "MESSAGE" (text).
struct ConfigurationAnswer {
    std::string command;
    CarrierViewRequest request;
    std::string key;
    std::string text;

    static ConfigurationAnswer generate(CarrierViewRequest request) { return {"GENERATE", request, {}, {}}; }
    static ConfigurationAnswer existing(std::string key) { return {"EXISTING", {}, std::move(key), {}}; }
    static ConfigurationAnswer cancel() { return {"CANCEL", {}, {}, {}}; }
    static ConfigurationAnswer message(std::string text) { return {"MESSAGE", {}, {}, std::move(text)}; }
};

enum class ConfigurationRow { start_time, end_time, frequency_resolution, time_resolution, spectrum_bandwidth };
enum class TimeField { start, end };

struct ToggleRowState {
    std::vector<std::string> texts;
    std::vector<bool> down;
};

// Reads a typed time: (hour, minute), or none for an illegal entry. A text of
// more than two characters without a colon first gets one before its last two
// characters, and `text` keeps that rewrite.
std::optional<std::pair<int, int>> parse_time_field(std::string& text);
// "Illegal input \"7\" in Start Time."
std::string illegal_input_text(const std::string& field_text, const std::string& name);

class ConfigurationModel {
public:
    static const std::vector<double> kFrequencyResolutionsHz;
    static const std::vector<double> kTimeResolutionsS;
    static const std::vector<double> kSpectrumBandwidthsHz;
    static const std::vector<int> kMarkerWidths;

    explicit ConfigurationModel(ConfigurationInput input);

    // "Carrier view configuration for 1008 kHz".
    std::string title() const;
    const ToggleRowState& row(ConfigurationRow which) const;
    // False when no recording of the data set is on disk: no time rows, no fields.
    bool has_time_rows() const { return !time_start_list_.empty(); }
    const std::vector<UtcTime>& time_start_list() const { return time_start_list_; }
    const std::vector<UtcTime>& time_end_list() const { return time_end_list_; }
    const std::optional<std::string>& field_text(TimeField field) const;
    bool generate_foreground_enabled() const { return !background_only_; }
    const std::vector<ExistingView>& existing_views() const { return existing_; }
    // "Open Existing View (...)" for one stored view, "Open Existing View" for more, none without.
    std::optional<std::string> open_existing_text() const;
    const CarrierViewParameters& parameters() const { return parameters_; }
    const TimeRange& time_range() const { return time_range_; }

    // The user typed into a field: the toggles whose text matches are pressed.
    void set_field_text(TimeField field, std::string text);
    // A field lost the focus: both fields are rewritten as HH:MM where legal.
    void focus_lost();
    // A toggle was pressed: it alone of its row is down and its value is kept.
    void press_toggle(ConfigurationRow which, std::size_t index);
    // "Generate Diagram" (false) or "... (background)" (true).
    ConfigurationAnswer generate(bool background);
    ConfigurationAnswer cancel() const { return ConfigurationAnswer::cancel(); }
    // "Open Existing View": the key of the one stored view, or none when the
    // chooser of several is to open.
    std::optional<ConfigurationAnswer> open_existing() const;
    // A button of the chooser ("Cancel" included): the first view of that description.
    std::optional<ConfigurationAnswer> choose_existing(const std::string& description) const;
    // The dialog's size in dp: 680 by 530, and 40 higher for the row of
    // "Open Existing View", which 530 has no room for.
    std::pair<double, double> dialog_size_dp() const;
    // The chooser's size in dp for n views: 600 by (n + 1) × 35 + 100.
    std::pair<double, double> chooser_size_dp() const;

private:
    void make_time_choices();
    void correct_parameters();
    void press_matching_toggles(TimeField field);
    std::optional<UtcTime> read_field(TimeField field, const char* name, std::string& message);

    double frequency_khz_;
    SharedDataContainer data_;
    bool background_only_;
    std::function<bool(const std::string&)> file_exists_;
    CarrierViewParameters parameters_;
    TimeRange time_range_;
    std::vector<ExistingView> existing_;
    std::vector<UtcTime> time_start_list_;
    std::vector<UtcTime> time_end_list_;
    ToggleRowState rows_[5];
    std::optional<std::string> fields_[2];
};

}  // namespace brellix::carrierview
