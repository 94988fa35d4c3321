#pragma once
// What the log editor asks of the window, and the dialogs it opens but does not
// own. The editor never reads the player, the analysis or the settings itself.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"

namespace brellix {

struct QthEntry;

// A question with one or two buttons. Each button closes the box, then runs its
// action; a button without an action only closes the box.
struct LogMessage {
    std::string title;
    std::string text;
    std::string button1 = "OK";
    std::function<void()> action1;
    std::optional<std::string> button2;
    std::function<void()> action2;
};

struct LastRecording {
    double frequency_khz = 0;
    std::optional<UtcTime> date;
    std::string file_name;  // empty before any recording
};

class LogEditorHost {
public:
    virtual ~LogEditorHost() = default;

    // ---- the player ----
    // The play position's frequency in kHz; nothing without a play position.
    virtual std::optional<double> get_current_frequency_khz() = 0;
    // The exact frequency text ("" when not offered); nothing without a play position.
    virtual std::optional<std::string> get_frequency_khz_exact(bool force) = 0;
    // The SNR in whole dB as text; nothing when there is no level to read.
    virtual std::optional<std::string> get_snr() = 0;
    // The play position's date, or the current UTC time without one.
    virtual std::optional<UtcTime> get_current_date() = 0;
    // {"phase", "balance"} at the play position; nothing without phasing.
    virtual std::optional<nlohmann::ordered_json> get_phasing() = 0;
    virtual LastRecording get_last_recording() = 0;
    // The folder of the player's recordings.
    virtual std::string get_recording_path() = 0;

    // ---- settings kept by the window: a given value is stored; the answer is the current one ----
    virtual bool log_enable_mwlist_upload(std::optional<bool> value) = 0;
    virtual std::pair<double, double> log_window_pos(std::optional<std::pair<double, double>> value) = 0;
    virtual std::string log_rx_qth_name(std::optional<std::string> name) = 0;
    // (MWLIST e-mail address, MWLIST id) of the settings.
    virtual std::pair<std::string, std::string> mwlist_credentials() = 0;

    // ---- reports ----
    // A message box "Log Input Error" with one "OK".
    virtual void error(const std::string& text) = 0;
    virtual void message(LogMessage message) = 0;
    // The status line's long info text (10 s).
    virtual void status_bar_info(const std::string& text) = 0;
    // The editor is done: closed without saving, or after a save or deletion (the
    // window refreshes the logbook panel).
    virtual void close() = 0;
    virtual void saved() = 0;
};

// The file browser picking one existing file.
struct RecordingBrowserRequest {
    std::string title;
    std::vector<std::string> action_names;
    // (name, folder) buttons; the browser opens in the first one.
    std::vector<std::pair<std::string, std::string>> places;
    std::vector<std::string> file_filters;
};

// The dialogs of other parts of the program that the editor opens. Each reports
// through its callback, and calls nothing when it is dismissed.
class LogEditorDialogs {
public:
    virtual ~LogEditorDialogs() = default;
    // The QTH manager in selection mode: the chosen location, or a message of its
    // location editor that the window is to show.
    virtual void select_qth(std::function<void(const QthEntry& location)> on_select,
                            std::function<void(const std::string& title, const std::string& text)> on_message) = 0;
    // A picked file: its full path and the folder shown.
    virtual void choose_recording(const RecordingBrowserRequest& request,
                                  std::function<void(const std::string& path, const std::string& folder)> on_select) = 0;
};

}  // namespace brellix
