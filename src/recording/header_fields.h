#pragma once
// Shared rules of the recording parsers: numbers and date-times written in file
// names and header texts, start times from header fields, file times and names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/number_text.h"
#include "platform/osapi_localtime.h"
#include "platform/utc_time.h"

namespace brellix {

// ASCII lower case.
std::string lower_ascii(std::string_view text);

// Pieces between the separators (an empty text gives one empty piece).
std::vector<std::string_view> split_text(std::string_view text, char separator);

// Last component of a path (after the last '/').
std::string file_name_of(const std::string& path);

// A date and time without zone, as a file name or header text gives it.
struct NameDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads `text` completely with a strptime pattern made of %Y (four digits), %y (two
// digits: 69-99 are 1969-1999, 00-68 are 2000-2068), %m, %d, %H, %M, %S (one or two
// digits each, two taken first when they fit) and literal characters. Empty when
// the text does not match or the date does not exist.
std::optional<NameDateTime> match_date_time(std::string_view text, std::string_view pattern);

// Latest time the program's dates hold: 9999-12-31 23:59:59.999999 UTC.
inline constexpr std::int64_t kLatestMicroseconds = 253402300799999999;
// Earliest: 0001-01-01 00:00:00 UTC.
inline constexpr std::int64_t kEarliestMicroseconds = -62135596800000000;

// A UTC time from calendar fields; RecordingDataError when a field is out of range
// (year 1-9999, month 1-12, a day of that month, hour 0-23, minute and second 0-59,
// microsecond 0-999999).
UtcTime checked_utc_time(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second, std::int64_t microsecond = 0);
// The same fields as a wall-clock time.
LocalTime checked_local_time(std::int64_t year, std::int64_t month, std::int64_t day,
                             std::int64_t hour, std::int64_t minute, std::int64_t second,
                             std::int64_t microsecond = 0);
inline LocalTime checked_local_time(const NameDateTime& t) {
    return checked_local_time(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Seconds since 1970 (with fraction) to the microsecond, halves to even;
// RecordingDataError for a non-finite value or one outside the years 1-9999.
UtcTime utc_from_unix_seconds(double seconds);
// Whole seconds since 1970.
UtcTime utc_from_unix_seconds(std::int64_t seconds);

// True when times in file names are local times: no settings, or the setting
// "sdrsharp_filenametime_mode" is "LOCAL". RecordingDataError when settings are
// given without that key.
bool file_name_time_is_local(const nlohmann::ordered_json* advanced_settings);

// A wall-clock time of a file name as UTC, under the file-name time rule.
UtcTime utc_from_name_time(LocalTime wall, bool local);

// Length of `frames` at `rate` frames per second, as a true division rounded to the
// microsecond; RecordingDataError when the rate is not above 0.
Microseconds recording_length(std::int64_t frames, std::int64_t rate);

// The file's last modification time as UTC, to the microsecond.
UtcTime file_modification_time(const std::string& path);

// Start of a recording that ended when its file was last written.
UtcTime start_from_modification_time(const std::string& path, std::int64_t frames, std::int64_t rate);

}  // namespace brellix
