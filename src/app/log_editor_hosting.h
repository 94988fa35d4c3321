#pragma once
// The window's side of the log editor, without widgets: opening it (a new log at
// the play position, one prepared by another panel, a manual one, or a stored
// one), closing it, and every answer it asks of the window: the player's values
// (exact frequency by the data file's calibration, SNR, phasing, date, last
// clip), the settings it keeps (position, publish switch, location), and the
// message boxes and status text.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/main_window_preferences.h"
#include "app/message_box_queue.h"
#include "logbook/log_editor_host.h"
#include "logbook/log_entry.h"
#include "logbook/logbook_container.h"
#include "platform/utc_time.h"

namespace brellix::app {

struct LogEditorWindowSeams {
    // The player position, only while it is valid (frequency and date).
    std::function<std::optional<std::pair<double, UtcTime>>()> player_position;
    std::function<UtcTime()> now;
    // Facts of the loaded data file; nothing without one.
    std::function<std::optional<std::string>()> calibration_method;
    std::function<std::optional<std::int64_t>()> num_iq_channels;
    std::function<std::optional<std::string>()> data_qth_name;
    std::function<void(const std::string&)> set_data_qth_name;
    // The viewing state's phasing of a channel (its defaults when it has none).
    std::function<std::pair<nlohmann::ordered_json, nlohmann::ordered_json>(double frequency_khz)> phasing_data;
    // Signal minus noise (dB) of the active analysis at the play position; nothing
    // without a level there.
    std::function<std::optional<double>()> snr_db;
    // The player panel's carrier offset in Hz; nothing without a player panel.
    std::function<std::optional<double>()> carrier_offset_hz;
    std::function<LastRecording()> last_recording;
    WindowSettings* settings = nullptr;
    std::function<void(MessageBoxRequest)> message_box;
    std::function<void(const std::string&)> status_bar_info_long;
    std::function<LogbookAccess()> logbook;

    // ---- the editor widget
    // Builds the editor over the window (store, log, publishing allowed, viewer mode).
    std::function<void(LogbookContainer&, const LogEntry&, bool have_mwlist_access, bool viewer_mode)> open_editor;
    // Takes the editor away (after the current event; it may be what calls).
    std::function<void()> remove_editor;
    std::function<bool()> editor_open;
    // The open editor holds input the user has not saved.
    std::function<bool()> editor_has_unsaved_input;
    // The logbook panel's list, when the panel is open.
    std::function<void()> refresh_logbook_panel;
};

class LogEditorHosting final : public LogEditorHost {
public:
    explicit LogEditorHosting(LogEditorWindowSeams seams);

    // Opens the editor; without a log, a new one at the play position (nothing
    // happens without a play position, or in viewer mode). An open editor whose
    // input was not saved is replaced only after the user agreed.
    void show_log_widget(std::optional<LogEntry> log_entry, bool viewer_mode = false, bool manual_mode = false);
    void log_widget_close();
    // Both MWLIST credentials are set.
    bool have_mwlist_access() const;

    // ---- the editor's questions
    std::optional<double> get_current_frequency_khz() override;
    std::optional<std::string> get_frequency_khz_exact(bool force) override;
    std::optional<std::string> get_snr() override;
    std::optional<UtcTime> get_current_date() override;
    std::optional<nlohmann::ordered_json> get_phasing() override;
    LastRecording get_last_recording() override;
    std::string get_recording_path() override;
    bool log_enable_mwlist_upload(std::optional<bool> value) override;
    std::pair<double, double> log_window_pos(std::optional<std::pair<double, double>> value) override;
    std::string log_rx_qth_name(std::optional<std::string> name) override;
    std::pair<std::string, std::string> mwlist_credentials() override;
    void error(const std::string& text) override;
    void message(LogMessage message) override;
    void status_bar_info(const std::string& text) override;
    void close() override;
    void saved() override;

private:
    void open(std::optional<LogEntry> log_entry, bool viewer_mode, bool manual_mode);

    LogEditorWindowSeams seams_;
    // The location name while no data file is loaded (not kept across runs).
    std::string qth_name_;
};

}  // namespace brellix::app
