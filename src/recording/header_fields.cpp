/*
 * Turns the times found in recording headers, file names and file attributes into checked UTC or
 * local times, and offers small text helpers for the parsers. File-name times are matched against
 * a pattern by a backtracking matcher, then pass a calendar check before they become a time.
 * Numeric times are split into whole seconds and microseconds and checked against the supported
 * range. Where only the modification time is known, the start is found by subtracting the
 * recording's length. Values out of range raise RecordingDataError, but a name that does not match
 * gives an empty result.
 */
#include "recording/header_fields.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/number_text.h"
#include "recording/binary_file.h"

namespace brellix {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t days_in_month(std::int64_t year, std::int64_t month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be known to lie in 1 to 12, as it indexes the table.
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

void check_fields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                  std::int64_t minute, std::int64_t second, std::int64_t microsecond) {
    // The order matters: the month is tested before days_in_month uses it, and && stops at the
    // first failure.
    const bool valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= days_in_month(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
                       minute <= 59 && second >= 0 && second <= 59 && microsecond >= 0 &&
                       microsecond <= 999999;
    if (!valid) throw RecordingDataError("date or time out of range");
}

// One conversion of a date-time pattern.
struct FieldRule {
    // All four bounds are inclusive. The digit counts limit how much text is taken, the other two
    // the value it may have.
    int min_digits, max_digits;
    int low, high;
};

std::optional<FieldRule> rule_of(char directive) {
    switch (directive) {
        case 'Y': return FieldRule{4, 4, 0, 9999};
        case 'y': return FieldRule{2, 2, 0, 99};
        case 'm': return FieldRule{1, 2, 1, 12};
        case 'd': return FieldRule{1, 2, 1, 31};
        case 'H': return FieldRule{1, 2, 0, 23};
        case 'M': return FieldRule{1, 2, 0, 59};
        case 'S': return FieldRule{1, 2, 0, 59};
        default: return std::nullopt;
    }
}

void store(NameDateTime& t, char directive, int value) {
    switch (directive) {
        case 'Y': t.year = value; break;
        // Two-digit years turn over after 68: 68 is 2068 and 69 is 1969.
        case 'y': t.year = value <= 68 ? 2000 + value : 1900 + value; break;
        case 'm': t.month = value; break;
        case 'd': t.day = value; break;
        case 'H': t.hour = value; break;
        case 'M': t.minute = value; break;
        case 'S': t.second = value; break;
        default: break;
    }
}

// Matches text against pattern from the given positions; wider numbers are tried first.
bool match_from(std::string_view text, std::size_t ti, std::string_view pattern, std::size_t pi,
                NameDateTime& out, int depth) {
    // Each pattern item, a literal character or a directive, takes one level, so this bounds the
    // recursion and also the length of a usable pattern.
    if (depth > 64) return false;
    if (pi == pattern.size()) return ti == text.size();
    if (pattern[pi] == '%' && pi + 1 < pattern.size()) {
        const char directive = pattern[pi + 1];
        if (directive == '%') {
            return ti < text.size() && text[ti] == '%' && match_from(text, ti + 1, pattern, pi + 2, out, depth + 1);
        }
        const auto rule = rule_of(directive);
        if (!rule) return false;
        // With "%m%d" and the text "15", two digits would be month 15, which is out of range; one
        // digit gives month 1 and leaves 5 for the day. A width is also given up when the rest of
        // the pattern fails after it.
        for (int digits = rule->max_digits; digits >= rule->min_digits; --digits) {
            if (text.size() - ti < static_cast<std::size_t>(digits)) continue;
            int value = 0;
            bool numeric = true;
            for (int k = 0; k < digits; ++k) {
                const char c = text[ti + static_cast<std::size_t>(k)];
                if (!is_digit(c)) {
                    numeric = false;
                    break;
                }
                value = value * 10 + (c - '0');
            }
            if (!numeric || value < rule->low || value > rule->high) continue;
            // The value goes into a copy, so a branch that fails later leaves nothing behind in
            // out.
            NameDateTime attempt = out;
            store(attempt, directive, value);
            if (match_from(text, ti + static_cast<std::size_t>(digits), pattern, pi + 2, attempt, depth + 1)) {
                out = attempt;
                return true;
            }
        }
        return false;
    }
    return ti < text.size() && text[ti] == pattern[pi] && match_from(text, ti + 1, pattern, pi + 1, out, depth + 1);
}

}  // namespace

// Bytes outside A to Z stay as they are, so multi-byte UTF-8 characters survive and the length
// does not change.
std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Empty pieces are kept: "a;;b" gives "a", "" and "b", and empty text gives one empty piece. The
// pieces are views into text, which must outlive them.
std::vector<std::string_view> split_text(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<NameDateTime> match_date_time(std::string_view text, std::string_view pattern) {
    // Parts of the date that the pattern does not mention keep these defaults, which also make
    // month and day valid for the calendar check below.
    NameDateTime result;
    result.year = 1900;
    result.month = 1;
    result.day = 1;
    if (!match_from(text, 0, pattern, 0, result, 0)) return std::nullopt;
    // The matcher checks each field by itself, so 31 February and the year 0000 get through it.
    // Only here are year, month and day all known.
    if (result.year < 1 || result.day > days_in_month(result.year, result.month)) return std::nullopt;
    return result;
}

UtcTime checked_utc_time(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second, std::int64_t microsecond) {
    check_fields(year, month, day, hour, minute, second, microsecond);
    return utc_time(static_cast<int>(year), static_cast<unsigned>(month), static_cast<unsigned>(day),
                    static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
                    static_cast<int>(microsecond));
}

LocalTime checked_local_time(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                             std::int64_t minute, std::int64_t second, std::int64_t microsecond) {
    // Keeps the count of microseconds and changes only the clock type; no time zone is applied.
    return LocalTime(checked_utc_time(year, month, day, hour, minute, second, microsecond).time_since_epoch());
}

// modf gives both parts the sign of the input, and the branches bring the microseconds back into 0
// to 999999. For -0.25 that means -250000 becomes 750000 with whole at -1; 0.9999999 rounds up to
// a full million and carries into the next second.
UtcTime utc_from_unix_seconds(double seconds) {
    if (!std::isfinite(seconds)) throw RecordingDataError("time is not a number");
    double whole = 0.0;
    const double fraction = std::modf(seconds, &whole);
    double micro = round_half_even(fraction * 1e6);
    if (micro >= 1e6) {
        micro -= 1e6;
        whole += 1.0;
    } else if (micro < 0.0) {
        micro += 1e6;
        whole -= 1.0;
    }
    constexpr double kEarliestSeconds = kEarliestMicroseconds / 1000000;
    constexpr double kLatestSeconds = kLatestMicroseconds / 1000000;
    // Tested while still a double, before the casts below, so a huge value is refused and not
    // converted.
    if (whole < kEarliestSeconds || whole > kLatestSeconds) throw RecordingDataError("time out of range");
    return utc_from_microseconds(static_cast<std::int64_t>(whole) * 1000000 + static_cast<std::int64_t>(micro));
}

UtcTime utc_from_unix_seconds(std::int64_t seconds) {
    // The limits are compared in seconds, since multiplying a very large input first could
    // overflow.
    if (seconds < kEarliestMicroseconds / 1000000 || seconds > kLatestMicroseconds / 1000000)
        throw RecordingDataError("time out of range");
    return utc_from_microseconds(seconds * 1000000);
}

// No settings at all means local time. With settings, the entry must be present, and only the
// exact string "LOCAL" gives true; other strings and other types give false.
bool file_name_time_is_local(const nlohmann::ordered_json* advanced_settings) {
    if (advanced_settings == nullptr) return true;
    if (!advanced_settings->is_object()) throw RecordingDataError("advanced settings are not a mapping");
    const auto mode = advanced_settings->find("sdrsharp_filenametime_mode");
    if (mode == advanced_settings->end()) throw RecordingDataError("no file-name time mode in the settings");
    return mode->is_string() && mode->get_ref<const std::string&>() == "LOCAL";
}

UtcTime utc_from_name_time(LocalTime wall, bool local) {
    // Local wall time goes through the zone conversion; otherwise the same reading is simply taken
    // as UTC.
    if (local) return utc_from_local(wall);
    return UtcTime(wall.time_since_epoch());
}

Microseconds recording_length(std::int64_t frames, std::int64_t rate) {
    if (rate <= 0) throw RecordingDataError("sampling rate is not above 0");
    // A true division, then rounded to the microsecond: the start times of stored
    // analysis files were computed this way.
    const double seconds = static_cast<double>(frames) / static_cast<double>(rate);
    // One frame at 48000 Hz lasts 20.83 microseconds and counts as 21.
    const double micro = round_half_even(seconds * 1e6);
    // Written as a negated "less than" so that NaN would fail too; the bound keeps the cast within
    // 64 bits.
    if (!(std::fabs(micro) < 9.0e18)) throw RecordingDataError("recording length out of range");
    return Microseconds(static_cast<std::int64_t>(micro));
}

UtcTime file_modification_time(const std::string& path) {
    const auto written = std::filesystem::last_write_time(path);
    const auto since_epoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // Rounds down for times before 1970 as well, where plain division would round towards zero: -1
    // ns gives whole -1 and rest 999999999, so rest is not negative.
    const std::int64_t whole = nanos >= 0 ? nanos / 1000000000 : -((-nanos + 999999999) / 1000000000);
    const std::int64_t rest = nanos - whole * 1000000000;
    // The file time as a real number of seconds, as the system's float time gives it.
    return utc_from_unix_seconds(static_cast<double>(whole) + static_cast<double>(rest) * 1e-9);
}

UtcTime start_from_modification_time(const std::string& path, std::int64_t frames, std::int64_t rate) {
    // Takes the modification time as the moment the last frame was written: a file modified at
    // 22:01:30 that holds 90 s of frames starts at 22:00:00.
    const std::int64_t start =
        microseconds_since_epoch(file_modification_time(path)) - recording_length(frames, rate).count();
    if (start < kEarliestMicroseconds) throw RecordingDataError("start time out of range");
    return utc_from_microseconds(start);
}

}  // namespace brellix
