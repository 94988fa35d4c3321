#include "logbook/log_row_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "logbook/text_rules.h"
#include "platform/number_text.h"

namespace brellix {

namespace {

std::string two_digits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The frequency cut to its whole part.
std::string whole_khz_text(double khz) {
    const double whole = std::trunc(khz);
    if (std::abs(whole) < 9.0e15) return integer_text(static_cast<std::int64_t>(whole));
    return fixed_text(whole, 0);
}

}  // namespace

std::string log_date_text(UtcTime date) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CivilTime c = civil_from_utc(date);
    std::string year = std::to_string(c.year);
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + kMonths[c.month - 1] + "-" + two_digits(static_cast<int>(c.day)) + " " + two_digits(c.hour) +
           ":" + two_digits(c.minute);
}

std::string log_frequency_column(const LogEntry& log) {
    const std::string& exact = log.frequency_khz_exact.text();
    const std::size_t point = exact.find('.');
    if (point != std::string::npos) {
        const std::size_t second_point = exact.find('.', point + 1);
        const std::string_view fraction =
            std::string_view(exact).substr(point + 1, second_point == std::string::npos ? std::string::npos
                                                                                         : second_point - point - 1);
        return right_aligned(std::string_view(exact).substr(0, point), 6) + "." + left_aligned(fraction, 4);
    }
    return right_aligned(whole_khz_text(log.frequency_khz), 6) + "     ";
}

std::string log_country_column(const LogEntry& log) { return left_aligned(log.itu_country.text(), 3); }

std::string log_sinpo_column(const LogEntry& log) {
    return log.sinpo == LogEntry::no_sinpo ? std::string(5, ' ') : log.sinpo.text();
}

std::string log_details_column(const LogEntry& log) {
    const std::string& details = log.details.text();
    const std::string& details2 = log.details2.text();
    std::string text = !details.empty() && !details2.empty() ? details + " - " + details2 : details + details2;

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

std::string logbook_panel_row_text(const LogEntry& log, std::size_t station_width) {
    return logbook_panel_row_parts(log, station_width).text();
}

LogbookPanelRowParts logbook_panel_row_parts(const LogEntry& log, std::size_t station_width) {
    LogbookPanelRowParts row;
    row.head = log_frequency_column(log) + "  " + log_country_column(log) + "  ";
    row.station = log.station.text();
    row.station_width = station_width;
    row.date = "  " + (log.date ? log_date_text(*log.date) : std::string(17, ' '));
    row.rest = "  " + log_sinpo_column(log) + "  " + log_details_column(log);
    return row;
}

std::string LogbookPanelRowParts::text() const { return head + left_aligned(station, station_width) + date + rest; }

namespace {

// The station in a column of `width` characters: padded, or cut to end in "…".
std::string station_column(std::string_view station, std::size_t width) {
    if (character_count(station) <= width) return left_aligned(station, width);
    if (width == 0) return {};
    return std::string(first_characters(station, width - 1)) + "\u2026";
}

}  // namespace

std::string fitted_panel_row_text(const LogbookPanelRowParts& row, double room,
                                  const std::function<double(std::string_view)>& width_of) {
    const auto through_date = [&](std::size_t width) { return row.head + station_column(row.station, width) + row.date; };
    // The whole row fits, or the date does beside the ellipsis that then cuts the rest.
    const auto fits = [&](std::size_t width) {
        const std::string kept = through_date(width);
        return width_of(kept + row.rest) <= room || width_of(kept + "\u2026") <= room;
    };
    const std::size_t narrowest = std::min(row.station_width, kNarrowestStationColumn);
    std::size_t width = row.station_width;
    while (width > narrowest && !fits(width)) --width;
    return through_date(width) + row.rest;
}

std::string logbook_search_row_text(const LogEntry& log) {
    const std::string date = log.date ? log_date_text(*log.date) : std::string(17, ' ');
    return date + " " + log_frequency_column(log) + " " + log_country_column(log) + " " + log_sinpo_column(log) + " " +
           log.station.text() + " - " + log_details_column(log);
}

}  // namespace brellix
