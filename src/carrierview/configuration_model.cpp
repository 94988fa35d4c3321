/*
 * Prepares the choices a configuration dialog offers and turns the user's presses and typing into
 * one answer for the window. The constructor works in a fixed order: stored views, parameter rows,
 * time choices, corrected parameters, then the field texts, which press the matching toggles.
 * After that the field texts decide the time range: a pressed time toggle writes its text into the
 * field, and generate reads both fields back. The time lists share their indexes with the toggle
 * rows, and an empty start list switches off the fields and generation.
 */
#include "carrierview/configuration_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "carrierview/carrier_view_plan.h"
#include "carrierview/carrier_view_storage.h"
#include "carrierview/carrier_view_texts.h"
#include "platform/number_text.h"

namespace brellix::carrierview {

namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Fallbacks for frequency resolution, time resolution and bandwidth, in that order. Each must
// occur in its list, because correct_parameters dereferences the result of looking it up.
constexpr double kDefaults[3] = {1, 60, 400};

UtcTime floor_to(UtcTime t, Microseconds unit) {
    return UtcTime(Microseconds(floor_div(t.time_since_epoch().count(), unit.count()) * unit.count()));
}

// The date with its hour and minute replaced (seconds of the date kept).
UtcTime with_hour_minute(UtcTime date, int hour, int minute) {
    const UtcTime day = floor_to(date, hours(24));
    const Microseconds seconds_part = (date - floor_to(date, minutes(1)));
    return day + hours(hour) + minutes(minute) + seconds_part;
}

std::string two_digit_time(int hour, int minute) {
    std::string text = "00:00";
    text[0] = static_cast<char>('0' + hour / 10);
    text[1] = static_cast<char>('0' + hour % 10);
    text[3] = static_cast<char>('0' + minute / 10);
    text[4] = static_cast<char>('0' + minute % 10);
    return text;
}

// Strips only the zeros before the first other character: "09:00" becomes "9:00", "00:05" becomes
// ":05", and a text of zeros alone becomes empty.
std::string without_leading_zeros(const std::string& text) {
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::size_t row_index(ConfigurationRow row) { return static_cast<std::size_t>(row); }

}  // namespace

const std::vector<double> ConfigurationModel::kFrequencyResolutionsHz = {5, 2, 1, 0.5, 0.2, 0.1, 0.05};
const std::vector<double> ConfigurationModel::kTimeResolutionsS = {300, 120, 60, 30, 10, 5, 1};
const std::vector<double> ConfigurationModel::kSpectrumBandwidthsHz = {10, 20, 50, 100, 200, 400, 800};
// Runs parallel to kFrequencyResolutionsHz: generate takes the width at the index of the chosen
// resolution, so 0.2 Hz at index 4 gives 6. Both lists must keep the same length and order.
const std::vector<int> ConfigurationModel::kMarkerWidths = {2, 2, 4, 4, 6, 6, 8};

// Works on the caller's string: "1800" becomes "18:00" and "930" becomes "9:30", while "7" gets no
// colon and is illegal.
std::optional<std::pair<int, int>> parse_time_field(std::string& text) {
    if (text.find(':') == std::string::npos && text.size() > 2) {
        const std::size_t cut = text.size() - 2;
        std::string with_colon = text.substr(0, cut);
        with_colon.push_back(':');
        with_colon.append(text, cut, 2);
        text = std::move(with_colon);
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return std::nullopt;
    const std::string hour_part = without_leading_zeros(text.substr(0, colon));
    // Zero stands for an hour that was nothing but zeros or was left out, so "00:30" and ":30"
    // both give 0 and 30.
    std::optional<std::int64_t> hour = 0;
    if (!hour_part.empty()) hour = parse_python_int(hour_part);
    const std::optional<std::int64_t> minute = parse_python_int(text.substr(colon + 1));
    if (!hour || !minute) return std::nullopt;
    if (*hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    return std::pair{static_cast<int>(*hour), static_cast<int>(*minute)};
}

std::string illegal_input_text(const std::string& field_text, const std::string& name) {
    return "Illegal input \"" + field_text + "\" in " + name + ".";
}

ConfigurationModel::ConfigurationModel(ConfigurationInput input)
    : frequency_khz_(input.frequency_khz),
      data_(std::move(input.data)),
      background_only_(input.background_only),
      file_exists_(input.file_exists ? std::move(input.file_exists) : recording_file_exists),
      parameters_(input.parameters),
      time_range_(input.time_range) {
    // The storage is read only here, and keys and descriptions are copied, so views stored later
    // do not appear in this model.
    if (input.storage) {
        const std::string prefix = key_prefix(frequency_khz_);
        for (const StoredView& view : stored_views(*input.storage))
            if (view.key.starts_with(prefix)) existing_.push_back({view.key, get_friendly_description(described(view))});
    }
    const std::vector<double>* lists[3] = {&kFrequencyResolutionsHz, &kTimeResolutionsS, &kSpectrumBandwidthsHz};
    const char* units[3] = {" Hz", "s", " Hz"};
    // Relies on the three parameter rows following each other in ConfigurationRow in the order of
    // these lists.
    for (std::size_t r = 0; r < 3; ++r) {
        ToggleRowState& row = rows_[row_index(ConfigurationRow::frequency_resolution) + r];
        for (const double value : *lists[r]) row.texts.push_back(number_text(value) + units[r]);
        row.down.assign(row.texts.size(), false);
    }
    make_time_choices();
    // Without a recording the parameters stay uncorrected and the fields unset, so has_time_rows
    // must be asked before a field is dereferenced.
    if (!has_time_rows()) return;
    correct_parameters();
    if (time_range_.begin < time_start_list_.front()) time_range_.begin = time_start_list_.front();
    if (time_range_.end > time_end_list_.back()) time_range_.end = time_end_list_.back();
    const auto text_of = [](UtcTime t) { return hour_minute_text(t); };
    set_field_text(TimeField::start, text_of(time_range_.begin));
    set_field_text(TimeField::end, text_of(time_range_.end));
}

void ConfigurationModel::make_time_choices() {
    if (!data_ || !data_->sampling_rate_hz || !(*data_->sampling_rate_hz > 0.0)) return;
    std::optional<UtcTime> span_begin, span_end;
    for (const FileInfo& file : data_->file_list) {
        if (!file.path) continue;
        if (!file_exists_(*file.path)) {
            // Only the first unbroken run of files on disk counts. With A, B, C and D listed and
            // only A and C missing, the span covers B alone.
            if (span_begin) break;
            continue;
        }
        if (!span_begin) span_begin = file.date;
        // 480000 frames at 48000 Hz add 10 seconds to the file's date. The last file of the run
        // sets the end, so the list is expected in date order.
        span_end = file.date + Microseconds(std::llround(static_cast<double>(file.frames) / *data_->sampling_rate_hz * 1e6));
    }
    if (!span_begin || !span_end) return;
    UtcTime first_hour = floor_to(*span_begin, hours(1));
    const UtcTime last_hour = floor_to(*span_end, hours(1));
    long long step = 1;
    // Widens the spacing until at most 12 steps cover the hours: 30 hours give 15 steps at 2 and
    // 10 at 3, so the marks lie 3 hours apart.
    const double span_hours = std::chrono::duration<double>(last_hour - first_hour).count() / 3600.0;
    while (span_hours / static_cast<double>(step) > 12.0) ++step;
    // The first start is rounded up to a minute and the last end down, which keeps both within the
    // recordings: a begin of 17:20:30 offers 17:21.
    UtcTime start_choice = floor_to(*span_begin, minutes(1));
    if (start_choice != *span_begin) start_choice += minutes(1);
    time_start_list_.push_back(start_choice);
    // Rounding up can reach the next full hour. For 17:59:30 at step 1 the first choice is already
    // 18:00, so the marks begin at 19:00 and 18:00 is not offered twice.
    if (start_choice == first_hour + hours(1)) first_hour += hours(step);
    for (UtcTime mark = first_hour + hours(step); mark <= last_hour; mark += hours(step)) {
        time_start_list_.push_back(mark);
        time_end_list_.push_back(mark);
    }
    time_end_list_.push_back(floor_to(*span_end, minutes(1)));
    for (const auto& [list, row] : {std::pair{&time_start_list_, ConfigurationRow::start_time},
                                    std::pair{&time_end_list_, ConfigurationRow::end_time}}) {
        ToggleRowState& toggles = rows_[row_index(row)];
        for (const UtcTime t : *list) toggles.texts.push_back(hour_minute_text(t));
        toggles.down.assign(toggles.texts.size(), false);
    }
}

void ConfigurationModel::correct_parameters() {
    double* values[3] = {&parameters_.resolution_hz, &parameters_.resolution_seconds, &parameters_.bandwidth_hz};
    const std::vector<double>* lists[3] = {&kFrequencyResolutionsHz, &kTimeResolutionsS, &kSpectrumBandwidthsHz};
    for (std::size_t r = 0; r < 3; ++r) {
        const auto& list = *lists[r];
        auto found = std::find(list.begin(), list.end(), *values[r]);
        // The comparison is exact, so a resolution of 0.3 Hz is replaced by 1 Hz.
        if (found == list.end()) found = std::find(list.begin(), list.end(), kDefaults[r]);
        // The list's own element: a stored 60.0 becomes the 60 of the list.
        *values[r] = *found;
        rows_[row_index(ConfigurationRow::frequency_resolution) + r].down[static_cast<std::size_t>(found - list.begin())] = true;
    }
}

std::string ConfigurationModel::title() const {
    return "Carrier view configuration for " + number_text(frequency_khz_) + " kHz";
}

const ToggleRowState& ConfigurationModel::row(ConfigurationRow which) const { return rows_[row_index(which)]; }

const std::optional<std::string>& ConfigurationModel::field_text(TimeField field) const {
    return fields_[static_cast<std::size_t>(field)];
}

std::optional<std::string> ConfigurationModel::open_existing_text() const {
    if (existing_.empty()) return std::nullopt;
    if (existing_.size() == 1) return "Open Existing View (" + existing_.front().desc + ")";
    return std::string("Open Existing View");
}

void ConfigurationModel::set_field_text(TimeField field, std::string text) {
    if (!has_time_rows()) return;
    fields_[static_cast<std::size_t>(field)] = std::move(text);
    press_matching_toggles(field);
}

void ConfigurationModel::press_matching_toggles(TimeField field) {
    const std::string& text = *fields_[static_cast<std::size_t>(field)];
    ToggleRowState& toggles = rows_[row_index(field == TimeField::start ? ConfigurationRow::start_time : ConfigurationRow::end_time)];
    // Typing "9:00" presses "09:00" as well; a text that matches nothing releases the whole row.
    for (std::size_t i = 0; i < toggles.texts.size(); ++i)
        toggles.down[i] = toggles.texts[i] == text || without_leading_zeros(toggles.texts[i]) == text;
}

void ConfigurationModel::focus_lost() {
    if (!has_time_rows()) return;
    // Illegal text is written back as parse_time_field left it: "2575" turns into "25:75", while
    // the legal "930" turns into "09:30".
    for (const TimeField field : {TimeField::start, TimeField::end}) {
        std::string text = *fields_[static_cast<std::size_t>(field)];
        const auto time = parse_time_field(text);
        set_field_text(field, time ? two_digit_time(time->first, time->second) : text);
    }
}

void ConfigurationModel::press_toggle(ConfigurationRow which, std::size_t index) {
    ToggleRowState& toggles = rows_[row_index(which)];
    if (index >= toggles.texts.size()) return;
    if (which == ConfigurationRow::start_time || which == ConfigurationRow::end_time)
        set_field_text(which == ConfigurationRow::start_time ? TimeField::start : TimeField::end, toggles.texts[index]);
    // set_field_text presses every toggle showing the same time, and in recordings longer than a
    // day a time can occur twice. This leaves only the pressed one down.
    for (std::size_t i = 0; i < toggles.down.size(); ++i) toggles.down[i] = i == index;
    switch (which) {
        case ConfigurationRow::frequency_resolution: parameters_.resolution_hz = kFrequencyResolutionsHz[index]; break;
        case ConfigurationRow::time_resolution: parameters_.resolution_seconds = kTimeResolutionsS[index]; break;
        case ConfigurationRow::spectrum_bandwidth: parameters_.bandwidth_hz = kSpectrumBandwidthsHz[index]; break;
        case ConfigurationRow::start_time: time_range_.begin = time_start_list_[index]; break;
        case ConfigurationRow::end_time: time_range_.end = time_end_list_[index]; break;
    }
}

// Problems are reported through `message`, which must be empty on entry. A time out of range still
// returns a value, so the caller has to test the message, not the result.
std::optional<UtcTime> ConfigurationModel::read_field(TimeField field, const char* name, std::string& message) {
    std::string text = *fields_[static_cast<std::size_t>(field)];
    const auto time = parse_time_field(text);
    set_field_text(field, text);
    if (!time) {
        message = illegal_input_text(text, name);
        return std::nullopt;
    }
    const UtcTime earliest = time_start_list_.front();
    const UtcTime latest = time_end_list_.back();
    if (field == TimeField::start) {
        // A typed time has no date, so it is placed on the day of the earliest choice and moved a
        // day on if that is too early. With choices from 22:30, "01:00" means the next day.
        UtcTime start = with_hour_minute(earliest, time->first, time->second);
        if (start < earliest) start += hours(24);
        if (!(earliest <= start && start < latest)) message = "Start time out of range.";
        return start;
    }
    // The mirror image: placed on the day of the last choice and moved a day back if too late.
    // With a last choice of 02:00, "23:00" means the evening before.
    UtcTime end = with_hour_minute(latest, time->first, time->second);
    if (end > latest) end -= hours(24);
    if (!(earliest < end && end <= latest)) message = "End time out of range.";
    return end;
}

ConfigurationAnswer ConfigurationModel::generate(bool background) {
    if (!has_time_rows())
        return ConfigurationAnswer::message("No recording of this data set is on disk: a carrier view cannot be generated.");
    std::string message;
    const auto start = read_field(TimeField::start, "Start Time", message);
    if (!message.empty()) return ConfigurationAnswer::message(message);
    const auto end = read_field(TimeField::end, "End Time", message);
    if (!message.empty()) return ConfigurationAnswer::message(message);
    if (!(*end > *start)) return ConfigurationAnswer::message("The end time must be after the start time.");
    // Reached only when both fields are legal, in range and in order; a rejected entry has
    // returned before this and leaves the stored range alone.
    time_range_ = {*start, *end};
    const auto& list = kFrequencyResolutionsHz;
    const auto position = std::find(list.begin(), list.end(), parameters_.resolution_hz);
    parameters_.marker_width = position == list.end() ? kMarkerWidths[2] : kMarkerWidths[static_cast<std::size_t>(position - list.begin())];
    return ConfigurationAnswer::generate({frequency_khz_, parameters_, time_range_, background});
}

std::optional<ConfigurationAnswer> ConfigurationModel::open_existing() const {
    if (existing_.size() != 1) return std::nullopt;
    return ConfigurationAnswer::existing(existing_.front().key);
}

std::optional<ConfigurationAnswer> ConfigurationModel::choose_existing(const std::string& description) const {
    for (const ExistingView& view : existing_)
        if (view.desc == description) return ConfigurationAnswer::existing(view.key);
    return std::nullopt;
}

std::pair<double, double> ConfigurationModel::dialog_size_dp() const {
    return {680.0, existing_.empty() ? 530.0 : 570.0};
}

std::pair<double, double> ConfigurationModel::chooser_size_dp() const {
    // Three views give a height of 240: four rows of 35 and 100 more.
    return {600.0, static_cast<double>(existing_.size() + 1) * 35.0 + 100.0};
}

}  // namespace brellix::carrierview
