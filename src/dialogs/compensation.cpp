/*
 * Turns presses and typed offsets into calls of the window's command and keeps the texts and flags
 * the dialog shows. A mode press sends its mode, shows the pair that comes back and sets which
 * controls are usable; typed and frozen offsets pass the same checks before they are sent. When
 * the built-in mode has no pair yet, the model can wait for a later arrival.
 */
#include "dialogs/compensation.h"

#include "analysis/import_constants.h"
#include "dialogs/number_checks.h"
#include "platform/constants.h"
#include "platform/number_text.h"

namespace brellix::dialogs {

namespace {

namespace Mode = SdrSamplingRateOffsetCompensationMode;
// The order is that of buttons_: an index into one is an index into the other, and on_freeze()
// relies on MANUAL being 3.
constexpr std::array<std::string_view, 4> kModes = {Mode::OFF, Mode::FILE, Mode::BUILTIN, Mode::MANUAL};
constexpr std::string_view kFileNotAvailable = "Use stored Compensation: (not available)";

// The file offsets exist only for a calibration the import made.
bool file_compensation_usable(const std::optional<std::string>& method) {
    return method && *method != CalibrationMethod::OFF && *method != CalibrationMethod::SDR_HW;
}

// The lower bound is excluded: -500 is refused, 500 is accepted.
bool in_offset_range(double value) { return value > -500.0 && value <= 500.0; }

}  // namespace

std::string file_compensation_label(const std::optional<std::string>& method) {
    // First, because the comparisons below dereference the method. A usable method that none of
    // them knows keeps its button enabled under the question-mark label.
    if (!file_compensation_usable(method)) return std::string(kFileNotAvailable);
    if (*method == CalibrationMethod::KNOWN_1) return "Use Import Compensation: (One known frequency)";
    if (*method == CalibrationMethod::KNOWN_2) return "Use Import Compensation: (Two known frequencies)";
    if (*method == CalibrationMethod::PASSIVE) return "Use Import Compensation: (Passive)";
    if (*method == "CSV1") return "Use Import Compensation: (Pallimor generated)";
    return "Use Import Compensation: (\?\?\?)";
}

std::string offset_text(double offset) { return fixed_text(offset, 4); }

CompensationModel::CompensationModel(CompensationCommand command, CompensationError error, bool passive_possible,
                                     const std::optional<std::string>& file_compensation,
                                     std::string_view current_mode, CompensationWatch watch)
    : command_(std::move(command)), error_(std::move(error)), watch_(std::move(watch)) {
    buttons_[0] = {file_compensation && *file_compensation == CalibrationMethod::SDR_HW ? "Compensation by SDR hardware"
                                                                                       : "No Compensation"};
    buttons_[1] = {file_compensation_label(file_compensation), file_compensation_usable(file_compensation)};
    buttons_[2] = {passive_possible ? "Brellix built-in passive compensation"
                                    : "Brellix built-in passive compensation (MW only)",
                   passive_possible};
    buttons_[3] = {"Manual compensation"};
    // Last: the press calls the command from inside the constructor, and labelling a button
    // afterwards would reset its down flag.
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (kModes[i] == current_mode) on_button(i);
}

void CompensationModel::show_offsets(const std::optional<OffsetPair>& offsets) {
    absolute_text_ = offsets ? offset_text(offsets->absolute_hz) : std::string();
    linear_text_ = offsets ? offset_text(offsets->linear_hz_per_mhz) : std::string();
}

void CompensationModel::on_button(std::size_t index) {
    if (index >= kModes.size()) return;
    ++presses_;
    estimate_running_ = false;
    status_text_.clear();
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i].down = i == index;
    const auto offsets = command_ ? command_(std::string(kCompensationExecute), std::string(kModes[index]), std::nullopt)
                                  : std::nullopt;
    show_offsets(offsets);
    if (kModes[index] == Mode::BUILTIN && !offsets) await_estimate();
    // Without offsets there is nothing to edit or to freeze.
    const bool manual = kModes[index] == Mode::MANUAL;
    set_enabled_ = manual && offsets.has_value();
    inputs_editable_ = set_enabled_;
    freeze_enabled_ = kModes[index] == Mode::FILE && offsets.has_value();
}

void CompensationModel::await_estimate() {
    if (!watch_) return;
    const std::uint64_t press = presses_;
    // The weak pointer makes an arrival after the model's end do nothing. An arrival counts only
    // once watch_ has returned true, as estimate_running_ is set after it.
    const bool running = watch_([self = std::weak_ptr<CompensationModel*>(self_), press](const auto& offsets) {
        if (const auto model = self.lock()) (*model)->estimate_arrived(press, offsets);
    });
    if (!running) return;
    estimate_running_ = true;
    status_text_ = std::string(kEstimateRunningText);
}

// Pressing BUILTIN twice shows why the count is tested besides the flag: with presses 5 and 6 both
// waiting, the arrival for 5 finds estimate_running_ true but is dropped by its number. The flag
// in turn refuses a second arrival for the same press.
void CompensationModel::estimate_arrived(std::uint64_t press, const std::optional<OffsetPair>& offsets) {
    // Another mode pressed meanwhile has its own answer on show.
    if (press != presses_ || !estimate_running_) return;
    estimate_running_ = false;
    show_offsets(offsets);
    status_text_ = offsets ? std::string() : std::string(kEstimateFailedText);
    if (on_change_) on_change_();
}

// Both texts are parsed before either range is checked, and only the first problem is reported:
// "600" with "abc" reports the linear text, not the range.
std::optional<OffsetPair> CompensationModel::check_texts(const std::string& absolute, const std::string& linear) const {
    const auto a = parse_real(absolute);
    const auto report = [this](std::string_view text) {
        if (error_) error_(std::string(kCompensationErrorTitle), std::string(text));
        return std::nullopt;
    };
    if (!a) return report("Absolute offset is not a floating point number");
    const auto l = parse_real(linear);
    if (!l) return report("Linear offset is not a floating point number");
    // Not-a-number fails the range as well.
    if (!in_offset_range(*a)) return report("Absolute offset is out of range");
    if (!in_offset_range(*l)) return report("Linear offset is out of range");
    return OffsetPair{*a, *l};
}

void CompensationModel::on_set(const std::string& absolute, const std::string& linear) {
    // Kept before the check, so refused input stays as typed; an accepted pair is replaced by the
    // window's answer, or by empty texts if it gives none.
    absolute_text_ = absolute;
    linear_text_ = linear;
    const auto values = check_texts(absolute, linear);
    if (!values || !command_) return;
    const auto offsets = command_(std::string(kCompensationExecute), std::string(Mode::MANUAL), *values);
    show_offsets(offsets);
}

void CompensationModel::on_freeze() {
    if (!freeze_enabled_) return;
    // Copies, because on_button() overwrites both texts with the manual mode's answer. The shown
    // texts are frozen, not the full values: 1.23456 becomes 1.2346.
    const std::string absolute = absolute_text_;
    const std::string linear = linear_text_;
    // Checked before anything changes: offsets that cannot be set leave the mode alone.
    if (!check_texts(absolute, linear)) return;
    on_button(3);
    on_set(absolute, linear);
}

void CompensationModel::on_close() {
    if (command_) command_(std::nullopt, std::nullopt, std::nullopt);
}

}  // namespace brellix::dialogs
