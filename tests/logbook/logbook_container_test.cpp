// The logbook store: loading with its fixed messages, the golden round trip of a
// fixture logbook, the frequency index, saving with backup, and saves that fail or
// are killed never leaving a broken file.
#include "logbook/logbook_container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "logbook/logbook_file.h"
#include "platform/osapi_directories.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

// Returns the raw text of a checked-in data file. The golden test compares whole texts, so a
// change in the writer's spacing, key order or number format shows up there.
std::string fixture(const std::string& name) {
    return test::read_file(fs::path(BRELLIX_SOURCE_TEST_DATA) / "logbook" / name);
}

// Builds a log that no store knows yet. Its id is left unset here, since the store hands out
// identities when the log is added.
LogEntryPtr new_log(double khz, UtcTime date, const std::string& station = "Station") {
    auto log = std::make_shared<LogEntry>();
    log->date = date;
    log->set_frequency_khz(khz);
    log->station = station;
    log->itu_country = "D";
    log->language = "German";
    log->qth = "Home";
    return log;
}

// Keeps the order of the given logs, so one comparison with a list of names checks order, count
// and content together.
std::vector<std::string> stations_of(const std::vector<LogEntryPtr>& logs) {
    std::vector<std::string> names;
    for (const auto& log : logs) names.push_back(log->station.text());
    return names;
}

// Gives each test its own folder with a logbook path and a backup path. Neither file exists until
// a test writes one or a store saves.
class LogbookStore : public ::testing::Test {
protected:
    fs::path logbook() const { return folder / "logbook.json"; }
    fs::path backup() const { return folder / "logbook_backup.json"; }
    // The constructor already loads, so the file has to be written before this call. A second call
    // reads the disk again and shows what a restarted program would see.
    LogbookContainer open() const { return LogbookContainer(logbook(), backup()); }

    test::TempDir folder;
};

TEST_F(LogbookStore, FixtureLogbookRoundTripsToTheGoldenFile) {
    test::write_file(logbook(), fixture("logbook.json"));
    LogbookContainer store = open();
    // An ASSERT, because the checks below call front() on the list, which is undefined when the
    // list is empty.
    ASSERT_TRUE(store.get_load_state().success) << store.get_load_state().error_string;
    ASSERT_EQ(store.log_list().size(), 6u);
    // Identities follow the file order; the list is ordered by frequency.
    EXPECT_EQ(store.log_list().front()->station.text(), "Радио");
    // The first log in frequency order carries id 3, its place in the file, so sorting does not
    // renumber the logs.
    EXPECT_EQ(store.log_list().front()->id, 3);
    // Members this version does not know ("id", "fmlist_id", "extra", ...) come
    // back after the known keys, in their order and JSON type.
    ASSERT_TRUE(store.save_log_list());
    EXPECT_EQ(test::read_file(logbook()), fixture("logbook_golden.json"));
    // The backup holds the earlier file byte for byte, not a rewritten form of it; otherwise it
    // would equal the golden text.
    EXPECT_EQ(test::read_file(backup()), fixture("logbook.json"));

    // The golden file reads back to itself.
    LogbookContainer again = open();
    ASSERT_TRUE(again.save_log_list());
    EXPECT_EQ(test::read_file(logbook()), fixture("logbook_golden.json"));
}

