#pragma once
// The sampling-rate offset compensation dialog without widgets. The dialog keeps
// no mode of its own: each press of a mode button, "Set" and "Freeze" goes to the
// window at once through the command callback, which applies it and answers the
// pair of offsets now in force; the dialog shows that answer. The built-in
// estimate takes a while: until its pair arrives the dialog says it is running.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brellix::dialogs {

inline constexpr std::string_view kCompensationErrorTitle = "Invalid Input";
inline constexpr std::string_view kCompensationExecute = "sdr_clock_compensation_execute";

struct OffsetPair {
    double absolute_hz = 0.0;
    double linear_hz_per_mhz = 0.0;
    bool operator==(const OffsetPair&) const = default;
};

// (command, mode, manual values) -> the offsets in force, none when the mode has
// none to give (the built-in estimate failed or is not there yet). "Close" sends
// no command and no mode.
using CompensationCommand = std::function<std::optional<OffsetPair>(
    const std::optional<std::string>& command, const std::optional<std::string>& mode,
    const std::optional<OffsetPair>& values)>;
using CompensationError = std::function<void(const std::string& title, const std::string& text)>;
// The end of a built-in estimate: its pair, none when it failed.
using CompensationArrival = std::function<void(const std::optional<OffsetPair>& offsets)>;
// Asks the window to tell `arrived` when the built-in estimate under way ends;
// false when none runs.
using CompensationWatch = std::function<bool(CompensationArrival arrived)>;

inline constexpr std::string_view kEstimateRunningText = "The built-in estimate is running...";
inline constexpr std::string_view kEstimateFailedText = "The built-in estimate failed.";

struct CompensationButton {
    std::string label;
    bool enabled = true;
    bool down = false;
};

class CompensationModel {
public:
    // Labels and enables the mode buttons, then presses the one of the mode in
    // force (which sends it); a mode that is none of the four presses nothing.
    // `watch` brings a built-in pair that is still to come.
    CompensationModel(CompensationCommand command, CompensationError error, bool passive_possible,
                      const std::optional<std::string>& file_compensation, std::string_view current_mode,
                      CompensationWatch watch = {});
    CompensationModel(const CompensationModel&) = delete;
    CompensationModel& operator=(const CompensationModel&) = delete;

    const std::array<CompensationButton, 4>& buttons() const { return buttons_; }
    const std::string& absolute_text() const { return absolute_text_; }
    const std::string& linear_text() const { return linear_text_; }
    bool inputs_editable() const { return inputs_editable_; }
    bool set_enabled() const { return set_enabled_; }
    bool freeze_enabled() const { return freeze_enabled_; }
    // While the built-in pair is awaited: what the dialog says instead of numbers.
    bool estimate_running() const { return estimate_running_; }
    const std::string& status_text() const { return status_text_; }
    // Runs when something shown changed by itself (a built-in pair arrived).
    void set_on_change(std::function<void()> on_change) { on_change_ = std::move(on_change); }

    // A mode button (0 OFF, 1 FILE, 2 BUILTIN, 3 MANUAL), pressed again or not.
    void on_button(std::size_t index);
    // "Set" with the texts of the two inputs: checked, then sent as the manual pair.
    void on_set(const std::string& absolute, const std::string& linear);
    // "Freeze": the file offsets shown become the manual pair, once they pass the
    // checks; otherwise the mode stays as it is.
    void on_freeze();
    // "Close": the window hears no command.
    void on_close();

private:
    void show_offsets(const std::optional<OffsetPair>& offsets);
    // The built-in mode answered without a pair: wait for it when an estimate runs.
    void await_estimate();
    void estimate_arrived(std::uint64_t press, const std::optional<OffsetPair>& offsets);
    std::optional<OffsetPair> check_texts(const std::string& absolute, const std::string& linear) const;

    CompensationCommand command_;
    CompensationError error_;
    std::array<CompensationButton, 4> buttons_;
    std::string absolute_text_;
    std::string linear_text_;
    bool inputs_editable_ = false;
    bool set_enabled_ = false;
    bool freeze_enabled_ = false;
    CompensationWatch watch_;
    std::function<void()> on_change_;
    bool estimate_running_ = false;
    std::string status_text_;
    // Counts the mode presses: an arrival belongs to the press that awaited it.
    std::uint64_t presses_ = 0;
    // What a late arrival reaches the model through; it is gone with the model.
    std::shared_ptr<CompensationModel*> self_ = std::make_shared<CompensationModel*>(this);
};

// The File button's label for the data file's calibration method (case counts).
std::string file_compensation_label(const std::optional<std::string>& file_compensation);
// An offset as the inputs show it: four decimals.
std::string offset_text(double offset);

}  // namespace brellix::dialogs
