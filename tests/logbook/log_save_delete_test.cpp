// Saving and deleting logs through the editor's controllers, with the message
// boxes' buttons pressed by the test: the commands to the window, the logbook
// file and the clips in "logbook_recordings" after every path.
#include "logbook/log_save_controller.h"

#include "log_editor_fixture.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;
using test::read_file;

// The tests drive the editor through its buttons, answer the boxes with host.press(), then compare
// what is left in three places: the commands in host.calls, the logbook file's text and the file
// names in the clip folder.
class LogSaving : public test::LogEditorFixture {
protected:
    std::unique_ptr<LogEditor> new_editor(LogEntry log) {
        // Set before open(), so the name is in place for whatever the editor reads while opening.
        // The tests that use this helper pick no location in the form, yet the first one finds
        // "qth": "Home" in the written log.
        host.rx_qth_name = "Home";
        auto editor = open(log, false);
        return editor;
    }
    // A stored log with clip `clip` (a file in the clip folder unless empty).
    LogEntryPtr stored_log(const std::string& station, const std::string& clip) {
        auto log = test::make_log(1422, utc_time(2024, 3, 5, 21, 7), station, "ALB");
        log->recording = clip;
        // The content names the station, so a later read tells whose clip survived. Calling this
        // twice with the same clip name writes the file again, and both logs then refer to one
        // file.
        if (!clip.empty()) test::write_file(clip_folder() / clip, "clip of " + station);
        // The returned pointer is the book's own entry, so a test can check through it that an
        // edit has not reached the stored log.
        return book.add(log);
    }
    std::string logbook() const { return read_file(book.store.logbook_path()); }
    std::vector<std::string> clips() const {
        std::vector<std::string> names;
        // A directory iterator gives names in no fixed order, hence the sort before tests compare
        // whole lists. It throws if the clip folder is missing.
        for (const auto& item : fs::directory_iterator(clip_folder())) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LogSaving, ANewLogWithoutClipIsAddedAndTheWindowToldInOrder) {
    auto editor = new_editor(station_log());
    editor->set_pos(30, 40, 1200, 800);
    editor->on_button_save();
    // The whole list is compared, so an extra, missing or swapped command fails the test. No box
    // appears for a new log: one click leads straight to "saved".
    EXPECT_EQ(host.calls, (std::vector<std::string>{"log_window_pos", "log_enable_mwlist_upload off",
                                                    "log_rx_qth_name Home", "saved"}));
    // Only the first two numbers given to set_pos() are expected here; 1200 and 800 play no part
    // in the comparison.
    EXPECT_EQ(host.window_pos, (std::pair<double, double>{30, 40}));
    ASSERT_EQ(book.store.log_list().size(), 1u);
    // One search across four neighbouring fields also pins their order, and that an empty language
    // is written as "" instead of being left out.
    EXPECT_NE(logbook().find("\"station\": \"R Tirana\", \"country\": \"ALB\", \"language\": \"\", \"qth\": \"Home\""),
              std::string::npos);
    EXPECT_TRUE(clips().empty());
}

TEST_F(LogSaving, ANewLogCopiesItsLastRecordingIntoTheClipFolder) {
    LogEntry log = station_log();
    // Without this id the save sends no log_enable_mwlist_upload command, which is the difference
    // between the list expected here and the one in the test above.
    log.fmlist_id.reset();
    auto editor = new_editor(log);
    player_clip("20240305_210900_1422.wav", "audio");
    // The recording is given by bare name; the file itself lies in the player folder, where
    // player_clip() has just put it. The copy keeps that name when the clip folder has no file of
    // the same name.
    host.last_recording = LastRecording{1422, utc_time(2024, 3, 5, 21, 9), "20240305_210900_1422.wav"};
    editor->on_recording("last");
    editor->on_button_save();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"log_window_pos", "log_rx_qth_name Home", "saved"}));
    EXPECT_EQ(read_file(clip_folder() / "20240305_210900_1422.wav"), "audio");
    EXPECT_NE(logbook().find("\"recording\": \"20240305_210900_1422.wav\""), std::string::npos);
}

