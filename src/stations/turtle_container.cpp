/*
 * Loads a fixed-column Latin-1 station list and indexes its rows by channel. A load reads the
 * file's bytes, checks the header line, cuts each further line into columns and converts the texts
 * to UTF-8, then builds the index over the finished rows. Failures travel up as messages, the line
 * number being added in parse, and one bad row rejects the whole list. The index holds pointers
 * into the row list, so the two have to be cleared and rebuilt together.
 */
#include "stations/turtle_container.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <sstream>

#include "model/data_loader.h"
#include "platform/debug.h"
#include "platform/number_text.h"
#include "platform/real_bounds.h"
#include "platform/unreadable_file.h"

namespace brellix::stations {

namespace {

using namespace std::string_view_literals;

// A hex escape takes in every hex digit that follows it, so a text starting with 0-9 or a-f in
// either case would need its own literal after such a byte.
constexpr char kHeaderBytes[] =
    "Tag\x95kHz.\x95\x95ITU\x95\x95Station, location and Area..............";
// A station list is some megabytes; a file far beyond that is no station list.
constexpr std::uintmax_t kLargestFile = 512u << 20;

// Meant for the raw Latin-1 bytes: in UTF-8 the bytes 0x85 and 0xA0 also occur inside letters ("à"
// is C3 A0), so stripping has to come before the conversion.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_turtle_whitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_turtle_whitespace(text.back())) text.remove_suffix(1);
    return text;
}

// Columns first..last (from 0, both included) of a row, stripped; empty beyond its end.
std::string_view column(std::string_view row, std::size_t first, std::size_t last) {
    // substr throws when the start lies beyond the end, and rows may stop short of the later
    // columns.
    if (first >= row.size()) return {};
    return trimmed(row.substr(first, last - first + 1));
}

std::string latin1_to_utf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            result += byte;
        } else {
            // The top two bits go into the first byte and the low six into the second: 0xE9 ("é")
            // gives C3 A9.
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: optional sign, digits with at most one point (at least one
// digit), optional exponent. Nothing else, no blanks.
std::optional<double> parse_decimal(std::string_view text) {
    // The syntax is checked by hand because from_chars would also take "inf" and "nan" and refuses
    // a leading "+". The sign is therefore skipped here and a minus is applied to the result at
    // the end.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i])) ++digits;
        else if (text[i] == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponent_digits = j;
        while (j < text.size() && is_digit(text[j])) ++j;
        // "1e" is refused here; from_chars alone would read the 1 and stop before the "e".
        if (j == exponent_digits) return std::nullopt;
        i = j;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + mantissa, text.data() + text.size(), value);
    if (end != text.data() + text.size() && error != std::errc::result_out_of_range) return std::nullopt;
    if (error == std::errc::result_out_of_range) {  // beyond a double: an infinity, or 0 below its least value
        const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return text.front() == '-' ? -value : value;
}

// Needs four digits, as is_four_digits checks. "1830" gives 60 * 18 + 30 = 1110, and "2400" gives
// 1440.
int four_digit_minutes(std::string_view hhmm) {
    return 60 * ((hhmm[0] - '0') * 10 + (hhmm[1] - '0')) + (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
}

bool is_four_digits(std::string_view text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), is_digit);
}

// Station, location and area from columns 15-54, split at every comma.
void read_names(std::string_view text, TurtleDataset& row) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto comma = text.find(',');
        parts.push_back(trimmed(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // The loop stores at least one part, even for an empty text, so parts[0] exists. Parts after
    // the third are dropped.
    row.station = latin1_to_utf8(parts[0]);
    if (parts.size() >= 2) row.location = latin1_to_utf8(parts[1]);
    if (parts.size() >= 3) row.area = latin1_to_utf8(parts[2]);
}

// No station is on a frequency beyond the channels of a data file, and none has
// a gigawatt.
constexpr double kMostExactKhz = static_cast<double>(kMaxChannelKhz);
constexpr double kMostPowerKw = 1e6;

Status read_exact_and_powers(std::string_view line, TurtleDataset& row) {
    const std::string_view exact = column(line, 56, 64);
    if (exact.empty()) {
        // Without an exact frequency the channel number stands in as text, which is also what the
        // index sorts by; frequency_exact and the precision are left as they were.
        row.frequency_exact_str = std::to_string(row.frequency_norm);
    } else {
        const auto value = parse_decimal(exact);
        if (!value) return failed("exact frequency is no number");
        // The limits also turn away the infinity that parse_decimal gives for a number too large
        // for a double.
        if (!is_within(*value, -kMostExactKhz, kMostExactKhz)) return failed("exact frequency is out of range");
        row.frequency_exact = *value;
        row.frequency_exact_str = latin1_to_utf8(exact);
        // Trailing zeros count as decimals: "1395.00" has 7 characters with the point at 4, giving
        // 2. This number later selects the marker tolerance.
        if (const auto point = exact.find('.'); point != std::string_view::npos)
            row.frequency_precision = static_cast<int>(exact.size() - point - 1);
    }
    // Each power is paired with its first column and is six columns wide: 66-71 by day, 73-78 by
    // night. A blank column leaves its field untouched.
    const std::pair<std::size_t, double*> powers[] = {{66, &row.power_kw_day}, {73, &row.power_kw_night}};
    for (const auto& [first, power] : powers) {
        const std::string_view text = column(line, first, first + 5);
        if (text.empty()) continue;
        const auto value = parse_decimal(text);
        if (!value) return failed("power is no number");
        if (!is_within(*value, -kMostPowerKw, kMostPowerKw)) return failed("power is out of range");
        *power = *value;
    }
    return succeeded();
}

Status read_schedule(std::string_view text, TurtleDataset& row) {
    const auto dash = text.find('-');
    // A text without a dash is accepted and ignored, so the row has no schedule.
    if (dash == std::string_view::npos) return succeeded();
    if (text.find('-', dash + 1) != std::string_view::npos) return failed("schedule has more than one \"-\"");
    const std::string_view on = text.substr(0, dash);
    const std::string_view off = text.substr(dash + 1);
    row.time_on = latin1_to_utf8(on);
    row.time_off = latin1_to_utf8(off);
    // Other texts around the dash are kept for display but leave the minutes untouched.
    if (is_four_digits(on) && is_four_digits(off)) {
        row.time_on_minutes = four_digit_minutes(on);
        // on_air counts the off minute as still on air, so one is taken off: 2300 becomes 1379. An
        // end of 0000 becomes -1, which makes on_air treat the schedule as running to midnight.
        row.time_off_minutes = four_digit_minutes(off) - 1;
    }
    return succeeded();
}

Status read_remarks(std::string_view info, TurtleDataset& row) {
    // "[1390-1400] relay *" gives the range "[1390-1400]", sets star and leaves "relay" as info.
    if (!info.empty() && info.front() == '[') {
        const auto close = info.find(']');
        if (close == std::string_view::npos) return failed("remarks open a range without \"]\"");
        row.frequency_range_str = latin1_to_utf8(info.substr(0, close + 1));
        info = trimmed(info.substr(close + 1));
    }
    row.star = !info.empty() && info.back() == '*';
    while (!info.empty() && info.back() == '*') info.remove_suffix(1);
    while (!info.empty() && is_turtle_whitespace(info.back())) info.remove_suffix(1);
    row.info = latin1_to_utf8(info);
    return succeeded();
}

// One station row, already stripped and not empty.
Outcome<TurtleDataset> parse_row(std::string_view line) {
    TurtleDataset row;
    // Columns count from the first byte of the stripped line. The limits are checked before the
    // value is narrowed to int.
    const auto channel = parse_decimal_integer(column(line, 3, 6));
    if (!channel || *channel < std::numeric_limits<int>::min() || *channel > std::numeric_limits<int>::max())
        return Outcome<TurtleDataset>::failure("channel is no integer");
    row.frequency_norm = static_cast<int>(*channel);
    row.country_itu = latin1_to_utf8(column(line, 10, 12));
    read_names(column(line, 15, 54), row);
    // All three steps run while the list is being built, before the loop looks at the first
    // result; the message reported is that of the earliest failing step. frequency_norm has to be
    // set by now, since read_exact_and_powers may use it.
    for (const Status& step : {read_exact_and_powers(line, row), read_schedule(column(line, 100, 108), row),
                               read_remarks(column(line, 126, 346), row)})
        if (!step) return Outcome<TurtleDataset>::failure(step.message());
    row.fmlist_id = latin1_to_utf8(column(line, 347, 354));
    return Outcome<TurtleDataset>::success(std::move(row));
}

// The next line of `bytes` without its end (LF, CR LF or CR).
std::string_view next_line(std::string_view& bytes) {
    const auto end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    // For "a\r\nb" the end is at 1 and next moves from 2 to 3, so the following line starts at
    // "b".
    if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    bytes.remove_prefix(next);
    return line;
}

}  // namespace

// The length leaves out the terminating zero of the array, which would otherwise have to appear in
// the file.
const std::string_view kTurtleHeader(kHeaderBytes, sizeof kHeaderBytes - 1);

bool is_turtle_whitespace(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0;
}

Status TurtleContainer::parse(std::string_view bytes) {
    // Old rows go first, so a failed parse leaves an empty store rather than the previous list.
    turtle_list_.clear();
    by_freq_norm_.clear();
    if (bytes.empty()) return failed("the file is empty");
    // Only the start of the line is compared, so a header with further text behind it is accepted.
    if (next_line(bytes).substr(0, kTurtleHeader.size()) != kTurtleHeader)
        return failed("line 1 is not the station list's header");
    std::vector<TurtleDataset> rows;
    // Blank lines are skipped but still counted, which keeps the numbers in messages equal to
    // those in the file.
    for (std::size_t number = 2; !bytes.empty(); ++number) {
        const std::string_view line = trimmed(next_line(bytes));
        if (line.empty()) continue;
        auto row = parse_row(line);
        if (!row) return failed("line " + std::to_string(number) + ": " + row.message());
        rows.push_back(std::move(row).value());
    }
    turtle_list_ = std::move(rows);
    // The pointers are taken once the list has its final place and size; adding a row later could
    // move the rows and leave them dangling.
    for (const TurtleDataset& row : turtle_list_) by_freq_norm_[row.frequency_norm].push_back(&row);
    for (auto& [channel, entries] : by_freq_norm_)
        std::stable_sort(entries.begin(), entries.end(), [](const TurtleDataset* a, const TurtleDataset* b) {
            // This compares texts, not numbers, so "1395" comes before "1395.0". Rows with equal
            // texts keep their file order.
            return a->frequency_exact_str < b->frequency_exact_str;
        });
    return succeeded();
}

Status TurtleContainer::load(const std::filesystem::path& path) {
    // Cleared here as well, because a read failure returns before parse is reached.
    turtle_list_.clear();
    by_freq_norm_.clear();
    std::string bytes;
    if (const int reason = read_file_bytes(path, bytes, kLargestFile); reason != 0)
        return failed(reason == EFBIG ? "too large for a station list"
                                      : "cannot read " + path.string() + ": " + file_read_failure_text(reason));
    return parse(bytes);
}

// The reference stays good until the next load or parse. An unknown channel gets a shared empty
// list, so callers can loop without a check.
const std::vector<const TurtleDataset*>& TurtleContainer::get_entries(int frequency_norm) const {
    static const std::vector<const TurtleDataset*> none;
    const auto found = by_freq_norm_.find(frequency_norm);
    return found == by_freq_norm_.end() ? none : found->second;
}

Outcome<std::shared_ptr<const TurtleContainer>> read_turtle_container(const std::filesystem::path& path) {
    // Filled while still modifiable, then handed out as const, so holders cannot reload it through
    // their pointer and upset the index.
    auto store = std::make_shared<TurtleContainer>();
    if (const Status loaded = store->load(path); !loaded)
        return Outcome<std::shared_ptr<const TurtleContainer>>::failure(loaded.message());
    debug_print("Loaded turtle file from " + path.string());
    return Outcome<std::shared_ptr<const TurtleContainer>>::success(std::move(store));
}

std::shared_ptr<const TurtleContainer> turtle_container(const std::filesystem::path& path) {
    auto store = read_turtle_container(path);
    // The failure message is dropped here; listed_stations accepts the null result and lists
    // nothing.
    return store ? std::move(store).value() : nullptr;
}

}  // namespace brellix::stations
