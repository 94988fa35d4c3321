#pragma once
// The multi-file list's rules, without widgets: the recordings of one folder with
// their start, end and length (read from each header, synchronously), their line
// texts, the selection by single presses and by the bulk rules (all, none,
// invert, windows round the full and half hour), and the result: one path, or a
// list of two or more in start order.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/file_browser_model.h"
#include "platform/utc_time.h"

namespace brellix::dialogs {

// What the list needs of a recording's header.
struct RecordingHeaderInfo {
    // None when the header was read but no known kind of recording was recognised.
    std::optional<std::string> format;
    std::optional<UtcTime> start;
    std::optional<std::int64_t> duration_seconds;
};

// Reads one header; throws when the file cannot be read or parsed.
using HeaderReader = std::function<RecordingHeaderInfo(const std::string& path)>;

// The program's recording headers, read with no import settings of their own.
RecordingHeaderInfo read_recording_header(const std::string& path);

struct RecordingEntry {
    std::string path;
    UtcTime date;                                 // an incompatible file sorts last: 2999-01-01
    std::optional<UtcTime> date_end;              // none for an incompatible file
    std::optional<std::int64_t> duration_seconds;
    bool sel = false;
    bool error = false;                           // the header could not be read
};

// The start an incompatible file sorts by.
UtcTime incompatible_date();

// The names the list takes, in this order (each extension letter in either case).
inline constexpr std::string_view kRecordingPatterns[] = {"*.[wW][aA][vV]", "*.[rR][aA][wW]", "*.[dD][dD][cC]",
                                                          "*.[rR][xX][wW]", "*.[pP]22"};

// The entries of `folder` (its own names only, files and folders alike), sorted
// by start; equal starts keep pattern order, then listing order. A name whose
// header reports no format is left out; one whose header fails, or whose end
// cannot be computed, becomes an incompatible entry. Empty for a folder that
// cannot be listed.
std::vector<RecordingEntry> scan_recordings(const std::string& folder, const HeaderReader& read_header);

// "2024-01-05  03:07..04:07  - 60.0m  -  band.wav", or "Incompatible File" and
// 21 blanks before the name.
std::string line_text(const RecordingEntry& entry);
// The line shown instead of an empty list.
std::string empty_folder_text(const std::string& folder);

// Whether the closed span start..end meets the closed window of `minutes`
// around some full hour (or, for contains_half_hour, some full or half hour).
bool contains_full_hour(UtcTime start, UtcTime end, std::int64_t minutes);
bool contains_half_hour(UtcTime start, UtcTime end, std::int64_t minutes);

class MultiFileSelection {
public:
    explicit MultiFileSelection(std::vector<RecordingEntry> entries) : entries_(std::move(entries)) {}

    const std::vector<RecordingEntry>& entries() const { return entries_; }
    int selection_count() const { return selection_count_; }
    bool finish_enabled() const { return selection_count_ > 0; }

    // A press on a line: flips a compatible entry; false (nothing changes) for an
    // incompatible one.
    bool press(std::size_t index);
    // "all", "none", "invert", "toh2", "toh5", "toh10", "hoh2", "hoh5"; an
    // incompatible entry always ends unselected, another action text changes nothing.
    void apply(std::string_view action);
    // One path when one entry is selected, else the list in entry order.
    FileSelection result() const;

private:
    void count();

    std::vector<RecordingEntry> entries_;
    int selection_count_ = 0;
};

// The bulk buttons: caption and action word.
struct BulkAction {
    std::string_view caption;
    std::string_view action;
};
inline constexpr BulkAction kBulkActions[] = {
    {"Select All", "all"},   {"Select None", "none"}, {"Invert Selection", "invert"}, {"TOH +/- 2m", "toh2"},
    {"TOH +/- 5m", "toh5"},  {"TOH +/- 10m", "toh10"}, {"HOH +/- 2m", "hoh2"},        {"HOH +/- 5m", "hoh5"}};

}  // namespace brellix::dialogs