TEST_F(LogSaving, AClipNeverReplacesAnotherLogsClip) {
    // The clip folder now has a rec.wav reading "clip of Other". The player's rec.wav has other
    // content, so its copy must take the next free name, rec-2.wav, with the number before the
    // extension.
    stored_log("Other", "rec.wav");
    auto editor = new_editor(station_log());
    player_clip("rec.wav", "a different recording");
    host.last_recording = LastRecording{1422, std::nullopt, "rec.wav"};
    editor->on_recording("last");
    editor->on_button_save();
    EXPECT_EQ(read_file(clip_folder() / "rec.wav"), "clip of Other");
    EXPECT_EQ(read_file(clip_folder() / "rec-2.wav"), "a different recording");
    EXPECT_NE(logbook().find("\"recording\": \"rec-2.wav\""), std::string::npos);

    // The same recording logged again shares the clip; a clip chosen in the clip
    // folder itself is not copied onto itself.
    auto again = new_editor(station_log());
    // host.last_recording still names the player's rec.wav, whose bytes equal those of rec-2.wav.
    // The new log therefore refers to rec-2.wav, and no rec-3.wav appears.
    again->on_recording("last");
    again->on_button_save();
    auto chosen = new_editor(station_log());
    dialogs.file_choice = (clip_folder() / "rec.wav").string();
    chosen->on_recording("select");
    chosen->on_button_save();
    EXPECT_EQ(clips(), (std::vector<std::string>{"rec-2.wav", "rec.wav"}));
    // Two users each: rec-2.wav belongs to the first new log and its repetition, rec.wav to
    // "Other" and the log whose clip was chosen in the folder.
    EXPECT_EQ(book.store.recording_in_usage_count("rec-2.wav"), 2);
    EXPECT_EQ(book.store.recording_in_usage_count("rec.wav"), 2);
}

TEST_F(LogSaving, AFailedCopyStoresNothingAndKeepsTheEditorOpen) {
    auto editor = new_editor(station_log());
    player_clip("rec.wav");
    host.last_recording = LastRecording{1422, std::nullopt, "rec.wav"};
    editor->on_recording("last");
    // With a plain file in place of the folder, the copy has no directory to write into. The
    // source still exists, so the failure comes from the target alone.
    fs::remove_all(clip_folder());
    test::write_file(clip_folder(), "a file where the folder should be");
    editor->on_button_save();
    // The error is the sole command. The window position and the settings are therefore sent only
    // after the copy has succeeded, and the missing "saved" is what keeps the editor open.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"error Failed to copy " + (player_folder() / "rec.wav").string() +
                                                    " to " + (clip_folder() / "rec.wav").string()}));
    EXPECT_TRUE(book.store.log_list().empty());
    EXPECT_FALSE(fs::exists(book.store.logbook_path()));
}

// The log is in the logbook before every attempt, and it names MWLIST only once
// an attempt succeeded.
TEST_F(LogSaving, PublishingRunsAfterTheLogIsInTheLogbookAndOffersARetry) {
    host.mwlist_upload_setting = true;
    auto editor = new_editor(station_log());
    editor->form().date = "2024-03-05 21:07";
    // One outcome per attempt: the first click on Save and the first "Try again" fail, the second
    // "Try again" succeeds.
    uploader.outcomes = {false, false, true};
    std::vector<std::pair<bool, bool>> stored_and_marked;
    // Runs within each upload attempt and reads the logbook file at that moment. Three attempts
    // must give three times {true, false}: log present, mark absent.
    uploader.on_upload = [&] {
        stored_and_marked.emplace_back(logbook().find("\"R Tirana\"") != std::string::npos,
                                       logbook().find("\"upload\"") != std::string::npos);
    };
    editor->on_button_save();
    // "saved" is held back while the question is open, although the log is already in the logbook
    // file.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"log_window_pos", "log_enable_mwlist_upload on",
                                                    "log_rx_qth_name Home", "message Error while uploading log"}));
    EXPECT_EQ(host.boxes.front().text, "Uploading the log to MWLIST failed. Try again?");
    EXPECT_EQ(host.boxes.front().button1, "Abort");
    EXPECT_EQ(host.boxes.front().button2, "Try again");
    host.press(2);
    host.press(2);
    // Only the tail is compared: the box of the second failure, then the success message, then
    // "saved".
    EXPECT_EQ(std::vector<std::string>(host.calls.end() - 3, host.calls.end()),
              (std::vector<std::string>{"message Error while uploading log", "status_bar_info Log published to MWLIST",
                                        "saved"}));
    EXPECT_EQ(stored_and_marked, (std::vector<std::pair<bool, bool>>(3, {true, false})));
    EXPECT_NE(logbook().find("\"upload\": [\"MWLIST\"]"), std::string::npos);
    ASSERT_EQ(book.store.log_list().size(), 1u);
    EXPECT_TRUE(book.store.log_list().front()->uploaded_to("MWLIST"));
    // The location's MWLIST id is sent, not the setting's.
    EXPECT_EQ(uploader.uploads.front(), "R Tirana dx+mw@example.org 123");

    // "Abort" leaves the log unpublished, and the panel is told of it.
    auto aborted = new_editor(station_log());
    uploader.outcomes = {false};
    host.calls.clear();
    aborted->on_button_save();
    host.press(1);
    EXPECT_EQ(host.calls.back(), "saved");
    ASSERT_EQ(book.store.log_list().size(), 2u);
    const std::string text = logbook();
    // The first and the last match coincide, so the mark occurs at most once in a logbook of two
    // logs. Both searches would also agree if there were none, which is why the next line is
    // needed.
    EXPECT_EQ(text.find("\"upload\""), text.rfind("\"upload\""));
    EXPECT_NE(text.find("\"upload\""), std::string::npos);
}

