/*
 * Keeps the logbook in memory and writes the whole of it to disk after each change. The list is
 * ordered by frequency, with an index from each frequency to its range in the list, while the file
 * is written in date order. Adding, replacing and deleting follow one pattern: copy the list of
 * pointers, change it, sort and index, save, and put the copy back if saving failed. Memory and
 * the reported outcome therefore agree. The program shares one container, created on first use.
 */
#include "logbook/logbook_container.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "logbook/logbook_file.h"
#include "platform/atomic_file.h"
#include "platform/osapi_directories.h"
#include "platform/unreadable_file.h"

namespace brellix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoLogForReplacement = "No matching log entry was found for replacement";
constexpr const char* kNoLogForDeletion = "No matching log entry was found for deletion";

bool date_before(const LogEntry* a, const LogEntry* b) { return a->date < b->date; }

// The whole content of a file that exists; throws std::runtime_error.
std::string read_existing_file(const fs::path& path) {
    std::string bytes;
    if (const int reason = read_file_bytes(path, bytes, kMaxLogbookFileBytes); reason != 0)
        throw std::runtime_error("cannot read " + path.string() + ": " +
                                 file_read_failure_text(reason, kMaxLogbookFileBytes));
    return bytes;
}

}  // namespace

// After a failed load the list and the index stay empty, and the outcome is kept for
// get_load_state.
LogbookContainer::LogbookContainer(fs::path logbook_path, fs::path backup_path)
    : logbook_path_(std::move(logbook_path)), backup_path_(std::move(backup_path)) {
    const LogbookLoadState state = load_log_list();
    success_ = state.success;
    error_string_ = state.error_string;
    if (success_) sort_and_index();
}

LogbookLoadState LogbookContainer::load_log_list() {
    log_list_.clear();
    const std::string path_text = logbook_path_.string();
    // Larger than any logbook: refused unread, so it takes no memory. A FIFO or a
    // device at the name is refused too, never waited on.
    std::string bytes;
    const int reason = read_file_bytes(logbook_path_, bytes, kMaxLogbookFileBytes);
    if (reason == ENOENT) return {true, ""};  // no logbook yet: the first entry makes one
    // Any reason other than a missing file is a failure: treating it as an empty logbook would let
    // the next save replace logs that were never read.
    if (reason != 0)
        return {false,
                "Failed to read " + path_text + " (" + file_read_failure_text(reason, kMaxLogbookFileBytes) + ")"};

    // The text is parsed as a whole before any entry is added, so a faulty logbook leaves the list
    // empty rather than half filled.
    Outcome<std::vector<LogEntry>> logs = read_logbook_text(bytes, path_text);
    if (!logs) return {false, logs.message()};
    log_list_.reserve(logs.value().size());
    for (LogEntry& entry : logs.value()) {
        // Ids are given afresh on each load and serve to find an entry again while the program
        // runs.
        entry.id = get_id();
        log_list_.push_back(std::make_shared<LogEntry>(std::move(entry)));
    }
    return {true, ""};
}

// Must follow every change of log_list_, because the index holds positions in it. The sort is
// stable, so logs of one frequency keep their order.
void LogbookContainer::sort_and_index() {
    std::stable_sort(log_list_.begin(), log_list_.end(),
                     [](const LogEntryPtr& a, const LogEntryPtr& b) { return a->frequency_khz < b->frequency_khz; });
    frequency_index_.clear();
    std::size_t start = 0;
    // Runs one step past the end to close the last range; the size test comes first, so that step
    // reads no entry. Frequencies 999, 999, 1395 give 999 the range {0, 2} and 1395 the range {2,
    // 3}, the end being exclusive. An empty list enters nothing.
    for (std::size_t i = 1; i <= log_list_.size(); ++i) {
        if (i == log_list_.size() || log_list_[i]->frequency_khz != log_list_[start]->frequency_khz) {
            frequency_index_[log_list_[start]->frequency_khz] = {start, i};
            start = i;
        }
    }
}

std::vector<LogEntryPtr> LogbookContainer::get_log_entries_for_frequency(double frequency_khz) const {
    // The frequency must match exactly: 1395.1 does not find the logs of 1395.
    const auto found = frequency_index_.find(frequency_khz);
    if (found == frequency_index_.end()) return {};
    const auto [start, end] = found->second;
    std::vector<LogEntryPtr> logs(log_list_.begin() + static_cast<std::ptrdiff_t>(start),
                                  log_list_.begin() + static_cast<std::ptrdiff_t>(end));
    // Sorts a copy of the pointers, newest first; the list itself must keep its order for the
    // index to hold.
    std::stable_sort(logs.begin(), logs.end(),
                     [](const LogEntryPtr& a, const LogEntryPtr& b) { return a->date > b->date; });
    return logs;
}

