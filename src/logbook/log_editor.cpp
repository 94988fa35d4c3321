/*
 * Fills a form from a copy of a log entry and changes it as buttons, pickers and dialogs deliver
 * values. Handlers write into state_, which the save and delete controllers are also built on.
 * Values from the player are taken only while it is on the log's frequency. Answers that arrive
 * through callbacks first check that the editor still exists and, when they alter the form, then
 * call changed(); the button handlers themselves do not. Unsaved input is found by comparing the
 * form with a snapshot taken at the end of construction.
 */
#include "logbook/log_editor.h"

#include <filesystem>

#include "logbook/text_rules.h"
#include "platform/helpers.h"
#include "stations/qth_container.h"

namespace brellix {

// save_ and delete_ are built from state_ and services_, so those members must stay declared
// before them in the class. The services argument is moved from, which is why the body reads
// services_ instead.
LogEditor::LogEditor(LogEditorServices services, LogEditorDialogs& dialogs, LogbookPickers& pickers,
                     const LogEntry& log_entry, bool have_mwlist_access, bool viewer_mode,
                     nlohmann::ordered_json& lru_countries, nlohmann::ordered_json& lru_languages)
    : services_(std::move(services)),
      dialogs_(dialogs),
      pickers_(pickers),
      lru_countries_(lru_countries),
      lru_languages_(lru_languages),
      save_(state_, services_, [this] { return std::pair<double, double>(position_.x, position_.y); }),
      delete_(state_, services_) {
    // The editor works on its own copy; the store sees it only when it is saved.
    state_.log_entry = std::make_shared<LogEntry>(log_entry);
    state_.viewer_mode = viewer_mode;
    const LogEntry& log = *state_.log_entry;
    title_ = log_editor_title(log, viewer_mode);
    state_.recording_org = log.recording.text();

    LogEditorForm& form = state_.form;
    form.station = log.station.text();
    form.exact_frequency = log.frequency_khz_exact.text();
    form.language = log.language.text();
    form.language_alpha3t = log.lang_iso639_2.text();
    form.country = log.itu_country.text();
    form.details_public = log.details.text();
    form.details_private = log.details2.text();
    form.snr = log.snr.text();
    // An empty name is replaced by the placeholder text, so code that reads form.recording has to
    // tell that text from a file name.
    form.recording = log.recording.text().empty() ? std::string(LogEditorForm::no_recording_text) : log.recording.text();

    state_.allow_mwlist = allow_mwlist_upload(log, have_mwlist_access, viewer_mode);
    form.mwlist_switch_enabled = state_.allow_mwlist;
    // The host is asked for its upload setting only when this log may be uploaded; otherwise the
    // switch is off.
    form.mwlist_switch = state_.allow_mwlist && services_.host.log_enable_mwlist_upload(std::nullopt);

    if (viewer_mode) {
        form.publish_label = published_text(log);
        state_.rx_qth_uuid = "";
        form.rx_qth = log.qth.text();
    } else {
        // Outside viewer mode the location comes from the host's setting and not from the log. An
        // empty name is not looked up, and a name the container does not know leaves the location
        // fields as they were.
        const std::string name = services_.host.log_rx_qth_name(std::nullopt);
        const QthEntry* location =
            name.empty() ? nullptr : services_.qth_container.get_entry(std::nullopt, std::string_view(name));
        if (location) {
            state_.rx_qth_uuid = location->uuid_text();
            form.rx_qth = location->name_text();
        }
    }
    form.phasing = phasing_text(log.phasing);

    // A stored SINPO code fills the digits left to right (a code of another
    // length, from an edited file, fills what it has).
    if (viewer_mode && !log.sinpo.text().empty()) {
        const std::string& sinpo = log.sinpo.text();
        std::size_t offset = 0;
        for (std::size_t i = 0; i < form.sinpo.size() && offset < sinpo.size(); ++i) {
            const std::string_view digit = first_characters(std::string_view(sinpo).substr(offset), 1);
            form.sinpo[i].set_text(digit);
            // The offset grows by the size of the piece taken, not by 1, as a character can be
            // longer than one byte. A code of "455" fills the first three digits and leaves the
            // others alone.
            offset += digit.size();
        }
    }
    reset_date();
    // The snapshot has to come after every prefilled value, the date included; taken earlier, an
    // untouched editor would report unsaved input.
    opened_values_ = form_values();
    opened_phasing_ = log.phasing;
}

// A new form field that the user can change must be added here, or has_unsaved_input will not
// notice it. Phasing is left out because it is compared as JSON and not by its displayed text.
std::vector<std::string> LogEditor::form_values() const {
    const LogEditorForm& f = state_.form;
    std::vector<std::string> values = {f.station,         f.date,           f.language, f.language_alpha3t,
                                       f.country,         f.details_public, f.details_private,
                                       f.exact_frequency, f.snr,            f.recording, f.rx_qth,
                                       f.mwlist_switch ? "on" : "off"};
    for (const SinpoDigit& digit : f.sinpo) values.push_back(digit.field());
    return values;
}

bool LogEditor::has_unsaved_input() const {
    // The recording flag is needed besides the names: a file of the same name from another folder
    // leaves the form text equal but is still a change.
    return state_.recording_changed || form_values() != opened_values_ || state_.log_entry->phasing != opened_phasing_;
}

void LogEditor::changed() {
    if (on_change_) on_change_();
}

EditorPosition LogEditor::first_position(double window_width, double window_height) {
    const auto [x, y] = services_.host.log_window_pos(std::nullopt);
    return set_pos(x, y, window_width, window_height);
}

// Clamping uses the pixel size known at this moment. set_pixel_size does not move the editor, so a
// new size takes effect with the next call here.
EditorPosition LogEditor::set_pos(double x, double y, double window_width, double window_height) {
    position_ = clamp_editor_position(x, y, window_width, window_height, pixel_size_.first, pixel_size_.second);
    return position_;
}

bool LogEditor::player_on_log_frequency(const std::string& message) {
    const std::optional<double> playing = services_.host.get_current_frequency_khz();
    // The frequencies must be exactly equal, without a tolerance, and a player that reports no
    // frequency counts as being on the wrong one.
    if (playing && *playing == state_.log_entry->frequency_khz) return true;
    services_.host.error(message);
    return false;
}

void LogEditor::reset_date() {
    // A log without a date leaves the date field as it is.
    if (state_.log_entry->date) state_.form.date = date_to_string_m(*state_.log_entry->date);
}

void LogEditor::set_date() {
    if (!player_on_log_frequency("Can not read date, player is on wrong frequency.")) return;
    if (const auto date = services_.host.get_current_date()) state_.form.date = date_to_string_m(*date);
}

void LogEditor::on_frequency_exact(const std::string& command) {
    if (command == "update") {
        if (!player_on_log_frequency("Can not read exact frequency, player is on wrong frequency.")) return;
        // When the host has no exact frequency the field is emptied, while set_date and
        // on_update_snr keep the old text in that case.
        state_.form.exact_frequency = services_.host.get_frequency_khz_exact(true).value_or("");
        return;
    }
    state_.form.exact_frequency.clear();
}

void LogEditor::on_phasing(const std::string& command) {
    if (command == "update") {
        if (!player_on_log_frequency("Can not read exact frequency, player is on wrong frequency.")) return;
        // Phasing is stored in the editor's copy of the log at once, and the form only shows a
        // text made from it, so both must be updated together.
        state_.log_entry->phasing = services_.host.get_phasing();
    } else {
        state_.log_entry->phasing.reset();
    }
    state_.form.phasing = phasing_text(state_.log_entry->phasing);
}

void LogEditor::on_update_snr() {
    if (!player_on_log_frequency("Can not read SNR, player is on wrong frequency.")) return;
    if (const auto snr = services_.host.get_snr()) state_.form.snr = *snr;
}

void LogEditor::on_select_country() {
    // The picker may answer after the editor is gone. alive_ is then destroyed and lock() gives
    // null, so this test has to come before any use of a member.
    pickers_.pick_country(lru_countries_, [this, alive = std::weak_ptr<int>(alive_)](const std::string&,
                                                                                   const std::string& symbol) {
        if (!alive.lock()) return;
        state_.form.country = symbol;
        changed();
    });
}

void LogEditor::on_select_language() {
    pickers_.pick_language(lru_languages_, [this, alive = std::weak_ptr<int>(alive_)](const std::string& name,
                                                                                    const std::string& alpha3b) {
        if (!alive.lock()) return;
        state_.form.language = name;
        // Name and code describe one choice and are set together, so that the form never pairs a
        // new name with the previous code.
        state_.form.language_alpha3t = alpha3b;
        changed();
    });
}

void LogEditor::on_rx_qth() {
    const std::weak_ptr<int> alive = alive_;
    dialogs_.select_qth(
        [this, alive](const QthEntry& location) {
            if (!alive.lock()) return;
            state_.form.rx_qth = location.name_text();
            // The name is what the form shows and the uuid is what identifies the location, so
            // both are replaced by the same answer.
            state_.rx_qth_uuid = location.uuid_text();
            changed();
        },
        [this, alive](const std::string& title, const std::string& text) {
            if (!alive.lock()) return;
            LogMessage message;
            message.title = title;
            message.text = text;
            services_.host.message(std::move(message));
        });
}

void LogEditor::on_recording(const std::string& command) {
    // Each command starts by dropping the earlier choice. If "last" fails, or the command is
    // neither "last" nor "select", the form ends up with no recording, and this still counts as a
    // change.
    state_.recording_changed = true;
    state_.recording_fullpath.reset();
    std::string shown(LogEditorForm::no_recording_text);
    if (command == "last") {
        const LastRecording last = services_.host.get_last_recording();
        if (last.file_name.empty()) {
            services_.host.error("Make a recording first");
        } else if (last.frequency_khz != state_.log_entry->frequency_khz) {
            services_.host.error("Last recording was made on a different frequency");
        } else {
            shown = last.file_name;
            // The form takes over the date of the recording, replacing one that was entered
            // before.
            if (last.date) state_.form.date = date_to_string_m(*last.date);
        }
    } else if (command == "select") {
        RecordingBrowserRequest request;
        request.title = "Select a Recording";
        request.action_names = {"Select"};
        request.places = {{"Recordings", services_.host.get_recording_path()},
                          {"Log Recordings", services_.clip_folder().string()}};
        request.file_filters = {"*.wav", "*.WAV", "*.mp3", "*.MP3", "*.flac", "*.FLAC"};
        // No clip until the browser hands one back.
        state_.form.recording = shown;
        const std::weak_ptr<int> alive = alive_;
        dialogs_.choose_recording(request, [this, alive](const std::string& selection, const std::string& folder) {
            if (!alive.lock()) return;
            on_dialog_file_browser(selection, folder);
            changed();
        });
        // Leaving here keeps the assignment below from overwriting a file name that the callback
        // may already have set during the call.
        return;
    }
    state_.form.recording = shown;
}

void LogEditor::on_dialog_file_browser(const std::string& selection, const std::string&) {
    // The full path is kept because the form shows just the file name. The "last" command leaves
    // this path empty, which tells the two kinds of choice apart.
    state_.recording_fullpath = selection;
    state_.form.recording = std::filesystem::path(selection).filename().string();
}

// Closes without asking about unsaved input; a caller that wants to warn has to check
// has_unsaved_input first.
void LogEditor::on_discard() { services_.host.close(); }

}  // namespace brellix
