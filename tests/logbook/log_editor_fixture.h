/*
 * Gives a test its own set of the objects a LogEditor works with. GoogleTest makes a new fixture
 * object for each test, so files, fields and scripted answers do not carry over. A test sets
 * fields of host, dialogs or uploader and calls open; the editor keeps using those same objects,
 * so a field changed later still reaches it. An editor must therefore not outlive the fixture.
 */
#pragma once
// A log editor with a logbook, receiving locations, the player's recording folder
// and a clip folder, all in a temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "log_editor_fakes.h"
#include "logbook_test_logs.h"
#include "support/temp_dir.h"

namespace brellix::test {

// Answers every upload with the next scripted outcome and records what it got.
struct ScriptedUploader : MwlistUploader {
    // The upload is recorded before the hook runs and the outcome is read after it, so on_upload
    // can still change the script. The outcome is removed before done is called, so an upload
    // started from done gets the next one. All of this happens before upload returns.
    void upload(LogEntry log, std::string email, std::string omid, std::function<void(bool)> done) override {
        uploads.push_back(log.station.text() + " " + email + " " + omid);
        if (on_upload) on_upload();
        const bool outcome = outcomes.empty() ? true : outcomes.front();
        if (!outcomes.empty()) outcomes.erase(outcomes.begin());
        done(outcome);
    }
    // Used from the front; once the list is empty, uploads succeed.
    std::vector<bool> outcomes;
    std::vector<std::string> uploads;
    std::function<void()> on_upload;
};

class LogEditorFixture : public ::testing::Test {
protected:
    LogEditorFixture() {
        std::filesystem::create_directories(player_folder());
        std::filesystem::create_directories(clip_folder());
        (void)qth.add_qth_entry("Home", "123");
        (void)qth.add_qth_entry("Park", "");
        // The player and station_log are both on 1422 kHz unless a test changes one of them, so
        // the buttons that read the player work by default.
        host.recording_path = player_folder().string();
        host.current_frequency_khz = 1422;
        host.current_date = utc_time(2024, 3, 5, 21, 7, 42);
    }

    std::filesystem::path player_folder() const { return folder / "player"; }
    std::filesystem::path clip_folder() const { return folder / "logbook_recordings"; }
    // For names that have been added to qth, since the entry found is dereferenced.
    std::string uuid_of(const std::string& name) { return qth.get_entry(std::nullopt, std::string_view(name))->uuid_text(); }

    LogEditorServices services() {
        return LogEditorServices{host, book.store, qth, uploader, [this] { return clip_folder(); }, small_code_tables()};
    }
    // A new log as the station panel begins it: frequency, station, country and its MWLIST id.
    LogEntry station_log(double khz = 1422) {
        LogEntry log;
        log.set_frequency_khz(khz);
        log.date = utc_time(2024, 3, 5, 21, 7);
        log.station = "R Tirana";
        log.itu_country = "ALB";
        log.fmlist_id = "98765";
        return log;
    }
    std::unique_ptr<LogEditor> open(const LogEntry& log, bool viewer_mode, bool mwlist_access = true) {
        return std::make_unique<LogEditor>(services(), dialogs, dialogs, log, mwlist_access, viewer_mode, lru_countries,
                                           lru_languages);
    }
    std::filesystem::path player_clip(const std::string& name, const std::string& content = "RIFF") {
        write_file(player_folder() / name, content);
        return player_folder() / name;
    }

    TestLogbook book;
    TempDir folder;
    // Must stay below folder: members are initialised in the order of their declaration, and this
    // path is built from it.
    QthContainer qth{folder / "qth.json"};
    FakeEditorHost host;
    FakeDialogs dialogs;
    ScriptedUploader uploader;
    nlohmann::ordered_json lru_countries = nlohmann::ordered_json::array();
    nlohmann::ordered_json lru_languages = nlohmann::ordered_json::array();
};

}  // namespace brellix::test
