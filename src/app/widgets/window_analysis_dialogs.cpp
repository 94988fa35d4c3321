/*
 * Opens the analysis dialogs through the functions in dialogs:: and translates between the
 * window's types and theirs. Requests are converted on the way in, and where the types differ the
 * answers are converted back by lambdas wrapped round the window's callbacks. The lambdas own
 * those callbacks, so they do not depend on the caller's frame. The methods return true once the
 * dialog has been asked for; what the user chose comes only through the callbacks.
 */
#include "app/widgets/window_analysis_dialogs.h"

#include "dialogs/widgets/analysis_menu_dialogs.h"
#include "dialogs/widgets/compensation_dialog.h"
#include "dialogs/widgets/contrast_dialog.h"
#include "dialogs/widgets/manual_tuning_dialog.h"
#include "view/analysis_interface.h"

namespace brellix::app {

bool WindowAnalysisDialogs::show_analysis_selection(const std::vector<std::string>& analysis_list,
                                                    const std::string& active_analysis_name, Callback callback) {
    // The callback is tested before use because calling an empty std::function throws
    // std::bad_function_call.
    dialogs::show_analysis_selection(*host_, analysis_list, active_analysis_name,
                                     [callback = std::move(callback)](const std::string& command,
                                                                      const std::string& analysis_name) {
                                         if (callback) callback(command, analysis_name);
                                     });
    return true;
}

bool WindowAnalysisDialogs::show_more_options(Callback callback, bool all_channels_mode, bool have_calibration_data) {
    // The dialog's second string is dropped, and std::monostate tells the window that the command
    // carries no value.
    dialogs::show_more_options(
        *host_,
        [callback = std::move(callback)](const std::string& command, const std::string&) {
            if (callback) callback(command, std::monostate{});
        },
        all_channels_mode, have_calibration_data);
    return true;
}

bool WindowAnalysisDialogs::show_contrast_settings(AnalysisInterface10kLowRes& analysis_interface,
                                                   std::function<void(bool save)> success, DialogErrorCallback error) {
    // The dialog gets a getter instead of the ContrastInfo, so each call asks the analysis
    // interface afresh. The interface is captured by reference and has to live as long as the
    // dialog may call the getter.
    dialogs::show_contrast_settings(
        *host_, [&analysis_interface]() -> ContrastInfo& { return analysis_interface.get_contrast(); },
        std::move(success), std::move(error));
    return true;
}

bool WindowAnalysisDialogs::show_manual_tuning(Callback callback, DialogErrorCallback error,
                                               const ManualTuningRequest& request) {
    dialogs::ManualTuningSetup setup;
    setup.frequency_khz = request.frequency_khz;
    // An empty text is not copied, so the setup keeps its own default instead of an empty entry.
    if (!request.frequency_text.empty()) setup.frequency_text = request.frequency_text;
    setup.frequency_khz_min = request.frequency_khz_min;
    setup.frequency_khz_max = request.frequency_khz_max;
    setup.date = request.date;
    setup.date_begin = request.date_begin;
    setup.date_end = request.date_end;
    setup.reference_frequencies_hz = request.reference_frequencies_hz;
    setup.select_input = request.select_input;
    dialogs::show_manual_tuning(
        *host_, setup,
        [callback = std::move(callback)](const std::optional<dialogs::ManualTuningChoice>& choice) {
            // A dialog answer without a choice still reaches the window, as a default-made result
            // under the same command name. With a choice of 77.5 kHz the result holds 77.5 and the
            // chosen date.
            ManualTuningResult result;
            if (choice) result = {choice->frequency_khz, choice->date};
            if (callback) callback("manual_tuning_execute", result);
        },
        std::move(error));
    return true;
}

bool WindowAnalysisDialogs::show_sdr_compensation(CompensationCommand command_callback, DialogErrorCallback error,
                                                  bool passive_possible,
                                                  const std::optional<std::string>& file_compensation,
                                                  std::string_view current_mode, CompensationWatch watch) {
    // No offsets stay std::nullopt and are not turned into offsets of zero, which would be a real
    // value. ClockOffsets{1.5, 0.2} becomes OffsetPair{1.5, 0.2}. The lambda captures nothing, so
    // the lambdas below can copy it and outlive this call.
    const auto to_dialog = [](const std::optional<ClockOffsets>& offsets) -> std::optional<dialogs::OffsetPair> {
        if (!offsets) return std::nullopt;
        return dialogs::OffsetPair{offsets->first, offsets->second};
    };
    // Converts in both directions: the dialog's values become ClockOffsets, the window's command
    // runs with them, and its answer is turned back for the dialog. Without a command the dialog
    // is answered with no offsets.
    dialogs::CompensationCommand command =
        [command_callback = std::move(command_callback), to_dialog](
            const std::optional<std::string>& name, const std::optional<std::string>& mode,
            const std::optional<dialogs::OffsetPair>& values) -> std::optional<dialogs::OffsetPair> {
        if (!command_callback) return std::nullopt;
        std::optional<ClockOffsets> manual;
        if (values) manual = ClockOffsets{values->absolute_hz, values->linear_hz_per_mhz};
        return to_dialog(command_callback(name, mode, manual));
    };
    // Left empty when the window gives no watch. A wrapper round an empty function would itself
    // test as set, and the dialog could not tell that there is nothing to watch.
    dialogs::CompensationWatch dialog_watch;
    if (watch)
        dialog_watch = [watch = std::move(watch), to_dialog](dialogs::CompensationArrival arrived) {
            // The dialog's receiver takes an OffsetPair but the window's watch reports
            // ClockOffsets, so an inner lambda converts each report on its way. What watch returns
            // goes back to the dialog unchanged.
            return watch([arrived = std::move(arrived), to_dialog](const std::optional<ClockOffsets>& offsets) {
                arrived(to_dialog(offsets));
            });
        };
    dialogs::show_compensation(*host_, std::move(command), std::move(error), passive_possible, file_compensation,
                               current_mode, std::move(dialog_watch));
    return true;
}

}  // namespace brellix::app
