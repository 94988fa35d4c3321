/*
 * Turns a log into one row of the logbook panel or of the search list, either as a single padded
 * string or as separate column texts with a matching table of widths. Both forms start from
 * LogColumns, which collects the column texts and notes whether one of them holds right-to-left
 * text. The joined rows add padding and directional isolates themselves; the column lists leave
 * the padding to the width tables. Widths and gaps therefore appear in both forms and must be
 * changed together.
 */
#include "logbook/log_row_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "logbook/text_rules.h"
#include "platform/number_text.h"

namespace brellix {

namespace {

std::string two_digits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The frequency cut to its whole part.
std::string whole_khz_text(double khz) {
    // Cuts toward zero without rounding: 1422.9 gives 1422.
    const double whole = std::trunc(khz);
    // The bound keeps the cast within the range of int64_t, as converting a larger double would be
    // undefined; such values are formatted as reals without decimals.
    if (std::abs(whole) < 9.0e15) return integer_text(static_cast<std::int64_t>(whole));
    return fixed_text(whole, 0);
}

}  // namespace

// The result is 17 characters for a four-digit year, as in "2024-Mar-05 07:04", which is the date
// width the column tables and the blank date rely on.
std::string log_date_text(UtcTime date) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CivilTime c = civil_from_utc(date);
    std::string year = std::to_string(c.year);
    // Pads years below 1000, so 987 becomes "0987" and the columns after the date stay in line.
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + kMonths[c.month - 1] + "-" + two_digits(static_cast<int>(c.day)) + " " + two_digits(c.hour) +
           ":" + two_digits(c.minute);
}

std::string log_frequency_column(const LogEntry& log) {
    const std::string& exact = log.frequency_khz_exact.text();
    const std::size_t point = exact.find('.');
    // The exact text is used only if it has a point; "1422" without one falls through to the log's
    // own frequency.
    if (point != std::string::npos) {
        const std::size_t second_point = exact.find('.', point + 1);
        // The fraction ends at a second point, so "1422.5.7" shows as 1422.5.
        const std::string_view fraction =
            std::string_view(exact).substr(point + 1, second_point == std::string::npos ? std::string::npos
                                                                                         : second_point - point - 1);
        return right_aligned(std::string_view(exact).substr(0, point), 6) + "." + left_aligned(fraction, 4);
    }
    // Five blanks stand for the point and four decimals, so whole and exact frequencies both fill
    // 11 characters and their units line up.
    return right_aligned(whole_khz_text(log.frequency_khz), 6) + "     ";
}

std::string log_sinpo_column(const LogEntry& log) {
    return log.sinpo == LogEntry::no_sinpo ? std::string(5, ' ') : log.sinpo.text();
}

std::string log_details_column(const LogEntry& log) {
    const std::string& details = log.details.text();
    const std::string& details2 = log.details2.text();
    // With only one of the two set, the sum is that one alone, without a dash.
    std::string text = !details.empty() && !details2.empty() ? details + " - " + details2 : details + details2;

    // The language code stands in only when the log has no language text. For example, "Music",
    // "weak", "English", signal "S9" and SNR "12" give "Music - weak, English, S9, 12dB".
    std::string extra = !log.language.text().empty() ? log.language.text() : log.lang_iso639_2.text();
    const auto append = [&extra](const std::string& part) {
        if (!extra.empty()) extra += ", ";
        extra += part;
    };
    if (!log.signal.text().empty()) append(log.signal.text());
    if (!log.snr.text().empty()) append(log.snr.text() + "dB");
    if (!extra.empty()) {
        if (!text.empty()) text += ", ";
        text += extra;
    }
    return text;
}

namespace {

// The text between the directional isolates FSI and PDI, or as it is.
std::string column_text(std::string_view text, bool isolate) {
    return isolate ? "\u2068" + std::string(text) + "\u2069" : std::string(text);
}

// A left-aligned column: its padding stays after the isolates, at the column's
// right end, whichever way its text reads.
std::string left_aligned_column(std::string_view text, std::size_t width, bool isolate) {
    // Counts the bare text, so the invisible isolates take nothing from the padding. Text wider
    // than the column is kept whole, and the comparison stops the unsigned subtraction from
    // wrapping.
    const std::size_t length = character_count(text);
    return column_text(text, isolate) + std::string(length < width ? width - length : 0, ' ');
}

// The texts of a log's columns, before they are padded and joined.
struct LogColumns {
    std::string frequency, country, station, date, sinpo, details;
    bool isolated = false;

    explicit LogColumns(const LogEntry& log)
        : frequency(log_frequency_column(log)),
          country(log.itu_country.text()),
          station(log.station.text()),
          date(log.date ? log_date_text(*log.date) : std::string(17, ' ')),
          sinpo(log_sinpo_column(log)),
          details(log_details_column(log)) {
        // One right-to-left text isolates the whole row, since it could otherwise reorder its
        // neighbours. The date is left out because it holds only digits, English month names and
        // punctuation.
        for (const std::string* text : {&frequency, &country, &station, &sinpo, &details})
            isolated = isolated || has_right_to_left_text(*text);
    }
    std::string in_column(const std::string& text) const { return column_text(text, isolated); }
};

}  // namespace

std::string logbook_panel_row_text(const LogEntry& log, std::size_t station_width) {
    const LogColumns c(log);
    return c.in_column(c.frequency) + "  " + left_aligned_column(c.country, 3, c.isolated) + "  " +
           left_aligned_column(c.station, station_width, c.isolated) + "  " + c.date + "  " + c.in_column(c.sinpo) +
           "  " + c.in_column(c.details);
}

std::vector<LogRowColumn> logbook_panel_columns(std::size_t station_width) {
    // Width and gap of each column, in the order of logbook_panel_row_columns; the gaps of 2 match
    // the double blanks in logbook_panel_row_text. The details come last and have no fixed width.
    return {{11, 2}, {3, 2}, {station_width, 2, true}, {17, 2}, {5, 2}, {0, 0}};
}

std::vector<std::string> logbook_panel_row_columns(const LogEntry& log) {
    // Not const, so that the texts can be moved out.
    LogColumns c(log);
    return {std::move(c.frequency), std::move(c.country), std::move(c.station),
            std::move(c.date),      std::move(c.sinpo),   std::move(c.details)};
}

std::string logbook_search_row_text(const LogEntry& log) {
    const LogColumns c(log);
    return c.date + " " + c.in_column(c.frequency) + " " + left_aligned_column(c.country, 3, c.isolated) + " " +
           c.in_column(c.sinpo) + " " + c.in_column(c.station) + " - " + c.in_column(c.details);
}

std::vector<LogRowColumn> logbook_search_columns() { return {{17, 1}, {11, 1}, {3, 1}, {5, 1}, {0, 0}}; }

std::vector<std::string> logbook_search_row_columns(const LogEntry& log) {
    LogColumns c(log);
    // Station and details share the last column, so they are isolated from each other here, while
    // the other columns are returned bare.
    std::string last = c.in_column(c.station) + " - " + c.in_column(c.details);
    return {std::move(c.date), std::move(c.frequency), std::move(c.country), std::move(c.sinpo), std::move(last)};
}

}  // namespace brellix
