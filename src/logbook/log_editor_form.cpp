/*
 * Stateless functions that derive the log editor's title, phasing and publication texts, and its
 * upload permission, from the values passed in.
 */
#include "logbook/log_editor_form.h"

namespace brellix {

std::string log_editor_title(const LogEntry& log, bool viewer_mode) {
    return std::string(viewer_mode ? " View Log for " : " New Log for ") + log.frequency_khz_text() + " kHz";
}

bool allow_mwlist_upload(const LogEntry& log, bool have_mwlist_access, bool viewer_mode) {
    // Both limits are included: 153 and 1710 pass, 1710.5 does not.
    return 153 <= log.frequency_khz && log.frequency_khz <= 1710 && log.fmlist_id.has_value() && have_mwlist_access &&
           !viewer_mode;
}

std::string phasing_text(const std::optional<nlohmann::ordered_json>& phasing) {
    if (!phasing) return "";
    if (!phasing->is_object()) return json_default_text(*phasing);
    // A missing key reads as null, so a phase of 12.5 without a balance gives "Ph: 12.5° Bal:
    // None".
    const nlohmann::ordered_json phase = phasing->value("phase", nlohmann::ordered_json());
    const nlohmann::ordered_json balance = phasing->value("balance", nlohmann::ordered_json());
    if (balance == "A" || balance == "B") return "Bal=" + balance.get<std::string>();
    return "Ph: " + json_default_text(phase) + "\xC2\xB0 Bal: " + json_default_text(balance);
}

std::string published_text(const LogEntry& log) {
    // A value that is not an array counts as unpublished, just like an empty one.
    if (!log.upload.is_array() || log.upload.empty()) return "Log was not published";
    std::string text = "Log published to ";
    for (const auto& name : log.upload) text += json_default_text(name) + " ";
    return text;
}

}  // namespace brellix
