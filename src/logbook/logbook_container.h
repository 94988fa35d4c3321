#pragma once
// The logbook store: every log of the user in memory, an index that finds the
// logs of one frequency at once, and the logbook file kept in step with memory.
// The file is read once, when the store is made, and written whole after every
// addition, replacement or deletion; the file it replaces becomes the backup.
//
// A save never leaves a broken file: the new text goes to a temporary file
// first, the backup is replaced atomically by the old logbook, and only then the
// logbook by the new text. A failed save leaves both files as they were and the
// store as it was before the change. A logbook that cannot be read is never
// replaced: such a store is never handed out, so nothing can save over it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logbook/log_entry.h"
#include "platform/outcome.h"

namespace brellix {

struct LogbookLoadState {
    bool success = false;
    std::string error_string;
};

class LogbookContainer {
public:
    // Loads `logbook_path` at once; see get_load_state().
    LogbookContainer(std::filesystem::path logbook_path, std::filesystem::path backup_path);

    LogbookLoadState get_load_state() const { return {success_, error_string_}; }

    // All logs, ascending by frequency (stable). The records are shared with
    // whoever holds them; only this store changes the list.
    const std::vector<LogEntryPtr>& log_list() const { return log_list_; }

    // The logs of exactly this frequency, newest first (stable for equal dates).
    std::vector<LogEntryPtr> get_log_entries_for_frequency(double frequency_khz) const;

    // Gives the log a new identity, stores it and saves. A log without a date is
    // refused.
    Status add_log_entry(LogEntryPtr log_entry);
    // Puts `log_entry` in the place of the stored log with the same id and saves.
    Status update_log_entry(LogEntryPtr log_entry);
    // Removes the stored log with the same id and saves.
    Status delete_log_entry(const LogEntry& log_entry);

    // How many logs name exactly this clip file.
    int recording_in_usage_count(std::string_view recording) const;

    // Writes the logbook file (and its backup). On failure the files are as before.
    Status save_log_list();

    // The last identity given; the next one is one more.
    std::int64_t get_id() { return ++id_; }

    const std::filesystem::path& logbook_path() const { return logbook_path_; }
    const std::filesystem::path& backup_path() const { return backup_path_; }

private:
    LogbookLoadState load_log_list();
    void sort_and_index();
    // Saves; on failure puts `previous` back as the list.
    Status save_or_restore(std::vector<LogEntryPtr> previous);

    std::int64_t id_ = 0;
    std::filesystem::path logbook_path_;
    std::filesystem::path backup_path_;
    std::vector<LogEntryPtr> log_list_;
    // Frequency -> [start, end) in log_list_.
    std::map<double, std::pair<std::size_t, std::size_t>> frequency_index_;
    bool success_ = false;
    std::string error_string_;
};

// The one store of the program, loaded on first use. A store whose load failed
// is dropped (never handed out) and the next call reads the file again.
struct LogbookAccess {
    bool success = false;
    std::string error_string;
    LogbookContainer* container = nullptr;
};
LogbookAccess get_logbook_container();

// Tests: forget the store, so that the next call loads the file afresh.
void reset_logbook_container_for_testing();

// Longest logbook file the store reads; a larger one is refused as unreadable.
inline constexpr std::uintmax_t kMaxLogbookFileBytes = std::uintmax_t{256} << 20;

}  // namespace brellix
