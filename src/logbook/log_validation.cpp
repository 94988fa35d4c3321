/*
 * Checks the log editor's form and moves its values into the editor's record, giving the first
 * failure as a message for the user. validate_input runs the common fields, then the clip, then
 * SINPO, and for a new log the receiving location and the MWLIST conditions. Values read before a
 * failure stay in the record, and the next attempt writes them again. Code lookups go through
 * functions in the context, so the checks do not depend on where the tables come from.
 */
#include "logbook/log_validation.h"

#include <exception>
#include <filesystem>

#include "logbook/clip_files.h"
#include "logbook/text_rules.h"
#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/text_case.h"
#include "stations/country_container.h"
#include "stations/language_container.h"
#include "stations/qth_container.h"

namespace brellix {

namespace fs = std::filesystem;

// Each lookup asks for its table when it is called, not when the functions are made. A table that
// fails to load gives a failure with its message, which keeps it apart from a plain "code not
// found".
LogCodeTables program_code_tables() {
    LogCodeTables tables;
    tables.has_country = [](const std::string& code) {
        const auto table = stations::country_table();
        if (!table) return Outcome<bool>::failure(table.message());
        return Outcome<bool>::success(table.value()->get_entry(code) != nullptr);
    };
    tables.has_language = [](const std::string& code) {
        const auto table = stations::language_table();
        if (!table) return Outcome<bool>::failure(table.message());
        return Outcome<bool>::success(table.value()->get_entry(code) != nullptr);
    };
    return tables;
}

namespace {

bool file_exists(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The clip step: the label's file, which must exist.
std::optional<std::string> validate_recording(LogEditorState& state, const LogValidationContext& context) {
    LogEntry& log = *state.log_entry;
    const std::string label(trim_spaces(state.form.recording));
    // The label shows a fixed text when there is no clip; the record stores that as an empty name.
    if (label == LogEditorForm::no_recording_text) {
        log.recording = "";
        return std::nullopt;
    }
    if (!state.recording_fullpath) {
        // The label is joined to a folder here and again when the clip is copied, so it must be a
        // bare file name without any folder part.
        const std::string path = (fs::path(context.recording_path()) / label).string();
        if (!is_bare_file_name(label) || !file_exists(path)) return "Recording " + path + " does not exist";
        log.recording = label;
        return std::nullopt;
    }
    const fs::path chosen(*state.recording_fullpath);
    if (!file_exists(chosen)) return "Recording " + *state.recording_fullpath + " does not exist";
    // With a full path the label plays no part: the record keeps only the file's own name, and the
    // save step takes the folder from the path.
    log.recording = chosen.filename().string();
    return std::nullopt;
}

// Steps 1 to 8: the fields every log has.
std::optional<std::string> validate_fields(LogEditorState& state, const LogValidationContext& context) {
    LogEntry& log = *state.log_entry;
    const LogEditorForm& form = state.form;
    try {
        // The date parser reports unreadable text by throwing, which is turned into a message here
        // like the other failures.
        log.date = string_to_date_m(form.date);
    } catch (const std::exception&) {
        return "Illegal value in date field";
    }
    if (!form.exact_frequency.empty() && !is_real_value(form.exact_frequency))
        return "Illegal value in exact frequency field";
    log.frequency_khz_exact = form.exact_frequency;

    log.station = std::string(trim_spaces(form.station));
    if (log.station.text().empty()) return "Station name is required";

    // Trimmed and put in upper case before the lookup, so " d " is looked up and stored as "D". An
    // empty country is allowed and skips the table.
    const std::string country = upper_case_text(trim_spaces(form.country));
    if (!country.empty()) {
        const Outcome<bool> known = context.tables.has_country(country);
        if (!known) return known.message();
        if (!known.value()) return "Unknown ITU country code \"" + country + "\"";
    }
    log.itu_country = country;

    log.language = std::string(trim_spaces(form.language));
    log.lang_iso639_2 = form.language_alpha3t;
    if (!form.language_alpha3t.empty()) {
        const Outcome<bool> known = context.tables.has_language(form.language_alpha3t);
        // A table that could not be loaded is reported with its own message; only a loaded table
        // can call the code unknown.
        if (!known) return known.message();
        if (!known.value()) return "Unknown ISO 639-2 alpha-3t language code \"" + form.language_alpha3t + "\"";
    }

    log.details = std::string(trim_spaces(form.details_public));
    log.details2 = std::string(trim_spaces(form.details_private));
    log.snr = std::string(trim_spaces(form.snr));
    // Only digits pass, so "-3" and "12.5" are refused; an empty SNR is allowed.
    if (!log.snr.text().empty() && !is_ascii_digits(log.snr.text())) return "SNR must be a number";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> validate_input(LogEditorState& state, const LogValidationContext& context) {
    if (auto failure = validate_fields(state, context)) return failure;
    LogEntry& log = *state.log_entry;
    // A stored log whose clip was not changed skips this step, since its clip need not be in the
    // player's folder any more.
    if (!state.viewer_mode || state.recording_changed)
        if (auto failure = validate_recording(state, context)) return failure;

    std::string sinpo;
    for (const SinpoDigit& digit : state.form.sinpo) sinpo += digit.get_text();
    log.sinpo = sinpo;
    // The location and MWLIST checks below apply to new logs only; a stored log keeps the location
    // it has.
    if (state.viewer_mode) return std::nullopt;

    // A chosen location the store no longer holds counts as none chosen.
    QthEntry* location = state.rx_qth_uuid && !state.rx_qth_uuid->empty()
                             ? context.qth_container.get_entry(std::string_view(*state.rx_qth_uuid))
                             : nullptr;
    if (location == nullptr) return "You need to select a RX QTH before you can save a log.";
    // The log keeps the location's name as text, not its id.
    log.qth = location->name_text();

    if (state.form.mwlist_switch) {
        // Counted in characters, not bytes: 136 pass and 137 are refused.
        if (character_count(log.details.text()) > kMwlistDetailsLimit)
            return "Details must not exceed 136 characters when uploading to MWLIST.\n"
                   "Shorten text or set MWLIST upload to OFF.";
        if (location->mwlist_id_text().empty())
            return "Select a QTH with MWLIST ID when uploading to MWLIST.\nPress F1 for help.";
    }
    return std::nullopt;
}

}  // namespace brellix
