/*
 * Dispatches a command word to one branch, which checks the loaded data or data alternative it
 * needs and then acts through the window interface. Manual tuning takes two passes:
 * "manual_tuning" builds a request and opens the dialog, and "manual_tuning_execute" brings the
 * answer back to be checked against the data loaded by then. A frequency accepted there is stored
 * in the window and is the first choice for the next dialog's starting value. Nothing is kept here
 * between calls; the window holds all lasting state.
 */
#include "app/analysis_options.h"

#include <algorithm>

namespace brellix::app {

namespace {

// The path is read only after the failure test, because a failed outcome carries a message in its
// place.
void export_and_open(AnalysisOptionsWindow& window, const Outcome<std::string>& exported) {
    if (!exported) {
        window.message_box("Image creation error", exported.message());
        return;
    }
    window.open_generic(exported.value());
}

// A date outside the data is pulled to the nearer end, while a frequency outside it is refused.
// The refusal comes before the first window update, so the stored frequency, the player and the
// database widget then stay as they were.
void manual_tuning_execute(AnalysisOptionsWindow& window, const DataContainer& data, const ManualTuningResult& result) {
    if (!result.frequency_khz) return;  // cancelled
    const double frequency_khz = *result.frequency_khz;
    // Without a chosen date, playback starts at the beginning of the data. Either limit may be
    // missing, so each is applied on its own.
    UtcTime date = result.date.value_or(data.date_begin.value_or(UtcTime{}));
    if (data.date_begin && date < *data.date_begin) date = *data.date_begin;
    if (data.date_end && date > *data.date_end) date = *data.date_end;
    if (frequency_khz < data.get_frequency_khz_min() || frequency_khz > data.get_frequency_khz_max()) {
        window.message_box("Error", "Frequency out of range.");
        return;
    }
    window.set_manual_tuning_frequency_khz(frequency_khz);
    window.restart_player(frequency_khz, date);
    window.update_database_widget(frequency_khz);
}

}  // namespace

// A missing limit rules nothing out. Channels from 1720 kHz upward fail the first test and
// channels ending at 520 kHz fail the second, while 1710 to 1800 kHz passes because 1710 still
// counts as inside.
bool passive_compensation_possible(std::optional<long long> minimum_slot_khz, std::optional<long long> maximum_slot_khz) {
    if (minimum_slot_khz && *minimum_slot_khz > 1710) return false;
    if (maximum_slot_khz && *maximum_slot_khz < 530) return false;
    return true;
}

std::string recording_to_show(const DataContainer& data, const Coordinates& coordinates_player) {
    if (coordinates_player.is_valid()) {
        if (const auto index = data.get_file_list_index_for_date(*coordinates_player.date()))
            return data.file_list[*index].path.value_or("");
    }
    // Reached when the player position is not valid or no listed file matches its date. A match
    // has already ended the search, even if its path is missing.
    const auto accessible =
        std::find_if(data.file_list.begin(), data.file_list.end(), [](const FileInfo& file) { return file.accessible; });
    if (accessible != data.file_list.end()) return accessible->path.value_or("");
    return data.load_path.value_or("");
}

ManualTuningRequest manual_tuning_request(const DataContainer& data, const Coordinates& coordinates_player,
                                          std::optional<double> remembered_frequency_khz) {
    ManualTuningRequest request;
    request.frequency_khz_min = data.get_frequency_khz_min();
    request.frequency_khz_max = data.get_frequency_khz_max();
    // The remembered frequency wins over the player's, and the lower limit stands in when neither
    // exists.
    request.frequency_khz = remembered_frequency_khz.value_or(
        coordinates_player.frequency_khz().value_or(request.frequency_khz_min));
    // std::clamp is undefined when its upper bound is below its lower one, so the upper bound is
    // raised if needed: limits of 530 and 0 become 530 and 530.
    request.frequency_khz = std::clamp(request.frequency_khz, request.frequency_khz_min,
                                       std::max(request.frequency_khz_min, request.frequency_khz_max));
    request.date_begin = data.date_begin.value_or(UtcTime{});
    request.date_end = data.date_end.value_or(request.date_begin);
    request.date = coordinates_player.date().value_or(request.date_begin);
    request.reference_frequencies_hz = data.calibration.reference_frequencies_hz;
    request.select_input = true;
    return request;
}

ManualTuningRequest manual_tuning_request_for_digit(const DataContainer& data, const Coordinates& coordinates_player,
                                                    const std::string& digit) {
    ManualTuningRequest request = manual_tuning_request(data, coordinates_player, std::nullopt);
    // The character difference gives the digit's value, '7' - '0' = 7, and the empty test keeps
    // front() off an empty string. This overwrites the clamped start value, so it may lie below
    // the minimum; the range is tested when the answer is executed.
    request.frequency_khz = digit.empty() ? 0.0 : digit.front() - '0';
    request.frequency_text = digit;
    request.select_input = false;
    return request;
}

void analysis_options_callback(AnalysisOptionsWindow& window, const std::string& command,
                               const AnalysisOptionsData& data) {
    const DataContainer* loaded = window.data();
    if (command == "open_analysis") {
        const auto* name = std::get_if<std::string>(&data);
        // Choosing the analysis already on show ends here, so the view is not rebuilt for it.
        if (name == nullptr || *name == window.active_analysis_name()) return;
        window.change_analysis(*name);
    } else if (command == "show_recording") {
        if (loaded == nullptr) return;
        if (!window.open_file_browser(recording_to_show(*loaded, window.coordinates_player())))
            window.message_box("Error", "Could not open file browser.");
    } else if (command == "contrast_settings") {
        window.show_contrast_settings();
    } else if (command == "manual_tuning") {
        if (loaded == nullptr) return;
        window.show_manual_tuning(
            manual_tuning_request(*loaded, window.coordinates_player(), window.manual_tuning_frequency_khz()));
    } else if (command == "manual_tuning_execute") {
        const auto* result = std::get_if<ManualTuningResult>(&data);
        // The data is tested again because this command arrives separately from the one that
        // opened the dialog.
        if (loaded == nullptr || result == nullptr) return;
        manual_tuning_execute(window, *loaded, *result);
    } else if (command == "sdr_clock_compensation") {
        window.show_sdr_compensation(
            passive_compensation_possible(window.minimum_slot_khz(), window.maximum_slot_khz()));
    } else if (command == "sdr_clock_compensation_analysis") {
        export_and_open(window, window.export_clock_compensation());
    } else if (command == "noise_map") {
        export_and_open(window, window.export_noise_map());
    } else {
        window.message_box("Sorry", "Feature not implemented");
    }
}

}  // namespace brellix::app
