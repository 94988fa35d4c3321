#pragma once
// Saving a log from the editor, as a chain of steps that continues through the
// buttons of the window's message boxes: validation, the question for a stored
// log, what becomes of a clip the log no longer uses, the copy of the chosen clip
// into "logbook_recordings", the addition or replacement in the logbook store,
// and for a new log the optional upload to MWLIST. The stored log names MWLIST
// among its uploads only once the service took it: a failed or aborted upload
// leaves it unpublished, and the panel shows it either way.
//
// Clips are never lost on the way: a copy never replaces another log's clip (it
// takes a free name), a clip is not copied onto itself, and an old clip the user
// chose to delete goes only after the copy and the save succeeded. A failed save
// is reported and leaves the editor open.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "logbook/log_editor_form.h"
#include "logbook/log_editor_services.h"

namespace brellix {

class LogSaveController {
public:
    // `position` gives the editor's position when the log is stored.
    LogSaveController(LogEditorState& state, LogEditorServices services,
                      std::function<std::pair<double, double>()> position);

    // The "Save Log" / "Save changes" button.
    void on_button_save();
    // The steps, each also the action of a message-box button.
    void on_save();
    void on_save_delete_old_recording();
    void on_save_copy_recording();
    void on_save_perform_saving();
    // Publishes the saved new log; "Try again" runs it anew.
    void mwlist_upload();

private:
    // An action of a message box that does nothing once the editor is gone.
    std::function<void()> step(void (LogSaveController::*method)());
    // After a failed save: the clip this save made is not needed.
    void drop_created_clip();
    // After a successful upload: the stored log now names MWLIST.
    void mark_published();

    LogEditorState& state_;
    LogEditorServices services_;
    std::function<std::pair<double, double>()> position_;
    bool delete_old_after_save_ = false;
    std::optional<std::filesystem::path> created_clip_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Deleting the stored log the editor shows, after a question, and then its clip
// when no other log uses it and the user agrees.
class LogDeleteController {
public:
    LogDeleteController(LogEditorState& state, LogEditorServices services);

    void on_button_delete();
    void on_delete();
    void on_delete_delete_old_recording();
    void on_delete_finish();

private:
    std::function<void()> step(void (LogDeleteController::*method)());

    LogEditorState& state_;
    LogEditorServices services_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace brellix