TEST_F(LogbookStore, UnreadableFilesFailWithTheirMessageAndAreLeftAlone) {
    const std::string path = logbook().string();
    const std::string log = R"({"date": "2024-03-05 21:30", "frequency_khz": 1, "station": "A", "country": "D", "language": "L", "qth": "Q"})";
    const std::string no_station = R"({"date": "2024-03-05 21:30", "frequency_khz": 1, "country": "D", "language": "L", "qth": "Q"})";
    // Has every field of the good log, plus an upload that is a number where an array is expected.
    const std::string upload_number = R"({"date": "2024-03-05 21:30", "frequency_khz": 1, "station": "A", "country": "D", "language": "L", "qth": "Q", "upload": 3})";
    struct Case {
        std::string text;
        std::string message;
    };
    // Faults of the whole file name the path: empty text, a byte order mark, an object at the top,
    // a missing bracket, and bytes that are no UTF-8 (C3 must be followed by a continuation byte,
    // and 28 is none). Faults of one entry name its zero-based index and the field, so the fourth
    // entry is index 3. The three good logs before it must not stay in the list either.
    const Case cases[] = {
        {"", "Failed to read " + path},
        {"\xEF\xBB\xBF[]", "Failed to read " + path},
        {"[" + log + ", " + log + ", " + log + ", " + no_station + "]", "Failed to read log entry index 3: station"},
        {"[" + upload_number + "]", "Failed to read log entry index 0: upload not an array"},
        {"{\"logs\": [" + log + "]}", "Failed to read " + path},
        {"[" + log + "", "Failed to read " + path},
        {"[\"\xC3\x28\"]", "Failed to read " + path},
    };
    for (const Case& c : cases) {
        test::write_file(logbook(), c.text);
        LogbookContainer store = open();
        EXPECT_FALSE(store.get_load_state().success);
        EXPECT_EQ(store.get_load_state().error_string, c.message);
        EXPECT_TRUE(store.log_list().empty());
        // The file still holds the user's text after the failed load, so it can be repaired by
        // hand.
        EXPECT_EQ(test::read_file(logbook()), c.text);
    }
}

// A logbook larger than any real one is refused unread, and the message says why.
TEST_F(LogbookStore, AFileLargerThanAnyLogbookIsRefusedWithTheReason) {
    test::write_file(logbook(), "[]");
    // One byte over the limit is the smallest size that must be refused. Growing the file this way
    // avoids building a text of that length in memory.
    fs::resize_file(logbook(), kMaxLogbookFileBytes + 1);
    LogbookContainer store = open();
    EXPECT_FALSE(store.get_load_state().success);
    EXPECT_EQ(store.get_load_state().error_string,
              "Failed to read " + logbook().string() + " (File too large: over 256 MiB)");
    // Comparing the size shows that the file was not cut or replaced, without reading it back.
    EXPECT_EQ(fs::file_size(logbook()), kMaxLogbookFileBytes + 1);
}

TEST_F(LogbookStore, TheSingleStoreIsHandedOutOnlyAfterALoadThatWorked) {
    test::TempDir home;
    // Has to come before get_logbook_path(), which derives the path from this setting. The reset
    // after it drops a store that an earlier test in the same process may have left behind.
    set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), "Linux"});
    reset_logbook_container_for_testing();
    const fs::path path = get_logbook_path();
    // The date is a number instead of a string, so the load fails at the first entry.
    test::write_file(path, "[{\"date\": 1}]");
    LogbookAccess failed_access = get_logbook_container();
    EXPECT_FALSE(failed_access.success);
    EXPECT_EQ(failed_access.error_string, "Failed to read log entry index 0: date");
    // A failed access carries no container, so callers have to look at success before they use the
    // pointer.
    EXPECT_EQ(failed_access.container, nullptr);

    // The user repairs the file: the next call reads it again.
    test::write_file(path, "[]");
    LogbookAccess access = get_logbook_container();
    ASSERT_TRUE(access.success);
    // A load that worked is kept: the next call returns the same object, so all callers share one
    // list.
    EXPECT_EQ(get_logbook_container().container, access.container);
    ASSERT_TRUE(access.container->add_log_entry(new_log(1476, utc_time(2024, 1, 1, 10, 0))));
    // With true the function gives the backup's path. The first save moved the former content, the
    // empty array, there.
    EXPECT_EQ(test::read_file(get_logbook_path(true)), "[]");
    // The store and the folder setting are process-wide. Left in place, they would tie later tests
    // to this test's folder.
    reset_logbook_container_for_testing();
    set_user_folder_environment_for_testing(std::nullopt);
}

