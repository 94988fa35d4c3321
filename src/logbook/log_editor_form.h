#pragma once
// The log editor's form as plain values: the texts of its inputs, its SINPO
// digits and its publish switch, and the editor's state around the log it edits.
// The widget shows the form and writes typed text into it; the editor's logic
// and the validation read it.

#include <array>
#include <optional>
#include <string>

#include "logbook/log_entry.h"
#include "logbook/sinpo_digit.h"

namespace brellix {

struct LogEditorForm {
    static constexpr std::string_view no_recording_text = "No recording selected";
    static constexpr std::string_view no_qth_text = "Click to select";

    std::string station;
    std::string date;
    std::string language;
    std::string language_alpha3t;
    std::string country;
    std::string details_public;
    std::string details_private;
    std::string exact_frequency;
    std::string phasing;  // read-only text of the log's phasing
    std::string snr;
    std::string recording = std::string(no_recording_text);
    std::string rx_qth = std::string(no_qth_text);
    std::string publish_label = "Publish log to MWLIST:";
    bool mwlist_switch = false;
    bool mwlist_switch_enabled = false;
    std::array<SinpoDigit, 5> sinpo{SinpoDigit(true), SinpoDigit(true), SinpoDigit(true), SinpoDigit(true),
                                    SinpoDigit(false)};
};

// Everything the editor's steps share about the log being edited.
struct LogEditorState {
    // The editor's own copy of the log; the store sees it only when it is saved.
    LogEntryPtr log_entry;
    // True when a stored log is shown.
    bool viewer_mode = false;
    // The clip the log had when the editor opened.
    std::string recording_org;
    bool recording_changed = false;
    // A file chosen in the file browser.
    std::optional<std::string> recording_fullpath;
    bool allow_mwlist = false;
    // The chosen receiving location: none, a uuid, or "" for a stored log.
    std::optional<std::string> rx_qth_uuid;
    LogEditorForm form;
};

// " New Log for 1422 kHz" or " View Log for 1422.0 kHz".
std::string log_editor_title(const LogEntry& log, bool viewer_mode);
// Whether a log may be published to MWLIST: medium wave (153 to 1710 kHz), begun
// from a station list row, with MWLIST access, and new.
bool allow_mwlist_upload(const LogEntry& log, bool have_mwlist_access, bool viewer_mode);
// The phasing's text: "" for none, "Bal=A" for a channel choice, else
// "Ph: 12.5° Bal: 0.8".
std::string phasing_text(const std::optional<nlohmann::ordered_json>& phasing);
// "Log was not published" or "Log published to MWLIST ".
std::string published_text(const LogEntry& log);

}  // namespace brellix
