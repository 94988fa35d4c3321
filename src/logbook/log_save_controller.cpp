/*
 * Saves and deletes the log an editor shows, as steps that either call the next one directly or
 * hand it to a message-box button. A save runs from validation, which fills the editor's record,
 * through the clip copy to the store. The steps share that record through state_, while
 * delete_old_after_save_ and created_clip_ carry earlier decisions to the step that saves. File
 * work is placed around the store's answer: the new clip first, the store second, the removal of
 * an old or unneeded clip last. Deleting takes the log out of the store before it asks about the
 * clip.
 */
#include "logbook/log_save_controller.h"

#include "logbook/clip_files.h"
#include "stations/qth_container.h"

namespace brellix {

namespace fs = std::filesystem;

namespace {

// An absent path and a failing file-system query both answer false: the error-code overload does
// not throw, and `path` is tested first so that an empty optional is not dereferenced.
bool regular_file(const std::optional<fs::path>& path) {
    std::error_code error;
    return path && fs::is_regular_file(*path, error);
}

}  // namespace

LogSaveController::LogSaveController(LogEditorState& state, LogEditorServices services,
                                     std::function<std::pair<double, double>()> position)
    : state_(state), services_(std::move(services)), position_(std::move(position)) {}

std::function<void()> LogSaveController::step(void (LogSaveController::*method)()) {
    // The lambda holds alive_ only weakly, so it does not keep the controller's token alive;
    // `this` is used only while the token still exists.
    return [this, method, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) (this->*method)();
    };
}

void LogSaveController::on_button_save() {
    const LogValidationContext context{services_.qth_container, services_.tables,
                                       [this] { return services_.host.get_recording_path(); }};
    // A pass means the form is now in the editor's record; a failure leaves the fields before the
    // failing one written there. The store is untouched in both cases.
    if (const auto failure = validate_input(state_, context)) {
        services_.host.error(*failure);
        return;
    }
    // Forgets a "delete" answer from an earlier attempt whose save failed, since this attempt may
    // not ask that question again.
    delete_old_after_save_ = false;
    if (!state_.viewer_mode) {
        on_save();
        return;
    }
    LogMessage question;
    question.title = "Change log entry?";
    question.text = "Save the modifications to this log entry?";
    question.button1 = "Yes, I want to save the changes";
    question.action1 = step(&LogSaveController::on_save);
    question.button2 = "Discard the modifications";
    services_.host.message(std::move(question));
}

void LogSaveController::on_save() {
    const LogEntry& log = *state_.log_entry;
    // A new log, or a stored one that had no clip, has no old clip that could fall out of use.
    if (!state_.viewer_mode || state_.recording_org.empty()) {
        on_save_copy_recording();
        return;
    }
    if (!state_.recording_changed || log.recording == state_.recording_org) {
        on_save_perform_saving();
        return;
    }
    // Another log (the stored version of this one counts too) still uses the old clip,
    // or there is no such file: nothing to ask.
    const auto old_clip = clip_path(services_.clip_folder(), LogText(state_.recording_org));
    // The stored version still names the old clip at this point, so a count of 1 means this log
    // alone and 2 means that one more log needs the file.
    if (services_.store.recording_in_usage_count(state_.recording_org) > 1 || !regular_file(old_clip)) {
        on_save_copy_recording();
        return;
    }
    LogMessage question;
    question.title = "Unused recording";
    question.text = "The recording " + state_.recording_org +
                    " was removed from the log.\nDelete the recording from the logbook_recordings folder now?";
    question.button1 = "Yes, delete the recording";
    question.action1 = step(&LogSaveController::on_save_delete_old_recording);
    question.button2 = "No, keep the recording";
    question.action2 = step(&LogSaveController::on_save_copy_recording);
    services_.host.message(std::move(question));
}

void LogSaveController::on_save_delete_old_recording() {
    // The old clip goes only once the new one is copied and the log is saved.
    delete_old_after_save_ = true;
    on_save_copy_recording();
}

void LogSaveController::on_save_copy_recording() {
    // A path noted by an earlier attempt must not be dropped on behalf of this one.
    created_clip_.reset();
    LogEntry& log = *state_.log_entry;
    if (log.recording.empty()) {
        on_save_perform_saving();
        return;
    }
    // Without a full path the name is looked up in the host's recording folder, the same place
    // where validation checked that it exists.
    const fs::path source = state_.recording_fullpath
                                ? fs::path(*state_.recording_fullpath)
                                : fs::path(services_.host.get_recording_path()) / log.recording.text();
    const fs::path folder = services_.clip_folder();
    const Outcome<ClipCopy> copy = copy_clip_into(folder, source, log.recording.text());
    if (!copy) {
        services_.host.error(copy.message());
        return;
    }
    // The copy may carry another name than the one asked for, so the record takes the final name
    // before it is stored. Only a file made by this copy is noted: a clip that was already there
    // is not this save's to remove.
    log.recording = copy.value().name;
    if (copy.value().created) created_clip_ = folder / copy.value().name;
    on_save_perform_saving();
}