// The service took the log but the logbook cannot take the mark: the user is
// told, and the logbook still holds the log, unmarked.
TEST_F(LogSaving, AMarkThatCannotBeStoredIsReported) {
    host.mwlist_upload_setting = true;
    auto editor = new_editor(station_log());
    // The callback fires after the log's first save and before the mark's. A non-empty folder at
    // the backup path makes just that second write fail; created earlier, it could have blocked
    // the first one too.
    uploader.on_upload = [&] { fs::create_directories(book.store.backup_path() / "blocked"); };
    editor->on_button_save();
    ASSERT_GE(host.calls.size(), 3u);
    // rfind() with position 0 tests for a prefix, so the rest of the message is left open. The
    // error comes third from the end, before the success message: the upload itself did work.
    EXPECT_EQ(host.calls[host.calls.size() - 3].rfind("error Failed to write ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(host.calls.end() - 2, host.calls.end()),
              (std::vector<std::string>{"status_bar_info Log published to MWLIST", "saved"}));
    ASSERT_EQ(book.store.log_list().size(), 1u);
    // The entry in memory must lose the mark as well, or it would disagree with the file.
    EXPECT_FALSE(book.store.log_list().front()->uploaded_to("MWLIST"));
    EXPECT_EQ(logbook().find("\"upload\""), std::string::npos);
}

TEST_F(LogSaving, AStoredLogIsReplacedOnlyAfterTheQuestion) {
    const LogEntryPtr stored = stored_log("Before", "");
    auto editor = open(*stored, true);
    // The form edits the editor's copy; the stored entry must still read "Before" once the
    // question has been declined.
    editor->form().station = "After";
    const std::string before = logbook();
    editor->on_button_save();
    EXPECT_EQ(host.calls, std::vector<std::string>{"message Change log entry?"});
    EXPECT_EQ(host.boxes.front().button1, "Yes, I want to save the changes");
    host.press(2);
    EXPECT_EQ(logbook(), before);
    EXPECT_EQ(stored->station.text(), "Before");

    // Declining leaves the editor usable with its changes, and a second click asks the question
    // again.
    editor->on_button_save();
    host.press(1);
    EXPECT_EQ(host.calls.back(), "saved");
    EXPECT_NE(logbook().find("\"After\""), std::string::npos);
    EXPECT_EQ(book.store.log_list().size(), 1u);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(LogSaving, AReplacedClipIsDeletedOnlyWhenUnusedAndOnlyAfterTheSave) {
    struct Case {
        const char* name;
        bool other_user;      // another log uses clip A
        bool file_there;      // A lies in the clip folder
        bool clear_instead;   // "Clear" instead of choosing B
        int answer;           // 0: no question expected; 1: yes, delete; 2: no, keep
        // For "gone" this is false because the file was missing from the start, not because the
        // save deleted it.
        bool a_remains;
    };
    const Case cases[] = {
        {"keep", false, true, false, 2, true},
        {"delete", false, true, false, 1, false},
        {"shared", true, true, false, 0, true},
        {"gone", false, false, false, 0, false},
        {"cleared", false, true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one book and one clip folder. Names built from the case name, such as
        // "keep-a.wav", keep the usage counts and files of earlier cases out of the later ones.
        const std::string a = std::string(c.name) + "-a.wav";
        const LogEntryPtr stored = stored_log("Stored", a);
        if (c.other_user) stored_log("Other", a);
        if (!c.file_there) fs::remove(clip_folder() / a);
        auto editor = open(*stored, true);
        if (c.clear_instead) {
            editor->on_recording("clear");
        } else {
            dialogs.file_choice = player_clip(std::string(c.name) + "-b.wav").string();
            editor->on_recording("select");
        }
        host.calls.clear();
        editor->on_button_save();
        // Answers "Change log entry?" with yes. Where the old clip has no other user and its file
        // exists, the second question follows; otherwise the save runs through at once.
        host.press(1);
        if (c.answer != 0) {
            ASSERT_EQ(host.calls.back(), "message Unused recording");
            EXPECT_EQ(host.boxes.front().text, "The recording " + a +
                                                   " was removed from the log.\nDelete the recording from the "
                                                   "logbook_recordings folder now?");
            host.press(c.answer);
        }
        EXPECT_EQ(host.calls.back(), "saved");
        EXPECT_EQ(fs::exists(clip_folder() / a), c.a_remains);
        if (!c.clear_instead) {
            EXPECT_TRUE(fs::exists(clip_folder() / (std::string(c.name) + "-b.wav")));
        }
        // The count follows the logs, not the files: in "keep" the clip stays on disk with 0
        // users, in "shared" the other log is the 1 left.
        EXPECT_EQ(book.store.recording_in_usage_count(a), c.other_user ? 1 : 0);
    }
}

TEST_F(LogSaving, TheOldClipSurvivesACopyThatFails) {
    const LogEntryPtr stored = stored_log("Stored", "a.wav");
    auto editor = open(*stored, true);
    dialogs.file_choice = player_clip("b.wav").string();
    editor->on_recording("select");
    editor->on_button_save();
    host.press(1);
    // Removed between the two answers, when the save has already accepted the clip. Without the
    // file from the start, the save would not get as far as the copy.
    fs::remove(player_folder() / "b.wav");
    host.press(1);  // "Yes, delete the recording", then the copy fails
    EXPECT_EQ(host.calls.back().rfind("error Failed to copy ", 0), 0u);
    EXPECT_TRUE(fs::exists(clip_folder() / "a.wav"));
    EXPECT_NE(logbook().find("\"a.wav\""), std::string::npos);
}

TEST_F(LogSaving, AFailedLogbookSaveIsReportedAndTheNewClipRemoved) {
    auto editor = new_editor(station_log());
    player_clip("rec.wav");
    host.last_recording = LastRecording{1422, std::nullopt, "rec.wav"};
    editor->on_recording("last");
    // The first save works; the second finds a folder where the backup goes.
    ASSERT_TRUE(book.store.add_log_entry(test::make_log(999, utc_time(2024, 1, 1))));
    fs::create_directories(book.store.backup_path() / "blocked");
    editor->on_button_save();
    EXPECT_EQ(host.calls.back().rfind("error Failed to write ", 0), 0u);
    EXPECT_FALSE(fs::exists(clip_folder() / "rec.wav"));
    EXPECT_EQ(book.store.log_list().size(), 1u);
}

// Adds nothing of its own; it gives the deletion tests a suite name while they share the helpers
// above.
class LogDeleting : public LogSaving {};

TEST_F(LogDeleting, ANewLogCannotBeDeleted) {
    auto editor = new_editor(station_log());
    editor->on_button_delete();
    // Calls the controller directly as well, so the refusal does not depend on the button's
    // handler alone.
    editor->delete_controller().on_delete();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LogDeleting, ConfirmedDeletionAndTheClipQuestion) {
    struct Case {
        const char* name;
        const char* clip;
        bool other_user;
        int clip_answer;  // 0: no question expected
        bool clip_remains;
    };
    const Case cases[] = {
        {"no clip", "", false, 0, false},
        {"shared", "shared.wav", true, 0, true},
        {"keep", "keep.wav", false, 2, true},
        {"delete", "delete.wav", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogEntryPtr stored = stored_log(c.name, c.clip);
        if (c.other_user) stored_log("Other", c.clip);
        auto editor = open(*stored, true);
        // A clip picked meanwhile does not matter: the log's own clip is the one asked about.
        dialogs.file_choice = player_clip("picked.wav").string();
        editor->on_recording("select");
        host.calls.clear();
        editor->on_button_delete();
        EXPECT_EQ(host.boxes.front().title, "Delete log entry?");
        EXPECT_EQ(*host.boxes.front().button2, "Abort and keep the log entry");
        const std::string before = logbook();
        // A second click before the first question is answered leaves two boxes. Pressing 2
        // answers one and must leave the file unchanged; pressing 1 answers the other and deletes
        // the log.
        editor->on_button_delete();
        host.press(2);
        EXPECT_EQ(logbook(), before);
        host.press(1);
        EXPECT_EQ(book.store.recording_in_usage_count(c.name), 0);
        // The station is the case name. The closing quote in the search keeps "shared" from
        // matching the other log's clip "shared.wav".
        EXPECT_EQ(logbook().find(std::string("\"") + c.name + "\""), std::string::npos);
        if (c.clip_answer != 0) {
            ASSERT_EQ(host.calls.back(), "message Unused recording");
            EXPECT_EQ(host.boxes.front().text, std::string("The recording of the deleted log ") + c.clip +
                                                   " is no longer in use.\nDelete the recording from the "
                                                   "logbook_recordings folder now?");
            host.press(c.clip_answer);
        }
        EXPECT_EQ(host.calls.back(), "saved");
        EXPECT_TRUE(host.boxes.empty());
        // With an empty name the path would be the clip folder itself, which exists, and the check
        // for "no clip" would fail.
        if (*c.clip) {
            EXPECT_EQ(fs::exists(clip_folder() / c.clip), c.clip_remains);
        }
    }
}

}  // namespace
}  // namespace brellix
