#pragma once
// Clips of what the receiver plays. The output stage writes the clip as a 24-bit
// WAV file; the recorder picks folder and name, sends start and stop through the
// controller, waits (without blocking: a chain of 0.1 s timers, 5 tries, then a
// forced stop and 20 more) for the output stage to report the file complete, and
// asks the user for a name. Saving deletes the clip, renames it (never copying
// it, whatever the file system), or converts it to FLAC or MP3 on a worker while
// the window shows "Saving the recording...".

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/left_clips.h"
#include "app/main_window_preferences.h"
#include "app/player_host.h"
#include "app/player_radio.h"
#include "app/player_widget_interface.h"
#include "app/radio_data_poll.h"
#include "platform/background_call.h"
#include "platform/scheduler.h"

namespace brellix::app {

// The folder checks of a clip's start; tests of "no write access" replace them
// (the tests run as root).
class ClipFolderAccess {
public:
    virtual ~ClipFolderAccess() = default;
    virtual bool is_directory(const std::string& folder) const;
    virtual bool can_write(const std::string& folder) const;
};

class ClipRecorder {
public:
    enum class State { idle, recording, stopping, naming, saving };

    ClipRecorder(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio, RadioDataPoll& poll,
                 PlayState& play, Scheduler& scheduler, const WindowSettings& settings,
                 std::shared_ptr<const ClipFolderAccess> access = {});

    // true starts a clip, false stops it; the answer is whether a clip is being
    // recorded after the call (the panel's switch follows it).
    bool recorder(bool recorder_on);
    // The name input's answer: a name without extension, or none to discard.
    void on_save_recording(const std::optional<std::string>& save_file_name);

    State state() const { return state_; }
    bool recorder_on() const { return state_ == State::recording; }
    const std::optional<std::string>& recording_filepath() const { return recording_filepath_; }
    double recording_last_frequency_khz() const { return recording_last_frequency_khz_; }
    const std::optional<UtcTime>& recording_last_date() const { return recording_last_date_; }
    const std::string& recording_last_filename() const { return recording_last_filename_; }
    // "get_recording_path" of the log editor: the folder clips go to.
    std::string recording_folder() const;
    // Gives the clips that a kill cut short in that folder a visible name, and
    // removes what other writers left there (app/left_clips.h), on a worker, so
    // that a share that hangs holds nothing; a box then tells what was kept
    // where. Once for each folder in a run: the window's start asks, and so does
    // every data file opened (its folder may be the clip folder now).
    void tidy_clip_folder();

    // The output stage gave up the clip at this path (it could not be opened or
    // written; the poll showed why): the recorder is off, and so is the panel's
    // switch. The poll calls it.
    void on_clip_failed(const std::string& clip);

private:
    void wait_for_completion(int tries_left, bool forced, std::uint64_t generation);
    void ask_for_name(std::string text, std::optional<std::pair<int, int>> cursor_pos);
    void ask_for_name();
    void reopen_name_input(const std::string& name);
    void tell_name_taken(const std::string& name, const std::string& new_path);
    void tell_name_refused(const std::string& name);
    void tell_name_too_long(const std::string& name);
    // The end of a save that failed with the errno value `error` (-1 without one):
    // a name that could not be taken is told as such, anything else as a failure.
    void tell_save_failed(int error, const std::string& name, const std::string& new_path);
    void look_for_left_clips(std::chrono::milliseconds delay);
    void save_converted(const std::string& name, const std::string& new_path);
    // `job` answers 0 for a saved clip, else as tell_save_failed takes it.
    void save_on_worker(std::string worker, const std::string& name, const std::string& new_path,
                        std::function<int()> job);
    void poll_saving(const std::string& name, const std::string& new_path);

    PlayerHost& host_;
    PlayerWidgetInterface& panel_;
    PlayerRadio& radio_;
    RadioDataPoll& poll_;
    PlayState& play_;
    Scheduler& scheduler_;
    const WindowSettings& settings_;
    std::shared_ptr<const ClipFolderAccess> access_;
    State state_ = State::idle;
    std::optional<std::string> recording_filepath_;
    double recording_last_frequency_khz_ = 0.0;
    std::optional<UtcTime> recording_last_date_;
    std::string recording_last_filename_;
    ScheduledTimer wait_timer_;
    std::unique_ptr<BackgroundCall<int>> saving_;
    std::unique_ptr<ProgressPopup> progress_;
    std::set<std::string> tidied_folders_;
    std::unique_ptr<BackgroundCall<LeftClips>> tidying_;
    ScheduledTimer tidying_timer_;
};

}  // namespace brellix::app
