#pragma once
// The configuration of one import method as its dialog edits it, without
// widgets. The five methods (MW 10 kHz, MW 9+10 kHz, MW 9 kHz, SW 5 kHz, FM
// 100 kHz) are one family told by a table: which FFT-sample counts and
// calibration methods a method offers, which contrast groups and channel lists it
// shows and in which order it checks them.
//
// Every edit goes into a working copy of the caller's parameter set; only a Save
// whose checks all pass copies the working copy into the caller's set. The one
// change made at opening is the repair of an FFT-sample count the method does not
// offer.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix::dialogs {

using Json = nlohmann::ordered_json;

// The title of every refused Save.
inline constexpr std::string_view kMethodConfigErrorTitle = "Channel Analysis Configuration: Illegal input";

// Three contrast inputs (minimum, highlight, maximum) checked as one group.
struct ContrastGroupSpec {
    std::string_view label;                     // "Default Contrast 9k:"
    std::array<std::string_view, 3> keys;       // contrast_minimum_9k, ...
    std::array<std::string_view, 3> field_ids;  // edit_contrast_min_9k, ...
    std::array<std::string_view, 3> names;      // "Contrast Min 9k", ... (quoted in the messages)
    std::string_view order_message;             // "Contrast 9k must be Min < Highlight < Max."
    bool trimmed = true;                        // blanks around the digits allowed
};

// One comma-separated list input.
struct ListFieldSpec {
    std::string_view label;
    std::string_view key;
    std::string_view field_id;
    std::string_view list_name;  // named in the message of a bad entry
    bool reals = false;          // whole numbers otherwise
};

// What the dialog shows, top to bottom, between the FFT-samples row and the
// calibration block.
struct LayoutItem {
    enum Kind { Gap, Contrast, List } kind = Gap;
    std::size_t index = 0;  // into contrast_groups or lists
};

struct MethodDialogSpec {
    std::string_view method;  // ImportMethod code
    std::string_view title;   // the popup's title
    std::vector<std::string_view> fft_samples_text;
    std::vector<std::string_view> calibration_method_text;
    std::vector<std::string_view> calibration_methods;
    // In the order of the checks.
    std::vector<ContrastGroupSpec> contrast_groups;
    std::vector<ListFieldSpec> lists;
    std::vector<LayoutItem> layout;
};

// The five methods in the order of the import dialog's rows: f10k, fmw, f9k, f5k, ffm.
const std::vector<MethodDialogSpec>& method_dialog_specs();
// Null for a code without a configuration dialog (f1k, unknown).
const MethodDialogSpec* method_dialog_spec(std::string_view method);

// The time-resolution row, the same for every method.
inline constexpr std::array<std::string_view, 5> kVideoResolutionText = {"15s", "10s", "7.5s", "5s", "2.5s"};
inline constexpr std::array<std::int64_t, 5> kVideoResolutions = {15000, 10000, 7500, 5000, 2500};

// The text a number has in the dialog's inputs: an integer as its digits, a real
// in its shortest form with a decimal point (1385 stored as a real shows 1385.0).
std::string value_text(const Json& value);
// The elements of a list joined by "," without blanks; empty for an empty list.
std::string list_text(const Json& list);

enum class ToggleRowKind { VideoResolution, FftSamples, Calibration };

// The two calibration labels and inputs for a calibration method.
struct CalibrationView {
    std::string label1, label2;
    std::string value1, value2;
    bool enabled = false;
};

// The text of every input by its widget id.
using FieldTexts = std::map<std::string, std::string, std::less<>>;

class MethodConfig {
public:
    // Keeps `parameters` (the caller's set) by reference and repairs an FFT-sample
    // count the method does not offer, in the caller's set and the working copy.
    MethodConfig(const MethodDialogSpec& spec, Json& parameters);

    const MethodDialogSpec& spec() const { return spec_; }
    const Json& parameters() const { return parameters_; }
    const Json& work() const { return work_; }

    // The captions of a toggle row, left to right.
    std::vector<std::string> captions(ToggleRowKind row) const;
    // The button of the row whose value the working copy holds; none when the
    // value is not offered.
    std::optional<std::size_t> chosen(ToggleRowKind row) const;
    // A press in a row: its value goes into the working copy.
    void press(ToggleRowKind row, std::size_t index);

    // The calibration labels and inputs for the working copy's method; none for a
    // method this dialog does not offer, which leaves them as they are.
    std::optional<CalibrationView> calibration_view() const;

    // The contrast and list inputs as the dialog opens.
    FieldTexts initial_texts() const;

    // Checks the inputs in their fixed order and takes each valid value into the
    // working copy as it passes. The message of the first refused input, or none
    // when all passed.
    std::optional<std::string> parse_edit_inputs(const FieldTexts& texts);

    // Save: checks, and only when every input passed copies every key of the
    // working copy into the caller's set (keys replaced or added, none removed).
    std::optional<std::string> save(const FieldTexts& texts);

private:
    std::optional<std::string> check_contrast(const ContrastGroupSpec& group, const FieldTexts& texts);
    std::optional<std::string> check_list(const ListFieldSpec& list, const FieldTexts& texts);
    std::optional<std::string> check_calibration(const FieldTexts& texts);

    const MethodDialogSpec& spec_;
    Json& parameters_;
    Json work_;
};

}  // namespace brellix::dialogs