TEST_F(LogbookStore, NoFileIsAnEmptyLogbookAndTheFirstSaveMakesNoBackup) {
    LogbookContainer store = open();
    EXPECT_TRUE(store.get_load_state().success);
    EXPECT_TRUE(store.log_list().empty());
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 10, 0), "A")));
    EXPECT_TRUE(fs::exists(logbook()));
    // There was no former logbook to keep, so the first save has nothing to back up.
    EXPECT_FALSE(fs::exists(backup()));
    const std::string first = test::read_file(logbook());
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 11, 0), "B")));
    // From the second save on, the backup is the logbook as it was just before that save.
    EXPECT_EQ(test::read_file(backup()), first);
    const std::string second = test::read_file(logbook());
    // The whole logbook is one line of text, with a comma and one blank between the entries.
    EXPECT_EQ(second.find('\n'), std::string::npos);
    EXPECT_EQ(second.substr(0, 2), "[{");
    EXPECT_NE(second.find("}, {"), std::string::npos);
    // Nothing but the two files stays in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST_F(LogbookStore, LogsOfOneFrequencyComeNewestFirstThroughTheIndex) {
    LogbookContainer store = open();
    // The dates are added out of order, with one tie at 11:00, so the expected order cannot come
    // from insertion alone. The tied logs keep the order in which they were added.
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 10, 0), "10:00")));
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 12, 0), "12:00")));
    ASSERT_TRUE(store.add_log_entry(new_log(999, utc_time(2024, 1, 1, 12, 0), "other")));
    ASSERT_TRUE(store.add_log_entry(new_log(1476.0, utc_time(2024, 1, 1, 11, 0), "11:00")));
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 11, 0), "11:00 second")));
    EXPECT_EQ(stations_of(store.get_log_entries_for_frequency(1476)),
              (std::vector<std::string>{"12:00", "11:00", "11:00 second", "10:00"}));
    // The lookup is by exact frequency: half a kilohertz beside the stored value finds nothing.
    EXPECT_TRUE(store.get_log_entries_for_frequency(1476.5).empty());
    EXPECT_EQ(stations_of(store.log_list()).front(), "other");
    // Ids count up from 1, so the fifth log added has id 5. It stands last although 10:00 is
    // older, which shows that the full list is not sorted by date within a frequency.
    EXPECT_EQ(store.log_list().back()->id, 5);

    // Deleting the only log of a frequency takes the frequency out of the index;
    // identities are never given again.
    ASSERT_TRUE(store.delete_log_entry(*store.get_log_entries_for_frequency(999).front()));
    EXPECT_TRUE(store.get_log_entries_for_frequency(999).empty());
    ASSERT_TRUE(store.add_log_entry(new_log(999, utc_time(2024, 1, 2, 0, 0))));
    // Five ids were used and id 3 became free by the deletion, yet the new log gets 6.
    EXPECT_EQ(store.get_log_entries_for_frequency(999).front()->id, 6);
}

TEST_F(LogbookStore, AnEditedCopyTakesTheStoredLogsPlace) {
    LogbookContainer store = open();
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 10, 0), "A")));
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 9, 0), "B")));
    // The front is A, since 10:00 is newer than 9:00. The copy keeps A's id, so the store can find
    // the log to replace even after its frequency and date have changed.
    auto copy = std::make_shared<LogEntry>(*store.get_log_entries_for_frequency(1476).front());
    copy->set_frequency_khz(6070);
    copy->date = utc_time(2023, 1, 1, 0, 0);
    ASSERT_TRUE(store.update_log_entry(copy));
    EXPECT_EQ(stations_of(store.get_log_entries_for_frequency(6070)), std::vector<std::string>{"A"});
    EXPECT_EQ(stations_of(store.get_log_entries_for_frequency(1476)), std::vector<std::string>{"B"});
    // In the file A still comes before B although 6070 is above 1476, so the replacement is not
    // moved to a new place there.
    EXPECT_LT(test::read_file(logbook()).find("\"A\""), test::read_file(logbook()).find("\"B\""));
    // Neither log names a recording, and the empty name is counted like any other.
    EXPECT_EQ(store.recording_in_usage_count(""), 2);

    const std::string before = test::read_file(logbook());
    // Has the frequency and date of B but an id that was never given out, so agreeing in those
    // fields is not enough for a match.
    auto stranger = new_log(1476, utc_time(2024, 1, 1, 9, 0));
    stranger->id = 99;
    const Status replaced = store.update_log_entry(stranger);
    EXPECT_EQ(replaced.message(), "No matching log entry was found for replacement");
    EXPECT_EQ(store.delete_log_entry(*stranger).message(), "No matching log entry was found for deletion");
    EXPECT_EQ(test::read_file(logbook()), before);
    EXPECT_EQ(store.log_list().size(), 2u);
}