Status LogbookContainer::add_log_entry(LogEntryPtr log_entry) {
    if (!log_entry || !log_entry->date) return failed("A log without a date cannot be stored");
    // Copies the pointers, not the logs. Going back works because changes swap or remove pointers
    // and leave the stored entries as they were.
    std::vector<LogEntryPtr> previous = log_list_;
    // The id is written into the caller's object, which is how the caller learns it.
    log_entry->id = get_id();
    log_list_.push_back(std::move(log_entry));
    sort_and_index();
    return save_or_restore(std::move(previous));
}

Status LogbookContainer::update_log_entry(LogEntryPtr log_entry) {
    if (!log_entry) return failed(kNoLogForReplacement);
    const auto found = std::find_if(log_list_.begin(), log_list_.end(),
                                    [&](const LogEntryPtr& stored) { return stored->id == log_entry->id; });
    // A log without an id is refused even if the search found a match, so that two missing ids do
    // not count as equal.
    if (!log_entry->id || found == log_list_.end()) return failed(kNoLogForReplacement);
    if (!log_entry->date) return failed("A log without a date cannot be stored");
    std::vector<LogEntryPtr> previous = log_list_;
    *found = std::move(log_entry);
    // The new version may have another frequency, which moves it in the list; `found` must not be
    // used after this.
    sort_and_index();
    return save_or_restore(std::move(previous));
}

Status LogbookContainer::delete_log_entry(const LogEntry& log_entry) {
    // Only the id decides which log goes; the other fields of the argument may differ from the
    // stored version.
    const auto found = std::find_if(log_list_.begin(), log_list_.end(),
                                    [&](const LogEntryPtr& stored) { return stored->id == log_entry.id; });
    if (!log_entry.id || found == log_list_.end()) return failed(kNoLogForDeletion);
    std::vector<LogEntryPtr> previous = log_list_;
    log_list_.erase(found);
    sort_and_index();
    return save_or_restore(std::move(previous));
}

int LogbookContainer::recording_in_usage_count(std::string_view recording) const {
    // Counts the list in memory, so the answer changes with each add, update or delete. An empty
    // name would count the logs without a clip, so callers rule it out first.
    return static_cast<int>(std::count_if(log_list_.begin(), log_list_.end(),
                                          [&](const LogEntryPtr& log) { return log->recording == recording; }));
}

Status LogbookContainer::save_or_restore(std::vector<LogEntryPtr> previous) {
    Status saved = save_log_list();
    if (!saved) {
        log_list_ = std::move(previous);
        // The positions in the index belong to the list that was just given up, so they are built
        // again.
        sort_and_index();
    }
    return saved;
}

Status LogbookContainer::save_log_list() {
    std::vector<const LogEntry*> by_date;
    by_date.reserve(log_list_.size());
    for (const LogEntryPtr& log : log_list_) by_date.push_back(log.get());
    // The list comes in frequency order and the sort is stable, so logs of the same date are
    // written by ascending frequency.
    std::stable_sort(by_date.begin(), by_date.end(), date_before);
    // A failure at any step, the backup included, skips the commit and becomes a failed status for
    // save_or_restore to act on.
    try {
        AtomicFileWriter logbook(logbook_path_);
        logbook.write(logbook_text(by_date));
        // The backup takes the old logbook before the logbook takes the new text, each
        // by an atomic replacement, so a crash at any moment leaves two whole files.
        std::error_code error;
        // The first save finds no logbook and so makes no backup.
        if (fs::is_regular_file(logbook_path_, error))
            replace_file_atomically(backup_path_, read_existing_file(logbook_path_));
        logbook.commit();
    } catch (const std::exception& failure) {
        return failed("Failed to write " + logbook_path_.string() + ": " + failure.what());
    }
    return succeeded();
}

namespace {
// Returns the static pointer by reference, so that creating and resetting act on the same
// container.
std::unique_ptr<LogbookContainer>& the_logbook() {
    static std::unique_ptr<LogbookContainer> container;
    return container;
}
}  // namespace

LogbookAccess get_logbook_container() {
    auto& container = the_logbook();
    if (!container) {
        auto loaded = std::make_unique<LogbookContainer>(get_logbook_path(), get_logbook_path(true));
        const LogbookLoadState state = loaded->get_load_state();
        // A container that failed to load is not kept, so the next call reads the file again.
        if (!state.success) return {false, state.error_string, nullptr};
        container = std::move(loaded);
    }
    // The pointer is only lent: the static owner keeps the container.
    return {true, "", container.get()};
}

// Pointers handed out earlier are invalid after this; the next access loads the logbook anew.
void reset_logbook_container_for_testing() { the_logbook().reset(); }

}  // namespace brellix
