/*
 * Turns a folder's listing into recordings sorted by start and tracks which of them are selected.
 * scan_recordings filters the names by pattern, has read_entry turn each header into an entry, and
 * sorts the result. MultiFileSelection holds such entries: press and apply change their sel flags,
 * and result collects the selected paths. An entry without the error flag must carry an end,
 * because apply dereferences it unchecked; read_entry sees to that.
 */
#include "dialogs/multi_file_selection.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/number_text.h"
#include "recording/sdr_wav_header.h"

namespace brellix::dialogs {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Longer than any recording: a header claiming more is not believed (and would
// overflow the time arithmetic).
constexpr std::int64_t kLongestRecordingSeconds = 100LL * 366 * 24 * 3600;

std::string two_digits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Seconds are dropped, not rounded: 03:07:59 shows as 03:07.
std::string hour_minute(UtcTime time) {
    const CivilTime c = civil_from_utc(time);
    return two_digits(c.hour) + ":" + two_digits(c.minute);
}

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// The end and the length stay empty here, so code that needs them must look at error first.
RecordingEntry incompatible_entry(const std::string& path) {
    RecordingEntry entry;
    entry.path = path;
    entry.date = incompatible_date();
    entry.error = true;
    return entry;
}

// The list's entry for one name: none when the header knows no format.
std::optional<RecordingEntry> read_entry(const std::string& path, const HeaderReader& read_header) {
    RecordingHeaderInfo header;
    // An exception of whatever type costs one entry, not the scan.
    try {
        header = read_header(path);
    } catch (...) {
        return incompatible_entry(path);
    }
    // Tested before start and length, so that a file of no known kind is dropped instead of being
    // listed as incompatible.
    if (!header.format) return std::nullopt;
    // These limits must hold before the end is computed below. A length of 0 passes and gives an
    // end equal to the start.
    if (!header.start || !header.duration_seconds || *header.duration_seconds < 0 ||
        *header.duration_seconds > kLongestRecordingSeconds)
        return incompatible_entry(path);
    RecordingEntry entry;
    entry.path = path;
    entry.date = *header.start;
    entry.duration_seconds = header.duration_seconds;
    entry.date_end = *header.start + std::chrono::seconds(*header.duration_seconds);
    return entry;
}

// Walks the multiples of step since the epoch, beginning with the last one at or before start.
// Earlier marks need no test: if the window of one reached start, the first mark's window would
// too. With 5 minutes and hourly marks, 03:07..04:07 fails at 03:00 (03:07 is after 03:05) and
// passes at 04:00 (03:07 is before 04:05, 04:07 after 03:55).
bool meets_a_mark(UtcTime start, UtcTime end, std::int64_t minutes, Microseconds step) {
    const Microseconds m = std::chrono::minutes(minutes);
    const std::int64_t since_epoch = microseconds_since_epoch(start);
    UtcTime mark = utc_from_microseconds(floor_div(since_epoch, step.count()) * step.count());
    // Past this bound a mark's window opens after the end, and so does that of every later mark.
    while (mark <= end + m) {
        if (start <= mark + m && end >= mark - m) return true;
        mark += step;
    }
    return false;
}

}  // namespace

RecordingHeaderInfo read_recording_header(const std::string& path) {
    const SdrWavHeader header(path);
    return {header.format, header.datetimeutc, header.duration_seconds};
}

UtcTime incompatible_date() { return utc_time(2999, 1, 1); }

std::vector<RecordingEntry> scan_recordings(const std::string& folder, const HeaderReader& read_header) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return {};
        names.push_back(it->path().filename().string());
    }
    // The patterns form the outer loop, which puts the entries in pattern order before the stable
    // sort.
    std::vector<RecordingEntry> entries;
    for (std::string_view pattern : kRecordingPatterns)
        for (const std::string& name : names) {
            if (!shell_match(pattern, name)) continue;
            if (auto entry = read_entry((fs::path(folder) / name).string(), read_header))
                entries.push_back(std::move(*entry));
        }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecordingEntry& a, const RecordingEntry& b) { return a.date < b.date; });
    return entries;
}

std::string line_text(const RecordingEntry& entry) {
    // The text before the name is 38 characters long, as in a normal line with a four-character
    // length, so the names line up.
    if (entry.error || !entry.date_end || !entry.duration_seconds)
        return "Incompatible File                     " + file_name(entry.path);
    const CivilTime c = civil_from_utc(entry.date);
    std::string minutes = fixed_text(static_cast<double>(*entry.duration_seconds) / 60.0, 1);
    // 125 seconds become 2.1 and get one blank in front; from 100.0 minutes on the text is five
    // characters and shifts the name by one.
    if (minutes.size() < 4) minutes.insert(0, 4 - minutes.size(), ' ');
    // Only the start has its date shown: a recording past midnight reads 23:50..00:50.
    return std::to_string(c.year) + "-" + two_digits(static_cast<int>(c.month)) + "-" +
           two_digits(static_cast<int>(c.day)) + "  " + hour_minute(entry.date) + ".." + hour_minute(*entry.date_end) +
           "  - " + minutes + "m  -  " + file_name(entry.path);
}

std::string empty_folder_text(const std::string& folder) { return "No recordings were found in folder " + folder; }

bool contains_full_hour(UtcTime start, UtcTime end, std::int64_t minutes) {
    return meets_a_mark(start, end, minutes, std::chrono::hours(1));
}

bool contains_half_hour(UtcTime start, UtcTime end, std::int64_t minutes) {
    // The latest full or half hour at or before the start is the first mark.
    return meets_a_mark(start, end, minutes, std::chrono::minutes(30));
}

bool MultiFileSelection::press(std::size_t index) {
    if (index >= entries_.size() || entries_[index].error) return false;
    RecordingEntry& entry = entries_[index];
    entry.sel = !entry.sel;
    // Counting in steps of one is right only if the entries arrived unselected, as scan_recordings
    // delivers them.
    selection_count_ += entry.sel ? 1 : -1;
    return true;
}

void MultiFileSelection::apply(std::string_view action) {
    std::optional<std::int64_t> minutes;
    // "toh10" leaves "10" to parse. Without a readable number minutes stays empty, neither window
    // branch below runs, and compatible entries keep their selection.
    if (action.starts_with("toh") || action.starts_with("hoh")) minutes = parse_digits(action.substr(3));
    for (RecordingEntry& entry : entries_) {
        if (entry.error) {
            entry.sel = false;
        } else if (action == "all" || action == "none") {
            entry.sel = action == "all";
        } else if (action == "invert") {
            entry.sel = !entry.sel;
        } else if (minutes && action.starts_with("toh")) {
            entry.sel = contains_full_hour(entry.date, *entry.date_end, *minutes);
        } else if (minutes && action.starts_with("hoh")) {
            entry.sel = contains_half_hour(entry.date, *entry.date_end, *minutes);
        }
    }
    count();
}

void MultiFileSelection::count() {
    selection_count_ = static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const RecordingEntry& entry) { return entry.sel; }));
}

FileSelection MultiFileSelection::result() const {
    std::vector<std::string> paths;
    for (const RecordingEntry& entry : entries_)
        if (entry.sel) paths.push_back(entry.path);
    // With nothing selected the result is an empty list, not an empty path.
    if (paths.size() == 1) return paths.front();
    return paths;
}

}  // namespace brellix::dialogs
