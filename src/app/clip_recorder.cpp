#include "app/clip_recorder.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "app/clip_files.h"
#include "platform/atomic_file.h"
#include "platform/constants.h"

namespace brellix::app {

namespace fs = std::filesystem;

namespace {

void close_progress(std::unique_ptr<ProgressPopup>& popup) {
    if (popup) popup->close();
    popup.reset();
}

using namespace std::chrono_literals;

constexpr auto kWaitPause = 100ms;
constexpr int kGentleTries = 5;
constexpr int kForcedTries = 20;
constexpr auto kSavePoll = 50ms;
constexpr std::chrono::milliseconds kFirstTidyingLook = 20ms;
constexpr std::chrono::milliseconds kLatestTidyingLook = 2s;

// The end of a save that failed without an errno value of its own.
constexpr int kSaveFailed = -1;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The words of this box are the ones users have always met, kept as they are.
std::string not_saved_text(const std::string& path) { return "Could not audio file to " + quoted(path) + "."; }

}  // namespace

bool ClipFolderAccess::is_directory(const std::string& folder) const {
    std::error_code error;
    return fs::is_directory(folder, error);
}

bool ClipFolderAccess::can_write(const std::string& folder) const { return ::access(folder.c_str(), W_OK) == 0; }

ClipRecorder::ClipRecorder(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio, RadioDataPoll& poll,
                           PlayState& play, Scheduler& scheduler, const WindowSettings& settings,
                           std::shared_ptr<const ClipFolderAccess> access)
    : host_(host),
      panel_(panel),
      radio_(radio),
      poll_(poll),
      play_(play),
      scheduler_(scheduler),
      settings_(settings),
      access_(access ? std::move(access) : std::make_shared<ClipFolderAccess>()) {}

void ClipRecorder::tidy_clip_folder() {
    if (tidying_) return;  // the folder is looked at again when that one ends
    const std::string folder = recording_folder();
    if (!tidied_folders_.insert(folder).second) return;
    // A tidying cut off by the program's end loses nothing: the next start does it.
    tidying_ = std::make_unique<BackgroundCall<LeftClips>>(
        "clip_folder_tidying", [folder] { return recover_left_clips(folder); }, WakeUp{}, WorkerData::holds_none);
    look_for_left_clips(kFirstTidyingLook);
}

// Looked for again and again, less often the longer it takes (a share that
// hangs), as long as the window lives.
void ClipRecorder::look_for_left_clips(std::chrono::milliseconds delay) {
    tidying_timer_ = scheduler_.one_shot(delay, [this, delay] {
        std::optional<Outcome<LeftClips>> result = tidying_->take_result();
        if (!result) return look_for_left_clips(std::min(2 * delay, kLatestTidyingLook));
        tidying_.reset();
        if (result->ok())
            if (const auto box = left_clips_box(result->value())) host_.message_box(box->first, box->second);
        tidy_clip_folder();
    });
}

std::string ClipRecorder::recording_folder() const {
    return settings_.recording_path_selection == RecordPathSelection::USER ? settings_.recording_path
                                                                           : settings_.csv_folder;
}

bool ClipRecorder::recorder(bool recorder_on) {
    if (!recorder_on) {
        if (state_ != State::recording) return false;
        state_ = State::stopping;
        play_.recording_complete_flag = false;
        play_.recorded_clip_path.clear();
        // While paused no block comes to fade out: the clip is closed at once.
        const bool playing = radio_.is_radio_playing();
        radio_.stop_recording(!playing);
        wait_for_completion(playing ? kGentleTries : kForcedTries, !playing, poll_.generation());
        return false;
    }
    if (state_ != State::idle) return state_ == State::recording;
    const Coordinates& position = host_.coordinates_player();
    if (!position.is_valid() || !radio_.is_radio_playing()) return false;
    const std::string folder = recording_folder();
    if (!access_->is_directory(folder)) {
        host_.message_box("Error: Can not save recording", "Recording path " + folder + " does not exist.");
        return false;
    }
    if (!access_->can_write(folder)) {
        host_.message_box("Error: Can not save recording", "No write access to " + folder);
        return false;
    }
    recording_last_frequency_khz_ = *position.frequency_khz();
    recording_last_date_ = position.date();
    recording_filepath_ = (fs::path(folder) / clip_file_name(*position.frequency_khz(), *position.date())).string();
    state_ = State::recording;
    radio_.start_recording(*recording_filepath_);
    return true;
}

void ClipRecorder::on_clip_failed(const std::string& clip) {
    if ((state_ != State::recording && state_ != State::stopping) || recording_filepath_ != clip) return;
    wait_timer_.cancel();
    state_ = State::idle;
    panel_.recorder_stopped();
}

void ClipRecorder::wait_for_completion(int tries_left, bool forced, std::uint64_t generation) {
    // A new file or the window's close ends the wait; the clip stays as recorded.
    if (generation != poll_.generation()) {
        state_ = State::idle;
        return;
    }
    poll_.poll_radio_data();
    if (state_ != State::stopping) return;  // the clip failed meanwhile: nothing to wait for
    if (play_.recording_complete_flag) {
        // The clip took its name only now, as it closed: the one asked for when
        // that was free, else a numbered one (an earlier clip keeps its name).
        if (!play_.recorded_clip_path.empty()) recording_filepath_ = play_.recorded_clip_path;
        ask_for_name();
        return;
    }
    wait_timer_ = scheduler_.one_shot(kWaitPause, [this, tries_left, forced, generation] {
        if (tries_left > 1) {
            wait_for_completion(tries_left - 1, forced, generation);
        } else if (!forced) {
            radio_.stop_recording(true);
            wait_for_completion(kForcedTries, true, generation);
        } else {
            state_ = State::idle;
            host_.message_box("Internal Error", "Recording did not complete.");
        }
    });
}

void ClipRecorder::ask_for_name(std::string text, std::optional<std::pair<int, int>> cursor_pos) {
    state_ = State::naming;
    StringInputRequest request;
    request.title = "Save recording";
    request.abort_text = "Discard";
    request.commit_text = "Save";
    request.input = std::move(text);
    request.cursor_pos = cursor_pos;
    request.callback = [this](std::optional<std::string> name) { on_save_recording(name); };
    host_.show_string_input(std::move(request));
}

// The first time the input proposes the clip's name, with the cursor where its
// time begins; after a name that could not be taken it holds that name, so that
// the user can mend it, with the cursor at the input's default place.
void ClipRecorder::ask_for_name() {
    std::string proposal = clip_name_proposal(*recording_filepath_);
    const int column = clip_name_cursor_column(proposal);
    ask_for_name(std::move(proposal), std::pair{column, 0});
}

void ClipRecorder::reopen_name_input(const std::string& name) { ask_for_name(name, std::nullopt); }

void ClipRecorder::on_save_recording(const std::optional<std::string>& save_file_name) {
    if (state_ != State::naming || !recording_filepath_) return;
    state_ = State::idle;
    const std::string& clip = *recording_filepath_;
    if (!save_file_name || save_file_name->empty()) {
        std::error_code error;
        if (!fs::remove(clip, error) || error) host_.message_box("Error", "Could not delete file " + quoted(clip) + ".");
        return;
    }
    const std::string& name = *save_file_name;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..") {
        // Clips stay in the recording folder: a name is a file name only.
        reopen_name_input(name);
        host_.message_box("Error", "The name " + quoted(name) + " must not contain a folder.");
        return;
    }
    const std::string new_path = (fs::path(clip).parent_path() / (name + clip_extension(settings_.recording_file_format))).string();
    if (new_path == clip) return;
    // A symbolic link of the name counts as taken too: nothing is written through it.
    std::error_code error;
    if (fs::symlink_status(new_path, error).type() != fs::file_type::not_found) {
        if (!error) return tell_name_taken(name, new_path);
        // Not "taken": the name could not even be looked at.
        if (error == std::errc::filename_too_long) return tell_name_too_long(name);
        reopen_name_input(name);
        host_.message_box("Error", "The name " + quoted(name) + " cannot be used (" + error.message() +
                                       ").\nTry again with a different name.");
        return;
    }
    if (settings_.recording_file_format == "FLAC" || settings_.recording_file_format == "MP3") {
        save_converted(name, new_path);
        return;
    }
    // Renamed only while the name is free: never over a file made meanwhile.
    if (const int failure = rename_without_replacing(clip, new_path); failure != 0)
        return tell_save_failed(failure, name, new_path);
    recording_last_filename_ = fs::path(new_path).filename().string();
}