TEST_F(LogbookStore, AFailedSaveIsReportedAndChangesNeitherFilesNorMemory) {
    LogbookContainer store = open();
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 10, 0), "A")));
    // The second add is needed to get a backup file at all, because the first save makes none.
    ASSERT_TRUE(store.add_log_entry(new_log(1476, utc_time(2024, 1, 1, 11, 0), "B")));
    const std::string logbook_before = test::read_file(logbook());
    const std::string backup_before = test::read_file(backup());
    // A folder in the backup's place makes every save fail after the new text is
    // ready: neither file may change.
    fs::remove(backup());
    // The inner folder keeps the blocking one from being empty, so it cannot simply be removed or
    // replaced by a file.
    fs::create_directories(backup() / "blocked");
    const Status added = store.add_log_entry(new_log(999, utc_time(2024, 1, 1, 12, 0), "C"));
    EXPECT_FALSE(added);
    // rfind with position 0 tests for a prefix. The text after the path is left open and only
    // printed on failure.
    EXPECT_EQ(added.message().rfind("Failed to write " + logbook().string(), 0), 0u) << added.message();
    EXPECT_EQ(test::read_file(logbook()), logbook_before);
    EXPECT_EQ(store.log_list().size(), 2u);
    // The new log must be missing from the index as well as from the list, or the two would
    // disagree about the stored logs.
    EXPECT_TRUE(store.get_log_entries_for_frequency(999).empty());
    const Status deleted = store.delete_log_entry(*store.log_list().front());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(store.log_list().size(), 2u);
    EXPECT_EQ(test::read_file(logbook()), logbook_before);
    fs::remove_all(backup());
    test::write_file(backup(), backup_before);
    // The same store object saves again once the path is free, so a failure leaves no lasting
    // error state in it.
    EXPECT_TRUE(store.add_log_entry(new_log(999, utc_time(2024, 1, 1, 12, 0), "C")));
}

TEST_F(LogbookStore, AStoreKilledWhileSavingLeavesTwoWholeLogbooks) {
    // A copy of the test process saves in a loop until it is killed at a random
    // moment; after each kill both files must load, and the backup is never more
    // than one change behind the logbook.
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> moment(2000, 30000);
    // One round in the child: load from disk, make one change, save. Loading each time also checks
    // the child's own last save.
    const auto save_forever = [this] {
        LogbookContainer store = open();
        // _Exit ends the forked copy without running exit handlers or destructors of static
        // objects, which are the parent's business. The codes 3 and 4 tell a failed load from a
        // failed save.
        if (!store.get_load_state().success) std::_Exit(3);
        const std::size_t count = store.log_list().size();
        const UtcTime date = utc_time(2024, 1, 1) + std::chrono::minutes(count);
        // Below 40 logs a round adds one, at 40 it deletes one, so the size then swings between 39
        // and 40 and the file changes on each save. With 10 logs the next frequency is 1476 + 10 %
        // 7 = 1479.
        Status saved = count < 40 ? store.add_log_entry(new_log(1476 + static_cast<double>(count % 7), date))
                                  : store.delete_log_entry(*store.log_list().front());
        if (!saved) std::_Exit(4);
    };
    long total_saves = 0;
    for (int kill = 0; kill < 200; ++kill) {
        total_saves += test::run_forked_until_killed(save_forever, moment(random));
        LogbookContainer logbook_file = open();
        ASSERT_TRUE(logbook_file.get_load_state().success) << "kill " << kill << ": " << logbook_file.get_load_state().error_string;
        // A kill before the second save has finished can leave no backup yet, which is a valid
        // state.
        if (!fs::exists(backup())) continue;
        // Opens the backup as if it were the logbook. The other path is only a placeholder, as
        // this store never saves.
        LogbookContainer backup_file(backup(), folder / "unused.json");
        ASSERT_TRUE(backup_file.get_load_state().success) << "kill " << kill << ": " << backup_file.get_load_state().error_string;
        // Both sizes are made signed first: after a deletion the backup is the longer one, and 39
        // - 40 in unsigned numbers would wrap to a huge value.
        const auto difference = static_cast<long>(logbook_file.log_list().size()) - static_cast<long>(backup_file.log_list().size());
        EXPECT_LE(std::abs(difference), 1) << "kill " << kill;
    }
    // The copies got going: saves finished between the kills as well.
    EXPECT_GT(total_saves, 0);
}

}  // namespace
}  // namespace brellix
