/*
 * Opens and closes the log editor and answers its questions from the player, the settings and the
 * data file. A request enters through show_log_widget, which may first ask about unsaved input,
 * and ends in open, which closes the old editor, checks the logbook and fills the log. The editor
 * then calls back through the overrides until close or saved takes it away. All outside access
 * goes through seams_, whose settings pointer must be set and must outlive this object.
 */
#include "app/log_editor_hosting.h"

#include <cmath>
#include <cstdint>

#include "analysis/import_constants.h"
#include "model/info_data.h"
#include "platform/constants.h"
#include "platform/number_text.h"

namespace brellix::app {

namespace {

// The phase as the player uses it, in whole degrees: a viewing state written by an
// earlier version may hold it as a real (-38.0). Only a phase the player can set
// is converted; any other value (the sidecar's reader lets none through) stays
// as it is rather than be cast beyond what an integer holds.
nlohmann::ordered_json whole_degrees(const nlohmann::ordered_json& phase) {
    if (!phase.is_number_float()) return phase;
    const double degrees = phase.get<double>();
    // The negated test also keeps NaN away from the cast, since a comparison with NaN is false.
    if (!(std::fabs(degrees) <= kPhaseLimitDegrees)) return phase;
    // Cuts toward zero, so -38.7 becomes -38 and not -39.
    return static_cast<std::int64_t>(std::trunc(degrees));
}

}  // namespace

LogEditorHosting::LogEditorHosting(LogEditorWindowSeams seams) : seams_(std::move(seams)) {}

bool LogEditorHosting::have_mwlist_access() const {
    return !seams_.settings->mwlist_email.empty() && !seams_.settings->mwlist_omid.empty();
}

void LogEditorHosting::show_log_widget(std::optional<LogEntry> log_entry, bool viewer_mode, bool manual_mode) {
    // Tested before the question, so that the user is not asked to give up input for a log that
    // cannot open.
    if (!log_entry && (viewer_mode || !seams_.player_position())) return;
    if (seams_.editor_open() && seams_.editor_has_unsaved_input()) {
        // Typed input is not dropped without a word.
        MessageBoxRequest question = message_box_request(
            "Discard log entry?", "The open log editor holds input that was not saved.\nDiscard it and open the other log?",
            "Yes, discard the input");
        // Calls open and not show_log_widget: the old input is still unsaved at this point and
        // would raise the same question again. The log is moved out, so the callback can deliver
        // it only once.
        question.callback1 = [this, log_entry = std::move(log_entry), viewer_mode, manual_mode]() mutable {
            open(std::move(log_entry), viewer_mode, manual_mode);
        };
        question.button2_text = "No, keep editing";
        seams_.message_box(std::move(question));
        return;
    }
    open(std::move(log_entry), viewer_mode, manual_mode);
}

void LogEditorHosting::open(std::optional<LogEntry> log_entry, bool viewer_mode, bool manual_mode) {
    // Repeated from show_log_widget because the play position can vanish while the question is on
    // screen. The dereference of the frequency below relies on it.
    if (!log_entry && (viewer_mode || !seams_.player_position())) return;
    log_widget_close();
    const LogbookAccess logbook = seams_.logbook();
    // The old editor is already closed here, so a logbook that fails to load leaves the user with
    // the message alone.
    if (!logbook.success) {
        seams_.message_box(message_box_request("Error loading logbook - Log entry not possible", logbook.error_string));
        return;
    }
    LogEntry log;
    if (log_entry) {
        log = std::move(*log_entry);
    } else {
        log.set_frequency_khz(*get_current_frequency_khz());
        log.itu_country = "";
        log.station = "";
    }
    // These player values also overwrite those of a log that was passed in, unless it is viewed or
    // manual. Without a play position such a log gets the current time, no phasing, and empty
    // texts for SNR and exact frequency.
    if (!viewer_mode && !manual_mode) {
        log.frequency_khz_exact = get_frequency_khz_exact(false).value_or("");
        log.date = get_current_date();
        log.phasing = get_phasing();
        log.snr = get_snr().value_or("");
        log.language = "";
    }
    seams_.open_editor(*logbook.container, log, have_mwlist_access(), viewer_mode);
}

// Does not ask about unsaved input; a caller that wants to protect it has to check first, as
// show_log_widget does.
void LogEditorHosting::log_widget_close() {
    if (seams_.editor_open()) seams_.remove_editor();
}

std::optional<double> LogEditorHosting::get_current_frequency_khz() {
    const auto position = seams_.player_position();
    if (!position) return std::nullopt;
    return position->first;
}

// Has two ways to give no frequency: nothing when the position or the carrier offset is missing,
// and an empty text when the calibration method or the setting does not offer one. With force,
// neither the method nor the setting can hold the value back.
std::optional<std::string> LogEditorHosting::get_frequency_khz_exact(bool force) {
    const auto position = seams_.player_position();
    const std::optional<double> offset = seams_.carrier_offset_hz();
    if (!position || !offset) return std::nullopt;
    const std::string method = seams_.calibration_method().value_or("");
    const bool calibrated = method == CalibrationMethod::KNOWN_1 || method == CalibrationMethod::KNOWN_2 ||
                            method == CalibrationMethod::SDR_HW;
    const bool passive = method == CalibrationMethod::PASSIVE;
    const bool offered = (calibrated || passive) ? (seams_.settings->log_enable_exact_frequency || force) : force;
    if (!offered) return std::string();
    // The sum is made in Hz and turned back into kHz: 6070 kHz with an offset of 12.34 Hz is
    // 6070.01234, written as 6070.0123, or as 6070.012 for the passive method.
    return fixed_text((position->first * 1000.0 + *offset) / 1000.0, passive ? 3 : 4);
}

std::optional<std::string> LogEditorHosting::get_snr() {
    if (!seams_.player_position()) return std::nullopt;
    const std::optional<double> snr = seams_.snr_db();
    if (!snr) return std::nullopt;
    // Halves go to the even neighbour: 12.5 dB gives 12, 13.5 dB gives 14.
    return plain_number_text(round_half_even(*snr));
}

std::optional<UtcTime> LogEditorHosting::get_current_date() {
    if (const auto position = seams_.player_position()) return position->second;
    return seams_.now();
}

std::optional<nlohmann::ordered_json> LogEditorHosting::get_phasing() {
    const auto position = seams_.player_position();
    const std::optional<std::int64_t> channels = seams_.num_iq_channels();
    if (!position || !channels || *channels == 1) return std::nullopt;
    const auto [phase, balance] = seams_.phasing_data(position->first);
    return make_phasing(whole_degrees(phase), balance);
}

LastRecording LogEditorHosting::get_last_recording() { return seams_.last_recording(); }

std::string LogEditorHosting::get_recording_path() {
    const WindowSettings& settings = *seams_.settings;
    // Any selection other than USER, an unknown stored text included, ends up at csv_folder.
    return settings.recording_path_selection == RecordPathSelection::USER ? settings.recording_path : settings.csv_folder;
}

bool LogEditorHosting::log_enable_mwlist_upload(std::optional<bool> value) {
    if (value) seams_.settings->log_enable_mwlist_upload = *value;
    return seams_.settings->log_enable_mwlist_upload;
}

// Stores a given value first and then answers from the setting, so one call can set and read. The
// setting is free-form JSON, hence the test of its shape; anything but two numbers reads as (0,
// 0).
std::pair<double, double> LogEditorHosting::log_window_pos(std::optional<std::pair<double, double>> value) {
    PrefValue& stored = seams_.settings->log_window_pos;
    if (value) stored = PrefValue::array({value->first, value->second});
    if (stored.is_array() && stored.size() == 2 && stored[0].is_number() && stored[1].is_number())
        return {stored[0].get<double>(), stored[1].get<double>()};
    return {0, 0};
}

// The name lives in the data file when that has one, else in qth_name_. A new name goes only to
// the place in use, so qth_name_ keeps its own text meanwhile and shows again once the data file's
// name is gone.
std::string LogEditorHosting::log_rx_qth_name(std::optional<std::string> name) {
    const bool data_loaded = seams_.data_qth_name().has_value();
    if (name) {
        if (data_loaded) seams_.set_data_qth_name(*name);
        else qth_name_ = *name;
    }
    return data_loaded ? *seams_.data_qth_name() : qth_name_;
}

std::pair<std::string, std::string> LogEditorHosting::mwlist_credentials() {
    return {seams_.settings->mwlist_email, seams_.settings->mwlist_omid};
}

void LogEditorHosting::error(const std::string& text) {
    seams_.message_box(message_box_request("Log Input Error", text));
}

void LogEditorHosting::message(LogMessage message) {
    MessageBoxRequest request = message_box_request(std::move(message.title), std::move(message.text),
                                                    std::move(message.button1));
    request.callback1 = std::move(message.action1);
    request.button2_text = std::move(message.button2);
    request.callback2 = std::move(message.action2);
    seams_.message_box(std::move(request));
}

void LogEditorHosting::status_bar_info(const std::string& text) { seams_.status_bar_info_long(text); }

void LogEditorHosting::close() { log_widget_close(); }

void LogEditorHosting::saved() {
    log_widget_close();
    seams_.refresh_logbook_panel();
}

}  // namespace brellix::app