void ClipRecorder::tell_save_failed(int error, const std::string& name, const std::string& new_path) {
    if (error == EEXIST) return tell_name_taken(name, new_path);
    if (error == EINVAL) return tell_name_refused(name);
    if (error == ENAMETOOLONG) return tell_name_too_long(name);
    host_.message_box("Error", not_saved_text(new_path));
}

void ClipRecorder::tell_name_taken(const std::string& name, const std::string& new_path) {
    reopen_name_input(name);
    host_.message_box("Recording already exists",
                      "The recording " + new_path + " already exists.\nTry again with a different name.");
}

// A file system such as vfat or exFAT refuses some names (one with a ':'): not a
// failure of the save, the user can give another name.
void ClipRecorder::tell_name_refused(const std::string& name) {
    reopen_name_input(name);
    host_.message_box("Error",
                      "The name " + quoted(name) + " cannot be used in this folder.\nTry again with a different name.");
}

void ClipRecorder::tell_name_too_long(const std::string& name) {
    reopen_name_input(name);
    host_.message_box("Error", "The name " + quoted(name) + " is too long.\nTry again with a shorter name.");
}

void ClipRecorder::save_converted(const std::string& name, const std::string& new_path) {
    const std::string format = settings_.recording_file_format;
    const std::string clip = *recording_filepath_;
    save_on_worker("clip_conversion", name, new_path, [clip, new_path, format] {
        int naming_error = 0;
        if (!convert_clip(clip, new_path, format, &naming_error)) return naming_error != 0 ? naming_error : kSaveFailed;
        std::error_code error;
        if (!fs::remove(clip, error) || error) return kSaveFailed;
        return 0;
    });
}

void ClipRecorder::save_on_worker(std::string worker, const std::string& name, const std::string& new_path,
                                  std::function<int()> job) {
    state_ = State::saving;
    saving_ = std::make_unique<BackgroundCall<int>>(std::move(worker), std::move(job), WakeUp{});
    progress_ = host_.show_progress("Saving the recording...");
    // A new file does not stop a save under way: the clip is the user's.
    wait_timer_ = scheduler_.repeating(kSavePoll, [this, name, new_path] { poll_saving(name, new_path); });
}

void ClipRecorder::poll_saving(const std::string& name, const std::string& new_path) {
    if (!saving_) return;
    const auto result = saving_->take_result();
    if (!result) return;
    wait_timer_.cancel();
    saving_.reset();
    close_progress(progress_);
    state_ = State::idle;
    if (const int failure = result->ok() ? result->value() : kSaveFailed; failure != 0)
        return tell_save_failed(failure, name, new_path);
    recording_last_filename_ = fs::path(new_path).filename().string();
}

}  // namespace brellix::app