void LogSaveController::on_save_perform_saving() {
    LogEntry& log = *state_.log_entry;
    services_.host.log_window_pos(position_());
    // The store gets a copy: the editor's record stays the editor's.
    auto stored = std::make_shared<LogEntry>(log);
    if (state_.viewer_mode) {
        const Status replaced = services_.store.update_log_entry(stored);
        if (!replaced) {
            drop_created_clip();
            services_.host.error(replaced.message());
            return;
        }
        // Counted again after the replacement, when this log's stored version no longer names the
        // old clip: 0 is needed here, where on_save still accepted 1.
        if (delete_old_after_save_ && services_.store.recording_in_usage_count(state_.recording_org) == 0)
            if (const auto old_clip = clip_path(services_.clip_folder(), LogText(state_.recording_org)))
                delete_clip_file(*old_clip);
        services_.host.saved();
        return;
    }
    // The switch and the location's name go to the host before the store answers, so they are
    // handed over even when adding the log fails.
    if (state_.allow_mwlist) services_.host.log_enable_mwlist_upload(state_.form.mwlist_switch);
    if (state_.rx_qth_uuid)
        if (const QthEntry* location = services_.qth_container.get_entry(std::string_view(*state_.rx_qth_uuid)))
            services_.host.log_rx_qth_name(location->name_text());
    const Status added = services_.store.add_log_entry(stored);
    if (!added) {
        drop_created_clip();
        services_.host.error(added.message());
        return;
    }
    // The store gave the id to its own copy. Without it in the editor's record, mark_published
    // could not find the log to replace.
    log.id = stored->id;
    if (state_.form.mwlist_switch) mwlist_upload();
    else services_.host.saved();
}

void LogSaveController::drop_created_clip() {
    // The store has gone back to its previous list by now, so a count above 0 means that a log in
    // that list names this file, and the file stays.
    if (created_clip_ && services_.store.recording_in_usage_count(created_clip_->filename().string()) == 0)
        delete_clip_file(*created_clip_);
    created_clip_.reset();
}

void LogSaveController::mwlist_upload() {
    const std::string email = services_.host.mwlist_credentials().first;
    std::string omid;
    if (state_.rx_qth_uuid)
        if (const QthEntry* location = services_.qth_container.get_entry(std::string_view(*state_.rx_qth_uuid)))
            omid = location->mwlist_id_text();
    // The e-mail address and the location's id are read anew on each try. The answer may arrive
    // after the editor is gone, so the token is checked before `this` is used.
    services_.uploader.upload(*state_.log_entry, email, omid, [this, alive = std::weak_ptr<int>(alive_)](bool done) {
        if (!alive.lock()) return;
        if (done) {
            mark_published();
            services_.host.status_bar_info("Log published to MWLIST");
            services_.host.saved();
            return;
        }
        LogMessage failure;
        failure.title = "Error while uploading log";
        failure.text = "Uploading the log to MWLIST failed. Try again?";
        failure.button1 = "Abort";
        // The log is in the logbook all the same: the panel shows it at once.
        failure.action1 = [this, alive] {
            if (alive.lock()) services_.host.saved();
        };
        failure.button2 = "Try again";
        failure.action2 = step(&LogSaveController::mwlist_upload);
        services_.host.message(std::move(failure));
    });
}

void LogSaveController::mark_published() {
    // A marked copy goes to the store first, and the editor's record follows only once it was
    // accepted. The stored entry is replaced rather than altered, so a failed write can bring the
    // unmarked one back.
    auto marked = std::make_shared<LogEntry>(*state_.log_entry);
    marked->add_upload("MWLIST");
    const Status stored = services_.store.update_log_entry(marked);
    if (!stored) {
        services_.host.error(stored.message());
        return;
    }
    state_.log_entry->add_upload("MWLIST");
}

LogDeleteController::LogDeleteController(LogEditorState& state, LogEditorServices services)
    : state_(state), services_(std::move(services)) {}

std::function<void()> LogDeleteController::step(void (LogDeleteController::*method)()) {
    return [this, method, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) (this->*method)();
    };
}

void LogDeleteController::on_button_delete() {
    if (!state_.viewer_mode) return;
    LogMessage question;
    question.title = "Delete log entry?";
    question.text = "Delete this log entry permanently?";
    question.button1 = "Yes, delete the log entry";
    question.action1 = step(&LogDeleteController::on_delete);
    question.button2 = "Abort and keep the log entry";
    services_.host.message(std::move(question));
}

void LogDeleteController::on_delete() {
    // Checked again because this step is public and can be reached without the question.
    if (!state_.viewer_mode) return;
    const Status deleted = services_.store.delete_log_entry(*state_.log_entry);
    if (!deleted) {
        services_.host.error(deleted.message());
        return;
    }
    // This is the clip of the stored log, not one the editor's record may have taken from the form
    // since. The log has already left the store, so any count above 0 comes from other logs.
    const std::string& clip = state_.recording_org;
    const auto path = clip_path(services_.clip_folder(), LogText(clip));
    if (clip.empty() || services_.store.recording_in_usage_count(clip) > 0 || !regular_file(path)) {
        on_delete_finish();
        return;
    }
    LogMessage question;
    question.title = "Unused recording";
    question.text = "The recording of the deleted log " + clip +
                    " is no longer in use.\nDelete the recording from the logbook_recordings folder now?";
    question.button1 = "Yes, delete the recording";
    question.action1 = step(&LogDeleteController::on_delete_delete_old_recording);
    question.button2 = "No, keep the recording";
    question.action2 = step(&LogDeleteController::on_delete_finish);
    services_.host.message(std::move(question));
}

void LogDeleteController::on_delete_delete_old_recording() {
    // The path is built anew because a button's action carries no arguments from the step that
    // asked.
    if (const auto path = clip_path(services_.clip_folder(), LogText(state_.recording_org))) delete_clip_file(*path);
    on_delete_finish();
}

// The host hears of the deletion only here, after the clip question has been answered or found
// unnecessary.
void LogDeleteController::on_delete_finish() { services_.host.saved(); }

}  // namespace brellix
